/*
 * Works out what one plot shows before anything is painted: per-series statistics, the
 * world-to-pixel scale, number formats and the arrays to plot. Drawing and statistics read through
 * values and status, which point at the row's own arrays, at the differences from a comparison
 * plot, or at a derived series computed from either of those. The last two live in vectors of this
 * object, so the pointers must be set anew whenever the vectors are cleared. ComputeRangeStats has
 * to run before ComputeScale, which may take its y limits from seriesStats, and the number formats
 * follow from the finished scale. Prepare redoes the means, scale, formats and axes in that order
 * but not the ranges, which must already be there.
 */
#include "plot/SinglePlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/MathUtils.h"
#include "app/SeriesStats.h"
#include "gui/canvas/GraphicsUtils.h"
#include "plot/MultiplotColours.h"
#include "plot/PlotLineAggregator.h"

// The blend fraction is overlayNumber / overlayCount: with four overlays the plot's own number 0
// gives 0, overlay 2 gives 0.5 and overlay 4 gives 1. Without overlays the division is skipped.
Gui::Colour OverlayColour(int overlayNumber, int overlayCount) {
    if (overlayCount <= 0) return MultiplotColours::RED;
    return Gui::BlendColour(MultiplotColours::RED, MultiplotColours::GREEN,
                            static_cast<float>(overlayNumber) / static_cast<float>(overlayCount));
}

// The first call only measures, the second writes. The format must hold exactly one conversion and
// it must take a double, since nothing checks it against the argument. An encoding error or an
// empty result gives an empty string.
std::string FormatValue(const std::string& format, double value) {
    const int n = std::snprintf(nullptr, 0, format.c_str(), value);
    if (n <= 0) return std::string();
    std::string text(static_cast<std::size_t>(n), '\0');
    // The extra byte is for the terminator, which lands on the one std::string already keeps
    // behind its last character.
    std::snprintf(text.data(), text.size() + 1, format.c_str(), value);
    return text;
}

SinglePlot::SinglePlot(MultiplotViewState& viewState, single_plot_parms_struct* plotParms)
    : view(viewState), parms(plotParms) {}

SinglePlot::~SinglePlot() = default;

// Only pointers are kept, so the caller's arrays must outlive their use here. Because values and
// status go back to the row's own arrays, a derived or comparison view has to be applied again
// afterwards.
void SinglePlot::SetData(double* xs, double** ys, std::int32_t* statuses, int points) {
    xOriginal = x = xs;
    valuesOriginal = ys;
    values = ys;
    statusOriginal = status = statuses;
    pointCount = points;
}

// A negative count becomes zero; cast directly to size_t it would ask for an enormous vector.
void SinglePlot::ResizeSeriesStats(int n) { seriesStats.resize(static_cast<std::size_t>(std::max(n, 0))); }

// The visible means come before the scale because one ScaleBy mode centres the y range on a mean.
// In a zoomed plot they in turn read scale.xMin and scale.xMax, which ComputeScale leaves alone
// while xZoomed is set.
void SinglePlot::Prepare() {
    for (std::int32_t s : parms->Attributes.ShownSeries)
        if (s >= 0 && s < seriesCount) ComputeVisibleStats(s);
    ComputeScale();
    // On paper the value labels stand left of the plot inside its slot, not over the page's edge or
    // the plot beside it: the left margin grows to the widest label.
    if (printing && canvas_) {
        // The room depends on the y limits and plot height, so it can be measured only after the
        // first ComputeScale. The wider margin then changes plotWidth and xScale, which the second
        // call brings up to date; the y scale does not depend on the margin, so the measured
        // labels still hold.
        const int room = PrintedLabelRoom();
        if (room > scale.leftMargin) {
            scale.leftMargin = room;
            ComputeScale();
        }
    }
    ChooseValueFormats();
    DrawAxes();
}

