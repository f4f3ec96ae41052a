/*
 * Checks the grid that shows a line's records as text and writes the edits back. Load fills the
 * table from a line, SetCell and DeleteRows change only the table, and StoreInto puts the changes
 * into the same line, or refuses and leaves it alone. Cells show rounded values, so a store has to
 * touch just what was edited. ApplyPointCell and ApplyRelationCell, which turn one typed text into
 * a field, are also tested directly.
 */
#include "database/RecordTable.h"
#include "domain/SPSFileData.h"
#include "tests/database/DatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Database;
using Domain::SPS::point_struct;
using Domain::SPS::relation_struct;

// Column 0 is the row number, counted from 1 while the cells are addressed from 0. One table is
// loaded three times: the title of column 1 follows the record type, and relations bring 15
// columns in place of 14.
TEST(RecordTable, PointTableTitlesAndCells) {
    DatabaseTest::LoadedDemo demo;
    RecordTable table;
    table.Load(demo.Sources().lines[0]);
    ASSERT_EQ(table.ColumnCount(), 14);
    EXPECT_EQ(table.Title(1), "SP");
    EXPECT_EQ(table.Title(13), "Surface Elev.");
    EXPECT_EQ(table.Cell(0, 0), "1");
    EXPECT_EQ(table.Cell(0, 1), "101.00");
    EXPECT_EQ(table.Cell(0, 2), "E1");
    EXPECT_EQ(table.Cell(0, 6), "450262.5");
    EXPECT_EQ(table.Cell(0, 9), "5.000");

    table.Load(demo.Receivers().lines[0]);
    EXPECT_EQ(table.Title(1), "Station");
    table.Load(demo.Relations().lines[0]);
    ASSERT_EQ(table.ColumnCount(), 15);
    EXPECT_EQ(table.Title(10), "Rcvr Line Name");
    EXPECT_EQ(table.Cell(0, 11), "2001");
}

// Save Line writes back what was typed and nothing else: a point keeps the decimals the grid
// rounds away and every field the grid does not show.
TEST(RecordTable, SaveLineKeepsDecimalsAndUnseenFields) {
    DatabaseTest::LoadedDemo demo;
    Domain::SPS::TLineData& line = demo.Sources().lines[0];
    point_struct& first = line.points[0];
    // The values set here have more decimals than their cells show, or have no cell at all. A
    // store that read the whole row back from its texts would turn 101.125 into 101.12 and
    // 450262.54 into 450262.5.
    first.pointNumber = 101.125;
    first.easting = 450262.54;
    first.EditCrossing().lineNumber = 0.3048;
    first.indexText = " 1";
    first.EditCompareValues() = {1.5, -2.5, 3.5};
    first.EditCurrent().vsl_spd = 1.25;
    first.seconds = 12.345678;
    const double timeOfYear = first.timeOfYear();
    // A copy taken before the edit, to show that changing one cell of a point leaves its time and
    // code as they were.
    const point_struct second = line.points[1];

    RecordTable table;
    table.Load(line);
    EXPECT_EQ(table.Cell(0, 1), "101.12");
    table.SetCell(1, 12, "42.5");  // water depth of the second point
    ASSERT_TRUE(table.StoreInto(line, {}));

    const point_struct& kept = line.points[0];
    EXPECT_EQ(kept.pointNumber, 101.125);
    EXPECT_EQ(kept.easting, 450262.54);
    EXPECT_EQ(kept.crossing()->lineNumber, 0.3048);
    EXPECT_EQ(kept.indexText.view(), " 1");
    EXPECT_EQ(kept.compareValues(), (std::vector<double>{1.5, -2.5, 3.5}));
    EXPECT_EQ(kept.current()->vsl_spd, 1.25);
    EXPECT_EQ(kept.seconds, 12.345678);
    EXPECT_EQ(kept.timeOfYear(), timeOfYear);
    EXPECT_EQ(line.points[1].attributes[4], 42.5);
    EXPECT_EQ(line.points[1].timeOfYear(), second.timeOfYear());
    EXPECT_EQ(line.points[1].pointCode, second.pointCode);
    // The two flags go different ways: the line counts as saved once the table is stored, while
    // its file is now marked as changed.
    EXPECT_TRUE(line.saved);
    EXPECT_TRUE(demo.Sources().unsaved);
}

