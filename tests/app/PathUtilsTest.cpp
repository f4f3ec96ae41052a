/*
 * Pins down how Utils takes apart, joins, completes and numbers file paths. Results use forward
 * slashes even for Windows input, so the expected columns hold no backslashes. Most tests work on
 * text alone; the full path depends on the current folder, and the last test creates real folders
 * and reads the program's own location and the environment.
 */
#include "app/PathUtils.h"

#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Only a dot in the last part starts an extension, so "C:/dir.old/file" has none. A colon doesn't
// separate: "C:name.txt" is all name. The root keeps its slash as a directory while "C:" has none,
// and ".profile" is an extension with an empty base.
TEST(PathUtils, DecompositionOfWindowsAndPosixPaths) {
    const struct {
        const char* path;
        const char* name;
        const char* base;
        const char* extension;
        const char* directory;
        const char* stripped;
    } cases[] = {
        {"", "", "", "", "", ""},
        {"C:\\dir\\file.tar.gz", "file.tar.gz", "file.tar", "gz", "C:/dir", "C:/dir/file.tar"},
        {"C:\\dir.old\\file", "file", "file", "", "C:/dir.old", "C:/dir.old/file"},
        {"C:\\dir\\", "", "", "", "C:/dir", "C:/dir"},
        {"C:\\name.txt", "name.txt", "name", "txt", "C:", "C:/name"},
        {"C:name.txt", "C:name.txt", "C:name", "txt", "", "C:name"},
        {"\\name", "name", "name", "", "/", "/name"},
        {"/name.txt", "name.txt", "name", "txt", "/", "/name"},
        {"/home/u/a.b.c", "a.b.c", "a.b", "c", "/home/u", "/home/u/a.b"},
        {"dir\\sub/x.s", "x.s", "x", "s", "dir/sub", "dir/sub/x"},
        {"file.", "file.", "file", "", "", "file"},
        {".profile", ".profile", "", "profile", "", ""},
        {"arc.zip > m.s", "arc.zip > m.s", "arc.zip > m", "s", "", "arc.zip > m"},
        {"/a/b//c.d ", "c.d ", "c", "d ", "/a/b", "/a/b/c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utils::ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(Utils::ExtractFileBaseName(c.path), c.base) << c.path;
        EXPECT_EQ(Utils::GetFileExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(Utils::ExtractDirectory(c.path), c.directory) << c.path;
        EXPECT_EQ(Utils::StripFileExtension(c.path), c.stripped) << c.path;
    }
}

TEST(PathUtils, JoiningAndChangingNames) {
    // An absolute second part replaces the folder, as "/y" does. An empty part adds no slash.
    const struct {
        const char* folder;
        const char* name;
        const char* joined;
    } joins[] = {{"C:\\d", "x", "C:/d/x"}, {"C:\\d\\", "x", "C:/d/x"}, {"/d", "/y", "/y"},
                 {"", "x", "x"},           {"/d", "", "/d"},          {"/d/", "sub\\x", "/d/sub/x"}};
    for (const auto& j : joins)
        EXPECT_EQ(Utils::CombinePath(j.folder, j.name), j.joined) << j.folder << " + " << j.name;

    EXPECT_EQ(Utils::ChangeFileExtension("C:\\d\\x.shp", "prj"), "C:/d/x.prj");
    EXPECT_EQ(Utils::ChangeFileExtension("C:\\d\\x.shp", ""), "C:/d/x");
    EXPECT_EQ(Utils::ChangeFileExtension("", "prj"), "");
    // The extension is compared with regard to case, so "CSV" doesn't count as "csv" and a second
    // one is appended.
    EXPECT_EQ(Utils::EnsureFileExtension("data.CSV", "csv"), "data.CSV.csv");
    EXPECT_EQ(Utils::EnsureFileExtension("data.csv", "csv"), "data.csv");
    EXPECT_EQ(Utils::EnsureFileExtension("data", ""), "data");
    EXPECT_EQ(Utils::MakeValidFileName("a/b:c", "_"), "a_b_c");
    EXPECT_EQ(Utils::MakeValidFileName("<l|1>*?\"\\", ""), "l1");
    // Device names reserved by Windows pass unchanged; only characters are replaced.
    EXPECT_EQ(Utils::MakeValidFileName("LPT1", "_"), "LPT1");

    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(Utils::GetFullPath("a\\..\\b/./c"), cwd + "/b/c");
    // A trailing slash survives the clean-up, but a trailing "/." leaves none.
    EXPECT_EQ(Utils::GetFullPath("/x/y/../z/"), "/x/z/");
    EXPECT_EQ(Utils::GetFullPath("/x/y/."), "/x/y");
    EXPECT_EQ(Utils::GetFullPath("  "), "");
}

TEST(PathUtils, NumberedFileNames) {
    // The number is the part before the extension. It is padded to its old width, though to three
    // digits at most, so 0999 steps back to 998. Stepping back stops at 0. Without a usable number
    // the next name starts at 000 and the previous one stays the same; letters beside digits are
    // dropped, so "r2" leads to "03".
    const struct {
        const char* path;
        const char* next;
        const char* previous;
    } cases[] = {
        {"rep.001.txt", "rep.002.txt", "rep.000.txt"}, {"rep.000.txt", "rep.001.txt", "rep.000.txt"},
        {"rep.9.txt", "rep.10.txt", "rep.8.txt"},      {"rep.txt", "rep.000.txt", "rep.txt"},
        {"rep.abc.txt", "rep.000.txt", "rep.abc.txt"}, {"rep.r2.txt", "rep.03.txt", "rep.01.txt"},
        {"rep.0999.txt", "rep.1000.txt", "rep.998.txt"}, {"C:\\r\\rep.001.txt", "C:/r/rep.002.txt", "C:/r/rep.000.txt"},
        {"noext", "noext", "noext"},                   {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utils::NextNumberedFileName(c.path), c.next) << c.path;
        EXPECT_EQ(Utils::PreviousNumberedFileName(c.path), c.previous) << c.path;
    }
    EXPECT_EQ(Utils::StepNumberedFileName("rep.005.txt", 10), "rep.015.txt");
}

TEST(PathUtils, FoldersOfTheProgramAndTheUser) {
    TestSupport::TempDir dir;
    const std::string deep = dir.File("x/y/z");
    EXPECT_TRUE(Utils::ForceDirectory(deep));
    // A folder that already exists counts as success.
    EXPECT_TRUE(Utils::ForceDirectory(deep));
    TestSupport::WriteFileBytes(dir.File("file"), "");
    // A plain file in the way is a failure, both as the target and as a parent.
    EXPECT_FALSE(Utils::ForceDirectory(dir.File("file")));
    EXPECT_FALSE(Utils::ForceDirectory(dir.File("file/sub")));
    EXPECT_FALSE(Utils::ForceDirectory(""));

    // Ties the test to the name of its executable; under another name this check and the next
    // fail.
    EXPECT_EQ(Utils::GetProgramName(), "test_app");
    EXPECT_EQ(Utils::CombinePath(Utils::GetProgramFolder(), "test_app"), Utils::GetProgramPath());

    TestSupport::ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(Utils::GetUserDataRoot(), "/cfg");
}

}  // namespace
