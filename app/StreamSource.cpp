/*
 * Picks a byte supplier for a file text, plain file or ZIP member, and reads lines, records and
 * blocks from it through one window in memory. The source owns its filter and keeps its own
 * position, apart from the filter's; seeking in the source only sets that number, and the next
 * read loads the window if needed. Counting and searching may replace the window but leave the
 * reading position alone. Failures are recorded as text in the filter, and the source looks there
 * to decide whether to stop. Window pointers hold only until the next fill.
 */
#include "app/StreamSource.h"

#include "app/AtomicFileWriter.h"
#include "app/FileAccessError.h"
#include "app/ZipArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace App {

// ---- UncompressedStreamFilter ----------------------------------------------------------------

UncompressedStreamFilter::UncompressedStreamFilter(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = FileAccessErrorMessage(path, errno);
        return;
    }
    // Opening a directory read-only succeeds, so it has to be rejected here. When fstat itself
    // fails, st is still all zeros, S_ISDIR is false and errno supplies the reason.
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
        // The message is built before close, which may change errno.
        error_ = FileAccessErrorMessage(path, S_ISDIR(st.st_mode) ? EISDIR : errno);
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // The size is taken once; Read never goes beyond it, even if the file grows later.
    size_ = static_cast<std::int64_t>(st.st_size);
}

UncompressedStreamFilter::~UncompressedStreamFilter() {
    if (fd_ >= 0)
        ::close(fd_);
}

