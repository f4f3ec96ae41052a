/*
 * Opens a plain file or one ZIP member and hands out its lines from a single read buffer. The Open
 * functions settle which file and member are meant and return null when the constructor has set
 * failed_. Refill loads the buffer from the descriptor or the archive; the line readers move cur_
 * towards end_ and ask for the next load when the two meet. fetched_ counts the bytes loaded,
 * position_ those consumed. A failure while reading goes through SetError, which ends reading
 * until Rewind clears the error.
 */
#include "app/DataSource.h"

#include "app/AtomicFileWriter.h"
#include "app/FileAccessError.h"
#include "app/LineStops.h"
#include "app/ZipArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace App {
namespace {

// Large enough that refills are rare next to the line scanning, small enough to stay in cache.
constexpr std::size_t kReadBufferSize = 256 * 1024;

}  // namespace

std::unique_ptr<TDataSource> OpenDataSourceFromText(const std::string& spec, int maxLineLength) {
    return OpenDataSourceFromSpec(spec.c_str(), maxLineLength);
}

std::unique_ptr<TDataSource> OpenDataSourceFromSpec(const char* spec, int maxLineLength) {
    if (!spec)
        return nullptr;
    const std::string text(spec);
    if (!IsArchiveMemberSpec(text))
        return OpenDataSource(spec, nullptr, 0, maxLineLength);
    // Cut by position: exactly one blank on each side of ">".
    const std::size_t gt = text.find('>');
    // For "a.zip > m" the ">" is at 6: the first 5 characters are the archive, and the member
    // starts at 8.
    const std::string archive = gt > 0 ? text.substr(0, gt - 1) : std::string();
    const std::string member = gt + 2 <= text.size() ? text.substr(gt + 2) : std::string();
    // What comes before ">" is no archive: the text is a file name, and a failure names all of it.
    if (!IsZipFile(archive))
        return OpenDataSource(spec, nullptr, 0, maxLineLength);
    return OpenDataSource(archive.c_str(), member.c_str(), 0, maxLineLength);
}

std::unique_ptr<TDataSource> OpenDataSource(const char* path, const char* member, int index, int maxLineLength) {
    if (!path)
        return nullptr;
    const std::string file(path);
    std::unique_ptr<TDataSource> source;
    if (IsZipFile(file)) {
        std::vector<std::string> names;
        if (!ListArchiveMembers(file, names)) {
            ReportFileError(file, ArchiveOpenErrorMessage(file));
            return nullptr;
        }
        std::string chosen;
        if (member) {
            // Names taken from a listing are exact: a name in another letter case is not this member.
            if (std::find(names.begin(), names.end(), member) == names.end())
                return nullptr;
            chosen = member;
        } else {
            // An index outside the listing, as with any index into an empty archive, gives null
            // without a report.
            if (index < 0 || static_cast<std::size_t>(index) >= names.size())
                return nullptr;
            chosen = names[static_cast<std::size_t>(index)];
        }
        source.reset(new TDataSource(file, chosen.c_str(), maxLineLength));
    } else {
        source.reset(new TDataSource(file, nullptr, maxLineLength));
    }
    // The constructor has already reported the failure; dropping the source here closes whatever
    // it had opened.
    if (source->failed_)
        return nullptr;
    return source;
}

// A constructor cannot return null, so a failure is left in failed_ for OpenDataSource. A
// maxLineLength below 1 is raised to 1, which keeps the later conversion to an unsigned width
// valid.
TDataSource::TDataSource(const std::string& path, const char* member, int maxLineLength)
    : path_(path), maxLineLength_(std::max(maxLineLength, 1)) {
    if (member) {
        memberName_ = member;
        spec_ = MakeArchiveMemberSpec(path_, memberName_);
        ArchiveMemberInfo info;
        std::string problem;
        if (!OpenArchiveMember(path_, memberName_, archive_, info, &problem)) {
            ReportFileError(spec_, problem);
            failed_ = true;
            return;
        }
        memberOpen_ = true;
        FileSize = info.UncompressedSize;
    } else {
        spec_ = path_;
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            ReportFileAccessError(path_, errno);
            failed_ = true;
            return;
        }
        // Zeroed, so that after a failed fstat the mode does not read as a directory and errno is
        // the error reported.
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
            ReportFileAccessError(path_, S_ISDIR(st.st_mode) ? EISDIR : errno);
            failed_ = true;
            return;
        }
        FileSize = static_cast<std::int64_t>(st.st_size);
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    buffer_.resize(kReadBufferSize);
}

