/*
 * Runs the Current window: controls are filled from the project's Current settings, written back
 * to them before a run, and the work is passed to a CurrentData object that was given the same
 * project state. Processing and reporting follow one pattern: store the controls, run under a busy
 * cursor with optional progress, then log the messages and write the log file. Log lines are kept
 * both in logLines_, which feeds the file, and in the log frame on screen. The constructor's order
 * matters, since the data object's callback and the log frame use controls that BuildControls
 * creates.
 */
#include "currents/ui/CurrentUtilsForm.h"

#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "app/VectorUtils.h"
#include "currents/CurrentData.h"
#include "currents/ui/CurrentPlot.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "domain/SPSReadHooks.h"
#include "gui/BusyCursor.h"
#include "gui/ControlUtils.h"
#include "gui/DesktopOpen.h"
#include "gui/LogViewFrame.h"
#include "gui/MessageBoxes.h"
#include "gui/QtText.h"
#include "project/OpenProjectState.h"
#include "project/VelmorProjectFile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using Gui::Q;

const char* const Separator = "______________________________________________________";

// Collects the source files afresh at each call, leaving out positions where Find gives null and
// files that are not loaded. The pointers refer to the project's store and are not owned by the
// caller.
std::vector<Domain::SPS::TFileData*> LoadedSourceFiles() {
    App::OpenProjectState& state = App::ProjectState();
    std::vector<Domain::SPS::TFileData*> files;
    for (std::int32_t i = 0; i < state.NumSFiles; ++i)
        if (auto* f = state.SFileData.Find(static_cast<std::size_t>(i)); f && f->loaded) files.push_back(f);
    return files;
}

// StoreControls reads this text back, so a finer threshold is rounded once the controls are
// stored: 0.26 is shown as "0.3" and comes back as 0.3.
std::string OneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

TCurrentUtilsForm::TCurrentUtilsForm(QWidget* owner, const Domain::ModuleData* moduleData) : QMainWindow(owner) {
    setWindowTitle(QStringLiteral("Current"));
    // With an owner the window deletes itself when closed, so no pointer to it may be used after
    // that. Without one, whoever created it must destroy it.
    setAttribute(Qt::WA_DeleteOnClose, owner != nullptr);
    // A child widget would otherwise be drawn inside its parent; the flag makes it a window of its
    // own while the owner keeps its parent role.
    if (owner) setWindowFlag(Qt::Window, true);
    BuildControls();
    App::OpenProjectState& state = App::ProjectState();
    // The callback captures this window and writes to ProgressStatus, so BuildControls has to come
    // first. It repaints at once because a long call can keep the event loop from painting the new
    // text.
    data_ = std::make_unique<Domain::CurrentData>(
        [this](const std::string& text) {
            ProgressStatus->showMessage(Q(text));
            ProgressStatus->repaint();
        },
        moduleData, state);
    const std::string folder = state.ResolvedProjectFolder();
    reportBase_ = Utils::CombinePath(Utils::CombinePath(folder, "Reports"), "Current_v_doff_analysis");
    // The frame is placed in LogPanel, which BuildControls has made. It must exist before
    // LoadControls, because reading the line data there can already add log lines.
    LogFrame = new TLogViewFrame(this, LogPanel, Utils::CombinePath(folder, "Reports"), "Log");
    LogFrame->SetEditable(true);
    LogPanel->layout()->addWidget(LogFrame);
    LoadControls();
}

// Defined here and not in the header, where CurrentData is only declared: the unique_ptr needs the
// complete type to delete it.
TCurrentUtilsForm::~TCurrentUtilsForm() = default;

