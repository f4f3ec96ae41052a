/*
 * Copies, pastes and recalculates blocks of cells through the CellGrid interface, without knowing
 * the grid behind it. Pasting and applying a typed value both pass each cell through CombineCell,
 * so the arithmetic and the number format are the same for both. Writing starts at column 1 and is
 * cut to the grid's size, while copying takes the range as given.
 */
#include "database/GridClipboard.h"

#include "app/CsvText.h"
#include "app/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Database {

// Fifteen significant digits hide the rounding noise of binary fractions: 0.1 + 0.2 gives "0.3".
std::string NumberText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// With cell "10" and operand "4", Subtract gives "6" and Divide "2.5"; an empty cell plus "5"
// gives "5".
std::string CombineCell(const std::string& cell, const std::string& operand, CellOperation operation) {
    if (operation == CellOperation::Replace)
        return operand;
    const double a = Utils::ToDouble(Utils::Trim(cell), 0.0);
    const double b = Utils::ToDouble(Utils::Trim(operand), 0.0);
    switch (operation) {
    case CellOperation::Add:
        return NumberText(b + a);
    case CellOperation::Subtract:
        return NumberText(a - b);
    case CellOperation::Multiply:
        return NumberText(b * a);
    case CellOperation::Divide:
        return b == 0.0 ? cell : NumberText(a / b);
    default:
        return cell;
    }
}

// The range is not cut to the grid here, so the caller must pass one that lies inside it.
std::string CopyCells(const CellGrid& grid, const CellRange& range) {
    std::string text;
    if (range.IsEmpty())
        return text;
    for (int row = range.top; row <= range.bottom; ++row) {
        std::vector<std::string> cells;
        for (int col = range.left; col <= range.right; ++col)
            cells.push_back(grid.Cell(row, col));
        text += Utils::CsvLine(cells, '\t') + "\r\n";
    }
    return text;
}

CellRange PasteCells(CellGrid& grid, const CellRange& range, std::string_view text, CellOperation operation) {
    // Spreadsheets and CopyCells quote cells as CSV does, with tabs between them.
    const auto lines = Utils::ReadCsvRecords(text, '\t');
    if (lines.empty())
        return {};
    // A range starting in column 0 moves the text over to column 1; its first cell is not dropped.
    const int left = std::max(range.left, 1);
    // Only the range's corner counts: text larger than the selection runs past it, and a single
    // value fills one cell. Lines may differ in length.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int row = range.top + static_cast<int>(i);
        if (row < 0 || row >= grid.RowCount())
            break;
        for (std::size_t j = 0; j < lines[i].size(); ++j) {
            const int col = left + static_cast<int>(j);
            if (col >= grid.ColumnCount())
                break;
            grid.SetCell(row, col, CombineCell(grid.Cell(row, col), lines[i][j], operation));
        }
    }
    CellRange covered;
    covered.left = left;
    covered.top = range.top;
    // With left 2 and three cells in the last line, a grid of 4 columns gives min(4, 3) = 3.
    covered.right = std::min(left + static_cast<int>(lines.back().size()) - 1, grid.ColumnCount() - 1);
    covered.bottom = std::min(range.top + static_cast<int>(lines.size()) - 1, grid.RowCount() - 1);
    return covered;
}

// "-.5" and "5." pass; an empty text, "-", "+5", "1e3" and text with spaces do not.
bool IsPlainNumber(std::string_view text) {
    bool digit = false;
    bool point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '-' && i == 0)
            continue;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

bool ApplyFunction(CellGrid& grid, const CellRange& range, const std::string& argument, CellOperation operation) {
    if (operation != CellOperation::Replace && !IsPlainNumber(argument))
        return false;
    // Division by 0 counts as done with no cell written, so the result is true.
    if (operation == CellOperation::Divide && Utils::ToDouble(argument, 0.0) == 0.0)
        return true;
    for (int row = std::max(range.top, 0); row <= std::min(range.bottom, grid.RowCount() - 1); ++row)
        for (int col = std::max(range.left, 1); col <= std::min(range.right, grid.ColumnCount() - 1); ++col)
            grid.SetCell(row, col, CombineCell(grid.Cell(row, col), argument, operation));
    return true;
}

}  // namespace Database
