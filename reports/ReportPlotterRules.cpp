/*
 * Turns data statistics and pixel sizes into the numbers a plot is drawn with. The functions keep
 * no state, so each result depends on its arguments alone. UsableSeriesStats yields the statistics
 * that SeriesRangeOf and MakeScatterRanges take. The y range gathered over the series goes through
 * FinishYRange before MakePlotFormats derives decimals from it, since a flat range has no useful
 * span.
 */
#include "reports/ReportPlotterRules.h"

#include <algorithm>
#include <cmath>

#include "app/MathUtils.h"
#include "app/SeriesStats.h"
#include "reports/ReportPlotData.h"

namespace App {

namespace {
std::string Pattern(int decimals) { return "%." + std::to_string(decimals) + "lf"; }
}  // namespace

PlotFormats MakePlotFormats(double yMin, double yMax) {
    double span = yMax - yMin;
    // This also catches a reversed range, so the logarithm below gets a positive argument.
    if (span < 1e-9) span = 1;
    // Truncation goes towards zero: span 0.2 gives log10(0.04) = -1.4, r = -1, so two axis
    // decimals and one for the legend; span 2 gives r = 0 and one each.
    const int r = static_cast<int>(std::trunc(std::log10(span / 5)));
    PlotFormats formats;
    formats.axis_decimals = r < 0 ? 1 - r : 1;
    formats.legend_decimals = r < 0 ? -r : 1;
    formats.axis = Pattern(formats.axis_decimals);
    formats.legend = Pattern(formats.legend_decimals);
    return formats;
}

std::pair<double, double> SeriesRangeOf(const plot_y_scale_struct& scale, const SeriesStatValues& stats) {
    switch (scale.mode) {
    case 1: return {scale.minimum, scale.maximum};
    case 2: return {stats.Mean - scale.half_range, stats.Mean + scale.half_range};
    case 3: return {scale.centre - scale.half_range, scale.centre + scale.half_range};
    // Without data the pair is 0, 0; if no series widens it, FinishYRange makes it -1..1.
    default: return stats.HasData ? std::pair{stats.Min, stats.Max} : std::pair{0.0, 0.0};
    }
}

void FinishYRange(double& yMin, double& yMax, std::int32_t plotMode) {
    if (plotMode == MODE_BARS_UNIT) {
        yMin = 0;
        yMax = 1;
        return;
    }
    // Zero needs its own case because a tenth of it widens nothing.
    if (yMin == 0 && yMax == 0) {
        yMin = -1;
        yMax = 1;
    } else if (yMin == yMax) {
        // The magnitude is used so that negative values widen outwards too: -20 becomes -22..-18.
        yMax += std::fabs(yMax) / 10;
        yMin -= std::fabs(yMin) / 10;
    }
}

std::vector<DevicePoint> ReduceToDeviceColumns(const std::vector<DevicePoint>& points) {
    std::vector<DevicePoint> kept;
    kept.reserve(std::min<std::size_t>(points.size(), 4096));
    for (std::size_t start = 0; start < points.size();) {
        std::size_t end = start + 1;
        std::size_t low = start, high = start;
        // Only neighbouring vertices form a run; a line that comes back to a column later starts a
        // new one.
        while (end < points.size() && points[end].x == points[start].x) {
            if (points[end].y < points[low].y) low = end;
            if (points[end].y > points[high].y) high = end;
            ++end;
        }
        // Sorting the two extremes by index keeps the drawing order: for y = 5, 9, 2, 6 the
        // indices are 0, 1, 2, 3.
        std::size_t chosen[4] = {start, std::min(low, high), std::max(low, high), end - 1};
        // One vertex may fill several roles, so repeats of the last kept point are dropped; a run
        // of one leaves one point.
        for (std::size_t c : chosen)
            if (kept.empty() || !(kept.back() == points[c])) kept.push_back(points[c]);
        start = end;
    }
    return kept;
}

int XTickCount(double plotWidthPixels, double ppi, bool scatter) {
    const double perInch = scatter ? 1.0 : 2.0;
    return std::max(2, static_cast<int>(Utils::RoundTo(perInch * plotWidthPixels / ppi, 0)));
}

int YTickCount(double plotHeightPixels, double ppi, bool scatter, int xTicks) {
    if (scatter) return std::max(2, xTicks);
    return std::max(2, static_cast<int>(Utils::RoundTo(plotHeightPixels / ppi, 0)));
}

// With usable values at both ends, statuses usable, 0, usable bridge at j = 2; a second missing
// point in between gives Start instead.
LineStep LineStepAt(std::size_t j, const std::vector<std::int32_t>& status, const std::vector<double>& values) {
    if (j == 0 || j >= status.size() || j >= values.size()) return LineStep::None;
    const bool here = status[j] == STATUS_USABLE && values[j] != NO_VALUE;
    if (status[j - 1] == STATUS_USABLE && here && values[j - 1] != NO_VALUE) return LineStep::Join;
    // A single missing point of status 0 is bridged from the point before it.
    if (j >= 2 && status[j - 1] == 0 && status[j - 2] == STATUS_USABLE && here && values[j - 2] != NO_VALUE)
        return LineStep::Bridge;
    return status[j] == STATUS_USABLE ? LineStep::Start : LineStep::None;
}

int BarWidth(const std::vector<int>& columns) {
    if (columns.empty()) return 0;
    // One column would make the divisor below zero.
    if (columns.size() < 2) return 5;
    // Both divisions are integer: five columns from 0 to 100 give 100 / 4 = 25, then 12.
    const int width = (std::abs(columns.back() - columns.front()) / static_cast<int>(columns.size() - 1)) / 2;
    return width < 6 ? 5 : width;
}

SeriesStatValues UsableSeriesStats(const ReportPlotData& data, std::size_t i, bool everyPoint) {
    Utils::SeriesStatsAdvanced stats;
    if (i < data.y_values.size()) {
        const std::vector<double>& values = data.y_values[i];
        for (std::size_t j = 0; j < values.size(); ++j)
            if (values[j] != NO_VALUE && (everyPoint || data.StatusOf(i, j) > 2)) stats.Add(values[j]);
    }
    return stats.GetValues(true);
}

ScatterRanges MakeScatterRanges(const SeriesStatValues& across, const SeriesStatValues& up, bool compare) {
    ScatterRanges r;
    if (compare) {
        const double f = 1.05 * std::max({std::fabs(across.Min), std::fabs(across.Max), std::fabs(up.Min),
                                          std::fabs(up.Max)});
        r = {-f, f, -f, f};
        return r;
    }
    r = {across.Min, across.Max, up.Min, up.Max};
    const double spanX = r.x_max - r.x_min, spanY = r.y_max - r.y_min;
    // Equal spans on both axes: x 0..10 and y 0..4 make y -3..7, and the margin of 0.5 then gives
    // -0.5..10.5 and -3.5..7.5.
    const double longer = std::max(spanX, spanY);
    auto widen = [longer](double& low, double& high) {
        const double centre = (low + high) / 2;
        low = centre - longer / 2;
        high = centre + longer / 2;
    };
    if (spanX < longer) widen(r.x_min, r.x_max);
    if (spanY < longer) widen(r.y_min, r.y_max);
    r.x_min -= 0.05 * longer;
    r.x_max += 0.05 * longer;
    r.y_min -= 0.05 * longer;
    r.y_max += 0.05 * longer;
    return r;
}

}  // namespace App
