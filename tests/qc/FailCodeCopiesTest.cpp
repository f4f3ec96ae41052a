// Fail codes written into the point codes by precedence, one copy per SPS file.
#include "qc/FailCodeCopies.h"

#include "app/StringUtils.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Domain::SPS::TLineData;

// The copies read their lines again when they are written: these live to the end of the program.
const TLineData& OnePointLine(const std::string& path, const std::string& name, const char* code) {
    // A deque keeps references to its elements valid when more are added at the end; a vector
    // could move them and break the references returned earlier.
    static std::deque<TLineData> kept;
    TLineData& line = kept.emplace_back();
    line.name = name;
    line.filePath = path;
    // With category 1 the copy is named after the file path; the test of the crossline names sets
    // 2 and 3 instead.
    line.fileCategory = 1;
    line.recordType = 'R';
    Domain::SPS::point_struct p;
    p.recordType = 'R';
    p.pointCode = code;
    line.points.push_back(p);
    return line;
}

// The lines of the copy at path, by the names in its point records.
std::vector<std::string> CopyLines(const std::string& path) {
    // Reads a copy back as one string per point record, so a test can compare lines, their order
    // and their codes at once.
    std::vector<std::string> names;
    const std::string text = TestSupport::ReadFileBytes(path);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        const std::string record = text.substr(at, end - at);
        // Header records start with 'H' and are skipped. From a point record come the 16
        // characters after the record type, trimmed, and the two at position 26: name "1001" with
        // code "A1" gives "1001A1". A point record shorter than 26 characters would make substr
        // throw.
        if (!record.empty() && record[0] != 'H')
            names.push_back(Utils::Trim(record.substr(1, 16)) + record.substr(26, 2));
        // Without a closing line break, end is npos; at then goes to the end of the text and stops
        // the loop.
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return names;
}

TEST(FailCodeCopies, CodesByPrecedence) {
    struct PrecedenceCase {
        const char* label;
        std::vector<char> failCodes;
        const char* code;
        // The codes that each failed point found in place, in the order of failCodes.
        std::vector<char> replaced;
    };
    // The precedence is "KX", K being the stronger. X then K turns A1 into X1 and then K1, so the
    // old codes are A and X. K then X stops at K1, and X still records the K it met. Z is not in
    // the list and replaces K, giving Z1.
    const std::vector<PrecedenceCase> cases = {
        {"later code replaced by a stronger one", {'X', 'K'}, "K1", {'A', 'X'}},
        {"stronger code kept", {'K', 'X'}, "K1", {'A', 'K'}},
        {"code outside the precedence replaces any", {'K', 'Z'}, "Z1", {'A', 'K'}},
    };
    for (const PrecedenceCase& c : cases) {
        SCOPED_TRACE(c.label);
        TestSupport::TempDir dir;
        QC::FailCodeCopies copies(dir.Path().string(), "KX");
        std::vector<qc_results_struct> results(1);
        for (char code : c.failCodes) results[0].failed_points.push_back({0, code, 0});
        // Add works through iterators because it writes old_code back into the results; the codes
        // are read below before anything is written to disk.
        copies.Add(OnePointLine("/d/Swath12.s01", "1", "A1"), results.begin(), results.end(), {});
        std::vector<char> replaced;
        for (const failed_point_struct& p : results[0].failed_points) replaced.push_back(p.old_code);
        EXPECT_EQ(replaced, c.replaced);
        std::vector<std::string> errors;
        ASSERT_TRUE(copies.WriteAll(errors));
        const std::string text = TestSupport::ReadFileBytes(dir.File("Swath12.fail_codes.s01"));
        EXPECT_NE(text.find(c.code), std::string::npos) << text;
    }
}

TEST(FailCodeCopies, OneCopyPerFileWithDistinctCrosslineNames) {
    EXPECT_EQ(QC::FailCodeCopies::CopyName(OnePointLine("/d/Swath12.s01", "1", "A1")), "Swath12.fail_codes.s01");
    // A copy of the line rather than a reference, so that changing the category leaves the kept
    // line alone.
    TLineData crossline = OnePointLine("Virtual", "SXline-101", "A1");
    crossline.fileCategory = 2;
    // Categories 2 and 3 take a fixed name for source and receiver lines, without an extension.
    // The name does not depend on the path "Virtual" or on the line.
    EXPECT_EQ(QC::FailCodeCopies::CopyName(crossline), "Crossline_Source.fail_codes");
    crossline.fileCategory = 3;
    EXPECT_EQ(QC::FailCodeCopies::CopyName(crossline), "Crossline_Receiver.fail_codes");

    TestSupport::TempDir dir;
    QC::FailCodeCopies copies(dir.Path().string(), "K");
    // One result without failed points: the lines are written with their codes unchanged.
    std::vector<qc_results_struct> none(1);
    copies.Add(OnePointLine("/d/Swath12.s01", "1001", "A1"), none.begin(), none.end(), {"H26 block"});
    // Brings the same header block a second time. The check below expects "H26 Written by " right
    // after the first block, so the block is not repeated there.
    copies.Add(OnePointLine("/d/Swath12.s01", "1002", "A1"), none.begin(), none.end(), {"H26 block"});
    std::vector<std::string> errors;
    ASSERT_TRUE(copies.WriteAll(errors));
    const std::string text = TestSupport::ReadFileBytes(dir.File("Swath12.fail_codes.s01"));
    EXPECT_EQ(text.rfind("H26 block\r\nH26 Written by ", 0), 0u) << text;
    // Both lines are in the one copy.
    EXPECT_EQ(CopyLines(dir.File("Swath12.fail_codes.s01")), (std::vector<std::string>{"1001A1", "1002A1"}));

    // A plain file stands where the folder's parent would have to be, so the folder cannot be
    // created and the write has to fail.
    TestSupport::WriteFileBytes(dir.File("plain"), "x");
    QC::FailCodeCopies unwritable(dir.File("plain/folder"), "K");
    unwritable.Add(OnePointLine("/d/Swath12.s01", "1001", "A1"), none.begin(), none.end(), {});
    errors.clear();
    EXPECT_FALSE(unwritable.WriteAll(errors));
    EXPECT_EQ(errors.size(), 1u);
}

