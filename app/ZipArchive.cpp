/*
 * Reads and writes ZIP archives through minizip, and takes apart texts that name a member inside
 * an archive. For reading, OpenArchiveMember opens archive and member, ReadArchiveMember delivers
 * data, FinishArchiveMember or CloseArchiveMember ends the member, and CloseArchive ends the
 * archive. The handle has one current member, which these calls and ReopenArchiveMember share.
 * Writing goes to a temporary file that is committed as the last step, so an error on the way
 * returns before the commit. Most failures come back as a text or a code, while GetZipFileTime
 * throws.
 */
#include "app/ZipArchive.h"

#include "app/DateUtils.h"

#include "app/AtomicFileWriter.h"
#include "app/StringUtils.h"
#include "app/FileAccessError.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <system_error>

#include <sys/stat.h>

namespace App {
namespace {

// On success the member found becomes the handle's current one, which the info and open calls then
// work on.
int LocateMember(unzFile zip, const std::string& member) {
    // An exact match wins over a name that differs only in letter case.
    int result = unzLocateFile(zip, member.c_str(), 1);
    // Only "not found" leads to the second search; a real read error is returned as it is.
    if (result == UNZ_END_OF_LIST_OF_FILE)
        result = unzLocateFile(zip, member.c_str(), 2);
    return result;
}

void SetProblem(std::string* problem, std::string text) {
    if (problem)
        *problem = std::move(text);
}

// unique_ptr does not call its deleter for null, so fclose gets open files only.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// ---- Archive-member texts ------------------------------------------------------------------

bool IsArchiveMemberSpec(const std::string& text) {
    // The cheap text test comes first, so names without ">" cost no file access.
    if (text.empty() || text.find('>') == std::string::npos)
        return false;
    // ">" is allowed in file names: a file that exists under the whole text is that file.
    struct stat st {};
    return ::stat(text.c_str(), &st) != 0;
}

// Splits at the first ">": "a.zip > b > c" gives archive "a.zip" here and member "b > c" in
// GetArchiveMemberName. Trimming takes off the blanks that MakeArchiveMemberSpec puts around the
// sign. A text that is no member spec comes back whole from both.
std::string GetArchiveName(const std::string& text) {
    return IsArchiveMemberSpec(text) ? Utils::Trim(text.substr(0, text.find('>'))) : text;
}

std::string GetArchiveMemberName(const std::string& text) {
    return IsArchiveMemberSpec(text) ? Utils::Trim(text.substr(text.find('>') + 1)) : text;
}

bool IsZipFile(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    // The dot must belong to the last path part and have three characters after it: in "a.zip" the
    // size is 5 and the dot is at 1, which leaves 4. In "old.zip/data" the dot lies before the
    // slash and does not count.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || path.size() - dot != 4)
        return false;
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    return ext == ".ZIP";
}

// Goes by the text, and for ">" by whether such a file exists; the content is not looked at, so
// opening may still fail.
bool NamesArchive(const std::string& text) { return IsArchiveMemberSpec(text) || IsZipFile(text); }

std::string MakeArchiveMemberSpec(const std::string& archive, const std::string& member) {
    return archive + " > " + member;
}

// Accepts relative names with forward slashes whose parts stay below the folder they are unpacked
// to. Checked before an entry is written.
bool IsSafeMemberName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos)
        return false;
    // Refuses a drive prefix such as "C:".
    if (name.size() >= 2 && name[1] == ':')
        return false;
    if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20; }))
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        // An empty part is allowed only at the very end, where it comes from the slash of a folder
        // entry: "a/b/" passes, "a//b" does not.
        if (part == "." || part == ".." || (part.empty() && end != name.size()))
            return false;
        start = end + 1;
    }
    return true;
}

// ---- Time records --------------------------------------------------------------------------

ZipFileTime ToZipFileTime(double dateTime) {
    // Rounded to whole milliseconds first, so a fraction just below a full second does not lose
    // that second when the milliseconds are cut off below.
    const auto ms = static_cast<std::int64_t>(std::llround(dateTime * 86400000.0));
    std::int64_t days = ms / 86400000;
    std::int64_t rest = ms % 86400000;
    // Division rounds toward zero, so a time before day 0 needs a borrowed day: -0.25 gives days 0
    // and rest -21600000, which become day -1 and 64800000, that is 18:00.
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    Utils::CivilFromDays(days - Utils::UNIX_EPOCH_DATETIME_DAY, year, month, day);
    const auto seconds = static_cast<std::uint32_t>(rest / 1000);
    ZipFileTime t;
    t.Second = seconds % 60;
    t.Minute = seconds / 60 % 60;
    t.Hour = seconds / 3600;
    t.Day = static_cast<std::uint32_t>(day);
    // Months count from 0 in ZipFileTime, as in struct tm, but from 1 in CivilFromDays.
    t.Month = static_cast<std::uint32_t>(month - 1);
    t.Year = static_cast<std::uint32_t>(year);
    return t;
}

