/*
 * Checks the functions and small list classes that hold the decisions of the Setup window: which
 * box to untick, where a window may stand, what a typed count or index means, and how file lists
 * sort, move and merge. Many tests loop over a table of inputs and expected results, so a new case
 * is one more row. The station code and sorter objects keep state from call to call, so in their
 * tests the order of the steps matters.
 */
#include "project/SetupRules.h"

#include "project/OpenProjectState.h"

#include "app/ZipArchive.h"
#include "domain/SPSLineData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

using App::FileColumnKind;

std::array<bool, NUM_MAP_INFO_ITEMS> Ticked(std::initializer_list<int> boxes) {
    std::array<bool, NUM_MAP_INFO_ITEMS> checked{};
    for (int b : boxes) checked[static_cast<std::size_t>(b)] = true;
    return checked;
}

// The result is the box to untick, or -1 for none. With five ticked it is the highest one other
// than the changed box: for 0, 1, 2, 15, 16 that is 15 after a change of 16, so the box just
// ticked stays.
TEST(SetupStationRule, AtMostFourInformationBoxesStayTicked) {
    struct Case {
        std::initializer_list<int> ticked;
        int changed;
        int untick;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, 3, -1},         // four is the limit, not past it
        {{0, 1, 2, 3, 7}, 7, 3},       // a fifth box unticks the highest other one
        {{0, 1, 2, 15, 16}, 16, 15},   // the changed box is the highest: the next lower goes
        {{0, 1, 2, 15, 16}, 0, 16},    // ticking a low box takes the highest off
        {{0, 1, 2, 3, 4}, -1, -1},     // no box changed
        {{0, 1, 2, 3}, 5, -1},         // an unticked box never unticks another
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changed);
        EXPECT_EQ(App::MapInfoBoxToUncheck(Ticked(c.ticked), c.changed), c.untick);
    }
}

TEST(SetupWindowRules, PlacementKeptWhollyInsideTheScreen) {
    struct Case {
        win_parms_struct stored, placed;
    };
    // On a 1600 x 1000 area from (0, 40): height 250..1000, width 400..1600, the whole window inside.
    const Case cases[] = {
        {{100, 200, 700, 1000}, {100, 200, 700, 1000}},
        {{-50, -10, 100, 100}, {40, 0, 250, 400}},
        {{5000, 5000, 5000, 5000}, {40, 0, 1000, 1600}},
        {{261, 982, 762, 1220}, {261, 380, 762, 1220}},  // right edge at 1600
        {{700, 100, 762, 600}, {278, 100, 762, 600}},    // bottom edge at 1040
    };
    for (const Case& c : cases) {
        // The area is given as left, top, width, height, while the record lists Top, Left, Height,
        // Width. Size is limited before position: 5000 by 5000 shrinks to 1000 by 1600, and then
        // only 40 and 0 fit. For Left 982, 982 + 1220 passes 1600, so Left becomes 1600 - 1220 =
        // 380.
        const win_parms_struct p = App::FitPlacement(c.stored, 0, 40, 1600, 1000);
        EXPECT_EQ(p.Top, c.placed.Top);
        EXPECT_EQ(p.Left, c.placed.Left);
        EXPECT_EQ(p.Height, c.placed.Height);
        EXPECT_EQ(p.Width, c.placed.Width);
    }
    // A window that cannot be made as small as the area: its least size, at the area's corner.
    const win_parms_struct big = App::FitPlacement({5000, 5000, 602, 841}, 0, 40, 800, 800, 920, 725);
    // The last two arguments are the least width and height. Height rises from 602 to 725 and
    // still fits, so Top is held at 40 + 800 - 725 = 115; width 920 exceeds 800, so Left goes to
    // the area's edge.
    EXPECT_EQ(big.Top, 115);
    EXPECT_EQ(big.Left, 0);
    EXPECT_EQ(big.Height, 725);
    EXPECT_EQ(big.Width, 920);
}

TEST(SetupColourKeys, CountClampsToTwentyOutsideOneToTwenty) {
    const std::pair<const char*, int> cases[] = {{"1", 1}, {"20", 20}, {"7", 7}, {" 5 ", 5}, {"0", 20},
                                                 {"21", 20}, {"", 20}, {"-3", 20}, {"x", 20}};
    for (const auto& [text, count] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(App::KeyCountFromText(text), count);
        // In this table 20 is either typed as "20" or the fallback, so validity follows from count
        // and text: "21" counts as 20 but is not valid. A row such as " 20 " would not fit this
        // shortcut.
        EXPECT_EQ(App::IsValidKeyCount(text), count != 20 || std::string(text) == "20");
    }
    // Unlike the key count, a component count goes to the nearest limit: 9 gives 4 and -2 gives 1.
    const std::pair<int, int> components[] = {{0, 1}, {1, 1}, {3, 3}, {4, 4}, {9, 4}, {-2, 1}};
    for (const auto& [stored, shown] : components) EXPECT_EQ(App::ClampComponentCount(stored), shown) << stored;
}

