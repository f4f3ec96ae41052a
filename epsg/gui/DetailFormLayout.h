#pragma once
// Small builders of the rows of the CRS and coordinate operation windows (the "..." detail button
// is DBForm.h's MakeDetailButton): the search button, a fixed-width label, a label-list-buttons row and the scope memo's length.
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace Gui {

inline constexpr int DETAIL_LABEL_WIDTH = 150;
inline constexpr int SCOPE_TEXT_LIMIT = 254;

QToolButton* MakeSelectButton(QWidget* parent, const char* hint);
QLabel* MakeFieldLabel(const char* text, QWidget* parent);
// A grid of label, list (stretching), search button and detail button columns, without margins.
QGridLayout* MakePanelGrid(QWidget* panel);
void AddPanelRow(QGridLayout* grid, int row, QLabel* label, QWidget* list, QWidget* select, QWidget* details);
// Keeps the memo's text within the column's length.
void LimitMemoLength(QPlainTextEdit* memo, int limit);

}  // namespace Gui
