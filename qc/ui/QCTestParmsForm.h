#pragma once
// "QC Test Parameters": the dialog in which one statistical test of a QC series is defined. It reads
// the test's parameter list into its controls and, on OK, writes them back into the same list.
#include <string>
#include <vector>

#include "domain/QCVocabulary.h"
#include "qc/ui/CheckedDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TQCTestParms : public TCheckedDialog {
    Q_OBJECT
public:
    TQCTestParms(QWidget* owner, int itemType, Domain::QCParmList& list);

    // Runs the dialog modally on a copy of the list; true (and the list replaced) after OK.
    static bool Edit(QWidget* owner, int itemType, Domain::QCParmList& list);

    void TestTypeChange();
    void ShowParmControls();
    void OkBtnClick() override;
    bool FormCloseQuery() override;
    // The kind of the chosen entry; -1 without one.
    int ChosenKind() const;

    QLabel* MinimumLabel;
    QLineEdit* Minimum;
    QLabel* MaximumLabel;
    QLineEdit* Maximum;
    QLabel* TestTypeLabel;
    QComboBox* TestType;
    QLabel* Parm1Label;
    QLineEdit* Parm1;
    QLabel* Parm2Label;
    QLineEdit* Parm2;
    QLineEdit* FailCode;
    QCheckBox* UseFailCode;

private:
    bool StationCounts() const { return itemType == 3 || itemType == 4; }

    int itemType;
    Domain::QCParmList& list;
    std::vector<int> entryKinds;
};
