/*
 * Tests grid searching at two levels. The plain functions find the next matching cell, test a
 * single cell and replace in bulk through the SearchGridAccess interface, here backed by a vector
 * of strings. The dialog tests then press the search form's buttons and check the grid, the
 * current cell and the messages caught by a ScopedModalRecorder. The current cell is the state
 * that links the steps: a search continues after it and moves it to the match, and a replace acts
 * on it. Cells are given as column, then row, with fixed ones counted.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <string>
#include <vector>

#include "gui/GridSearch.h"
#include "gui/GridSearchDialogForm.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"

namespace {

using Gui::GridCell;

// A string grid: cells_[row][col], fixed rows and columns included.
class VectorGrid : public Gui::SearchGridAccess {
public:
    // The current cell starts at the first data cell, just past the fixed rows and columns.
    VectorGrid(std::vector<std::vector<std::string>> cells, int fixedRows, int fixedCols)
        : cells_(std::move(cells)), fixedRows_(fixedRows), fixedCols_(fixedCols), col_(fixedCols), row_(fixedRows) {}
    // Taken from the first row, so the rows must have equal length.
    int ColCount() const override { return cells_.empty() ? 0 : static_cast<int>(cells_[0].size()); }
    int RowCount() const override { return static_cast<int>(cells_.size()); }
    int FixedCols() const override { return fixedCols_; }
    int FixedRows() const override { return fixedRows_; }
    // The interface passes the column first but storage is by row, hence the swap. Nothing is
    // range checked here; callers must stay within ColCount and RowCount.
    std::string Cell(int col, int row) const override { return cells_[row][col]; }
    void SetCell(int col, int row, const std::string& text) override { cells_[row][col] = text; }
    int Col() const override { return col_; }
    int Row() const override { return row_; }
    void SetCurrent(int col, int row) override { col_ = col, row_ = row; }
    bool RowSelect() const override { return rowSelect_; }
    void SetRowSelect(bool on) override { rowSelect_ = on; }

    // Public so that tests can compare whole rows after a replace.
    std::vector<std::vector<std::string>> cells_;
    int fixedRows_, fixedCols_, col_, row_;
    bool rowSelect_ = false;
};

// Header row and name column around 3 × 3 data cells.
VectorGrid SmallGrid() {
    return VectorGrid({{"", "Line", "Point", "Code"},
                       {"r1", "x", "ab", "x"},
                       {"r2", "ab", "x", "AB"},
                       {"r3", "x", "ab", "abc"}},
                      1, 1);
}

// Collects the matches after the start cell by moving the current cell to each match and searching
// again. The last argument false excludes the current cell; otherwise the same match would return
// forever. The grid is passed by value, so the caller's copy keeps its cells and position.
std::vector<GridCell> WalkAll(VectorGrid grid, const Gui::GridSearchOptions& options, GridCell start) {
    grid.SetCurrent(start.Col, start.Row);
    std::vector<GridCell> found;
    while (auto next = Gui::FindNextCell(grid, options, false)) {
        found.push_back(*next);
        grid.SetCurrent(next->Col, next->Row);
    }
    return found;
}

TEST(GridSearchTest, FindOrderByColumnAndByRow) {
    // By default a search goes along a row and then to the next one, so from (1, 1) the hit in
    // column 2 of row 1 comes before column 1 of row 2. ByRow goes down a column first, which puts
    // (1, 2) ahead of (2, 1).
    Gui::GridSearchOptions options;
    options.SearchFor = "ab";
    EXPECT_EQ(WalkAll(SmallGrid(), options, {1, 1}),
              (std::vector<GridCell>{{2, 1}, {1, 2}, {3, 2}, {2, 3}, {3, 3}}));
    EXPECT_EQ(WalkAll(SmallGrid(), options, {2, 2}), (std::vector<GridCell>{{3, 2}, {2, 3}, {3, 3}}));
    options.ByRow = true;
    EXPECT_EQ(WalkAll(SmallGrid(), options, {1, 1}),
              (std::vector<GridCell>{{1, 2}, {2, 1}, {2, 3}, {3, 2}, {3, 3}}));
    // Drops "AB" at (3, 2) but keeps "abc" at (3, 3), as part of a cell is enough while Whole is
    // off.
    options.MatchCase = true;
    EXPECT_EQ(WalkAll(SmallGrid(), options, {1, 1}), (std::vector<GridCell>{{1, 2}, {2, 1}, {2, 3}, {3, 3}}));

    // From the start the first data cell itself counts; a current cell in the header is raised.
    VectorGrid grid = SmallGrid();
    // Clears ByRow and MatchCase left over from the searches above.
    options = {};
    options.SearchFor = "x";
    EXPECT_EQ(*Gui::FindNextCell(grid, options, true), (GridCell{1, 1}));
    // The current cell (0, 0) is raised to (1, 1). That cell holds an "x" too but is skipped as
    // the current one, so the next match is (3, 1).
    grid.SetCurrent(0, 0);
    EXPECT_EQ(*Gui::FindNextCell(grid, options, false), (GridCell{3, 1}));
}

TEST(GridSearchTest, CellTestsAndWildcardMasks) {
    struct Case {
        const char* cell;
        const char* search;
        bool matchCase;
        bool whole;
        bool wild;
        bool matches;
    };
    // The flags are match case, whole cell and wildcards, then the expected result. "*B*C?" fits
    // "ABCD" with the first star taking "A", the second nothing and the question mark "D"; "a*b*c"
    // fails on "aXbXd" because the cell must end in "c". An empty search text matches any cell in
    // part mode but not a filled cell in whole mode.
    const Case cases[] = {
        {"ABC", "A?C", false, true, true, true},   {"ABCD", "A?C", false, true, true, false},
        {"ABCD", "A*", false, true, true, true},   {"ABCD", "*D", false, true, true, true},
        {"ABCD", "*B*C?", false, true, true, true}, {"abc", "A?C", true, true, true, false},
        {"", "*", false, true, true, true},        {"x", "", false, true, true, false},
        {"aXbXc", "a*b*c", false, true, true, true}, {"aXbXd", "a*b*c", false, true, true, false},
        {"S100", "s100", false, true, false, true}, {"S100", "s100", true, true, false, false},
        {"S1000", "S100", false, true, false, false}, {"S1000", "S100", false, false, false, true},
        {"anything", "", false, false, false, true},
    };
    for (const Case& c : cases) {
        Gui::GridSearchOptions options;
        options.SearchFor = c.search;
        options.MatchCase = c.matchCase;
        options.Whole = c.whole;
        options.WildCards = c.wild;
        EXPECT_EQ(Gui::CellMatches(c.cell, options), c.matches) << c.cell << " / " << c.search;
    }
}

TEST(GridSearchTest, ReplaceAllCountsAndTargets) {
    struct Case {
        Gui::ReplaceTarget target;
        int targetIndex;
        bool first;
        const char* search;
        const char* replacement;
        int count;
        std::vector<std::vector<std::string>> after;
        GridCell current;
    };
    // Count is the number of matching cells, not of replaced letters: "aa" becomes "aaaa" and
    // still counts once. Inserted text is not searched again, otherwise "a" to "aa" would not end.
    // With ReplaceFirst just the first letter changes, giving "aaa". Row target 2 is counted from
    // the first data row, so it means grid row 3; both matches write "Z" there and stay unchanged
    // themselves. The current cell ends on the last match, or stays put if there is none.
    const Case cases[] = {
        {Gui::ReplaceTarget::Cell, -1, false, "a", "aa", 2,
         {{"", "H"}, {"n1", "aaaa"}, {"n2", "baa"}, {"n3", "c"}}, {1, 2}},
        {Gui::ReplaceTarget::Cell, -1, true, "a", "aa", 2,
         {{"", "H"}, {"n1", "aaa"}, {"n2", "baa"}, {"n3", "c"}}, {1, 2}},
        {Gui::ReplaceTarget::Cell, -1, false, "q", "z", 0,
         {{"", "H"}, {"n1", "aa"}, {"n2", "ba"}, {"n3", "c"}}, {1, 1}},
        {Gui::ReplaceTarget::Row, 2, false, "a", "Z", 2,
         {{"", "H"}, {"n1", "aa"}, {"n2", "ba"}, {"n3", "Z"}}, {1, 2}},
    };
    for (const Case& c : cases) {
        // Built anew for each case, because a replace changes the cells and the current position.
        VectorGrid grid({{"", "H"}, {"n1", "aa"}, {"n2", "ba"}, {"n3", "c"}}, 1, 1);
        Gui::GridSearchOptions options;
        options.SearchFor = c.search;
        options.ReplaceWith = c.replacement;
        options.Target = c.target;
        options.TargetIndex = c.targetIndex;
        options.ReplaceFirst = c.first;
        const Gui::GridReplaceAllOutcome outcome = Gui::ReplaceAllCells(grid, options);
        EXPECT_EQ(outcome.Count, c.count) << c.search << " -> " << c.replacement;
        EXPECT_EQ(grid.cells_, c.after) << c.search << " -> " << c.replacement;
        EXPECT_EQ((GridCell{grid.Col(), grid.Row()}), c.current);
    }

    // A header column target writes into that column of each matching row only.
    VectorGrid grid({{"", "Line", "Point", "Code"}, {"r1", "x", "S", "1"}, {"r2", "y", "z", "2"},
                     {"r3", "S", "w", "3"}},
                    1, 1);
    Gui::GridSearchOptions options;
    options.SearchFor = "S";
    options.Whole = true;
    options.ReplaceWith = "ok";
    options.Target = Gui::ReplaceTarget::Column;
    // Target indexes leave out the fixed columns, so 2 means grid column 3, "Code". The matches in
    // "Line" and "Point" keep their "S".
    options.TargetIndex = 2;
    EXPECT_EQ(Gui::ReplaceAllCells(grid, options).Count, 2);
    EXPECT_EQ(grid.cells_[1], (std::vector<std::string>{"r1", "x", "S", "ok"}));
    EXPECT_EQ(grid.cells_[2], (std::vector<std::string>{"r2", "y", "z", "2"}));
    EXPECT_EQ(grid.cells_[3], (std::vector<std::string>{"r3", "S", "w", "ok"}));
    // With no column chosen there is nowhere to write, and the outcome says so through NoTarget.
    options.TargetIndex = -1;
    EXPECT_TRUE(Gui::ReplaceAllCells(grid, options).NoTarget);
}

TEST(GridSearchDialogTest, MessagesTargetsAndEnabling) {
    VectorGrid grid({{"", "Line", "Point"}, {"r1", "S1", "x"}, {"r2", "y", "S2"}}, 1, 1);
    QWidget saveButton;
    saveButton.setEnabled(false);
    QAction saveLine(nullptr);
    saveLine.setEnabled(false);
    // The dialog works on the grid through this pointer, so the grid is declared first and
    // outlives it. The button and the action start disabled and are expected to be enabled once a
    // replace has changed something.
    TGridSearchDialog dialog(nullptr, true, &grid, &saveButton, &saveLine);
    dialog.ShowReplace();
    EXPECT_EQ(dialog.windowTitle(), "Replace");
    // Nothing has been found yet, so there is no match for a single replace to act on.
    EXPECT_FALSE(dialog.ReplaceBtn->isEnabled());
    EXPECT_EQ(dialog.ColList->count(), 2);
    EXPECT_EQ(dialog.ColList->itemText(1), "Point");
    EXPECT_EQ(dialog.RowList->itemText(0), "r1");

    Gui::ScopedModalRecorder recorder;
    dialog.SearchFor->setText("S?");
    // Wildcards apply to whole cells, so ticking them ticks Whole as well and disables the options
    // for replacing part of a cell.
    dialog.WildCards->click();
    EXPECT_TRUE(dialog.Whole->isChecked());
    EXPECT_FALSE(dialog.ReplaceWhole->isEnabled());
    EXPECT_FALSE(dialog.ReplaceFirst->isEnabled());
    // A question mark in the replacement takes the character that the one in the search text
    // matched: "S1" becomes "T1" and "S2" becomes "T2".
    dialog.ReplaceWith->setText("T?");
    dialog.ReplaceAllBtn->click();
    EXPECT_EQ(recorder.Last().Text, "2 replacements were made");
    EXPECT_EQ(grid.cells_[1][1], "T1");
    EXPECT_EQ(grid.cells_[2][2], "T2");
    EXPECT_TRUE(saveButton.isEnabled());
    EXPECT_TRUE(saveLine.isEnabled());
    // Unticking Whole takes WildCards with it and brings the options for partial replacement back.
    dialog.Whole->click();
    EXPECT_FALSE(dialog.WildCards->isChecked());
    EXPECT_TRUE(dialog.ReplaceFirst->isEnabled());

    // Without wildcards "S?" is looked for literally, and no cell contains it.
    dialog.ReplaceAllBtn->click();
    EXPECT_EQ(recorder.Last().Text, "          Not Found          ");
    dialog.SearchFor->setText("T1");
    dialog.ReplaceWith->setText("U1");
    dialog.ReplaceAllBtn->click();
    EXPECT_EQ(recorder.Last().Text, "1 replacements were made");

    // Nothing after the current cell: asked, and Yes goes on from the start.
    dialog.SearchFor->setText("U1");
    grid.SetCurrent(2, 2);
    // Queued before the click because the question is asked while the click is being handled.
    recorder.QueueResult(Gui::IDYES);
    dialog.FindNextBtn->click();
    EXPECT_EQ(recorder.Last().Text, "Not Found.\n\nContinue from begining?");
    EXPECT_EQ(recorder.Last().Buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
    EXPECT_EQ((GridCell{grid.Col(), grid.Row()}), (GridCell{1, 1}));
    // The current cell is now a match, which makes the single replace available.
    EXPECT_TRUE(dialog.ReplaceBtn->isEnabled());

    dialog.ReplaceWith->setText("V");
    dialog.ReplaceColumn->setChecked(true);
    // Entry 1 of the list is grid column 2, one fixed column further on. The match "U1" at (1, 1)
    // therefore sends "V" to column 2 of its own row and is not changed.
    dialog.ColList->setCurrentIndex(1);
    // Taken before the click, so the extra question can be counted. The replace goes on to the
    // next match by itself, and no other cell holds "U1".
    const std::size_t asked = recorder.Asked().size();
    dialog.ReplaceBtn->click();
    EXPECT_EQ(grid.cells_[1][2], "V");
    EXPECT_EQ(grid.cells_[1][1], "U1");
    EXPECT_EQ(recorder.Asked().size(), asked + 1) << "the follow-up search found nothing and asked";

    dialog.ShowSearch();
    EXPECT_EQ(dialog.windowTitle(), "Search");
    EXPECT_FALSE(dialog.ShowReplaceDialogBtn->isChecked());
    EXPECT_TRUE(dialog.ReplaceBtn->isHidden());
}

TEST(GridSearchDialogTest, TargetListsFollowTheFixedCells) {
    // 5002 rows less 2 fixed ones leave 5000 data rows, but the list stops at 1000 entries. Its
    // first entry is "row 2", as the fixed rows are passed over.
    std::vector<std::vector<std::string>> rows(5002, std::vector<std::string>{"", "a"});
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i][0] = "row " + std::to_string(i);
    VectorGrid named(rows, 2, 1);
    TGridSearchDialog a(nullptr, true, &named, nullptr, nullptr);
    a.FillTargetLists();
    EXPECT_TRUE(a.ColPanel->isHidden());
    EXPECT_FALSE(a.RowPanel->isHidden());
    EXPECT_EQ(a.RowList->count(), 1000);
    EXPECT_EQ(a.RowList->itemText(0), "row 2");

    // One fixed row and no fixed column: columns are offered as targets here, rows are not.
    VectorGrid bare({{"h", "i"}, {"a", "b"}}, 1, 0);
    // The second argument is false here, and the button that opens the replace part is disabled
    // with it.
    TGridSearchDialog b(nullptr, false, &bare, nullptr, nullptr);
    b.FillTargetLists();
    EXPECT_TRUE(b.RowPanel->isHidden());
    EXPECT_FALSE(b.ColPanel->isHidden());
    EXPECT_FALSE(b.ShowReplaceDialogBtn->isEnabled());
}

TEST(GridSearchDialogTest, TableViewHeadersStandForFixedCells) {
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({"Line", "Point"});
    model.setVerticalHeaderLabels({"r1", "r2"});
    // The model takes ownership of the items, so they are not deleted here.
    model.setItem(0, 0, new QStandardItem("a"));
    model.setItem(1, 1, new QStandardItem("target"));
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    // One header row and one header column are placed around the model, so grid cell (col, row) is
    // model index (row - 1, col - 1) and the two model columns make a ColCount of 3.
    Gui::TableViewSearchGrid grid(&view, 1, 1);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.Cell(2, 0), "Point");
    EXPECT_EQ(grid.Cell(0, 2), "r2");
    TGridSearchDialog dialog(nullptr, true, &grid, nullptr, nullptr);
    dialog.SearchFor->setText("target");
    dialog.FindNextBtn->click();
    // The view selected entire rows; the search turns that off, so that the single cell it found
    // can be shown as current.
    EXPECT_FALSE(grid.RowSelect());
    // "target" is found at grid cell (2, 2), which is row 1, column 1 in the model.
    EXPECT_EQ(view.currentIndex(), model.index(1, 1));
    grid.SetCell(1, 1, "b");
    EXPECT_EQ(model.item(0, 0)->text(), "b");
}

}  // namespace
