/*
 * Runs SplitSPSFiles on fixtures copied into scratch folders and checks the pieces it leaves
 * beside the input, in a folder named after the input's stem plus _lines. Expected pieces are put
 * together from the fixture's own lines: FixtureLines strips the line ends and Piece puts CR LF
 * back, so whole files can be compared byte for byte. The tests go through three split modes, a
 * second run on the same input, line names unfit for file names, and pieces or folders that cannot
 * be made.
 */
#include "main/UtilSplit.h"

#include <cerrno>
#include <cstring>

#include "UtilTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
using namespace MainUtil;
using UtilTest::Bytes;

// Lines of a fixture without their line ends.
std::vector<std::string> FixtureLines(const std::string& name) {
    std::vector<std::string> lines;
    std::string all = Bytes(UtilTest::Fixture(name)), line;
    // A line is stored only when its line feed arrives, so text after the last line feed is left
    // out.
    for (char c : all) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

// The bytes a piece must hold: the given lines of the fixture, each with CR LF.
std::string Piece(const std::vector<std::string>& lines, std::initializer_list<int> which) {
    std::string bytes;
    // The index is not range-checked; the cases below go up to 5, so the fixture must give at
    // least six lines.
    for (int i : which) bytes += lines[static_cast<std::size_t>(i)] + "\r\n";
    return bytes;
}

TEST(UtilSplit, EachModeWritesItsPiecesWithTheHeaderFirst) {
    const auto lines = FixtureLines("split.s01");  // 0, 1 header; 2 to 5 records
    struct Case {
        int mode;
        std::map<std::string, std::string> pieces;
    };
    const Case cases[] = {
        // A new piece at every change of line.
        {SPLIT_BY_LINE_NAME,
         {{"5001.00.0.s01", Piece(lines, {0, 1, 2, 3})}, {"5002.00.0.s01", Piece(lines, {0, 1, 4})},
          {"5001.00.1.s01", Piece(lines, {0, 1, 5})}}},
        // One piece per value, whatever the order of the records.
        {SPLIT_BY_POINT_INDEX, {{"split.1.s01", Piece(lines, {0, 1, 2, 4, 5})}, {"split.2.s01", Piece(lines, {0, 1, 3})}}},
        {SPLIT_BY_POINT_CODE, {{"split.E1.s01", Piece(lines, {0, 1, 2, 3, 5})}, {"split.A .s01", Piece(lines, {0, 1, 4})}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A folder of its own for each mode, or the list of names below would also find the pieces
        // of the mode before.
        TestSupport::TempDir dir;
        const std::string input = UtilTest::CopyFixture(dir, "split.s01");
        const SplitRunResult result = SplitSPSFiles(c.mode, {input}, nullptr, nullptr, nullptr);
        EXPECT_TRUE(result.Errors.empty());
        EXPECT_EQ(result.Processed, 1);
        const fs::path folder = dir.Path() / "split_lines";
        std::vector<std::string> names;
        for (const auto& [name, bytes] : c.pieces) {
            names.push_back(name);
            EXPECT_EQ(Bytes(folder / name), bytes) << name;
        }
        std::sort(names.begin(), names.end());
        // The byte checks cannot notice an extra piece; comparing the full list of names does.
        EXPECT_EQ(UtilTest::FileNames(folder), names);
    }
}

// Both names and bytes are compared: appending to an old piece would change its bytes, and
// numbering a new one would add a name.
TEST(UtilSplit, ARerunByIndexOrCodeReplacesItsPieces) {
    for (int mode : {SPLIT_BY_POINT_INDEX, SPLIT_BY_POINT_CODE}) {
        TestSupport::TempDir dir;
        const std::string input = UtilTest::CopyFixture(dir, "split.s01");
        SplitSPSFiles(mode, {input}, nullptr, nullptr, nullptr);
        std::map<std::string, std::string> first;
        for (const std::string& name : UtilTest::FileNames(dir.Path() / "split_lines"))
            first[name] = Bytes(dir.Path() / "split_lines" / name);
        SplitSPSFiles(mode, {input}, nullptr, nullptr, nullptr);
        std::map<std::string, std::string> second;
        for (const std::string& name : UtilTest::FileNames(dir.Path() / "split_lines"))
            second[name] = Bytes(dir.Path() / "split_lines" / name);
        EXPECT_EQ(first, second) << mode;
    }
}

TEST(UtilSplit, HostileLineNamesStayInsideThePieceFolder) {
    TestSupport::TempDir dir;
    // The input sits one level down, so a piece that climbed out of the survey folder would still
    // land in the scratch folder, where the last listing shows it.
    const fs::path survey = dir.Path() / "survey";
    fs::create_directories(survey);
    const std::string input = (survey / "hostile.s01").string();
    fs::copy_file(UtilTest::Fixture("hostile.s01"), input);
    const SplitRunResult result = SplitSPSFiles(SPLIT_BY_LINE_NAME, {input}, nullptr, nullptr, nullptr);
    EXPECT_TRUE(result.Errors.empty());
    EXPECT_EQ(UtilTest::FileNames(survey / "hostile_lines"),
              (std::vector<std::string>{"__.0.s01", "___evil.0.s01", "a_b.0.s01", "c_d.0.s01", "x_______y.0.s01"}));
    // Nothing beside the input or above its folder.
    EXPECT_EQ(UtilTest::FileNames(survey), (std::vector<std::string>{"hostile.s01", "hostile_lines"}));
    EXPECT_EQ(UtilTest::FileNames(dir.Path()), std::vector<std::string>{"survey"});
    // A plain name must come through unchanged, so the replacing of characters does not touch
    // ordinary line names.
    EXPECT_EQ(SafeNamePart("A12"), "A12");
}

TEST(UtilSplit, APieceThatCannotBeMadeIsNamedAndTheOthersAreWritten) {
    TestSupport::TempDir dir;
    const std::string input = UtilTest::CopyFixture(dir, "split.s01");
    // The x made below keeps split.2.s01 from being empty, so it can neither be opened as a file
    // nor dropped by a simple remove.
    fs::create_directories(dir.Path() / "split_lines");
    // A folder where the piece of index 2 would go.
    fs::create_directories(dir.Path() / "split_lines" / "split.2.s01" / "x");
    const SplitRunResult result = SplitSPSFiles(SPLIT_BY_POINT_INDEX, {input}, nullptr, nullptr, nullptr);
    ASSERT_FALSE(result.Errors.empty());
    EXPECT_NE(result.Errors[0].find("split.2.s01"), std::string::npos);
    // One failed piece is enough to count the input as not processed, though split.1.s01 was
    // written.
    EXPECT_EQ(result.NotProcessed, 1);
    EXPECT_TRUE(fs::is_regular_file(dir.Path() / "split_lines" / "split.1.s01"));

    // A file where the piece folder goes: the folder is named in full, with the reason.
    TestSupport::TempDir other;
    const std::string again = UtilTest::CopyFixture(other, "split.s01");
    TestSupport::WriteFileBytes(other.Path() / "split_lines", "x");
    const SplitRunResult blocked = SplitSPSFiles(SPLIT_BY_POINT_INDEX, {again}, nullptr, nullptr, nullptr);
    ASSERT_FALSE(blocked.Errors.empty());
    // The reason is taken from strerror, so the test does not depend on one platform's wording of
    // the error.
    EXPECT_EQ(blocked.Errors[0], "Cannot create folder " + (other.Path() / "split_lines").string() + ": " +
                                     std::strerror(ENOTDIR));
}

}  // namespace
