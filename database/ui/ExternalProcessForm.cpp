#include "database/ui/ExternalProcessForm.h"

#include "app/StringUtils.h"
#include "database/GridClipboard.h"
#include "gui/DialogUtils.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {

const char* const Captions[3] = {"Import Data", "Import Bathymetry", "Tide Bathymetric Corrections"};
const std::int32_t Types[3] = {Domain::TimeOrSP, Domain::Bathymetry, Domain::TimeOrSP};

QComboBox* Combo(QWidget* owner, const QStringList& items) {
    auto* combo = new QComboBox(owner);
    combo->addItems(items);
    return combo;
}

}  // namespace

TExternalProcessForm::TExternalProcessForm(QWidget* owner, std::string projectPath, std::int32_t mode)
    : QDialog(owner), projectPath_(std::move(projectPath)), mode_(std::clamp(mode, 0, 2)) {
    setWindowTitle(QString::fromLatin1(Captions[mode_]));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* form = new QFormLayout;
    auto* fileRow = new QHBoxLayout;
    DataFile = new QLineEdit(this);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    fileRow->addWidget(DataFile, 1);
    fileRow->addWidget(browse);
    form->addRow(QStringLiteral("Data file:"), fileRow);
    Format = new QLineEdit(this);
    Format->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    form->addRow(QStringLiteral("Format:"), Format);
    Delimited = new QCheckBox(QStringLiteral("Delimited"), this);
    Delimiter = new QLineEdit(QStringLiteral(","), this);
    ColonAsDelimiter = new QCheckBox(QStringLiteral("Colon is a delimiter"), this);
    auto* delimRow = new QHBoxLayout;
    delimRow->addWidget(Delimited);
    delimRow->addWidget(Delimiter);
    delimRow->addWidget(ColonAsDelimiter);
    form->addRow(QStringLiteral("Fields:"), delimRow);
    StartRecord = new QSpinBox(this);
    StartRecord->setRange(1, 1000000);
    form->addRow(QStringLiteral("Start record:"), StartRecord);

    SearchKey = Combo(this, {QStringLiteral("Time"), QStringLiteral("Station/shot ID")});
    Attribute = Combo(this, {QStringLiteral("Static Correction"), QStringLiteral("Point Depth"), QStringLiteral("Seismic Datum"),
                             QStringLiteral("Uphole Time"), QStringLiteral("Water Depth"), QStringLiteral("Surface Elevation")});
    Operation = Combo(this, {QStringLiteral("Replace"), QStringLiteral("Add"), QStringLiteral("Subtract"),
                             QStringLiteral("Multiply"), QStringLiteral("Divide")});
    SearchRadius = new QSpinBox(this);
    SearchRadius->setRange(0, 32766);
    InterpolateSources = new QCheckBox(QStringLiteral("Interpolate sources"), this);
    InterpolateReceivers = new QCheckBox(QStringLiteral("Interpolate receivers"), this);
    DepthsAreReduced = new QCheckBox(QStringLiteral("Depths are reduced"), this);
    TideInterpLimit = new QSpinBox(this);
    TideInterpLimit->setRange(0, 86400 * 366);
    ReplaceSf = new QCheckBox(QStringLiteral("Replace surface elevation"), this);
    ReplacePd = new QCheckBox(QStringLiteral("Replace point depth"), this);
    ReadOnlyDataExtent = new QCheckBox(QStringLiteral("Read only the data's extent"), this);
    ApplyTideCorrection = new QCheckBox(QStringLiteral("Apply tide correction"), this);
    ApplyVelocityCorrection = new QCheckBox(QStringLiteral("Apply velocity correction"), this);
    ExistingVelocity = new QLineEdit(this);
    NewVelocity = new QLineEdit(this);
    ApplyDatumCorrection = new QCheckBox(QStringLiteral("Apply datum correction"), this);
    ExistingDatum = new QLineEdit(this);
    NewDatum = new QLineEdit(this);
    if (mode_ == Domain::ImportDataMode) {
        form->addRow(QStringLiteral("Search key:"), SearchKey);
        form->addRow(QStringLiteral("Attribute:"), Attribute);
        form->addRow(QStringLiteral("Operation:"), Operation);
    } else {
        form->addRow(QStringLiteral("Tide limit (s):"), TideInterpLimit);
    }
    if (mode_ == Domain::ImportBathymetryMode) {
        form->addRow(QStringLiteral("Search radius (m):"), SearchRadius);
        for (QCheckBox* box : {InterpolateSources, InterpolateReceivers, DepthsAreReduced, ReplaceSf, ReplacePd, ReadOnlyDataExtent})
            form->addRow(QString(), box);
    }
    if (mode_ == Domain::TideCorrectionMode) {
        form->addRow(QString(), ApplyTideCorrection);
        form->addRow(QString(), ApplyVelocityCorrection);
        form->addRow(QStringLiteral("Existing velocity (m/s):"), ExistingVelocity);
        form->addRow(QStringLiteral("New velocity (m/s):"), NewVelocity);
        form->addRow(QString(), ApplyDatumCorrection);
        form->addRow(QStringLiteral("Existing datum:"), ExistingDatum);
        form->addRow(QStringLiteral("New datum:"), NewDatum);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{SearchKey, Attribute, Operation, SearchRadius, InterpolateSources,
                                                      InterpolateReceivers, DepthsAreReduced, ReplaceSf, ReplacePd,
                                                      ReadOnlyDataExtent, TideInterpLimit, ApplyTideCorrection,
                                                      ApplyVelocityCorrection, ExistingVelocity, NewVelocity,
                                                      ApplyDatumCorrection, ExistingDatum, NewDatum})
        if (form->indexOf(w) < 0)
            w->hide();
    left->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    left->addWidget(buttons);
    layout->addLayout(left, 1);
    Description = new QPlainTextEdit(this);
    Description->setReadOnly(true);
    Description->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Description->setPlainText(QString::fromStdString(Domain::FormatDescription(Types[mode_], false, false)));
    Description->setMinimumWidth(380);
    layout->addWidget(Description, 1);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Confirm())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, QStringLiteral("External data file"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        Gui::SetFileDialogFile(dialog, DataFile->text().toStdString(), projectPath_);
        std::string path;
        if (Gui::RunFileDialog(dialog, path))
            DataFile->setText(QString::fromStdString(path));
    });
    Domain::ExprocParms stored;
    stored.Type = Types[mode_];
    Domain::ExternalProcessParmsFile(mode_, projectPath_).Read(stored);
    SetParms(stored);
    resize(900, 520);
}

