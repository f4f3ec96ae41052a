/*
 * Builds one dialog that serves both for finding and for replacing, and fills the text entries of
 * a context menu. The dialog does no searching: its buttons call the OnFind, OnReplace and
 * OnReplaceAll callbacks, and their owner then reads FindString, ReplaceString and Options. The
 * flag given at construction decides which controls show and whether the direction can be chosen.
 */
#include "gui/FindReplaceDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Gui {

// Every control is created in both variants and the unneeded ones are only hidden, so the public
// pointers can be used whichever variant this is.
TFindReplaceDialog::TFindReplaceDialog(QWidget* owner, bool replace)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint), replace_(replace) {
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    setModal(false);
    FindText = new QLineEdit(this);
    ReplaceLabel = new QLabel(QStringLiteral("Replace with:"), this);
    ReplaceText = new QLineEdit(this);
    WholeWord = new QCheckBox(QStringLiteral("Match whole word only"), this);
    MatchCase = new QCheckBox(QStringLiteral("Match case"), this);
    // The radio buttons get this box as their parent, which makes them exclude each other; with
    // Down checked at the start, one of them is always chosen.
    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    Up = new QRadioButton(QStringLiteral("Up"), direction);
    Down = new QRadioButton(QStringLiteral("Down"), direction);
    Down->setChecked(true);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(Up);
    directionLayout->addWidget(Down);
    FindNextBtn = new QPushButton(QStringLiteral("Find Next"), this);
    // Enter in either text field therefore triggers Find Next, in the replace variant too.
    FindNextBtn->setDefault(true);
    ReplaceBtn = new QPushButton(QStringLiteral("Replace"), this);
    ReplaceAllBtn = new QPushButton(QStringLiteral("Replace All"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Find what:"), this), 0, 0);
    fields->addWidget(FindText, 0, 1);
    fields->addWidget(ReplaceLabel, 1, 0);
    fields->addWidget(ReplaceText, 1, 1);
    fields->addWidget(WholeWord, 2, 0, 1, 2);
    fields->addWidget(MatchCase, 3, 0, 1, 2);
    fields->addWidget(direction, 4, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(FindNextBtn);
    buttons->addWidget(ReplaceBtn);
    buttons->addWidget(ReplaceAllBtn);
    buttons->addWidget(CancelBtn);
    // Takes up the spare height, which keeps the buttons together at the top.
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    ReplaceLabel->setVisible(replace);
    ReplaceText->setVisible(replace);
    ReplaceBtn->setVisible(replace);
    ReplaceAllBtn->setVisible(replace);
    direction->setVisible(!replace);

    // Callbacks are looked up at the click, so they may be assigned or changed after construction.
    // The test is needed because calling an empty std::function throws.
    connect(FindNextBtn, &QPushButton::clicked, this, [this] {
        if (OnFind) OnFind();
    });
    connect(ReplaceBtn, &QPushButton::clicked, this, [this] {
        if (OnReplace) OnReplace();
    });
    connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] {
        if (OnReplaceAll) OnReplaceAll();
    });
    // Hiding keeps the dialog object with its texts and check marks for the next Open.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::hide);
}

QString TFindReplaceDialog::FindString() const { return FindText->text(); }

QString TFindReplaceDialog::ReplaceString() const { return ReplaceText->text(); }

TextFindOptions TFindReplaceDialog::Options() const {
    TextFindOptions options;
    // The direction box is hidden when replacing, so the state of Up is ignored there.
    options.Down = replace_ || !Up->isChecked();
    options.MatchCase = MatchCase->isChecked();
    options.WholeWord = WholeWord->isChecked();
    return options;
}

void TFindReplaceDialog::Open() {
    show();
    // A dialog that is already open may lie behind another window, and show() alone would not
    // bring it forward.
    raise();
    FindText->selectAll();
    FindText->setFocus();
}

// Find, Replace and Filter come back unconnected, and the caller has to attach their actions. The
// menu owns all the entries, so the returned pointers last no longer than it does.
TextMenuEntries AddTextMenuEntries(QMenu* menu, QPlainTextEdit* text) {
    TextMenuEntries e{};
    e.Find = menu->addAction(QStringLiteral("Find"));
    e.Replace = menu->addAction(QStringLiteral("Replace"));
    e.Filter = menu->addAction(QStringLiteral("Filter"));
    menu->addSeparator();
    e.SelectAll = menu->addAction(QStringLiteral("Select All"));
    e.Copy = menu->addAction(QStringLiteral("Copy"));
    e.Paste = menu->addAction(QStringLiteral("Paste"));
    menu->addSeparator();
    // With the text control as receiver, Qt drops these connections when the control is destroyed.
    QObject::connect(e.SelectAll, &QAction::triggered, text, &QPlainTextEdit::selectAll);
    QObject::connect(e.Copy, &QAction::triggered, text, &QPlainTextEdit::copy);
    QObject::connect(e.Paste, &QAction::triggered, text, &QPlainTextEdit::paste);
    return e;
}

}  // namespace Gui
