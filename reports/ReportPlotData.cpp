/*
 * Holds the lists behind one plot and keeps their sizes in step. A derived Build first names its
 * series with AddSeries, then calls Allocate, which sizes the lists to match, and then fills in
 * values and statuses.
 */
#include "reports/ReportPlotData.h"

#include <algorithm>

namespace App {

ReportPlotData::ReportPlotData(const Domain::ShotEventsUsed& shots) : shot_events(shots) { ResetOptions(); }

ReportPlotData::~ReportPlotData() { Clear(); }

void ReportPlotData::ResetOptions() {
    event_series_number = 0;
    data_reserved1 = 0;
    max_x_gap = 0.0;
    use_alt_format = false;
    data_reserved2 = 1;
    source_number = 0;
}

void ReportPlotData::AddSeries(std::int32_t seriesNumber, const std::string& name, bool ownStatus) {
    series.push_back(ReportPlotSeriesData{seriesNumber, name, ownStatus, {}});
}

// Clears first, so children have to be added after this call. Negative counts are taken as 0.
// Statuses start at 0, which the CSV rows show as empty cells until Build sets them.
void ReportPlotData::Allocate(std::int32_t seriesCount, std::int32_t pointCount, bool extra) {
    Clear();
    const std::size_t s = seriesCount > 0 ? static_cast<std::size_t>(seriesCount) : 0;
    const std::size_t n = pointCount > 0 ? static_cast<std::size_t>(pointCount) : 0;
    x_values.assign(n, 0.0);
    point_status.assign(n, 0);
    if (series.size() > s) series.resize(s);
    // A data source that allocates more series than it added would leave values without a series.
    y_values.assign(std::min(s, series.size()), std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < y_values.size(); ++i)
        if (series[i].own_status) series[i].status.assign(n, 0);
    if (extra) {
        extra_values1.assign(n, 0.0);
        extra_values2.assign(n, 0.0);
    }
}

void ReportPlotData::Clear() {
    x_values.clear();
    point_status.clear();
    for (ReportPlotSeriesData& s : series) s.Clear();
    y_values.clear();
    extra_values1.clear();
    extra_values2.clear();
    DeleteChildren();
}

// Falls back to the plot's status when series i has none of its own at j, and to 0 beyond both
// lists.
std::int32_t ReportPlotData::StatusOf(std::size_t i, std::size_t j) const {
    if (i < series.size() && series[i].own_status && j < series[i].status.size()) return series[i].status[j];
    return j < point_status.size() ? point_status[j] : 0;
}

}  // namespace App
