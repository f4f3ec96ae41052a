/*
 * Searches the data cells of a grid and replaces text in them, reaching the grid only through
 * SearchGridAccess. CellMatches is the one test behind both FindNextCell and ReplaceAllCells.
 * Replacing first settles the cell to write, which may lie in a chosen row or column instead of at
 * the match, and then writes either the whole replacement or the cell's edited text. Fixed rows
 * and columns are never searched.
 */
#include "gui/GridSearch.h"

#include <algorithm>

#include "app/StringUtils.h"

namespace Gui {

namespace {

bool UsesWholeCell(const GridSearchOptions& options) {
    // With a row or column target the match lies in another cell, so there is no found text to
    // edit in the target and it is overwritten whole.
    return options.ReplaceWhole || options.Target != ReplaceTarget::Cell;
}

}  // namespace

// Walks both strings once and, on a mismatch, goes back only to the latest star. For "abcbd" and
// "a*bd" the star first takes nothing, "b" fits but "c" is not "d"; the star then grows to "b" and
// to "bc", after which "bd" fits.
bool MatchesMask(std::string_view text, std::string_view mask) {
    std::size_t t = 0, m = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (m < mask.size() && (mask[m] == '?' || mask[m] == text[t])) {
            ++t;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            resume = t;
        } else if (star != std::string_view::npos) {
            // Lets the star take one more character and retries the mask right behind it.
            m = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

bool CellMatches(const std::string& cellIn, const GridSearchOptions& options) {
    const std::string cell = options.MatchCase ? cellIn : Utils::LowerAscii(cellIn);
    const std::string search = options.MatchCase ? options.SearchFor : Utils::LowerAscii(options.SearchFor);
    // A mask has to cover the whole cell, so Whole makes no difference here; finding "x" inside a
    // text takes "*x*".
    if (options.WildCards) return MatchesMask(cell, search);
    if (options.Whole) return cell == search;
    return cell.find(search) != std::string::npos;
}

std::optional<GridCell> FindNextCell(const SearchGridAccess& grid, const GridSearchOptions& options, bool fromStart) {
    const int fc = grid.FixedCols(), fr = grid.FixedRows();
    const int cols = grid.ColCount(), rows = grid.RowCount();
    // A grid without data cells has nothing to find.
    if (fc >= cols || fr >= rows) return std::nullopt;
    int col = fromStart ? fc : std::max(grid.Col(), fc);
    int row = fromStart ? fr : std::max(grid.Row(), fr);
    if (!options.ByRow) {
        // Steps past the current cell so that repeated searches move on. From the last column this
        // leaves col at cols, the inner loop does nothing, and the search continues at the first
        // data column of the next row.
        if (!fromStart) ++col;
        for (; row < rows; ++row, col = fc)
            for (; col < cols; ++col)
                if (CellMatches(grid.Cell(col, row), options)) return GridCell{col, row};
    } else {
        if (!fromStart) ++row;
        for (; col < cols; ++col, row = fr)
            for (; row < rows; ++row)
                if (CellMatches(grid.Cell(col, row), options)) return GridCell{col, row};
    }
    return std::nullopt;
}

// Only one coordinate changes: a match at column 3, row 5 with row target 1 and one fixed row
// gives column 3, row 2.
std::optional<GridCell> ReplaceTargetCell(const SearchGridAccess& grid, const GridSearchOptions& options, GridCell at) {
    switch (options.Target) {
        case ReplaceTarget::Row:
            if (options.TargetIndex < 0) return std::nullopt;
            at.Row = options.TargetIndex + grid.FixedRows();
            break;
        case ReplaceTarget::Column:
            if (options.TargetIndex < 0) return std::nullopt;
            at.Col = options.TargetIndex + grid.FixedCols();
            break;
        case ReplaceTarget::Cell: break;
    }
    return at;
}

std::string ReplaceCellText(std::string cell, const GridSearchOptions& options) {
    // Each call goes on behind the text it inserted, so a replacement holding the search text ends.
    std::size_t from = 0;
    if (options.ReplaceFirst) {
        Utils::ReplaceInCell(cell, options.SearchFor, options.ReplaceWith, options.MatchCase, options.WildCards, &from);
        return cell;
    }
    // Repeats until a call reports no replacement; with wildcards it ends after the first one that
    // succeeds.
    while (Utils::ReplaceInCell(cell, options.SearchFor, options.ReplaceWith, options.MatchCase, options.WildCards,
                                &from))
        if (options.WildCards) break;
    return cell;
}

// The current cell is not tested for a match here, and true means that a target existed, not that
// its text changed.
bool ReplaceCurrentCell(SearchGridAccess& grid, const GridSearchOptions& options) {
    const std::optional<GridCell> target = ReplaceTargetCell(grid, options, GridCell{grid.Col(), grid.Row()});
    if (!target) return false;
    if (UsesWholeCell(options))
        grid.SetCell(target->Col, target->Row, options.ReplaceWith);
    else
        grid.SetCell(target->Col, target->Row, ReplaceCellText(grid.Cell(target->Col, target->Row), options));
    return true;
}

GridReplaceAllOutcome ReplaceAllCells(SearchGridAccess& grid, const GridSearchOptions& options) {
    GridReplaceAllOutcome outcome;
    if (options.Target != ReplaceTarget::Cell && options.TargetIndex < 0) {
        outcome.NoTarget = true;
        return outcome;
    }
    GridCell last{grid.Col(), grid.Row()};
    for (int col = grid.FixedCols(); col < grid.ColCount(); ++col) {
        for (int row = grid.FixedRows(); row < grid.RowCount(); ++row) {
            if (!CellMatches(grid.Cell(col, row), options)) continue;
            // Always holds a value, as a missing row or column choice has returned above.
            const GridCell target = *ReplaceTargetCell(grid, options, GridCell{col, row});
            if (UsesWholeCell(options))
                grid.SetCell(target.Col, target.Row, options.ReplaceWith);
            else
                grid.SetCell(col, row, ReplaceCellText(grid.Cell(col, row), options));
            // Remembers the matching cell, not the target. Without any match it stays the current
            // cell, so SetCurrent below leaves the position as it was.
            last = GridCell{col, row};
            // Counts matching cells, so several occurrences in one cell add 1.
            ++outcome.Count;
        }
    }
    grid.SetCurrent(last.Col, last.Row);
    return outcome;
}

}  // namespace Gui