// Creates the controls with their layout and connects the signals, but loads no project values.
// Layouts and parents own the widgets, so the member pointers are not deleted by hand.
void TCurrentUtilsForm::BuildControls() {
    resize(1182, 832);
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* tools = new QHBoxLayout();
    ExitBtn = new QPushButton(QStringLiteral("Exit"), central);
    tools->addWidget(ExitBtn);
    tools->addStretch(1);
    layout->addLayout(tools);

    auto* vertical = new QSplitter(Qt::Vertical, central);
    auto* top = new QSplitter(Qt::Horizontal, vertical);
    auto* lines = new QWidget(top);
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->addWidget(new QLabel(QStringLiteral("Lines"), lines));
    CurrentLineList = new QTreeWidget(lines);
    CurrentLineList->setRootIsDecorated(false);
    CurrentLineList->setHeaderLabels({QStringLiteral("Line Name"), QStringLiteral("Type"), QStringLiteral("Status")});
    CurrentLineList->setColumnWidth(0, 250);
    CurrentLineList->setColumnWidth(1, 60);
    CurrentLineList->setColumnWidth(2, 100);
    CurrentLineList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    linesLayout->addWidget(CurrentLineList);

    auto* options = new QWidget(top);
    auto* optionsLayout = new QVBoxLayout(options);
    auto* process = new QGroupBox(QStringLiteral("Process"), options);
    auto* processLayout = new QVBoxLayout(process);
    auto* matchBox = new QGroupBox(QStringLiteral("Match to SPS"), process);
    auto* matchLayout = new QHBoxLayout(matchBox);
    MatchTime = new QRadioButton(QStringLiteral("Time"), matchBox);
    MatchPosition = new QRadioButton(QStringLiteral("Position"), matchBox);
    match_ = new QButtonGroup(this);
    // The ids 0 and 1 are the same values that StoreControls writes to Match for time and
    // position.
    match_->addButton(MatchTime, 0);
    match_->addButton(MatchPosition, 1);
    matchLayout->addWidget(MatchTime);
    matchLayout->addWidget(MatchPosition);
    processLayout->addWidget(matchBox);
    auto* cellRow = new QHBoxLayout();
    cellRow->addWidget(new QLabel(QStringLiteral("Use cell:"), process));
    CellList = new QComboBox(process);
    CellList->setMaxVisibleItems(10);
    CellList->setMinimumContentsLength(4);
    cellRow->addWidget(CellList);
    cellRow->addStretch(1);
    processLayout->addLayout(cellRow);
    auto* processButtons = new QHBoxLayout();
    ProcessBtn = new QPushButton(QStringLiteral("Process"), process);
    TimeSeriesBtn = new QPushButton(QStringLiteral("Time Series"), process);
    processButtons->addWidget(ProcessBtn);
    processButtons->addWidget(TimeSeriesBtn);
    processButtons->addStretch(1);
    processLayout->addLayout(processButtons);
    optionsLayout->addWidget(process);

    auto* report = new QGroupBox(QStringLiteral("Report"), options);
    auto* reportLayout = new QFormLayout(report);
    OutputAll = new QCheckBox(QStringLiteral("Output All"), report);
    reportLayout->addRow(OutputAll);
    CrosslineCurrentThreshold = new QLineEdit(report);
    OfflineThreshold = new QLineEdit(report);
    MinimumConsecutiveSPs = new QLineEdit(QStringLiteral("10"), report);
    // The validator limits typing to whole numbers from 0 to 1000000. It does not check text set
    // by code, such as the value that LoadControls puts in place of the initial "10".
    MinimumConsecutiveSPs->setValidator(new QIntValidator(0, 1000000, MinimumConsecutiveSPs));
    reportLayout->addRow(QStringLiteral("Crossline current threshold (Kt):"), CrosslineCurrentThreshold);
    reportLayout->addRow(QStringLiteral("Offline threshold (grid units):"), OfflineThreshold);
    reportLayout->addRow(QStringLiteral("Minimum consecutive SPs:"), MinimumConsecutiveSPs);
    ReportBtn = new QPushButton(QStringLiteral("Report"), report);
    reportLayout->addRow(ReportBtn);
    optionsLayout->addWidget(report);
    optionsLayout->addStretch(1);
    top->setStretchFactor(0, 1);

    LogPanel = new QWidget(vertical);
    auto* logLayout = new QVBoxLayout(LogPanel);
    logLayout->setContentsMargins(0, 0, 0, 0);
    vertical->setStretchFactor(0, 1);
    vertical->setStretchFactor(1, 1);
    layout->addWidget(vertical, 1);
    setCentralWidget(central);
    ProgressStatus = new QStatusBar(this);
    setStatusBar(ProgressStatus);

    connect(ExitBtn, &QPushButton::clicked, this, [this] { ExitBtnClick(); });
    connect(ProcessBtn, &QPushButton::clicked, this, [this] { ProcessBtnClick(); });
    connect(TimeSeriesBtn, &QPushButton::clicked, this, [this] { TimeSeriesBtnClick(); });
    connect(ReportBtn, &QPushButton::clicked, this, [this] { ReportBtnClick(); });
    // The signal is toggled and not clicked, so a change made by code enables or disables the
    // criteria as well.
    connect(OutputAll, &QCheckBox::toggled, this, [this] { OutputAllClick(); });
}

