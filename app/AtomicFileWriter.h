#pragma once
// Writes a file under a temporary name in the target's folder and renames it over the target only
// when the caller commits, so a failed write never replaces or truncates a good file.
#include <cstdio>
#include <string>

namespace App {

class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string target);
    ~AtomicFileWriter();  // removes the temporary file unless committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file; false (with errno set) when the folder cannot take it.
    bool Create();
    const std::string& TempPath() const { return tempPath_; }
    const std::string& Target() const { return target_; }
    // A buffered stream on the temporary file, for writers that do not open it by name.
    std::FILE* Stream();
    // Flushes, syncs, gives the file the target's permissions and renames it over the target.
    bool Commit();

private:
    std::string target_;
    std::string tempPath_;
    int fd_ = -1;
    std::FILE* stream_ = nullptr;
    bool committed_ = false;
};

}  // namespace App
