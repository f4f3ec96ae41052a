/*
 * Builds the prompt windows in code and runs them modally. TDialog creates all its rows up front,
 * fills them from a DialogParms and then shows or hides them by kind. Execute runs the dialog with
 * a callback that copies a modal answer into the controls, and ReadResult then collects the state
 * of those controls; the Input functions just fill a DialogParms and pick a kind. Height follows
 * from the number of rows, while width can grow for some kinds or a long prompt. TDropdownListDlg
 * instead runs to its end inside its own constructor.
 */
#include "gui/DialogForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "app/StringUtils.h"
#include "gui/DialogUtils.h"
#include "gui/ModalResponder.h"
#include "gui/QtText.h"

namespace {

constexpr int BUTTON_LEFT = 10;
constexpr int BUTTON_WIDTH = 75;
constexpr int BUTTON_GAP = 10;
// The first place right of Cancel: 10 + 2 × (75 + 10) = 180. The width below is then 380 - 180 -
// 10 = 190.
constexpr int CHECK_LEFT = BUTTON_LEFT + 2 * (BUTTON_WIDTH + BUTTON_GAP);
constexpr int CHECK_WIDTH = TDialog::DESIGNED_WIDTH - CHECK_LEFT - BUTTON_LEFT;

using Gui::Q;

// Builds one row, a label above an edit and its browse button, and hands the three widgets back
// through the reference parameters. The button starts hidden, and the edit takes whatever width is
// left.
QWidget* MakeEditPanel(QWidget* parent, QLabel*& label, QLineEdit*& edit, QPushButton*& button) {
    auto* panel = new QWidget(parent);
    panel->setFixedHeight(TDialog::ROW_HEIGHT);
    label = new QLabel(QStringLiteral("Prompt:"), panel);
    // Plain text keeps Qt from treating a prompt that contains markup characters as rich text.
    label->setTextFormat(Qt::PlainText);
    edit = new QLineEdit(panel);
    button = new QPushButton(QStringLiteral("..."), panel);
    button->setFixedWidth(25);
    button->hide();
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edit, 1);
    row->addWidget(button);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(label);
    layout->addLayout(row);
    return panel;
}

}  // namespace