double ZipFileTimeToDateTime(const ZipFileTime& time) {
    // Months past 11 run over into later years: month 13 of 2020 is February 2021. Days run over
    // as well, since they are added to the first of the month, and day 0 counts as day 1.
    const std::int64_t year = static_cast<std::int64_t>(time.Year) + time.Month / 12;
    const int month = static_cast<int>(time.Month % 12) + 1;
    const std::int64_t days = Utils::DaysFromCivil(year, month, 1) + Utils::UNIX_EPOCH_DATETIME_DAY +
                              (time.Day > 0 ? time.Day - 1 : 0);
    const std::int64_t seconds = static_cast<std::int64_t>(time.Hour) * 3600 + time.Minute * 60 + time.Second;
    return static_cast<double>(days) + static_cast<double>(seconds) / 86400.0;
}

namespace {

ZipFileTime LocalWriteTime(const struct stat& st) {
    std::tm local{};
    const std::time_t when = st.st_mtime;
    ::localtime_r(&when, &local);
    ZipFileTime t;
    // struct tm allows second 60 for a leap second; it is held at 59.
    t.Second = static_cast<std::uint32_t>(std::min(local.tm_sec, 59));
    t.Minute = static_cast<std::uint32_t>(local.tm_min);
    t.Hour = static_cast<std::uint32_t>(local.tm_hour);
    t.Day = static_cast<std::uint32_t>(local.tm_mday);
    t.Month = static_cast<std::uint32_t>(local.tm_mon);
    t.Year = static_cast<std::uint32_t>(local.tm_year + 1900);
    return t;
}

}  // namespace

ZipFileTime GetZipFileTime(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::system_error(errno, std::generic_category(), path);
    return LocalWriteTime(st);
}

// ---- Reading -------------------------------------------------------------------------------

bool ListArchiveMembers(const std::string& archive, std::vector<std::string>& names) {
    names.clear();
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip)
        return false;
    int result = unzGoToFirstFile(zip);
    // Leaving by break keeps result at UNZ_OK, so the test after the loop sees that the end was
    // not reached and gives no partial list.
    while (result == UNZ_OK) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        std::string name(info.size_filename, '\0');
        // Asked twice for each member: first for the name's length, then for the name. The extra
        // byte is the string's own terminator, which minizip sets to zero again.
        if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size() + 1), nullptr, 0,
                                    nullptr, 0) != UNZ_OK)
            break;
        names.push_back(std::move(name));
        result = unzGoToNextFile(zip);
    }
    unzClose(zip);
    if (result != UNZ_END_OF_LIST_OF_FILE) {
        names.clear();
        return false;
    }
    return true;
}

// Once the archive is open, handle stays open even when a later step fails, so the caller must
// pass it to CloseArchive in that case too.
bool OpenArchiveMember(const std::string& archive, const std::string& member, ArchiveHandle& handle,
                       ArchiveMemberInfo& info, std::string* problem) {
    handle = unzOpen64(archive.c_str());
    if (!handle) {
        SetProblem(problem, ArchiveOpenErrorMessage(archive));
        return false;
    }
    const std::string spec = MakeArchiveMemberSpec(archive, member);
    int result = LocateMember(handle, member);
    if (result != UNZ_OK) {
        SetProblem(problem, result == UNZ_END_OF_LIST_OF_FILE ? FileProblemMessage(spec, "the archive holds no such member")
                                                              : FileProblemMessage(spec, ArchiveErrorText(result)));
        return false;
    }
    unz_file_info64 raw{};
    std::vector<char> name(1024);
    result = unzGetCurrentFileInfo64(handle, &raw, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0);
    if (result != UNZ_OK) {
        SetProblem(problem, FileProblemMessage(spec, ArchiveErrorText(result)));
        return false;
    }
    // info is filled before the method and encryption checks, so it describes the member even when
    // one of them refuses it.
    info.Name.assign(name.data());
    info.CompressedSize = static_cast<std::int64_t>(raw.compressed_size);
    info.UncompressedSize = static_cast<std::int64_t>(raw.uncompressed_size);
    info.Method = static_cast<int>(raw.compression_method);
    info.Flags = static_cast<std::uint32_t>(raw.flag);
    info.Crc = static_cast<std::uint32_t>(raw.crc);
    info.Time.Second = raw.tmu_date.tm_sec;
    info.Time.Minute = raw.tmu_date.tm_min;
    info.Time.Hour = raw.tmu_date.tm_hour;
    info.Time.Day = raw.tmu_date.tm_mday;
    info.Time.Month = raw.tmu_date.tm_mon;
    info.Time.Year = raw.tmu_date.tm_year;
    info.Time.DosDate = static_cast<std::uint32_t>(raw.dosDate);
    // Method 0 is stored data. Other methods are refused before the member is opened, so the
    // message can name the method.
    if (info.Method != 0 && info.Method != Z_DEFLATED) {
        SetProblem(problem, FileProblemMessage(spec, "compression method " + std::to_string(info.Method) +
                                                      " is not supported"));
        return false;
    }
    // Bit 0 of the flags marks an encrypted member; it is opened without a password here.
    if (info.Flags & 1u) {
        SetProblem(problem, FileProblemMessage(spec, "the member is encrypted"));
        return false;
    }
    result = unzOpenCurrentFile(handle);
    if (result != UNZ_OK) {
        SetProblem(problem, FileProblemMessage(spec, ArchiveErrorText(result)));
        return false;
    }
    return true;
}