void SinglePlot::ComputeAllRangeStats() {
    for (int s = 0; s < seriesCount; ++s) ComputeRangeStats(s);
}

// Returns inclusive indexes, (0, -1) for an empty row. The shift can push first past last or past
// the array, so callers must clamp. For example, a zoom onto points 10 to 20 gives 11 to 20 for
// ROC or Delta and 12 to 20 for Acc.
std::pair<int, int> SinglePlot::StatsRange(bool derivedShift) const {
    int first = 0;
    int last = pointCount - 1;
    if (xZoomed) {
        first = IndexNearX(scale.xMin);
        last = IndexNearX(scale.xMax);
        // The nearest indexes can come out in either order, while the loops over the range count
        // upwards.
        if (first > last) std::swap(first, last);
    }
    // The first points of these derived series have no predecessors and hold 0 with status 0. Left
    // in, they would count as excluded, or pull the mean of allPointsSeries towards zero.
    if (derivedShift) {
        if (derivedModes.ROC || derivedModes.Delta)
            first += 1;
        else if (derivedModes.Acc)
            first += 2;
    }
    return {first, last};
}

// Sets only Mean and StdDev and leaves Min and Max as ComputeRangeStats stored them, so it has to
// run after that method, which clears StdDev. excludedCount afterwards belongs to the series of
// the latest call.
void SinglePlot::ComputeVisibleStats(int series) {
    excludedCount = 0;
    if (series < 0 || static_cast<std::size_t>(series) >= seriesStats.size()) return;
    SeriesStatValues& stats = seriesStats[static_cast<std::size_t>(series)];
    stats.Mean = 0.0;
    stats.StdDev = 0.0;
    std::int32_t* excluded = view.ExcludedCounts ? view.ExcludedCounts + plotIndex : nullptr;
    if (pointCount <= 0) {
        if (excluded) *excluded = 0;
        return;
    }
    const auto [first, last] = StatsRange(true);
    const int begin = std::max(first, 0);
    const int end = std::min(last + 1, pointCount);
    const double* v = values[series];
    // For this one series the statuses are ignored and each point that has a value counts.
    const bool all = series == allPointsSeries;
    // Two passes, the spread about the mean of the first: this runs on every redraw of a row of
    // perhaps a million points, where a running update's division per point shows.
    double sum = 0.0;
    int count = 0;
    for (int i = begin; i < end; ++i) {
        if (all || status[i] >= POINT_STATUS_USED) {
            // A point without a value is neither averaged nor counted as excluded.
            if (v[i] == NO_VALUE) continue;
            sum += v[i];
            ++count;
        } else {
            ++excludedCount;
        }
    }
    if (count > 0) {
        const double mean = sum / count;
        double squares = 0.0;
        for (int i = begin; i < end; ++i)
            if ((all || status[i] >= POINT_STATUS_USED) && v[i] != NO_VALUE) squares += (v[i] - mean) * (v[i] - mean);
        stats.Mean = mean;
        // Divides by the count, not by the count less one: 2, 4 and 6 have mean 4, squares summing
        // to 8 and a deviation of sqrt(8 / 3), about 1.63.
        stats.StdDev = count > 1 ? std::sqrt(squares / count) : 0.0;
    }
    // The row's entry counts statuses above used over the whole row, zoomed or not, and only for
    // editSeries; other series write zero.
    if (excluded) {
        *excluded = 0;
        if (series == editSeries)
            *excluded = static_cast<std::int32_t>(std::count_if(status, status + pointCount,
                                                                [](std::int32_t s) { return s > POINT_STATUS_USED; }));
    }
}

