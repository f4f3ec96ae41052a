/*
 * Shows a modal dialog for two point numbers and a zip choice. Execute runs it through
 * Gui::RunModalDialog, and an answer supplied there is written into the same widgets a user edits,
 * so GetRange reads one place in both cases. The result of Execute has to be checked first, since
 * GetRange returns what the widgets hold after a cancel too.
 */
#include "main/UtilDialogs.h"

#include "app/StringUtils.h"
#include "gui/DialogUtils.h"
#include "gui/ModalResponder.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Text that is no number counts as 0, so an empty edit and a typed 0 cannot be told apart by the
// caller.
double ReadReal(const QLineEdit* edit) { return Utils::ToDouble(Utils::Trim(edit->text().toStdString()), 0.0); }

QLineEdit* AddEdit(QFormLayout* form, const char* label, const char* text) {
    auto* edit = new QLineEdit(QString::fromUtf8(text));
    form->addRow(QString::fromUtf8(label), edit);
    return edit;
}

}  // namespace

TPointRange::TPointRange(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Set Point Range"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Point1 = AddEdit(form, "Point Number:", "");
    Point2 = AddEdit(form, "Point Number:", "");
    ZipOutputFile = new QCheckBox(QStringLiteral("Zip Output File:"));
    form->addRow(ZipOutputFile);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox;
    OKButton = buttons->addButton(QDialogButtonBox::Ok);
    CancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

MainUtil::PointRange TPointRange::GetRange() const {
    return {ReadReal(Point1), ReadReal(Point2), ZipOutputFile->isChecked()};
}

bool TPointRange::Execute() {
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::Range;
    question.Title = windowTitle().toStdString();
    question.Fields = {"Point Number:", "Point Number:", "Zip Output File:"};
    return Gui::RunModalDialog(*this, question, [this](const Gui::ModalAnswer& answer) {
               // A missing text leaves its edit as it was, whereas a missing value clears the zip
               // box.
               if (answer.Texts.size() > 0) Point1->setText(QString::fromStdString(answer.Texts[0]));
               if (answer.Texts.size() > 1) Point2->setText(QString::fromStdString(answer.Texts[1]));
               ZipOutputFile->setChecked(!answer.Values.empty() && answer.Values[0] != 0);
           }) == 1;
}