// Fills the controls from the project's Current settings. FillLineList saves the project file on
// the way, but from ProjParms and not from the controls, so values not yet shown here cannot
// overwrite stored ones.
void TCurrentUtilsForm::LoadControls() {
    const current_parms_struct& parms = App::ProjectState().ProjParms.Current;
    FillLineList();
    (parms.Match == 1 ? MatchPosition : MatchTime)->setChecked(true);
    FillCellList();
    OutputAll->setChecked(parms.OutputAll);
    CrosslineCurrentThreshold->setText(Q(OneDecimal(parms.CrosslineCurrentThreshold)));
    OfflineThreshold->setText(Q(OneDecimal(parms.OfflineThreshold)));
    MinimumConsecutiveSPs->setText(QString::number(parms.MinConsecSPs));
    // Setting a checkbox to the state it already has emits no toggled signal, so the criteria
    // fields are brought into line explicitly.
    OutputAllClick();
}

// Reads the line data again before listing, so that the status column reflects what ReadLineData
// has just put into the lines. It ends by logging the messages of that read and saving the project
// file.
void TCurrentUtilsForm::FillLineList() {
    CurrentLineList->clear();
    std::vector<std::string> messages;
    data_->ReadLineData(messages);
    // CurrentStatus is used directly as the index into these names, so it must stay within 0 to 2
    // and their order must follow its values: 1 shows "Incomplete". A new status needs a name
    // here.
    const char* const statusNames[] = {"No data", "Incomplete", "Complete"};
    for (Domain::SPS::TFileData* file : LoadedSourceFiles())
        for (Domain::SPS::TLineData& line : file->lines) {
            const std::int32_t status = line.CurrentStatus();
            auto* item = new QTreeWidgetItem(CurrentLineList);
            item->setText(0, Q(line.name));
            // A line whose record type is still zero is listed as 'S'.
            item->setText(1, QString(QChar(line.recordType ? line.recordType : 'S')));
            item->setText(2, QString::fromUtf8(statusNames[status]));
        }
    AddLogLines(messages);
    SaveProjectFile();
}

// The entries count from 1 while Cell is a position from 0. With four cells, a Cell of 2 selects
// the entry "3"; a Cell of 4 is out of range and leaves nothing selected.
void TCurrentUtilsForm::FillCellList() {
    const current_parms_struct& parms = App::ProjectState().ProjParms.Current;
    CellList->clear();
    for (int i = 1; i <= parms.NumCells; ++i) CellList->addItem(QString::number(i));
    CellList->setCurrentIndex(parms.Cell >= 0 && parms.Cell < CellList->count() ? parms.Cell : -1);
}