// Replaces the whole entry of the series with one whose Min and Max can serve as y limits. The
// degenerate cases below widen the range so that it has a height: an all-zero series gets -1 to 1.
void SinglePlot::ComputeRangeStats(int series) {
    if (series < 0 || static_cast<std::size_t>(series) >= seriesStats.size()) return;
    Utils::SeriesStats acc;
    if (pointCount > 0) {
        const auto [first, last] = StatsRange(false);
        const double* v = values[series];
        for (int i = std::max(first, 0); i <= last && i < pointCount; ++i)
            // The statistics leave no-value points out: so must the range, or one stretches Fit.
            if ((series == allPointsSeries || status[i] >= POINT_STATUS_USED) && v[i] != NO_VALUE) acc.Add(v[i]);
    }
    SeriesStatValues stats = acc.GetValues();
    stats.HasData = false;
    stats.StdDev = 0.0;
    // Bars are drawn up from zero, so their range starts there; a largest value of zero would
    // leave no height and becomes one.
    if (plotType == PLOT_TYPE_VALUE_BARS || plotType == PLOT_TYPE_PASS_FAIL_BARS) {
        stats.Min = 0.0;
        if (stats.Max == 0.0) stats.Max = 1.0;
    } else if (stats.Min == 0.0 && stats.Max == 0.0) {
        stats.Min = -1.0;
        stats.Max = 1.0;
    } else if (stats.Min == stats.Max) {
        // A flat series gets one percent either side: 200 becomes 198 to 202. The absolute value
        // keeps Min below Max for negative levels too, so -200 becomes -202 to -198.
        const double m = stats.Max;
        stats.Max = m + std::fabs(m / 100.0);
        stats.Min = m - std::fabs(m / 100.0);
    }
    seriesStats[static_cast<std::size_t>(series)] = stats;
}

// Finds the first point at or past wx in the direction of xDirection, then steps back if the point
// before is strictly nearer. With x of 10, 20, 30, a wx of 14 gives index 0 and 15 gives index 1.
// Beyond the last point the last index is returned, and an empty row gives 0, which is then not a
// valid index.
int SinglePlot::IndexNearX(double wx) const {
    if (pointCount <= 0 || !x) return 0;
    int found = pointCount - 1;
    for (int i = 0; i < pointCount; ++i) {
        if (xDirection >= 0 ? x[i] >= wx : x[i] <= wx) {
            found = i;
            break;
        }
    }
    if (found > 0 && found < pointCount && std::fabs(x[found - 1] - wx) < std::fabs(x[found] - wx)) --found;
    return found;
}

QPoint SinglePlot::WorldToPixel(double wx, double wy) const { return Gui::WorldToPixel(scale, wx, wy); }

double SinglePlot::PixelToWorldX(double px) const { return Gui::PixelToWorldX(scale, px); }

void SinglePlot::MoveToWorld(Gui::Canvas& canvas, double wx, double wy) const {
    const QPoint p = WorldToPixel(wx, wy);
    canvas.MoveTo(p.x(), p.y());
}

void SinglePlot::LineToWorld(Gui::Canvas& canvas, double wx, double wy) const {
    const QPoint p = WorldToPixel(wx, wy);
    canvas.LineTo(p.x(), p.y());
}

// The edges count as inside: with a width of 400 and a right margin of 10, pixel 390 is inside and
// 391 is outside. The scale's offsets are not considered.
bool SinglePlot::IsOutsidePlotArea(int px, int py) const {
    return px < scale.leftMargin || px > width_ - scale.rightMargin || py < scale.topMargin ||
           py > height_ - scale.bottomMargin;
}

int SinglePlot::BarHalfWidth() const {
    // A single point has no neighbour to share the width with.
    if (pointCount < 2 || !x) return 5;
    const int last = WorldToPixel(x[pointCount - 1], 0.0).x();
    const int first = WorldToPixel(x[0], 0.0).x();
    // Half the average pixel distance between neighbours: 11 points over 400 pixels give 400 / 10
    // / 2 = 20. It needs a scale whose xScale is already set.
    const int w = (last - first) / (pointCount - 1) / 2;
    return std::max(w, 5);
}

