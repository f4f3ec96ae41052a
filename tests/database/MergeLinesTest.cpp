/*
 * Takes lines of the same number from two loaded source files through the whole merge, from
 * finding them to writing one file. CollectLineGroups forms groups of references to lines in the
 * store, MergeGrid loads a group with one column for each of its lines, and WriteMergedLine writes
 * what is left in the grid. Duplicates have to be removed or given another index in between, or
 * the write is refused. The references are file and line positions, so a group is good only while
 * the store keeps the lines it was formed from.
 */
#include "database/MergeLines.h"
#include "domain/SPSFileData.h"
#include "tests/database/DatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Database;
namespace fs = std::filesystem;

// The demo with a second source file that holds shots 116 to 125 of line 5001, five of them again.
struct TwoSourceFiles : DatabaseTest::LoadedDemo {
    // The copied line has shots 101 to 120. Dropping the first ten leaves 111 to 120, and adding 5
    // makes them 116 to 125, so 116 to 120 are in both files.
    TwoSourceFiles() {
        Domain::SPS::TFileData& second = state.SFileData[1];
        second = Sources();
        second.name = "Second.s01";
        second.fullPath = (sps / "Second.s01").string();
        second.headerLines = {"H26 second file"};
        second.lines.resize(1);
        auto& points = second.lines[0].points;
        points.erase(points.begin(), points.begin() + 10);
        for (auto& p : points) p.pointNumber += 5;
        // The lines came over as copies of the first file's, so they are pointed at the file that
        // now holds them.
        for (auto& l : second.lines) l.owner = &second;
        // The files in use are counted apart from the array itself, so the count has to take in
        // the second one.
        state.LoadedFileCount[0] = 2;
    }
    // The last argument is the list of selected lines. It can stay empty here because allSources
    // takes the lines without a selection.
    std::vector<MergeGroup> AllSourceGroups() {
        MergeOptions options;
        options.allSources = true;
        return CollectLineGroups(state, options, {});
    }
};

// The first file has three lines and the second one, and just 5001 is in both. The other numbers
// stand alone and make no group.
TEST(MergeLines, GroupsLinesOfOneNumberAcrossFiles) {
    TwoSourceFiles demo;
    MergeOptions options;
    options.allSources = true;
    const auto groups = CollectLineGroups(demo.state, options, {});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].caption, "S5001");
    ASSERT_EQ(groups[0].lines.size(), 2u);
    EXPECT_EQ(groups[0].lines[0].file, 0);
    EXPECT_EQ(groups[0].lines[1].file, 1);

    // Only selected lines: one of the two is not enough for a group.
    options.allSources = false;
    // In a selection the middle number is the file and the last one the line, so {0, 1, 0} is the
    // first line of the second file.
    options.selectedLines = true;
    EXPECT_TRUE(CollectLineGroups(demo.state, options, {{0, 0, 0}}).empty());
    EXPECT_EQ(CollectLineGroups(demo.state, options, {{0, 0, 0}, {0, 1, 0}}).size(), 1u);
}

// Groups in the order of their first lines, each line in the order of files and lines, a line
// number held only once in no group.
TEST(MergeLines, GroupsInTheOrderOfTheirFirstLines) {
    TwoSourceFiles demo;
    Domain::SPS::TFileData& second = demo.state.SFileData[1];
    second.lines = demo.Sources().lines;
    ASSERT_EQ(second.lines.size(), 3u);
    std::swap(second.lines[0], second.lines[2]);
    second.lines[1].lineNumber = 6000;
    second.lines.push_back(second.lines[2]);
    for (auto& l : second.lines) l.owner = &second;
    const auto groups = demo.AllSourceGroups();
    std::vector<std::string> texts;
    for (const MergeGroup& g : groups) {
        std::string text = g.caption;
        for (const MergeLineRef& ref : g.lines) text += " " + std::to_string(ref.file) + "/" + std::to_string(ref.line);
        texts.push_back(text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"S5001 0/0 1/2 1/3", "S5003 0/2 1/0"}));
}