// The expected values follow start + (end - start) * (k - first) / (last - first). Entry 2 of 1 to
// 5 gives 10 + 40 * 1 / 4 = 20; in the reversed range entry 3 lies (3 - 5) / (1 - 5) = 0.5 of the
// way from 50 to 10, at 30.
TEST(SetupColourKeys, InterpolationIncludingOneEntryRange) {
    struct Case {
        int k, first, last;
        double start, end, value;
    };
    const Case cases[] = {
        {1, 1, 5, 10, 50, 10}, {2, 1, 5, 10, 50, 20}, {3, 1, 5, 10, 50, 30}, {5, 1, 5, 10, 50, 50},
        {4, 4, 4, 7, 99, 7},   // From = To: the single entry keeps the From value, no division by zero
        {3, 5, 1, 50, 10, 30}, // a reversed range runs down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        const double v = App::InterpolateKeyValue(c.k, c.first, c.last, c.start, c.end);
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_DOUBLE_EQ(v, c.value);
    }
    EXPECT_DOUBLE_EQ(App::InterpolationFraction(6, 6, 6), 0.0);
    EXPECT_DOUBLE_EQ(App::InterpolationFraction(20, 1, 20), 1.0);
}

TEST(SetupStations, IndexCaptionsAndOpenedColours) {
    const std::pair<int, const char*> cases[] = {{1, "1"}, {9, "9"}, {10, "10 (A)"}, {35, "35 (Z)"},
                                                 {36, "36 (a)"}, {61, "61 (z)"}, {62, "62 ( )"}, {99, "99 ( )"}};
    for (const auto& [index, caption] : cases) EXPECT_EQ(App::IndexCaption(index), caption);
    EXPECT_EQ(App::OpenedIndexColour(0), 0x00FFFFFFu);
    EXPECT_EQ(App::OpenedIndexColour(0x00123456), 0x00123456u);
}

