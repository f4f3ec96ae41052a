#pragma once
// The QC window: the lines of one QC category with their QC status; Process All / Process Selected
// run the QC (qc/QCRun), stop at any time, and every error shows in one viewer at the end. Plots and
// trends read the stored results back (qc/QCStoredResults, qc/QCPlotData). Clean Database removes,
// after asking, what the category's files and configuration no longer hold (qc/QCDatabaseCleanUp).
// Report writing and the plot viewer are handed in by the program (SetReportsFactory, SetPlotOpener).
// QCForm.cpp builds the window and loads a category's lines; QCFormRun.cpp runs the QC, QCFormPlots.cpp
// the plots and trends, QCFormCleanUp.cpp the database clean-up, QCFormLineMenu.cpp the line pop-up menu.
#include "domain/QCRecords.h"
#include "domain/QCVocabulary.h"
#include "domain/SPSFileData.h"
#include "qc/IQCRunReports.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
struct multiplot_parms_struct;

namespace QC {
class TSPSList;
struct QCPlotSet;
struct GatheredResults;
struct sps_list_row_struct;
}

class TQC : public QMainWindow {
    Q_OBJECT
public:
    using ReportsFactory = std::function<std::unique_ptr<QC::IQCRunReports>()>;
    // Takes the record and shows it; the viewer owns the record's arrays from then on.
    using PlotOpener = std::function<void(const multiplot_parms_struct&)>;

    explicit TQC(QWidget* parent = nullptr);
    ~TQC() override;

    void SetReportsFactory(ReportsFactory factory) { reportsFactory_ = std::move(factory); }
    void SetPlotOpener(PlotOpener opener) { plotOpener_ = std::move(opener); }

    void FormShow();
    void CategoryListChange();
    void SelectCategory();
    void LoadCategoryParms(bool reloadList);
    void LoadLineList();
    void BuildCrosslineList();
    bool ReadLineStates(const std::vector<Domain::SPS::TFileData*>& files);
    void RunBtnClick(bool selectedOnly);
    void StopProcessBtnClick();
    void CloseBtnClick();
    void OpenReportFolderBtnClick();
    void PlotBtnClick();
    void TrendBtnClick(bool testTrend);
    void CleanDatabaseClick();
    int ApplyTrendSortOrder(bool ask);
    void LinePopupPopup();
    void ReportPDFClick();
    void ReportTXTClick();
    void SetPointRangeClick();
    void SetPointRange();
    std::string ReportFilePath(const QC::sps_list_row_struct& row, const std::string& extension) const;
    int CurrentCategory() const;

    // Controls.
    QComboBox* CategoryList = nullptr;
    QPushButton* RunAllBtn = nullptr;
    QPushButton* RunSelectedBtn = nullptr;
    QPushButton* StopProcessBtn = nullptr;
    QPushButton* PlotBtn = nullptr;
    QPushButton* DataTrendBtn = nullptr;
    QPushButton* TestTrendBtn = nullptr;
    QPushButton* OpenReportFolderBtn = nullptr;
    QAction* CleanDatabase = nullptr;
    QAction* SetPointRangeItem = nullptr;
    QAction* ReportPDFItem = nullptr;
    QAction* ReportTXTItem = nullptr;
    QLabel* StatusLabel = nullptr;

    // The category's configuration as copied from the project.
    std::vector<Domain::QCParmList> items;
    Domain::QCTestParms tests;
    std::string report_folder;
    int plots_per_page = 4;
    bool include_en = false;
    std::string fail_code_sps_folder;
    // The lines of the last run with their QC status (their results are in the QC database).
    std::vector<qc_line_struct> lines;
    QC::TSPSList* line_list = nullptr;
    bool running = false;
    Domain::SPS::TFileData crossline_file;
    // The error viewer of the last run, when it had errors.
    QWidget* ErrorView = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class SetProcessControls;
    void SetProcessState(bool runningState);
    void OpenReport(const std::string& extension);
    void ShowPlotSet(const QC::QCPlotSet& set);
    bool GatherSelected(bool withTests, QC::GatheredResults& gathered);
    // The files the category's stored lines are compared with: the store's, or the crossline list's.
    std::vector<const Domain::SPS::TFileData*> CleanUpFiles(int category) const;
    // Drops the stored lines gone from the files and the results of items no longer configured, so
    // that a run or a trend never shows them.
    void CleanStoredResults();
    QC::QCReportSettings MakeReportSettings() const;
    std::vector<Domain::SPS::TLineData*> ChosenLines(bool selectedOnly, std::vector<int>& rows) const;

    bool first_show = true;
    ReportsFactory reportsFactory_;
    PlotOpener plotOpener_;
};

// The run state of the controls for the length of a run or a read of the stored results, restored
// on every path.
class TQC::SetProcessControls {
public:
    explicit SetProcessControls(TQC& form) : form_(form) { form_.SetProcessState(true); }
    ~SetProcessControls() { form_.SetProcessState(false); }
    SetProcessControls(const SetProcessControls&) = delete;
    SetProcessControls& operator=(const SetProcessControls&) = delete;

private:
    TQC& form_;
};

extern TQC* QCForm;
