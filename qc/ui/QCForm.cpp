// The QC window built and shown, one category's configuration and its line list loaded with the
// lines' stored QC status, and the Close and Report Folder buttons.
#include "qc/ui/QCForm.h"

#include "db/QCDB.h"
#include "db/QCDBManager.h"
#include "domain/SPSLineData.h"
#include "gui/BusyCursor.h"
#include "gui/DesktopOpen.h"
#include "gui/MessageBoxes.h"
#include "qc/LineReportPaths.h"
#include "qc/QCConfig.h"
#include "qc/QCDatabaseCleanUp.h"
#include "qc/QCRun.h"
#include "qc/QCStoredResults.h"
#include "qc/VirtualCrosslines.h"
#include "qc/ui/QCFormParts.h"
#include "qc/ui/TSPSList.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TQC* QCForm = nullptr;

using QCFormParts::CategoryParms;
using QCFormParts::Project;
using QCFormParts::ProjectFolder;

// Only builds the widgets and their connections; settings and lines are loaded by FormShow when
// the window appears.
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
    for (const char* name : QC::QCCategoryNames) CategoryList->addItem(name);
    // Adding the first item makes a combo box select it, so the selection is cleared again;
    // FormShow sets the real one.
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
    // Reserves room for a long progress text so that the label need not grow while the counts
    // change.
    StatusLabel->setMinimumWidth(StatusLabel->fontMetrics().horizontalAdvance("99999 of 99999 lines processed (stopped)"));
    bottom->addWidget(StatusLabel);
    OpenReportFolderBtn = button("Report Folder", nullptr);
    layout->addLayout(bottom);
    setCentralWidget(central);

    // The activated signal comes only from the user, also when the same category is picked again.
    // Setting the index in FormShow therefore does not trigger a second load.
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

// The category lives in the project and not in the window. It may lie outside 0..3, so its users
// test the range.
int TQC::CurrentCategory() const { return Project().Current_Category_QC; }

void TQC::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window, and must not reload the list.
    if (!event->spontaneous()) FormShow();
}

void TQC::closeEvent(QCloseEvent* event) {
    // Closing during a run is refused; the run ends with Stop Process.
    if (running) event->ignore();
    else QMainWindow::closeEvent(event);
}

void TQC::FormShow() {
    // A stored category outside 0..3 shows as no selection.
    CategoryList->setCurrentIndex(CurrentCategory() >= 0 && CurrentCategory() < 4 ? CurrentCategory() : -1);
    if (first_show) {
        // The first showing sorts by the setting without a question.
        LoadCategoryParms(true);
        // Must follow the load, since it works on the rows just listed.
        ApplyTrendSortOrder(false);
        first_show = false;
        return;
    }
    // Later showings load everything again, so the window follows a project or category changed in
    // the meantime.
    SelectCategory();
}

void TQC::CategoryListChange() { SelectCategory(); }

// The choice must be stored before loading, because LoadCategoryParms and LoadLineList read the
// category from the project. With nothing selected the project keeps its value.
void TQC::SelectCategory() {
    if (CategoryList->currentIndex() >= 0) Project().Current_Category_QC = CategoryList->currentIndex();
    LoadCategoryParms(true);
    ApplyTrendSortOrder(true);
}

// Everything is reset first, so a category without a configuration does not inherit the tests or
// folders of the one before. Passing false refreshes the configuration and leaves the listed lines
// alone.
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
        // A count of zero or less falls back to 4 plots per page.
        plots_per_page = qc->Plots_Per_Page > 0 ? qc->Plots_Per_Page : 4;
        fail_code_sps_folder = settings.FailCodeFolder;
    }
    include_en = Project().Include_EN_In_Compare_Csv;
    if (reloadList) LoadLineList();
}

void TQC::LoadLineList() {
    Gui::BusyCursor busy;
    // Must come before BuildCrosslineList, which destroys the crosslines that the old rows may
    // still point to.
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
    // Done before the rows are added, so they start with the stored status and range. The result
    // is not used: lines are listed even when the database cannot be read.
    ReadLineStates(files);
    line_list->AddLines(files);
}

// Category 2 gathers the files of category 0, and category 3 those of category 1. The old
// crosslines are cleared because BuildVirtualCrosslines appends; without that each load would add
// a second set.
void TQC::BuildCrosslineList() {
    const std::vector<const Domain::SPS::TFileData*> files = QC::StoreFilesOf(CurrentCategory() == 2 ? 0 : 1);
    crossline_file.fullPath = "Virtual";
    crossline_file.lines.clear();
    QC::BuildVirtualCrosslines(files, crossline_file);
}

// True only when every line was found. A line not found gets status 0 but keeps its point range,
// which for a crossline is the one BuildVirtualCrosslines derived. Without a project folder
// nothing is touched.
bool TQC::ReadLineStates(const std::vector<Domain::SPS::TFileData*>& files) {
    if (ProjectFolder().empty()) return false;
    bool all = true;
    try {
        DB::QCDBManager manager(ProjectFolder());
        // One read-only connection for the whole list: a large survey loads without reopening the file
        // per line.
        DB::QCDB db(manager.Path(), DB::SQLite::ReadOnly);
        // When the database cannot be opened the loop still runs, so that every line is reset to
        // status 0 instead of keeping an old one.
        const bool readable = !db.HasErrors() && db.Connection();
        for (Domain::SPS::TFileData* file : files) {
            std::vector<const Domain::SPS::TLineData*> lines;
            // The names are made for all lines of a file in one call and matched by position, so
            // this list must keep the order of file->lines.
            for (const Domain::SPS::TLineData& line : file->lines) lines.push_back(&line);
            std::vector<std::string> names = Domain::SPS::QCLineNames(lines);
            for (std::size_t i = 0; i < file->lines.size(); ++i) {
                Domain::SPS::TLineData& line = file->lines[i];
                qc_line_struct stored = QC::StoredLineKeys(line, std::move(names[i]));
                bool found = false;
                // A failed read counts as not found for this line alone; the lines after it are
                // still read.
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
        }
    } catch (const std::exception&) {
        // An exception outside the single reads ends the loop; lines not yet reached keep the
        // status and range they had.
        return false;
    }
    return all;
}

void TQC::CloseBtnClick() { close(); }

void TQC::OpenReportFolderBtnClick() {
    const std::string folder = QC::ExistingFolder(report_folder);
    if (folder.empty()) {
        // Shows the configured path, since the resolved one is empty here.
        Gui::ShowWarningMessage("Report folder does not exist:\n\n" + report_folder);
        return;
    }
    Gui::OpenWithDesktop(folder);
}
