#pragma once
// Finding and replacing text in the cells of a grid with fixed (header) rows and columns: the rules
// of the grid find and replace dialog, over any grid that gives cell access.
#include <optional>
#include <string>
#include <string_view>

namespace Gui {

// Columns and rows count from 0 and include the fixed ones; data cells start at the fixed counts.
class SearchGridAccess {
public:
    virtual ~SearchGridAccess() = default;
    virtual int ColCount() const = 0;
    virtual int RowCount() const = 0;
    virtual int FixedCols() const = 0;
    virtual int FixedRows() const = 0;
    virtual std::string Cell(int col, int row) const = 0;
    virtual void SetCell(int col, int row, const std::string& text) = 0;
    virtual int Col() const = 0;
    virtual int Row() const = 0;
    virtual void SetCurrent(int col, int row) = 0;
    virtual bool RowSelect() const = 0;
    virtual void SetRowSelect(bool rowSelect) = 0;
};

enum class ReplaceTarget { Cell, Row, Column };

struct GridSearchOptions {
    std::string SearchFor;
    std::string ReplaceWith;
    // Down each column first; otherwise along each row first.
    bool ByRow = false;
    bool MatchCase = false;
    bool Whole = false;
    bool WildCards = false;
    ReplaceTarget Target = ReplaceTarget::Cell;
    // Row or column chosen in the target list, counted from the first data row or column; -1 none.
    int TargetIndex = -1;
    bool ReplaceWhole = false;
    bool ReplaceFirst = false;
};

struct GridCell {
    int Col = 0;
    int Row = 0;
    bool operator==(const GridCell&) const = default;
};

// File-name mask: "*" any run, "?" one character; case counts.
bool MatchesMask(std::string_view text, std::string_view mask);
bool CellMatches(const std::string& cell, const GridSearchOptions& options);

// The next matching cell after the current one (or from the first data cell), none at the grid's end.
std::optional<GridCell> FindNextCell(const SearchGridAccess& grid, const GridSearchOptions& options, bool fromStart);

// The cell a replacement at the current cell writes to; none when the target list has no choice.
std::optional<GridCell> ReplaceTargetCell(const SearchGridAccess& grid, const GridSearchOptions& options, GridCell at);
// The cell's text with the search text replaced: once, or each occurrence once, left to right.
std::string ReplaceCellText(std::string cell, const GridSearchOptions& options);
// Replaces at the current cell; false when there was no target.
bool ReplaceCurrentCell(SearchGridAccess& grid, const GridSearchOptions& options);

struct GridReplaceAllOutcome {
    int Count = 0;
    // A row or column target is chosen but its list has no entry: nothing was tried.
    bool NoTarget = false;
};
// Every data cell, column by column and down each column; the current cell ends at the last match.
GridReplaceAllOutcome ReplaceAllCells(SearchGridAccess& grid, const GridSearchOptions& options);

}  // namespace Gui
