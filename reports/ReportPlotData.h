#pragma once
// The numbers one report plot draws and writes: the line's shots, one horizontal position and status
// per point, one value list per series. A derived data source fills them in Build.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "domain/ShotEvents.h"
#include "reports/ReportPlotDefinitions.h"

namespace App {

// Point status codes.
inline constexpr std::int32_t STATUS_USABLE = 3;

struct ReportPlotSeriesData {
    std::int32_t series_number = 0;
    std::string name;
    // The series has point statuses of its own (used for drawing; the CSV takes the plot's).
    bool own_status = false;
    std::vector<std::int32_t> status;

    void Clear() { status.clear(); }
};

class ReportPlotData {
public:
    explicit ReportPlotData(const Domain::ShotEventsUsed& shots);
    virtual ~ReportPlotData();
    ReportPlotData(const ReportPlotData&) = delete;
    ReportPlotData& operator=(const ReportPlotData&) = delete;

    // Fills the data; true when the plot has something to show.
    virtual bool Build() = 0;

    void ResetOptions();
    void AddSeries(std::int32_t seriesNumber, const std::string& name, bool ownStatus);
    // Sizes every list for s series of n points (new entries 0); series beyond s are dropped.
    void Allocate(std::int32_t seriesCount, std::int32_t pointCount, bool extra);
    // Empties every value and status list and deletes the children; the series stay.
    void Clear();
    void DeleteChildren() { children.clear(); }
    std::int32_t SeriesCount() const { return static_cast<std::int32_t>(series.size()); }
    std::int32_t PointCount() const { return static_cast<std::int32_t>(x_values.size()); }
    // The status the drawing of series i uses at point j.
    std::int32_t StatusOf(std::size_t i, std::size_t j) const;

    Domain::ShotEventsUsed shot_events;
    std::vector<double> x_values;
    std::vector<std::int32_t> point_status;
    std::vector<std::vector<double>> y_values;
    std::vector<double> extra_values1, extra_values2;
    std::int32_t event_series_number = 0;
    std::int32_t data_reserved1 = 0;
    double max_x_gap = 0.0;
    bool use_alt_format = false;
    std::int32_t data_reserved2 = 1;
    std::int32_t source_number = 0;
    std::vector<ReportPlotSeriesData> series;
    std::vector<std::unique_ptr<ReportPlotData>> children;
};

class ReportPlotDataFactory {
public:
    virtual ~ReportPlotDataFactory() = default;
    // A data object for the plot; the factory may change the plot's parameters (kind, caption,
    // series, spec limits).
    virtual std::unique_ptr<ReportPlotData> Create(PlotReportParms& parms, const Domain::ShotEventsUsed& shots) = 0;
};

}  // namespace App