// Each text is made and then parsed back. An index of -1 gives two dashes in a row, 1001--1-A1,
// and the parser has to read the second one as a sign. Without codes the parsed code comes back
// empty.
TEST(MergeLines, PointTexts) {
    const struct {
        double number;
        int index;
        const char* code;
        bool codes;
        const char* text;
    } cases[] = {{1001, 1, "A2", false, "1001-1"}, {101.5, 2, "A2", false, "101.5-2"}, {1001, 1, "A2", true, "1001-1-A2"},
                 {1001, -1, "A1", true, "1001--1-A1"}};
    for (const auto& c : cases) {
        EXPECT_EQ(PointText(c.number, c.index, c.code, c.codes), c.text);
        double number = 0;
        int index = 0;
        std::string code;
        ASSERT_TRUE(ParsePointText(c.text, c.codes, number, index, code)) << c.text;
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(code, c.codes ? c.code : "");
    }
    EXPECT_EQ(MergedFileName(1234, 'S'), "1234_MERGED.S01");
    EXPECT_EQ(MergedFileName(201.5, 'R'), "201.5_MERGED.R01");
}

// The 20 shots of the first file and the 10 of the second share five numbers, which leaves 25
// rows. A shared number stands in one row with a cell in both columns, and FindDuplicate gives
// that row and the two columns.
TEST(MergeLines, GridEditing) {
    TwoSourceFiles demo;
    MergeOptions options;
    options.allSources = true;
    const auto groups = CollectLineGroups(demo.state, options, {});
    MergeGrid grid;
    ASSERT_TRUE(grid.Load(demo.state, groups[0], true));
    EXPECT_EQ(grid.Columns(), 2);
    EXPECT_EQ(grid.Rows(), 25);  // 101 to 125
    EXPECT_EQ(grid.FileCaption(1), "Second.s01");
    int row = -1, a = -1, b = -1;
    ASSERT_TRUE(grid.FindDuplicate(row, a, b));
    EXPECT_EQ(grid.Cell(row, 0), "116-1-E1");
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);

    // The four numbers are the two corners of a block of cells, row before column, and here the
    // block is a single cell. The row stays where it is when its text changes.
    grid.ChangeIndex(row, 1, row, 1, +1);
    EXPECT_EQ(grid.Cell(row, 1), "116-2-E1");
    // An index of 1 is the lowest the grid steps down to, so this call changes nothing.
    grid.ChangeIndex(row, 0, row, 0, -1);
    EXPECT_EQ(grid.Cell(row, 0), "116-1-E1");
    // Codes are held at two characters: B is padded with a blank and XYZ is cut to XY.
    grid.SetCode(row, 1, row, 1, "B");
    EXPECT_EQ(grid.Cell(row, 1), "116-2-B ");
    grid.SetCode(row, 1, row, 1, "XYZ");
    EXPECT_EQ(grid.Cell(row, 1), "116-2-XY");
}

// A merged line of the two files: one line, the first file's header, every point once.
TEST(MergeLines, WritesOneLineWithTheFirstFilesHeader) {
    TwoSourceFiles demo;
    MergeOptions options;
    options.allSources = true;
    const auto groups = CollectLineGroups(demo.state, options, {});
    MergeGrid grid;
    ASSERT_TRUE(grid.Load(demo.state, groups[0], false));
    const fs::path target = demo.sps / MergedFileName(5001, 'S');
    std::string problem;
    // Shots 116 to 120 are still in both columns. The write is refused before the target is
    // created, so a failed merge leaves no file behind.
    EXPECT_FALSE(WriteMergedLine(demo.state, groups[0], grid, target, false, problem));
    EXPECT_EQ(problem, "Duplicate found");
    EXPECT_FALSE(fs::exists(target));

    // The overlap taken from the first file only.
    for (int r = 0; r < grid.Rows(); ++r)
        if (!grid.Cell(r, 0).empty() && grid.Cell(r, 0) == grid.Cell(r, 1)) grid.Delete(r, 1, r, 1);
    // With the second column's copy of the overlap gone, 101 to 120 come from the first file and
    // 121 to 125 from the second.
    ASSERT_TRUE(WriteMergedLine(demo.state, groups[0], grid, target, false, problem)) << problem;

    Domain::SPS::TFileData back;
    ASSERT_TRUE(DatabaseTest::ReadSPS('S', target, back));
    ASSERT_EQ(back.lines.size(), 1u);
    EXPECT_EQ(back.lines[0].name, demo.Sources().lines[0].name);
    // A set keeps a number once, so its size equals the number of points only if none is repeated.
    std::set<double> numbers;
    for (const auto& p : back.lines[0].points) numbers.insert(p.pointNumber);
    EXPECT_EQ(numbers.size(), back.lines[0].points.size()) << "no duplicate records";
    EXPECT_EQ(numbers.size(), 25u);
    EXPECT_EQ(back.headerLines, demo.Sources().headerLines);

    // An existing file is replaced only when the user agreed.
    const std::string written = TestSupport::ReadFileBytes(target);
    // The grid now differs from what was written. Had the refused write touched the file, the
    // bytes compared below would differ too.
    grid.Delete(0, 0, 0, 0);
    EXPECT_FALSE(WriteMergedLine(demo.state, groups[0], grid, target, false, problem));
    EXPECT_NE(problem.find("already exists"), std::string::npos);
    EXPECT_EQ(TestSupport::ReadFileBytes(target), written);
    EXPECT_TRUE(WriteMergedLine(demo.state, groups[0], grid, target, true, problem));
}

