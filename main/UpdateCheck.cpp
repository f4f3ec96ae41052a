/*
 * Decides when to look for a newer version and turns a fetched descriptor into an answer for the
 * user. CheckForUpdate hands the address to a fetcher and, once the text is there, parses it,
 * compares the versions and cuts the what's-new lines to those of interest. NetworkUpdateFetcher
 * answers through the event loop, so the caller's callback runs after the call has returned.
 * Failures travel as text in the Error members.
 */
#include "main/UpdateCheck.h"

#include "app/AppInfo.h"
#include "app/StringUtils.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <utility>

namespace App {

// The whole days must exceed the limit: 1.9 days count as 1 and are not yet due at frequency 1,
// while 2.0 days are. Taking the absolute difference lets a last check dated in the future count
// as well, as after a clock was set back.
bool IsUpdateCheckDue(int frequency, double lastCheck, double now) {
    const double days = std::floor(std::fabs(now - lastCheck));
    switch (frequency) {
        case 0: return true;
        case 1: return days > 1;
        case 2: return days > 7;
        case 3: return days > 30;
        default: return false;
    }
}

std::vector<std::string> WhatsNewLines(const std::vector<std::string>& lines, const std::string& runningVersion) {
    const std::string entry = "Version: " + runningVersion;
    std::size_t count = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with(entry)) continue;
        count = 0;
        for (std::size_t j = i + 1; j < lines.size(); ++j)
            if (lines[j].find("Version") == std::string::npos) {
                count = j - 1;
                break;
            }
        break;
    }
    return {lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(count, lines.size()))};
}

bool ParseUpdateDescriptor(const std::string& text, update_descriptor& descriptor, std::string& error) {
    descriptor = {};
    std::istringstream in(text);
    std::string line;
    bool notes = false;
    while (std::getline(in, line)) {
        // getline splits at the line feed alone, so text with CRLF endings would keep a carriage
        // return on its lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // After the heading, lines are kept untrimmed and no longer read as keys, so a note that
        // begins with "Version=" cannot replace the version.
        if (notes) {
            descriptor.WhatsNew.push_back(line);
        } else if (Utils::Trim(line) == "[WhatsNew]") {
            notes = true;
        } else if (line.starts_with("Version=")) {
            descriptor.Version = Utils::Trim(line.substr(8));
        } else if (line.starts_with("Download=")) {
            descriptor.DownloadPage = Utils::Trim(line.substr(9));
        }
    }
    if (descriptor.Version.empty()) {
        error = "The update information names no version";
        return false;
    }
    return true;
}

namespace {

// sscanf leaves a number it cannot read at 0, so a text without numbers counts as 0.0.
std::pair<int, int> MajorMinor(const std::string& version) {
    int major = 0, minor = 0;
    std::sscanf(Utils::FormatVersionText(version).c_str(), "%d.%d", &major, &minor);
    return {major, minor};
}

}  // namespace

// Pairs compare the major number first, so 9.0 is above 8.71; an equal version is not newer.
bool IsNewerVersion(const std::string& offered, const std::string& running) {
    return MajorMinor(offered) > MajorMinor(running);
}

bool IsHttpsAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

NetworkUpdateFetcher::NetworkUpdateFetcher(int timeoutMs, QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)), timeoutMs_(timeoutMs) {}

NetworkUpdateFetcher::~NetworkUpdateFetcher() = default;

void NetworkUpdateFetcher::Fetch(const std::string& address, std::function<void(const fetch_result&)> done) {
    if (!IsHttpsAddress(address)) {
        // Refused before anything goes out; the answer still comes later, as for a real fetch.
        QTimer::singleShot(0, this, [done = std::move(done), address] {
            done({false, {}, "Updates are only looked for at an HTTPS address, not at " + address});
        });
        return;
    }
    QNetworkRequest request{QUrl(QString::fromStdString(address))};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs_);
    QNetworkReply* reply = network_->get(request);
    // 1,048,576 bytes. Aborting makes the reply finish with an error, so done still gets its
    // answer through the handler below.
    constexpr qint64 LIMIT = 1 << 20;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > LIMIT) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        // The reply must outlive its own signal, so it is deleted only after control is back in
        // the event loop; until then it can still be read.
        reply->deleteLater();
        fetch_result result;
        if (reply->error() != QNetworkReply::NoError) {
            result.Error = reply->errorString().toStdString();
        } else if (reply->url().scheme() != QLatin1String("https")) {
            result.Error = "The update address left HTTPS";
        } else {
            const QByteArray body = reply->readAll();
            result.Ok = body.size() <= LIMIT;
            if (result.Ok)
                result.Body = body.toStdString();
            else
                result.Error = "The update information is too large";
        }
        done(result);
    });
}

void CheckForUpdate(IUpdateFetcher& fetcher, const std::string& address, const std::string& runningVersion,
                    std::function<void(const update_check_result&)> done) {
    // The version and the callback are captured by value because the answer may come after the
    // caller's own variables are gone.
    fetcher.Fetch(address, [runningVersion, done = std::move(done)](const fetch_result& fetched) {
        update_check_result result;
        if (!fetched.Ok) {
            result.Error = fetched.Error;
        } else if (ParseUpdateDescriptor(fetched.Body, result.Descriptor, result.Error)) {
            result.Checked = true;
            result.NewVersion = IsNewerVersion(result.Descriptor.Version, runningVersion);
            result.WhatsNew = WhatsNewLines(result.Descriptor.WhatsNew, runningVersion);
            // A download page that is not HTTPS is never offered.
            if (!IsHttpsAddress(result.Descriptor.DownloadPage)) result.Descriptor.DownloadPage.clear();
        }
        done(result);
    });
}

}  // namespace App