// A position past the end is accepted, as lseek allows it; Read then gets a negative count and
// delivers 0 bytes.
bool UncompressedStreamFilter::Seek(std::int64_t position) {
    if (!IsOpen() || position < 0 || ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
        return false;
    position_ = position;
    return true;
}

std::int64_t UncompressedStreamFilter::Read(char* buffer, std::int64_t count) {
    if (!IsOpen())
        return 0;
    count = std::min(count, size_ - position_);
    std::int64_t done = 0;
    // One read call may deliver less than asked or be interrupted by a signal, so the loop goes on
    // until the count is reached, the file ends or a real error occurs.
    while (done < count) {
        const ssize_t n = ::read(fd_, buffer + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error_ = FileAccessErrorMessage(path_, errno);
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    position_ += done;
    return done;
}

// Asks for the file's present size, unlike GetSize, which keeps the size found at opening. A
// closed file or a failed query counts as the end.
bool UncompressedStreamFilter::AtEnd() const {
    struct stat st {};
    return !IsOpen() || ::fstat(fd_, &st) != 0 || static_cast<std::int64_t>(st.st_size) <= position_;
}

double UncompressedStreamFilter::GetFileDate() {
    try {
        return ZipFileTimeToDateTime(GetZipFileTime(path_));
    } catch (const std::system_error&) {
        // A time that can't be read is reported as 0 and doesn't make the filter fail.
        return 0;
    }
}

// ---- ZlibStreamFilter ------------------------------------------------------------------------

ZlibStreamFilter::ZlibStreamFilter(const std::string& archive, const std::string& member)
    : archive_(archive), member_(member) {
    ArchiveMemberInfo info;
    if (!OpenArchiveMember(archive_, member_, handle_, info, &error_))
        return;
    // Two separate states: open_ stays true for the filter's whole life, while memberOpen_ drops
    // when the member has been read to its end and comes back with Reopen.
    memberOpen_ = true;
    open_ = true;
    size_ = info.UncompressedSize;
    date_ = ZipFileTimeToDateTime(info.Time);
}

ZlibStreamFilter::~ZlibStreamFilter() {
    // Tests the handle and not open_, and closes the member before the archive that contains it.
    if (handle_) {
        if (memberOpen_)
            CloseArchiveMember(handle_);
        CloseArchive(handle_);
    }
}

// Keeps the first problem only, so the cause isn't overwritten by errors that follow from it. Once
// set, it blocks further Read and Seek calls.
void ZlibStreamFilter::SetError(const std::string& problem) {
    if (error_.empty())
        error_ = FileProblemMessage(MakeArchiveMemberSpec(archive_, member_), problem);
}

bool ZlibStreamFilter::Reopen() {
    const int result = ReopenArchiveMember(handle_, member_);
    memberOpen_ = result == 0;
    position_ = 0;
    if (!memberOpen_)
        SetError(ArchiveErrorText(result));
    return memberOpen_;
}

// Closing a member read to its end is where minizip checks the CRC.
bool ZlibStreamFilter::Finish() {
    if (!memberOpen_)
        return true;
    // Cleared before the check so that a member is finished once; later reads skip their loop and
    // return 0.
    memberOpen_ = false;
    const std::string problem = FinishArchiveMember(handle_, position_, size_);
    if (!problem.empty())
        SetError(problem);
    return problem.empty();
}

bool ZlibStreamFilter::Seek(std::int64_t position) {
    if (!open_ || !error_.empty() || !Reopen())
        return false;
    // Targets beyond the end are cut to the size, and negative ones leave the member at 0. Even a
    // short step forwards starts again from the first byte, so the cost grows with the target
    // position.
    std::int64_t skip = std::min(position, size_);
    if (skip <= 0)
        return true;
    // Skipped bytes are inflated into a scratch buffer of at most 1 MiB. A skip of 2,500,000 takes
    // two reads of 1,048,576 and one of 402,848.
    std::vector<char> scratch(static_cast<std::size_t>(std::min<std::int64_t>(skip, 1 << 20)));
    while (skip > 0) {
        const std::int64_t want = std::min<std::int64_t>(skip, static_cast<std::int64_t>(scratch.size()));
        const std::int64_t got = Read(scratch.data(), want);
        if (got != want) {
            // If Read has already recorded a more exact reason, SetError keeps that one.
            SetError("the member's data are damaged or truncated");
            return false;
        }
        skip -= got;
    }
    return true;
}

std::int64_t ZlibStreamFilter::Read(char* buffer, std::int64_t count) {
    if (!open_ || !error_.empty())
        return error_.empty() ? 0 : -1;
    std::int64_t done = 0;
    while (done < count && memberOpen_) {
        // The result comes back as an int, so one request is limited to what an int can hold.
        const auto want =
            static_cast<unsigned>(std::min<std::int64_t>(count - done, std::numeric_limits<int>::max()));
        const int n = ReadArchiveMember(handle_, buffer + done, want);
        if (n < 0) {
            SetError(ArchiveErrorText(n));
            return -1;
        }
        done += n;
        position_ += n;
        // The member is finished as soon as its last byte arrives, without waiting for another
        // read. A failed check turns this whole call into -1, although bytes were already put in
        // the buffer.
        if ((n == 0 || position_ >= size_) && !Finish())
            return -1;
        if (n == 0)
            break;
    }
    return done;
}

double ZlibStreamFilter::GetFileDate() {
    return date_;
}

// ---- StreamSource ----------------------------------------------------------------------------

StreamSource::StreamSource(std::unique_ptr<IStreamFilter> filter) : filter_(std::move(filter)) {
    // open_ must be set before the count below, which refuses positions while the source is
    // closed.
    open_ = filter_ && filter_->IsOpen();
    // Looks for a line feed in the first 1000 bytes at most. If there is none, or they can't be
    // read, ReadLine treats the file as 80-byte records. The window loaded here also serves the
    // first reads.
    if (open_)
        lineFeeds_ = CountLineFeedsTo(std::min<std::int64_t>(1000, GetSize())) > 0;
}

std::int64_t StreamSource::GetSize() const {
    return open_ ? filter_->GetSize() : -1;
}

bool StreamSource::Failed() const {
    return filter_ && !filter_->GetErrorText().empty();
}

std::string StreamSource::GetErrorText() const {
    return filter_ ? filter_->GetErrorText() : std::string();
}

bool StreamSource::IsValidPosition(std::int64_t position) const {
    return open_ && position >= 0 && position <= GetSize();
}

bool StreamSource::Seek(std::int64_t position) {
    if (!IsValidPosition(position))
        return false;
    position_ = position;
    // Only a return to the start resets the line number; after any other seek it goes on counting
    // ReadLine calls.
    if (position == 0)
        lineNumber_ = 0;
    return true;
}

bool StreamSource::AtEnd() const {
    // A closed source has size -1, so position 0 already counts as the end.
    return position_ >= GetSize() || Failed();
}

std::int64_t StreamSource::FillWindow(std::int64_t position, std::int64_t wanted) {
    if (!open_)
        return 0;
    windowStart_ = position;
    // Emptied first, so that a failed seek or read leaves no stale bytes that InWindow would
    // accept.
    windowLength_ = 0;
    // Reading straight on needs no seek. This matters for archive members, where each seek
    // inflates from the beginning again.
    if (filter_->GetPosition() != position && !filter_->Seek(position))
        return 0;
    const std::int64_t length = std::min({wanted, kWindowSize, GetSize() - position});
    if (length > 0) {
        const std::int64_t got = filter_->Read(window_, length);
        windowLength_ = std::max<std::int64_t>(got, 0);
    }
    return windowLength_;
}

int StreamSource::ByteAt(std::int64_t position) {
    if (!InWindow(position))
        FillWindow(position, kWindowSize);
    // The cast keeps a byte of 255 apart from the -1 that means no byte.
    return InWindow(position) ? static_cast<unsigned char>(window_[position - windowStart_]) : -1;
}

// Counts in from <= position < to, one window at a time; equal bounds give 0. A read failure gives
// -1, not a partial count.
std::int64_t StreamSource::CountLineFeeds(std::int64_t from, std::int64_t to) {
    if (!IsValidPosition(from) || !IsValidPosition(to) || to < from)
        return -1;
    std::int64_t count = 0;
    std::int64_t at = from;
    while (at < to) {
        if (!InWindow(at) && FillWindow(at, kWindowSize) <= 0)
            return -1;
        const std::int64_t end = std::min(to, windowStart_ + windowLength_);
        const char* p = window_ + (at - windowStart_);
        count += std::count(p, p + (end - at), '\n');
        at = end;
    }
    return count;
}

std::int64_t StreamSource::CountLineFeedsTo(std::int64_t position) {
    return CountLineFeeds(0, position);
}

// Removes a UTF-8 mark (239 187 191), then a UTF-16 mark in either byte order. The readers call it
// for every line or record, not just the first of the file.
void StreamSource::StripByteOrderMark(std::string& text) const {
    if (text.size() > 2 && static_cast<unsigned char>(text[0]) == 239 && static_cast<unsigned char>(text[1]) == 187 &&
        static_cast<unsigned char>(text[2]) == 191)
        text.erase(0, 3);
    if (text.size() > 1) {
        const auto a = static_cast<unsigned char>(text[0]);
        const auto b = static_cast<unsigned char>(text[1]);
        if ((a == 254 && b == 255) || (a == 255 && b == 254))
            text.erase(0, 2);
    }
}

std::string StreamSource::ReadLine() {
    // Counted even when nothing is left to read. An empty result may be a blank line or the end,
    // so callers need AtEnd or the position to tell them apart.
    ++lineNumber_;
    if (!lineFeeds_)
        return ReadRecord(80);
    if (!InWindow(position_) && FillWindow(position_, kWindowSize) <= 0)
        return {};
    std::string text;
    for (;;) {
        const char* from = window_ + (position_ - windowStart_);
        const auto available = static_cast<std::size_t>(windowStart_ + windowLength_ - position_);
        if (const void* lf = std::memchr(from, '\n', available)) {
            const auto n = static_cast<const char*>(lf) - from;
            text.append(from, static_cast<std::size_t>(n));
            position_ += n + 1;
            break;
        }
        // No line feed in the rest of the window: keep this piece and go on in the next window. A
        // last line without a line feed ends when no more bytes come.
        text.append(from, available);
        position_ += static_cast<std::int64_t>(available);
        if (FillWindow(position_, kWindowSize) <= 0)
            break;
    }
    // Done after the pieces are joined, so a CR LF pair split between two windows is handled too.
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    if (stripMarks_)
        StripByteOrderMark(text);
    return text;
}

// Returns exactly length bytes, padded with blanks, or an empty text when nothing can be read. A
// line feed ends a record early: with length 10, AB CR LF gives AB and eight blanks. Direct calls
// don't change the line number.
std::string StreamSource::ReadRecord(int length) {
    if (length <= 0)
        return {};
    if (!InWindow(position_) && FillWindow(position_, kWindowSize) <= 0)
        return {};
    const auto wanted = static_cast<std::size_t>(length);
    std::string text;
    for (;;) {
        const char* from = window_ + (position_ - windowStart_);
        const auto available = static_cast<std::size_t>(windowStart_ + windowLength_ - position_);
        const std::size_t take = std::min(available, wanted - text.size());
        if (const void* lf = std::memchr(from, '\n', take)) {
            const auto n = static_cast<const char*>(lf) - from;
            text.append(from, static_cast<std::size_t>(n));
            position_ += n;
            break;
        }
        text.append(from, take);
        position_ += static_cast<std::int64_t>(take);
        // A short last record without a line end is still a record, padded like the others.
        if (text.size() == wanted || FillWindow(position_, kWindowSize) <= 0)
            break;
    }
    // A record that ended by its length still has its line end ahead. With length 5 and ABCDE CR
    // LF F, the position moves from 5 to 7, where the next record starts.
    const int stop = ByteAt(position_);
    if (stop == '\r' || stop == '\n') {
        ++position_;
        if (ByteAt(position_) == '\n')
            ++position_;
    }
    // Trim the line end that a record may hold when its file mixes records with CR LF lines.
    for (int i = 0; i < 2 && !text.empty() && (text.back() == '\r' || text.back() == '\n'); ++i)
        text.pop_back();
    if (stripMarks_)
        StripByteOrderMark(text);
    // Padding comes last, so that bytes removed as line end or mark are made up with blanks.
    if (text.size() < wanted)
        text.append(wanted - text.size(), ' ');
    return text;
}

// Searches before the position, not at it: in ab LF cd, position 4 gives 2, but position 2 gives
// -1. A read failure also gives -1.
std::int64_t StreamSource::FindPreviousLineFeed(std::int64_t position) {
    const std::int64_t size = GetSize();
    if (size <= 0 || position < 0 || position >= size)
        return -1;
    std::int64_t end = position;
    while (end > 0) {
        // Works backwards in pieces of one window. From 1,500,000 it searches 451,424 up to
        // 1,500,000, then 0 up to 451,424. A loaded window is reused only if it covers the whole
        // piece.
        const std::int64_t start = std::max<std::int64_t>(0, end - kWindowSize);
        if (!(InWindow(start) && InWindow(end - 1)) && FillWindow(start, end - start) < end - start)
            return -1;
        const char* base = window_ + (start - windowStart_);
        if (const void* lf = ::memrchr(base, '\n', static_cast<std::size_t>(end - start)))
            return start + (static_cast<const char*>(lf) - base);
        end = start;
    }
    return -1;
}

std::int64_t StreamSource::GetLineStart(std::int64_t position) {
    const std::int64_t lf = FindPreviousLineFeed(position);
    return lf < 0 ? -1 : lf + 1;
}

// May return fewer bytes than asked at the end or after a failure; the position advances by what
// was copied.
int StreamSource::ReadBlock(char* buffer, int count) {
    if (!buffer || count <= 0)
        return 0;
    const std::int64_t size = GetSize();
    int copied = 0;
    while (copied < count && position_ < size) {
        if (!InWindow(position_)) {
            // Near the end, load the last whole window so that reads backwards from there stay in it.
            const std::int64_t start =
                size - position_ < kWindowSize ? std::max<std::int64_t>(0, size - kWindowSize) : position_;
            FillWindow(start, kWindowSize);
            if (!InWindow(position_))
                break;
        }
        const std::int64_t n =
            std::min<std::int64_t>(count - copied, windowStart_ + windowLength_ - position_);
        std::memcpy(buffer + copied, window_ + (position_ - windowStart_), static_cast<std::size_t>(n));
        copied += static_cast<int>(n);
        position_ += n;
    }
    return copied;
}

// Rewrites the source from its start with CR LF after each line, the last one included. Commit is
// reached only if every write succeeded and the source reports no error.
bool StreamSource::CopyToTextFile(const std::string& path) {
    AtomicFileWriter out(path);
    if (!out.Create())
        return false;
    std::FILE* stream = out.Stream();
    if (!stream)
        return false;
    Seek(0);
    bool ok = true;
    while (!AtEnd()) {
        const std::int64_t before = position_;
        const std::string line = ReadLine();
        // A plain file shortened after opening keeps its old size, so AtEnd would stay false for
        // ever; an unmoved position ends the loop.
        if (position_ == before)
            break;  // nothing more can be read
        ok = ok && std::fwrite(line.data(), 1, line.size(), stream) == line.size() &&
             std::fwrite("\r\n", 1, 2, stream) == 2;
    }
    return ok && !Failed() && out.Commit();
}

double StreamSource::GetFileDate() {
    return filter_ ? filter_->GetFileDate() : 0;
}

// ---- Creation --------------------------------------------------------------------------------

std::unique_ptr<IStreamFilter> CreateStreamFilter(const std::string& fileText) {
    if (fileText.empty())
        return nullptr;
    const std::string archive = GetArchiveName(fileText);
    // If the archive part is no ZIP file, the whole text is opened as a plain path, and any
    // problem is reported by that filter.
    if (!IsZipFile(archive))
        return std::make_unique<UncompressedStreamFilter>(fileText);
    // Without a named member, data.zip stands for its member data.
    const std::string member = IsArchiveMemberSpec(fileText)
                                   ? GetArchiveMemberName(fileText)
                                   : std::filesystem::path(archive).stem().string();
    return std::make_unique<ZlibStreamFilter>(archive, member);
}

std::unique_ptr<IStreamSource> CreateStreamSource(const std::string& fileText) {
    if (fileText.empty())
        return nullptr;
    // The window is a 1 MiB array inside the object, so sources belong on the heap and not on the
    // stack.
    return std::make_unique<StreamSource>(CreateStreamFilter(fileText));
}

std::string CharToString(char c) {
    return std::string(1, c);
}

}  // namespace App
