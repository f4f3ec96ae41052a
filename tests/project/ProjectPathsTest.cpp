/*
 * Checks how project paths are built and resolved, how a default project is made, how file
 * revisions are looked up, and that header descriptions have a fixed width. The path tests work on
 * text alone, while the default project and the last revision checks use a temporary folder. In
 * the revision test one map is carried through all the calls, so their order matters.
 */
#include "project/ProjectPaths.h"

#include "app/DateUtils.h"
#include "project/VelmorDefinitions.h"
#include "project/VelmorProjectFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

using TestSupport::TempDir;

// Parts are joined with a slash and nothing is tidied: an empty DIR gives a path from the root,
// and a folder ending in a slash gives two.
TEST(ProjectPaths, JoinTextsOnly) {
    proj_parms_struct p;
    p.DIR = "/survey";
    p.NAME = "North";
    EXPECT_EQ(App::ProjectGeodeticDatabasePath(p), "/survey/Database/North.gpf");
    EXPECT_EQ(App::ProjectDatabaseFolder(p), "/survey/Database");
    p.DIR.clear();
    EXPECT_EQ(App::ProjectGeodeticDatabasePath(p), "/Database/North.gpf");
    EXPECT_EQ(App::ProjectFilePath("/p", "A"), "/p/A.prj");
    EXPECT_EQ(App::ProjectFilePath("/p/", "A"), "/p//A.prj");
    EXPECT_EQ(App::DefaultProjectPath("/opt/velmor"), "/opt/velmor/Project/Default.prj");
}

TEST(ProjectPaths, StoredPathsResolveFromTheProjectFolder) {
    struct Case {
        const char* stored;
        const char* resolved;
    };
    // Backslashes count as separators, and drive letters and server shares count as absolute on
    // every platform. An empty path stays empty and does not become the project folder.
    const Case cases[] = {
        {"sps/src", "/work/demo/sps/src"},
        {"sps\\rcv", "/work/demo/sps/rcv"},
        {"..\\other\\x.s", "/work/other/x.s"},
        {"/abs/folder", "/abs/folder"},
        {"\\\\server\\share", "//server/share"},
        {"D:\\Survey\\SPS", "D:/Survey/SPS"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string got = App::ResolveProjectPath("/work/demo/Demo.prj", c.stored);
        // Both sides are normalised as text, so ".." and separators compare equal without the
        // files having to exist.
        EXPECT_EQ(std::filesystem::path(got).lexically_normal(), std::filesystem::path(c.resolved).lexically_normal())
            << c.stored;
    }
}

TEST(ProjectPaths, DefaultProjectAndProjectFolders) {
    TempDir dir;
    const std::string path = App::DefaultProjectPath(dir.File("program"));
    // The test makes no folders beforehand, so this call has to create the ones the path needs.
    ASSERT_TRUE(App::CreateDefaultProject(path));
    proj_parms_struct p;
    ASSERT_TRUE(VelmorProjectFile(path).Load(p));
    EXPECT_EQ(p.NAME, "Default");
    EXPECT_DOUBLE_EQ(p.Version, 8.70);
    int y = 0, m = 0, d = 0;
    Utils::DecodeDate(Utils::LocalNow(), y, m, d);
    char today[16];
    std::snprintf(today, sizeof today, "%02d/%02d/%04d", d, m, y);
    EXPECT_EQ(p.StartDate, today);
}

TEST(ProjectPaths, CachedRevisionPrefersTheRememberedCode) {
    App::FileRevisionMapType map = {{"two.s", 2}, {"one.s", 1}, {"zero.s", 0}, {"asked.s", -1}};
    int detections = 0;
    // Counts its calls, which shows when the map alone was enough.
    const App::FileRevisionDetector detect = [&](const std::string&) {
        ++detections;
        return 1;
    };
    EXPECT_EQ(App::GetCachedFileRevision(map, "two.s", detect), 2);
    EXPECT_EQ(App::GetCachedFileRevision(map, "one.s", detect), 1);
    EXPECT_EQ(detections, 0);
    // Codes 0 and -1 mean that nothing is decided, so the detector runs for them as it does for a
    // new name, three calls in all.
    EXPECT_EQ(App::GetCachedFileRevision(map, "zero.s", detect), 1);
    EXPECT_EQ(App::GetCachedFileRevision(map, "asked.s", detect), 1);
    EXPECT_EQ(App::GetCachedFileRevision(map, "new.s", detect), 1);
    EXPECT_EQ(detections, 3);
    EXPECT_EQ(map.at("new.s"), 0) << "entered, but the detected code is not remembered";
    EXPECT_EQ(map.at("zero.s"), 0);

    TempDir dir;
    const std::string sps21 = dir.File("a.s01");
    // The header text has 40 characters and 40 spaces are added, giving a full record of 80
    // columns.
    TestSupport::WriteFileBytes(sps21, std::string("H00 SPS format version num.     SPS 2.1;").append(40, ' ') + "\r\n");
    EXPECT_EQ(App::GetCachedFileRevision(map, sps21), 2) << "the file itself, when no detector is given";
    EXPECT_EQ(App::GetCachedFileRevision(map, dir.File("none.s01")), -1);
    // With a code in the map the missing file is no longer looked at, so 1 comes back in place of
    // -1.
    map[dir.File("none.s01")] = 1;
    EXPECT_EQ(App::GetCachedFileRevision(map, dir.File("none.s01")), 1);
}

TEST(VelmorDefinitions, HeaderDescriptionsFillTheirColumn) {
    // The list of pointers avoids copying the arrays.
    for (const auto* list : {&App::InstrumentHeaderDescriptions, &App::SourceHeaderDescriptions})
        for (const std::string& text : *list) EXPECT_EQ(text.size(), App::HEADER_DESCRIPTION_WIDTH) << text;
    for (const std::string& text : App::ReceiverHeaderDescriptions) EXPECT_EQ(text.size(), 28u) << text;
    EXPECT_EQ(App::InstrumentHeaderDescriptions[5], "Filter_alias Hz,dB pnt,slope");
    // The trailing space is part of the text: without it the description would have 27 characters
    // and not 28.
    EXPECT_EQ(App::SourceHeaderDescriptions[11], "Nom. shot depth,charge len. ");
    EXPECT_EQ(App::ProcessingStatusText[2], "Error");
}

}  // namespace