// Copies the controls into the project's settings in memory only; the project file is not written.
// The criteria are stored even while Output All has them disabled, so they return when it is
// cleared.
void TCurrentUtilsForm::StoreControls() {
    current_parms_struct& parms = App::ProjectState().ProjParms.Current;
    parms.OutputAll = OutputAll->isChecked();
    parms.Match = MatchPosition->isChecked() ? 1 : 0;
    // This is -1 when no cell is selected, a value that FillCellList accepts and shows as no
    // selection.
    parms.Cell = CellList->currentIndex();
    parms.CrosslineCurrentThreshold = Utils::GetControlDouble(CrosslineCurrentThreshold, 0.0);
    parms.OfflineThreshold = Utils::GetControlDouble(OfflineThreshold, 0.0);
    parms.MinConsecSPs = Utils::GetControlInt(MinimumConsecutiveSPs, 0);
}

// Saves all project parameters as they stand in memory, not just those of this window. A project
// without a file path is passed over silently.
void TCurrentUtilsForm::SaveProjectFile() {
    App::OpenProjectState& state = App::ProjectState();
    if (state.ProjectFilePath.empty()) return;
    VelmorProjectFile file(state.ProjectFilePath);
    // The old file stays whole; the user is told it does not hold these settings.
    if (!file.Save(state.ProjParms)) Gui::ShowErrorMessage(file.GetErrorText());
}

// The order is needed: the file is written from the settings that StoreControls has just updated.
void TCurrentUtilsForm::SaveSettings() {
    StoreControls();
    SaveProjectFile();
}

// Both copies of the log must get the line: one added to the frame alone would be missing from the
// log file.
void TCurrentUtilsForm::AddLogLine(const std::string& text) {
    logLines_.push_back(text);
    LogFrame->AddLine(text);
}

void TCurrentUtilsForm::AddLogLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    logLines_.insert(logLines_.end(), lines.begin(), lines.end());
    LogFrame->AddLines(lines);
}

// Writes what has been collected in logLines_, so text typed into the editable log frame does not
// reach the file. The log shares its base name with the report and differs in the extension.
void TCurrentUtilsForm::WriteLogFile() {
    if (logLines_.empty()) return;
    Utils::ForceDirectory(Utils::ExtractDirectory(reportBase_));
    std::string error;
    if (!Utils::WriteLinesToFile(reportBase_ + ".txt", logLines_, true, &error))
        Gui::ShowErrorMessage("The log was not written: " + error);
    LogFrame->MoveCaretToStart();
}

void TCurrentUtilsForm::ExitBtnClick() { close(); }

// Runs the matching of current data to the source lines and ends in one of four ways: no files
// chosen, stopped, failed or done. Each of them writes the log. Only the stopped and the finished
// run save the settings to the project file; otherwise the stored controls stay in memory.
void TCurrentUtilsForm::ProcessBtnClick() {
    StoreControls();
    AddLogLine(Separator);
    AddLogLine("PROCESS");
    // Nothing to read: say what is missing rather than that the run failed.
    if (App::ProjectState().ProjParms.Current.Files.empty()) {
        Gui::ShowInformationMessage("Select current file(s)");
        WriteLogFile();
        return;
    }
    std::vector<std::string> messages;
    bool ok = false;
    {
        // The inner block ends the busy cursor and the progress before any message box below is
        // opened.
        Gui::BusyCursor busy;
        // The three buttons are disabled so that no second run can be started on the same data
        // object if events are handled during the work.
        ProcessBtn->setEnabled(false);
        ReportBtn->setEnabled(false);
        TimeSeriesBtn->setEnabled(false);
        const std::unique_ptr<Domain::SPS::IReadProgress> progress = StartLongWork ? StartLongWork("Stop the processing?") : nullptr;
        // The data object gets a plain pointer to the progress, which this block owns. It is set
        // back to null below, before the progress is destroyed, so no dangling pointer remains.
        // Without StartLongWork the pointer is null from the start.
        data_->SetProgress(progress.get());
        ok = data_->Process(messages);
        data_->SetProgress(nullptr);
        ProcessBtn->setEnabled(true);
        ReportBtn->setEnabled(true);
        TimeSeriesBtn->setEnabled(true);
    }
    // Asked before ok, so that a run the user stopped is reported as a stop and not as a failure.
    if (data_->Stopped()) {
        // The files read whole are stored and keep their status; the shots keep what was stored.
        AddLogLines(messages);
        FillLineList();
        SaveSettings();
        WriteLogFile();
        Gui::ShowInformationMessage(data_->StopText());
        return;
    }
    // The line list and the project file are left as they were. The reason goes both to the
    // message box and, split at its line breaks, to the log.
    if (!ok) {
        // Which file failed and why, as the readers told it.
        const std::string& why = data_->Failure();
        Gui::ShowErrorMessage("Failed to get current data" + (why.empty() ? std::string() : ":\n" + why));
        AddLogLines(messages);
        AddLogLine("Failed to get current data");
        if (!why.empty()) AddLogLines(Utils::SplitText(why, '\n', false));
        WriteLogFile();
        return;
    }
    // The run's messages (maximum time or distance per line, unmatched shots) belong in the log.
    AddLogLines(messages);
    // Both lists are refilled before SaveSettings, because StoreControls takes Cell from the
    // selection in the cell list.
    FillLineList();
    FillCellList();
    SaveSettings();
    WriteLogFile();
}

