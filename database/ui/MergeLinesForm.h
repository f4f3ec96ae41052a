#pragma once
// The merge-lines dialog: the line groups of the store, the point texts of the chosen group with
// one column per line, the edits that settle overlapping points, and the save of the merged line.
#include "database/MergeLines.h"

#include <QDialog>
#include <functional>
#include <set>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace App {
class OpenProjectState;
}

class TMergeLines : public QDialog {
public:
    // selected gives the lines chosen in the database window's tree.
    TMergeLines(QWidget* owner, App::OpenProjectState& state, std::function<std::set<Database::MergeLineKey>()> selected);

    void BuildLineList();
    // The store was reloaded or changed: the groups are formed again from it.
    void StoreChanged();
    void ShowLineGroup();
    void DeleteBtnClick();
    void IndexBtnClick(int step);
    void EditCodeBtnClick();
    void RevertBtnClick();
    bool SaveBtnClick();

    bool IsSaved() const { return Saved; }
    const std::vector<Database::MergeGroup>& Groups() const { return LineGroups; }
    const Database::MergeGrid& MergeGrid() const { return grid_; }

    QCheckBox* SelectedLines;
    QCheckBox* AllSLines;
    QCheckBox* AllRLines;
    QCheckBox* AllALines;
    QCheckBox* UseInstrumentCodes;
    QPushButton* CloseBtn;
    QComboBox* LineList;
    QPushButton* DeleteBtn;
    QPushButton* IncreaseIndexBtn;
    QPushButton* DecreaseIndexBtn;
    QPushButton* EditCodeBtn;
    QPushButton* RevertBtn;
    QPushButton* SaveBtn;
    QTableWidget* Grid;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void LineListChange();
    void FillGrid();
    struct Range {
        int top = 0, left = 0, bottom = -1, right = -1;
    };
    Range Selection() const;
    // False, with the group shown again, when the store changed under the group.
    bool GroupStillCurrent();

    App::OpenProjectState& state_;
    std::function<std::set<Database::MergeLineKey>()> selected_;
    std::vector<Database::MergeGroup> LineGroups;
    Database::MergeGrid grid_;
    bool Saved = true;
    int ShownGroup = -1;
    bool changing_ = false;
};
