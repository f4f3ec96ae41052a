/*
 * Reports file errors, cuts path buffers, lists folders, and opens, measures, reads and replaces
 * files through the C library and POSIX calls. The error texts are built from errno at the moment
 * of the call, so a report must directly follow the call that failed, and the helpers here take
 * care over when errno changes. The buffer cutters share one path: Split copies the parts out,
 * then Store writes the chosen ones back. Two values last for the whole process: the installed
 * error presenter and the mode for new files, which is fixed at start-up.
 */
#include "app/FileUtils.h"

#include "app/AtomicFileWriter.h"
#include "app/DateUtils.h"
#include "app/StringUtils.h"
#include "app/PathUtils.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace Utils {

namespace {

// Null sends the text to stderr. The pointer has no lock, so it should be set before other threads
// can report errors.
FileAccessErrorPresenter g_presenter = nullptr;

constexpr std::size_t kMaxSplitPath = 260;
constexpr std::size_t kMaxSplitPart = 255;

// The parts of an 8-bit path as the C library's split gives them.
struct SplitPath {
    // Ends with its slash, so that the three parts joined give the path again.
    std::string Folder;
    std::string Name;
    // Includes its dot, unlike FileAttr::Extension.
    std::string Extension;
};

// The buffer must not be null. Backslashes become slashes in the copy, so the cut paths come out
// with slashes only.
SplitPath Split(const char* buffer) {
    // No more than kMaxSplitPath bytes are read; the rest of a longer path is dropped.
    std::string path(buffer, strnlen(buffer, kMaxSplitPath));
    for (char& c : path)
        if (c == '\\') c = '/';
    SplitPath parts;
    const std::size_t sep = path.rfind('/');
    parts.Folder = sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
    std::string last = sep == std::string::npos ? path : path.substr(sep + 1);
    // These two name folders, not files. Without this step the last dot of ".." would split it
    // into a name and an extension; instead "a/.." is all folder.
    if (last == "." || last == "..") {
        parts.Folder += last;
        last.clear();
    }
    // The last dot decides, even in first place: ".profile" has an empty name and the extension
    // ".profile".
    const std::size_t dot = last.rfind('.');
    parts.Name = dot == std::string::npos ? last : last.substr(0, dot);
    parts.Extension = dot == std::string::npos ? std::string() : last.substr(dot);
    for (std::string* part : {&parts.Folder, &parts.Name, &parts.Extension})
        if (part->size() > kMaxSplitPart) part->resize(kMaxSplitPart);
    return parts;
}

// The result is never longer than the path, so it fits the caller's buffer.
char* Store(char* buffer, const std::string& text) {
    // The terminator is copied too. The text is a separate string by now, so it cannot overlap the
    // buffer.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

// Works byte by byte, so "?" stands for one byte, and a UTF-8 character of two bytes needs two.
// Going back to the latest star alone is enough, because an earlier star that took as little as
// possible leaves the most for the later ones.
bool MatchWildcard(const char* pattern, const char* name) {
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name) {
        const char p = *pattern;
        if (p == '*') {
            // A star first stands for nothing; the place is noted so that it can take more.
            starPattern = ++pattern;
            starName = name;
        } else if (p == '?' || (p && EqualsNoCase(std::string_view(&p, 1), std::string_view(name, 1)))) {
            ++pattern;
            ++name;
        } else if (starPattern) {
            // On a mismatch the latest star takes one more byte and matching restarts after it.
            // With "*.gz" and "a.b.gz" the first dot matches, "b" fails against "g", and the star
            // grows until it covers "a.b".
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// Follows links. errno is put back so that a probe doesn't change what a later error report says.
bool StatPath(const std::string& path, struct stat& st) {
    const int saved = errno;
    const bool ok = ::stat(path.c_str(), &st) == 0;
    errno = saved;
    return ok;
}

double ModifiedTimeOf(const struct stat& st) {
    return LocalDateTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}


// The mask as the kernel reports it, so that reading it never changes it under other threads.
mode_t ReadProcessUmask() {
    std::string status;
    if (ReadWholeFile("/proc/self/status", status)) {
        // The line break ties the match to the start of a line; the search for digits then skips
        // these 7 characters.
        const std::size_t at = status.find("\nUmask:");
        if (at != std::string::npos) {
            std::size_t pos = status.find_first_of("01234567", at + 7);
            mode_t mask = 0;
            // The digits are octal: "0022" adds up to 2 * 8 + 2 = 18, which is 022.
            for (; pos < status.size() && status[pos] >= '0' && status[pos] <= '7'; ++pos)
                mask = static_cast<mode_t>(mask * 8 + static_cast<mode_t>(status[pos] - '0'));
            return mask & 0777;
        }
    }
    // Without /proc the mask is read the only other way there is, once, while the program starts.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

std::string SystemReason(const std::string& what, const std::string& path, int error) {
    return "cannot " + what + " " + path + ": " + std::strerror(error);
}

mode_t NewFileMode() {
    // The static is set once, even when threads call together, and later changes of the mask don't
    // reach it. A mask of 022 gives 0644.
    static const mode_t mode = static_cast<mode_t>(0666 & ~ReadProcessUmask());
    return mode;
}

namespace {

// Makes the first call happen during static initialisation, so the fallback that briefly sets the
// mask to 0 does not run while worker threads create files.
[[maybe_unused]] const mode_t kModeReadAtStartUp = NewFileMode();

}  // namespace

std::string FileAccessErrorText(const std::string& path) {
    // Copied first, since building the strings can change errno.
    const int error = errno;
    if (error <= 0) return "Unable to access file - " + path;
    return "File: " + path + " - " + std::strerror(error);
}

int ShowFileAccessError(const std::string& path) {
    const std::string text = FileAccessErrorText(path);
    if (g_presenter) return g_presenter(text);
    std::cerr << text << '\n';
    // The same answer as OK in the error box, so callers carry on without a presenter.
    return 1;
}

int ShowFileAccessErrorAnsi(const char* path) { return ShowFileAccessError(path ? path : ""); }

void SetFileAccessErrorPresenter(FileAccessErrorPresenter presenter) { g_presenter = presenter; }

// Split has copied the parts out before Store overwrites the buffer, and the same holds for the
// other cutters.
char* StripToBaseNameAnsi(char* path) { return Store(path, Split(path).Name); }

char* StripToFileNameAnsi(char* path) {
    const SplitPath parts = Split(path);
    return Store(path, parts.Name + parts.Extension);
}

char* StripToExtensionAnsi(char* path) { return Store(path, Split(path).Extension); }

char* StripExtensionAnsi(char* path) {
    const SplitPath parts = Split(path);
    return Store(path, parts.Folder + parts.Name);
}

char* StripToFolderAnsi(char* path) { return Store(path, Split(path).Folder); }

std::string GetFileName(const std::string& path) { return ExtractFileName(path); }

std::string GetFileBaseName(const std::string& path) { return ExtractFileBaseName(path); }

std::string GetExtensionWithoutDot(const std::string& path) { return GetFileExtension(path); }

std::string RemoveExtension(const std::string& path) {
    if (path.empty()) return std::string();
    return CombinePath(ExtractDirectory(path), ExtractFileBaseName(path));
}

std::FILE* OpenStdFileAnsi(const char* path, const char* mode) {
    if (!path || !mode || !*path) return nullptr;
    // Covers "r" and "r+". A missing file is found through StatPath, so errno stays as the caller
    // left it. Folders are refused here because fopen can open one for reading and fail only at
    // the first read.
    if (mode[0] == 'r') {
        struct stat st {};
        if (!StatPath(path, st) || S_ISDIR(st.st_mode)) return nullptr;
    }
    // "t" is the Windows text mode; line ends are written explicitly here.
    std::string cmode;
    for (const char* m = mode; *m; ++m)
        if (*m != 't') cmode += *m;
    // Closes the file in programs started by this process; "rt" thus becomes "re".
    cmode += 'e';
    return std::fopen(path, cmode.c_str());
}

std::FILE* OpenStdFile(const std::string& path, const std::string& mode) {
    return OpenStdFileAnsi(path.c_str(), mode.c_str());
}

int CloseStdFile(std::FILE*& file) {
    if (!file) return 0;
    // Closing writes out what is still buffered, so a failed last write shows up in this result.
    // The handle is cleared even then, because the stream can't be used after fclose.
    const int result = std::fclose(file);
    file = nullptr;
    return result;
}

std::int64_t GetFileSize(std::FILE* file) {
    if (!file) return 0;
    const off_t position = ::ftello(file);
    // Seeking first writes out buffered data, so bytes not yet on disk are counted. A stream that
    // cannot seek, such as a pipe, gives 0.
    if (::fseeko(file, 0, SEEK_END) != 0) return 0;
    const off_t size = ::ftello(file);
    ::fseeko(file, position, SEEK_SET);
    return size < 0 ? 0 : static_cast<std::int64_t>(size);
}

std::int64_t GetFileSizeByName(const std::string& path) {
    // The file is opened rather than only looked up, so one that may not be read counts as 0, as
    // does anything that is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return ok ? static_cast<std::int64_t>(st.st_size) : 0;
}

double GetFileModifiedTime(const std::string& path) {
    struct stat st {};
    if (path.empty() || !StatPath(path, st) || S_ISDIR(st.st_mode)) return 0.0;
    return ModifiedTimeOf(st);
}

std::vector<std::string> ListFileNames(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    // ListFolder looks up the details of each match, so a list of names costs as much as a full
    // listing.
    for (const FileAttr& entry : ListFolder(folder, pattern)) names.push_back(entry.FileName);
    return names;
}

std::vector<FileAttr> ListFolder(const std::string& folder, const std::string& pattern) {
    std::vector<FileAttr> entries;
    // Joined and split again so that a pattern with folder parts of its own is searched in the
    // right folder.
    const std::string searched = CombinePath(folder, pattern);
    std::string directory = ExtractDirectory(searched);
    std::string mask = ExtractFileName(searched);
    if (directory.empty()) directory = ".";
    // Taken literally, "*.*" would demand a dot and miss names without one.
    if (mask.empty() || mask == "*.*") mask = "*";
    DIR* dir = ::opendir(directory.c_str());
    // A folder that cannot be opened gives the same empty list as one without matches.
    if (!dir) return entries;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == ".." || !MatchWildcard(mask.c_str(), name.c_str())) continue;
        FileAttr attr;
        attr.FileName = name;
        attr.FullPath = GetFullPath(CombinePath(directory, name));
        attr.Extension = GetFileExtension(name);
        struct stat st {};
        // A link whose target is gone falls back to the link's own size and time. An entry deleted
        // since it was read stays in the list with its default values.
        if (StatPath(attr.FullPath, st) || ::lstat(attr.FullPath.c_str(), &st) == 0) {
            attr.IsFolder = S_ISDIR(st.st_mode);
            attr.Size = attr.IsFolder ? 0 : static_cast<std::int64_t>(st.st_size);
            attr.ModifiedTime = ModifiedTimeOf(st);
        }
        entries.push_back(std::move(attr));
    }
    ::closedir(dir);
    return entries;
}

FileAttr GetFileAttr(const std::string& path) {
    FileAttr attr;
    attr.FullPath = GetFullPath(path);
    attr.FileName = ExtractFileName(path);
    attr.Extension = GetFileExtension(path);
    std::error_code ec;
    // The form with an error code returns false for a missing path instead of throwing.
    attr.IsFolder = !path.empty() && std::filesystem::is_directory(path, ec);
    // An unreadable file shows size 0 here, while ListFolder shows its real size, because this
    // opens the file and ListFolder only looks it up.
    attr.Size = attr.IsFolder ? 0 : GetFileSizeByName(path);
    attr.ModifiedTime = GetFileModifiedTime(path);
    return attr;
}

bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    // Compares the files themselves, so hard links and symbolic links to one file count as the
    // same. It fails when a file is missing, and the paths are then compared instead.
    if (std::filesystem::equivalent(a, b, error)) return true;
    // Resolves the part of the path that exists and tidies the rest, so "/tmp/x/../new.txt" and
    // "/tmp/new.txt" agree before the file is made.
    const auto na = std::filesystem::weakly_canonical(a, error);
    if (error) return a == b;
    const auto nb = std::filesystem::weakly_canonical(b, error);
    if (error) return a == b;
    return na == nb;
}

bool CanWriteFile(const std::string& path) {
    if (path.empty()) return false;
    // Without O_TRUNC: probing must not cost the file its content.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, NewFileMode());
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::string FileSizeText(std::int64_t size) {
    constexpr std::int64_t KB = 1024;
    constexpr std::int64_t MB = KB * 1024;
    constexpr std::int64_t GB = MB * 1024;
    // 1610612736 bytes give 10 + 5 = 15 tenths, shown as "1.5 GB". One byte less than 2 GB rounds
    // to 20 tenths and shows as "2 GB".
    if (size >= GB) {
        // Tenths rounded half up, in integers so that no size is too large.
        const std::int64_t tenths = size / GB * 10 + ((size % GB) * 10 + GB / 2) / GB;
        std::string text = std::to_string(tenths / 10);
        if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
        return text + " GB";
    }
    // MB and KB are cut, not rounded: 1048575 bytes show as "1023 KB".
    if (size >= MB) return std::to_string(size / MB) + " MB";
    if (size >= KB) return std::to_string(size / KB) + " KB";
    // A file of 1 to 1023 bytes shows as 1 KB so that it doesn't look empty.
    return size >= 1 ? "1 KB" : "0 KB";
}

std::string Int64ToString(std::int64_t value) { return std::to_string(value); }

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* errorText) {
    App::AtomicFileWriter writer(path);
    // Reads errno, so it must be called right after the step that failed.
    auto fail = [&](const std::string& what) {
        if (errorText) *errorText = SystemReason(what, writer.Target(), errno);
        return false;
    };
    if (!writer.Create()) return fail("write");
    const int fd = writer.Descriptor();
    std::size_t done = 0;
    // One write may take only part of the bytes, so the loop goes on from where it stopped; a call
    // broken off by a signal is repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is supplied for the message.
            if (n == 0) errno = EIO;
            return fail("write");
        }
        done += static_cast<std::size_t>(n);
    }
    // The target is replaced only here, once every byte has been written to the temporary file.
    return writer.Commit() || fail("replace");
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* errorText) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errorText) *errorText = SystemReason("read", path, errno);
        return false;
    }
    // Collected apart, so that a failed read leaves the caller's string unchanged.
    std::string data;
    char buffer[65536];
    // Reads until the end instead of asking for the size first, since files under /proc report a
    // size of 0 and ReadProcessUmask reads one.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The message is built before the close, which could change errno.
            if (errorText) *errorText = SystemReason("read", path, errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    bytes = std::move(data);
    return true;
}

}  // namespace Utils
