#include "qc/ui/QCForm.h"

#include "app/StringUtils.h"
#include "db/QCDB.h"
#include "db/QCDBManager.h"
#include "domain/SPSLineData.h"
#include <QCursor>
#include "gui/BusyCursor.h"
#include "gui/DesktopOpen.h"
#include "gui/DialogForm.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "plot/MultiplotParms.h"
#include "plot/MultiplotRecords.h"
#include "project/OpenProjectState.h"
#include "project/ProjectParms.h"
#include "qc/LineReportPaths.h"
#include "qc/QCDatabaseCleanUp.h"
#include "qc/QCPlotData.h"
#include "qc/QCPointRange.h"
#include "qc/QCRun.h"
#include "qc/QCStoredResults.h"
#include "qc/VirtualCrosslines.h"
#include "qc/ui/TSPSList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

TQC* QCForm = nullptr;

namespace {

const char* const CategoryNames[] = {"Source", "Receiver", "Crossline Source", "Crossline Receiver"};

proj_parms_struct& Project() { return App::ProjectState().ProjParms; }

// The folder of the project's QC database; empty without a project folder.
std::string ProjectFolder() {
    return Utils::Trim(Project().DIR).empty() ? std::string() : App::ProjectState().ResolvedProjectFolder();
}

const qc_parms_struct* CategoryParms(int category) {
    const proj_parms_struct& parms = Project();
    if (category < 0 || static_cast<std::size_t>(category) >= parms.QCParms.size()) return nullptr;
    return &parms.QCParms[static_cast<std::size_t>(category)];
}

// Keeps the application responsive while a run works, and hears the stop button.
class WindowRunHost final : public QC::IQCRunHost {
public:
    WindowRunHost(TQC& form, const std::vector<int>& rows) : form_(form), rows_(rows) {}
    void ResultDone() override { QApplication::processEvents(); }
    bool StopRequested() override {
        QApplication::processEvents();
        return !form_.running;
    }
    void LineStarting(std::size_t index, std::size_t count, Domain::SPS::TLineData&) override {
        if (index < rows_.size()) form_.line_list->SelectOnly(rows_[index]);
        form_.StatusLabel->setText(QString("Processing line %1 of %2").arg(index + 1).arg(count));
        form_.line_list->List->repaint();
    }
    void LineDone(std::size_t, std::size_t, const qc_line_struct& line, const std::vector<qc_results_struct>&) override {
        form_.line_list->SetLineStatus(line);
        form_.line_list->List->repaint();
    }

private:
    TQC& form_;
    const std::vector<int>& rows_;
};

}  // namespace

// The run state of the controls for the length of a run, restored on every path.
class TQC::SetProcessControls {
public:
    explicit SetProcessControls(TQC& form) : form_(form) { form_.SetProcessState(true); }
    ~SetProcessControls() { form_.SetProcessState(false); }
    SetProcessControls(const SetProcessControls&) = delete;
    SetProcessControls& operator=(const SetProcessControls&) = delete;

private:
    TQC& form_;
};

