#pragma once
// Writes a file under a temporary name in the target's folder and renames it over the target only
// when the caller commits, so a failed write never replaces or truncates a good file.
//
// Temporary files are named ".<target name>.<process id>-<6 characters>.tmp", for every atomic write
// of the program. A writer that was killed leaves its file behind; the next writer of the same target,
// or the next batch of its folder (below), removes such files (and the nested ones older versions
// left) when their process is gone, when they are over an hour old, or when they carry this
// process's id and no writer of this process holds them; a database journal beside such a file goes
// with it. A writer whose target is another writer's unfinished temporary file writes it in place.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace App {

class AtomicWriteBatch;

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
    // Flushes and syncs the temporary file, leaving it under its temporary name: a writer that may
    // still be stopped syncs first and looks at the stop after, so that a stop asked for during the
    // sync leaves the target as it was. False with errno set. In a batch it does nothing: the batch
    // syncs its files together.
    bool Sync();
    // Flushes, syncs and renames the temporary file over the target; false with errno set. In a
    // batch, hands the file to the batch, which renames it once synced (AtomicWriteBatch::Finish).
    bool Commit();

    // How many times this process has listed the folder for stale temporary files: a test's seam.
    static std::size_t FolderListings(const std::string& folder);

private:
    void Release();

    std::string target_;
    std::string tempPath_;
    int fd_ = -1;
    std::FILE* stream_ = nullptr;
    bool committed_ = false;
    bool inPlace_ = false;
    // The batch of the thread's scope, when the target lies in its folder; whether the committed
    // file is the batch's now.
    AtomicWriteBatch* batch_ = nullptr;
    bool handedOver_ = false;
};

// The atomic writes of a run of many files into one folder, such as a QC run's reports. The
// folder's stale temporary files, of whatever target, are cleared once when the batch begins rather
// than before every file, whose cost grows with the files already there. A file committed in the
// batch is handed to a thread of the batch, which syncs the files handed over together as a group
// and only then renames each over its target: a crash still leaves every file old or new, and the
// writers go on drawing the next files meanwhile, which appear as their group is synced. The
// writers of a thread take part while a Scope of the batch lives; writes into other folders, and
// every write outside a scope, go on file by file as before.
class AtomicWriteBatch {
public:
    explicit AtomicWriteBatch(const std::string& folder);
    ~AtomicWriteBatch();
    AtomicWriteBatch(const AtomicWriteBatch&) = delete;
    AtomicWriteBatch& operator=(const AtomicWriteBatch&) = delete;

    // The folder as the writers of its files name it: absolute, without a trailing separator.
    const std::string& Folder() const { return folder_; }

    // Waits until every file handed over is under its name; what could not be synced or renamed,
    // each as "cannot replace <file>: <reason>" (the file is left as it was).
    std::vector<std::string> Finish();

    // The atomic writes this thread makes while the scope lives go through the batch (none: null).
    class Scope {
    public:
        explicit Scope(AtomicWriteBatch* batch);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        AtomicWriteBatch* previous_;
    };

private:
    friend class AtomicFileWriter;
    struct Group;

    // Takes the written file's descriptor, to sync and close the file with those handed over beside
    // it and then rename it over the target unless told not to.
    void Commit(int fd, const std::string& tempPath, const std::string& target, bool rename);

    std::string folder_;
    std::unique_ptr<Group> group_;
};

}  // namespace App