// ScaleBy below seriesCount names one series; the four values from seriesCount on select the span
// of the shown series, fixed limits, mean plus or minus a range, and nominal plus or minus a
// range. With 4 series these are modes 4, 5, 6 and 7. With yFixed the present y limits stay and
// only the pixel factors are recomputed.
void SinglePlot::ComputeScale() {
    plot_scale_struct& s = scale;
    if (!xZoomed) {
        s.xMin = 0.0;
        s.xMax = s.xFullMax;
    }
    const int n = seriesCount;
    const int mode = parms->Attributes.ScaleBy;
    if (!yFixed) {
        s.yRangeValid = false;
        if (mode >= 0 && mode < n && static_cast<std::size_t>(mode) < seriesStats.size()) {
            s.yMax = seriesStats[static_cast<std::size_t>(mode)].Max;
            s.yMin = seriesStats[static_cast<std::size_t>(mode)].Min;
            s.yRangeValid = true;
        } else if (mode == n) {
            for (std::int32_t k : parms->Attributes.ShownSeries) {
                if (k < 0 || static_cast<std::size_t>(k) >= seriesStats.size()) continue;
                const SeriesStatValues& st = seriesStats[static_cast<std::size_t>(k)];
                // The first usable series sets the limits outright; taking the minimum and maximum
                // with the old ones would let a previous range leak in.
                if (!s.yRangeValid) {
                    s.yMin = st.Min;
                    s.yMax = st.Max;
                    s.yRangeValid = true;
                } else {
                    s.yMin = std::min(s.yMin, st.Min);
                    s.yMax = std::max(s.yMax, st.Max);
                }
            }
        } else if (mode == n + 1) {
            s.yMax = parms->Attributes.ScaleMax;
            s.yMin = parms->Attributes.ScaleMin;
            s.yRangeValid = true;
        } else if (mode == n + 2) {
            const int a = parms->ActiveSeries;
            const double mean = a >= 0 && static_cast<std::size_t>(a) < seriesStats.size()
                                    ? seriesStats[static_cast<std::size_t>(a)].Mean
                                    : 0.0;
            s.yMax = mean + parms->Attributes.MeanRange;
            s.yMin = mean - parms->Attributes.MeanRange;
            s.yRangeValid = true;
        } else if (mode == n + 3) {
            s.yMax = nominal + parms->Attributes.NominalRange;
            s.yMin = nominal - parms->Attributes.NominalRange;
            s.yRangeValid = true;
        }
    }
    xDirection = s.xMax - s.xMin > 0 ? 1 : -1;
    s.plotWidth = width_ - s.leftMargin - s.rightMargin;
    s.xScale = s.xMax != s.xMin ? s.plotWidth / (s.xMax - s.xMin) : 1.0;
    // Without a valid range the plot shows -1 to 1, and a flat one such as 5 to 5 opens to 4 to 6,
    // so the division for yScale below never meets a zero height.
    if (!s.yRangeValid) {
        s.yMax = 1.0;
        s.yMin = -1.0;
    } else if (std::fabs(s.yMax - s.yMin) < 1e-8) {
        s.yMax += 1.0;
        s.yMin -= 1.0;
    }
    s.plotHeight = height_ - s.topMargin - s.bottomMargin;
    s.yScale = s.plotHeight / (s.yMax - s.yMin);
    // Bars at the ends need space beyond their x. Subtracting two conversions cancels the offset
    // and leaves the world width of w pixels; half of it goes on either side, so 20 pixels at 4
    // pixels per unit add 2.5. While zoomed this is skipped: xMin and xMax are not reset then, and
    // the padding would grow with each call.
    if ((plotType == PLOT_TYPE_VALUE_BARS || plotType == PLOT_TYPE_PASS_FAIL_BARS) && !xZoomed) {
        const int w = BarHalfWidth();
        const double t = (PixelToWorldX(w) - PixelToWorldX(0)) / 2.0;
        s.xMin -= t;
        s.xMax += t;
        s.xScale = s.xMax != s.xMin ? s.plotWidth / (s.xMax - s.xMin) : 1.0;
    }
}

