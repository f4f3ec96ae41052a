#pragma once
// Block operations of the data grid: copying cells as tab-separated text, pasting such text back
// (as it stands or combined arithmetically with the cells), applying one typed value to every
// selected cell, and the delimited rows of a table export.
#include <string>
#include <string_view>
#include <vector>

namespace Database {

// The cells a block operation reads and writes. Column 0 is the fixed row-number column, which no
// operation changes.
class CellGrid {
public:
    virtual ~CellGrid() = default;
    virtual int RowCount() const = 0;
    virtual int ColumnCount() const = 0;
    virtual std::string Cell(int row, int col) const = 0;
    virtual void SetCell(int row, int col, const std::string& text) = 0;
};

// Inclusive rectangle of cells.
struct CellRange {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool IsEmpty() const { return right < left || bottom < top; }
};

enum class CellOperation { Replace = 0, Add, Subtract, Multiply, Divide };

// A real as the grid writes a computed cell: the shortest general text.
std::string NumberText(double value);
// The cell combined with the operand: Add operand + cell, Subtract cell - operand, Multiply,
// Divide cell / operand (the cell unchanged for an operand of 0); Replace gives the operand's text.
// Texts that are no number count as 0.
std::string CombineCell(const std::string& cell, const std::string& operand, CellOperation operation);

// The selected block as clipboard text: cells joined by tabs, every row ended by CR LF.
std::string CopyCells(const CellGrid& grid, const CellRange& range);
// Pastes the text with its top-left cell at the range's top-left corner; cells beyond the grid's
// edge and the fixed column are left out. Returns the block that was covered (the last line gives
// the width), cut to the grid; empty when the text holds nothing.
CellRange PasteCells(CellGrid& grid, const CellRange& range, std::string_view text, CellOperation operation);

// A function argument for Add to Divide: digits, an optional '-' first and at most one '.'.
bool IsPlainNumber(std::string_view text);
// Applies the typed argument to every cell of the range. False, nothing changed, when the
// operation needs a number and the argument is not a plain one.
bool ApplyFunction(CellGrid& grid, const CellRange& range, const std::string& argument, CellOperation operation);

}  // namespace Database
