#include "domain/SPSConversions.h"
#include "SPSTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string Fixture(const std::string& name) {
    return (TestSupport::FixturesDir() / "domain" / "conversions" / name).string();
}

std::string Bytes(const std::string& path) { return TestSupport::ReadFileBytes(path); }

class SPSConversions : public ::testing::Test {
protected:
    TestSupport::TempDir dir;
    SPSTest::RecordingSink sink;
};

TEST_F(SPSConversions, SPS21ToP190ReportsPointsItCannotHold) {
    const std::string out = dir.File("out.p190");
    std::vector<std::string> lost;
    ASSERT_TRUE(Domain::SPS::ConvertSPS21ToP190(Fixture("sps21.s01"), out, false, &lost));
    EXPECT_EQ(Bytes(out), Bytes(Fixture("sps21.p190")));
    EXPECT_EQ(lost, (std::vector<std::string>{"line 1001.00 point 1234567.00", "line 1001.00 point 101.50"}));
    ASSERT_EQ(sink.warnings.size(), 1u);

    // Appending adds the same records after the first run's.
    ASSERT_TRUE(Domain::SPS::ConvertSPS21ToP190(Fixture("sps21.s01"), out, true));
    EXPECT_EQ(Bytes(out), Bytes(Fixture("sps21.p190")) + Bytes(Fixture("sps21.p190")));
}

TEST_F(SPSConversions, SPS1ToP190SkipsRelations) {
    const std::string out = dir.File("out.p190");
    std::vector<std::string> lost{"stale"};
    ASSERT_TRUE(Domain::SPS::ConvertSPS1ToP190(Fixture("sps1.x01"), out, false, &lost));
    EXPECT_EQ(Bytes(out), Bytes(Fixture("sps1.p190")));
    EXPECT_TRUE(lost.empty());
    EXPECT_TRUE(sink.warnings.empty());
}

TEST_F(SPSConversions, SPS1ToSPS21) {
    const std::string out = dir.File("out.sps");
    ASSERT_TRUE(Domain::SPS::ConvertSPS1ToSPS21(Fixture("sps1.x01"), out, false, 2, 4, 3, 3));
    EXPECT_EQ(Bytes(out), Bytes(Fixture("sps1.sps21")));

    // Appending writes no header or comment record.
    const std::string appended = dir.File("appended.sps");
    ASSERT_TRUE(Domain::SPS::ConvertSPS1ToSPS21(Fixture("sps1.x01"), appended, true, 2, 4, 3, 3));
    const std::string expected = Bytes(Fixture("sps1.sps21"));
    EXPECT_EQ(Bytes(appended), expected.substr(2 * 82));
}

TEST_F(SPSConversions, SPS1ToSPS21KeepsLinesLongerThanTheReaderWidth) {
    const std::string input = dir.File("long.x01");
    const std::string comment = "C" + std::string(118, 'c') + "Z";
    const std::string point = "SL1001                1011E1   5 2.5  10 712.5 600000.0 6500000.0   5.0010123456";
    const std::string tail = std::string(40, 't') + "END";
    TestSupport::WriteFileBytes(input, comment + "\r\n" + point + tail + "\r\n");
    const std::string out = dir.File("long.sps");
    ASSERT_TRUE(Domain::SPS::ConvertSPS1ToSPS21(input, out, false, 2, 4, 3, 3));
    const std::string written = Bytes(out);
    EXPECT_NE(written.find("\r\n" + comment + "\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find(tail + "\r\n"), std::string::npos) << written;
}

TEST_F(SPSConversions, P190WithReceiverPositionsFirst) {
    std::string base = dir.File("out.p190");
    std::string types = "vscetzgr";
    ASSERT_TRUE(Domain::SPS::ConvertP190ToSPS(Fixture("g-first.p190"), base, types, false));
    EXPECT_EQ(types, "VSCETZGR");
    EXPECT_EQ(Bytes(dir.File("out.r01")), Bytes(Fixture("g-first.r01")));
    EXPECT_EQ(Bytes(dir.File("out.r02")), Bytes(Fixture("g-first.r02")));
    EXPECT_EQ(base, dir.File("out.r02"));

    // Without "G" and "R" in the list only the source positions are written, and without "E" the
    // EOF record ends nothing.
    std::string only = dir.File("only.p190");
    std::string source = "S";
    ASSERT_TRUE(Domain::SPS::ConvertP190ToSPS(Fixture("g-first.p190"), only, source, false));
    const std::string written = Bytes(dir.File("only.s01"));
    ASSERT_EQ(written.size(), 3u * 82);
    EXPECT_EQ(written.substr(82, 21), "S    301.00    101.00");
    EXPECT_EQ(written.substr(164, 21), "S    302.00    102.00");
    EXPECT_FALSE(std::filesystem::exists(dir.File("only.r01")));
}

TEST_F(SPSConversions, FilesThatCannotBeOpened) {
    std::string base = dir.File("x.p190");
    std::string types = "S";
    const std::string missing = dir.File("missing");
    const std::string unwritable = Fixture("sps21.s01") + "/out";
    EXPECT_FALSE(Domain::SPS::ConvertSPS21ToP190(missing, dir.File("a"), false));
    EXPECT_FALSE(Domain::SPS::ConvertSPS1ToP190(Fixture("sps21.s01"), unwritable, false));
    EXPECT_FALSE(Domain::SPS::ConvertSPS1ToSPS21(missing, dir.File("b"), false, 1, 4, 1, 4));
    EXPECT_FALSE(Domain::SPS::ConvertP190ToSPS(missing, base, types, false));
}

}  // namespace