TEST(RecordTable, EditedTimesRefreshTheLineSummary) {
    DatabaseTest::LoadedDemo demo;
    Domain::SPS::TLineData& line = demo.Sources().lines[0];
    RecordTable table;
    table.Load(line);
    // The last point is edited because the line's last day and last time are taken from it.
    const int last = table.RowCount() - 1;
    table.SetCell(last, 4, "360");
    table.SetCell(last, 5, "23:59:58");
    ASSERT_TRUE(table.StoreInto(line, {}));
    EXPECT_EQ(line.points.back().hour, 23);
    // Days count from 1, so day 360 has 359 full days before it. With 86398 seconds for 23:59:58
    // that makes 31103998.
    EXPECT_EQ(line.points.back().timeOfYear(), 359 * 86400.0 + 23 * 3600 + 59 * 60 + 58);
    EXPECT_EQ(line.lastDay, 360);
    // The day and time of the summary have to be made again by the store, both in the line and in
    // its file, or they would still show the old last shot.
    EXPECT_EQ(line.LastTimeText(), "360 - 23:59:58");
    EXPECT_EQ(demo.Sources().lastDay, 360);
}

TEST(RecordTable, DeletingRowsShiftsTheRowsBelow) {
    DatabaseTest::LoadedDemo demo;
    Domain::SPS::TLineData& line = demo.Sources().lines[0];
    line.points.resize(10);
    for (std::size_t i = 0; i < 10; ++i) line.points[i].pointNumber = 101.0 + static_cast<double>(i);
    RecordTable table;
    table.Load(line);
    table.SetCell(4, 2, "Z9");  // an edit on the old row 5 moves with it
    // Both ends are included and counted from 0. Points 102, 103 and 104 go, so 105 moves from row
    // 4 to row 1 together with its edited code, and the row numbers in column 0 are given out
    // again.
    table.DeleteRows(1, 3);     // rows 2 to 4
    ASSERT_EQ(table.RowCount(), 7);
    EXPECT_EQ(table.Cell(1, 0), "2");
    EXPECT_EQ(table.Cell(1, 1), "105.00");
    EXPECT_EQ(table.Cell(1, 2), "Z9");
    EXPECT_EQ(table.Cell(6, 0), "7");
    ASSERT_TRUE(table.StoreInto(line, {}));
    ASSERT_EQ(line.points.size(), 7u);
    EXPECT_EQ(line.points[1].pointCode.view(), "Z9");
    // The store also renews the line's point range. The ends were not deleted, so it stays 101 to
    // 110 with seven points.
    EXPECT_EQ(line.firstPoint, 101.0);
    EXPECT_EQ(line.lastPoint, 110.0);
}

TEST(RecordTable, RelationLineStoredUneditedKeepsItsDecimals) {
    DatabaseTest::LoadedDemo demo;
    Domain::SPS::TLineData& line = demo.Relations().lines[0];
    line.relations[0].fromReceiver = 1001.125;
    line.relations[0].rcvLineNumber = 2001.5;
    // Copied after the decimals were set, so the comparison is with the line as the table loaded
    // it.
    const auto before = line.relations;
    RecordTable table;
    table.Load(line);
    ASSERT_TRUE(table.StoreInto(line, {}));
    ASSERT_EQ(line.relations.size(), before.size());
    EXPECT_EQ(line.relations[0].fromReceiver, 1001.125);
    EXPECT_EQ(line.relations[0].rcvLineNumber, 2001.5);
    EXPECT_EQ(line.relations[0].rcvLineName, before[0].rcvLineName);
}

// Text that is not a number as a whole gives 0: "1,5" does not stop at 1. Blanks around a number
// are ignored. The cases share one point, so "abc" also shows that the 12.5 from the case before
// is overwritten and not kept.
TEST(RecordTable, TypedTextsConvertWithoutFailing) {
    point_struct p;
    struct Case {
        int col;
        const char* text;
        double expected;
    } cases[] = {{1, "12.5", 12.5}, {1, "abc", 0.0}, {6, " 450000.25 ", 450000.25}, {12, "-1.5", -1.5}, {12, "1,5", 0.0}};
    for (const Case& c : cases) {
        ApplyPointCell(p, c.col, c.text, false);
        const double value = c.col == 1 ? p.pointNumber : (c.col == 6 ? p.easting : p.attributes[4]);
        EXPECT_EQ(value, c.expected) << c.col << " " << c.text;
    }
    // Applied directly, a code that is too long is cut to two characters. StoreInto refuses the
    // same text instead, as the last test shows.
    ApplyPointCell(p, 2, "ABC", false);
    EXPECT_EQ(p.pointCode.view(), "AB");
    ApplyPointCell(p, 5, "10:20:30.5", true);
    EXPECT_EQ(p.minute, 20);
    EXPECT_EQ(p.seconds, 30.5);
    EXPECT_EQ(p.timeText().view(), "10:20:30.500000");
    // A number too wide for its narrow field is held at the field's limit, still too wide for the
    // record's columns, instead of wrapping round into a value that fits them.
    ApplyPointCell(p, 4, "100000", false);
    // 32767 and -32768 are the ends of a signed 16-bit number, and 127 and -128 below those of an
    // 8-bit one.
    EXPECT_EQ(p.dayOfYear, 32767);
    ApplyPointCell(p, 3, "-70000", false);
    EXPECT_EQ(p.pointIndex, -32768);
    relation_struct r;
    ApplyRelationCell(r, 5, "300");
    ApplyRelationCell(r, 14, "-300");
    EXPECT_EQ(r.recordIncrement, 127);
    EXPECT_EQ(r.rcvIndex, -128);
    // Channels keep 24 bits: 2^24 + 100 would wrap round to channel 100.
    ApplyRelationCell(r, 7, "16777316");
    ApplyRelationCell(r, 8, "-16777316");
    // The ends of a signed 24-bit number, 2^23 - 1 and -2^23.
    EXPECT_EQ(r.fromChannel, 8388607);
    EXPECT_EQ(r.toChannel, -8388608);
    // Setting the two channels must not disturb the increment stored earlier in the same record.
    EXPECT_EQ(r.recordIncrement, 127);
}

