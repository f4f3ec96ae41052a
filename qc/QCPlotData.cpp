/*
 * Turns stored QC results into plot rows, either point by point for each line or as trends with
 * one point per line. Lines and results are matched by index, and the shorter list bounds the
 * loops. Both trends pass over the results twice: the first pass creates a plot for each new key,
 * FrameTrend then sizes the plots to the number of lines, and the second pass fills the slot of
 * each line. A slot that no result fills keeps NoValue, so a line missing an item leaves a gap and
 * does not shift the lines after it.
 */
#include "qc/QCPlotData.h"

#include "domain/QCVocabulary.h"
#include "domain/SPSLineData.h"
#include "qc/QCParms.h"

#include <algorithm>
#include <map>
#include <utility>

namespace QC {

namespace {

constexpr double NoValue = Domain::SPS::NoValue;

// Files without sequence numbers give every line 0; a trend by sequence would label them all "0".
bool AnySequence(const std::vector<qc_line_struct>& lines) {
    // One line with a sequence above 0 is enough; an empty list counts as having none.
    return std::any_of(lines.begin(), lines.end(), [](const qc_line_struct& line) { return line.seq > 0; });
}

bool IsStationItem(std::int32_t qcType) { return qcType == ItemKilledStations || qcType == ItemMissedStations; }

std::vector<QCPlotSpec> SpecsOf(const qc_series_struct& series) {
    std::vector<QCPlotSpec> specs;
    specs.reserve(series.specs.size());
    for (const App::sps_qc_spec_struct& spec : series.specs) specs.push_back({spec.Min, spec.Max});
    return specs;
}

}  // namespace

bool BuildQCPlot(const std::vector<qc_line_struct>& lines, const std::vector<std::vector<qc_results_struct>>& results,
                 QCPlotSet& out) {
    // Starts from a fresh set, so nothing of an earlier plot remains. When false is returned the
    // set holds no plots, though its series names are filled.
    out = QCPlotSet{};
    out.SeriesNames = {"Value"};
    out.DescribePoints = true;
    const std::size_t lineCount = std::min(lines.size(), results.size());
    std::size_t largest = 0;
    for (std::size_t l = 0; l < lineCount; ++l) {
        const qc_line_struct& line = lines[l];
        for (const qc_results_struct& result : results[l]) {
            // All series of a result share its point indexes, so their plots have the same length
            // and labels.
            const std::size_t n = result.point_indexes.size();
            for (const qc_series_struct& series : result.series) {
                QCPlotRow plot;
                plot.Name = Domain::QCSeriesPlotTitle(result, line, series);
                plot.Kind = IsStationItem(result.qc_type) ? PlotKindStationCount : PlotKindStatistics;
                plot.FrameOnly = result.qc_type == ItemKilledStations;
                plot.Specs = SpecsOf(series);
                plot.X.resize(n);
                // Filled with NoValue first, so a series with fewer values than the result has
                // points ends in a gap: 5 indexes and 3 values give values at 0 to 2 and
                // PointNoValue at 3 and 4.
                plot.Values.assign(1, std::vector<double>(n, NoValue));
                plot.States.assign(n, PointNoValue);
                plot.Labels.resize(n);
                for (std::size_t j = 0; j < n; ++j) {
                    // The x value is the position within the result, not the point number; the
                    // label carries the number.
                    plot.X[j] = static_cast<double>(j);
                    if (j < series.values.size()) plot.Values[0][j] = series.values[j];
                    if (plot.Values[0][j] != NoValue) plot.States[j] = PointHasValue;
                    // The index is a position in the line's stored points, so the line must be the
                    // one the result was made from.
                    const std::int32_t k = result.point_indexes[j];
                    // A position outside the stored points (a database of another version) gets
                    // an empty label.
                    if (k >= 0 && static_cast<std::size_t>(k) < line.points.size()) {
                        const sps_qc_point_struct& point = line.points[static_cast<std::size_t>(k)];
                        plot.Labels[j] = shot_summary_struct(static_cast<std::int32_t>(point.point_num),
                                                             static_cast<double>(j), point.point_index, point.code);
                    } else {
                        plot.Labels[j] = shot_summary_struct(0, static_cast<double>(j));
                    }
                }
                // The longest plot sets the common x axis: results of 120 and 80 points give 119.
                // The test for 0 is needed because n is unsigned and n - 1 would wrap to a huge
                // value.
                if (n > 0) largest = std::max(largest, n - 1);
                out.Plots.push_back(std::move(plot));
            }
        }
    }
    if (out.Plots.empty()) return false;
    out.XEnd = static_cast<double>(largest);
    out.Title = lines.size() < 2 && !lines.empty() ? "ROV OR - Line " + lines.front().name : "ROV OR - multiple lines";
    return true;
}

// The lines are held by reference and must outlive the trend, unchanged in order and number, since
// results are matched to them by index. The results are taken over.
QCTrend::QCTrend(std::int32_t sortOrder, const std::vector<qc_line_struct>& lines,
                 std::vector<std::vector<qc_results_struct>> results)
    : sortOrder_(sortOrder), lines_(lines), results_(std::move(results)) {}

// Must run after the last plot is added and before the first value is written: it reaches just the
// plots already in the set, and assign discards what they held.
void QCTrend::FrameTrend(QCPlotSet& out, std::size_t seriesCount) const {
    const std::size_t n = lines_.size();
    for (QCPlotRow& plot : out.Plots) {
        plot.X.resize(n);
        for (std::size_t i = 0; i < n; ++i) plot.X[i] = static_cast<double>(i);
        plot.Values.assign(seriesCount, std::vector<double>(n, NoValue));
        plot.States.assign(n, PointNoValue);
    }
    out.XEnd = n > 0 ? static_cast<double>(n - 1) : 0.0;
}

// The first pass fixes which plots exist, the second writes the statistics of each line into them.
// If two results of one line share an item index, the later one overwrites the earlier.
bool QCTrend::DataTrend(QCPlotSet& out) const {
    out = QCPlotSet{};
    out.Title = "ROV OR Data Trends";
    out.SeriesNames = {"Mean", "Min", "Max", "SD"};
    // Plots keyed by item index, one per series position, in the order first met.
    std::map<std::int32_t, std::vector<std::size_t>> plotsOfItem;
    const std::size_t lineCount = std::min(lines_.size(), results_.size());
    for (std::size_t l = 0; l < lineCount; ++l)
        for (const qc_results_struct& result : results_[l]) {
            // The first result that has series lays out the plots of its item, and their names,
            // kind and specs stay those of that line. A result without series is passed over, so
            // that a later line can still supply the layout.
            if (result.series.empty() || plotsOfItem.count(result.idx) != 0) continue;
            std::vector<std::size_t>& rows = plotsOfItem[result.idx];
            for (const qc_series_struct& series : result.series) {
                QCPlotRow plot;
                plot.Name = result.item_name + " - " + Domain::QCSeriesLabel(series);
                plot.Kind = IsStationItem(result.qc_type) ? PlotKindStationCount : PlotKindStatistics;
                plot.Specs = SpecsOf(series);
                rows.push_back(out.Plots.size());
                out.Plots.push_back(std::move(plot));
            }
        }
    if (out.Plots.empty()) return false;
    FrameTrend(out, 4);
    for (std::size_t l = 0; l < lineCount; ++l)
        for (const qc_results_struct& result : results_[l]) {
            const auto rows = plotsOfItem.find(result.idx);
            if (rows == plotsOfItem.end()) continue;
            // Bounded by the layout as well: if the first line gave 2 series and this one has 3,
            // the third has no plot and is left out.
            for (std::size_t s = 0; s < result.series.size() && s < rows->second.size(); ++s) {
                const qc_series_struct& series = result.series[s];
                QCPlotRow& plot = out.Plots[rows->second[s]];
                if (IsStationItem(result.qc_type)) {
                    // A station item has one count per line, so Mean, Min and Max all take it and
                    // SD is 0: 4 stations give 4, 4, 4 and 0.
                    const double count = series.num_missed;
                    plot.Values[0][l] = count;
                    plot.Values[1][l] = count;
                    plot.Values[2][l] = count;
                    plot.Values[3][l] = 0.0;
                } else {
                    plot.Values[0][l] = series.stats.Mean;
                    plot.Values[1][l] = series.stats.Min;
                    plot.Values[2][l] = series.stats.Max;
                    plot.Values[3][l] = series.stats.StdDev;
                }
                // The state depends on the stored mean for station items too, although their
                // plotted value is the count.
                plot.States[l] = series.stats.Mean != NoValue ? PointHasValue : PointNoValue;
            }
        }
    const bool sequenced = AnySequence(lines_);
    out.XAxisLabel = sortOrder_ == 0 && sequenced ? "Seq" : "Line";
    out.Plots.front().Labels.reserve(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const qc_line_struct& line = lines_[i];
        // Lines of type R are labelled by number even in a sequenced list. A line of another type
        // with number 1042 and sequence 7 gets 7, or 1042 under sort order 3.
        const bool byNumber = sortOrder_ == 3 || line.type == 'R' || !sequenced;
        const std::int32_t label = byNumber ? static_cast<std::int32_t>(line.number) : line.seq;
        for (QCPlotRow& plot : out.Plots) plot.Labels.emplace_back(label, static_cast<double>(i));
    }
    return true;
}

// Plots are keyed by the composed name, not by item index, so tests with the same item, series and
// test names share one plot across lines. Within one line the last of them sets the value.
bool QCTrend::TestTrend(std::int32_t trendSetting, QCPlotSet& out) const {
    out = QCPlotSet{};
    out.Title = "ROV OR Test Trends";
    out.SeriesNames = {"Result"};
    std::map<std::string, std::size_t> plotOfName;
    const std::size_t lineCount = std::min(lines_.size(), results_.size());
    // Both passes must build the key here; a name composed differently in the second pass would
    // not be found.
    auto testName = [](const qc_results_struct& result, std::size_t s, const qc_test_result_struct& test) {
        return result.item_name + " - " + result.series[s].name + " - " + test.name;
    };
    for (std::size_t l = 0; l < lineCount; ++l)
        for (const qc_results_struct& result : results_[l])
            for (std::size_t s = 0; s < result.series.size() && s < result.test_results.size(); ++s)
                for (const qc_test_result_struct& test : result.test_results[s].tests) {
                    const std::string name = testName(result, s, test);
                    if (plotOfName.count(name) != 0) continue;
                    plotOfName.emplace(name, out.Plots.size());
                    QCPlotRow plot;
                    plot.Name = name;
                    plot.Kind = PlotKindPassFail;
                    plot.FrameOnly = true;
                    out.Plots.push_back(std::move(plot));
                }
    if (out.Plots.empty()) return false;
    FrameTrend(out, 1);
    for (std::size_t l = 0; l < lineCount; ++l)
        for (const qc_results_struct& result : results_[l])
            for (std::size_t s = 0; s < result.series.size() && s < result.test_results.size(); ++s)
                for (const qc_test_result_struct& test : result.test_results[s].tests) {
                    // The lookup cannot fail, because the first pass walked the same loops and
                    // registered each name.
                    QCPlotRow& plot = out.Plots[plotOfName.at(testName(result, s, test))];
                    // The test's own outcome: INVALID and the two window outcomes are no pass.
                    plot.Values[0][l] = test.result == TestPass ? 1.0 : 0.0;
                    plot.States[l] = PointHasValue;
                }
    // Here the trend setting decides, not sortOrder_, and the same flag picks both the axis title
    // and the labels, so the two agree.
    const bool bySequence = trendSetting == 0 && AnySequence(lines_);
    out.XAxisLabel = bySequence ? "Seq" : "Line";
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const qc_line_struct& line = lines_[i];
        const std::int32_t label = bySequence ? line.seq : static_cast<std::int32_t>(line.number);
        for (QCPlotRow& plot : out.Plots) plot.Labels.emplace_back(label, static_cast<double>(i));
    }
    return true;
}

}  // namespace QC
