#pragma once
// The line reader under the survey file readers: an 8-bit text file, plain or one member of a ZIP
// archive (read in place), delivered line by line as the bytes stand. A line ends at CR LF, LF or
// CR; a last line without a line end is a line too; a blank line is an empty line.
#include "app/LineStops.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace App {

class TDataSource;

// A file text naming a plain file or an archive member ("archive.zip > member", one blank on each
// side of ">"); an archive path alone names its first member. A text that names an existing file, or
// whose part before ">" is no ".zip" path, is a plain file name. Null when nothing can be read; a file
// or archive that cannot be opened, or a member that cannot be read, is reported through the
// file-access error handler. A member name must equal a stored name byte for byte.
std::unique_ptr<TDataSource> OpenDataSourceFromText(const std::string& spec, int maxLineLength);
std::unique_ptr<TDataSource> OpenDataSourceFromSpec(const char* spec, int maxLineLength);
// `member` null: the member at `index` (directory order) of an archive; ignored for a plain file.
std::unique_ptr<TDataSource> OpenDataSource(const char* path, const char* member, int index, int maxLineLength);

class TDataSource {
public:
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    // Bytes of the plain file (at opening) or of the member's inflated data.
    std::int64_t FileSize = 0;
    // Set by the read that consumes the last byte, or finds nothing left or fails; loops stop on it.
    bool EndOfFile = false;

    // Puts the next line, zero-terminated, into a caller's buffer of at least MaxLineLength + 1 bytes
    // (may be null) and its length into `length`; positions after the terminating zero up to
    // MaxLineLength - 1 hold blanks. A longer line is consumed whole and cut to MaxLineLength
    // bytes, with LineTruncated() telling so. A line is cut at a zero byte. Returns the bytes of the
    // file consumed (line and line end), 0 when nothing is left or reading failed.
    std::int64_t ReadLine(char* buffer, int& length);
    std::int64_t GetLine(char* buffer);
    // The next line whole, whatever its length, without copying where it can. The view stays valid
    // until the next read or Rewind. Same result as above.
    std::int64_t ReadLine(std::string_view& line) {
        const std::int64_t consumed = TakeBufferedLine(line);
        return consumed > 0 ? consumed : NextLine(line, std::string_view::npos);
    }

    // True when the last ReadLine into a buffer had to cut a line longer than MaxLineLength.
    bool LineTruncated() const { return truncated_; }
    // True when the last line read was cut at a zero byte.
    bool LineCutAtZero() const { return cutAtZero_; }
    // A read failure (a damaged member, an I/O error): the message names the file and the problem.
    bool HasError() const { return !error_.empty(); }
    const std::string& GetErrorText() const { return error_; }

    void Rewind();
    // From here on, reads only the bytes [from, to) of a plain file. Both ends must be line starts
    // (an end of the file, or just after a line feed), so that the lines are those of the whole file.
    // False for an archive member or a range outside the file. Rewind reads the whole file again.
    bool LimitTo(std::int64_t from, std::int64_t to);
    std::int64_t GetPosition() const { return position_; }
    // Writes every remaining line, each ended by CR LF, to a new file (replaced only on success);
    // false when the file cannot be written or the source fails while being read.
    bool CopyToTextFile(const std::string& path);
    bool IsZipMember() const { return archive_ != nullptr; }
    // The member read (as stored); null for a plain file.
    const char* GetMemberName() const { return IsZipMember() ? memberName_.c_str() : nullptr; }
    int GetMaxLineLength() const { return maxLineLength_; }
    // The file text of the source: the path, or "archive > member".
    const std::string& GetSpec() const { return spec_; }

private:
    friend std::unique_ptr<TDataSource> OpenDataSource(const char*, const char*, int, int);
    TDataSource(const std::string& path, const char* member, int maxLineLength);

    std::int64_t NextLine(std::string_view& line, std::size_t keepLimit);
    // A line that lies whole in the read buffer, its end (and the LF after a CR) in it and no zero
    // byte before it: the usual line, taken without a call. 0 for any other, which NextLine reads.
    std::int64_t TakeBufferedLine(std::string_view& line) {
        if (EndOfFile || cur_ == end_)
            return 0;
        const char* stop = LineStops::FindLineStop(cur_, end_);
        if (stop == end_ || *stop == '\0')
            return 0;
        const char* next = stop + 1;
        if (*stop == '\r') {
            if (next == end_)
                return 0;
            if (*next == '\n')
                ++next;
        }
        line = std::string_view(cur_, static_cast<std::size_t>(stop - cur_));
        const std::int64_t consumed = next - cur_;
        cur_ = next;
        truncated_ = false;
        cutAtZero_ = false;
        position_ += consumed;
        if (position_ >= End())
            EndOfFile = true;
        return consumed;
    }
    // Where reading stops: the file's end or the limit set by LimitTo.
    std::int64_t End() const { return limit_ >= 0 ? limit_ : FileSize; }
    bool Refill();
    bool FinishMember();
    void SetError(const std::string& problem);

    bool failed_ = false;
    std::string path_;
    std::string memberName_;
    std::string spec_;
    int maxLineLength_ = 0;
    int fd_ = -1;
    void* archive_ = nullptr;
    bool memberOpen_ = false;
    std::int64_t fetched_ = 0;   // bytes taken from the file or member so far
    std::int64_t position_ = 0;  // bytes consumed by reads so far
    std::int64_t limit_ = -1;    // LimitTo's end; -1 for none
    std::vector<char> buffer_;
    const char* cur_ = nullptr;
    const char* end_ = nullptr;
    bool exhausted_ = false;
    std::vector<char> line_;  // lines that span refills
    bool truncated_ = false;
    bool cutAtZero_ = false;
    std::string error_;
};

}  // namespace App
