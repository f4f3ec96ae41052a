/*
 * Finds a widget's class at run time to fetch its text, then trims it and, for numbers, passes it
 * to the string parsers with the caller's default.
 */
#include "gui/ControlUtils.h"

#include "app/StringUtils.h"
#include "app/VectorUtils.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace Utils {

namespace {

// qobject_cast returns null for a null pointer as well, so a missing control reads as empty text,
// just like an unsupported widget.
QString RawText(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
    if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    // QPlainTextEdit does not derive from QTextEdit, so each needs its own test.
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control)) return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(control)) return rich->toPlainText();
    return QString();
}

}  // namespace

std::string GetControlText(const QWidget* control) {
    return Utils::Trim(RawText(control).toStdString());
}

double GetControlDouble(const QWidget* control, double defaultValue) {
    return ToDoubleTrimmed(GetControlText(control), defaultValue);
}

int GetControlInt(const QWidget* control, int defaultValue) {
    return ToIntTrimmed(GetControlText(control), defaultValue);
}

// A missing box counts as unchecked.
bool IsChecked(const QAbstractButton* box) { return box && box->isChecked(); }

void SetControlsVisible(QWidget* first, QWidget* second, bool visible) {
    if (first) first->setVisible(visible);
    if (second) second->setVisible(visible);
}

}  // namespace Utils