// Decimals shrink as the limits grow: a yMax of 5 gives 3, 250 gives 1, and 50000 gives 0, which
// fix raises to 1. yMax decides first, and yMin is looked at only when yMax is below one in size.
void SinglePlot::ChooseValueFormats() {
    const double yMax = scale.yMax;
    const double yMin = scale.yMin;
    int labels = 1;
    int valuesDecimals = 1;
    // For limits below one: 0.02 gives 3 + 1.7, rounded to 5 decimals on the labels and 7 on the
    // values.
    const auto small = [](double v) { return static_cast<int>(Utils::RoundTo(3.0 - std::log10(v), 0)); };
    if (!scale.yRangeValid || (yMax == 0.0 && yMin == 0.0)) {
        labels = valuesDecimals = 1;
    } else if (std::fabs(yMax) >= 1.0) {
        labels = valuesDecimals = static_cast<int>(4.0 - std::log10(std::fabs(yMax)));
    } else if (std::fabs(yMin) >= 1.0) {
        labels = valuesDecimals = static_cast<int>(4.0 - std::log10(std::fabs(yMin)));
    } else if (std::fabs(yMax) > 0.9) {
        // Just under one the values keep the label's 3 decimals; the next branch would give 0.95
        // two more.
        labels = valuesDecimals = 3;
    } else if (std::fabs(yMax) > 1e-10) {
        labels = small(std::fabs(yMax));
        valuesDecimals = labels + 2;
    } else if (std::fabs(yMin) > 1e-10) {
        labels = small(std::fabs(yMin));
        valuesDecimals = labels + 2;
    }
    const auto fix = [](int d) { return d <= 0 ? 1 : d; };
    labels = fix(labels);
    valuesDecimals = fix(valuesDecimals);
    if (parms->SixDecimals) labels = valuesDecimals = 6;
    yLabelFormat = "%." + std::to_string(labels) + "lf";
    valueFormat = "%." + std::to_string(valuesDecimals) + "lf";
}

// ---- derived and comparison series ----

double* const* SinglePlot::BaseValues() const {
    // The differences count as the base once they exist, which lets a derived mode work on top of
    // a comparison. Testing compareAllocated as well covers the time when comparePlot is set but
    // BuildComparison has not filled the arrays.
    return comparePlot != -1 && compareAllocated ? comparePointers.data() : valuesOriginal;
}

std::int32_t* SinglePlot::BaseStatus() const {
    return comparePlot != -1 && compareAllocated ? const_cast<std::int32_t*>(compareStatus.data()) : statusOriginal;
}

// At most one mode applies, the first in this order. With reset false and no mode on, values and
// status stay as the caller has just set them, which BuildComparison and ClearComparison rely on.
void SinglePlot::ApplyDerivedModes(bool reset) {
    if (derivedModes.ROC)
        ComputeRateOfChange();
    else if (derivedModes.Acc)
        ComputeAcceleration();
    else if (derivedModes.Delta)
        ComputeDelta();
    else if (derivedModes.PolyD)
        ComputePolynomialDelta();
    else if (reset)
        UseBaseArrays();
}

void SinglePlot::UseBaseArrays() {
    FreeDerivedArrays();
    values = BaseValues();
    status = BaseStatus();
}

// Does nothing while arrays exist, so a changed point or series count needs FreeDerivedArrays
// first; UseBaseArrays does that. The zero statuses mark as not used those points that a rule
// never reaches.
void SinglePlot::EnsureDerivedArrays() {
    if (pointCount <= 0 || derivedAllocated) return;
    derivedValues.assign(static_cast<std::size_t>(seriesCount), std::vector<double>(static_cast<std::size_t>(pointCount), 0.0));
    derivedPointers.clear();
    for (auto& v : derivedValues) derivedPointers.push_back(v.data());
    derivedStatus.assign(static_cast<std::size_t>(pointCount), 0);
    derivedAllocated = true;
}

