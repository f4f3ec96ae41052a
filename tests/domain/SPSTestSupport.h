#pragma once
// Building SPS records by column and fakes of the reader's hooks for the SPS tests.
#include "domain/SPSReadHooks.h"

#include <string>
#include <utility>
#include <vector>

namespace SPSTest {

// A blank record of `width` columns with each text placed at its 1-based column.
inline std::string Record(std::vector<std::pair<int, std::string>> fields, std::size_t width = 80) {
    std::string record(width, ' ');
    for (const auto& [column, text] : fields) {
        const std::size_t at = static_cast<std::size_t>(column - 1);
        if (record.size() < at + text.size())
            record.resize(at + text.size(), ' ');
        record.replace(at, text.size(), text);
    }
    return record;
}

// The records as the text of a file, each ended by `end`.
inline std::string Lines(const std::vector<std::string>& records, const char* end = "\r\n") {
    std::string text;
    for (const std::string& r : records)
        text += r + end;
    return text;
}

class FakeResolver : public Domain::SPS::IRevisionResolver {
public:
    explicit FakeResolver(int answer, int forAll = -1) : answer_(answer), forAll_(forAll) {
        previous_ = Domain::SPS::SetRevisionResolver(this);
    }
    ~FakeResolver() override { Domain::SPS::SetRevisionResolver(previous_); }
    int AskRevision(const std::string& path, int& revisionForAll) override {
        asked.push_back(path);
        revisionForAll = forAll_;
        return answer_;
    }
    std::vector<std::string> asked;

private:
    int answer_;
    int forAll_;
    Domain::SPS::IRevisionResolver* previous_;
};

class RecordingSink : public Domain::SPS::IMessageSink {
public:
    RecordingSink() { previous_ = Domain::SPS::SetMessageSink(this); }
    ~RecordingSink() override { Domain::SPS::SetMessageSink(previous_); }
    void ShowError(const std::string& message) override { errors.push_back(message); }
    void ShowWarning(const std::string& message) override { warnings.push_back(message); }
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

private:
    Domain::SPS::IMessageSink* previous_;
};

}  // namespace SPSTest
