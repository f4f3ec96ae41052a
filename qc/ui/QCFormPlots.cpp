// The QC window's plots: the selected lines' stored results as time series, and the data and test
// trends over the lines in the category's trend sort order.
#include "qc/ui/QCForm.h"

#include "domain/SPSReadHooks.h"
#include "gui/EscapeStop.h"
#include "gui/MessageBoxes.h"
#include "plot/MultiplotParms.h"
#include "plot/MultiplotRecords.h"
#include "project/ProjectParms.h"
#include "qc/QCPlotData.h"
#include "qc/QCStoredResults.h"
#include "qc/SPSListRows.h"
#include "qc/ui/QCFormParts.h"
#include "qc/ui/TSPSList.h"

#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <cstdint>

using QCFormParts::CategoryParms;
using QCFormParts::ProjectFolder;

namespace {

// The read of the stored results line by line in the status, ended by Stop Process or Esc as a run is.
class GatherProgress final : public Domain::SPS::IReadProgress {
public:
    explicit GatherProgress(TQC& form) : form_(form) {}
    bool Progress(std::int64_t done, std::int64_t total) override {
        form_.StatusLabel->setText(QString("Reading the stored results of line %1 of %2").arg(done + 1).arg(total));
        QApplication::processEvents();
        return form_.running;
    }

private:
    TQC& form_;
};

}  // namespace

// Turns a plot set into the record the viewer takes: the builder collects the plots, Build makes
// the record, and the per-plot extras and axis settings are filled in afterwards. Whoever ends up
// with the record must release its arrays.
void TQC::ShowPlotSet(const QC::QCPlotSet& set) {
    MultiplotParmsBuilder builder(set.Title, set.SeriesNames);
    for (std::size_t p = 0; p < set.Plots.size(); ++p) {
        const QC::QCPlotRow& row = set.Plots[p];
        // Pass/fail and station-count rows are drawn as bars; other kinds become lines.
        const std::int32_t type = row.Kind == QC::PlotKindPassFail   ? PLOT_TYPE_PASS_FAIL_BARS
                                  : row.Kind == QC::PlotKindStationCount ? PLOT_TYPE_VALUE_BARS
                                                                         : PLOT_TYPE_LINE;
        builder.AddPlot(row.Name, row.X, row.Values, row.States, type);
        std::vector<PlotSpec> specs;
        for (const QC::QCPlotSpec& spec : row.Specs) specs.push_back({spec.Lower, spec.Upper});
        // The limits are attached by plot number, so p must match the order of the AddPlot calls.
        builder.SetSpecLimits(static_cast<std::int32_t>(p), std::move(specs));
    }
    multiplot_parms_struct parms = builder.Build();
    // This array belongs to the record and goes with it, to the viewer or to FreeMultiplotArrays
    // below.
    parms.FrameOnly = AllocateMultiplotArray<bool>(set.Plots.size());
    for (std::size_t p = 0; p < set.Plots.size(); ++p) {
        parms.FrameOnly[p] = set.Plots[p].FrameOnly;
        parms.ShotSummaries.push_back(set.Plots[p].Labels);
    }
    parms.XEnd = set.XEnd;
    parms.XReadoutLabel = set.XAxisLabel;
    parms.ShowShotDescription = set.DescribePoints;
    // At most four plots are in view at first: a set of 6 gives 4, a set of 2 gives 2.
    parms.NumVizPlots = std::min<std::int32_t>(4, static_cast<std::int32_t>(set.Plots.size()));
    parms.MirrorNominal = true;
    parms.SettingsFile = MultiplotParms::StandardSettingsPath();
    parms.AttributeFile = MultiplotParms::StandardAttributePath();
    parms.ExportFolder = ProjectFolder();
    if (plotOpener_) {
        plotOpener_(parms);
    } else {
        // Without an opener nobody takes over the arrays, so they are released here.
        FreeMultiplotArrays(parms);
        Gui::ShowInformationMessage("The plot viewer is not available");
    }
}

// Reads the stored results of the selected lines and returns true when they can be plotted.
// Stopped, empty and mismatched reads are reported here, so callers just return on false.
bool TQC::GatherSelected(bool withTests, QC::GatheredResults& gathered) {
    QC::GatherStatus status;
    std::vector<const Domain::SPS::TLineData*> chosen;
    for (const QC::SPSListItem* row : line_list->SelectedRows()) chosen.push_back(row->Row.line);
    // Kept because the progress text overwrites it. It is put back after a read that ran to its
    // end, while a stopped read leaves its own count in the status.
    const QString shown = StatusLabel->text();
    {
        SetProcessControls controls(*this);
        // Must be set before the read starts, or the first Progress call would end it.
        running = true;
        const Gui::EscapeStop escape([this] { StopProcessBtnClick(); });
        GatherProgress progress(*this);
        try {
            status = QC::GatherStoredResults(ProjectFolder(), chosen, true, withTests, gathered, &progress);
        } catch (...) {
            // The guard restores the controls but not this flag. Left true, it would make
            // RunBtnClick and CleanDatabaseClick refuse to work after the exception.
            running = false;
            throw;
        }
        running = false;
    }
    if (status == QC::GatherStatus::Stopped) {
        StatusLabel->setText(QString("%1 of %2 lines read (stopped)").arg(gathered.Lines.size()).arg(chosen.size()));
        return false;
    }
    StatusLabel->setText(shown);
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

// Plots without the test results. Results may be read and still yield no plot, hence the second
// message.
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

// With fewer than three lines selected the whole list is taken. The steps then depend on their
// order: failed lines leave the selection, the list is sorted, stale results are removed, and then
// the results are read.
void TQC::TrendBtnClick(bool testTrend) {
    if (line_list->SelectedRows().size() < 3) line_list->SelectAllClick();
    // Lines whose processing failed have nothing to trend: every selected one is dropped.
    const std::vector<const QC::SPSListItem*> rows = line_list->Rows();
    // The index is a row number in the list as it stands now, so this has to be done before the
    // sort below can move the rows.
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
    // The trend's key is the order in effect, while Trend_Sort is the configured one; they can
    // differ when the user declines the sort.
    const bool built = testTrend ? trend.TestTrend(qc ? qc->Trend_Sort : 0, set) : trend.DataTrend(set);
    if (!built) {
        Gui::ShowErrorMessage("Insufficient data to plot");
        return;
    }
    ShowPlotSet(set);
}

// Returns the sort key that applies to the list afterwards. If no sort is needed, or the user says
// no, the list stays as it is and the decision's own key is returned. With ask false a needed sort
// is done without the question.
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
