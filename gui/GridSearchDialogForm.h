#pragma once
// The modeless find and replace dialog over a grid's cells, and the cell access for a table view
// whose header rows and columns stand for the grid's fixed ones.
#include <QDialog>
#include <memory>

#include "gui/GridSearch.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace Gui {

// With one fixed row the horizontal header is row 0; with one fixed column the vertical header is
// column 0. Cells are the model's display texts; writing sets its edit role.
class TableViewSearchGrid : public SearchGridAccess {
public:
    TableViewSearchGrid(QTableView* view, int fixedRows, int fixedCols);
    int ColCount() const override;
    int RowCount() const override;
    int FixedCols() const override { return fixedCols_; }
    int FixedRows() const override { return fixedRows_; }
    std::string Cell(int col, int row) const override;
    void SetCell(int col, int row, const std::string& text) override;
    int Col() const override;
    int Row() const override;
    void SetCurrent(int col, int row) override;
    bool RowSelect() const override;
    void SetRowSelect(bool rowSelect) override;

private:
    QTableView* view_;
    int fixedRows_;
    int fixedCols_;
};

}  // namespace Gui

class TGridSearchDialog : public QDialog {
public:
    // The grid is not owned; the control and the menu item (either may be null) are enabled after
    // any replacement.
    TGridSearchDialog(QWidget* owner, bool allowReplace, Gui::SearchGridAccess* grid, QWidget* controlToEnable,
                      QAction* menuItemToEnable);

    void ShowSearch();
    void ShowReplace();
    void FillTargetLists();
    void FindNext();
    void Search(bool fromStart);
    void ReplaceCurrent();
    void ReplaceAll();
    // For "Match whole cells" and "Use wildcards": the one that was clicked.
    void WholeClick(const QCheckBox* source);
    // The options as the controls show them.
    Gui::GridSearchOptions Options() const;

    QLineEdit* SearchFor;
    QRadioButton* SearchByColumn;
    QRadioButton* SearchByRow;
    QCheckBox* Case;
    QCheckBox* Whole;
    QCheckBox* WildCards;
    QPushButton* ShowReplaceDialogBtn;
    QWidget* ReplacePanel;
    QLineEdit* ReplaceWith;
    QRadioButton* ReplaceCell;
    QWidget* RowPanel;
    QRadioButton* ReplaceRow;
    QComboBox* RowList;
    QWidget* ColPanel;
    QRadioButton* ReplaceColumn;
    QComboBox* ColList;
    QCheckBox* ReplaceWhole;
    QCheckBox* ReplaceFirst;
    QPushButton* FindNextBtn;
    QPushButton* ReplaceBtn;
    QPushButton* ReplaceAllBtn;
    QPushButton* CloseBtn;

    Gui::SearchGridAccess* SearchGrid;
    QWidget* ControlToEnable;
    QAction* MenuItemToEnable;

    static constexpr int MAX_ROW_NAMES = 1000;

private:
    void EnableAfterReplace();
    void ShowModeless();
    QButtonGroup* targets_;
};