TQC::TQC(QWidget* parent) : QMainWindow(parent) {
    setObjectName("TQC");
    setWindowTitle("QC");
    resize(989, 592);

    QMenu* file = menuBar()->addMenu("File");
    file->addAction("Close", this, [this] { CloseBtnClick(); });
    QMenu* tools = menuBar()->addMenu("Tools");
    CleanDatabase = tools->addAction("Clean Database", this, [this] { CleanDatabaseClick(); });

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* top = new QHBoxLayout();
    top->addWidget(new QLabel("Category:", central));
    CategoryList = new QComboBox(central);
    for (const char* name : CategoryNames) CategoryList->addItem(name);
    CategoryList->setCurrentIndex(-1);
    CategoryList->setMinimumContentsLength(20);
    top->addWidget(CategoryList);
    top->addStretch(1);
    layout->addLayout(top);

    line_list = new QC::TSPSList(central, true);
    layout->addWidget(line_list->List, 1);
    line_list->PopupMenu->addSeparator();
    SetPointRangeItem = line_list->PopupMenu->addAction("Set Point Range", this, [this] { SetPointRangeClick(); });
    ReportPDFItem = line_list->PopupMenu->addAction("Report - PDF", this, [this] { ReportPDFClick(); });
    ReportTXTItem = line_list->PopupMenu->addAction("Report - TXT", this, [this] { ReportTXTClick(); });
    connect(line_list->PopupMenu, &QMenu::aboutToShow, this, [this] { LinePopupPopup(); });

    auto* bottom = new QHBoxLayout();
    auto button = [&](const char* caption, const char* hint) {
        auto* b = new QPushButton(caption, central);
        if (hint) b->setToolTip(hint);
        bottom->addWidget(b);
        return b;
    };
    RunAllBtn = button("Process All", "Process all lines");
    RunSelectedBtn = button("Process Selected", "Process selected lines only");
    StopProcessBtn = button("Stop Process", nullptr);
    StopProcessBtn->setEnabled(false);
    PlotBtn = button("Plot Selected", "Time series plots");
    DataTrendBtn = button("Data Trend", "Data trend analysis");
    TestTrendBtn = button("Test Trend", "Test trend analysis");
    bottom->addStretch(1);
    StatusLabel = new QLabel(central);
    StatusLabel->setMinimumWidth(StatusLabel->fontMetrics().horizontalAdvance("99999 of 99999 lines processed (stopped)"));
    bottom->addWidget(StatusLabel);
    OpenReportFolderBtn = button("Report Folder", nullptr);
    layout->addLayout(bottom);
    setCentralWidget(central);

    connect(CategoryList, qOverload<int>(&QComboBox::activated), this, [this](int) { CategoryListChange(); });
    connect(RunAllBtn, &QPushButton::clicked, this, [this] { RunBtnClick(false); });
    connect(RunSelectedBtn, &QPushButton::clicked, this, [this] { RunBtnClick(true); });
    connect(StopProcessBtn, &QPushButton::clicked, this, [this] { StopProcessBtnClick(); });
    connect(PlotBtn, &QPushButton::clicked, this, [this] { PlotBtnClick(); });
    connect(DataTrendBtn, &QPushButton::clicked, this, [this] { TrendBtnClick(false); });
    connect(TestTrendBtn, &QPushButton::clicked, this, [this] { TrendBtnClick(true); });
    connect(OpenReportFolderBtn, &QPushButton::clicked, this, [this] { OpenReportFolderBtnClick(); });
    crossline_file.fullPath = "Virtual";
}

TQC::~TQC() {
    // The rows observe crossline_file's lines.
    line_list->ClearList();
}

int TQC::CurrentCategory() const { return Project().Current_Category_QC; }

void TQC::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TQC::closeEvent(QCloseEvent* event) {
    // Closing during a run is refused; the run ends with Stop Process.
    if (running) event->ignore();
    else QMainWindow::closeEvent(event);
}

void TQC::FormShow() {
    CategoryList->setCurrentIndex(CurrentCategory() >= 0 && CurrentCategory() < 4 ? CurrentCategory() : -1);
    if (first_show) {
        // The first showing sorts by the setting without a question.
        LoadCategoryParms(true);
        ApplyTrendSortOrder(false);
        first_show = false;
        return;
    }
    SelectCategory();
}

void TQC::CategoryListChange() { SelectCategory(); }

void TQC::SelectCategory() {
    if (CategoryList->currentIndex() >= 0) Project().Current_Category_QC = CategoryList->currentIndex();
    LoadCategoryParms(true);
    ApplyTrendSortOrder(true);
}

void TQC::LoadCategoryParms(bool reloadList) {
    items.clear();
    tests.clear();
    report_folder.clear();
    fail_code_sps_folder.clear();
    plots_per_page = 4;
    const QC::QCRunSettings settings = QC::QCRunSettings::FromOpenProject();
    if (const qc_parms_struct* qc = CategoryParms(CurrentCategory())) {
        items = qc->Parms;
        tests = qc->Test_Parms;
        report_folder = settings.ReportFolder;
        plots_per_page = qc->Plots_Per_Page > 0 ? qc->Plots_Per_Page : 4;
        fail_code_sps_folder = settings.FailCodeFolder;
    }
    include_en = Project().Include_EN_In_Compare_Csv;
    if (reloadList) LoadLineList();
}

