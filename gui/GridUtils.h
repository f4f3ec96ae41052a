#pragma once
// Scrolling a grid so that a cell is in view.
class QTableView;

namespace Utils {

struct GridScroll {
    int TopRow = 0;
    int LeftColumn = 0;
};

// The grid's new top row and left column: a row above the top row or more than visibleRows below it
// becomes the top row (the row just below the last fully visible one needs no scroll); columns alike.
GridScroll GridScrollForCell(GridScroll current, int visibleRows, int visibleColumns, int row, int column);

// The current top row, left column and fully visible counts come from the view.
void ScrollGridToCell(QTableView* grid, int row, int column);

}  // namespace Utils