// A leading letter decides alone: "Zulu" is Z = 35 and "x1" is x = 36 + 23 = 59. A line like "-"
// still counts, as index 0, while empty and blank lines do not.
TEST(SetupStations, KilledIndexLines) {
    struct Case {
        const char* line;
        bool counts;
        std::int32_t index;
    };
    const Case cases[] = {{"A", true, 10}, {"z", true, 61}, {"Zulu", true, 35}, {"12", true, 12},
                          {"x1", true, 59}, {"-", true, 0},  {"", false, 0},    {"   ", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::int32_t index = -7;
        EXPECT_EQ(App::ParseKilledIndexLine(c.line, index), c.counts);
        if (c.counts) {
            EXPECT_EQ(index, c.index);
        }
    }
    EXPECT_EQ(App::ParseKilledIndexes({"3", "", "B"}), (std::vector<std::int32_t>{3, 11}));
}

// The codes are the numbers from first on, written in base 62, so different numbers give different
// codes: 99 = 1 * 62 + 37 becomes "1b". Numbers must stay below 62 * 62 = 3844 to remain inside
// digits.
Domain::SPS::TLineData LineWithCodes(int first, int count) {
    Domain::SPS::TLineData line;
    for (int i = 0; i < count; ++i) {
        auto& point = line.points.emplace_back();
        // Point codes are two characters.
        const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        const int n = first + i;
        // The braces matter: with round brackets the two characters would pick the string
        // constructor that takes a count and one character.
        point.pointCode = std::string{digits[n / 62], digits[n % 62]};
    }
    return line;
}

// CollectCodes returns true just on the call that first meets a full list, so loading many lines
// gives one report. With 60 codes held, the numbers 60 to 104 arrive: 60 to 99 fill the 100 places
// and 100 is refused.
TEST(SetupStations, CodeCollectionStopsAtTheLastSlotAndReportsOnce) {
    App::StationCodeList codes;
    EXPECT_FALSE(App::CollectCodes(LineWithCodes(0, 60), codes));
    // Codes repeat across lines and are listed once.
    EXPECT_FALSE(App::CollectCodes(LineWithCodes(0, 40), codes));
    EXPECT_EQ(codes.Count(), 60);
    EXPECT_TRUE(App::CollectCodes(LineWithCodes(60, 45), codes));  // the 101st code is refused here
    EXPECT_EQ(codes.Count(), App::MAX_STATION_CODES);
    EXPECT_FALSE(App::CollectCodes(LineWithCodes(200, 5), codes));  // and not reported again
    EXPECT_EQ(codes.Codes().back(), "1b");  // code 99
    codes.Clear();
    EXPECT_FALSE(codes.Overflowed());
}

// Switches are set by position but remembered by code. Clear drops the list and keeps the
// switches, so B2 is still off when it is added again; positions follow the order of the Add
// calls.
TEST(SetupStations, SwitchBelongsToTheCodeAcrossReorderedReloads) {
    App::StationCodeList codes;
    for (const char* c : {"A1", "B2", "C3"}) codes.Add(c);
    codes.SetSwitch(1, false);  // B2 off
    codes.Clear();
    for (const char* c : {"C3", "B2", "D4", "A1"}) codes.Add(c);
    EXPECT_TRUE(codes.Switch(0));
    EXPECT_FALSE(codes.Switch(1));
    EXPECT_TRUE(codes.Switch(2));  // a new code draws
    EXPECT_TRUE(codes.Switch(3));
    EXPECT_FALSE(codes.SwitchOfCode("B2"));
}

// 4096 - 4094 leaves two places, filled in the order of the given rows.
TEST(SetupFilePages, MoveStopsAtTheCapWithOneMessage) {
    const App::MovePlan plan = App::PlanMove(4094, {3, 4, 5, 6, 7}, App::MAX_SPS_FILES);
    EXPECT_EQ(plan.Moved, (std::vector<int>{3, 4}));
    EXPECT_EQ(plan.Refused, (std::vector<int>{5, 6, 7}));
    EXPECT_TRUE(plan.ShowLimitMessage());
    EXPECT_FALSE(App::PlanMove(10, {1, 2}, App::MAX_SPS_FILES).ShowLimitMessage());
    EXPECT_EQ(App::FileLimitMessage(4096), "Maximum files supported is 4096");
}

TEST(SetupFilePages, SelectionAfterMove) {
    struct Case {
        int remembered, remaining, selected;
    };
    // Items 2 and 3 of 10 moved: 8 left, row 2 selected; the last rows moved: the new last row.
    const Case cases[] = {{2, 8, 2}, {8, 8, 7}, {-1, 5, 0}, {0, 0, -1}, {4, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(App::SelectionAfterMove(c.remembered, c.remaining), c.selected) << c.remembered;
}

// Texts has one entry per list column: 0 is the name, 3 the version, 4 the first point. Date, size
// and colour go into Data alone, so a correct sort by size must have read the number and not the
// text.
App::FileListRow Row(const std::string& name, double date, std::int64_t size, std::uint32_t colour,
                     const std::string& version = "", const std::string& firstPoint = "") {
    App::FileListRow row;
    row.Data.FileName = name;
    row.Data.FileDate = date;
    row.Data.FileSize = size;
    row.Data.Colour = colour;
    row.Texts = {name, "", "", version, firstPoint, "", "", "", ""};
    return row;
}

std::vector<std::string> Names(const std::vector<App::FileListRow>& rows) {
    std::vector<std::string> names;
    for (const auto& r : rows) names.push_back(r.Data.FileName);
    return names;
}

// The first click on a column sorts descending and a second one turns the order round. The
// direction belongs to the column: column 4 starts descending right after column 2 did. The same
// rows are sorted repeatedly, so each step begins with the order the last one left.
TEST(SetupFilePages, SortFactors) {
    App::FileListSorter sorter = App::FileListSorter::ProjectList();
    std::vector<App::FileListRow> rows = {Row("b.s01", 3, 5'000'000'000LL, 2, "SPS 1", "100"),
                                          Row("B.s01", 1, 10, 9, "SPS 2.1", "20"),
                                          Row("a.s01", 2, 3'000'000'000LL, 5, "Unknown Format", "3")};
    EXPECT_EQ(sorter.ClickColumn(0), 1);  // first click: descending, mark 1
    sorter.Sort(rows);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"b.s01", "a.s01", "B.s01"}));  // case significant
    EXPECT_EQ(sorter.ClickColumn(0), 0);
    sorter.Sort(rows);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"B.s01", "a.s01", "b.s01"}));
    // Cut to signed 32 bits, 5,000,000,000 would be 705,032,704 and 3,000,000,000 would be
    // negative, which would put the 10-byte file second.
    sorter.ClickColumn(2);  // sizes past 2 GiB order as 64-bit values
    sorter.Sort(rows);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"b.s01", "a.s01", "B.s01"}));
    sorter.ClickColumn(4);  // point numbers sort as text: "3" > "20" > "100", descending
    sorter.Sort(rows);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"a.s01", "B.s01", "b.s01"}));
    for (int column : {3, 8}) {  // "Version" and "Colour" never reorder
        sorter.ClickColumn(column);
        EXPECT_EQ(sorter.Compare(rows[0], rows[1]), 0);
        EXPECT_EQ(sorter.Compare(rows[2], rows[0]), 0);
    }
}

