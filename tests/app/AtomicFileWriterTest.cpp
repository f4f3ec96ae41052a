#include "app/AtomicFileWriter.h"
#include "app/FileUtils.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Counts every use of umask in this test program: flipping the mask to read it leaves a moment in
// which files that other threads create get the wrong permissions.
namespace {
std::atomic<int> umaskCalls{0};
}
extern "C" mode_t umask(mode_t mask) noexcept {
    ++umaskCalls;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

// The sync of a file whose name begins so fails, as on a disk that cannot take the file's data: a
// fault no test can make on a sound disk.
namespace {
std::mutex failingSyncMutex;
std::string failingSync;
}
extern "C" int fsync(int fd) {
    {
        const std::lock_guard<std::mutex> lock(failingSyncMutex);
        if (!failingSync.empty()) {
            std::error_code ec;
            const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
            if (!ec && file.filename().string().starts_with(failingSync)) {
                errno = EIO;
                return -1;
            }
        }
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

using TestSupport::ReadFileBytes;
using TestSupport::TempDir;
using TestSupport::WriteFileBytes;

std::set<std::string> Entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A writer that is killed after it began writing: its temporary file stays behind.
void KilledWriter(const std::string& target) {
    TestSupport::ChildProcess child = TestSupport::ChildProcess::Fork("a writer of " + target + " that dies", [&] {
        App::AtomicFileWriter writer(target);
        if (writer.Create() && ::write(writer.Descriptor(), "half", 4) == 4)
            ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    });
    const std::optional<int> status = child.Wait();
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFSIGNALED(*status));
}

TEST(AtomicFileWriter, NextWriteRemovesOnlyStaleTemporaryFiles) {
    TempDir dir;
    const std::string target = dir.File("settings.ini");
    WriteFileBytes(target, "old");
    // Each writer removes what the killed one before it left.
    for (int i = 0; i < 4; ++i) {
        KilledWriter(target);
        EXPECT_EQ(Entries(dir.Path()).size(), 2u);
    }
    KilledWriter(dir.File("other.ini"));
    EXPECT_EQ(Entries(dir.Path()).size(), 3u);

    // Kept: a file this process is still writing, a recent one of a process that lives, files of
    // another target and names of another pattern.
    App::AtomicFileWriter unfinished(target);
    ASSERT_TRUE(unfinished.Create());
    const pid_t alive = 1;
    WriteFileBytes(dir.File(".settings.ini.1-abcdef.tmp"), "live writer");
    WriteFileBytes(dir.File(".settings.ini.backup"), "not ours");
    // Removed as well: one of a living process but untouched for hours (its id was reused).
    const std::string old = dir.File(".settings.ini.1-ghijkl.tmp");
    WriteFileBytes(old, "old writer");
    std::filesystem::last_write_time(old, std::filesystem::file_time_type::clock::now() - std::chrono::hours(3));
    ASSERT_TRUE(::kill(alive, 0) == 0 || errno == EPERM);

    ASSERT_TRUE(Utils::WriteFileAtomically(target, "new"));
    EXPECT_EQ(ReadFileBytes(target), "new");
    std::set<std::string> expected = {"settings.ini", ".settings.ini.1-abcdef.tmp", ".settings.ini.backup",
                                      std::filesystem::path(unfinished.TempPath()).filename().string()};
    std::set<std::string> left = Entries(dir.Path());
    for (const std::string& name : left)
        if (name.starts_with(".other.ini."))
            expected.insert(name);
    EXPECT_EQ(left, expected);
    EXPECT_EQ(left.size(), 5u);  // the last killed writer's file is gone

    // The unfinished writer still commits, and leaves nothing of its own behind.
    ASSERT_EQ(::write(unfinished.Descriptor(), "last", 4), 4);
    ASSERT_TRUE(unfinished.Commit());
    EXPECT_EQ(ReadFileBytes(target), "last");
    EXPECT_EQ(Entries(dir.Path()).size(), 4u);
}

// A writer that does not look at what its stream's writes returned still never puts a short file
// in place: the commit fails and the old file stays.
TEST(AtomicFileWriter, AStreamWhoseWritesFailedIsNotCommitted) {
    TempDir dir;
    const std::string target = dir.File("kept.txt");
    WriteFileBytes(target, "old");
    App::AtomicFileWriter writer(target);
    ASSERT_TRUE(writer.Create());
    std::FILE* stream = writer.Stream();
    ASSERT_NE(stream, nullptr);
    const std::string block(64 * 1024, 'x');
    {
        const TestSupport::ScopedFileSizeLimit limit(16 * 1024);
        for (int i = 0; i < 4; ++i) std::fwrite(block.data(), 1, block.size(), stream);
    }
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(ReadFileBytes(target), "old");
}

TEST(AtomicFileWriter, PermissionsWithoutTouchingTheUmask) {
    TempDir dir;
    const mode_t mask = static_cast<mode_t>(::syscall(SYS_umask, 0));
    ::syscall(SYS_umask, mask);
    const int before = umaskCalls;

    const std::string fresh = dir.File("fresh.txt");
    App::AtomicFileWriter writer(fresh);
    ASSERT_TRUE(writer.Create());
    ASSERT_TRUE(writer.Commit());
    ASSERT_TRUE(Utils::WriteFileAtomically(dir.File("fresh2.txt"), "x"));
    for (const std::string& file : {fresh, dir.File("fresh2.txt")}) {
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << file;
    }
    EXPECT_EQ(Utils::NewFileMode(), 0666 & ~mask);

    // A replaced file keeps its own permissions.
    ::chmod(fresh.c_str(), 0604);
    App::AtomicFileWriter again(fresh);
    ASSERT_TRUE(again.Create());
    ASSERT_TRUE(again.Commit());
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(umaskCalls, before);
}

// A batch clears the stale temporary files of every target in its folder when it begins, and the
// files written in its scope, from several threads at once, list the folder no more; a write outside
// the scope, or into another folder, clears that target's as before.
TEST(AtomicWriteBatch, ClearsItsFolderOnceForAllItsFiles) {
    TempDir dir;
    const std::string folder = dir.Path().string();
    KilledWriter(dir.File("a.pdf"));
    KilledWriter(dir.File("gone.pdf"));
    std::string killed;
    for (const std::string& name : Entries(dir.Path()))
        if (name.starts_with(".gone.pdf."))
            killed = name;
    ASSERT_FALSE(killed.empty());
    WriteFileBytes(dir.File(killed + "-journal"), "journal of the killed writer");
    // Kept: a recent file of a process that lives, one this process is still writing, other names.
    WriteFileBytes(dir.File(".a.pdf.1-abcdef.tmp"), "live writer");
    WriteFileBytes(dir.File(".notes.backup"), "not ours");
    WriteFileBytes(dir.File("notes.txt"), "the user's");
    App::AtomicFileWriter unfinished(dir.File("b.pdf"));
    ASSERT_TRUE(unfinished.Create());
    const std::string other = (dir.Path() / "other").string();
    std::filesystem::create_directory(other);
    KilledWriter(other + "/c.pdf");
    ASSERT_EQ(Entries(other).size(), 1u);

    const std::size_t before = App::AtomicFileWriter::FolderListings(folder);
    App::AtomicWriteBatch batch(folder + "/");
    EXPECT_EQ(App::AtomicFileWriter::FolderListings(folder), before + 1);
    std::set<std::string> expected = {".a.pdf.1-abcdef.tmp", ".notes.backup", "notes.txt", "other",
                                      std::filesystem::path(unfinished.TempPath()).filename().string()};
    EXPECT_EQ(Entries(dir.Path()), expected);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const App::AtomicWriteBatch::Scope scope(&batch);
            for (int i = 0; i < 25; ++i) {
                const std::string name = "r" + std::to_string(t) + "-" + std::to_string(i) + ".pdf";
                std::string error;
                EXPECT_TRUE(Utils::WriteFileAtomically(dir.File(name), std::string(1000 + i, 'a' + t) + name, &error))
                    << error;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(batch.Finish(), std::vector<std::string>{});
    EXPECT_EQ(App::AtomicFileWriter::FolderListings(folder), before + 1);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i) {
            const std::string name = "r" + std::to_string(t) + "-" + std::to_string(i) + ".pdf";
            EXPECT_EQ(ReadFileBytes(dir.File(name)), std::string(1000 + i, 'a' + t) + name);
            expected.insert(name);
        }
    EXPECT_EQ(Entries(dir.Path()), expected) << "no temporary file is left";

    {
        const App::AtomicWriteBatch::Scope scope(&batch);
        ASSERT_TRUE(Utils::WriteFileAtomically(other + "/c.pdf", "c"));
        EXPECT_EQ(Entries(other), std::set<std::string>{"c.pdf"}) << "another folder is cleared and written as before";
        // A file of the batch appears while the writers go on, without waiting for the batch's end.
        ASSERT_TRUE(Utils::WriteFileAtomically(dir.File("soon.pdf"), "soon"));
        for (int i = 0; i < 1000 && !std::filesystem::exists(dir.File("soon.pdf")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(ReadFileBytes(dir.File("soon.pdf")), "soon");
    }
    ASSERT_TRUE(Utils::WriteFileAtomically(dir.File("a.pdf"), "outside"));
    EXPECT_EQ(App::AtomicFileWriter::FolderListings(folder), before + 2);
}

// A run of a batch killed in the middle of a file: no file is a mix, the one killed and those after
// it are old, and the next batch clears the temporary files it left away.
TEST(AtomicWriteBatch, AKilledRunLeavesEachFileOldOrNew) {
    TempDir dir;
    const auto name = [&](int i) { return dir.File("report" + std::to_string(i) + ".pdf"); };
    const auto fresh = [](int i) { return std::string(i == 5 ? 8192 : 1024, static_cast<char>('a' + i)); };
    for (int i = 0; i < 8; ++i)
        WriteFileBytes(name(i), "old " + std::to_string(i));
    // Files are limited to 4 KB: the sixth is killed half-way.
    ASSERT_TRUE(TestSupport::KilledMidWrite(
        [&] {
            App::AtomicWriteBatch batch(dir.Path().string());
            const App::AtomicWriteBatch::Scope scope(&batch);
            for (int i = 0; i < 8; ++i)
                Utils::WriteFileAtomically(name(i), fresh(i));
        },
        4096));
    for (int i = 0; i < 8; ++i) {
        const std::string now = ReadFileBytes(name(i));
        if (i < 5)
            EXPECT_TRUE(now == fresh(i) || now == "old " + std::to_string(i)) << i;
        else
            EXPECT_EQ(now, "old " + std::to_string(i)) << i;
    }
    EXPECT_GE(Entries(dir.Path()).size(), 9u) << "the killed file's temporary file";
    App::AtomicWriteBatch next(dir.Path().string());
    EXPECT_EQ(Entries(dir.Path()).size(), 8u);
}

// A file of the group that cannot be renamed fails alone: the batch's end tells it with the reason,
// removes its temporary file and leaves the file in its way as it was; the others are written.
TEST(AtomicWriteBatch, AFailedFileFailsAloneAndLeavesNothing) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "taken.pdf" / "inside");
    App::AtomicWriteBatch batch(dir.Path().string());
    {
        const App::AtomicWriteBatch::Scope scope(&batch);
        for (const char* file : {"first.pdf", "taken.pdf", "third.pdf"})
            EXPECT_TRUE(Utils::WriteFileAtomically(dir.File(file), file));
    }
    EXPECT_EQ(batch.Finish(), std::vector<std::string>{"cannot replace " + dir.File("taken.pdf") + ": " + std::strerror(EISDIR)});
    EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"first.pdf", "taken.pdf", "third.pdf"}));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "taken.pdf" / "inside"));
    EXPECT_EQ(ReadFileBytes(dir.File("third.pdf")), "third.pdf");
    EXPECT_EQ(batch.Finish(), std::vector<std::string>{}) << "told once";
}