TDataSource::~TDataSource() {
    // The open member is closed before the archive that holds it. This also cleans up after a
    // constructor that stopped halfway.
    if (archive_) {
        if (memberOpen_)
            CloseArchiveMember(archive_);
        CloseArchive(archive_);
    }
    if (fd_ >= 0)
        ::close(fd_);
}

// Setting EndOfFile as well stops callers that loop on the flag instead of on the byte count.
void TDataSource::SetError(const std::string& problem) {
    error_ = FileProblemMessage(spec_, problem);
    EndOfFile = true;
    ReportFileError(spec_, error_);
}

// Closes a member whose data are all in, which is where minizip checks the CRC.
bool TDataSource::FinishMember() {
    if (!memberOpen_)
        return true;
    // Cleared before the outcome is known, so neither the destructor nor a later refill closes the
    // member a second time.
    memberOpen_ = false;
    const std::string problem = FinishArchiveMember(archive_, fetched_, FileSize);
    if (!problem.empty())
        SetError(problem);
    return problem.empty();
}

// Loads the next bytes into buffer_ and points cur_ and end_ at them. On false both are null,
// which the line readers see as an empty buffer. Views into the old contents are invalid after
// this call.
bool TDataSource::Refill() {
    cur_ = end_ = nullptr;
    if (exhausted_ || HasError() || buffer_.empty())
        return false;
    std::int64_t got = 0;
    if (archive_) {
        // The member was finished along with its last bytes; those have been delivered by now, so
        // this is the ordinary end.
        if (!memberOpen_) {
            exhausted_ = true;
            return false;
        }
        const int n = ReadArchiveMember(archive_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
        if (n < 0) {
            SetError(ArchiveErrorText(n));
            return false;
        }
        fetched_ += n;
        got = n;
        // Check the CRC as soon as the last byte is in, so that damage is known before it is delivered.
        if ((n == 0 || fetched_ >= FileSize) && !FinishMember())
            return false;
    } else {
        // Never asks past End(): after LimitTo(100, 250) the first read wants 150 bytes, not a
        // full buffer. Bytes added to the file after opening are likewise left unread.
        const std::int64_t want = std::min<std::int64_t>(static_cast<std::int64_t>(buffer_.size()), End() - fetched_);
        if (want > 0) {
            ssize_t n;
            // A signal may interrupt the read before any byte arrives; that is no failure, so it
            // is tried again.
            do {
                n = ::read(fd_, buffer_.data(), static_cast<std::size_t>(want));
            } while (n < 0 && errno == EINTR);
            if (n < 0) {
                SetError(std::strerror(errno));
                return false;
            }
            got = n;
            fetched_ += n;
        }
    }
    if (got == 0) {
        exhausted_ = true;
        return false;
    }
    cur_ = buffer_.data();
    end_ = cur_ + got;
    return true;
}

// Reads a line of any shape, including those TakeBufferedLine declines. The result is a view into
// the read buffer while the line lies in one load, otherwise into line_. keepLimit bounds only
// what is copied to line_; a view into the buffer may be longer.
std::int64_t TDataSource::NextLine(std::string_view& line, std::size_t keepLimit) {
    line = {};
    truncated_ = false;
    if (EndOfFile)
        return 0;
    std::int64_t consumed = 0;
    const char* start = nullptr;
    std::size_t length = 0;
    bool spanning = false;  // the line is collected in line_, not viewed in the read buffer
    bool zero = false;      // a zero byte was met before the line end
    // Bytes past keepLimit are consumed but not kept, so a huge line costs no memory here.
    const auto append = [&](const char* from, const char* to) {
        // The inner minimum keeps the unsigned difference from wrapping; once line_ holds
        // keepLimit bytes, room is 0.
        const std::size_t room = keepLimit - std::min(keepLimit, line_.size());
        line_.insert(line_.end(), from, from + std::min(room, static_cast<std::size_t>(to - from)));
    };
    // Moves the part seen so far from the read buffer into line_. Must run before any Refill
    // within a line, since that overwrites the bytes start points to; a second call does nothing.
    const auto keep = [&] {
        if (!spanning) {
            line_.clear();
            append(start, start + length);
            spanning = true;
        }
    };
    for (;;) {
        if (cur_ == end_ && !Refill())
            break;
        const char* from = cur_;
        const char* stop = LineStops::FindLineStop(from, end_);
        // A zero byte ends what the line holds, not the line.
        if (stop != end_ && *stop == '\0') {
            zero = true;
            stop = LineStops::FindLineEnd(stop, end_);
        }
        if (spanning) {
            append(from, stop);
        } else {
            start = from;
            length = static_cast<std::size_t>(stop - from);
        }
        consumed += stop - from;
        cur_ = stop;
        if (stop == end_) {
            keep();  // the refill reuses the buffer
            continue;
        }
        const char ending = *cur_++;
        ++consumed;
        if (ending == '\r') {
            // The LF of a CR LF may be the first byte of the next load. Without this look ahead it
            // would be read as an extra blank line.
            if (cur_ == end_) {
                keep();
                Refill();
            }
            if (cur_ != end_ && *cur_ == '\n') {
                ++cur_;
                ++consumed;
            }
        }
        break;
    }
    // A line cut short by a failure is not delivered, and position_ stays where it was.
    if (HasError())
        return 0;
    if (consumed == 0) {
        EndOfFile = true;
        return 0;
    }
    position_ += consumed;
    cutAtZero_ = zero;
    line = spanning ? std::string_view(line_.data(), line_.size()) : std::string_view(start, length);
    // "ab\0cd\n" gives "ab" with 6 bytes consumed. If the zero byte lay beyond keepLimit it was
    // not kept, and nothing is found to cut.
    if (const void* at = zero && !line.empty() ? std::memchr(line.data(), '\0', line.size()) : nullptr)
        line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(at) - line.data()));
    // Set along with the last line, so a loop testing EndOfFile makes no extra empty read.
    if (position_ >= End())
        EndOfFile = true;
    return consumed;
}

