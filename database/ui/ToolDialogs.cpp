/*
 * Builds two modal option dialogs in code and runs them either for a user or for a scripted
 * responder. Both constructors lay out their widgets with two shared helpers, and both Execute
 * methods pass Gui::RunModalDialog a callback that copies a responder's answer into those same
 * widgets. The instrument code dialog converts and checks its input in Validate and writes the
 * caller's parameter struct at the very end, so a refused or cancelled run leaves that struct
 * untouched. The renumbering dialog checks nothing and leaves its values in its public widgets, to
 * be read after Execute returns true.
 */
#include "database/ui/ToolDialogs.h"

#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Button ids are the positions in the item list, so checkedId gives the index of the chosen
// caption: the third action of the instrument dialog has id 2. The list must hold at least one
// item, because the first button is checked without a test. Reordering the captions changes the
// meaning of the ids compared elsewhere.
QButtonGroup* AddRadioGroup(QWidget* owner, QVBoxLayout* layout, const char* caption, const std::vector<const char*>& items) {
    auto* box = new QGroupBox(QString::fromLatin1(caption), owner);
    auto* row = new QHBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(items[static_cast<std::size_t>(i)]), box);
        group->addButton(button, i);
        row->addWidget(button);
    }
    group->button(0)->setChecked(true);
    layout->addWidget(box);
    return group;
}

// Connects Cancel alone. The caller connects accepted itself, since one dialog has to validate
// before it closes and the other closes at once.
QDialogButtonBox* AddButtons(QDialog* dialog, QVBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

}  // namespace

TInstrumentCodeProcess::TInstrumentCodeProcess(QWidget* owner, Database::instrument_code_parms_struct* parms,
                                               Utils::TextForm form)
    : QDialog(owner), parms_(parms), form_(form) {
    setWindowTitle(QStringLiteral("Instrument Code Processing"));
    auto* layout = new QVBoxLayout(this);
    Action = AddRadioGroup(this, layout, "Action",
                           {"Replace specified code", "Replace all codes", "Delete records with specified code"});
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("Search for code:"), this));
    SpecifyCode = new QLineEdit(this);
    // The limit counts characters as typed, not the bytes they take in a file, so Validate still
    // has to convert the text.
    SpecifyCode->setMaxLength(2);
    codeRow->addWidget(SpecifyCode);
    Info = new QLabel(QStringLiteral("(# = do not replace character)"), this);
    Info->setAlignment(Qt::AlignCenter);
    codeRow->addWidget(Info, 1);
    layout->addLayout(codeRow);
    ReplacePanel = new QWidget(this);
    auto* replace = new QHBoxLayout(ReplacePanel);
    replace->setContentsMargins(0, 0, 0, 0);
    replace->addWidget(new QLabel(QStringLiteral("Replace with:"), ReplacePanel));
    ReplaceWith = new QPlainTextEdit(ReplacePanel);
    ReplaceWith->setToolTip(QStringLiteral("Add one 2 character instrument code per line"));
    replace->addWidget(ReplaceWith, 1);
    layout->addWidget(ReplacePanel);
    QDialogButtonBox* buttons = AddButtons(this, layout);
    // A failed check leaves the dialog open with the typed values in place.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Validate())
            accept();
    });
    // Qt emits idClicked for clicks and not for setChecked, so a responder's choice in Execute
    // does not pass through ActionClick. The initial choice, action 0, needs no call either, as it
    // shows and enables everything.
    connect(Action, &QButtonGroup::idClicked, this, [this](int) { ActionClick(); });
    resize(645, 319);
}

// Action 0 uses both the search code and the replacements, action 1 needs no search code, and
// action 2 needs no replacements, so the fields without a use are disabled or hidden.
void TInstrumentCodeProcess::ActionClick() {
    const int action = Action->checkedId();
    SpecifyCode->setEnabled(action != 1);
    Info->setEnabled(action != 1);
    Info->setVisible(action != 2);
    ReplacePanel->setVisible(action != 2);
}

