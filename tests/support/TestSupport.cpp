/*
 * Sets the conditions a test runs under and puts them back, runs writers in forked children that
 * meet a size limit or a small file system, counts the process's threads, and reads results back
 * through outside tools. The scoped types save the old setting when built and restore it when
 * destroyed, so nested ones have to end in reverse order. Shell commands go through RunCommand and
 * forks through ChildProcess, so the deadlines of both hold here. A test main calls
 * UseOwnUserFolders before the first test and returns what RunAllTests gives.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sched.h>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>
#include <dirent.h>
#include <unistd.h>

namespace TestSupport {

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        had_ = true;
        // Copied before the change below, since setenv may invalidate the pointer getenv gave.
        // had_ keeps a variable that was unset apart from one that was empty, so the destructor
        // can restore either.
        old_ = old;
    }
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

// The limit and the signal's handling belong to the whole process: while this object lives, each
// thread's writes to files meet them, and a write starting at the limit fails with EFBIG.
ScopedFileSizeLimit::ScopedFileSizeLimit(unsigned long bytes) {
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    oldSoft_ = limit.rlim_cur;
    // Without this the write that crosses the limit would end the process instead of failing.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit goes down. A lowered hard limit could not be raised again by an ordinary
    // user, and the destructor would have nothing to go back to.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    rlimit limit {};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = oldSoft_;
    // The limit goes up before the signal gets its old handler back; the other way round, a write
    // by another thread in between could end the process.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler_);
}

// True only when the child died of SIGXFSZ. With a limit of 1000, a single write of 1500 bytes
// stores 1000, and the next one, starting at the limit, raises the signal, leaving a file cut at
// 1000 bytes. A writer that stays below the limit, dies otherwise or passes its deadline gives
// false.
bool KilledMidWrite(const std::function<void()>& write, unsigned long bytes) {
    ChildProcess child = ChildProcess::Fork("a writer killed past " + std::to_string(bytes) + " bytes", [&] {
        // An ignored signal stays ignored across a fork. Without this line a call made inside a
        // ScopedFileSizeLimit would see the write fail and the child live on.
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        write();
    });
    const std::optional<int> status = child.Wait();
    return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGXFSZ;
}

// Both callbacks run in the child, so what they change in memory is lost to the caller; only the
// string write returns comes back, through the pipe. The mount lives in the child's own namespace:
// the caller never sees it, and it goes when the child ends. Nothing is returned when the pipe or
// the mount is refused, so a caller can tell that from a writer's result.
std::optional<std::string> InSmallFileSystem(const std::filesystem::path& folder, SmallFileSystem kind,
                                             const std::function<void()>& prepare,
                                             const std::function<std::string()>& write) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return std::nullopt;
    ChildProcess child = ChildProcess::Fork("a writer on a small file system at " + folder.string(), [&] {
        ::close(channel[0]);
        // '+' and the writer's text, or '-' when the mount was refused.
        const auto reply = [&](const std::string& text) {
            // A pipe may take only part of a long text, so the rest is sent in further rounds. The
            // reply then ends the child at once, which is why the code after a reply("-") needs no
            // else.
            for (std::size_t done = 0; done < text.size();) {
                const ssize_t n = ::write(channel[1], text.data() + done, text.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            ::_exit(0);
        };
        const unsigned long flags = MS_NOSUID | MS_NODEV;
        // The mounts are made private first: where the root is shared, as on many systems, the new
        // tmpfs would otherwise spread to the namespace the test itself runs in.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", flags, "size=256k") != 0)
            reply("-");
        prepare();
        if (kind == SmallFileSystem::ReadOnly) {
            // Made read-only after prepare, which still has to write its files. A remount replaces
            // the mount's flags, so the earlier ones are given again.
            if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | flags, nullptr) != 0) reply("-");
        } else {
            const int fd = ::open((folder / ".filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const std::string block(4096, 'f');
            // Fills what prepare left free: 256k holds at most 64 blocks of 4096 bytes. The loop
            // ends at the first failed write, and errno is read right after it, before close could
            // change it; an end for any reason but a full disk counts as refused.
            while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
            }
            if (fd < 0 || errno != ENOSPC) reply("-");
            ::close(fd);
        }
        reply("+" + write());
    });
    ::close(channel[1]);
    // The parent has closed its own writing end by now. While that stayed open the reader would
    // see no end of file, and the join below would wait for ever.
    std::string text;
    if (child.Started()) {
        // The reply comes at the writer's end; a writer that hangs is ended at its deadline, which
        // closes the pipe.
        std::thread reader([&] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        });
        // The reader works during the wait because a reply larger than the pipe's buffer would
        // otherwise block the writer until its deadline.
        child.Wait();
        reader.join();
    }
    ::close(channel[0]);
    if (!child.Started()) return "the writer's process could not start";
    // The first character tells the cases apart: "-" is a refused mount, "+" alone is a writer
    // that returned an empty text, and no text at all is a child that ended before replying.
    if (text == "-") return std::nullopt;
    if (text.empty() || text[0] != '+') return "the writer's process ended without a reply";
    return text.substr(1);
}

// Narrows the calling thread to the lowest-numbered CPUs it may use; threads it starts afterwards
// inherit that, those already running do not. With CPUs 2, 3 and 6 allowed and a count of 2, it
// keeps 2 and 3. When fewer than count are allowed, nothing changes.
ScopedCpuLimit::ScopedCpuLimit(unsigned count) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || static_cast<unsigned>(CPU_COUNT(&allowed)) < count)
        return;
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && static_cast<unsigned>(taken) < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &narrowed);
            ++taken;
        }
    old_.assign(reinterpret_cast<const unsigned char*>(&allowed), reinterpret_cast<const unsigned char*>(&allowed + 1));
    ok_ = sched_setaffinity(0, sizeof narrowed, &narrowed) == 0;
}

ScopedCpuLimit::~ScopedCpuLimit() {
    // Acts on the thread that runs the destructor, so the object must end on the thread that made
    // it.
    if (ok_) sched_setaffinity(0, old_.size(), reinterpret_cast<const cpu_set_t*>(old_.data()));
}

namespace {

// Exactly 15 characters, the longest thread name Linux keeps, so it reads back from comm uncut.
constexpr const char* PooledName = "Thread (pooled)";

// The threads alive now, by id, and their names.
std::map<std::string, std::string> ThreadNames() {
    std::map<std::string, std::string> names;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            // A thread that ends between the listing and this read still gets its entry, with an
            // empty name, and so is still counted.
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::getline(comm, names[entry->d_name]);
        }
        closedir(tasks);
    }
    return names;
}

}  // namespace

std::vector<std::string> ThreadNamesAlive() {
    std::vector<std::string> names;
    for (const auto& [id, name] : ThreadNames()) names.push_back(name);
    return names;
}

unsigned ThreadsAlive(bool pooledOnly) {
    unsigned count = 0;
    for (const auto& [id, name] : ThreadNames()) count += !pooledOnly || name == PooledName;
    return count;
}

// A second thread samples the live threads about every 100 microseconds while work runs on the
// calling thread; one that lives for less than that may be missed. The two peaks are taken
// separately and may come from different samples.
thread_peaks PeakThreads(const std::function<void()>& work) {
    std::atomic<bool> done = false;
    std::atomic<bool> counting = false;
    // The threads alive at each count, by id; which were pooled is settled at the end, since a pooled
    // thread takes its name only once it first runs, which on a busy processor may be a while.
    std::vector<std::vector<std::string>> counts;
    std::set<std::string> pooled;
    std::thread counter([&] {
        counting = true;
        while (!done) {
            std::vector<std::string>& alive = counts.emplace_back();
            for (const auto& [id, name] : ThreadNames()) {
                alive.push_back(id);
                if (name == PooledName) pooled.insert(id);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    while (!counting) std::this_thread::yield();
    // Taken once the counter is running, so that the counter itself and the caller are among the
    // threads already there and do not count as added.
    const std::map<std::string, std::string> before = ThreadNames();
    work();
    done = true;
    counter.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const auto& [id, name] : ThreadNames())
        if (name == PooledName) pooled.insert(id);
    thread_peaks peaks;
    for (const std::vector<std::string>& alive : counts) {
        unsigned added = 0, pool = 0;
        // With threads 10 and 11 there before and 10, 11, 20 and 21 in a sample, 21 being pooled,
        // this gives one added and one pooled. A pooled thread counts as pooled even if it was
        // there before work began.
        for (const std::string& id : alive) {
            if (pooled.count(id)) ++pool;
            else if (!before.count(id)) ++added;
        }
        peaks.added = std::max(peaks.added, added);
        peaks.pooled = std::max(peaks.pooled, pool);
    }
    return peaks;
}

unsigned PeakThreadsAdded(const std::function<void()>& work) {
    const thread_peaks peaks = PeakThreads(work);
    // The sum of two separate peaks, so it can exceed what was alive at one moment: 3 added early
    // and 2 pooled later give 5.
    return peaks.added + peaks.pooled;
}

std::filesystem::path FixturesDir() { return VELMOR_FIXTURES_DIR; }

std::filesystem::path SharedDir() { return VELMOR_SHARED_DIR; }

std::string ReferenceDatabasePath() {
    // Settled once per process, failure included: an empty path means the script is missing or the
    // build failed. A database built by an earlier run is used as it is.
    static const std::string path = [] {
        const std::filesystem::path script = SharedDir() / "data" / "epsg" / "build-reference-db";
        const std::filesystem::path out = std::filesystem::path(VELMOR_BINARY_DIR) / "epsg-reference-v10.db";
        std::error_code ec;
        if (!std::filesystem::exists(script, ec)) return std::string();
        // Test processes run in parallel: one builds, the others wait on the lock.
        const std::string lockName = out.string() + ".lock";
        // Closed on exec, because the lock lasts as long as any copy of the descriptor: a program
        // started meanwhile could otherwise hold it past the close below.
        const int lock = ::open(lockName.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        if (lock >= 0) ::flock(lock, LOCK_EX);
        // Looked for only under the lock, so a process that waited finds the file the first one
        // built. A failed build's partial file is removed, or the next process would take it for a
        // finished one.
        if (!std::filesystem::exists(out, ec)) {
            const std::string command = "python3 '" + script.string() + "' '" + out.string() + "' >/dev/null 2>&1";
            // Minutes on a loaded machine; the suite's own time-out is longer still.
            if (RunCommand(command, std::chrono::minutes(4)).exitCode != 0) std::filesystem::remove(out, ec);
        }
        if (lock >= 0) ::close(lock);
        return std::filesystem::exists(out, ec) ? out.string() : std::string();
    }();
    return path;
}

TempDir::TempDir() {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (const char* env = std::getenv("VELMOR_TEST_TMP"); env && *env) base = env;
    std::filesystem::create_directories(base);
    std::string pattern = (base / "velmor-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder under " + base.string());
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string CommandOutput(const std::string& command) { return RunCommand(command).output; }

// One line for each failing PDF, its name and the first complaint, and an empty string when all
// pass. In a folder without PDFs the shell leaves the pattern as it stands, and that shows up as a
// fault too.
std::string QpdfFaults(const std::filesystem::path& folder) {
    return CommandOutput("cd '" + folder.string() +
                         "' && for f in *.pdf; do qpdf --check \"$f\" >/dev/null 2>&1 || "
                         "echo \"$f: $(qpdf --check \"$f\" 2>&1 | grep -v '^checking' | head -1)\"; done");
}

std::optional<CsvRows> ReadCsvWithPython(const std::filesystem::path& file) {
    if (CommandOutput("command -v python3").empty()) return std::nullopt;
    // Each row as its number of fields and the fields in hexadecimal, so that any byte comes back.
    const std::string script =
        "import csv,sys\n"
        "with open(sys.argv[1], newline='', encoding='latin-1') as f:\n"
        "    for row in csv.reader(f):\n"
        "        print(' '.join([str(len(row))] + [x.encode('latin-1').hex() for x in row]))\n";
    const TempDir dir;
    WriteFileBytes(dir.Path() / "read.py", script);
    const std::string out = CommandOutput("python3 '" + dir.File("read.py") + "' '" + file.string() + "'");
    CsvRows rows;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        std::vector<std::string> words;
        // Empty words are kept, since an empty field prints as nothing between two blanks: the row
        // ab,,c arrives as "3 6162  63". The leading count tells a row without fields, "0", from a
        // row of one empty field, "1 ".
        for (std::size_t from = 0;;) {
            const std::size_t blank = line.find(' ', from);
            words.push_back(line.substr(from, blank == std::string::npos ? std::string::npos : blank - from));
            if (blank == std::string::npos) break;
            from = blank + 1;
        }
        std::vector<std::string> row;
        for (std::size_t w = 1; w < words.size(); ++w) {
            std::string field;
            for (std::size_t k = 0; k + 1 < words[w].size(); k += 2)
                field += static_cast<char>(std::stoi(words[w].substr(k, 2), nullptr, 16));
            row.push_back(std::move(field));
        }
        if (std::to_string(row.size()) != words.front()) throw std::runtime_error("unreadable python csv output: " + line);
        rows.push_back(std::move(row));
    }
    return rows;
}

// A page that cannot be read gives zero sizes and no words. The words keep the output's markup
// escapes, such as &amp; for an ampersand.
PdfPageWords PdfWords(const std::string& pdf, int page) {
    const std::string n = std::to_string(page);
    const std::string boxes = CommandOutput("pdftotext -bbox -f " + n + " -l " + n + " '" + pdf + "' - 2>/dev/null");
    PdfPageWords result;
    const auto number = [&](std::size_t from, const char* name) {
        const std::size_t at = boxes.find(std::string(name) + "=\"", from);
        // The 2 skips the equals sign and the opening quote, and atof stops at the closing one:
        // xMin="72.5" gives 72.5.
        return at == std::string::npos ? 0.0 : std::atof(boxes.c_str() + at + std::strlen(name) + 2);
    };
    const std::size_t pageAt = boxes.find("<page ");
    if (pageAt == std::string::npos) return result;
    result.width = number(pageAt, "width");
    result.height = number(pageAt, "height");
    for (std::size_t at = boxes.find("<word ", pageAt); at != std::string::npos; at = boxes.find("<word ", at + 1)) {
        const std::size_t open = boxes.find('>', at);
        const std::size_t close = boxes.find("</word>", open);
        if (open == std::string::npos || close == std::string::npos) break;
        PdfWord word{boxes.substr(open + 1, close - open - 1), number(at, "xMin"), number(at, "yMin"),
                     number(at, "xMax"), number(at, "yMax")};
        result.words.push_back(std::move(word));
    }
    return result;
}

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace TestSupport

namespace TestSupport {

namespace {

// Gives each test fresh user folders and points back at one folder for the run between tests, so
// that code running before the first test or after one stays out of the real user's folders.
class OwnUserFolders : public ::testing::EmptyTestEventListener {
public:
    explicit OwnUserFolders(std::function<void(const std::string&)> follow) : follow_(std::move(follow)) {
        PointAt(run_.Path());
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        test_.emplace();
        PointAt(test_->Path());
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        // Pointed away before the test's folder is deleted, so the variables do not name a folder
        // that is gone.
        PointAt(run_.Path());
        test_.reset();
    }

private:
    void PointAt(const std::filesystem::path& root) {
        // The config and data folders are only named, not created: a test finds them missing, as
        // on a first start.
        const std::string config = (root / "config").string();
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        if (follow_) follow_(config);
    }
    std::function<void(const std::string&)> follow_;
    TempDir run_;
    std::optional<TempDir> test_;
};

}  // namespace

void UseOwnUserFolders(std::function<void(const std::string& configHome)> follow) {
    ::testing::UnitTest::GetInstance()->listeners().Append(new OwnUserFolders(std::move(follow)));
}

int RunAllTests() {
    if (RUN_ALL_TESTS() != 0) return 1;
    // A listing runs no tests, so it has to leave before the check that takes an empty run for an
    // error.
    if (GTEST_FLAG_GET(list_tests)) return 0;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (unit.test_to_run_count() == 0) {
        // A suite is run by its name: matching nothing means the listing and the run disagree.
        std::fprintf(stderr, "No test ran.\n");
        return 1;
    }
    // Two tests run and both skipped give the special code; one skipped and one passed give 0.
    if (unit.failed_test_count() == 0 && unit.skipped_test_count() == unit.test_to_run_count())
        return kAllSkippedExitCode;
    return 0;
}

}  // namespace TestSupport
