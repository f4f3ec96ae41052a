#pragma once
// ZIP archives: the archive-member text ("archive.zip > member") that names a member wherever a
// file name is expected, the reading helpers under the line readers, and the writer that packs files
// into a new archive. Names and paths are 8-bit text as the archive and the file system hold them.
#include <cstdint>
#include <string>
#include <vector>

namespace App {

// ---- Archive-member texts ------------------------------------------------------------------

// True when the text holds ">" and no file or folder exists under the whole text.
bool IsArchiveMemberSpec(const std::string& text);
// The trimmed part before the first ">" of a member text; any other text unchanged.
std::string GetArchiveName(const std::string& text);
// The trimmed part after the first ">" of a member text; any other text unchanged.
std::string GetArchiveMemberName(const std::string& text);
// True when the file name (not the folder) ends in ".zip", in any letter case.
bool IsZipFile(const std::string& path);
// True when the text names a ZIP archive or a member of one: a file the line readers read through
// the archive, which a rewrite of the text it delivers must not replace.
bool NamesArchive(const std::string& text);
// "archive > member", the form messages and callers use.
std::string MakeArchiveMemberSpec(const std::string& archive, const std::string& member);

// A member name that stays inside the folder it is extracted to: relative, no "." or ".." parts,
// no drive, no backslashes, no control characters.
bool IsSafeMemberName(const std::string& name);

// ---- Time records --------------------------------------------------------------------------

// The time record of an entry, in the field order minizip expects.
struct ZipFileTime {
    std::uint32_t Second = 0;
    std::uint32_t Minute = 0;
    std::uint32_t Hour = 0;
    std::uint32_t Day = 0;
    std::uint32_t Month = 0;  // 0 to 11
    std::uint32_t Year = 0;   // full year, e.g. 2026
    std::uint32_t DosDate = 0;
    std::uint32_t InternalAttributes = 0;
    std::uint32_t ExternalAttributes = 0;
};

// Date-times are days since 1899-12-30, the fraction being the time of day.
ZipFileTime ToZipFileTime(double dateTime);
// Whole seconds; fields out of range (second 60, month 12) carry into the next unit.
double ZipFileTimeToDateTime(const ZipFileTime& time);
// The last-write time of a file or folder in local time. Throws std::system_error for a path that
// does not exist.
ZipFileTime GetZipFileTime(const std::string& path);

// ---- Reading -------------------------------------------------------------------------------

using ArchiveHandle = void*;  // minizip's unzFile

struct ArchiveMemberInfo {
    std::string Name;
    std::int64_t CompressedSize = 0;
    std::int64_t UncompressedSize = 0;
    int Method = 0;
    std::uint32_t Flags = 0;
    std::uint32_t Crc = 0;
    ZipFileTime Time;
};

// The member names in directory order; false (and no names) when the archive cannot be opened or
// its directory cannot be read.
bool ListArchiveMembers(const std::string& archive, std::vector<std::string>& names);

// Opens the archive, locates the member (the exact name first, then ignoring ASCII letter case),
// reads its directory record and opens it for reading. On failure `problem`, when given, holds the
// message naming the archive and member.
// The handle, when one was obtained, is closed by the caller also after a failure.
bool OpenArchiveMember(const std::string& archive, const std::string& member, ArchiveHandle& handle,
                       ArchiveMemberInfo& info, std::string* problem = nullptr);
// Inflated bytes placed in the buffer, 0 at the member's end, negative on an error.
int ReadArchiveMember(ArchiveHandle handle, void* buffer, unsigned count);
// Closes the open member; after the whole member was read a damaged one gives a CRC error here.
int CloseArchiveMember(ArchiveHandle handle);
// Closes a member whose data were read to their end: empty when it was whole, else the problem (a CRC
// error, or data ending before the size its directory record gives).
std::string FinishArchiveMember(ArchiveHandle handle, std::int64_t delivered, std::int64_t size);
void CloseArchive(ArchiveHandle& handle);
// Closes the open member (if any), locates it again and opens it at its start; 0 on success.
int ReopenArchiveMember(ArchiveHandle handle, const std::string& member);
// The message for an archive that cannot be opened: missing or unreadable, or not a readable ZIP.
std::string ArchiveOpenErrorMessage(const std::string& archive);
// What a minizip result code means, for messages.
std::string ArchiveErrorText(int code);

// ---- Writing -------------------------------------------------------------------------------

class ZipProgressObserver {
public:
    virtual void OnProgress(int percent) = 0;
    virtual void OnFinished() = 0;

protected:
    ~ZipProgressObserver() = default;
};

// A file or folder to pack and the name of its entry (a folder's entry gets its "/" added). The name
// must be safe (IsSafeMemberName).
struct ZipItem {
    std::string Path;
    std::string EntryName;
};

// Packs the items (files, or folders as empty folder entries) into a new archive, in order, each
// under its entry name, deflated at zlib's default level (ZIP64 for files of 4 GiB or more).
// The archive is built under a temporary name and replaces `archive` only when every item was packed;
// otherwise false, `problem` says why and an existing archive is left as it was. With an observer and
// a positive total, progress is 100 * bytes written / total after each 32 KiB chunk.
bool WriteZipArchive(ZipProgressObserver* observer, const std::string& archive, const std::vector<ZipItem>& items,
                     std::int64_t total, std::string* problem = nullptr);
bool WriteZipArchiveOfFile(ZipProgressObserver* observer, const std::string& archive, const std::string& file,
                           const std::string& entryName, std::int64_t total, std::string* problem = nullptr);

}  // namespace App
