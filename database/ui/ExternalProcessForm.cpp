/*
 * Runs one dialog in three modes: data import, bathymetry import and tide corrections. The
 * constructor builds the panels of all modes, shows those the mode uses, and fills them from the
 * parameters stored for that mode and project. The file description is left to an embedded
 * TExternalDataFrame, and GetParms joins its part with the options kept here. OK goes through
 * Confirm, which runs Check and writes the parameters only when no problem is found.
 * ApplyCorrectionClick keeps the visible controls in step with the three correction check boxes.
 */
#include "database/ui/ExternalProcessForm.h"

#include "app/StringUtils.h"
#include "app/VectorUtils.h"
#include "database/GridClipboard.h"
#include "database/ui/ExternalDataFrame.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Both tables are indexed by mode_, which the constructor clamps to 0..2. A further mode needs an
// entry in each and a wider clamp.
const char* const Captions[3] = {"Import Data", "Import Bathymetry", "Tide Bathymetric Corrections"};
const std::int32_t Types[3] = {Domain::TimeOrSP, Domain::Bathymetry, Domain::TimeOrSP};

QComboBox* Combo(QWidget* owner, const QStringList& items) {
    auto* combo = new QComboBox(owner);
    combo->addItems(items);
    return combo;
}

// A label and its edit in a row of the panel's layout.
QLineEdit* LabelledEdit(QWidget* panel, QHBoxLayout* row, const char* caption, QLabel** label = nullptr) {
    auto* l = new QLabel(QString::fromLatin1(caption), panel);
    auto* edit = new QLineEdit(panel);
    edit->setMaximumWidth(90);
    row->addWidget(l);
    row->addWidget(edit);
    // Only a caller that must reach the label later passes a pointer; the interpolation limit
    // does, because its caption changes in tide correction mode.
    if (label) *label = l;
    return edit;
}

// Hands the new panel's layout back through row. The constructor reuses one variable for this, so
// widgets must be added before the next Panel call redirects it.
QWidget* Panel(QWidget* parent, QHBoxLayout*& row) {
    auto* panel = new QWidget(parent);
    row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 2, 8, 2);
    return panel;
}

// Whole-number edits: text that is not a whole number counts as 0.
int ControlInt(const QLineEdit* edit) {
    const std::string text = Utils::Trim(edit->text().toStdString());
    const double value = Utils::ToDouble(text, 0.0);
    // "12" and "12.0" give 12, while "12.5" gives 0. The 2e9 bound keeps the cast inside the range
    // of int, so 3000000000 also gives 0.
    return value == std::floor(value) && std::abs(value) < 2e9 ? static_cast<int>(value) : 0;
}

}  // namespace