TEST(SetupFilePages, DeletePromptAndRevisionKeys) {
    EXPECT_EQ(App::DeletePromptText(1, "Line1.s01"), "Line1.s01  will be permanently deleted\n\nConfirm delete?");
    EXPECT_EQ(App::DeletePromptText(3, "Line1.s01"), "3  files will be permanently deleted\n\nConfirm delete?");
    struct Case {
        const char* folder;
        const char* caption;
        bool isPath;
        const char* key;
    };
    const Case cases[] = {
        {" /data/sps ", "L1.x01", false, "/data/sps\\L1.x01"},
        // A graphics item is its own full path, wherever the source folder is.
        {"/data/sps", "/elsewhere/coast.dxf", true, "/elsewhere/coast.dxf"},
    };
    // For an ordinary item the trimmed folder and the caption are joined with a backslash, even
    // when the folder uses forward slashes.
    for (const Case& c : cases) EXPECT_EQ(App::ListItemRevisionKey(c.folder, c.caption, c.isPath), c.key);
}

// Columns count from 1, so column 2 begins at substr(1). A field must end inside the record: 78 +
// 3 - 1 = 80 passes, and one that runs past the end gives an empty preview, not a shortened one.
TEST(SetupFormatPage, PreviewBoundsAtTheLastColumns) {
    const std::string record = "S" + std::string(76, '.') + "XYZ";  // 80 characters
    ASSERT_EQ(record.size(), 80u);
    struct Case {
        int column, length;
        std::string preview;
    };
    const Case cases[] = {{2, 10, record.substr(1, 10)},
                          {78, 3, "XYZ"},
                          {79, 3, ""},  // 79 + 3 is not less than 80 + 2
                          {79, 2, "YZ"},
                          {0, 3, ""},
                          {5, 0, ""},
                          {1, 80, record}};
    for (const Case& c : cases) EXPECT_EQ(App::ColumnPreview(record, c.column, c.length), c.preview) << c.column << "," << c.length;
}

Domain::current_file_struct CurrentFile(const std::string& path, std::int64_t size, double date) {
    Domain::current_file_struct f;
    f.path = path;
    f.name = std::filesystem::path(path).filename().string();
    f.size = size;
    f.date_time = date;
    return f;
}

// Files match by name, whatever their folder. Equal size and time keep the old entry with its
// path; another size replaces the whole entry, which also puts the status back to 0.
TEST(SetupCurrentPage, AddVersusReplaceByName) {
    std::vector<Domain::current_file_struct> files = {CurrentFile("/a/one.csv", 10, 1.0), CurrentFile("/a/two.csv", 20, 2.0)};
    files[1].status = 1;
    App::MergeCurrentFiles(files, {CurrentFile("/b/one.csv", 10, 1.0),     // same size and time: kept
                                   CurrentFile("/b/two.csv", 21, 2.0),     // another size: replaced
                                   CurrentFile("/b/three.csv", 5, 3.0)});  // new name: appended
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].path, "/a/one.csv");
    EXPECT_EQ(files[1].path, "/b/two.csv");
    EXPECT_EQ(files[1].status, 0);
    EXPECT_EQ(files[2].name, "three.csv");

    // The numbers refer to the list as it is before the call and need not be sorted; 7 is past the
    // end and is ignored.
    App::RemoveCurrentFiles(files, {2, 0, 7});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "two.csv");
    EXPECT_EQ(App::CurrentStatusName(2), "Error");
}

// The copy must match byte for byte: the long record is not cut, \r\n stays as it is and nothing
// is added after the last line.
TEST(SetupFilePages, ArchiveMemberCopiedWholeForEditing) {
    TestSupport::TempDir dir;
    // A record longer than 87 characters and a last line without a line end.
    const std::string member = "S" + std::string(120, '7') + "\r\nR short\r\nlast";
    TestSupport::WriteFileBytes(dir.Path() / "m.s01", member);
    ASSERT_TRUE(App::WriteZipArchiveOfFile(nullptr, dir.File("a.zip"), dir.File("m.s01"), "m.s01", 0));
    std::string problem;
    ASSERT_TRUE(App::CopyFirstArchiveMember(dir.File("a.zip"), dir.File("out.txt"), problem)) << problem;
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.Path() / "out.txt"), member);
    EXPECT_FALSE(App::CopyFirstArchiveMember(dir.File("none.zip"), dir.File("out2.txt"), problem));
    EXPECT_NE(problem.find("none.zip"), std::string::npos);
}

}  // namespace
