/*
 * Converts copies of fixture files between SPS revisions and P1/90 and compares the results with
 * stored ones byte by byte. ConvertFiles handles a list of files in one run, asking for a revision
 * only where a file does not tell its own. The batch for revision 1.0 goes in steps:
 * SettleRev2Files fixes each file's revision and record types, NeededPositions tells which line
 * number positions are needed, and ConvertSPS10Batch converts and reports. Output names derive
 * from the input names, so the tests choose the copies' names to steer what is written where.
 */
#include "main/UtilConvert.h"

#include "UtilTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace MainUtil;
using UtilTest::Bytes;

fs::path Conversions(const std::string& name) { return TestSupport::FixturesDir() / "domain" / "conversions" / name; }

// Copies a fixture under a name of the test's choosing. The copy throws if the target exists, so
// each name can be used once per folder.
std::string CopyConversion(const TestSupport::TempDir& dir, const std::string& name, const std::string& as) {
    const fs::path target = dir.Path() / as;
    fs::copy_file(Conversions(name), target);
    return target.string();
}

// The shapefile name is added to the full input name, while P1/90 and SPS names replace only the
// last extension, keeping "D.v2". The revision 2 name puts "_Rev2." before the extension with its
// own dot, hence the two dots, and ends in a dot when there is no extension.
TEST(UtilConvert, OutputNamesFollowTheInput) {
    EXPECT_EQ(ShapefileOutputName("/s/D.s01"), "/s/D.s01.shp");
    EXPECT_EQ(P190OutputName("/s/D.s01"), "/s/D.P190");
    EXPECT_EQ(P190ToSPSOutputs("/s/D.v2.p190"), (std::vector<std::string>{"/s/D.v2.s01", "/s/D.v2.r01", "/s/D.v2.r02"}));
    EXPECT_EQ(Rev2OutputName("/s/LINE7.s01"), "/s/LINE7_Rev2..s01");
    EXPECT_EQ(Rev2OutputName("/s/LINE7"), "/s/LINE7_Rev2.");
}

TEST(UtilConvert, SpsToP190TakesEachFilesRevision) {
    TestSupport::TempDir dir;
    const std::string rev21 = CopyConversion(dir, "sps21.s01", "a.s01");
    const std::string rev10 = CopyConversion(dir, "sps1.x01", "b.s01");
    // No asker is given: both files tell their revision themselves, and one run may mix them.
    const RunResult result = ConvertFiles(CONVERT_SPS_TO_P190, {rev21, rev10}, "", nullptr, nullptr, nullptr);
    EXPECT_EQ(result.Processed, 2);
    EXPECT_TRUE(result.Errors.empty());
    EXPECT_EQ(Bytes(dir.Path() / "a.P190"), Bytes(Conversions("sps21.p190")));
    EXPECT_EQ(Bytes(dir.Path() / "b.P190"), Bytes(Conversions("sps1.p190")));
}

TEST(UtilConvert, RevisionQuestionIsAskedOnceWhenRememberedAndACancelStopsTheRun) {
    TestSupport::TempDir dir;
    // Without its "H00" record a revision 1.0 file does not tell its revision.
    std::string bytes = Bytes(Conversions("sps1.x01"));
    // Drops the first line, up to and including its line feed.
    bytes.erase(0, bytes.find('\n') + 1);
    std::vector<std::string> files;
    for (const char* name : {"1.s01", "2.s01", "3.s01"}) {
        TestSupport::WriteFileBytes(dir.Path() / name, bytes);
        files.push_back((dir.Path() / name).string());
    }
    std::vector<std::string> asked;
    // The returned number settles the file asked about; setting remembered settles the files after
    // it too, so only the first of the three is asked.
    const RevisionAsker remember = [&](const std::string& name, int& remembered) {
        asked.push_back(name);
        remembered = 1;
        return 1;
    };
    RunResult result = ConvertFiles(CONVERT_SPS_TO_P190, files, "", remember, nullptr, nullptr);
    EXPECT_EQ(asked, std::vector<std::string>{files[0]});
    EXPECT_EQ(result.Processed, 3);

    asked.clear();
    // Leaves remembered alone, so each file is asked. The name is added before the count is looked
    // at: the first two calls see 1 and 2 and answer, the third sees 3 and cancels.
    const RevisionAsker cancelThird = [&](const std::string& name, int&) {
        asked.push_back(name);
        return asked.size() < 3 ? 1 : -1;
    };
    // The first run made all three outputs. They have to go, or the third would still be there
    // after the cancelled run.
    for (const auto& f : files) fs::remove(P190OutputName(f));
    result = ConvertFiles(CONVERT_SPS_TO_P190, files, "", cancelThird, nullptr, nullptr);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(result.Processed, 2);
    EXPECT_TRUE(fs::exists(P190OutputName(files[1])));
    EXPECT_FALSE(fs::exists(P190OutputName(files[2])));
}