// The parameters are copied into Parms because the change, check and browse handlers still need
// them after the constructor returns. CustomizeWindowHint leaves the window with a title but
// without the default title bar buttons.
TDialog::TDialog(QWidget* owner, int kind, const DialogParms& parms)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Parms(parms) {
    Text1Panel = MakeEditPanel(this, Prompt1Label, Text1Edit, OpenFileButton1);
    Text2Panel = MakeEditPanel(this, Prompt2Label, Text2Edit, OpenFileButton2);

    ComboPanel = new QWidget(this);
    ComboPanel->setFixedHeight(ROW_HEIGHT);
    ComboLabel = new QLabel(ComboPanel);
    ComboLabel->setTextFormat(Qt::PlainText);
    ComboBox = new QComboBox(ComboPanel);
    auto* comboLayout = new QVBoxLayout(ComboPanel);
    comboLayout->setContentsMargins(8, 6, 8, 6);
    comboLayout->addWidget(ComboLabel);
    comboLayout->addWidget(ComboBox);

    // The buttons and the check box keep fixed places, so that a hidden Cancel leaves its room to
    // the check box.
    BottomPanel = new QWidget(this);
    BottomPanel->setFixedHeight(BOTTOM_HEIGHT);
    OkButton = new QPushButton(QStringLiteral("OK"), BottomPanel);
    OkButton->setGeometry(BUTTON_LEFT, 12, BUTTON_WIDTH, 25);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), BottomPanel);
    CancelButton->setGeometry(BUTTON_LEFT + BUTTON_WIDTH + BUTTON_GAP, 12, BUTTON_WIDTH, 25);
    CheckBox = new QCheckBox(BottomPanel);
    CheckBox->setGeometry(CHECK_LEFT, 14, CHECK_WIDTH, 22);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Text1Panel);
    layout->addWidget(Text2Panel);
    layout->addWidget(ComboPanel);
    // Takes up the spare tenth of height that UpdateHeight adds, so the buttons stay at the
    // bottom.
    layout->addStretch();
    layout->addWidget(BottomPanel);

    // 1-2: texts and captions.
    Text2Touched = false;
    setWindowTitle(Q(parms.Caption));
    Prompt1Label->setText(Q(parms.Prompt1));
    Text1Edit->setText(Q(parms.Text1));
    Prompt2Label->setText(Q(parms.Prompt2));
    Text2Edit->setText(Q(parms.Text2));
    CheckBox->setText(Q(parms.CheckCaption));
    CheckBox->setChecked(parms.CheckState);
    if (!parms.OkCaption.empty()) OkButton->setText(Q(parms.OkCaption));
    if (!parms.CancelCaption.empty()) CancelButton->setText(Q(parms.CancelCaption));
    ComboLabel->setText(Q(parms.ComboPrompt));

    // 3: combo box.
    ComboBox->setEditable(parms.ComboEditable);
    if (parms.ComboEditable) ComboBox->setToolTip(QStringLiteral("Enter text to edit"));
    for (const std::string& item : parms.ComboItems) ComboBox->addItem(Q(item));
    const int count = ComboBox->count();
    // An index past the end selects the first item, or nothing in an empty list: with three items,
    // 5 gives 0. A negative index passes this test and clears the selection.
    if (parms.ComboIndex < count)
        ComboBox->setCurrentIndex(parms.ComboIndex);
    else
        ComboBox->setCurrentIndex(count > 0 ? 0 : -1);

    // 4-5: defaults, then the kind.
    Text1Panel->show();
    Text2Panel->hide();
    ComboPanel->hide();
    OpenFileButton1->hide();
    OpenFileButton2->hide();
    CheckBox->hide();
    Rows = 1;
    bool doubleWidth = false;
    // Starts from one visible text row and changes only what the kind needs. Rows must be settled
    // here, because UpdateHeight below computes the height from it.
    switch (kind) {
        case 1:
            OpenFileButton1->show();
            doubleWidth = true;
            break;
        case 2:
            // Only the edit is hidden, so the prompt label of the first row stays as the message.
            Text1Edit->hide();
            CheckBox->show();
            break;
        case 3: CheckBox->show(); break;
        case 4:
            Text2Panel->show();
            OpenFileButton2->show();
            Rows = 2;
            doubleWidth = true;
            break;
        case 5:
            Text2Panel->show();
            Rows = 2;
            break;
        case 6:
            Text2Panel->show();
            CheckBox->show();
            Rows = 2;
            break;
        case 7:
            // The combo row replaces the first text row, so Rows stays 1.
            Text1Panel->hide();
            ComboPanel->show();
            break;
        default: break;
    }

    // 6-7: size.
    resize(DESIGNED_WIDTH, height());
    UpdateHeight();
    // Kinds with a browse button hold paths, so the width goes from 380 to 760.
    if (doubleWidth) resize(width() * 2, height());

    // 8-9: buttons.
    if (parms.HideCancel) {
        CancelButton->hide();
        // The shift is 95 - 10 = 85: the check box moves from 180 to 95 and widens from 190 to
        // 275, which keeps its right edge at 370.
        const int shift = CancelButton->x() - OkButton->x();
        CheckBox->setGeometry(CheckBox->x() - shift, CheckBox->y(), CheckBox->width() + shift, CheckBox->height());
    }
    // Runs after the custom captions were set, so Yes and No win over OkCaption and CancelCaption.
    if (parms.YesNoButtons) {
        OkButton->setText(QStringLiteral("Yes"));
        CancelButton->setText(QStringLiteral("No"));
    }

    // 10: a long prompt widens the window.
    WidenForLabel(Prompt1Label);
    WidenForLabel(Prompt2Label);
    Text2Touched = false;

    // The signals are connected last, so filling the controls above ran none of these handlers.
    // With Text2FollowsText1 the second edit therefore shows Parms.Text2 as given until the first
    // edit changes.
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Text1Edit, &QLineEdit::textChanged, this, [this] { Text1EditChange(); });
    connect(CheckBox, &QCheckBox::clicked, this, [this] { CheckBoxClick(); });
    connect(OpenFileButton1, &QPushButton::clicked, this, [this] { BrowseForPath(Text1Edit); });
    connect(OpenFileButton2, &QPushButton::clicked, this, [this] { BrowseForPath(Text2Edit); });
    Text2Edit->installEventFilter(this);
}

