#include "app/AtomicFileWriter.h"
#include "app/FileUtils.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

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
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        App::AtomicFileWriter writer(target);
        if (writer.Create() && ::write(writer.Descriptor(), "half", 4) == 4)
            ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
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

}  // namespace
