#include "app/AtomicFileWriter.h"

#include "app/FileUtils.h"
#include "app/PathUtils.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace App {

namespace {

constexpr std::string_view kTempSuffix = ".tmp";
// SQLite's rollback journal beside a database built under a temporary name.
constexpr std::string_view kJournalSuffix = "-journal";
constexpr std::size_t kRandomLength = 6;
// A file still being written is touched far more often than this.
constexpr std::time_t kStaleAge = 60 * 60;
// Room for the rest of the temporary name within a file name's 255 bytes.
constexpr std::size_t kMaxNamePart = 200;

// Temporary files of this process's unfinished writers, so that no writer removes another's.
std::mutex liveMutex;
std::set<std::string> liveTempFiles;

std::string TempPrefix(const std::string& targetName) {
    return "." + targetName.substr(0, kMaxNamePart) + ".";
}

// The process id in a temporary name ".<inner>.<pid>-XXXXXX.tmp" of the target, where <inner> is the
// target's name (cut as TempPrefix cuts it) or, left by versions that wrote a temporary file through
// another writer, a temporary name of the target itself; 0 when the name is not one.
pid_t OwnerOf(std::string_view name, std::string_view targetName) {
    if (!name.starts_with(".") || !name.ends_with(kTempSuffix))
        return 0;
    std::string_view rest = name.substr(1, name.size() - 1 - kTempSuffix.size());
    if (rest.size() < kRandomLength + 3 || rest[rest.size() - kRandomLength - 1] != '-')
        return 0;
    rest.remove_suffix(kRandomLength + 1);
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos)
        return 0;
    const std::string_view digits = rest.substr(dot + 1);
    const std::string_view inner = rest.substr(0, dot);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    if (inner != targetName.substr(0, kMaxNamePart) && OwnerOf(inner, targetName) == 0)
        return 0;
    pid_t pid = 0;
    for (const char c : digits)
        pid = pid * 10 + (c - '0');
    return pid;
}

// Called with liveMutex held.
void RemoveStaleTempFiles(const std::string& folder, const std::string& targetName) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const pid_t self = ::getpid();
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view tempName = entry->d_name;
        if (tempName.ends_with(kJournalSuffix))
            tempName.remove_suffix(kJournalSuffix.size());
        const pid_t owner = OwnerOf(tempName, targetName);
        if (owner <= 0)
            continue;
        const std::string path = Utils::CombinePath(folder, entry->d_name);
        if (liveTempFiles.count(Utils::CombinePath(folder, std::string(tempName))))
            continue;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const bool ownerGone = owner != self && ::kill(owner, 0) != 0 && errno == ESRCH;
        if (owner == self || ownerGone || now - st.st_mtime > kStaleAge)
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::string target) : target_(std::move(target)) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (stream_)
        std::fclose(stream_);
    else if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !tempPath_.empty() && !inPlace_)
        ::unlink(tempPath_.c_str());
    Release();
}

void AtomicFileWriter::Release() {
    if (tempPath_.empty() || inPlace_)
        return;
    const std::lock_guard<std::mutex> lock(liveMutex);
    liveTempFiles.erase(tempPath_);
}

bool AtomicFileWriter::Create() {
    if (target_.empty()) {
        errno = ENOENT;
        return false;
    }
    std::error_code ec;
    // Rewrite through a link, not over it.
    if (std::filesystem::is_symlink(target_, ec)) {
        const auto resolved = std::filesystem::canonical(target_, ec);
        if (!ec)
            target_ = resolved.string();
    }
    // Absolute, so that a writer given this temporary file by another name still finds it live.
    target_ = Utils::GetFullPath(target_);
    std::string folder = Utils::ExtractDirectory(target_);
    if (folder.empty())
        folder = ".";
    const std::string prefix = TempPrefix(Utils::ExtractFileName(target_));
    std::string name = Utils::CombinePath(folder, prefix + std::to_string(::getpid()) + "-" +
                                                      std::string(kRandomLength, 'X') + std::string(kTempSuffix));
    {
        const std::lock_guard<std::mutex> lock(liveMutex);
        // The temporary file of another writer of this process is private to it: written in place,
        // it needs no temporary file of its own.
        if (liveTempFiles.count(target_)) {
            fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd_ < 0)
                return false;
            tempPath_ = target_;
            inPlace_ = true;
            return true;
        }
        RemoveStaleTempFiles(folder, Utils::ExtractFileName(target_));
        fd_ = ::mkostemps(name.data(), static_cast<int>(kTempSuffix.size()), O_CLOEXEC);
        if (fd_ < 0)
            return false;
        tempPath_ = name;
        liveTempFiles.insert(tempPath_);
    }
    // mkstemp creates the file private; give it what the target has, or what a plain create gives.
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
            // Only the owner's own files can change hands; the new file stays the writer's.
        }
        ::fchmod(fd_, st.st_mode & 07777);
    } else {
        ::fchmod(fd_, Utils::NewFileMode());
    }
    return true;
}

std::FILE* AtomicFileWriter::Stream() {
    if (!stream_ && fd_ >= 0) {
        stream_ = ::fdopen(fd_, "wb");
        if (stream_)
            fd_ = -1;
    }
    return stream_;
}

bool AtomicFileWriter::Commit() {
    if (tempPath_.empty() || committed_)
        return false;
    bool ok = true;
    if (stream_) {
        ok = std::fflush(stream_) == 0 && ::fsync(::fileno(stream_)) == 0;
        ok = std::fclose(stream_) == 0 && ok;
        stream_ = nullptr;
    } else if (fd_ >= 0) {
        ok = ::fsync(fd_) == 0;
        ok = ::close(fd_) == 0 && ok;
        fd_ = -1;
    } else {
        // Written by name (the ZIP writer): sync through a fresh descriptor.
        const int fd = ::open(tempPath_.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    if (!ok || (!inPlace_ && ::rename(tempPath_.c_str(), target_.c_str()) != 0))
        return false;
    committed_ = true;
    return true;
}

}  // namespace App
