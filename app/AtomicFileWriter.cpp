#include "app/AtomicFileWriter.h"

#include <cerrno>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace App {

AtomicFileWriter::AtomicFileWriter(std::string target) : target_(std::move(target)) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (stream_)
        std::fclose(stream_);
    else if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !tempPath_.empty())
        ::unlink(tempPath_.c_str());
}

bool AtomicFileWriter::Create() {
    if (target_.empty()) {
        errno = ENOENT;
        return false;
    }
    const std::filesystem::path target(target_);
    std::string hidden(".");
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    const std::string pattern = (target.parent_path() / hidden).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0)
        return false;
    tempPath_ = name.data();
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
    if (!ok)
        return false;
    // mkstemp creates the file private; give it what a plain create would have given.
    struct stat st {};
    mode_t mode;
    if (::stat(target_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(tempPath_.c_str(), mode);
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0)
        return false;
    committed_ = true;
    return true;
}

}  // namespace App