void TQC::LoadLineList() {
    Gui::BusyCursor busy;
    line_list->ClearList();
    line_list->SetAllDirections(1);
    const int category = CurrentCategory();
    std::vector<Domain::SPS::TFileData*> files;
    if (category == 0 || category == 1) {
        files = QC::CategoryFiles(category);
    } else if (category == 2 || category == 3) {
        BuildCrosslineList();
        files = {&crossline_file};
    }
    if (files.empty()) return;
    ReadLineStates(files);
    line_list->AddLines(files);
}

void TQC::BuildCrosslineList() {
    const std::vector<const Domain::SPS::TFileData*> files = QC::StoreFilesOf(CurrentCategory() == 2 ? 0 : 1);
    crossline_file.fullPath = "Virtual";
    crossline_file.lines.clear();
    QC::BuildVirtualCrosslines(files, crossline_file);
}

bool TQC::ReadLineStates(const std::vector<Domain::SPS::TFileData*>& files) {
    if (ProjectFolder().empty()) return false;
    bool all = true;
    try {
        DB::QCDBManager manager(ProjectFolder());
        // One read-only connection for the whole list: a large survey loads without reopening the file
        // per line.
        DB::QCDB db(manager.Path(), DB::SQLite::ReadOnly);
        const bool readable = !db.HasErrors() && db.Connection();
        for (Domain::SPS::TFileData* file : files)
            for (Domain::SPS::TLineData& line : file->lines) {
                qc_line_struct stored = QC::StoredLineKeys(line);
                bool found = false;
                try {
                    found = readable && manager.ReadLine(db, stored, false);
                } catch (const std::exception&) {
                    found = false;
                }
                if (found) {
                    line.qcStatus = stored.qc_status;
                    line.qcFirstPoint = stored.fsp;
                    line.qcLastPoint = stored.lsp;
                } else {
                    line.qcStatus = 0;
                    all = false;
                }
            }
    } catch (const std::exception&) {
        return false;
    }
    return all;
}

QC::QCReportSettings TQC::MakeReportSettings() const {
    QC::QCReportSettings settings;
    settings.ReportFolder = report_folder;
    if (const qc_parms_struct* qc = CategoryParms(CurrentCategory())) settings.ReportPrefix = qc->Report_Prefix;
    settings.PlotsPerPage = plots_per_page;
    settings.IncludeSPSFileName = Project().Inc_SPS_Filename_In_Reportname;
    settings.WriteTestResultsText = Project().Write_Test_Results_To_Txt_File;
    settings.IncludeEN = include_en;
    return settings;
}

std::vector<Domain::SPS::TLineData*> TQC::ChosenLines(bool selectedOnly, std::vector<int>& rows) const {
    std::vector<Domain::SPS::TLineData*> chosen;
    const std::vector<const QC::SPSListItem*> all = line_list->Rows();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (selectedOnly && !all[i]->Selected) continue;
        if (!all[i]->Row.line) continue;
        chosen.push_back(all[i]->Row.line);
        rows.push_back(static_cast<int>(i));
    }
    return chosen;
}

void TQC::SetProcessState(bool runningState) {
    StopProcessBtn->setEnabled(runningState);
    for (QWidget* control : std::initializer_list<QWidget*>{RunAllBtn, RunSelectedBtn, PlotBtn, DataTrendBtn,
                                                            TestTrendBtn, CategoryList})
        control->setEnabled(!runningState);
    line_list->List->setContextMenuPolicy(runningState ? Qt::NoContextMenu : Qt::CustomContextMenu);
    if (runningState) QApplication::setOverrideCursor(Qt::BusyCursor);
    else QApplication::restoreOverrideCursor();
}

