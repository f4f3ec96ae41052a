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
               if (answer.Texts.size() > 0) Point1->setText(QString::fromStdString(answer.Texts[0]));
               if (answer.Texts.size() > 1) Point2->setText(QString::fromStdString(answer.Texts[1]));
               ZipOutputFile->setChecked(!answer.Values.empty() && answer.Values[0] != 0);
           }) == 1;
}

TBathymetryParms::TBathymetryParms(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Tide Bathymetric Corrections"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ApplyTide = new QCheckBox(QStringLiteral("Apply Tide Corrections"));
    form->addRow(ApplyTide);
    TideFile = new QLineEdit;
    auto* browse = new QPushButton(QStringLiteral("..."));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(TideFile, 1);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("Tide file:"), fileRow);
    TideLimit = AddEdit(form, "Tide reduction interpolation limit (secs):", "60");
    ApplyVelocity = new QCheckBox(QStringLiteral("Apply velocity correction"));
    form->addRow(ApplyVelocity);
    ExistingVelocity = AddEdit(form, "Existing:", "1500");
    NewVelocity = AddEdit(form, "New:", "1500");
    ApplyDatum = new QCheckBox(QStringLiteral("Apply datum correction"));
    form->addRow(ApplyDatum);
    ExistingDatum = AddEdit(form, "Existing:", "0");
    NewDatum = AddEdit(form, "New:", "0");
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(browse, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, QStringLiteral("Open Tide File"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        std::string chosen;
        if (Gui::RunFileDialog(dialog, chosen)) TideFile->setText(QString::fromStdString(chosen));
    });
}

MainUtil::BathyParms TBathymetryParms::GetParms() const {
    MainUtil::BathyParms parms;
    parms.ApplyTide = ApplyTide->isChecked();
    parms.TideLimitSeconds = Utils::ToInt(Utils::Trim(TideLimit->text().toStdString()), 60);
    parms.ApplyVelocity = ApplyVelocity->isChecked();
    parms.ExistingVelocity = ReadReal(ExistingVelocity);
    parms.NewVelocity = ReadReal(NewVelocity);
    parms.ApplyDatum = ApplyDatum->isChecked();
    parms.ExistingDatum = ReadReal(ExistingDatum);
    parms.NewDatum = ReadReal(NewDatum);
    return parms;
}

std::string TBathymetryParms::GetTideFile() const { return Utils::Trim(TideFile->text().toStdString()); }

bool TBathymetryParms::Execute() {
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::Options;
    question.Title = windowTitle().toStdString();
    return Gui::RunModalDialog(*this, question, [this](const Gui::ModalAnswer& answer) {
               QLineEdit* edits[] = {TideFile, TideLimit, ExistingVelocity, NewVelocity, ExistingDatum, NewDatum};
               for (std::size_t i = 0; i < answer.Texts.size() && i < 6; ++i)
                   edits[i]->setText(QString::fromStdString(answer.Texts[i]));
               QCheckBox* boxes[] = {ApplyTide, ApplyVelocity, ApplyDatum};
               for (std::size_t i = 0; i < 3; ++i)
                   boxes[i]->setChecked(i < answer.Values.size() && answer.Values[i] != 0);
           }) == 1;
}