void TDialog::WidenForLabel(const QLabel* label) {
    const int left = 8;
    // The tenth on top is slack for the text. A label 500 pixels wide needs 558, so a 380 wide
    // window grows; one of 300 needs 338 and changes nothing. The window is never made narrower
    // here.
    const int needed = static_cast<int>(left + 1.1 * label->sizeHint().width());
    if (width() < needed) resize(needed, height());
}

void TDialog::UpdateHeight() {
    // One row gives (60 + 50) × 1.1 = 121 pixels, two rows give (120 + 50) × 1.1 = 187.
    const int h = static_cast<int>((ROW_HEIGHT * Rows + BOTTOM_HEIGHT) * 1.1);
    // Fixing the height can itself cause a resize event, and resizeEvent calls this method; the
    // flag stops that from recursing.
    settingHeight_ = true;
    setFixedHeight(h);
    settingHeight_ = false;
}

void TDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Visibility is only true once the window is being shown, so this cannot move to the
    // constructor. Kinds that hide the first edit keep Qt's own choice of focus.
    if (Text1Panel->isVisible() && Text1Edit->isVisible()) Text1Edit->setFocus();
}

void TDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!settingHeight_) UpdateHeight();
    for (QLabel* label : {Prompt1Label, Prompt2Label, ComboLabel}) label->adjustSize();
}

bool TDialog::eventFilter(QObject* watched, QEvent* event) {
    // The filter only takes note of the key and lets it go on to the edit. Text set by
    // Text1EditChange sends no key press, so the program's own updates do not count as the user's.
    if (watched == Text2Edit && event->type() == QEvent::KeyPress) Text2EditKeyDown();
    return QDialog::eventFilter(watched, event);
}

// The folder is taken from the stored Parms.Text2 and not from the edit, so the names do not pile
// up: with "/data", typing "ab" gives "/data/a" and then "/data/ab".
void TDialog::Text1EditChange() {
    // The second edit shows a folder and the name being typed until the user edits it himself.
    if (Parms.Text2FollowsText1 && !Text2Touched) Text2Edit->setText(Q(Parms.Text2) + QLatin1Char('/') + Text1Edit->text());
}

void TDialog::CheckBoxClick() {
    // Without this option the check box is only a value to report. With it, checking disables both
    // edits but keeps their text, which ReadResult still returns.
    if (!Parms.CheckDisablesEdits) return;
    Text1Edit->setEnabled(!CheckBox->isChecked());
    Text2Edit->setEnabled(!CheckBox->isChecked());
}

void TDialog::BrowseForPath(QLineEdit* edit) {
    QFileDialog dialog(this);
    if (Parms.PickFolder) {
        Gui::SetFolderDialogFolder(dialog, "Select Directory", edit->text().toStdString());
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        Gui::SetFileDialogFolder(dialog, edit->text().toStdString(), "");
    }
    std::string chosen;
    // The edit changes only when the file dialog reports a choice; otherwise the typed path stays.
    if (Gui::RunFileDialog(dialog, chosen)) edit->setText(Q(chosen));
}

// Reads hidden controls too, so the fields of rows the kind does not show hold their preset
// values. The two texts are trimmed, the combo text is not.
DialogResult TDialog::ReadResult(bool ok) const {
    DialogResult result;
    result.Ok = ok;
    result.Text1 = Utils::Trim(Text1Edit->text().toStdString());
    result.Text2 = Utils::Trim(Text2Edit->text().toStdString());
    result.CheckState = CheckBox->isChecked();
    result.ComboIndex = ComboBox->currentIndex();
    result.ComboText = ComboBox->currentText().toStdString();
    return result;
}