// Reads the stored line data first and computes the crossline values from it before the plot
// copies both. The threshold and match controls are not stored by this button.
QWidget* TCurrentUtilsForm::TimeSeriesBtnClick() {
    Gui::BusyCursor busy;
    std::vector<std::string> messages;
    data_->ReadLineData(messages);
    data_->ComputeCrosslineCurrents(messages);
    return CurrentPlot(LoadedSourceFiles()).Show();
}

// Settings are saved first, so the report works with the criteria now on screen, the same texts
// that are logged below.
void TCurrentUtilsForm::ReportBtnClick() {
    SaveSettings();
    // Clearing the collected lines makes the log file start with this report. The frame on screen
    // keeps its earlier lines.
    logLines_.clear();
    AddLogLine(Separator);
    AddLogLine("REPORT");
    AddLogLine("Report: " + reportBase_ + " (csv & txt)");
    if (OutputAll->isChecked()) {
        AddLogLine("Output all shots");
    } else {
        AddLogLine("Shot ranges where:");
        AddLogLine("    Crossline comparison > " + OfflineThreshold->text().toStdString());
        AddLogLine("    Crossline current > " + CrosslineCurrentThreshold->text().toStdString());
        AddLogLine("    Min number of consecutive SPs: " + MinimumConsecutiveSPs->text().toStdString());
        AddLogLine(std::string());
    }
    std::vector<std::string> messages;
    bool written = false;
    {
        Gui::BusyCursor busy;
        Utils::ForceDirectory(Utils::ExtractDirectory(reportBase_));
        const std::unique_ptr<Domain::SPS::IReadProgress> progress = StartLongWork ? StartLongWork("Stop the report?") : nullptr;
        // As in processing, the pointer is taken back before the progress object goes out of
        // scope.
        data_->SetProgress(progress.get());
        written = data_->WriteReport(reportBase_ + ".csv", messages);
        data_->SetProgress(nullptr);
    }
    AddLogLines(messages);
    // The log is written before the outcome is examined, so a stopped or failed report leaves its
    // messages on disk too.
    WriteLogFile();
    if (data_->Stopped()) {
        Gui::ShowInformationMessage(data_->StopText());
        return;
    }
    // Only a report of this run is offered: a failed write leaves the previous file, which is not it.
    if (!written) return;
    if (Gui::ShowInformationMessage("Open report?", Gui::MB_YESNO) == Gui::IDYES) Gui::OpenWithDesktop(reportBase_ + ".csv");
}

// The criteria apply only to a report of shot ranges, so they are disabled while all shots are to
// be output. Their texts are kept.
void TCurrentUtilsForm::OutputAllClick() {
    const bool enabled = !OutputAll->isChecked();
    CrosslineCurrentThreshold->setEnabled(enabled);
    OfflineThreshold->setEnabled(enabled);
    MinimumConsecutiveSPs->setEnabled(enabled);
}