// clash.r01 would give clash.s01, clash.r01 and clash.r02, the second being the input itself. The
// whole file is refused, so not even clash.r02 appears, and the run goes on to the next file.
TEST(UtilConvert, P190ToSpsNeverWritesOverItsOwnInput) {
    TestSupport::TempDir dir;
    const std::string plain = CopyConversion(dir, "g-first.p190", "g-first.p190");
    // A P1/90 file named like the receiver file its conversion makes.
    const std::string clash = CopyConversion(dir, "g-first.p190", "clash.r01");
    const RunResult result = ConvertFiles(CONVERT_P190_TO_SPS, {clash, plain}, "VSCETZGR", nullptr, nullptr, nullptr);
    EXPECT_EQ(result.Processed, 1);
    EXPECT_EQ(result.NotProcessed, 1);
    ASSERT_EQ(result.Errors.size(), 1u);
    EXPECT_NE(result.Errors[0].find(clash), std::string::npos);
    EXPECT_EQ(Bytes(clash), Bytes(Conversions("g-first.p190")));
    EXPECT_FALSE(fs::exists(dir.Path() / "clash.r02"));
    EXPECT_EQ(Bytes(dir.Path() / "g-first.r01"), Bytes(Conversions("g-first.r01")));
    EXPECT_EQ(Bytes(dir.Path() / "g-first.r02"), Bytes(Conversions("g-first.r02")));
}

// The comma is required, blanks around the numbers are ignored, and a missing start reads as 0.
TEST(UtilConvert, LineNumberPositionIsStartCommaLength) {
    struct Case {
        const char* text;
        bool ok;
        int start, length;
    };
    for (const Case& c : {Case{"3,8", true, 3, 8}, Case{"1,10", true, 1, 10}, Case{" 2 , 4", true, 2, 4},
                          Case{",5", true, 0, 5}, Case{"7", false, 0, 0}, Case{"", false, 0, 0}}) {
        int start = 0, length = 0;
        EXPECT_EQ(ParseLineNumberPosition(c.text, start, length), c.ok) << c.text;
        // The numbers are compared only after a successful parse.
        if (c.ok) {
            EXPECT_EQ(std::make_pair(start, length), std::make_pair(c.start, c.length)) << c.text;
        }
    }
}

TEST(UtilConvert, Sps10BatchConvertsRevision10AndReportsEveryFile) {
    TestSupport::TempDir dir;
    const std::string rev10 = CopyConversion(dir, "sps1.x01", "D.x01");
    const std::string rev21 = CopyConversion(dir, "sps21.s01", "A-rather-long-file-name-of-a-revision-2.1-survey-line.s01");
    std::vector<Rev2File> files;
    ASSERT_TRUE(SettleRev2Files({rev10, rev21}, nullptr, files));
    bool source = false, receiver = false;
    NeededPositions(files, source, receiver);
    // Its first data record is a source record, but it holds receivers too.
    EXPECT_TRUE(source && receiver);
    EXPECT_EQ(files[0].Types, "SRX");
    // The needs of all files in the list are joined: one with sources and one with receivers need
    // both positions.
    NeededPositions({{"s", 1, 'S', "S"}, {"r", 2, 'R', "R"}}, source, receiver);
    EXPECT_TRUE(source && receiver);
    // Both flags are set afresh by each call: receiver was true before and comes back false.
    NeededPositions({{"s", 1, 'S', "S"}}, source, receiver);
    EXPECT_TRUE(source && !receiver);
    NeededPositions({{"x", 2, 'X', ""}}, source, receiver);
    EXPECT_TRUE(source && receiver);  // a relation file needs both
    std::vector<std::string> report;
    const RunResult result = ConvertSPS10Batch(files, {2, 4, 3, 3}, report, nullptr, nullptr);
    // The revision 2.1 file is not converted, yet it gets its line in the report.
    EXPECT_EQ(result.Processed, 1);
    EXPECT_EQ(Bytes(dir.Path() / "D_Rev2..x01"), Bytes(Conversions("sps1.sps21")));
    EXPECT_FALSE(fs::exists(Rev2OutputName(rev21)));
    ASSERT_EQ(report.size(), 2u);
    // Names are padded to 48 columns so that the results line up. The other name has 53 characters
    // and is written in full, losing only its last extension although it holds another dot.
    EXPECT_EQ(report[0], "D" + std::string(47, ' ') + " OK");
    EXPECT_EQ(report[1], "A-rather-long-file-name-of-a-revision-2.1-survey-line NOT PROCESSED (format rev. 2.1)");

    // A cancelled question ends the batch before anything is written.
    std::string bytes = Bytes(Conversions("sps1.x01"));
    bytes.erase(0, bytes.find('\n') + 1);
    TestSupport::WriteFileBytes(dir.Path() / "unknown.s01", bytes);
    // The first file still has its "H00" record, so the question concerns only the second; -1 is
    // the cancel.
    EXPECT_FALSE(SettleRev2Files({rev10, (dir.Path() / "unknown.s01").string()},
                                 [](const std::string&, int&) { return -1; }, files));
}

}  // namespace