// A mode outside the range is moved to the nearest one: -1 becomes 0 and 7 becomes 2. Panels the
// mode does not use are still created and filled, because LoadControls and GetParms go through all
// controls; their stored values thus survive a save.
TExternalProcessForm::TExternalProcessForm(QWidget* owner, std::string projectPath, std::int32_t mode)
    : QDialog(owner), projectPath_(std::move(projectPath)), mode_(std::clamp(mode, 0, 2)) {
    setWindowTitle(QString::fromLatin1(Captions[mode_]));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    QHBoxLayout* row = nullptr;
    ApplyTideCorrectionPanel = Panel(this, row);
    ApplyTideCorrection = new QCheckBox(QStringLiteral("Apply Tide Corrections"), ApplyTideCorrectionPanel);
    row->addWidget(ApplyTideCorrection);
    row->addStretch(1);
    layout->addWidget(ApplyTideCorrectionPanel);
    // Left without a layout on purpose of the frame created below, which installs one in a bare
    // parent and fills it.
    ExternalDataFramePanel = new QWidget(this);
    layout->addWidget(ExternalDataFramePanel, 1);

    OptionsPanel = new QWidget(this);
    auto* options = new QVBoxLayout(OptionsPanel);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(2);
    InterpolationLimitPanel = Panel(OptionsPanel, row);
    TideInterpLimit = LabelledEdit(InterpolationLimitPanel, row, "Tide reduction interpolation limit (secs):", &TideInterpLimitLabel);
    row->addStretch(1);
    SearchRadiusPanel = Panel(OptionsPanel, row);
    SearchRadius = LabelledEdit(SearchRadiusPanel, row, "Search Radius (m):");
    row->addStretch(1);
    VelocityDatumPanel = new QWidget(OptionsPanel);
    auto* velocity = new QGridLayout(VelocityDatumPanel);
    velocity->setContentsMargins(8, 2, 8, 2);
    ApplyVelocityCorrection = new QCheckBox(QStringLiteral("Apply velocity correction"), VelocityDatumPanel);
    ApplyDatumCorrection = new QCheckBox(QStringLiteral("Apply datum correction"), VelocityDatumPanel);
    velocity->addWidget(ApplyVelocityCorrection, 0, 0);
    velocity->addWidget(ApplyDatumCorrection, 1, 0);
    QLabel* labels[4] = {};
    // Puts a label at column c and its edit at c + 1, so the pairs start at columns 1 and 3 beside
    // the check box in column 0. The label goes back through the reference for the buddy loop.
    const auto edit = [&](int r, int c, const char* caption, QLabel*& label) {
        label = new QLabel(QString::fromLatin1(caption), VelocityDatumPanel);
        auto* e = new QLineEdit(VelocityDatumPanel);
        e->setMaximumWidth(90);
        velocity->addWidget(label, r, c);
        velocity->addWidget(e, r, c + 1);
        return e;
    };
    ExistingVelocity = edit(0, 1, "Existing:", labels[0]);
    NewVelocity = edit(0, 3, "New:", labels[1]);
    ExistingDatum = edit(1, 1, "Existing:", labels[2]);
    NewDatum = edit(1, 3, "New:", labels[3]);
    velocity->setColumnStretch(5, 1);
    // The labels come and go with their edits.
    for (int i = 0; i < 4; ++i) {
        QLineEdit* e = i == 0 ? ExistingVelocity : i == 1 ? NewVelocity : i == 2 ? ExistingDatum : NewDatum;
        // The buddy is the only link from a label to its edit, and ApplyCorrectionClick uses it to
        // show or hide the two together.
        labels[i]->setBuddy(e);
    }
    SPSAttributePanel = Panel(OptionsPanel, row);
    SearchKey = new QGroupBox(QStringLiteral("Search Key"), SPSAttributePanel);
    auto* keys = new QHBoxLayout(SearchKey);
    SearchKeyGroup = new QButtonGroup(this);
    int id = 0;
    // Button ids count from 0 in this order and are the values kept in SearchKey: 0 for Time, 1
    // for Station/shot ID. Reordering the captions would change the meaning of stored parameters.
    for (const char* caption : {"Time", "Station/shot ID"}) {
        auto* b = new QRadioButton(QString::fromLatin1(caption), SearchKey);
        keys->addWidget(b);
        SearchKeyGroup->addButton(b, id++);
    }
    row->addWidget(SearchKey);
    row->addWidget(new QLabel(QStringLiteral("Attribute:"), SPSAttributePanel));
    // The stored Attribute is the position in this list, and Operation works the same way below,
    // so new entries belong at the end.
    Attribute = Combo(SPSAttributePanel, {QStringLiteral("Static Correction"), QStringLiteral("Point Depth"), QStringLiteral("Seismic Datum"),
                                          QStringLiteral("Uphole Time"), QStringLiteral("Water Depth"), QStringLiteral("Surface Elevation")});
    row->addWidget(Attribute);
    row->addWidget(new QLabel(QStringLiteral("Operation:"), SPSAttributePanel));
    Operation = Combo(SPSAttributePanel, {QStringLiteral("Replace"), QStringLiteral("Add"), QStringLiteral("Subtract"),
                                          QStringLiteral("Multiply"), QStringLiteral("Divide")});
    row->addWidget(Operation);
    row->addStretch(1);
    XYZDTPanel = new QWidget(OptionsPanel);
    auto* xyz = new QGridLayout(XYZDTPanel);
    xyz->setContentsMargins(8, 2, 8, 2);
    InterpolateSources = new QCheckBox(QStringLiteral("Interpolate sources"), XYZDTPanel);
    InterpolateReceivers = new QCheckBox(QStringLiteral("Interpolate receivers"), XYZDTPanel);
    ReadOnlyDataExtent = new QCheckBox(QStringLiteral("Only read file within data geographical extent"), XYZDTPanel);
    ReplaceSf = new QCheckBox(QStringLiteral("Replace surface elevation"), XYZDTPanel);
    ReplacePd = new QCheckBox(QStringLiteral("Replace point depth"), XYZDTPanel);
    DepthsAreReduced = new QCheckBox(QStringLiteral("Depths are reduced"), XYZDTPanel);
    xyz->addWidget(InterpolateSources, 0, 0);
    xyz->addWidget(InterpolateReceivers, 1, 0);
    xyz->addWidget(ReadOnlyDataExtent, 2, 0);
    xyz->addWidget(ReplaceSf, 0, 1);
    xyz->addWidget(ReplacePd, 1, 1);
    xyz->addWidget(DepthsAreReduced, 2, 1);
    xyz->setColumnStretch(2, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{InterpolationLimitPanel, SearchRadiusPanel, VelocityDatumPanel, SPSAttributePanel, XYZDTPanel})
        options->addWidget(w);
    options->addStretch(1);
    layout->addWidget(OptionsPanel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // What the mode uses of the window.
    SPSAttributePanel->setVisible(mode_ == Domain::ImportDataMode);
    SearchRadiusPanel->setVisible(mode_ == Domain::ImportBathymetryMode);
    XYZDTPanel->setVisible(mode_ == Domain::ImportBathymetryMode);
    // This is the starting state; ApplyCorrectionClick then ties the panel to the tide correction
    // check box in the two modes that use it.
    InterpolationLimitPanel->setVisible(mode_ != Domain::ImportDataMode);
    VelocityDatumPanel->setVisible(mode_ == Domain::TideCorrectionMode);
    ApplyTideCorrectionPanel->setVisible(mode_ == Domain::TideCorrectionMode);
    if (mode_ == Domain::TideCorrectionMode) TideInterpLimitLabel->setText(QStringLiteral("Max time difference (secs)"));

    Domain::ExprocParms stored;
    Domain::ExternalProcessParmsFile(mode_, projectPath_).Read(stored);
    // The type follows from the mode, whatever the read left in it, and has to be set before the
    // frame copies it.
    stored.Type = Types[mode_];
    // The frame is created with the stored data description; the options load after it.
    ExternalDataFrame = new TExternalDataFrame(this, std::string(), stored, ExternalDataFramePanel);
    // These members point at the frame's own widgets and are not further controls; the frame
    // remains their parent.
    DataFile = ExternalDataFrame->DataFile;
    Format = ExternalDataFrame->Format;
    Delimited = ExternalDataFrame->FormatTypeDelimited;
    Delimiter = ExternalDataFrame->Delimiter;
    StartRecord = ExternalDataFrame->StartRecord;
    ColonAsDelimiter = ExternalDataFrame->ColonAsDelimiter;
    LoadControls(stored);
    // ApplyCorrectionClick shows the data frame only while this box is ticked, and in the import
    // modes the box itself is hidden, so a stored unticked state would leave no way to reach the
    // file controls.
    if (mode_ != Domain::TideCorrectionMode) {
        // Imports always read the data file.
        ApplyTideCorrection->setChecked(true);
        // The toggled signals are connected further down, so the tick above triggers nothing and
        // the refresh is called directly.
        ApplyCorrectionClick();
    }

    for (QCheckBox* box : {ApplyVelocityCorrection, ApplyDatumCorrection, ApplyTideCorrection})
        connect(box, &QCheckBox::toggled, this, [this] { ApplyCorrectionClick(); });
    // The dialog closes only when Confirm returns true; otherwise it stays open with the input
    // intact.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Confirm()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(684, mode_ == Domain::ImportBathymetryMode ? 750 : 613);
}

void TExternalProcessForm::LoadControls(const Domain::ExprocParms& p) {
    // An id without a button leaves the present choice as it is, while an attribute or operation
    // outside its list clears the selection to -1.
    if (QAbstractButton* key = SearchKeyGroup->button(p.SearchKey)) key->setChecked(true);
    Attribute->setCurrentIndex(p.Attribute >= 0 && p.Attribute < Attribute->count() ? p.Attribute : -1);
    Operation->setCurrentIndex(p.Operation >= 0 && p.Operation < Operation->count() ? p.Operation : -1);
    SearchRadius->setText(QString::number(p.SearchRadius));
    InterpolateSources->setChecked(p.InterpolateSources);
    InterpolateReceivers->setChecked(p.InterpolateReceivers);
    ReplaceSf->setChecked(p.ReplaceSf);
    ReplacePd->setChecked(p.ReplacePd);
    ReadOnlyDataExtent->setChecked(p.ReadOnlyDataExtent);
    // A stored limit below 5 is shown as 5, so 0 appears as 5 and 30 stays 30.
    TideInterpLimit->setText(QString::number(std::max(p.TideInterpLimit, 5)));
    DepthsAreReduced->setChecked(p.DepthsAreReduced);
    for (auto [box, on] : {std::pair{ApplyTideCorrection, p.ApplyTideCorrection}, std::pair{ApplyVelocityCorrection, p.ApplyVelocityCorrection},
                           std::pair{ApplyDatumCorrection, p.ApplyDatumCorrection}}) {
        // SetParms can get here after the signals are connected. Blocking them avoids a refresh
        // for each box while others still hold old values; the single call at the end covers all
        // three.
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
    ExistingVelocity->setText(QString::fromStdString(Database::NumberText(p.ExistingVelocity)));
    NewVelocity->setText(QString::fromStdString(Database::NumberText(p.NewVelocity)));
    ExistingDatum->setText(QString::fromStdString(Database::NumberText(p.ExistingDatum)));
    NewDatum->setText(QString::fromStdString(Database::NumberText(p.NewDatum)));
    ApplyCorrectionClick();
}

// SetControls on the frame refreshes nothing, so the panels and the preview are updated here,
// panels first because LoadPreview depends on the file kind they establish.
void TExternalProcessForm::SetParms(const Domain::ExprocParms& parms) {
    Domain::ExprocParms p = parms;
    p.Type = Types[mode_];
    ExternalDataFrame->SetControls(p);
    ExternalDataFrame->UpdateControls();
    ExternalDataFrame->LoadPreview();
    LoadControls(p);
}

void TExternalProcessForm::ApplyCorrectionClick() {
    for (QLineEdit* e : {ExistingVelocity, NewVelocity}) e->setVisible(ApplyVelocityCorrection->isChecked());
    for (QLineEdit* e : {ExistingDatum, NewDatum}) e->setVisible(ApplyDatumCorrection->isChecked());
    // Runs after the edits were switched, since it reads their state. isVisibleTo is needed
    // because isVisible is false for everything until the dialog is on screen, and the constructor
    // already calls this. Labels without a buddy are left alone.
    for (QLabel* label : VelocityDatumPanel->findChildren<QLabel*>())
        if (label->buddy()) label->setVisible(label->buddy()->isVisibleTo(VelocityDatumPanel));
    ExternalDataFramePanel->setVisible(ApplyTideCorrection->isChecked());
    // The data import mode is left out because its panel was hidden for good by the constructor,
    // and its ticked box would bring it back.
    if (mode_ != Domain::ImportDataMode) InterpolationLimitPanel->setVisible(ApplyTideCorrection->isChecked());
}

Domain::ExprocParms TExternalProcessForm::GetParms() const {
    Domain::ExprocParms p;
    // The cast assigns the file description alone, the base part of p; the option fields of the
    // derived type are filled below.
    static_cast<Domain::ExdatParms&>(p) = ExternalDataFrame->GetParms();
    // Gives -1 when no button is checked, as the two combo boxes do when nothing is selected.
    p.SearchKey = SearchKeyGroup->checkedId();
    p.Attribute = Attribute->currentIndex();
    p.Operation = Operation->currentIndex();
    // A radius of 40000 comes back as 32766, and text that is not a whole number as 0.
    p.SearchRadius = std::min(ControlInt(SearchRadius), 32766);
    p.TideInterpLimit = ControlInt(TideInterpLimit);
    p.InterpolateSources = InterpolateSources->isChecked();
    p.InterpolateReceivers = InterpolateReceivers->isChecked();
    p.ReplaceSf = ReplaceSf->isChecked();
    p.ReplacePd = ReplacePd->isChecked();
    p.ReadOnlyDataExtent = ReadOnlyDataExtent->isChecked();
    p.DepthsAreReduced = DepthsAreReduced->isChecked();
    p.ApplyTideCorrection = ApplyTideCorrection->isChecked();
    p.ApplyVelocityCorrection = ApplyVelocityCorrection->isChecked();
    p.ApplyDatumCorrection = ApplyDatumCorrection->isChecked();
    // Unlike ControlInt this keeps fractions, so "1500.5" stays 1500.5; text that is no number
    // counts as 0.
    const auto number = [](const QLineEdit* e) { return Utils::ToDouble(Utils::Trim(e->text().toStdString()), 0.0); };
    p.ExistingVelocity = number(ExistingVelocity);
    p.NewVelocity = number(NewVelocity);
    p.ExistingDatum = number(ExistingDatum);
    p.NewDatum = number(NewDatum);
    return p;
}

// Returns one message, or an empty string when all is well. The parameter check goes first, and
// the format is looked at only if that passed. With tide correction unticked in its mode no data
// file is needed, so the format is not examined.
std::string TExternalProcessForm::Check() const {
    const Domain::ExprocParms parms = GetParms();
    std::string problem = Domain::CheckExprocParms(parms, mode_);
    // A text file's format is checked here, so that a bad one keeps the window and its input.
    if (problem.empty() && (mode_ != Domain::TideCorrectionMode || parms.ApplyTideCorrection)) {
        const Domain::ExternalDataFormat format(parms);
        if (format.HasErrors()) problem = format.GetErrors().front();
    }
    return problem;
}

// Shared by the OK button and Execute. Nothing is written before the check has passed, so a
// refused or cancelled dialog leaves the stored parameters as they were.
bool TExternalProcessForm::Confirm() {
    const std::string problem = Check();
    if (!problem.empty()) {
        Gui::ShowInformationMessage(problem);
        return false;
    }
    Domain::ExternalProcessParmsFile(mode_, projectPath_).Write(GetParms());
    return true;
}

// Result 1 is QDialog's Accepted. On screen, the OK button has already run Confirm by then; with a
// responder Confirm runs at the end, and its refusal turns the result into false.
bool TExternalProcessForm::Execute() {
    Gui::ModalQuestion question;
    question.Kind = Gui::ModalKind::Options;
    question.Title = Captions[mode_];
    const int result = Gui::RunModalDialog(*this, question, [this](const Gui::ModalAnswer& a) {
        // An answer shorter than the index leaves the control as loaded. Texts 0 to 2 are the
        // file, format and delimiter in every mode.
        const auto text = [&](std::size_t i, QLineEdit* edit) {
            if (i < a.Texts.size()) edit->setText(QString::fromStdString(a.Texts[i]));
        };
        text(0, DataFile);
        text(1, Format);
        text(2, Delimiter);
        // Missing values read as -1, and negative ones are skipped below, so a responder can pass
        // -1 to leave a control unchanged. Values 0 and 1 are common to the modes: nonzero for
        // delimited, then the start record. From 2 on the meaning depends on the mode.
        const auto value = [&](std::size_t i) { return i < a.Values.size() ? a.Values[i] : -1; };
        if (value(0) >= 0) (value(0) != 0 ? ExternalDataFrame->FormatTypeDelimited : ExternalDataFrame->FormatTypeFixedWidth)->setChecked(true);
        if (value(1) >= 0) StartRecord->setText(QString::number(value(1)));
        if (mode_ == Domain::ImportDataMode) {
            if (value(2) >= 0 && SearchKeyGroup->button(value(2))) SearchKeyGroup->button(value(2))->setChecked(true);
            if (value(3) >= 0) Attribute->setCurrentIndex(value(3));
            if (value(4) >= 0) Operation->setCurrentIndex(value(4));
        } else if (mode_ == Domain::ImportBathymetryMode) {
            if (value(2) >= 0) SearchRadius->setText(QString::number(value(2)));
            // Values 3, 4 and 5 go to these boxes in order, between the search radius in 2 and the
            // interpolation limit in 6.
            QCheckBox* boxes[] = {InterpolateSources, InterpolateReceivers, DepthsAreReduced};
            for (std::size_t i = 0; i < 3; ++i)
                if (value(3 + i) >= 0) boxes[i]->setChecked(value(3 + i) != 0);
            if (value(6) >= 0) TideInterpLimit->setText(QString::number(value(6)));
        } else {
            // Values 2, 3 and 4 set these boxes; each change fires ApplyCorrectionClick. The
            // velocities and datums come as texts 3 to 6, since the values are whole numbers here,
            // and are set even where their edits are hidden.
            QCheckBox* boxes[] = {ApplyTideCorrection, ApplyVelocityCorrection, ApplyDatumCorrection};
            for (std::size_t i = 0; i < 3; ++i)
                if (value(2 + i) >= 0) boxes[i]->setChecked(value(2 + i) != 0);
            text(3, ExistingVelocity);
            text(4, NewVelocity);
            text(5, ExistingDatum);
            text(6, NewDatum);
        }
    });
    // A responder's OK has not passed the OK button's checks yet.
    return result == 1 && (!Gui::HasModalResponder() || Confirm());
}