TEST(FailCodeCopies, FilesOfOneNameInTwoFoldersKeepCopiesOfTheirOwn) {
    TestSupport::TempDir dir;
    // A path longer than a header record is carried over several.
    const std::string longer = "/" + std::string(90, 'd') + "/Swath1.s01";
    std::vector<qc_results_struct> none(1);
    {
        // Lives only in this block, so the later run starts with a new object that knows the
        // copies only from what is on disk.
        QC::FailCodeCopies copies(dir.Path().string(), "K");
        copies.Add(OnePointLine("/d1/Swath1.s01", "1001", "A1"), none.begin(), none.end(), {});
        copies.Add(OnePointLine(longer, "2001", "B1"), none.begin(), none.end(), {});
        std::vector<std::string> errors;
        ASSERT_TRUE(copies.WriteAll(errors)) << errors.front();
    }
    EXPECT_EQ(CopyLines(dir.File("Swath1.fail_codes.s01")), std::vector<std::string>{"1001A1"});
    EXPECT_EQ(CopyLines(dir.File("Swath1.fail_codes_2.s01")), std::vector<std::string>{"2001B1"});
    const std::string second = TestSupport::ReadFileBytes(dir.File("Swath1.fail_codes_2.s01"));
    // The path has 102 characters. "H26 SPS file: " takes 14 of the 80 columns of a record, which
    // leaves 66 for the path; the other 36 go into the "SPS file+" record.
    EXPECT_NE(second.find("\r\nH26 SPS file: " + longer.substr(0, 66) + "\r\nH26 SPS file+ " + longer.substr(66) +
                          "\r\n"),
              std::string::npos)
        << second;

    // A later run over the second file alone finds its copy again.
    QC::FailCodeCopies copies(dir.Path().string(), "K");
    std::vector<qc_results_struct> failed(1);
    failed[0].failed_points.push_back({0, 'K', 0});
    // The path in the header tells which copy belongs to this file. Going by name alone, the run
    // would take Swath1.fail_codes.s01, the copy of the other file.
    copies.Add(OnePointLine(longer, "2001", "B1"), failed.begin(), failed.end(), {});
    std::vector<std::string> errors;
    ASSERT_TRUE(copies.WriteAll(errors));
    EXPECT_EQ(CopyLines(dir.File("Swath1.fail_codes.s01")), std::vector<std::string>{"1001A1"});
    EXPECT_EQ(CopyLines(dir.File("Swath1.fail_codes_2.s01")), std::vector<std::string>{"2001K1"});
}

