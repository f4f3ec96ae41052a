/*
 * Scrolls a table view just far enough to bring a cell into view. ScrollGridToCell measures the
 * visible range on each axis, lets GridScrollForCell decide on a new top row and left column, and
 * moves only the scroll bars whose value has to change.
 */
#include "gui/GridUtils.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace Utils {

namespace {

// First visible section and how many sections from it fit wholly in the viewport.
void VisibleRange(const QHeaderView* header, int extent, int& first, int& count) {
    // An empty header has no section at 0 and answers -1.
    first = header->visualIndexAt(0);
    if (first < 0) first = 0;
    count = 0;
    int used = 0;
    for (int visual = first; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical)) continue;
        used += header->sectionSize(logical);
        // A partly visible section is not counted: three sections of 30 fit into 100, the fourth
        // would reach 120.
        if (used > extent) break;
        ++count;
    }
}

void ScrollTo(QAbstractItemView::ScrollMode mode, const QHeaderView* header, QScrollBar* bar, int index) {
    // In per-item mode the bar counts sections, in per-pixel mode it needs the section's offset.
    bar->setValue(mode == QAbstractItemView::ScrollPerItem ? index : header->sectionPosition(index));
}

}  // namespace

GridScroll GridScrollForCell(GridScroll current, int visibleRows, int visibleColumns, int row, int column) {
    // With top row 10 and 5 visible rows, rows 10 to 15 cause no scroll and row 16 becomes the
    // top.
    if (row < current.TopRow || row > current.TopRow + visibleRows) current.TopRow = row;
    if (column < current.LeftColumn || column > current.LeftColumn + visibleColumns) current.LeftColumn = column;
    return current;
}

void ScrollGridToCell(QTableView* grid, int row, int column) {
    if (!grid || !grid->model() || row < 0 || column < 0) return;
    GridScroll current;
    int rows = 0;
    int columns = 0;
    VisibleRange(grid->verticalHeader(), grid->viewport()->height(), current.TopRow, rows);
    VisibleRange(grid->horizontalHeader(), grid->viewport()->width(), current.LeftColumn, columns);
    const GridScroll target = GridScrollForCell(current, rows, columns, row, column);
    if (target.TopRow != current.TopRow)
        ScrollTo(grid->verticalScrollMode(), grid->verticalHeader(), grid->verticalScrollBar(), target.TopRow);
    if (target.LeftColumn != current.LeftColumn)
        ScrollTo(grid->horizontalScrollMode(), grid->horizontalHeader(), grid->horizontalScrollBar(),
                 target.LeftColumn);
}

}  // namespace Utils
