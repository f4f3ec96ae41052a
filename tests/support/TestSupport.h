#pragma once
// Helpers every test folder shares: where fixtures live and a private scratch folder per test.
#include "support/ChildProcess.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// tests/fixtures in the source tree.
std::filesystem::path FixturesDir();
// ../shared beside the repository (EPSG dataset, public samples); may be absent.
std::filesystem::path SharedDir();

// The EPSG reference database (tables epsg_*, dataset v10.019), built once per build tree from
// ../shared/data/epsg; empty when the dataset or python3 is not there (tests then skip).
std::string ReferenceDatabasePath();

// A fresh, empty folder for one test, removed when the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Sets (or, given nullptr, unsets) an environment variable for one scope and restores it after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

// Writes past the given file size fail (EFBIG) for one scope, as on a full disk: a stand-in for a
// small file system that needs no mount.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(unsigned long bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    unsigned long oldSoft_ = 0;
    void (*oldHandler_)(int) = nullptr;
};

// Runs `write` in a child process that the system ends (SIGXFSZ) as soon as it writes a file past
// `bytes`: a writer killed in the middle of its write. True when the child ended so.
bool KilledMidWrite(const std::function<void()>& write, unsigned long bytes);

// Runs `write` in a child process that sees `folder` as a small file system of its own: mounted
// read-only, or filled to its last block, after `prepare` ran on it while it was writable. Returns
// what `write` returned, or nothing when the system allows the process no private mounts.
enum class SmallFileSystem { ReadOnly, Full };
std::optional<std::string> InSmallFileSystem(const std::filesystem::path& folder, SmallFileSystem kind,
                                             const std::function<void()>& prepare,
                                             const std::function<std::string()>& write);

// Runs the calling thread, and the threads it starts, on the first `count` processors it may use now,
// for one scope; Ok() is false (and nothing narrowed) when it may use fewer.
class ScopedCpuLimit {
public:
    explicit ScopedCpuLimit(unsigned count);
    ~ScopedCpuLimit();
    ScopedCpuLimit(const ScopedCpuLimit&) = delete;
    ScopedCpuLimit& operator=(const ScopedCpuLimit&) = delete;
    bool Ok() const { return ok_; }

private:
    std::vector<unsigned char> old_;
    bool ok_ = false;
};

// The name of each thread of this process alive now, this one's among them.
std::vector<std::string> ThreadNamesAlive();
// The threads of this process alive now; with `pooled`, only those of Qt's thread pools (named
// "Thread (pooled)"), else all.
unsigned ThreadsAlive(bool pooledOnly = false);
// The most threads alive at once while `work` runs, beyond those alive when it began (Qt's pooled
// threads all count): counted by a thread of its own (not among them) about every 100 microseconds.
unsigned PeakThreadsAdded(const std::function<void()>& work);
struct thread_peaks {
    unsigned added = 0;   // the others, beyond those alive when the work began
    unsigned pooled = 0;  // Qt's pooled threads, all of them
};
// The same, Qt's pooled threads counted apart.
thread_peaks PeakThreads(const std::function<void()>& work);

// What a shell command prints on its standard output (empty when it cannot run), within the
// deadline RunCommand gives it.
std::string CommandOutput(const std::string& command);

// The rows of a CSV file as python's csv module reads them, each field's bytes as they are; nothing
// when python3 is not there.
using CsvRows = std::vector<std::vector<std::string>>;
std::optional<CsvRows> ReadCsvWithPython(const std::filesystem::path& file);

// The words of one PDF page where pdftotext places them, in points from the page's top left; the
// page's size with them. Empty when pdftotext is absent or the page is not there.
struct PdfWord {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
struct PdfPageWords {
    double width = 0, height = 0;
    std::vector<PdfWord> words;
};
PdfPageWords PdfWords(const std::string& pdf, int page);
// The PDF files of a folder that `qpdf --check` finds fault with, a line each with the first fault.
std::string QpdfFaults(const std::filesystem::path& folder);

// Whole file as bytes, and writing bytes to a file.
std::string ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace TestSupport

namespace TestSupport {

// Exit code of a test process whose every selected test was skipped (and none failed): ctest shows
// such a suite as skipped by this code alone, never by a text that a failing run prints too.
inline constexpr int kAllSkippedExitCode = 77;

// Points the user's folders (the XDG config and data homes) at a scratch folder of the run, and at
// an empty one of its own during each test: what a test leaves there (plot attributes, window
// places, settings) meets no later test, no other run and not the user's own folders. `follow` is
// told each config home pointed at, for what keeps its folder from its first use. Called first in
// main, before anything reads them.
void UseOwnUserFolders(std::function<void(const std::string& configHome)> follow = {});

// Runs the selected tests after InitGoogleTest. Returns 1 when a test failed or when no test ran,
// kAllSkippedExitCode when every test that ran was skipped, 0 otherwise.
int RunAllTests();

}  // namespace TestSupport
