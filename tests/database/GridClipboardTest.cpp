/*
 * Checks copying a block of grid cells to tabbed text, pasting such text back with or without
 * arithmetic, and applying one argument to a block. The functions reach the cells through the
 * CellGrid interface, which TextGrid implements over nested vectors. Rows and columns count from
 * 0, and a range is given as left, top, right, bottom with both ends included. Column 0 holds the
 * row numbers, so the ranges here start at column 1 or later.
 */
#include "database/GridClipboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Database;

// A plain grid of texts; column 0 holds row numbers.
struct TextGrid : CellGrid {
    std::vector<std::vector<std::string>> cells;
    // Needs at least one column, because the number of each row is written into its column 0. The
    // numbers start at 1 while the row index starts at 0.
    TextGrid(int rows, int cols) : cells(static_cast<std::size_t>(rows), std::vector<std::string>(static_cast<std::size_t>(cols))) {
        for (int r = 0; r < rows; ++r) cells[static_cast<std::size_t>(r)][0] = std::to_string(r + 1);
    }
    int RowCount() const override { return static_cast<int>(cells.size()); }
    int ColumnCount() const override { return cells.empty() ? 0 : static_cast<int>(cells[0].size()); }
    // The indexes are not checked and must lie inside the grid, so clipping is up to the functions
    // that work on it.
    std::string Cell(int r, int c) const override { return cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]; }
    void SetCell(int r, int c, const std::string& t) override { cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = t; }
};

TEST(GridClipboard, CopyGivesTabbedRowsEndedByLineBreaks) {
    TextGrid grid(3, 4);
    grid.SetCell(0, 1, "a"), grid.SetCell(0, 2, "b"), grid.SetCell(0, 3, "c");
    grid.SetCell(1, 1, "d"), grid.SetCell(1, 2, "e"), grid.SetCell(1, 3, "f");
    // The last row ends in a line break as well, and the third row of the grid lies outside the
    // range.
    EXPECT_EQ(CopyCells(grid, {1, 0, 3, 1}), "a\tb\tc\r\nd\te\tf\r\n");
}

// Cells with blanks, commas, tabs and quotes come back into their own columns.
TEST(GridClipboard, CopyPasteRoundTripKeepsAwkwardCells) {
    TextGrid from(2, 4);
    from.SetCell(0, 1, "E 1"), from.SetCell(0, 2, "1,5"), from.SetCell(0, 3, "tab\there");
    from.SetCell(1, 1, "say \"hi\""), from.SetCell(1, 2, ""), from.SetCell(1, 3, "  padded ");
    const std::string text = CopyCells(from, {1, 0, 3, 1});

    TextGrid to(3, 5);
    // The target is a single cell, and the text decides how far the paste reaches: two rows of
    // three cells from column 2, row 1 cover columns 2 to 4 and rows 1 to 2. The returned range
    // reports that.
    const CellRange covered = PasteCells(to, {2, 1, 2, 1}, text, CellOperation::Replace);
    EXPECT_EQ(covered.left, 2);
    EXPECT_EQ(covered.top, 1);
    EXPECT_EQ(covered.right, 4);
    EXPECT_EQ(covered.bottom, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(to.Cell(r + 1, c + 1), from.Cell(r, c)) << r << "," << c;
}

TEST(GridClipboard, PasteIsClippedAtTheGridsEdge) {
    TextGrid grid(2, 3);
    // The paste starts in the last column and last row, so of the whole text only "x" fits. The
    // rest is dropped and does not wrap into the next row, and the returned range shrinks to the
    // one cell written.
    const CellRange covered = PasteCells(grid, {2, 1, 2, 1}, "x\ty\tz\r\nu\tv\r\nw\r\n", CellOperation::Replace);
    EXPECT_EQ(grid.Cell(1, 2), "x");
    EXPECT_EQ(grid.Cell(1, 0), "2") << "row numbers stay";
    EXPECT_EQ(covered.right, 2);
    EXPECT_EQ(covered.bottom, 1);
}

TEST(GridClipboard, PasteArithmetic) {
    // A division by zero or by text leaves the cell as it was. A cell that is no number counts as
    // 0, so "x" plus 2 gives 2. The sum of 0.1 and 0.2 has to come out as "0.3", without the tail
    // that binary fractions leave.
    struct Case {
        CellOperation op;
        const char* cell;
        const char* piece;
        const char* expected;
    } cases[] = {
        {CellOperation::Replace, "5", "abc", "abc"}, {CellOperation::Add, "5", "1.5", "6.5"},
        {CellOperation::Subtract, "5", "1", "4"},    {CellOperation::Multiply, "5", "-2", "-10"},
        {CellOperation::Divide, "5", "2", "2.5"},    {CellOperation::Divide, "5", "0", "5"},
        {CellOperation::Divide, "5", "x", "5"},      {CellOperation::Add, "x", "2", "2"},
        {CellOperation::Add, "0.1", "0.2", "0.3"},
    };
    for (const Case& c : cases) {
        TextGrid grid(1, 2);
        grid.SetCell(0, 1, c.cell);
        PasteCells(grid, {1, 0, 1, 0}, c.piece, c.op);
        EXPECT_EQ(grid.Cell(0, 1), c.expected) << static_cast<int>(c.op) << " " << c.cell << " " << c.piece;
    }
}

TEST(GridClipboard, FunctionArguments) {
    // The accepted form is narrow: an optional minus, digits and at most one point. Exponents, a
    // plus sign and blanks are refused, even though common number parsers take them.
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"-1.5", true}, {"2", true}, {".5", true}, {"1e3", false}, {"+2", false},
                 {" 2", false},  {"1.2.3", false}, {"", false}, {"-", false}, {"2-", false}};
    for (const Case& c : cases) EXPECT_EQ(IsPlainNumber(c.text), c.accepted) << c.text;

    TextGrid grid(2, 3);
    grid.SetCell(0, 1, "5"), grid.SetCell(1, 2, "7");
    // A refused argument returns false and leaves the cells untouched, so the 5 is still there for
    // the next call, where 5 - 1.5 gives 3.5 and 7 - 1.5 gives 5.5.
    EXPECT_FALSE(ApplyFunction(grid, {1, 0, 2, 1}, "1e3", CellOperation::Add));
    EXPECT_EQ(grid.Cell(0, 1), "5");
    EXPECT_TRUE(ApplyFunction(grid, {1, 0, 2, 1}, "-1.5", CellOperation::Add));
    EXPECT_EQ(grid.Cell(0, 1), "3.5");
    EXPECT_EQ(grid.Cell(1, 2), "5.5");
    // Zero is a plain number, so the call is accepted, but each division by it keeps the old
    // value.
    EXPECT_TRUE(ApplyFunction(grid, {1, 0, 2, 1}, "0", CellOperation::Divide));
    EXPECT_EQ(grid.Cell(0, 1), "3.5");
    // Replace takes any text, because the number check applies to arithmetic only.
    EXPECT_TRUE(ApplyFunction(grid, {1, 0, 1, 0}, "not a number", CellOperation::Replace));
    EXPECT_EQ(grid.Cell(0, 1), "not a number");
}

}  // namespace