void TQC::RunBtnClick(bool selectedOnly) {
    if (running) return;
    LoadCategoryParms(false);
    if (line_list->RowCount() == 0) return;
    if (selectedOnly && line_list->SelectedRows().empty()) return;

    QC::QCRunSettings settings = QC::QCRunSettings::FromOpenProject();
    const QC::QCRunFolders folders = QC::CheckRunFolders(settings);
    if (folders.FailCodeFolderMissing) {
        Gui::ShowErrorMessage("Cannot create failed test SPS folder:\n\n" + fail_code_sps_folder);
        return;
    }
    if (!folders.ReportUsable &&
        Gui::ShowWarningMessage("Report file folder: invalid path (Setup QC page)\n\nContinue without report?",
                                Gui::MB_OKCANCEL) != Gui::IDOK)
        return;
    lines.clear();
    if (folders.ReportUsable) QC::RemoveTestReport(report_folder);
    CleanStoredResults();
    std::vector<int> rows;
    const std::vector<Domain::SPS::TLineData*> chosen = ChosenLines(selectedOnly, rows);

    std::unique_ptr<QC::IQCRunReports> reports;
    if (folders.ReportUsable && reportsFactory_) reports = reportsFactory_();
    QC::QCRunOutcome outcome;
    {
        SetProcessControls controls(*this);
        running = true;
        WindowRunHost host(*this, rows);
        QC::QCLineRun run(settings, host);
        run.Reports = reports.get();
        run.ReportsUsable = folders.ReportUsable;
        run.ReportSettings = MakeReportSettings();
        try {
            outcome = run.Run(chosen);
        } catch (const std::exception& error) {
            outcome.Errors.push_back(std::string("The QC run ended: ") + error.what());
        }
        running = false;
    }
    lines = std::move(outcome.Lines);
    StatusLabel->setText(QString("%1 of %2 lines processed%3")
                             .arg(lines.size())
                             .arg(chosen.size())
                             .arg(outcome.Stopped ? " (stopped)" : ""));
    if (!outcome.Errors.empty()) {
        auto* view = new TLogView(this);
        view->resize(static_cast<int>(std::lround(view->width() * 1.3)), view->height());
        view->setWindowTitle("Error Messages");
        view->AddLines(outcome.Errors);
        view->MoveCaretToStart();
        view->show();
        ErrorView = view;
    }
}

void TQC::StopProcessBtnClick() { running = false; }

void TQC::CloseBtnClick() { close(); }

void TQC::OpenReportFolderBtnClick() {
    const std::string folder = QC::ExistingFolder(report_folder);
    if (folder.empty()) {
        Gui::ShowWarningMessage("Report folder does not exist:\n\n" + report_folder);
        return;
    }
    Gui::OpenWithDesktop(folder);
}

void TQC::ShowPlotSet(const QC::QCPlotSet& set) {
    MultiplotParmsBuilder builder(set.Title, set.SeriesNames);
    for (std::size_t p = 0; p < set.Plots.size(); ++p) {
        const QC::QCPlotRow& row = set.Plots[p];
        const std::int32_t type = row.Kind == QC::PlotKindPassFail   ? PLOT_TYPE_PASS_FAIL_BARS
                                  : row.Kind == QC::PlotKindStationCount ? PLOT_TYPE_VALUE_BARS
                                                                         : PLOT_TYPE_LINE;
        builder.AddPlot(row.Name, row.X, row.Values, row.States, type);
        std::vector<PlotSpec> specs;
        for (const QC::QCPlotSpec& spec : row.Specs) specs.push_back({spec.Lower, spec.Upper});
        builder.SetSpecLimits(static_cast<std::int32_t>(p), std::move(specs));
    }
    multiplot_parms_struct parms = builder.Build();
    parms.FrameOnly = AllocateMultiplotArray<bool>(set.Plots.size());
    for (std::size_t p = 0; p < set.Plots.size(); ++p) {
        parms.FrameOnly[p] = set.Plots[p].FrameOnly;
        parms.ShotSummaries.push_back(set.Plots[p].Labels);
    }
    parms.XEnd = set.XEnd;
    parms.XReadoutLabel = set.XAxisLabel;
    parms.ShowShotDescription = set.DescribePoints;
    parms.NumVizPlots = std::min<std::int32_t>(4, static_cast<std::int32_t>(set.Plots.size()));
    parms.MirrorNominal = true;
    parms.SettingsFile = MultiplotParms::StandardSettingsPath();
    parms.AttributeFile = MultiplotParms::StandardAttributePath();
    parms.ExportFolder = ProjectFolder();
    if (plotOpener_) {
        plotOpener_(parms);
    } else {
        FreeMultiplotArrays(parms);
        Gui::ShowInformationMessage("The plot viewer is not available");
    }
}