// A store into another line, or into a line whose records changed after the table was filled,
// fails and leaves the line as it was and unsaved.
TEST(RecordTable, FailedStoreChangesNothing) {
    DatabaseTest::LoadedDemo demo;
    RecordTable table;
    table.Load(demo.Sources().lines[0]);
    table.SetCell(0, 2, "Q1");
    Domain::SPS::TLineData& other = demo.Sources().lines[1];
    // Cleared first, because a successful store sets the flag: if it is still false afterwards,
    // the failed store did not mark the line.
    other.saved = false;
    EXPECT_FALSE(table.StoreInto(other, {}));
    EXPECT_FALSE(other.saved);

    Domain::SPS::TLineData& line = demo.Sources().lines[0];
    line.saved = false;
    // The table still has a row for the removed point, so its rows no longer match the line's
    // records.
    line.points.pop_back();
    const std::size_t count = line.points.size();
    EXPECT_FALSE(table.StoreInto(line, {}));
    EXPECT_EQ(line.points.size(), count);
    // Q1 was typed into this row, and the old E1 shows that no cell was written before the
    // refusal.
    EXPECT_EQ(line.points[0].pointCode.view(), "E1");
    EXPECT_FALSE(line.saved);
}

// A text cell's typed text is stored in the bytes of the line's file, padded to its columns, or the
// whole line is refused, naming the row, the column and why.
TEST(RecordTable, TypedTextFieldsTakeTheFilesBytesOrRefuseTheLine) {
    struct Case {
        std::string typed;
        std::string stored;  // empty when refused
        std::string refusal;
    };
    // The accented letter takes two bytes as typed and one, E9, in the file, so it fits with a
    // blank after it. The Chinese character has no 8-bit form. ABC can be written but needs three
    // columns where the field has two.
    const Case cases[] = {
        {"Q", "Q ", ""},
        {"\xC3\xA9", "\xE9 ", ""},
        {"\xE4\xB8\xAD", "",
         "Row 2, Code, \"\xE4\xB8\xAD\" cannot be written in Demo.s01: 8-bit text holds no \xE4\xB8\xAD (U+4E2D)."},
        {"ABC", "", "Row 2, Code, \"ABC\" cannot be written in Demo.s01: it takes 3 columns, more than the 2 of its field."},
    };
    for (const Case& c : cases) {
        // Loaded again for each case, since an accepted text changes the line.
        DatabaseTest::LoadedDemo demo;
        Domain::SPS::TLineData& line = demo.Sources().lines[0];
        RecordTable table;
        table.Load(line);
        // A good edit in the row before the doubtful one. If the line is refused, this value must
        // not arrive either, so the texts have to be checked before the first field is written.
        table.SetCell(0, 12, "17.5");
        table.SetCell(1, 2, c.typed);
        std::string refused;
        EXPECT_EQ(table.StoreInto(line, {}, &refused), !c.stored.empty()) << c.typed;
        // The message counts rows from 1, so row 1 of the table is called Row 2. After a
        // successful store the text stays empty.
        EXPECT_EQ(refused, c.refusal);
        EXPECT_EQ(line.points[1].pointCode.view(), c.stored.empty() ? "E1" : c.stored) << c.typed;
        EXPECT_EQ(line.points[0].attributes[4] == 17.5, !c.stored.empty()) << "a refused line keeps every field";
    }
}

}  // namespace
