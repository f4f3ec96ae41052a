/*
 * Builds the rows of application options, loads them from a settings record and reads them back.
 * The record is kept as settings_, whose visibility flags decide which rows appear, which are
 * checked and which controls count in the result. The update frequency goes through a mediator
 * that ties each list entry to a numeric tag. The owner is expected to call Validate before it
 * takes GetSettings, as reading the controls does not itself check the folder or the threshold
 * limit.
 */
#include "gui/ApplicationSettingsFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "gui/ComboMediators.h"
#include "gui/ControlUtils.h"
#include "gui/DialogUtils.h"
#include "gui/MessageBoxes.h"

namespace Gui {

namespace {

constexpr int ROW_HEIGHT = 41;
constexpr int ROW_LEFT = 24;
// Labels are 152 - 24 = 128 pixels wide, so the controls of labelled rows start at the same place.
constexpr int CONTROL_LEFT = 152;

// Returns the row and hands its layout back through the reference, replacing the pointer of the
// row before. The row owns the layout, so the caller must not delete it.
QWidget* MakeRow(QWidget* parent, QHBoxLayout*& layout) {
    auto* row = new QWidget(parent);
    row->setFixedHeight(ROW_HEIGHT);
    layout = new QHBoxLayout(row);
    layout->setContentsMargins(ROW_LEFT, 0, 8, 0);
    return row;
}

QLabel* RowLabel(const char* text, QWidget* row) {
    auto* label = new QLabel(QString::fromLatin1(text), row);
    label->setFixedWidth(CONTROL_LEFT - ROW_LEFT);
    return label;
}

}  // namespace

// The frame becomes a child of parent and fills it through a new layout, so parent must not have a
// layout yet. Every row is built and loaded even if it is then hidden, which lets the other
// methods use the controls without null checks.
TApplicationSettingsFrame::TApplicationSettingsFrame(QWidget* owner, QWidget* parent,
                                                     const App::ApplicationSettings& settings)
    : QWidget(parent), settings_(settings) {
    (void)owner;
    if (parent) {
        parent->setWindowTitle(QString());
        auto* fill = new QVBoxLayout(parent);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(this);
    }

    OptionsGroup = new QGroupBox(QStringLiteral("Application Options"), this);
    auto* rows = new QVBoxLayout(OptionsGroup);
    rows->setSpacing(0);
    QHBoxLayout* row = nullptr;

    UpdatesPanel = MakeRow(OptionsGroup, row);
    row->addWidget(RowLabel("Check for Updates:", UpdatesPanel));
    UpdateCheckFrequencySelection = new QComboBox(UpdatesPanel);
    UpdateCheckFrequencySelection->setFixedSize(145, 23);
    row->addWidget(UpdateCheckFrequencySelection);
    row->addStretch();

    DatabasesPanel = MakeRow(OptionsGroup, row);
    row->addWidget(RowLabel("Databases Folder:", DatabasesPanel));
    DatabasesPath = new QLineEdit(DatabasesPanel);
    DatabasesPath->setMinimumWidth(450);
    row->addWidget(DatabasesPath, 1);
    BrowseDatabasesFolder = new QPushButton(QStringLiteral("..."), DatabasesPanel);
    BrowseDatabasesFolder->setFixedSize(25, 25);
    row->addWidget(BrowseDatabasesFolder);

    AppDataPanel = MakeRow(OptionsGroup, row);
    UseAppDataPath = new QCheckBox(QStringLiteral("Use AppData path for settings files"), AppDataPanel);
    row->addWidget(UseAppDataPath);
    row->addStretch();

    LaunchOnStartupPanel = MakeRow(OptionsGroup, row);
    RunApplicationAtWindowsStartup = new QCheckBox(QStringLiteral("Run at startup"), LaunchOnStartupPanel);
    row->addWidget(RunApplicationAtWindowsStartup);
    row->addStretch();

    DiskUsagePanel = MakeRow(OptionsGroup, row);
    DiskSpaceWarningActive = new QCheckBox(QStringLiteral("Monitor hard disk usage"), DiskUsagePanel);
    row->addWidget(DiskSpaceWarningActive);
    row->addStretch();
    DiskSpaceWarningThresholdLabel = new QLabel(QStringLiteral("Warning threshold (%)"), DiskUsagePanel);
    row->addWidget(DiskSpaceWarningThresholdLabel);
    DiskSpaceWarningThreshold = new QLineEdit(DiskUsagePanel);
    DiskSpaceWarningThreshold->setFixedWidth(57);
    DiskSpaceWarningThresholdLabel->setBuddy(DiskSpaceWarningThreshold);
    row->addWidget(DiskSpaceWarningThreshold);

    // The order here is the order on screen. A hidden row takes no space in the box layout, so the
    // rows below it move up.
    for (QWidget* panel : {UpdatesPanel, DatabasesPanel, AppDataPanel, LaunchOnStartupPanel, DiskUsagePanel})
        rows->addWidget(panel);
    rows->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(OptionsGroup);

    frequency_ = std::make_unique<SingleColumnComboMediator>(UpdateCheckFrequencySelection);
    frequency_->BeginUpdate();
    // Tags run from 0 for Always to 4 for Never, in list order. UpdateCheckFrequency holds such a
    // tag, so 2 means Weekly; inserting or reordering entries would change the meaning of values
    // already stored.
    int tag = 0;
    for (const char* item : {"Always", "Daily", "Weekly", "Monthly", "Never"}) frequency_->AddItem(item, tag++);
    frequency_->EndUpdate();
    frequency_->SetItemIndex(0);

    DatabasesPanel->setVisible(settings.DatabasesPanelVisible);
    AppDataPanel->setVisible(settings.AppDataPanelVisible);
    LaunchOnStartupPanel->setVisible(settings.LaunchOnStartupPanelVisible);
    DiskUsagePanel->setVisible(settings.DiskUsagePanelVisible);
    frequency_->SelectByTag(settings.UpdateCheckFrequency, 0);
    DatabasesPath->setText(QString::fromStdString(settings.DatabasesFolder));
    UseAppDataPath->setChecked(settings.UseAppDataPath);
    RunApplicationAtWindowsStartup->setChecked(settings.RunApplicationAtWindowsStartup);
    DiskSpaceWarningActive->setChecked(settings.DiskSpaceWarningActive);
    DiskSpaceWarningThreshold->setText(QString::number(settings.DiskSpaceWarningThreshold));
    // Needed once by hand: setChecked does not emit clicked, the signal that keeps the threshold
    // in step afterwards.
    UpdateThresholdVisibility();

    connect(DiskSpaceWarningActive, &QCheckBox::clicked, this, [this] { UpdateThresholdVisibility(); });
    connect(BrowseDatabasesFolder, &QPushButton::clicked, this, [this] { BrowseDatabasesFolderClick(); });
}

// Defined here, where the mediator's type is complete, as std::unique_ptr requires in order to
// delete it.
TApplicationSettingsFrame::~TApplicationSettingsFrame() = default;

// isVisible would not do here: it is false while a parent is still unshown, as during the
// constructor, and the threshold would then start hidden even with monitoring on.
void TApplicationSettingsFrame::UpdateThresholdVisibility() {
    // The box's own visibility, not its row's.
    const bool shown = !DiskSpaceWarningActive->isHidden() && DiskSpaceWarningActive->isChecked();
    DiskSpaceWarningThreshold->setVisible(shown);
    DiskSpaceWarningThresholdLabel->setVisible(shown);
}

// Starts from the record passed in, so the visibility flags and the values of hidden rows for
// AppData, startup and disk usage come back unchanged. The folder and frequency are read from
// their controls even if the folder row is hidden, which works because the constructor loaded
// them.
App::ApplicationSettings TApplicationSettingsFrame::GetSettings() const {
    App::ApplicationSettings out = settings_;
    out.DatabasesFolder = Utils::GetControlText(DatabasesPath);
    out.UpdateCheckFrequency = frequency_->GetSelectedTag();
    if (settings_.AppDataPanelVisible) out.UseAppDataPath = UseAppDataPath->isChecked();
    if (settings_.LaunchOnStartupPanelVisible) out.RunApplicationAtWindowsStartup = RunApplicationAtWindowsStartup->isChecked();
    if (settings_.DiskUsagePanelVisible) {
        out.DiskSpaceWarningActive = DiskSpaceWarningActive->isChecked();
        out.DiskSpaceWarningThreshold = Utils::GetControlInt(DiskSpaceWarningThreshold, 0);
    }
    return out;
}

// Both checks run even if the first fails, so one call can show two messages. Hidden rows are
// skipped, since the user could not correct them.
bool TApplicationSettingsFrame::Validate() const {
    bool ok = true;
    if (settings_.DatabasesPanelVisible) {
        const std::string typed = DatabasesPath->text().toStdString();
        std::error_code ec;
        // The error_code overload returns false instead of throwing when the path cannot be
        // examined. A path to an ordinary file fails as well.
        if (typed.empty() || !std::filesystem::is_directory(typed, ec)) {
            ShowErrorMessage("Unable to find database directory:\n\n" + typed);
            ok = false;
        }
    }
    // The limit matters only while monitoring is ticked: 99 passes and 100 is refused.
    if (settings_.DiskUsagePanelVisible && DiskSpaceWarningActive->isChecked() &&
        Utils::GetControlInt(DiskSpaceWarningThreshold, 0) >= 100) {
        ShowErrorMessage("Please enter a disk warning threshold less than 100%");
        ok = false;
    }
    return ok;
}

// Changes only the text of the path box. The chosen folder is checked later by Validate like a
// typed one, and the text stays as it was if RunFileDialog returns false.
void TApplicationSettingsFrame::BrowseDatabasesFolderClick() {
    QFileDialog dialog(this);
    SetFolderDialogFolder(dialog, "Select Databases Folder", DatabasesPath->text().toStdString());
    std::string chosen;
    if (RunFileDialog(dialog, chosen)) DatabasesPath->setText(QString::fromStdString(chosen));
}

}  // namespace Gui