bool TQC::GatherSelected(bool withTests, QC::GatheredResults& gathered) {
    QC::GatherStatus status;
    {
        Gui::BusyCursor busy;
        std::vector<const Domain::SPS::TLineData*> chosen;
        for (const QC::SPSListItem* row : line_list->SelectedRows()) chosen.push_back(row->Row.line);
        status = QC::GatherStoredResults(ProjectFolder(), chosen, true, withTests, gathered);
    }
    if (status == QC::GatherStatus::NothingToPlot) {
        Gui::ShowInformationMessage("Nothing to plot");
        return false;
    }
    if (status == QC::GatherStatus::Mismatch) {
        Gui::ShowErrorMessage("Number of lines is different from number of results\n\n"
                              "The database corrupt - re-run QC process for selected lines");
        return false;
    }
    return true;
}

void TQC::PlotBtnClick() {
    QC::GatheredResults gathered;
    if (!GatherSelected(false, gathered)) return;
    QC::QCPlotSet set;
    if (!QC::BuildQCPlot(gathered.Lines, gathered.Results, set)) {
        Gui::ShowInformationMessage("Nothing to plot");
        return;
    }
    ShowPlotSet(set);
}

void TQC::TrendBtnClick(bool testTrend) {
    if (line_list->SelectedRows().size() < 3) line_list->SelectAllClick();
    // Lines whose processing failed have nothing to trend: every selected one is dropped.
    const std::vector<const QC::SPSListItem*> rows = line_list->Rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->Selected && rows[i]->Row.line && rows[i]->Row.line->qcStatus == 1)
            line_list->SetSelected(static_cast<int>(i), false);
    const int key = ApplyTrendSortOrder(true);
    CleanStoredResults();
    QC::GatheredResults gathered;
    if (!GatherSelected(testTrend, gathered)) return;
    QC::QCTrend trend(key, gathered.Lines, gathered.Results);
    QC::QCPlotSet set;
    const qc_parms_struct* qc = CategoryParms(CurrentCategory());
    const bool built = testTrend ? trend.TestTrend(qc ? qc->Trend_Sort : 0, set) : trend.DataTrend(set);
    if (!built) {
        Gui::ShowErrorMessage("Insufficient data to plot");
        return;
    }
    ShowPlotSet(set);
}

void TQC::CleanDatabaseClick() {
    if (running) {
        Gui::ShowInformationMessage(
            "QC process is running - please stop process first or wait until process is completed");
        return;
    }
    const int category = CurrentCategory();
    const qc_parms_struct* qc = CategoryParms(category);
    if (!qc || ProjectFolder().empty()) return;
    QC::CleanUpPlan plan;
    {
        Gui::BusyCursor busy;
        plan = QC::PlanCleanUp(ProjectFolder(), category, CleanUpFiles(category), qc->Parms);
    }
    if (!plan.Error.empty()) {
        Gui::ShowErrorMessage("Unable to read the QC database:\n\n" + plan.Error);
        return;
    }
    const std::string name = CategoryNames[category];
    if (plan.Empty()) {
        Gui::ShowInformationMessage("The QC database holds nothing to clean for the " + name + " category.");
        return;
    }
    if (Gui::ShowWarningMessage("Clean the QC database of the " + name + " category?\n\n" + plan.Describe(),
                                Gui::MB_YESNO) != Gui::IDYES)
        return;
    std::string error;
    bool done = false;
    {
        Gui::BusyCursor busy;
        done = QC::ExecuteCleanUp(ProjectFolder(), plan, error);
    }
    if (!done) Gui::ShowErrorMessage("Unable to clean the QC database; nothing was deleted:\n\n" + error);
}

std::vector<const Domain::SPS::TFileData*> TQC::CleanUpFiles(int category) const {
    if (category >= 2) return {&crossline_file};
    return QC::StoreFilesOf(category);
}

