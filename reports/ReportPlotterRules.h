#pragma once
// The decisions of the report plotter that need no canvas: number formats, axis ranges, tick
// counts, which points a line joins, bar widths and scatter ranges.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/Definitions.h"
#include "reports/ReportPlotDefinitions.h"

namespace App {

class ReportPlotData;

struct DevicePoint {
    int x = 0, y = 0;
    bool operator==(const DevicePoint&) const = default;
};
// A polyline's vertices as the device can show them: of each run of vertices in one device column
// only the first, the lowest, the highest and the last stay, in their order, so every spike and the
// joins to the next column are kept.
std::vector<DevicePoint> ReduceToDeviceColumns(const std::vector<DevicePoint>& points);

struct PlotFormats {
    int axis_decimals = 1;
    int legend_decimals = 1;
    std::string axis;    // "%.Nlf"
    std::string legend;
    std::string fine = "%.6lf";
};

// From the y span: r = log10(span / 5) truncated; the axis takes 1 - r decimals and the legend -r
// for negative r, one decimal each otherwise. A span below 1e-9 counts as 1.
PlotFormats MakePlotFormats(double yMin, double yMax);
// The two values a series adds to the running y range by the scale mode.
std::pair<double, double> SeriesRangeOf(const plot_y_scale_struct& scale, const SeriesStatValues& stats);
// The final y range: 0..1 for unit bars, -1..1 for an all-zero range, widened by a tenth when flat.
void FinishYRange(double& yMin, double& yMax, std::int32_t plotMode);
// Ticks across (two per inch, one for scatter plots) and up (one per inch; scatter plots take the
// across count); at least 2.
int XTickCount(double plotWidthPixels, double ppi, bool scatter);
int YTickCount(double plotHeightPixels, double ppi, bool scatter, int xTicks);

// How a line plot reaches point j (j >= 1) of a series.
enum class LineStep { Join, Bridge, Start, None };
// status/values: of points j-2 (absent for j = 1), j-1 and j.
LineStep LineStepAt(std::size_t j, const std::vector<std::int32_t>& status, const std::vector<double>& values);

// Half the mean pixel distance of the points, 5 when that is below 6; 0 without points, 5 for one.
int BarWidth(const std::vector<int>& columns);

// Statistics of the usable values of series i: not the no-value marker, and of status above 2 (or
// every point of the event series of an event plot).
SeriesStatValues UsableSeriesStats(const ReportPlotData& data, std::size_t i, bool everyPoint);

struct ScatterRanges {
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};
// With a compare, both axes run +-1.05 times the largest magnitude; otherwise the shorter span is
// widened to the longer about its centre and both grow by 5 % of it on each side.
ScatterRanges MakeScatterRanges(const SeriesStatValues& across, const SeriesStatValues& up, bool compare);

}  // namespace App