Domain::ExprocParms TExternalProcessForm::GetParms() const {
    Domain::ExprocParms p;
    p.Type = Types[mode_];
    p.DataFilePath = DataFile->text().toStdString();
    p.Format = Format->text().toLatin1().toStdString();
    p.Delimited = Delimited->isChecked();
    p.Delimiter = Delimiter->text().toLatin1().toStdString();
    // "^t" is how a tab is typed.
    if (p.Delimiter == "^t")
        p.Delimiter = "\t";
    p.StartRecord = StartRecord->value();
    p.ColonAsDelimiter = ColonAsDelimiter->isChecked();
    p.SearchKey = SearchKey->currentIndex();
    p.Attribute = Attribute->currentIndex();
    p.Operation = Operation->currentIndex();
    p.SearchRadius = SearchRadius->value();
    p.InterpolateSources = InterpolateSources->isChecked();
    p.InterpolateReceivers = InterpolateReceivers->isChecked();
    p.DepthsAreReduced = DepthsAreReduced->isChecked();
    p.TideInterpLimit = TideInterpLimit->value();
    p.ReplaceSf = ReplaceSf->isChecked();
    p.ReplacePd = ReplacePd->isChecked();
    p.ReadOnlyDataExtent = ReadOnlyDataExtent->isChecked();
    p.ApplyTideCorrection = ApplyTideCorrection->isChecked();
    p.ApplyVelocityCorrection = ApplyVelocityCorrection->isChecked();
    p.ExistingVelocity = Utils::ToDouble(Utils::Trim(ExistingVelocity->text().toStdString()), 0.0);
    p.NewVelocity = Utils::ToDouble(Utils::Trim(NewVelocity->text().toStdString()), 0.0);
    p.ApplyDatumCorrection = ApplyDatumCorrection->isChecked();
    p.ExistingDatum = Utils::ToDouble(Utils::Trim(ExistingDatum->text().toStdString()), 0.0);
    p.NewDatum = Utils::ToDouble(Utils::Trim(NewDatum->text().toStdString()), 0.0);
    return p;
}

