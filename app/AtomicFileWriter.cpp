#include "app/AtomicFileWriter.h"

#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/WorkerSlots.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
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

// The process id in a temporary name ".<inner>.<pid>-XXXXXX.tmp", with its <inner>; 0 when the name
// is not one.
pid_t ParseTempName(std::string_view name, std::string_view& inner) {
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
    inner = rest.substr(0, dot);
    if (inner.empty() || digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    pid_t pid = 0;
    for (const char c : digits)
        pid = pid * 10 + (c - '0');
    return pid;
}

// The process id in a temporary name of the target, where <inner> is the target's name (cut as
// TempPrefix cuts it) or, left by versions that wrote a temporary file through another writer, a
// temporary name of the target itself; 0 when the name is not one. Without a target, that of any.
pid_t OwnerOf(std::string_view name, const std::string* targetName) {
    std::string_view inner;
    const pid_t pid = ParseTempName(name, inner);
    if (pid == 0 || !targetName)
        return pid;
    if (inner != std::string_view(*targetName).substr(0, kMaxNamePart) && OwnerOf(inner, targetName) == 0)
        return 0;
    return pid;
}

// The listings of each folder, under liveMutex.
std::map<std::string, std::size_t> folderListings;

// The temporary files of the target, or of any target when there is none. Called with liveMutex held.
void RemoveStaleTempFiles(const std::string& folder, const std::string* targetName) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    ++folderListings[folder];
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

// The batch whose scope the thread is in.
thread_local AtomicWriteBatch* currentBatch = nullptr;

// The folder of a target as Create works it out.
std::string FolderOf(const std::string& fullTarget) {
    const std::string folder = Utils::ExtractDirectory(fullTarget);
    return folder.empty() ? std::string(".") : folder;
}

// A folder as the writers of its files name it.
std::string FolderNamed(const std::string& folder) {
    return FolderOf(Utils::GetFullPath(Utils::CombinePath(folder, "x")));
}

}  // namespace

std::size_t AtomicFileWriter::FolderListings(const std::string& folder) {
    const std::lock_guard<std::mutex> lock(liveMutex);
    const auto found = folderListings.find(FolderNamed(folder));
    return found == folderListings.end() ? 0 : found->second;
}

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
    // A file handed to a batch stays live until the batch has renamed it.
    if (tempPath_.empty() || inPlace_ || handedOver_)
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
    const std::string folder = FolderOf(target_);
    if (currentBatch && currentBatch->Folder() == folder)
        batch_ = currentBatch;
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
        // A batch cleared its folder when it began.
        if (!batch_) {
            const std::string targetName = Utils::ExtractFileName(target_);
            RemoveStaleTempFiles(folder, &targetName);
        }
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