void SinglePlot::FreeDerivedArrays() {
    derivedValues.clear();
    derivedPointers.clear();
    derivedStatus.clear();
    derivedAllocated = false;
}

// values and status may still point into these vectors, so the caller must set them again, as
// ClearComparison does.
void SinglePlot::FreeComparisonArrays() {
    compareValues.clear();
    comparePointers.clear();
    compareStatus.clear();
    compareAllocated = false;
}

namespace {

// Not used when any point it uses is not; an edited point marks the derived one as edited.
std::int32_t DerivedStatus(std::initializer_list<std::int32_t> statuses) {
    const std::int32_t low = std::min(statuses);
    return low == POINT_STATUS_USED ? std::max(statuses) : low;
}

// Two points at the same x give a slope of zero instead of an infinity that would spoil the range.
double Slope(double v1, double v0, double x1, double x0) { return x1 == x0 ? 0.0 : (v1 - v0) / (x1 - x0); }

}  // namespace

// first is the number of earlier points the rule reads, 1 or 2, which keeps its i - 1 and i - 2
// inside the arrays. The input is the base arrays, never the drawn ones, so applying a mode twice
// does not derive a derivative.
template <typename PointRule>
void SinglePlot::ComputeDerivedSeries(int first, PointRule rule) {
    UseBaseArrays();
    EnsureDerivedArrays();
    if (!derivedAllocated) return;
    double* const* v = BaseValues();
    const std::int32_t* s = BaseStatus();
    for (int i = first; i < pointCount; ++i) {
        derivedStatus[static_cast<std::size_t>(i)] = rule.Status(s, i);
        for (int k = 0; k < seriesCount; ++k)
            derivedValues[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = rule.Value(v[k], xOriginal, i);
    }
    values = derivedPointers.data();
    status = derivedStatus.data();
}

namespace {

struct RateOfChangeRule {
    std::int32_t Status(const std::int32_t* s, int i) const { return DerivedStatus({s[i - 1], s[i]}); }
    double Value(const double* v, const double* x, int i) const { return Slope(v[i], v[i - 1], x[i], x[i - 1]); }
};

struct AccelerationRule {
    std::int32_t Status(const std::int32_t* s, int i) const { return DerivedStatus({s[i - 2], s[i - 1], s[i]}); }
    // The change between the last two slopes over the last x step: x of 0, 1, 2 with values 0, 1,
    // 4 has slopes 1 and 3 and gives 2.
    double Value(const double* v, const double* x, int i) const {
        const double r1 = Slope(v[i - 1], v[i - 2], x[i - 1], x[i - 2]);
        const double dx = x[i] - x[i - 1];
        return dx == 0.0 ? 0.0 : ((v[i] - v[i - 1]) / dx - r1) / dx;
    }
};

struct DeltaRule {
    std::int32_t Status(const std::int32_t* s, int i) const { return DerivedStatus({s[i - 1], s[i]}); }
    double Value(const double* v, const double*, int i) const { return v[i] - v[i - 1]; }
};

}  // namespace

void SinglePlot::ComputeRateOfChange() { ComputeDerivedSeries(1, RateOfChangeRule{}); }
void SinglePlot::ComputeAcceleration() { ComputeDerivedSeries(2, AccelerationRule{}); }
void SinglePlot::ComputeDelta() { ComputeDerivedSeries(1, DeltaRule{}); }

// Subtracts a fitted polynomial from each series and leaves the residuals. terms counts
// coefficients and is held three below the point count: 6 points with order 5 fit 3 terms. The
// first two refusals come before UseBaseArrays, so what is drawn stays as it was.
bool SinglePlot::ComputePolynomialDelta() {
    const int terms = std::min({pointCount - 3, view.PolyDeltaOrder, 25});
    if (terms < 1) return false;
    const std::int32_t* s = BaseStatus();
    // A fit needs more used points than terms; with fewer the weighted system is singular or
    // carried by the near-zero weights of unused points.
    const int used = static_cast<int>(std::count_if(s, s + pointCount, [](std::int32_t v) { return v >= POINT_STATUS_USED; }));
    if (used <= terms) return false;
    UseBaseArrays();
    EnsureDerivedArrays();
    if (!derivedAllocated) return false;
    double* const* v = BaseValues();
    s = BaseStatus();
    std::vector<double> sig(static_cast<std::size_t>(pointCount));
    // An unused point gets a huge sigma and so hardly any weight in the fit, yet its residual is
    // still computed below.
    for (int i = 0; i < pointCount; ++i) sig[static_cast<std::size_t>(i)] = s[i] < POINT_STATUS_USED ? 99999.9 : 1.0;
    std::vector<double> coefficients(static_cast<std::size_t>(terms));
    std::vector<int> fitted(static_cast<std::size_t>(terms), 1);
    std::vector<std::vector<double>> covarRows(static_cast<std::size_t>(terms), std::vector<double>(static_cast<std::size_t>(terms)));
    std::vector<double*> covar;
    for (auto& row : covarRows) covar.push_back(row.data());
    // The powers are taken of x centred and scaled to -1..1: shot points in the thousands would
    // otherwise put 1e24 and 1 into one normal matrix.
    const auto [lowest, highest] = std::minmax_element(xOriginal, xOriginal + pointCount);
    const double centre = (*highest + *lowest) / 2.0;
    // x from 1000 to 3000 has centre 2000 and half 1000, so 2500 becomes 0.5. When all x are
    // equal, 1 avoids a division by zero. The evaluation below must use the same centre and half
    // as the fit.
    const double half = *highest > *lowest ? (*highest - *lowest) / 2.0 : 1.0;
    std::vector<double> t(static_cast<std::size_t>(pointCount));
    for (int i = 0; i < pointCount; ++i) t[static_cast<std::size_t>(i)] = (xOriginal[i] - centre) / half;
    bool allFitted = true;
    for (int k = 0; k < seriesCount; ++k) {
        std::fill(coefficients.begin(), coefficients.end(), 0.0);
        double chisq = 0.0;
        const bool ok = Utils::LFit(t.data(), v[k], sig.data(), pointCount, coefficients.data(), fitted.data(), terms,
                                    covar.data(), &chisq, &Utils::PolynomialBasis, true);
        // A failed fit subtracts nothing: the series shows as it is rather than as a false residual.
        if (!ok) {
            std::fill(coefficients.begin(), coefficients.end(), 0.0);
            allFitted = false;
        }
        for (int i = 0; i < pointCount; ++i)
            derivedValues[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] =
                v[k][i] - Utils::EvaluatePolynomial((x[i] - centre) / half, coefficients.data(), terms);
    }
    for (int i = 0; i < pointCount; ++i) derivedStatus[static_cast<std::size_t>(i)] = s[i];
    values = derivedPointers.data();
    status = derivedStatus.data();
    return allFitted;
}

// Subtracts the other row from this one, matching by x: j walks the other row while i walks this
// one, so both must have ascending x. Two points are needed in either row because values between
// points come from a line. An early return leaves the drawn arrays alone.
void SinglePlot::BuildComparison() {
    if (comparePlot < 0 || comparePlot >= view.PlotCount || !view.NumPoints || !view.XValues || !view.YValues) return;
    const int n = pointCount;
    const int m = view.NumPoints[comparePlot];
    if (n < 2 || m < 2) return;
    const double* x2 = view.XValues[comparePlot];
    double* const* v2 = view.YValues[comparePlot];
    const std::int32_t* s2 = view.Statuses ? view.Statuses[comparePlot] : nullptr;
    const auto status2 = [&](int j) { return s2 ? s2[j] : POINT_STATUS_USED; };
    if (!compareAllocated) {
        compareValues.assign(static_cast<std::size_t>(seriesCount), std::vector<double>(static_cast<std::size_t>(n), 0.0));
        comparePointers.clear();
        for (auto& c : compareValues) comparePointers.push_back(c.data());
        compareStatus.assign(static_cast<std::size_t>(n), 0);
        compareAllocated = true;
    }
    const int count = std::min(n, static_cast<int>(compareStatus.size()));
    double* const* v = valuesOriginal;
    const std::int32_t* s = statusOriginal;
    const auto plain = [&](int i, int j) {
        for (int k = 0; k < seriesCount; ++k) compareValues[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = v[k][i] - v2[k][j];
        compareStatus[static_cast<std::size_t>(i)] = std::min(s[i], status2(j));
    };
    // The other row is read off the line through its points j0 and j1: with (10, 5) and (20, 7),
    // an own value of 8 at x = 15 is compared with 6 and gives 2.
    const auto onLine = [&](int i, int j0, int j1, std::int32_t st) {
        for (int k = 0; k < seriesCount; ++k) {
            double slope = 0.0;
            double intercept = 0.0;
            Utils::LineThroughPoints(x2[j0], v2[k][j0], x2[j1], v2[k][j1], slope, intercept);
            compareValues[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = v[k][i] - (slope * x[i] + intercept);
        }
        compareStatus[static_cast<std::size_t>(i)] = st;
    };
    // j is shared by the calls of compareAt and only moves forward, so the other row is walked
    // once. Starting at 1 keeps j - 1 valid.
    int j = 1;
    const auto compareAt = [&](int i) {
        while (x2[j] < x[i] && j < m - 1) ++j;
        if (x2[j] <= x[i])
            plain(i, j);
        else
            onLine(i, j - 1, j, std::min({s[i], status2(j), status2(j - 1)}));
    };
    // Before the other row's first point its first segment is extended backwards.
    if (x[0] < x2[0])
        onLine(0, 0, 1, std::min(s[0], status2(0)));
    else if (x[0] == x2[0])
        plain(0, 0);
    else
        compareAt(0);
    int last = 0;
    for (int i = 1; i < count; ++i) {
        // Tested before the comparison, so the point that moves j to the other row's last point is
        // still compared and the ones after it are not.
        if (j >= m - 1) break;
        compareAt(i);
        last = i;
    }
    // Past the last compared point nothing was compared: the difference repeats for continuity of
    // the arrays, and the points are marked not used so that they are neither drawn nor counted.
    for (int i = last + 1; i < count; ++i) {
        for (int k = 0; k < seriesCount; ++k)
            compareValues[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] =
                compareValues[static_cast<std::size_t>(k)][static_cast<std::size_t>(last)];
        compareStatus[static_cast<std::size_t>(i)] = 0;
    }
    values = comparePointers.data();
    status = compareStatus.data();
    ApplyDerivedModes(false);
}

// Both pointers may be null; then only this plot's own state is cleared. comparePlot must be -1
// before ApplyDerivedModes, so that a derived mode starts from the row's own arrays again, and the
// ranges are recomputed last because the drawn values have changed.
void SinglePlot::ClearComparison(MultiplotData* data, std::vector<std::int32_t>* comparisonPlot) {
    if (comparePlot != -1) {
        comparePlot = -1;
        FreeComparisonArrays();
    }
    values = valuesOriginal;
    status = statusOriginal;
    overlays.clear();
    if (data && static_cast<std::size_t>(plotIndex) < data->Overlays.size()) data->Overlays[static_cast<std::size_t>(plotIndex)].clear();
    if (comparisonPlot && static_cast<std::size_t>(plotIndex) < comparisonPlot->size()) (*comparisonPlot)[static_cast<std::size_t>(plotIndex)] = -1;
    ApplyDerivedModes(false);
    ComputeAllRangeStats();
}