void TExternalProcessForm::SetParms(const Domain::ExprocParms& p) {
    DataFile->setText(QString::fromStdString(p.DataFilePath));
    Format->setText(QString::fromLatin1(p.Format.c_str()));
    Delimited->setChecked(p.Delimited);
    Delimiter->setText(p.Delimiter == "\t" ? QStringLiteral("^t") : QString::fromLatin1(p.Delimiter.c_str()));
    StartRecord->setValue(std::max(p.StartRecord, 1));
    ColonAsDelimiter->setChecked(p.ColonAsDelimiter);
    SearchKey->setCurrentIndex(std::clamp(p.SearchKey, 0, 1));
    Attribute->setCurrentIndex(std::clamp(p.Attribute, 0, 5));
    Operation->setCurrentIndex(std::clamp(p.Operation, 0, 4));
    SearchRadius->setValue(p.SearchRadius);
    InterpolateSources->setChecked(p.InterpolateSources);
    InterpolateReceivers->setChecked(p.InterpolateReceivers);
    DepthsAreReduced->setChecked(p.DepthsAreReduced);
    TideInterpLimit->setValue(p.TideInterpLimit);
    ReplaceSf->setChecked(p.ReplaceSf);
    ReplacePd->setChecked(p.ReplacePd);
    ReadOnlyDataExtent->setChecked(p.ReadOnlyDataExtent);
    ApplyTideCorrection->setChecked(p.ApplyTideCorrection);
    ApplyVelocityCorrection->setChecked(p.ApplyVelocityCorrection);
    ExistingVelocity->setText(QString::fromStdString(Database::NumberText(p.ExistingVelocity)));
    NewVelocity->setText(QString::fromStdString(Database::NumberText(p.NewVelocity)));
    ApplyDatumCorrection->setChecked(p.ApplyDatumCorrection);
    ExistingDatum->setText(QString::fromStdString(Database::NumberText(p.ExistingDatum)));
    NewDatum->setText(QString::fromStdString(Database::NumberText(p.NewDatum)));
}

bool TExternalProcessForm::Confirm() {
    const Domain::ExprocParms parms = GetParms();
    std::string problem = Domain::CheckExprocParms(parms, mode_);
    if (problem.empty()) {
        const Domain::ExternalDataFormat format(parms);
        if (format.HasErrors())
            problem = format.GetErrors().front();
    }
    if (!problem.empty()) {
        Gui::ShowInformationMessage(problem);
        return false;
    }
    Domain::ExternalProcessParmsFile(mode_, projectPath_).Write(parms);
    return true;
}

bool TExternalProcessForm::Execute() {
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::Options;
    question.Title = Captions[mode_];
    const int result = Gui::RunModalDialog(*this, question, [this](const Gui::ModalAnswer& a) {
        const auto text = [&](std::size_t i, QLineEdit* edit) {
            if (i < a.Texts.size())
                edit->setText(QString::fromStdString(a.Texts[i]));
        };
        text(0, DataFile);
        text(1, Format);
        text(2, Delimiter);
        const auto value = [&](std::size_t i) { return i < a.Values.size() ? a.Values[i] : -1; };
        if (value(0) >= 0)
            Delimited->setChecked(value(0) != 0);
        if (value(1) >= 0)
            StartRecord->setValue(value(1));
        if (mode_ == Domain::ImportDataMode) {
            if (value(2) >= 0)
                SearchKey->setCurrentIndex(value(2));
            if (value(3) >= 0)
                Attribute->setCurrentIndex(value(3));
            if (value(4) >= 0)
                Operation->setCurrentIndex(value(4));
        } else if (mode_ == Domain::ImportBathymetryMode) {
            if (value(2) >= 0)
                SearchRadius->setValue(value(2));
            QCheckBox* boxes[] = {InterpolateSources, InterpolateReceivers, DepthsAreReduced};
            for (std::size_t i = 0; i < 3; ++i)
                if (value(3 + i) >= 0)
                    boxes[i]->setChecked(value(3 + i) != 0);
            if (value(6) >= 0)
                TideInterpLimit->setValue(value(6));
        } else {
            QCheckBox* boxes[] = {ApplyTideCorrection, ApplyVelocityCorrection, ApplyDatumCorrection};
            for (std::size_t i = 0; i < 3; ++i)
                if (value(2 + i) >= 0)
                    boxes[i]->setChecked(value(2 + i) != 0);
            text(3, ExistingVelocity);
            text(4, NewVelocity);
            text(5, ExistingDatum);
            text(6, NewDatum);
        }
    });
    // A responder's OK has not passed the OK button's checks yet.
    return result == 1 && (!Gui::HasModalResponder() || Confirm());
}