bool AtomicFileWriter::Sync() {
    if (tempPath_.empty() || committed_)
        return false;
    if (batch_ && fd_ >= 0)
        return true;
    // A write that failed earlier (a full disk) may have left nothing to flush: the stream's error
    // flag is what tells a short file from a whole one.
    if (stream_)
        return std::fflush(stream_) == 0 && !std::ferror(stream_) && ::fsync(::fileno(stream_)) == 0;
    if (fd_ >= 0)
        return ::fsync(fd_) == 0;
    // Written by name (the ZIP writer): synced through a fresh descriptor.
    const int fd = ::open(tempPath_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

bool AtomicFileWriter::Commit() {
    if (tempPath_.empty() || committed_)
        return false;
    // A file written through its descriptor is synced with the batch's others; a stream or a file
    // written by name is synced on its own (again after a Sync, which costs little once clean).
    if (batch_ && fd_ >= 0) {
        const int fd = fd_;
        fd_ = -1;
        batch_->Commit(fd, tempPath_, target_, !inPlace_);
        committed_ = true;
        handedOver_ = true;
        return true;
    }
    bool ok = Sync();
    if (stream_) {
        ok = std::fclose(stream_) == 0 && ok;
        stream_ = nullptr;
    } else if (fd_ >= 0) {
        ok = ::close(fd_) == 0 && ok;
        fd_ = -1;
    }
    if (!ok || (!inPlace_ && ::rename(tempPath_.c_str(), target_.c_str()) != 0))
        return false;
    committed_ = true;
    return true;
}

// The files handed over and not yet under their names, and a thread of the batch that takes all
// that are waiting and syncs them in turn: on a journalling file system the first sync commits the
// others' allocations too, which the write-back begun at their hand-over has made, so that the rest
// cost little more than the wait for their data; and the writers go on meanwhile.
struct AtomicWriteBatch::Group {
    struct Entry {
        int fd;
        std::string tempPath, target;
        bool rename;
    };
    std::mutex mutex;
    std::condition_variable work, idle;
    std::vector<Entry> pending;
    std::vector<std::string> failures;
    bool syncing = false;
    bool stopping = false;
    // The syncing thread runs on a slot of the program's shared threads; without one (a single
    // processor, or other work holds them all) each file is synced by the thread that commits it.
    Utils::WorkerSlots slot;
    bool slotAsked = false;
    std::thread committer;

    void Run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return stopping || !pending.empty(); });
            if (pending.empty())
                return;
            std::vector<Entry> taken;
            taken.swap(pending);
            syncing = true;
            lock.unlock();
            std::vector<std::string> failed = Sync(taken);
            lock.lock();
            failures.insert(failures.end(), failed.begin(), failed.end());
            syncing = false;
            idle.notify_all();
        }
    }

    // Each file synced and closed, then renamed; a file that fails is removed and told.
    static std::vector<std::string> Sync(std::vector<Entry>& entries) {
        std::vector<int> errors(entries.size(), 0);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (::fsync(entries[i].fd) != 0)
                errors[i] = errno;
            if (::close(entries[i].fd) != 0 && errors[i] == 0)
                errors[i] = errno;
        }
        std::vector<std::string> failed;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            if (errors[i] == 0 && e.rename && ::rename(e.tempPath.c_str(), e.target.c_str()) != 0)
                errors[i] = errno;
            if (errors[i] != 0) {
                if (e.rename)
                    ::unlink(e.tempPath.c_str());
                failed.push_back(Utils::SystemReason("replace", e.target, errors[i]));
            }
        }
        // Live until now, so that no writer of this process took them for stale.
        const std::lock_guard<std::mutex> lock(liveMutex);
        for (const Entry& e : entries)
            if (e.rename)
                liveTempFiles.erase(e.tempPath);
        return failed;
    }
};

AtomicWriteBatch::AtomicWriteBatch(const std::string& folder)
    : folder_(FolderNamed(folder)), group_(std::make_unique<Group>()) {
    const std::lock_guard<std::mutex> lock(liveMutex);
    RemoveStaleTempFiles(folder_, nullptr);
}

AtomicWriteBatch::~AtomicWriteBatch() {
    Finish();
    {
        const std::lock_guard<std::mutex> lock(group_->mutex);
        group_->stopping = true;
    }
    group_->work.notify_all();
    if (group_->committer.joinable())
        group_->committer.join();
}

AtomicWriteBatch::Scope::Scope(AtomicWriteBatch* batch) : previous_(currentBatch) { currentBatch = batch; }

AtomicWriteBatch::Scope::~Scope() { currentBatch = previous_; }

void AtomicWriteBatch::Commit(int fd, const std::string& tempPath, const std::string& target, bool rename) {
    // On its way to the disk while the group before it is synced.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    std::unique_lock<std::mutex> lock(group_->mutex);
    if (!group_->slotAsked) {
        group_->slotAsked = true;
        group_->slot = Utils::WorkerSlots::Take(1);
    }
    if (group_->slot.Count() == 0) {
        lock.unlock();
        std::vector<Group::Entry> alone{Group::Entry{fd, tempPath, target, rename}};
        const std::vector<std::string> failed = Group::Sync(alone);
        lock.lock();
        group_->failures.insert(group_->failures.end(), failed.begin(), failed.end());
        return;
    }
    group_->pending.push_back(Group::Entry{fd, tempPath, target, rename});
    if (!group_->committer.joinable())
        group_->committer = std::thread([group = group_.get()] { group->Run(); });
    lock.unlock();
    group_->work.notify_one();
}

std::vector<std::string> AtomicWriteBatch::Finish() {
    std::unique_lock<std::mutex> lock(group_->mutex);
    group_->idle.wait(lock, [this] { return group_->pending.empty() && !group_->syncing; });
    std::vector<std::string> failures;
    failures.swap(group_->failures);
    return failures;
}

}  // namespace App