// unzOpen64 gives only null, so the path is looked at again to tell a missing file or a folder
// from a file that is no readable archive.
std::string ArchiveOpenErrorMessage(const std::string& archive) {
    struct stat st {};
    if (::stat(archive.c_str(), &st) != 0)
        return FileAccessErrorMessage(archive, errno);
    if (S_ISDIR(st.st_mode))
        return FileAccessErrorMessage(archive, EISDIR);
    return FileProblemMessage(archive, "not a ZIP archive, or the archive is damaged or truncated");
}

// Returns the number of bytes delivered, 0 at the member's end, or a negative code for
// ArchiveErrorText.
int ReadArchiveMember(ArchiveHandle handle, void* buffer, unsigned count) {
    return unzReadCurrentFile(handle, buffer, count);
}

int CloseArchiveMember(ArchiveHandle handle) {
    return unzCloseCurrentFile(handle);
}

// The CRC is compared on closing only when the member was read to its end, so a member that
// stopped early can still close with UNZ_OK. The byte count catches that: 700 delivered of 1000
// gives a message. An empty text means success.
std::string FinishArchiveMember(ArchiveHandle handle, std::int64_t delivered, std::int64_t size) {
    const int result = unzCloseCurrentFile(handle);
    if (result != UNZ_OK)
        return ArchiveErrorText(result);
    if (delivered != size)
        return "the member's data end after " + std::to_string(delivered) + " of " + std::to_string(size) +
               " bytes (truncated or damaged)";
    return {};
}

// Setting the handle to null makes a second call do nothing.
void CloseArchive(ArchiveHandle& handle) {
    if (handle)
        unzClose(handle);
    handle = nullptr;
}

// Starts the member again from its first byte. The method and encryption checks of
// OpenArchiveMember are not repeated, so it is meant for a member that passed them.
int ReopenArchiveMember(ArchiveHandle handle, const std::string& member) {
    unzCloseCurrentFile(handle);  // a member already closed after its CRC check reports that; no matter
    const int result = LocateMember(handle, member);
    if (result != UNZ_OK)
        return result;
    return unzOpenCurrentFile(handle);
}

// minizip passes zlib's codes through in the same int, so both sets are handled in one switch.
std::string ArchiveErrorText(int code) {
    switch (code) {
    case UNZ_OK:
        return "no error";
    case UNZ_CRCERROR:
        return "CRC error: the member's data are damaged";
    case UNZ_BADZIPFILE:
        return "the archive is damaged";
    case UNZ_ERRNO:
        return "the archive could not be read (truncated or unreadable)";
    case UNZ_END_OF_LIST_OF_FILE:
        return "the archive holds no such member";
    case Z_DATA_ERROR:
        return "the member's compressed data are damaged";
    case Z_MEM_ERROR:
        return "out of memory while inflating";
    case Z_BUF_ERROR:
    case Z_STREAM_ERROR:
        return "the member's compressed data are truncated or damaged";
    default:
        return "ZIP error " + std::to_string(code);
    }
}

// ---- Writing -------------------------------------------------------------------------------

namespace {

// Closes the half-written archive before the caller's AtomicFileWriter goes. The text is built
// before this body runs, so an errno used in it is not changed by zipClose.
bool Fail(zipFile zip, std::string* problem, std::string text) {
    if (zip)
        zipClose(zip, nullptr);
    SetProblem(problem, std::move(text));
    return false;
}

}  // namespace

