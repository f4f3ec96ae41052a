/*
 * Checks how database and grid file paths are built below a data folder, and a few lookups keyed
 * by EPSG codes. The path tests work on real files in a temporary folder, because the answer
 * depends on what exists there: asking for the user database path also copies an older database to
 * the current name. That copy has to be complete or absent, so one test makes it fail and another
 * kills it part of the way. The remaining tests need no files of their own and compare plain
 * results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <vector>

#include "epsg/EPSGPaths.h"
#include "support/TestSupport.h"

using namespace Domain::EPSG;

TEST(EPSGPathsTest, ReferenceAndUserDatabases) {
    TestSupport::TempDir dir;
    const std::string folder = dir.Path().string();
    std::filesystem::create_directories(dir.Path() / "EPSG");
    // With neither file present the unversioned name comes back; epsg_v10.db is preferred as soon
    // as it exists.
    EXPECT_EQ(GetReferenceDBPath(folder), folder + "/EPSG/epsg.db");
    TestSupport::WriteFileBytes(dir.Path() / "EPSG" / "epsg_v10.db", "ref");
    EXPECT_EQ(GetReferenceDBPath(folder), folder + "/EPSG/epsg_v10.db");
    EXPECT_EQ(GetReferenceDBPath(folder + "/"), folder + "//EPSG/epsg_v10.db") << "the folder is used as given";

    const std::string current = folder + "/EPSG/epsg_user_v10.db";
    std::string error;
    // The current name is returned even when there is no database, old or new, and asking for it
    // creates nothing.
    EXPECT_EQ(GetUserDBPath(folder, error), current);
    EXPECT_FALSE(std::filesystem::exists(current)) << "nothing to copy";
    TestSupport::WriteFileBytes(dir.Path() / "EPSG" / "epsg_user.db", "old");
    EXPECT_EQ(GetUserDBPath(folder, error), current);
    EXPECT_EQ(TestSupport::ReadFileBytes(current), "old");
    // The old database is copied, not moved.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "EPSG" / "epsg_user.db"));
    TestSupport::WriteFileBytes(current, "new");
    EXPECT_EQ(GetUserDBPath(folder, error), current);
    EXPECT_EQ(TestSupport::ReadFileBytes(current), "new") << "an existing database is never overwritten";
}

TEST(EPSGPathsTest, ARefusedUserDatabaseCopyIsReportedNotThrown) {
    TestSupport::TempDir dir;
    const std::string folder = dir.Path().string();
    // An old user database that cannot be copied: a folder of that name.
    std::filesystem::create_directories(dir.Path() / "EPSG" / "epsg_user.db");
    std::string error;
    // A value the call cannot return by chance, so that the empty path checked below must come
    // from GetUserDBPath.
    std::string path = "untouched";
    ASSERT_NO_THROW(path = GetUserDBPath(folder, error));
    EXPECT_EQ(path, "");
    // The message names the source that could not be copied.
    EXPECT_NE(error.find(folder + "/EPSG/epsg_user.db"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "EPSG" / "epsg_user_v10.db"));
    // A default-constructed iterator marks the end of a directory, so the distance counts the
    // entries. One entry means that the failed copy left no partial file either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "EPSG"), {}), 1) << "nothing but the old one";
}

// A copy killed half-way leaves its file under the name every atomic write uses; the next start
// clears it and copies again.
TEST(EPSGPathsTest, AKilledUserDatabaseCopyIsClearedByTheNext) {
    TestSupport::TempDir dir;
    const std::string folder = dir.Path().string();
    std::filesystem::create_directories(dir.Path() / "EPSG");
    // Much longer than the 4096 given below, so that the kill comes before the copy is complete.
    TestSupport::WriteFileBytes(dir.Path() / "EPSG" / "epsg_user.db", std::string(100000, 'u'));
    ASSERT_TRUE(TestSupport::KilledMidWrite([&] {
        std::string error;
        GetUserDBPath(folder, error);
    }, 4096));
    // The final name must not appear before the copy is whole: an existing current database is
    // never overwritten, so a cut one would be kept for good.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "EPSG" / "epsg_user_v10.db"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "EPSG"), {}), 2) << "the old one and the cut copy";
    std::string error;
    EXPECT_EQ(GetUserDBPath(folder, error), folder + "/EPSG/epsg_user_v10.db") << error;
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.Path() / "EPSG" / "epsg_user_v10.db"), std::string(100000, 'u'));
    // Still two entries, but now the second is the finished copy; the leftover of the killed run
    // is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "EPSG"), {}), 2) << "the old one and the copy";
}

TEST(EPSGPathsTest, NadconGridPathTakesBareNamesOnly) {
    EXPECT_EQ(GetNadconFolder("/data"), "/data/Nadcon");
    EXPECT_EQ(GetNadconGridPath("/data", "conus.las"), "/data/Nadcon/conus.las");
    // A relative data folder is resolved against the current directory, so the result is absolute.
    const std::string relative = GetNadconGridPath("data", "conus.los");
    EXPECT_TRUE(std::filesystem::path(relative).is_absolute());
    EXPECT_EQ(relative, (std::filesystem::current_path() / "data/Nadcon/conus.los").string());
    // A name with either kind of slash is refused, as are the dot names, the empty name and one
    // with a NUL inside. The explicit length 3 keeps that NUL; built from the literal alone, the
    // string would end after "a".
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "../../etc/passwd", "sub/conus.las", "..\\conus.las",
                                  "/etc/passwd", std::string("a\0b", 3)})
        EXPECT_THROW(GetNadconGridPath("/data", bad), std::invalid_argument) << bad;
}

TEST(EPSGPathsTest, CodesAndParameterFacts) {
    // The values sit on the edges of the accepted ranges: 32999 passes and 33000 fails, 60000001
    // passes and 60000000 fails, 69999999 passes and 70000000 fails. Negative codes count as
    // codes, 0 does not.
    for (int code : {4326, 32999, -5, 60000001, 69999999}) EXPECT_TRUE(IsEPSGCode(code)) << code;
    for (int code : {0, 33000, 59999999, 60000000, 70000000}) EXPECT_FALSE(IsEPSGCode(code)) << code;
    // Pairs of parameter code and expected default unit code; 0 as the unit means that the
    // parameter has no default.
    const std::pair<int, int> units[] = {{8818, 9108}, {8819, 9201}, {8820, 0},    {1030, 9203}, {8653, 9203},
                                         {8603, 9001}, {8616, 9104}, {8611, 9202}, {8742, 1024}, {8740, 9102},
                                         {8814, 9107}, {8830, 9108}, {8827, 9001}, {0, 0}};
    for (const auto& [parameter, unit] : units) EXPECT_EQ(GetDefaultParameterUOMCode(parameter), unit) << parameter;
    EXPECT_TRUE(IsLatitudeParameter(8828));
    EXPECT_FALSE(IsLatitudeParameter(8802));
    EXPECT_TRUE(IsLongitudeParameter(8830));
    EXPECT_TRUE(MethodHasCoordDiffUOMs(9654));
    EXPECT_FALSE(MethodHasCoordDiffUOMs(9655));
}
