/*
 * Shows two number edits under a text and reads them back as integers. ShowSetRangeDialog builds
 * the dialog, describes it as a question and runs it through RunModalDialog. A responder's numbers
 * are typed into the same edits a user would fill, so both routes are read by GetRange.
 */
#include "gui/RangeDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/ControlUtils.h"
#include "gui/ModalResponder.h"

namespace Gui {

TSetRangeDialog::TSetRangeDialog(QWidget* owner, const std::string& caption, const std::string& text,
                                 const std::string& fromLabel, const std::string& toLabel, int from, int to)
    : QDialog(owner) {
    setWindowTitle(caption.empty() ? QStringLiteral("Set Range") : QString::fromStdString(caption));
    resize(403, 164);
    Label = new QLabel(QString::fromStdString(text), this);
    // Without this Qt may guess that the text is rich text and swallow parts that look like tags.
    Label->setTextFormat(Qt::PlainText);
    Label->setAlignment(Qt::AlignCenter);
    Label->setWordWrap(true);
    FromLabel = new QLabel(fromLabel.empty() ? QStringLiteral("From") : QString::fromStdString(fromLabel), this);
    ToLabel = new QLabel(toLabel.empty() ? QStringLiteral("To") : QString::fromStdString(toLabel), this);
    From = new QLineEdit(QString::number(from), this);
    To = new QLineEdit(QString::number(to), this);
    From->setFixedWidth(80);
    To->setFixedWidth(80);
    FromLabel->setBuddy(From);
    ToLabel->setBuddy(To);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);

    auto* edits = new QGridLayout;
    edits->addWidget(FromLabel, 0, 0);
    edits->addWidget(From, 1, 0);
    edits->addWidget(ToLabel, 0, 2);
    edits->addWidget(To, 1, 2);
    // The empty middle column takes the spare width and pushes the two fixed-width edits to the
    // outer sides.
    edits->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OkButton);
    buttons->addStretch();
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label);
    layout->addLayout(edits);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Text that is no number gives 0 rather than an error, and From may come out larger than To, so
// callers must check the range themselves.
void TSetRangeDialog::GetRange(int& from, int& to) const {
    from = Utils::GetControlInt(From, 0);
    to = Utils::GetControlInt(To, 0);
}

bool ShowSetRangeDialog(const std::string& caption, const std::string& text, const std::string& fromLabel,
                        const std::string& toLabel, int& from, int& to) {
    TSetRangeDialog dialog(nullptr, caption, text, fromLabel, toLabel, from, to);
    ModalQuestion question;
    question.Kind = ModalKind::Range;
    question.Title = dialog.windowTitle().toStdString();
    question.Text = text;
    // Read from the controls rather than the arguments, so the question carries the default labels
    // where the caller passed empty ones.
    question.Fields = {dialog.FromLabel->text().toStdString(), dialog.From->text().toStdString(),
                       dialog.ToLabel->text().toStdString(), dialog.To->text().toStdString()};
    // Numbers that are missing leave their edit alone: a start of 10 and 20 answered with the
    // single value 5 gives 5 and 20.
    const int result = RunModalDialog(dialog, question, [&dialog](const ModalAnswer& answer) {
        if (answer.Values.size() > 0) dialog.From->setText(QString::number(answer.Values[0]));
        if (answer.Values.size() > 1) dialog.To->setText(QString::number(answer.Values[1]));
    });
    // Returning before GetRange is what keeps the caller's numbers on Cancel.
    if (result != 1) return false;
    dialog.GetRange(from, to);
    return true;
}

}  // namespace Gui