TEST(FailCodeCopies, ARunOverSomeLinesKeepsTheOtherLinesOfTheCopy) {
    TestSupport::TempDir dir;
    std::vector<qc_results_struct> none(1);
    {
        QC::FailCodeCopies copies(dir.Path().string(), "K");
        for (const char* name : {"1001", "1002", "1003"})
            copies.Add(OnePointLine("/d/Swath1.s01", name, "A1"), none.begin(), none.end(), {});
        std::vector<std::string> errors;
        ASSERT_TRUE(copies.WriteAll(errors));
    }
    QC::FailCodeCopies copies(dir.Path().string(), "K");
    std::vector<qc_results_struct> failed(1);
    failed[0].failed_points.push_back({0, 'K', 0});
    copies.Add(OnePointLine("/d/Swath1.s01", "1002", "A1"), failed.begin(), failed.end(), {});
    copies.Add(OnePointLine("/d/Swath1.s01", "1004", "A1"), none.begin(), none.end(), {});
    std::vector<std::string> errors;
    ASSERT_TRUE(copies.WriteAll(errors));
    EXPECT_EQ(CopyLines(dir.File("Swath1.fail_codes.s01")),
              (std::vector<std::string>{"1001A1", "1002K1", "1003A1", "1004A1"}));

    // A copy that cannot be read is not replaced by a copy of fewer lines.
    const std::string damaged = "H26 SPS file: /d/Swath1.s01\r\nnot an SPS file\r\n";
    // The header names the source file, so this counts as its copy, but the records below cannot
    // be read. The run must report one error and leave the bytes as they are.
    TestSupport::WriteFileBytes(dir.File("Swath1.fail_codes.s01"), damaged);
    QC::FailCodeCopies again(dir.Path().string(), "K");
    again.Add(OnePointLine("/d/Swath1.s01", "1002", "A1"), none.begin(), none.end(), {});
    errors.clear();
    EXPECT_FALSE(again.WriteAll(errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("Swath1.fail_codes.s01")), damaged);

    // A file that is no copy is the user's: left as it is, the copy goes under the next name.
    TestSupport::WriteFileBytes(dir.File("Swath1.fail_codes.s01"), "not an SPS file\r\n");
    QC::FailCodeCopies beside(dir.Path().string(), "K");
    beside.Add(OnePointLine("/d/Swath1.s01", "1002", "A1"), none.begin(), none.end(), {});
    errors.clear();
    EXPECT_TRUE(beside.WriteAll(errors));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("Swath1.fail_codes.s01")), "not an SPS file\r\n");
    EXPECT_EQ(CopyLines(dir.File("Swath1.fail_codes_2.s01")), (std::vector<std::string>{"1002A1"}));
}

// A revision 2.1 file of text-named lines (line number 0 each), whose copy an older run wrote with
// every line as "0.00", so that it read back as one line of all their records: the next run writes
// the lines apart under their names and leaves nothing of the merged line.
TEST(FailCodeCopies, ACopyWhoseLinesAnOlderRunMergedIsMadeWhole) {
    TestSupport::TempDir dir;
    const std::string h00 = "H00 SPS format version num.     SPS 2.1;";
    Domain::SPS::TFileData owner;
    owner.revision = Domain::SPS::Revision21;
    owner.fullPath = "/d/Swath1.r01";
    owner.headerLines = {h00};
    for (const char* name : {"L1", "L2"}) {
        TLineData& line = owner.lines.emplace_back(OnePointLine(owner.fullPath, name, "A1"));
        // Points at the owner and not into its vector of lines, so it stays right when the vector
        // grows in the next round.
        line.owner = &owner;
    }
    {
        Domain::SPS::TFileData merged = owner.EmptyCopy();
        TLineData line = OnePointLine(owner.fullPath, "0.00", "A1");
        // Gives the merged line two records, one for each of L1 and L2. Passing an element of the
        // vector to its own push_back is allowed by the standard, even when the vector has to
        // grow.
        line.points.push_back(line.points.front());
        merged.lines = {line};
        // The "H26 SPS file: " record makes the next run take this file for the copy of the
        // owner's path and not for a file of the user.
        std::vector<std::string> headers = {h00, "H26 SPS file: " + owner.fullPath};
        ASSERT_TRUE(merged.Write(dir.File("Swath1.fail_codes.r01"), true, headers));
    }
    QC::FailCodeCopies copies(dir.Path().string(), "K");
    std::vector<qc_results_struct> none(1);
    // Starts only when owner.lines is complete, because the copies read these lines again in
    // WriteAll and they must not move in between.
    for (const TLineData& line : owner.lines) copies.Add(line, none.begin(), none.end(), {});
    std::vector<std::string> errors;
    ASSERT_TRUE(copies.WriteAll(errors)) << errors.front();
    std::vector<std::string> labels;
    const std::string text = TestSupport::ReadFileBytes(dir.File("Swath1.fail_codes.r01"));
    // Steps from record to record and counts on each ending with "\r\n", so that the last step
    // lands on the end of the text.
    for (std::size_t at = 0; at < text.size(); at = text.find("\r\n", at) + 2)
        if (text[at] == 'R') labels.push_back(text.substr(at + 1, 10));
    // The names stand right-aligned in ten columns. Two labels and no "0.00" among them show that
    // nothing of the merged line is left.
    EXPECT_EQ(labels, (std::vector<std::string>{"        L1", "        L2"}));
}

TEST(FailCodeCopies, NoFolderWritesNothing) {
    QC::FailCodeCopies copies("", "K");
    std::vector<qc_results_struct> none(1);
    copies.Add(OnePointLine("/d/Swath1.s01", "1001", "A1"), none.begin(), none.end(), {});
    std::vector<std::string> errors;
    EXPECT_FALSE(copies.WriteAll(errors));
    EXPECT_EQ(errors, std::vector<std::string>{
                          "Cannot write the fail-code copies: the QC category has no fail-code SPS folder"});
    // With an empty folder the name alone would be a path in the working directory, so this checks
    // that no copy was dropped there.
    EXPECT_FALSE(std::filesystem::exists("Swath1.fail_codes.s01"));
}

}  // namespace
