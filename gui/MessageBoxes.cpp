/*
 * Turns a text, a kind and a button set into one modal question and gives back a dialog code.
 * GetMessageBoxLayout first works out title, icon name and button names without touching a window.
 * That layout then goes either to the installed responder or to RunBox, which builds the real
 * window from it and maps the clicked button back to a code through GetButtonResult. Both routes
 * end in NormaliseMessageBoxResult, so callers get the same range of codes either way.
 */
#include "gui/MessageBoxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <map>

#include "gui/ModalResponder.h"
#include "gui/canvas/ShownText.h"

namespace Gui {

namespace {

// Esc and the close box end every box as Cancel, also a box without a Cancel button, where the
// stock box would take them as its only button.
class TaskMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool Cancelled() const { return cancelled_; }

protected:
    // Esc is caught before the base class can apply its own rule for it; other keys, Enter among
    // them, keep the stock handling.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel)) {
            Cancel();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    // A close event can also arrive while the box ends after a button click, so only a close with
    // no clicked button counts as Cancel.
    void closeEvent(QCloseEvent* event) override {
        if (!clickedButton()) cancelled_ = true;
        event->accept();
        QDialog::done(QDialog::Rejected);
    }

private:
    void Cancel() {
        cancelled_ = true;
        QDialog::done(QDialog::Rejected);
    }
    bool cancelled_ = false;
};

// A name outside the list becomes OK here and in GetButtonResult, so a new button has to be added
// to both or it would return the wrong code.
QMessageBox::StandardButton StandardButtonOf(const std::string& name) {
    if (name == "Cancel") return QMessageBox::Cancel;
    if (name == "Yes") return QMessageBox::Yes;
    if (name == "No") return QMessageBox::No;
    if (name == "Retry") return QMessageBox::Retry;
    return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(const std::string& name) {
    if (name == "Information") return QMessageBox::Information;
    if (name == "Warning") return QMessageBox::Warning;
    if (name == "Error") return QMessageBox::Critical;
    return QMessageBox::NoIcon;
}

int RunBox(const std::string& text, const MessageBoxLayout& layout) {
    TaskMessageBox box(QApplication::activeWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setIcon(IconOf(layout.Icon));
    if (!layout.Title.empty()) box.setWindowTitle(Gui::ShownText(layout.Title));
    // Messages quote file names and record text; none of it is markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(Gui::ShownText(text));
    std::map<QAbstractButton*, int> codes;
    for (const std::string& name : layout.Buttons) {
        QPushButton* button = box.addButton(StandardButtonOf(name));
        codes[button] = GetButtonResult(name);
        // The map holds exactly one entry only after the first button, so that one becomes the
        // default: Yes in a Yes/No box.
        if (codes.size() == 1) box.setDefaultButton(button);
    }

    // A busy cursor would hide that the box wants an answer; it comes back once the box is gone.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    QApplication::beep();
    box.exec();
    if (busy) QGuiApplication::restoreOverrideCursor();

    if (box.Cancelled()) return IDCANCEL;
    // A null clickedButton() is not in the map, so it reads as Cancel as well.
    const auto found = codes.find(box.clickedButton());
    return found == codes.end() ? IDCANCEL : found->second;
}

}  // namespace

// Title and icon share one word, which IconOf later turns into a picture: kind 2 with buttons 4
// gives "Error" twice and the buttons Yes and No.
MessageBoxLayout GetMessageBoxLayout(int kind, int buttons) {
    MessageBoxLayout layout;
    switch (kind) {
        case 0: layout.Title = layout.Icon = "Information"; break;
        case 1: layout.Title = layout.Icon = "Warning"; break;
        case 2: layout.Title = layout.Icon = "Error"; break;
        default: break;
    }
    switch (buttons) {
        case MB_OKCANCEL: layout.Buttons = {"OK", "Cancel"}; break;
        case MB_YESNOCANCEL: layout.Buttons = {"Yes", "No", "Cancel"}; break;
        case MB_YESNO: layout.Buttons = {"Yes", "No"}; break;
        case MB_RETRYCANCEL: layout.Buttons = {"Retry", "Cancel"}; break;
        default: layout.Buttons = {"OK"}; break;
    }
    return layout;
}

int GetButtonResult(const std::string& button) {
    if (button == "Cancel") return IDCANCEL;
    if (button == "Yes") return IDYES;
    if (button == "No") return IDNO;
    if (button == "Retry") return IDRETRY;
    return IDOK;
}

// Matters for responder answers, which can be any number: 0, 8 and -1 become 1, while 3 and 5 pass
// although no button here gives them.
int NormaliseMessageBoxResult(int result) { return result >= 2 && result <= 7 ? result : IDOK; }

int ShowMessageBox(std::string text, int kind, int buttons) {
    const MessageBoxLayout layout = GetMessageBoxLayout(kind, buttons);
    if (HasModalResponder()) {
        ModalQuestion question;
        question.Kind = ModalKind::MessageBox;
        question.Title = layout.Title;
        question.Icon = layout.Icon;
        question.Text = text;
        question.Buttons = layout.Buttons;
        return NormaliseMessageBoxResult(AskModalResponder(question).Result);
    }
    return NormaliseMessageBoxResult(RunBox(text, layout));
}

int ShowInformationMessage(const std::string& text, int buttons) { return ShowMessageBox(text, 0, buttons); }

int ShowWarningMessage(const std::string& text, int buttons) { return ShowMessageBox(text, 1, buttons); }

int ShowErrorMessage(const std::string& text, int buttons) { return ShowMessageBox(text, 2, buttons); }

}  // namespace Gui
