/*
 * Builds the warnings that tell which lines of a survey file were passed over and why. While a
 * file is read, the Note methods keep totals and the first few line numbers; once reading is over,
 * a Report method turns them into one warning for the message sink. RefusedRecords::Report serves
 * a file that gave records, while IgnoredLines::Report merges its own counts with those of refused
 * records. HoldsControl helps a caller choose the list a bad record goes into.
 */
#include "domain/SPSRefusedRecords.h"

#include "app/StringUtils.h"
#include "domain/SPSReadHooks.h"

#include <algorithm>

namespace Domain::SPS::Reading {

namespace {

// "line 4", "lines 3 and 5", "lines 3, 5, 9 and 2 more".
std::string LineListText(const std::vector<std::int32_t>& shown, std::int32_t count) {
    std::string text = shown.size() == 1 && count == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (i > 0)
            text += i + 1 == shown.size() && static_cast<std::int32_t>(shown.size()) == count ? " and " : ", ";
        text += std::to_string(shown[i]);
    }
    if (count > static_cast<std::int32_t>(shown.size()))
        text += " and " + std::to_string(count - static_cast<std::int32_t>(shown.size())) + " more";
    return text;
}

}  // namespace

void RefusedRecords::Report(const std::string& path) const {
    if (count_ == 0)
        return;
    GetMessageSink().ShowWarning(path + ": " + Utils::CountText(count_, "record", "records") + " " +
                                 (count_ == 1 ? one_ : many_) + " (" + LineListText(shown_, count_) + ")");
}

void IgnoredLines::Note(std::string_view line, std::int32_t lineNumber) {
    // Blank lines, a lone DOS end-of-file byte and EOF lines are not worth a warning. The test
    // also makes sure that the line is not empty, which line[0] below needs.
    if (line.find_first_not_of(" \t\r\x1a") == std::string_view::npos || line.starts_with("EOF") ||
        line.starts_with("eof"))
        return;
    const char c = line[0];
    if (c == 'S' || c == 'R' || c == 'X')
        ++typed_[c == 'S' ? 0 : (c == 'R' ? 1 : 2)];
    else if (c == ' ' || c == '\t')
        ++blank_;
    else
        ++other_;
    if (shown_.size() < LinesNamed)
        shown_.push_back(lineNumber);
    ++count_;
}

void IgnoredLines::Report(const std::string& path, const char* kind,
                          std::initializer_list<const RefusedRecords*> refused) const {
    int count = count_;
    std::vector<std::int32_t> shown = shown_;
    std::string reasons;
    // Kinds with a count of zero add nothing, and the counts listed add up to the total in the
    // message.
    const auto add = [&reasons](int n, const std::string& why) {
        if (n == 0)
            return;
        reasons += (reasons.empty() ? "" : ", ") + std::to_string(n) + " " + why;
    };
    for (const RefusedRecords* records : refused) {
        count += records->Count();
        shown.insert(shown.end(), records->Shown().begin(), records->Shown().end());
        add(records->Count(), records->Reason());
    }
    if (count == 0)
        return;
    for (int i = 0; i < 3; ++i) {
        const std::string type(1, "SRX"[i]);
        add(typed_[i], (typed_[i] == 1 ? "is an " : "are ") + type + (typed_[i] == 1 ? " record" : " records"));
    }
    add(blank_, blank_ == 1 ? "begins with a blank" : "begin with a blank");
    add(other_, other_ == 1 ? "begins with another character" : "begin with another character");
    // Each list holds the first lines of its kind, so the first of all are among them.
    std::sort(shown.begin(), shown.end());
    // Two full lists of refused records and ten ignored lines give 30 numbers, cut here to the 10
    // smallest.
    shown.resize(std::min(shown.size(), LinesNamed));
    GetMessageSink().ShowWarning(path + ": no " + kind + " records read; " +
                                 Utils::CountText(count, "line", "lines") + " ignored (" + reasons + "; " +
                                 LineListText(shown, count) + ")");
}

bool HoldsControl(std::string_view line, bool cutAtZero) {
    return cutAtZero || std::any_of(line.begin(), line.end(), [](char c) {
               // Without the cast, a signed char above 0x7f would be negative and pass for a
               // control character, as with accented letters in 8-bit text.
               const unsigned char u = static_cast<unsigned char>(c);
               return u < 0x20 || u == 0x7f;
           });
}

}  // namespace Domain::SPS::Reading