// Items are written in the order given. A folder becomes one entry without data, and what it
// contains is not added. total serves only the progress figure; at 0 or below no progress is
// reported, but OnFinished still comes.
bool WriteZipArchive(ZipProgressObserver* observer, const std::string& archive,
                     const std::vector<ZipItem>& items, std::int64_t total, std::string* problem) {
    AtomicFileWriter out(archive);
    if (!out.Create())
        return Fail(nullptr, problem, FileAccessErrorMessage(archive, errno));
    zipFile zip = zipOpen64(out.TempPath().c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return Fail(nullptr, problem, FileAccessErrorMessage(archive, errno));

    std::vector<char> buffer;
    std::int64_t written = 0;
    for (const auto& [item, entryName] : items) {
        struct stat st {};
        if (::stat(item.c_str(), &st) != 0)
            return Fail(zip, problem, FileAccessErrorMessage(item, errno));
        const bool folder = S_ISDIR(st.st_mode);
        FilePtr file;
        std::int64_t size = 0;
        if (!folder) {
            file.reset(std::fopen(item.c_str(), "rb"));
            if (!file)
                return Fail(zip, problem, FileAccessErrorMessage(item, errno));
            // The size at this moment fixes how much is read: a file that grows meanwhile is cut
            // there, one that shrinks ends in an error.
            size = static_cast<std::int64_t>(st.st_size);
        }
        std::string name = entryName;
        // The slash at the end is what marks a folder entry in a ZIP. It is added before the name
        // check, so an empty folder name becomes "/" and is refused.
        if (folder && !name.ends_with('/'))
            name += '/';
        if (!IsSafeMemberName(name))
            return Fail(zip, problem, FileProblemMessage(item, "\"" + entryName + "\" is no safe entry name"));

        const ZipFileTime t = LocalWriteTime(st);
        zip_fileinfo zi{};
        zi.tmz_date.tm_sec = t.Second;
        zi.tmz_date.tm_min = t.Minute;
        zi.tmz_date.tm_hour = t.Hour;
        zi.tmz_date.tm_mday = t.Day;
        zi.tmz_date.tm_mon = t.Month;
        zi.tmz_date.tm_year = t.Year;
        // The plain size fields have 32 bits, and their highest value is the mark for the ZIP64
        // form, so that form starts at 4294967295 bytes. It must be chosen before the data are
        // written.
        const int zip64 = size >= 0xFFFFFFFFLL ? 1 : 0;
        if (zipOpenNewFileInZip64(zip, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, zip64) != ZIP_OK)
            return Fail(zip, problem, FileProblemMessage(archive, "cannot add the entry " + name));

        if (size > 0) {
            // At most 32768 bytes at a time. An empty file skips this block and gets an entry
            // without data.
            buffer.resize(static_cast<std::size_t>(std::min<std::int64_t>(size, 32768)));
            std::int64_t done = 0;
            while (done < size) {
                const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size - done, buffer.size()));
                const std::size_t got = std::fread(buffer.data(), 1, want, file.get());
                if (got == 0)
                    break;
                if (zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(got)) != ZIP_OK)
                    return Fail(zip, problem, FileAccessErrorMessage(archive, errno));
                done += static_cast<std::int64_t>(got);
                written += static_cast<std::int64_t>(got);
                // written runs over all items: with total 200000, the figure is 16 after 32768
                // bytes and 32 after 65536, rounded down.
                if (observer && total > 0)
                    observer->OnProgress(static_cast<int>(100 * written / total));
            }
            // Reached with too few bytes after a read error or an early end of file; a shortened
            // entry is not accepted.
            if (done < size)
                return Fail(zip, problem, FileProblemMessage(item, "read only " + std::to_string(done) + " of " +
                                                                    std::to_string(size) + " bytes"));
        }
        file.reset();
        if (zipCloseFileInZip(zip) != ZIP_OK)
            return Fail(zip, problem, FileAccessErrorMessage(archive, errno));
    }
    // Writes the central directory, without which the archive cannot be opened, so it must succeed
    // before the commit.
    const int closed = zipClose(zip, nullptr);
    if (closed != ZIP_OK)
        return Fail(nullptr, problem, FileAccessErrorMessage(archive, errno));
    if (!out.Commit())
        return Fail(nullptr, problem, FileAccessErrorMessage(archive, errno));
    // Called only after the commit, so the observer finds the archive under its final name.
    if (observer)
        observer->OnFinished();
    return true;
}

bool WriteZipArchiveOfFile(ZipProgressObserver* observer, const std::string& archive, const std::string& file,
                           const std::string& entryName, std::int64_t total, std::string* problem) {
    // Goes through the same steps as a list of one item, so a folder given as file yields a folder
    // entry.
    return WriteZipArchive(observer, archive, {ZipItem{file, entryName}}, total, problem);
}

}  // namespace App
