#pragma once
// The SPS edit window: QVX edit lists applied to listed SPS lines (files read for the purpose, or
// the lines of one category of the loaded store), deleting or killing the points they name.
#include "database/EditLists.h"

#include <QWidget>
#include <memory>
#include <vector>

class QButtonGroup;
class QComboBox;
class QPushButton;
class QTreeWidget;

namespace App {
class OpenProjectState;
}
namespace Domain::SPS {
class TFileData;
}

class TSPSEdit : public QWidget {
public:
    TSPSEdit(QWidget* owner, App::OpenProjectState& state);
    ~TSPSEdit() override;

    void LinesFromComboChange();
    // Reads the files (asked for with the open dialog when none are given) and lists their lines.
    void AddSPSBtnClick(std::vector<std::string> paths = {});
    void AddScriptBtnClick(std::vector<std::string> paths = {});
    void DeleteSelectedScripts();
    void ProcessBtnClick();
    // The store was read again or its lines changed: lines listed from it are listed anew, so that
    // none is held past its end. Lines of files the window read itself stay.
    void StoreChanged();

    QComboBox* LinesFromCombo;
    QPushButton* AddSPSBtn;
    QTreeWidget* SPSList;
    QPushButton* AddScriptBtn;
    QTreeWidget* ScriptList;
    QButtonGroup* Action;
    QPushButton* ProcessBtn;
    QPushButton* CloseBtn;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddLines(Domain::SPS::TFileData& file);

    App::OpenProjectState& state_;
    Database::spsedit_parms_struct parms_;
    std::vector<std::unique_ptr<Domain::SPS::TFileData>> ownFiles_;
    std::vector<Database::EditTarget> targets_;
};
