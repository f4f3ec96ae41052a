#pragma once
// The QC window's plots and trends as plain data: which plots, their points, states, labels and
// spec limits, built from gathered stored results (QCStoredResults). The window turns a set into the
// multiplot viewer's record. Nothing is recomputed: every value is a stored value, statistic or test
// result.
#include "domain/QCRecords.h"
#include "domain/SharedRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QC {

enum : std::int32_t { PlotKindStatistics = 0, PlotKindStationCount = 1, PlotKindPassFail = 2 };
enum : std::int32_t { PointNoValue = 2, PointHasValue = 3 };

struct QCPlotSpec {
    double Lower = 0.0;
    double Upper = 0.0;
};

struct QCPlotRow {
    std::string Name;
    std::int32_t Kind = PlotKindStatistics;
    // The value axis is drawn as a frame only.
    bool FrameOnly = false;
    std::vector<QCPlotSpec> Specs;
    std::vector<double> X;
    // Per series, one value per point.
    std::vector<std::vector<double>> Values;
    std::vector<std::int32_t> States;
    std::vector<shot_summary_struct> Labels;
};

struct QCPlotSet {
    std::string Title;
    std::vector<std::string> SeriesNames;
    std::vector<QCPlotRow> Plots;
    double XEnd = 0.0;
    std::string XAxisLabel;
    // The point read-out shows the label's description, not the bare shot number.
    bool DescribePoints = false;
};

// One plot per series of every result of every line, in that order. False when there is no series.
bool BuildQCPlot(const std::vector<qc_line_struct>& lines, const std::vector<std::vector<qc_results_struct>>& results,
                 QCPlotSet& out);

// One point per line, in the given order.
class QCTrend {
public:
    // sortOrder: the list's key (0 sequence, 1 first shot, 3 line number).
    QCTrend(std::int32_t sortOrder, const std::vector<qc_line_struct>& lines,
            std::vector<std::vector<qc_results_struct>> results);

    // Mean, Min, Max and SD of every series of every item, keyed by item index and series position.
    // False when no line has a result with series.
    bool DataTrend(QCPlotSet& out) const;
    // Per test of every series one plot of the test's own outcome: 1 PASS, 0 anything else.
    // trendSetting is the category's trend sort setting, which names the x axis. False without tests.
    bool TestTrend(std::int32_t trendSetting, QCPlotSet& out) const;

private:
    void FrameTrend(QCPlotSet& out, std::size_t seriesCount) const;

    std::int32_t sortOrder_;
    const std::vector<qc_line_struct>& lines_;
    std::vector<std::vector<qc_results_struct>> results_;
};

}  // namespace QC