void TQC::CleanStoredResults() {
    const int category = CurrentCategory();
    const qc_parms_struct* qc = CategoryParms(category);
    if (!qc || ProjectFolder().empty()) return;
    Gui::BusyCursor busy;
    std::string error;
    // A database that cannot be read is reported by the run or the trend that reads it next.
    QC::CleanQCDatabase(ProjectFolder(), category, CleanUpFiles(category), qc->Parms, error);
}

int TQC::ApplyTrendSortOrder(bool ask) {
    const qc_parms_struct* qc = CategoryParms(CurrentCategory());
    const int setting = qc ? qc->Trend_Sort : 0;
    const std::vector<int> reported = line_list->GetSortOrder();
    const QC::TrendSortDecision decision = QC::DecideTrendSort(setting, reported);
    if (!decision.SortNeeded) return decision.KeyWithoutSort;
    if (ask && Gui::ShowInformationMessage("Sort by " + QC::SortKeyName(setting) + "?", Gui::MB_YESNO) != Gui::IDYES)
        return decision.KeyWithoutSort;
    line_list->SortBy(setting);
    return setting;
}

std::string TQC::ReportFilePath(const QC::sps_list_row_struct& row, const std::string& extension) const {
    if (!row.line) return {};
    QC::ReportFileParts parts;
    parts.ReportFolder = report_folder;
    if (const qc_parms_struct* qc = CategoryParms(CurrentCategory())) parts.ReportPrefix = qc->Report_Prefix;
    parts.LineName = row.line->name;
    parts.SPSFilePath = row.line->filePath;
    parts.IncludeSPSFileName = Project().Inc_SPS_Filename_In_Reportname;
    return QC::ExistingReportFile(parts, extension);
}

void TQC::LinePopupPopup() {
    const int row = line_list->CurrentRow();
    SetPointRangeItem->setEnabled(row >= 0);
    if (row < 0) {
        ReportPDFItem->setEnabled(false);
        ReportTXTItem->setEnabled(false);
        return;
    }
    const QC::sps_list_row_struct& data = line_list->Rows()[static_cast<std::size_t>(row)]->Row;
    ReportPDFItem->setEnabled(!ReportFilePath(data, "pdf").empty());
    ReportTXTItem->setEnabled(!ReportFilePath(data, "txt").empty());
}

void TQC::OpenReport(const std::string& extension) {
    const int row = line_list->CurrentRow();
    if (row < 0) return;
    const std::string path = ReportFilePath(line_list->Rows()[static_cast<std::size_t>(row)]->Row, extension);
    if (!path.empty()) Gui::OpenWithDesktop(path);
}

void TQC::ReportPDFClick() { OpenReport("pdf"); }

void TQC::ReportTXTClick() { OpenReport("txt"); }

void TQC::SetPointRangeClick() { SetPointRange(); }

void TQC::SetPointRange() {
    for (;;) {
        const int row = line_list->CurrentRow();
        if (row < 0) return;
        const QC::sps_list_row_struct& data = line_list->Rows()[static_cast<std::size_t>(row)]->Row;
        if (!data.line) return;
        Domain::SPS::TLineData& line = *data.line;
        const DialogResult answer = TDialog::InputTwoStringsWithCheck(
            this, "Set QC Point Range", "First Point", QC::SPSListCellText(data, QC::ColFSP, true), "Last Point",
            QC::SPSListCellText(data, QC::ColLSP, true), "Revert to first-last point", true);
        if (!answer.Ok || Utils::Trim(answer.Text1).empty()) return;
        const QC::PointRangeEdit edit = QC::ResolvePointRange(line, answer.Text1, answer.Text2, answer.CheckState);
        std::string error;
        if (!QC::ApplyPointRange(ProjectFolder(), line, edit, error)) {
            Gui::ShowErrorMessage("The QC point range of line " + Utils::Trim(line.name) +
                                  " could not be stored, so it is unchanged:\n\n" + error);
            return;
        }
        line_list->RefreshRows();
        const std::string warning = QC::PointRangeWarning(Utils::Trim(line.name), edit);
        if (warning.empty()) return;
        Gui::ShowWarningMessage(warning);
    }
}
