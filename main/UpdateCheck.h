#pragma once
// The check for a newer version: when it is due, how the update descriptor reads, which part of the
// what's-new text concerns the user, and the HTTPS fetch of the descriptor. Nothing fetched is ever
// run or installed: the user is shown the new version and its notes and may open the download page
// in the desktop's browser.
#include <QObject>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace App {

// Whole days between the last check and now (fractions dropped, either way round) decide:
// frequency 0 always, 1 after more than 1 day, 2 more than 7, 3 more than 30, anything else never.
bool IsUpdateCheckDue(int frequency, double lastCheck, double now);

// The lines of the what's-new text above the running version's entry: the text lists versions
// newest first, each entry under a line "Version: <version>". Without an entry for the running
// version every line is shown.
std::vector<std::string> WhatsNewLines(const std::vector<std::string>& lines, const std::string& runningVersion);

// The update descriptor: "Version=<version>" and "Download=<https page>" lines, then the what's-new
// text after a line "[WhatsNew]".
struct update_descriptor {
    std::string Version;
    std::string DownloadPage;
    std::vector<std::string> WhatsNew;
};
// False with the reason when the text names no version.
bool ParseUpdateDescriptor(const std::string& text, update_descriptor& descriptor, std::string& error);
// "8.71" above "8.70"; versions compare by major and minor number.
bool IsNewerVersion(const std::string& offered, const std::string& running);
// The address starts with "https://".
bool IsHttpsAddress(const std::string& address);

struct fetch_result {
    bool Ok = false;
    std::string Body;
    std::string Error;
};

// Fetches one text; done runs later on the window thread, never inside Fetch.
class IUpdateFetcher {
public:
    virtual ~IUpdateFetcher() = default;
    virtual void Fetch(const std::string& address, std::function<void(const fetch_result&)> done) = 0;
};

// Qt Network, HTTPS only (redirects included), with a time-out and a size limit.
class NetworkUpdateFetcher : public QObject, public IUpdateFetcher {
public:
    explicit NetworkUpdateFetcher(int timeoutMs = 15000, QObject* parent = nullptr);
    ~NetworkUpdateFetcher() override;
    void Fetch(const std::string& address, std::function<void(const fetch_result&)> done) override;

private:
    QNetworkAccessManager* network_;
    int timeoutMs_;
};

struct update_check_result {
    bool Checked = false;  // the descriptor was fetched and read
    bool NewVersion = false;
    std::string Error;
    update_descriptor Descriptor;
    // The what's-new lines that concern the running version.
    std::vector<std::string> WhatsNew;
};

// Fetches and reads the descriptor at the address; done gets the outcome.
void CheckForUpdate(IUpdateFetcher& fetcher, const std::string& address, const std::string& runningVersion,
                    std::function<void(const update_check_result&)> done);

}  // namespace App