DialogResult TDialog::Execute(QWidget* owner, int kind, const DialogParms& parms) {
    TDialog dialog(owner, kind, parms);
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::Prompt;
    question.Title = parms.Caption;
    question.Text = parms.Prompt1;
    // Taken from the controls and not from parms, so the question carries what the constructor
    // really set, such as a corrected combo index.
    question.Fields = {dialog.Text1Edit->text().toStdString(), dialog.Text2Edit->text().toStdString(),
                       dialog.ComboBox->currentText().toStdString()};
    // The dialog has not been shown yet, so isVisible would be false for both buttons; isHidden is
    // true only for one hidden on purpose.
    for (const QPushButton* button : {dialog.OkButton, dialog.CancelButton})
        if (!button->isHidden()) question.Buttons.push_back(button->text().toStdString());
    const int result = Gui::RunModalDialog(dialog, question, [&dialog](const Gui::ModalAnswer& answer) {
        // Each size is tested on its own, so a short answer leaves the remaining controls at their
        // presets. The first value is the check state, the second the combo index.
        if (answer.Texts.size() > 0) dialog.Text1Edit->setText(Q(answer.Texts[0]));
        if (answer.Texts.size() > 1) dialog.Text2Edit->setText(Q(answer.Texts[1]));
        if (answer.Values.size() > 0) dialog.CheckBox->setChecked(answer.Values[0] != 0);
        if (answer.Values.size() > 1) dialog.ComboBox->setCurrentIndex(answer.Values[1]);
    });
    // 1 is QDialog::Accepted, the result of the OK button's accept.
    return dialog.ReadResult(result == 1);
}

DialogResult TDialog::InputString(QWidget* owner, std::string caption, std::string prompt, std::string text) {
    DialogParms parms;
    parms.Caption = std::move(caption);
    parms.Prompt1 = std::move(prompt);
    parms.Text1 = std::move(text);
    return Execute(owner, 0, parms);
}

DialogResult TDialog::InputStringWithCheck(QWidget* owner, std::string caption, std::string prompt, std::string text,
                                           std::string checkCaption, bool checkState) {
    DialogParms parms;
    parms.Caption = std::move(caption);
    parms.Prompt1 = std::move(prompt);
    parms.Text1 = std::move(text);
    parms.CheckCaption = std::move(checkCaption);
    parms.CheckState = checkState;
    // CheckDisablesEdits stays false here, so the edit can still be used whatever the check state.
    return Execute(owner, 3, parms);
}

DialogResult TDialog::InputTwoStringsWithCheck(QWidget* owner, std::string caption, std::string prompt1,
                                               std::string text1, std::string prompt2, std::string text2,
                                               std::string checkCaption, bool checkState) {
    DialogParms parms;
    parms.Caption = std::move(caption);
    parms.Prompt1 = std::move(prompt1);
    parms.Text1 = std::move(text1);
    parms.Prompt2 = std::move(prompt2);
    parms.Text2 = std::move(text2);
    parms.CheckCaption = std::move(checkCaption);
    parms.CheckState = checkState;
    return Execute(owner, 6, parms);
}

TDropdownListDlg::TDropdownListDlg(QWidget* owner, const std::string& caption, const std::vector<std::string>& items)
    : QDialog(owner) {
    setWindowTitle(Q(caption));
    setFont(QFont(QStringLiteral("Tahoma")));
    List = new QComboBox(this);
    List->setEditable(false);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List);
    layout->addStretch();
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    resize(444, 203);
    // The window grows by what the widest item lacks. With margins of 9 on each side the list has
    // 426 of 444 pixels, so a 500 pixel item makes the window 444 + 500 - 426 = 518 wide.
    const int margins = layout->contentsMargins().left() + layout->contentsMargins().right();
    const int listWidth = width() - margins;
    const QFontMetrics metrics(List->font());
    int widest = 0;
    for (const std::string& item : items) {
        List->addItem(Q(item));
        widest = std::max(widest, metrics.horizontalAdvance(Q(item)));
    }
    if (widest > listWidth) resize(width() + widest - listWidth, height());
    List->setCurrentIndex(items.empty() ? -1 : 0);

    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::DropdownList;
    question.Title = caption;
    // The items go out as the question's buttons, and the first value of the answer comes back as
    // an index into the list.
    question.Buttons = items;
    // This blocks inside the constructor, so the items, selection and connections must all be in
    // place before it.
    ModalResult = Gui::RunModalDialog(*this, question, [this](const Gui::ModalAnswer& answer) {
        if (!answer.Values.empty()) List->setCurrentIndex(answer.Values[0]);
    });
}
