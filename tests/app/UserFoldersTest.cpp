/*
 * Checks where the program looks for its per-user folders and resources, and how settings files
 * from old places are moved to new ones. ScopedEnv sets or removes a variable for the length of a
 * block, so each case sees exactly the environment it names. The moving tests work inside a
 * temporary folder and look at the files themselves as well as at the returned value.
 */
#include "app/Definitions.h"
#include "app/PathUtils.h"
#include "app/SystemUtils.h"
#include "app/UserFolders.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestSupport::ScopedEnv;

// Reads the home folder from the account database, as a reference that does not depend on HOME. It
// is empty if the account has no entry.
std::string AccountHome() {
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

TEST(UserFolders, HomeIsTheEnvironmentsAndTheAccountsOnlyWithoutIt) {
    {
        ScopedEnv home("HOME", "/scratch/home");
        EXPECT_EQ(Utils::GetHomeFolder(), "/scratch/home");
    }
    {
        // An empty HOME counts the same as a missing one.
        ScopedEnv home("HOME", "");
        EXPECT_EQ(Utils::GetHomeFolder(), AccountHome());
    }
    {
        ScopedEnv home("HOME", nullptr);
        EXPECT_EQ(Utils::GetHomeFolder(), AccountHome());
    }
}

TEST(UserFolders, XdgFoldersFollowTheVariablesElseTheHomeFolder) {
    ScopedEnv home("HOME", "/h");
    // Null stands for a variable that is not set. The two variables are judged separately, and
    // each falls back to its own folder under HOME.
    const struct {
        const char* config;
        const char* data;
        const char* configFolder;
        const char* dataFolder;
    } cases[] = {
        {nullptr, nullptr, "/h/.config/velmor", "/h/.local/share/velmor"},
        {"/cfg", "/dat", "/cfg/velmor", "/dat/velmor"},
        // Relative or empty values are not taken.
        {"rel/cfg", "", "/h/.config/velmor", "/h/.local/share/velmor"},
    };
    for (const auto& c : cases) {
        ScopedEnv config("XDG_CONFIG_HOME", c.config);
        ScopedEnv data("XDG_DATA_HOME", c.data);
        EXPECT_EQ(Utils::GetUserConfigFolder(), c.configFolder);
        EXPECT_EQ(Utils::GetUserDataFolder(), c.dataFolder);
        EXPECT_EQ(Utils::GetUserDataRoot() + "/velmor", c.configFolder) << "the desktop folder's settings live there too";
    }
    EXPECT_EQ(Utils::GetDesktopFolder(), "/h/Desktop");
}

TEST(UserFolders, ResourcesComeFromBesideTheProgramElseFromTheSharedFolder) {
    const std::filesystem::path program = Utils::GetProgramFolder();
    EXPECT_EQ(Utils::FindResource("test_app"), (program / "test_app").string());
    // A resource found nowhere still yields the path in the shared folder, so a returned path is
    // no proof that the file exists.
    EXPECT_EQ(Utils::FindResource("Manual/none.pdf"),
              (program.parent_path() / "share/velmor/Manual/none.pdf").lexically_normal().string());
}

TEST(UserFolders, AnOldFileIsMovedOnceAndANewerOneIsKept) {
    TestSupport::TempDir dir;
    const std::string old = dir.File("exe/velmor.ini");
    // Its folder does not exist yet; AdoptOldFile has to create it.
    const std::string target = dir.File("config/velmor/velmor.ini");
    std::filesystem::create_directories(dir.File("exe"));
    TestSupport::WriteFileBytes(old, "[Files]\nCurrentProject=/p/A.prj\n");
    ASSERT_TRUE(Utils::AdoptOldFile(old, target));
    EXPECT_EQ(TestSupport::ReadFileBytes(target), "[Files]\nCurrentProject=/p/A.prj\n");
    EXPECT_FALSE(std::filesystem::exists(old));

    TestSupport::WriteFileBytes(old, "older");
    // An existing target counts as success although nothing is moved, while a missing old file
    // without a target gives false.
    EXPECT_TRUE(Utils::AdoptOldFile(old, target));
    EXPECT_EQ(TestSupport::ReadFileBytes(target), "[Files]\nCurrentProject=/p/A.prj\n") << "never overwritten";
    EXPECT_FALSE(Utils::AdoptOldFile(dir.File("none"), dir.File("config/other")));

    // A new file cannot be made: the message names both files and the reason.
    TestSupport::WriteFileBytes(dir.File("plain"), "");
    std::string error;
    // "plain" is a file, so the target's folder cannot be made.
    EXPECT_FALSE(Utils::AdoptOldFile(old, dir.File("plain/velmor.ini"), &error));
    EXPECT_NE(error.find(old), std::string::npos) << error;
    EXPECT_NE(error.find(dir.File("plain/velmor.ini")), std::string::npos) << error;
    EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
}

TEST(UserFolders, ThePlotSettingsMoveOnceFromTheDataFolderToTheConfigFolder) {
    TestSupport::TempDir dir;
    // Both roots point into the temporary folder, which keeps the settings of whoever runs the
    // test out of reach.
    ScopedEnv config("XDG_CONFIG_HOME", dir.File("config").c_str());
    ScopedEnv data("XDG_DATA_HOME", dir.File("data").c_str());
    const std::string old = dir.File("data/velmor/multiplotparms.ini");
    const std::string moved = dir.File("config/velmor/multiplotparms.ini");
    std::filesystem::create_directories(dir.File("data/velmor"));
    TestSupport::WriteFileBytes(old, "[MULTIPLOT]\nHOTKEYS=qazu\n");
    // The result lists what went wrong, so empty means success, also when there was nothing left
    // to move.
    EXPECT_TRUE(Utils::AdoptFilesOfOlderVersions().empty());
    EXPECT_EQ(TestSupport::ReadFileBytes(moved), "[MULTIPLOT]\nHOTKEYS=qazu\n");
    EXPECT_FALSE(std::filesystem::exists(old));

    // Once: a later file in the data folder leaves the settings as they are.
    TestSupport::WriteFileBytes(old, "stale");
    EXPECT_TRUE(Utils::AdoptFilesOfOlderVersions().empty());
    EXPECT_EQ(TestSupport::ReadFileBytes(moved), "[MULTIPLOT]\nHOTKEYS=qazu\n");
}

}  // namespace
