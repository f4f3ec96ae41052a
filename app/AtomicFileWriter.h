#pragma once
// Writes a file under a temporary name in the target's folder and renames it over the target only
// when the caller commits, so a failed write never replaces or truncates a good file.
//
// Temporary files are named ".<target name>.<process id>-<6 characters>.tmp", for every atomic write
// of the program. A writer that was killed leaves its file behind; the next writer of the same target
// removes such files (and the nested ones older versions left) when their process is gone, when they
// are over an hour old, or when they carry this process's id and no writer of this process holds
// them; a database journal beside such a file goes with it. A writer whose target is another
// writer's unfinished temporary file writes it in place.
#include <cstdio>
#include <string>

namespace App {

class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string target);
    ~AtomicFileWriter();  // removes the temporary file unless committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file with the target's permissions (and owner, where allowed), or those a
    // new file gets; false (with errno set) when the folder cannot take it. A target that is a
    // symbolic link is written through the link.
    bool Create();
    const std::string& TempPath() const { return tempPath_; }
    const std::string& Target() const { return target_; }
    // The descriptor of the temporary file until Stream or Commit takes it; -1 otherwise.
    int Descriptor() const { return fd_; }
    // A buffered stream on the temporary file, for writers that do not open it by name.
    std::FILE* Stream();
    // Flushes, syncs and renames the temporary file over the target; false with errno set.
    bool Commit();

private:
    void Release();

    std::string target_;
    std::string tempPath_;
    int fd_ = -1;
    std::FILE* stream_ = nullptr;
    bool committed_ = false;
    bool inPlace_ = false;
};

}  // namespace App