// A file of the group whose data the disk did not take is never renamed: the file under its name
// stays as it was, its temporary file goes, the batch's end tells it, and the others are written.
TEST(AtomicWriteBatch, AFileWhoseSyncFailsLeavesTheOldFile) {
    TempDir dir;
    const std::vector<std::string> files = {"first.pdf", "unsynced.pdf", "third.pdf"};
    for (const std::string& file : files) WriteFileBytes(dir.File(file), "old " + file);
    App::AtomicWriteBatch batch(dir.Path().string());
    std::vector<std::string> told;
    {
        const std::lock_guard<std::mutex> lock(failingSyncMutex);
        failingSync = ".unsynced.pdf.";
    }
    {
        const App::AtomicWriteBatch::Scope scope(&batch);
        for (const std::string& file : files) EXPECT_TRUE(Utils::WriteFileAtomically(dir.File(file), "new " + file));
        told = batch.Finish();
    }
    {
        const std::lock_guard<std::mutex> lock(failingSyncMutex);
        failingSync.clear();
    }
    EXPECT_EQ(told, std::vector<std::string>{"cannot replace " + dir.File("unsynced.pdf") + ": " + std::strerror(EIO)});
    EXPECT_EQ(ReadFileBytes(dir.File("unsynced.pdf")), "old unsynced.pdf");
    EXPECT_EQ(ReadFileBytes(dir.File("first.pdf")), "new first.pdf");
    EXPECT_EQ(ReadFileBytes(dir.File("third.pdf")), "new third.pdf");
    EXPECT_EQ(Entries(dir.Path()), std::set<std::string>(files.begin(), files.end())) << "no temporary file is left";
}

}  // namespace
