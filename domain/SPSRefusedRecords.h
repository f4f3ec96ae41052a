#pragma once
// Lines of a file that its reader did not take as records, counted by why, for the messages that
// name the first of them.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Domain::SPS::Reading {

// How many lines are named in a message: enough to find the first of them.
constexpr std::size_t LinesNamed = 10;

// Records of the type read that were not taken: counted, the first of them named. `one` and
// `many` end "<n> record(s) ..." in a file that gave records, `reason` and `reasons` name the
// refusal among the lines of a file that gave none.
class RefusedRecords {
public:
    RefusedRecords(const char* one, const char* many, const char* reason, const char* reasons)
        : one_(one), many_(many), reason_(reason), reasons_(reasons) {}
    void Note(std::int32_t lineNumber) {
        if (shown_.size() < LinesNamed)
            shown_.push_back(lineNumber);
        ++count_;
    }
    std::int32_t Count() const { return count_; }
    const std::vector<std::int32_t>& Shown() const { return shown_; }
    const char* Reason() const { return count_ == 1 ? reason_ : reasons_; }
    // "<path>: <n> records <many> (lines ...)" as a warning; nothing when none was refused.
    void Report(const std::string& path) const;

private:
    const char* one_;
    const char* many_;
    const char* reason_;
    const char* reasons_;
    std::vector<std::int32_t> shown_;
    std::int32_t count_ = 0;
};

// Lines that are neither header records nor records of the type read, by what they begin with, for
// the message of a file that gave no record at all.
class IgnoredLines {
public:
    void Note(std::string_view line, std::int32_t lineNumber);
    // "<path>: no relation records read; 3 lines ignored (2 are S records, 1 begins with a blank;
    // lines 4, 7 and 9)"; records of the type read that were refused count among them, and the
    // first lines of all are named.
    void Report(const std::string& path, const char* kind, std::initializer_list<const RefusedRecords*> refused) const;

private:
    int typed_[3] = {0, 0, 0};
    int blank_ = 0;
    int other_ = 0;
    int count_ = 0;
    std::vector<std::int32_t> shown_;
};

// The words of a refusal for a NUL byte or a control character.
inline constexpr const char* ControlsOne = "not read: it holds a NUL byte or a control character";
inline constexpr const char* ControlsMany = "not read: they hold NUL bytes or control characters";
inline constexpr const char* ControlsReason = "holds a NUL byte or a control character";
inline constexpr const char* ControlsReasons = "hold NUL bytes or control characters";

// A NUL byte (at which the line reader cuts the line) or another control character: what a refused
// record is reported for before anything else.
bool HoldsControl(std::string_view line, bool cutAtZero);

}  // namespace Domain::SPS::Reading
