/*
 * Checks the program's version texts, the build information read from executable files, and the
 * binary use log. The expected values for the program's own version are computed from the
 * VELMOR_VERSION macros, so they follow the build. The log tests read the written file back as raw
 * bytes and decode it through Slot with literal sizes and offsets, so a change of the record
 * layout shows up as a failure here. Their writes go to temporary folders, in the last test by way
 * of XDG_DATA_HOME.
 */
#include "app/AppInfo.h"
#include "app/UseLog.h"
#include "app/Version.h"
#include "app/VersionInfo.h"
#include "support/TestSupport.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(AppInfo, VersionTextsAndCaption) {
    // The part after the first point is a number padded to two digits, not a decimal fraction:
    // "8.7" is minor version 7 and gives "8.07". Further parts are dropped, and a part without a
    // number counts as 0.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"8.70", "8.70"}, {"8.7", "8.07"},  {"9", "9.00"},      {"8.70.1.5", "8.70"},
                 {"", "0.00"},     {" 10 . 5 ", "10.05"}, {"x.3", "0.03"}, {"8.beta", "8.00"}};
    for (const auto& c : cases) EXPECT_EQ(Utils::FormatVersionText(c.in), c.out) << '"' << c.in << '"';
    // Every version text comes from the project version of the build.
    const std::string version = Utils::FormatVersionText(VELMOR_VERSION);
    EXPECT_EQ(Utils::GetVersionText(), version);
    EXPECT_EQ(Utils::MakeApplicationCaption(), "Nolt - Velmor - " + version);
    EXPECT_EQ(Utils::GetProductAndVersion(), "Velmor " + version);
    // The divisor is a double because integer division would drop the minor version: 8 and 70 must
    // give 8.7, not 8.
    EXPECT_DOUBLE_EQ(Utils::GetVersionNumber(), VELMOR_VERSION_MAJOR + VELMOR_VERSION_MINOR / 100.0);
    EXPECT_TRUE(std::filesystem::is_directory(Utils::GetApplicationFolder()));
    // Callers append "/name" to the folder themselves, as the last test does with "/uselog.dat".
    EXPECT_NE(Utils::GetApplicationFolder().back(), '/');
    EXPECT_NO_THROW(Utils::KeepVersionedProgramCopy("Velmor", "8.70"));
}

TEST(VersionInfo, OwnProgramHasBuildInformationOtherFilesHaveNone) {
    Utils::VersionInfo self;
    EXPECT_EQ(self.GetProductVersion(), Utils::GetVersionText());
    EXPECT_EQ(self.GetVersionNumberText(),
              std::to_string(VELMOR_VERSION_MAJOR) + "." + std::to_string(VELMOR_VERSION_MINOR) + ".0.0");
    // The major version fills the high 16 bits and the minor the low ones: 8 and 70 would give
    // 524288 + 70 = 524358.
    EXPECT_EQ(self.FixedInfo.FileVersionMS, static_cast<std::uint32_t>(VELMOR_VERSION_MAJOR << 16 | VELMOR_VERSION_MINOR));
    EXPECT_FALSE(self.GetLegalCopyright().empty());
    EXPECT_EQ(self.LastError, 0u);

    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("plain.bin"), "no resource here");
    // A file without a version resource and a file that does not exist must end alike: empty
    // texts, zero numbers and an error code.
    for (const std::string& name : {dir.File("plain.bin"), dir.File("missing.exe")}) {
        Utils::VersionInfo other(name);
        EXPECT_EQ(other.ProductName, "") << name;
        EXPECT_EQ(other.FixedInfo.Signature, 0u) << name;
        EXPECT_EQ(other.GetVersionNumberText(), "0.0.0.0") << name;
        EXPECT_NE(other.LastError, 0u) << name;
    }
}

// Reads slot i as a little-endian 32-bit number by starting at its highest byte. The slots begin
// at byte 24, so slot 15 ends at byte 87, the last of the 88-byte record. The cast to unsigned
// char keeps bytes above 127 from spreading their sign into the other bits.
std::int32_t Slot(const std::string& record, int i) {
    std::int32_t v = 0;
    for (int b = 3; b >= 0; --b) v = (v << 8) | static_cast<unsigned char>(record[24 + 4 * i + b]);
    return v;
}

TEST(UseLog, AppendsFixedRecordsWithTheWordReversedAndOffset) {
    TestSupport::TempDir dir;
    const std::string file = dir.File("uselog.dat");
    const struct {
        std::string word;
    } cases[] = {{"QC"}, {"ABCDEFGHIJKLMNOP"}, {"ABCDEFGHIJKLMNOPQRST"}, {""}};
    int n = 0;
    for (const auto& c : cases) {
        ASSERT_TRUE(App::WriteUseLogIn(dir.Path().string(), "VELMOR", c.word));
        ++n;
        const std::string bytes = TestSupport::ReadFileBytes(file);
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(88 * n));
        // Each write must append one record, so the newest is the last 88 bytes; for n = 3 it
        // starts at byte 176.
        const std::string record = bytes.substr(88 * (n - 1));
        EXPECT_STREQ(record.c_str() + 8, "VELMOR");
        double when;
        std::memcpy(&when, record.data(), 8);
        EXPECT_GT(when, 45000.0);  // a day number of this century
        // Decode independently: slots hold the last 16 characters, last first, then zeros.
        std::string expectedTail = c.word.size() > 16 ? c.word.substr(c.word.size() - 16) : c.word;
        for (int i = 0; i < 16; ++i) {
            // For "QC", slot 0 takes position 1 ('C'), slot 1 position 0 ('Q'), and from slot 2 on
            // the position is negative, which means a plain zero without the offset.
            const int pos = static_cast<int>(expectedTail.size()) - 1 - i;
            const std::int32_t want = pos >= 0 ? expectedTail[pos] + App::USELOG_SCRAMBLE_OFFSET : 0;
            EXPECT_EQ(Slot(record, i), want) << c.word << " slot " << i;
        }
    }
    // A folder that cannot hold the file: a path under a regular file.
    EXPECT_FALSE(App::WriteUseLogIn(dir.File("uselog.dat"), "VELMOR", "MAP"));
    // The failed write must leave the four earlier records untouched.
    EXPECT_EQ(TestSupport::ReadFileBytes(file).size(), 88u * 4);
}

TEST(UseLog, TheProgramsLogIsInTheUsersDataFolder) {
    TestSupport::TempDir dir;
    // Must be set before WriteUseLog runs, or the record would land in the real data folder of
    // whoever runs the test.
    TestSupport::ScopedEnv data("XDG_DATA_HOME", dir.Path().c_str());
    // A log that an older build left beside the executables must stay as it is; none may appear.
    const std::string beside = Utils::GetApplicationFolder() + "/uselog.dat";
    // The state beforehand is noted so that the test holds both with and without an old log in
    // that place.
    const bool leftBefore = std::filesystem::exists(beside);
    const std::string before = leftBefore ? TestSupport::ReadFileBytes(beside) : std::string();
    ASSERT_TRUE(App::WriteUseLog("VELMOR", "SCAN"));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("velmor/uselog.dat")).size(), 88u);
    EXPECT_EQ(std::filesystem::exists(beside), leftBefore);
    if (leftBefore) {
        EXPECT_EQ(TestSupport::ReadFileBytes(beside), before);
    }
}

}  // namespace
