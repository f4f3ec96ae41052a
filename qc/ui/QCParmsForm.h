#pragma once
// "QC Parameters": the dialog in which one QC item of a category is created or edited. It reads the
// item's parameter list into its controls and, on OK, writes them back into the same list.
#include <string>

#include "domain/QCVocabulary.h"
#include "qc/ui/CheckedDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

class TQCParms : public TCheckedDialog {
    Q_OBJECT
public:
    TQCParms(QWidget* owner, int category, const std::string& defaultFolder, Domain::QCParmList& list);

    // Runs the dialog modally on a copy of the list; true (and the list replaced) after OK.
    static bool Edit(QWidget* owner, int category, const std::string& defaultFolder, Domain::QCParmList& list);

    void TypeChange();
    void WriteFolderClick();
    void BrowseReportFolderClick(int tag);
    void OkBtnClick() override;
    // The checks that keep the dialog open after OK; a failure shows its error box and moves the focus.
    bool FormCloseQuery() override;
    void ShowTypeControls();
    void UpdateFolderControls();
    // The outer height the current type asks for.
    int TypeHeight() const { return typeHeight; }

    QComboBox* Type;
    QLabel* Code1Label;
    QLineEdit* Code1;
    QLabel* Code1HintLabel;
    QCheckBox* SeparateCodes;
    QLabel* IndexesLabel;
    QLineEdit* Indexes;
    QLabel* IndexHintLabel;
    QLabel* Code2Label;
    QLineEdit* Code2;
    QLabel* Code2HintLabel;
    QLabel* DataPrecisionLabel;
    QLineEdit* DataPrecision;
    QWidget* SeriesPanel;
    QListWidget* Series;
    QWidget* ComparePanel;
    QComboBox* Compare;
    QLineEdit* XOffset;
    QCheckBox* CompareNearest;
    QWidget* FolderPanel;
    QCheckBox* WriteFolder[3];
    QLabel* FolderLabel[3];
    QLineEdit* Folder[3];
    QPushButton* BrowseFolder[3];
    QCheckBox* LineQC;
    QCheckBox* SWQC;

private:
    Domain::QCParmList& list;
    int category;
    std::string defaultFolder;
    int typeHeight = 0;
};
