/*
 * Builds, fills and checks the dialog for one test, then stores its entries. Edit hands the dialog
 * a copy of the caller's list, which replaces the original when the modal run returns 1. The test
 * type travels as a position in the combo box, and entryKinds turns that position into the stored
 * kind. The kind sets the labels and visibility of the two parameters, the item type those of the
 * limits, and the closing check asks for values in just the fields in use.
 */
#include "qc/ui/QCTestParmsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/EightBitText.h"
#include "app/StringUtils.h"
#include "gui/ModalResponder.h"
#include "gui/MessageBoxes.h"
#include "qc/QCConfig.h"
#include "qc/ui/QCText.h"

using namespace QC;

// The list is held by reference and is resized here already, so it must outlive the dialog and
// changes even before OK.
TQCTestParms::TQCTestParms(QWidget* owner, int itemType, Domain::QCParmList& list)
    : TCheckedDialog(owner), itemType(itemType), list(list) {
    setWindowTitle(QStringLiteral("QC Test Parameters"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    MinimumLabel = new QLabel(QStringLiteral("Minimum"), this);
    Minimum = new QLineEdit(this);
    MaximumLabel = new QLabel(QStringLiteral("Maximum"), this);
    Maximum = new QLineEdit(this);
    grid->addWidget(MinimumLabel, 0, 0);
    grid->addWidget(Minimum, 1, 0);
    grid->addWidget(MaximumLabel, 0, 1);
    grid->addWidget(Maximum, 1, 1);
    TestTypeLabel = new QLabel(QStringLiteral("Test Type:"), this);
    TestType = new QComboBox(this);
    grid->addWidget(TestTypeLabel, 2, 0, 1, 2);
    grid->addWidget(TestType, 3, 0, 1, 2);
    Parm1Label = new QLabel(QStringLiteral("Parm1"), this);
    Parm1 = new QLineEdit(this);
    Parm2Label = new QLabel(QStringLiteral("Parm2"), this);
    Parm2 = new QLineEdit(this);
    grid->addWidget(Parm1Label, 4, 0);
    grid->addWidget(Parm1, 5, 0);
    grid->addWidget(Parm2Label, 4, 1);
    grid->addWidget(Parm2, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Fail code"), this), 6, 0);
    FailCode = new QLineEdit(this);
    FailCode->setMaxLength(1);
    FailCode->setMaximumWidth(40);
    grid->addWidget(FailCode, 7, 0, Qt::AlignLeft);
    UseFailCode = new QCheckBox(QStringLiteral("Use fail code"), this);
    grid->addWidget(UseFailCode, 7, 1);
    layout->addLayout(grid);
    layout->addStretch();
    AddButtons(layout);

    // Box and entryKinds grow together, so that an index in one is the same entry in the other.
    for (const std::int32_t kind : OfferedTestKinds(itemType)) {
        TestType->addItem(Q(TestKindCaption(kind, itemType)));
        entryKinds.push_back(kind);
    }
    // The list grows to full length but is not cut: missing entries become empty texts and surplus
    // ones stay.
    list.resize(std::max(list.size(), QC_TEST_PARM_COUNT));
    const int stored = Utils::ToInt(list[TestKind], 0);
    // A kind below 8 that is not offered for this item type falls back to the first entry. From 8
    // on nothing is chosen: a stored 9 leaves index -1, ChosenKind gives -1, and closing with OK
    // asks for a test type.
    if (stored < 8) {
        const auto entry = std::find(entryKinds.begin(), entryKinds.end(), stored);
        TestType->setCurrentIndex(entry == entryKinds.end() ? 0 : static_cast<int>(entry - entryKinds.begin()));
    } else {
        TestType->setCurrentIndex(-1);
    }
    Parm1->setText(Q(list[TestParm1]));
    Parm2->setText(Q(list[TestParm2]));
    Minimum->setText(Q(list[TestMinimum]));
    Maximum->setText(Q(list[TestMaximum]));
    FailCode->setText(Q(list[TestFailCode]));
    UseFailCode->setChecked(list[TestUseFailCode] == "1");
    // The signal is connected after the stored kind has been set, so the first layout of the
    // fields has to be asked for here.
    ShowParmControls();
    connect(TestType, &QComboBox::currentIndexChanged, this, [this] { TestTypeChange(); });
}

bool TQCTestParms::Edit(QWidget* owner, int itemType, Domain::QCParmList& list) {
    // The constructor and OkBtnClick both write straight into the list they are given; the copy
    // keeps a cancelled dialog from changing the caller's.
    Domain::QCParmList copy = list;
    TQCTestParms dialog(owner, itemType, copy);
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::Options;
    question.Title = dialog.windowTitle().toStdString();
    // Answered as shown: a test changes the entries through the list it hands in.
    if (Gui::RunModalDialog(dialog, question, nullptr) != 1) return false;
    list = std::move(copy);
    return true;
}

int TQCTestParms::ChosenKind() const {
    const int entry = TestType->currentIndex();
    return entry >= 0 && entry < static_cast<int>(entryKinds.size()) ? entryKinds[static_cast<std::size_t>(entry)] : -1;
}

void TQCTestParms::TestTypeChange() { ShowParmControls(); }

// With no type chosen, the labels of kind 0 are shown. An empty label means that the kind has no
// such parameter, and both label and field are hidden.
void TQCTestParms::ShowParmControls() {
    for (QWidget* w : {static_cast<QWidget*>(MinimumLabel), static_cast<QWidget*>(Minimum),
                       static_cast<QWidget*>(MaximumLabel), static_cast<QWidget*>(Maximum)})
        w->setVisible(!StationCounts());
    const int kind = std::max(ChosenKind(), 0);
    const std::string label1 = TestParmLabel(kind, 1), label2 = TestParmLabel(kind, 2);
    Parm1Label->setText(Q(label1));
    Parm2Label->setText(Q(label2));
    Parm1Label->setVisible(!label1.empty());
    Parm1->setVisible(!label1.empty());
    Parm2Label->setVisible(!label2.empty());
    Parm2->setVisible(!label2.empty());
}

// Numbers are stored as the text typed, the kind as a decimal number and the check box as "1" or
// "0".
void TQCTestParms::OkBtnClick() {
    list.resize(std::max(list.size(), QC_TEST_PARM_COUNT));
    list[TestKind] = std::to_string(std::max(ChosenKind(), 0));
    list[TestParm1] = S(Parm1->text());
    list[TestParm2] = S(Parm2->text());
    list[TestMinimum] = S(Minimum->text());
    list[TestMaximum] = S(Maximum->text());
    list[TestFailCode] = S(FailCode->text());
    list[TestUseFailCode] = UseFailCode->isChecked() ? "1" : "0";
    // The limits are hidden for these item types and may still hold old texts, so both are
    // overwritten with "0".
    if (StationCounts()) list[TestMinimum] = list[TestMaximum] = "0";
}

// Stops at the first entry that fails, tells the user and moves the focus there; true means that
// the checks passed.
bool TQCTestParms::FormCloseQuery() {
    auto refuse = [](const std::string& message, QWidget* focus) {
        Gui::ShowErrorMessage(message);
        if (focus) focus->setFocus();
        return false;
    };
    // The limits and parameters are compared and counted with by the tests: they must read as numbers.
    auto checkNumber = [&](QLineEdit* edit, const std::string& label, const char* emptyMessage) {
        const std::string text = S(edit->text());
        if (text.empty()) return refuse(emptyMessage, edit);
        if (!IsNumberParameter(text)) return refuse(label + " must be a number", edit);
        return true;
    };
    if (!StationCounts()) {
        if (!checkNumber(Minimum, "Minimum", "Enter value for minimum")) return false;
        if (!checkNumber(Maximum, "Maximum", "Enter value for maximum")) return false;
    }
    if (ChosenKind() < 0) return refuse("Select a test type", TestType);
    // The code takes the first column of a point code in the SPS copies, whatever bytes each file's
    // texts are written in: only an ASCII character is one byte that every file shows as typed.
    const std::string beyond = Utils::CharactersBeyondAscii(S(FailCode->text()));
    if (!beyond.empty()) return refuse("The fail code must be an ASCII character: the point codes hold no " + beyond + " in one byte", FailCode);
    for (auto [label, edit] : {std::pair{Parm1Label, Parm1}, std::pair{Parm2Label, Parm2}}) {
        // isHidden reports a field hidden by ShowParmControls even while the dialog itself is not
        // on screen, which isVisible could not tell apart.
        if (edit->isHidden()) continue;
        const std::string name = S(label->text());
        // The joined message is a temporary whose characters live until the call has returned,
        // long enough for the check to show them.
        if (!checkNumber(edit, name, ("Enter value for " + name).c_str())) return false;
    }
    return true;
}
