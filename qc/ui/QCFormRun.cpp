// The QC window's run: Process All and Process Selected, the controls held while the run works,
// Stop Process (or Esc in any window), and the errors of the run shown at its end.
#include "qc/ui/QCForm.h"

#include "app/PathUtils.h"
#include "gui/EscapeStop.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "gui/canvas/ShownText.h"
#include "project/ProjectParms.h"
#include "qc/QCRun.h"
#include "qc/ui/QCFormParts.h"
#include "qc/ui/TSPSList.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <cmath>

using QCFormParts::CategoryParms;
using QCFormParts::Project;

namespace {

// Keeps the application responsive while a run works, and hears the stop button.
class WindowRunHost final : public QC::IQCRunHost {
public:
    // The row numbers are held by reference, so the caller's vector must outlive the host. Entry i
    // is the list row of the i-th chosen line.
    WindowRunHost(TQC& form, const std::vector<int>& rows) : form_(form), rows_(rows) {}
    void ResultDone() override { QApplication::processEvents(); }
    // Events are handled before the flag is read, so that a Stop click still waiting in the queue
    // counts at this check.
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
    void CopyProgress(const std::string& path, std::size_t copy, std::size_t copies, std::size_t records,
                      std::size_t total) override {
        // The file name is filled in last, so a percent sign with a digit in it is not taken for a
        // placeholder by a later arg call. The copy number starts at zero: copy 0 of 2 shows as 1
        // of 2. A total of zero leaves the record count out.
        QString text = QString("Writing fail-code copy %1 of %2: %3")
                           .arg(copy + 1)
                           .arg(copies)
                           .arg(QString::fromStdString(Utils::ExtractFileName(path)));
        if (total > 0) text += QString(", %1 of %2 records written").arg(records).arg(total);
        form_.StatusLabel->setText(text);
    }

private:
    TQC& form_;
    const std::vector<int>& rows_;
};

}  // namespace

// Folder, plots per page and the EN switch come from the window's copies; the prefix and the other
// switches are read from the open project at the call.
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

// Fills rows in step with the returned lines, skipping rows without a line. If row 1 of rows 0 to
// 3 has none, rows receives 0, 2, 3. The vector is appended to, so the caller passes it empty.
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

// Override cursors stack, so a call with true needs its matching call with false, or the busy
// cursor stays. SetProcessControls makes that pair. The line menu is off meanwhile, which keeps
// point ranges from being edited under a working run.
void TQC::SetProcessState(bool runningState) {
    StopProcessBtn->setEnabled(runningState);
    for (QWidget* control : std::initializer_list<QWidget*>{RunAllBtn, RunSelectedBtn, PlotBtn, DataTrendBtn,
                                                            TestTrendBtn, CategoryList})
        control->setEnabled(!runningState);
    line_list->List->setContextMenuPolicy(runningState ? Qt::NoContextMenu : Qt::CustomContextMenu);
    if (runningState) QApplication::setOverrideCursor(Qt::BusyCursor);
    else QApplication::restoreOverrideCursor();
}

// Checks come first and may return with the previous run's lines intact; then old results are
// cleared, the lines are chosen and run, and the outcome is shown.
void TQC::RunBtnClick(bool selectedOnly) {
    if (running) return;
    LoadCategoryParms(false);
    if (line_list->RowCount() == 0) return;
    if (selectedOnly && line_list->SelectedRows().empty()) return;

    QC::QCRunSettings settings = QC::QCRunSettings::FromOpenProject();
    const QC::QCRunFolders folders = QC::CheckRunFolders(settings);
    // A missing fail-code folder ends the attempt, while an unusable report folder can be accepted
    // and the run goes on without reports.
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
    // Stays null without a usable folder or a factory. The run gets a plain pointer, so the owner
    // is declared outside the block and outlives it.
    if (folders.ReportUsable && reportsFactory_) reports = reportsFactory_();
    QC::QCRunOutcome outcome;
    {
        SetProcessControls controls(*this);
        running = true;
        const Gui::EscapeStop escape([this] { StopProcessBtnClick(); });
        WindowRunHost host(*this, rows);
        QC::QCLineRun run(settings, host);
        run.Reports = reports.get();
        run.ReportsUsable = folders.ReportUsable;
        run.ReportSettings = MakeReportSettings();
        try {
            outcome = run.Run(chosen);
        } catch (const std::exception& error) {
            // The exception becomes one more entry for the error viewer, and the code below still
            // runs. The assignment did not take place, so the outcome has no lines from this run.
            outcome.Errors.push_back(std::string("The QC run ended: ") + error.what());
        }
        running = false;
    }
    lines = std::move(outcome.Lines);
    StatusLabel->setText(QString("%1 of %2 lines processed%3")
                             .arg(lines.size())
                             .arg(chosen.size())
                             .arg(outcome.Stopped ? " (stopped)" : "") +
                         (outcome.CopiesStopText.empty() ? QString() : "; " + Gui::ShownText(outcome.CopiesStopText)));
    if (!outcome.Errors.empty()) {
        auto* view = new TLogView(this);
        // Widened by 30 percent for long messages: 600 pixels become 780.
        view->resize(static_cast<int>(std::lround(view->width() * 1.3)), view->height());
        view->setWindowTitle("Error Messages");
        view->AddLines(outcome.Errors);
        view->MoveCaretToStart();
        view->show();
        ErrorView = view;
    }
}

// Just clears the flag; the work ends when StopRequested or Progress next reads it, and the guard
// then restores the controls.
void TQC::StopProcessBtnClick() { running = false; }