std::int64_t TDataSource::ReadLine(char* buffer, int& length) {
    std::string_view line;
    const auto width = static_cast<std::size_t>(maxLineLength_);
    // One byte more than fits tells a cut line from one that fits exactly: with width 80, a
    // spanning line of 200 bytes keeps 81 and counts as truncated.
    const std::int64_t consumed = NextLine(line, width + 1);
    truncated_ = line.size() > width;
    const std::size_t n = std::min(line.size(), width);
    length = static_cast<int>(n);
    if (buffer) {
        if (n > 0)
            std::memcpy(buffer, line.data(), n);
        buffer[n] = '\0';
        // Fixed-column readers cut fields past the end of a short line.
        if (n + 1 < width)
            std::memset(buffer + n + 1, ' ', width - n - 1);
    }
    return consumed;
}

std::int64_t TDataSource::GetLine(char* buffer) {
    int length = 0;
    return ReadLine(buffer, length);
}

// The flags and the old error are cleared first, because a failed reopen or seek below sets them
// anew. Any limit from LimitTo is dropped.
void TDataSource::Rewind() {
    EndOfFile = false;
    error_.clear();
    exhausted_ = false;
    truncated_ = false;
    cur_ = end_ = nullptr;
    fetched_ = 0;
    position_ = 0;
    limit_ = -1;
    if (archive_) {
        const int result = ReopenArchiveMember(archive_, memberName_);
        memberOpen_ = result == 0;
        if (!memberOpen_)
            SetError(ArchiveErrorText(result));
    } else if (::lseek(fd_, 0, SEEK_SET) != 0) {
        SetError(std::strerror(errno));
    }
}

bool TDataSource::LimitTo(std::int64_t from, std::int64_t to) {
    if (archive_ || fd_ < 0 || from < 0 || from > to || to > FileSize)
        return false;
    exhausted_ = false;
    truncated_ = false;
    cur_ = end_ = nullptr;
    // Both counters start at from, not 0, so they stay offsets in the whole file and compare
    // directly with End().
    fetched_ = position_ = from;
    limit_ = to;
    EndOfFile = from >= to;
    if (::lseek(fd_, static_cast<off_t>(from), SEEK_SET) != static_cast<off_t>(from))
        SetError(std::strerror(errno));
    // An error from an earlier read is not cleared here, so it also gives false; Rewind clears it.
    return !HasError();
}

// Starts at the current position, not at the beginning of the source. After a failed write the
// remaining lines are still read but no longer written, and Commit is reached only if both sides
// succeeded.
bool TDataSource::CopyToTextFile(const std::string& path) {
    AtomicFileWriter out(path);
    if (!out.Create())
        return false;
    std::FILE* stream = out.Stream();
    if (!stream)
        return false;
    std::string_view line;
    bool ok = true;
    while (ReadLine(line) > 0) {
        ok = ok && std::fwrite(line.data(), 1, line.size(), stream) == line.size() &&
             std::fwrite("\r\n", 1, 2, stream) == 2;
    }
    return ok && !HasError() && out.Commit();
}

}  // namespace App