// Empty lines at the end are dropped, but those between codes are kept for the check to judge:
// "AB", "", "CD", "" gives three entries, the second one empty.
std::vector<std::string> TInstrumentCodeProcess::ReplaceLines() const {
    std::vector<std::string> lines;
    const QStringList texts = ReplaceWith->toPlainText().split(QLatin1Char('\n'));
    for (const QString& text : texts)
        lines.push_back(text.toStdString());
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The order matters: convert, check the codes, ask for confirmation, then store. Each way out with
// false comes before the write through parms_.
bool TInstrumentCodeProcess::Validate() {
    const int action = Action->checkedId();
    // Codes as the files hold them: a character they have no bytes for is refused, not replaced.
    std::string search, problem;
    // Captures problem by reference, so the message carries the reason set by the conversion that
    // has just failed.
    const auto refuse = [&](const std::string& typed) {
        Gui::ShowInformationMessage("The code \"" + typed + "\" cannot be written in the lines' files: " + problem + ".");
        return false;
    };
    const std::string typedSearch = SpecifyCode->text().toStdString();
    if (!Utils::Utf8ToEightBit(typedSearch, form_, search, problem))
        return refuse(typedSearch);
    std::vector<std::string> lines;
    for (const std::string& typed : ReplaceLines()) {
        std::string code;
        if (!Utils::Utf8ToEightBit(typed, form_, code, problem))
            return refuse(typed);
        lines.push_back(std::move(code));
    }
    // An empty text means the codes were accepted; anything else is the message to show.
    const std::string refusal = Database::CheckInstrumentCodes(action, search, lines);
    if (!refusal.empty()) {
        Gui::ShowInformationMessage(refusal);
        return false;
    }
    // Deleting skips this question through the short circuit, as no replacement takes place. With
    // two replacement lines the user is asked about "2 component(s)".
    if (action != 2 && Gui::ShowInformationMessage("Existing records will be replaced with " + std::to_string(lines.size()) +
                                                       " component(s)",
                                                   Gui::MB_OKCANCEL) != Gui::IDOK)
        return false;
    *parms_ = Database::MakeInstrumentCodeParms(action, search, lines);
    return true;
}

// For a user, the OK button has already run Validate by the time the result is 1, and running it
// again would ask the confirmation twice. With a responder it runs here, after the answer has been
// copied into the widgets.
bool TInstrumentCodeProcess::Execute() {
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::Options;
    question.Title = "Instrument Code Processing";
    const int result = Gui::RunModalDialog(*this, question, [this](const Gui::ModalAnswer& answer) {
        // An id without a button gives null from button() and leaves the present choice as it was.
        if (!answer.Values.empty() && Action->button(answer.Values[0]))
            Action->button(answer.Values[0])->setChecked(true);
        if (!answer.Texts.empty())
            SpecifyCode->setText(QString::fromStdString(answer.Texts[0]));
        if (answer.Texts.size() > 1)
            ReplaceWith->setPlainText(QString::fromStdString(answer.Texts[1]));
    });
    // A responder's OK has not passed the OK button's checks yet.
    return result == 1 && (!Gui::HasModalResponder() || Validate());
}

TRenumberLines::TRenumberLines(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Renumber Lines"));
    auto* layout = new QVBoxLayout(this);
    Process = AddRadioGroup(this, layout, "Process", {"Selected lines", "All source lines", "All receiver lines"});
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Increment line number by:"), this));
    Increment = new QLineEdit(this);
    row->addWidget(Increment);
    layout->addLayout(row);
    QDialogButtonBox* buttons = AddButtons(this, layout);
    // OK accepts without looking at the increment, so the reader of that field has to deal with
    // empty or non-numeric text.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

// An answer may leave out either part; the widget concerned then keeps its present value. The
// result 1 is Qt's Accepted code.
bool TRenumberLines::Execute() {
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::Options;
    question.Title = "Renumber Lines";
    return Gui::RunModalDialog(*this, question, [this](const Gui::ModalAnswer& answer) {
               if (!answer.Values.empty() && Process->button(answer.Values[0]))
                   Process->button(answer.Values[0])->setChecked(true);
               if (!answer.Texts.empty())
                   Increment->setText(QString::fromStdString(answer.Texts[0]));
           }) == 1;
}