// A number the line holds twice, under two indexes: each row takes the point of its own text.
TEST(MergeLines, MergedLineTakesThePointOfEachRow) {
    TwoSourceFiles demo;
    auto& points = demo.state.SFileData[1].lines[0].points;
    // A copy with index 2 and an easting 7 higher goes to the end of the line. A search by number
    // alone would find the same point for both rows and give one easting twice.
    Domain::SPS::point_struct again = points[0];
    again.pointIndex = 2;
    again.easting += 7;
    points.push_back(again);
    const auto groups = demo.AllSourceGroups();
    MergeGrid grid;
    ASSERT_TRUE(grid.Load(demo.state, groups[0], false));
    // Empties the whole first column, so the merged line is built from the second file alone and
    // its 116 has no duplicate left.
    grid.Delete(0, 0, grid.Rows() - 1, 0);
    Domain::SPS::TLineData merged;
    ASSERT_TRUE(grid.BuildMergedLine(demo.state, groups[0], merged));
    std::vector<std::pair<int, double>> twice;
    for (const auto& p : merged.points)
        if (p.pointNumber == again.pointNumber) twice.emplace_back(p.pointIndex, p.easting);
    EXPECT_EQ(twice, (std::vector<std::pair<int, double>>{{1, points[0].easting}, {2, again.easting}}));
}

// Paths longer than any old limit are used as they stand.
TEST(MergeLines, LongPathIsNotCut) {
    TwoSourceFiles demo;
    const auto groups = demo.AllSourceGroups();
    MergeGrid grid;
    ASSERT_TRUE(grid.Load(demo.state, groups[0], false));
    grid.Delete(0, 1, grid.Rows() - 1, 1);
    fs::path folder = demo.dir.Path();
    // Four folder names of 80 characters bring the path above 300, while each single name stays
    // well below the 255 that file systems commonly allow.
    for (int i = 0; i < 4; ++i) folder /= std::string(80, static_cast<char>('a' + i));
    fs::create_directories(folder);
    const fs::path target = folder / "5001_MERGED.S01";
    ASSERT_GT(target.string().size(), 300u);
    std::string problem;
    ASSERT_TRUE(WriteMergedLine(demo.state, groups[0], grid, target, false, problem)) << problem;
    EXPECT_TRUE(fs::exists(target));
}

// A group formed before the store lost or re-read lines is refused, never read through.
TEST(MergeLines, StaleGroupAfterAReloadIsRefused) {
    TwoSourceFiles demo;
    MergeOptions options;
    options.allSources = true;
    const auto groups = CollectLineGroups(demo.state, options, {});
    MergeGrid grid;
    ASSERT_TRUE(grid.Load(demo.state, groups[0], false));
    // The grid no longer uses the second file's line, yet the write below must still fail: the
    // group as a whole has to match the store.
    grid.Delete(0, 1, grid.Rows() - 1, 1);
    demo.state.SFileData[1].lines.clear();
    EXPECT_FALSE(IsGroupCurrent(demo.state, groups[0]));
    std::string problem;
    const fs::path target = demo.sps / "stale.s01";
    EXPECT_FALSE(WriteMergedLine(demo.state, groups[0], grid, target, false, problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(fs::exists(target));
    MergeGrid again;
    EXPECT_FALSE(again.Load(demo.state, groups[0], false));
}

}  // namespace
