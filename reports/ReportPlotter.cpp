/*
 * Draws one plot into one cell of a canvas. Plot drives the stages in a fixed order: value ranges,
 * margins, scale factors, axes, then the series with their legend and limit lines. Each stage
 * leaves its results in members that the next one reads, and PixelX and PixelY turn data values
 * into canvas pixels from them, so they hold good only once the scales are computed. Lines of a
 * series are gathered as pixel points and go out as polylines. The number of things drawn is
 * summed, and a sum of zero brings up the no-data message instead of an empty frame.
 */
#include "reports/ReportPlotter.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPoint>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/MathUtils.h"
#include "gui/canvas/GraphicsUtils.h"
#include "reports/ReportFonts.h"
#include "reports/ReportPlotData.h"

namespace App {

namespace {

// Colours hold red in the low byte and blue in the high one, so 0x0000FF is red and 0xFF0000 is
// blue.
constexpr Gui::Colour GREY = 0x808080;
constexpr Gui::Colour RED = 0x0000FF;
constexpr Gui::Colour BLUE = 0xFF0000;
constexpr Gui::Colour DARK_GREEN = 0x006400;

// A range of no width counts as 1, which keeps the divisions in ComputeScales finite: a series
// that is 5 throughout, with range 5 to 5, then lands on the low edge of the plot.
double Span(double low, double high) {
    const double span = high - low;
    return span == 0 ? 1 : span;
}

}  // namespace

// The statistics are sized here once from the definition's series count, a negative count giving
// none. Entries for series that the data lacks keep their default values.
ReportPlotter::ReportPlotter(PlotReportParms& parms, const ReportPlotData* data)
    : parms(parms), data(data), series_stats(static_cast<std::size_t>(std::max(parms.series_count, 0))) {}

// The pattern must hold one floating-point conversion and nothing else that takes an argument.
// Text beyond 63 characters is cut off.
std::string ReportPlotter::Format(const std::string& pattern, double value) const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern.c_str(), value);
    return buffer;
}

int ReportPlotter::TextHeight() const { return canvas->TextHeight("X"); }

// Needs the left margin and the factor from LayOut and ComputeScales. With a margin of 50, x_min
// 0, 2 pixels per unit and a cell starting at 100, x = 10 gives 50 + 20 + 100 = 170.
int ReportPlotter::PixelX(double x) const {
    return static_cast<int>(Utils::RoundTo(left_margin + (x - x_min) * x_factor, 0)) + cell_left;
}

// Pixel rows grow downwards, so the value is taken from the bottom of the plot. With a top margin
// of 8, a height of 200 and a range of 0 to 10, the value 10 falls on row 8, 2.5 on row 158 and 0
// on row 208, before the cell's top is added.
int ReportPlotter::PixelY(double y) const {
    return static_cast<int>(Utils::RoundTo(top_margin + plot_height - (y - y_min) * y_factor, 0)) + cell_top;
}

void ReportPlotter::MoveTo(double x, double y) { canvas->MoveTo(PixelX(x), PixelY(y)); }
void ReportPlotter::LineTo(double x, double y) { canvas->LineTo(PixelX(x), PixelY(y)); }
// The comparison is made in pixels, so two different values that round to the same pixel also
// count as one place. Otherwise the stroke gathered so far is drawn and a new one begins here.
void ReportPlotter::StrokeMove(double x, double y) {
    const DevicePoint p{PixelX(x), PixelY(y)};
    // A move to where the stroke stands goes on with the same stroke.
    if (!stroke.empty() && stroke.back() == p) return;
    StrokeFlush();
    stroke.push_back(p);
}

// An empty stroke begins at the canvas pen. DrawSeries relies on this: it moves the pen to the
// first point, so a line to the second point needs no StrokeMove before it.
void ReportPlotter::StrokeLine(double x, double y) {
    if (stroke.empty()) stroke.push_back(DevicePoint{canvas->PenX(), canvas->PenY()});
    stroke.push_back(DevicePoint{PixelX(x), PixelY(y)});
}

// The polyline takes the pen as it is now, so this must run before the pen colour changes and
// before a series ends. A lone point leaves no mark and just moves the pen there.
void ReportPlotter::StrokeFlush() {
    if (stroke.size() >= 2) {
        const std::vector<DevicePoint> reduced = ReduceToDeviceColumns(stroke);
        std::vector<QPoint> points;
        points.reserve(reduced.size());
        for (const DevicePoint& p : reduced) points.emplace_back(p.x, p.y);
        canvas->Polyline(points.data(), static_cast<int>(points.size()));
    } else if (stroke.size() == 1) {
        canvas->MoveTo(stroke.front().x, stroke.front().y);
    }
    stroke.clear();
}

// std::clamp needs its low bound not to exceed its high one. The inner max ensures that for a
// reversed range, where the result is then x_min.
double ReportPlotter::ClampX(double x) const { return std::clamp(x, x_min, std::max(x_min, x_max)); }
double ReportPlotter::ClampY(double y) const { return std::clamp(y, y_min, std::max(y_min, y_max)); }

// The font is set first because margins and ticks are measured with it. The ranges come before the
// layout, which measures the value labels, and the layout before the scales, which divide what the
// margins leave. Axes need both.
void ReportPlotter::Plot(bool hasData, Gui::Canvas& target, int fontSize, int cellWidth, int cellHeight, int cellLeft,
                         int cellTop) {
    canvas = &target;
    font_size = fontSize;
    cell_width = cellWidth;
    cell_height = cellHeight;
    cell_left = cellLeft;
    // Set afresh on each call, because ComputeScales may move it down to centre a scatter plot.
    cell_top = cellTop;
    drawn = 0;
    QFont font = ReportFont("Arial");
    font.setPointSize(font_size);
    canvas->SetFont(font);
    if (hasData && data) {
        ComputeRanges();
        LayOut();
        ComputeScales();
        DrawAxes();
        // With a message in the definition the axes are still drawn, but the series and legend are
        // left out and the message goes over the empty plot.
        if (parms.no_data_message.empty()) {
            if (Scatter()) {
                // One call draws the whole scatter plot: DrawSeries takes the across values from
                // series 0 and the up values from series 1.
                if (data->SeriesCount() > 0)
                    drawn += DrawSeries(*data, 0, PlotSeriesColour(data->series[0].series_number));
                DrawScatterLegend();
            } else {
                for (std::size_t i = 0; i < static_cast<std::size_t>(data->SeriesCount()); ++i)
                    drawn += DrawSeries(*data, i, PlotSeriesColour(data->series[i].series_number));
                for (std::size_t k = 0; k < data->children.size(); ++k) {
                    // The fraction stays strictly between 0 and 1, so neither end colour is used
                    // unmixed: three children get 0.25, 0.5 and 0.75.
                    const Gui::Colour colour = Gui::BlendColour(
                        RED, BLUE, static_cast<float>(k + 1) / static_cast<float>(data->children.size() + 1));
                    if (data->children[k]->SeriesCount() > 0) drawn += DrawSeries(*data->children[k], 0, colour);
                }
                DrawLegend();
                DrawSpecLimits();
            }
        }
    }
    // The argument tells DrawNoData whether this call has laid out the plot, and so whether the
    // margins and plot size can be used to place the message.
    if (!hasData || !data || drawn == 0 || !parms.no_data_message.empty()) DrawNoData(hasData && data);
}

// Time runs from 0 to the last shot, and the value range is the union over the series of the data
// and of its children. Only the main data's statistics are kept, since the legend describes those.
// A scatter plot then replaces both ranges.
void ReportPlotter::ComputeRanges() {
    x_min = 0;
    x_max = data->shot_events.Count() > 0 ? data->shot_events.LastShot().GetRelativeTime() : 0;
    bool any = false;
    double low = 0, high = 0;
    // Takes the two ends in either order. The first pair sets the range outright, so the starting
    // zeros do not widen it: (5, 7) and then (9, 6) give 5 to 9, not 0 to 9.
    auto add = [&](double a, double b) {
        if (!any) {
            low = std::min(a, b);
            high = std::max(a, b);
            any = true;
        } else {
            low = std::min({low, a, b});
            high = std::max({high, a, b});
        }
    };
    auto rangeOf = [&](const ReportPlotData& d, bool keepStats) {
        const std::size_t count =
            std::min(static_cast<std::size_t>(std::max(parms.series_count, 0)), static_cast<std::size_t>(d.SeriesCount()));
        for (std::size_t i = 0; i < count; ++i) {
            // Set just for the event series of an events plot, which DrawSeries draws through its
            // points whatever their status.
            const bool every = parms.plot_kind == PLOT_EVENTS && d.series[i].series_number == d.event_series_number;
            const SeriesStatValues stats = UsableSeriesStats(d, i, every);
            if (keepStats && i < series_stats.size()) series_stats[i] = stats;
            const auto [a, b] = SeriesRangeOf(parms.y_scale, stats);
            add(a, b);
        }
    };
    rangeOf(*data, true);
    for (const auto& child : data->children) rangeOf(*child, false);
    y_min = low;
    y_max = high;
    FinishYRange(y_min, y_max, parms.plot_mode);
    // Both axes of a scatter plot hold values, series 0 across and series 1 up, so the time range
    // no longer applies. With fewer than two series the ranges above stand.
    if (Scatter() && data->SeriesCount() >= 2) {
        const SeriesStatValues across = UsableSeriesStats(*data, 0, false), up = UsableSeriesStats(*data, 1, false);
        const ScatterRanges r = MakeScatterRanges(across, up, parms.HasCompare());
        x_min = r.x_min;
        x_max = r.x_max;
        y_min = r.y_min;
        y_max = r.y_max;
    }
}

// The formats come first, as the label widths depend on them. The margins set here are in pixels
// of the current font and are relative to the cell.
void ReportPlotter::LayOut() {
    formats = MakePlotFormats(y_min, y_max);
    const int h = TextHeight();
    // The last across label is centred on the plot's right side, so about half of its width
    // reaches past it.
    right_margin = canvas->TextWidth(std::to_string(data->shot_events.Count())) / 2 + 10;
    top_margin = h / 2 + 2;
    label_height = h;
    // Room for the widest value label: those of the round ticks the plot's height takes, and the
    // range's ends in the axis format (the scatter plot's square may take fewer ticks than these).
    const double ppi = canvas->Painter().device() ? canvas->Painter().device()->logicalDpiX() : 96.0;
    // The plot height is not computed yet, so this works out the same figure that ComputeScales
    // will: with a cell of 300 and a text height of 12 it is 300 - 8 - 12 - 36 = 244. If the two
    // sums part, the margin is measured for other ticks than those drawn.
    const int height = cell_height - top_margin - label_height - 3 * h;
    left_margin = std::max(canvas->TextWidth(Format(formats.axis, y_max)), canvas->TextWidth(Format(formats.axis, y_min)));
    if (!parms.hide_y_values)
        for (const AxisTick& tick : RoundTicks(y_min, y_max, YTickCount(height, ppi, false, 2)))
            left_margin = std::max(left_margin, canvas->TextWidth(tick.label));
    left_margin += 10;
    // Title and legend take the cell's last two text lines. They are fixed before ComputeScales
    // can move cell_top, so a scatter plot's legend stays at the bottom of the cell. For a height
    // of 300 and text of 12, the plot ends at 252, the across labels start at 258, the title at
    // 276 and the legend at 288.
    title_y = cell_top + cell_height - 2 * h;
    legend_y = cell_top + cell_height - h;
    footer_height = 3 * h;
}

// Changes left_margin and cell_top in place for a scatter plot, so it must run once after each
// LayOut. The longer side is cut to the shorter and the plot centred in the space: 400 by 300
// becomes 300 by 300 with the left margin 50 larger.
void ReportPlotter::ComputeScales() {
    plot_width = cell_width - left_margin - right_margin;
    plot_height = cell_height - top_margin - label_height - footer_height;
    if (Scatter()) {
        if (plot_width > plot_height) {
            left_margin += static_cast<int>((plot_width - plot_height) / 2);
            plot_width = plot_height;
        } else {
            cell_top += static_cast<int>((plot_height - plot_width) / 2);
            plot_height = plot_width;
        }
    }
    x_factor = plot_width / Span(x_min, x_max);
    y_factor = plot_height / Span(y_min, y_max);
}

// Fills x_ticks and y_ticks along with the drawing, so the lists hold what stands on the page. Pen
// style and width are put back to solid and 1 before it returns.
void ReportPlotter::DrawAxes() {
    const int h = TextHeight();
    const double ppi = canvas->Painter().device() ? canvas->Painter().device()->logicalDpiX() : 96.0;
    canvas->SetFontColour(Gui::COLOUR_BLACK);
    canvas->SetPenColour(GREY);
    canvas->SetPenStyle(Gui::PenStyle::Solid);
    canvas->SetBrushStyle(Gui::BrushStyle::Clear);
    MoveTo(x_min, y_min);
    LineTo(x_min, y_max);
    MoveTo(x_max, y_min);
    LineTo(x_max, y_max);

    const int n = XTickCount(plot_width, ppi, Scatter());
    const bool bars = parms.plot_mode == MODE_BARS || parms.plot_mode == MODE_BARS_UNIT;
    // The across axis' ticks first, so that a label that would touch the one before is left out.
    x_ticks.clear();
    if (Scatter()) {
        // The scatter plot's across axis holds values too: round ticks, as up the plot.
        x_ticks = RoundTicks(x_min, x_max, n);
    } else {
        const double spanX = Span(x_min, x_max);
        std::string previous;
        for (int k = 0; k <= n; ++k) {
            double x = x_min + k * spanX / n;
            // A tick stands at the shot it names, and a shot is named once: a short line or a narrow
            // range gives fewer ticks, never the same number twice.
            const Domain::Shot& shot = data->shot_events.NearestShot(x);
            std::string label = shot.ShotNumberText(0);
            // The tick at the right end can drop out this way too. The plot's side has already
            // been drawn above, so the frame stays closed.
            if (k > 0 && label == previous) continue;
            // The end ticks stay on the sides of the plot, though they name the nearest shot.
            // Those between move to their shot: over 0 to 100 with n = 4, the tick at 25 moves to
            // 24.2 if the nearest shot is there.
            if (k > 0 && k < n) x = std::clamp(shot.GetRelativeTime(), x_min, x_max);
            previous = label;
            x_ticks.push_back({x, std::move(label)});
        }
    }
    std::vector<LabelSpan> spans;
    for (const AxisTick& tick : x_ticks) {
        const int w = canvas->TextWidth(tick.label);
        spans.push_back({PixelX(tick.value) - w / 2, w});
    }
    // Labels need a gap two blanks wide. A tick whose label is dropped stays in the list, and its
    // grid line is still drawn where the plot has them.
    const std::vector<bool> labelled = LabelsThatFit(spans, canvas->TextWidth("  "));
    for (std::size_t i = 0; i < x_ticks.size(); ++i) {
        AxisTick& tick = x_ticks[i];
        if (labelled[i])
            canvas->TextOut(spans[i].start, PixelY(y_min) + h / 2, tick.label);
        else
            tick.label.clear();
        const int px = PixelX(tick.value);
        if (Scatter()) {
            // Compared as pixels, because a round value close to the end of the range can fall on
            // the frame's side without being equal to it.
            if (px == PixelX(x_min) || px == PixelX(x_max)) continue;
            canvas->SetPenStyle(Gui::PenStyle::Dot);
        } else if (bars) {
            continue;
        } else {
            canvas->SetPenStyle(tick.value <= x_min || tick.value >= x_max ? Gui::PenStyle::Solid : Gui::PenStyle::Dot);
        }
        MoveTo(tick.value, y_min);
        LineTo(tick.value, y_max);
    }
    canvas->SetPenStyle(Gui::PenStyle::Solid);
    // The frame's top and bottom are drawn whether or not a round value falls on them.
    MoveTo(x_min, y_min);
    LineTo(x_max, y_min);
    MoveTo(x_min, y_max);
    LineTo(x_max, y_max);
    y_ticks.clear();
    if (!parms.hide_y_values) {
        const int xWidth = canvas->TextWidth("X");
        const int bottom = PixelY(y_min), top = PixelY(y_max);
        y_ticks = RoundTicks(y_min, y_max, YTickCount(plot_height, ppi, Scatter(), n));
        // The centre of a centred scale is labelled in red below; a tick label there would blot it.
        const bool centred = parms.y_scale.mode == 3;
        const int centre = centred ? PixelY(parms.y_scale.centre) : 0;
        for (const AxisTick& tick : y_ticks) {
            const int py = PixelY(tick.value);
            // The raise is how far the text starts above its tick. For a text height of 12 it is 6
            // in general, which centres the label, but 9 at the bottom, to stay clear of the
            // across labels, and 3 at the top.
            const int raise = py == bottom ? h * 3 / 4 : (py == top ? h / 4 : h / 2);
            canvas->SetFontColour(Gui::COLOUR_BLACK);
            // A label less than one text height from the centre's label would overlap it. Its text
            // is left out, but the grid line is still drawn.
            if (!centred || std::abs(py - centre) >= h)
                canvas->TextOut(PixelX(x_min) - xWidth - canvas->TextWidth(tick.label), py - raise, tick.label);
            if (py == bottom || py == top) continue;
            canvas->SetPenStyle(Gui::PenStyle::Dot);
            MoveTo(x_min, tick.value);
            LineTo(x_max, tick.value);
        }
        canvas->SetPenStyle(Gui::PenStyle::Solid);
    }
    if (Scatter() && parms.HasCompare()) {
        // The zero lines are drawn heavier. The width must go back to 1, or the series would be
        // drawn with it as well.
        canvas->SetPenWidth(2);
        MoveTo(0, y_min);
        LineTo(0, y_max);
        MoveTo(x_min, 0);
        LineTo(x_max, 0);
        canvas->SetPenWidth(1);
    }
    // The centre's label is drawn even when the other values are hidden. Its line is left out when
    // a no-data message will cover the plot.
    if (parms.y_scale.mode == 3) {
        const std::string label = Format(formats.axis, parms.y_scale.centre);
        canvas->SetFontColour(RED);
        canvas->TextOut(PixelX(x_min) - canvas->TextWidth("X") - canvas->TextWidth(label),
                        PixelY(parms.y_scale.centre) - h / 2, label);
        if (parms.no_data_message.empty()) {
            canvas->SetPenColour(RED);
            canvas->SetPenStyle(Gui::PenStyle::Dot);
            MoveTo(x_min, parms.y_scale.centre);
            LineTo(x_max, parms.y_scale.centre);
            canvas->SetPenStyle(Gui::PenStyle::Solid);
        }
        canvas->SetFontColour(Gui::COLOUR_BLACK);
    }
}

// Returns how much was drawn: markers in a scatter plot, bars, joined lines, or points for the
// event series. Plot adds these up, so a branch that draws must count, or the no-data message
// appears over it.
int ReportPlotter::DrawSeries(const ReportPlotData& d, std::size_t i, Gui::Colour colour) {
    if (i >= d.y_values.size() || d.y_values[i].empty()) return 0;
    const std::vector<double>& values = d.y_values[i];
    const std::vector<double>& xs = d.x_values;
    // The values and times may differ in length, so the loops stop at the shorter of the two.
    const std::size_t n = std::min(values.size(), xs.size());
    if (n == 0) return 0;
    canvas->SetPenColour(colour);
    canvas->SetPenStyle(Gui::PenStyle::Solid);
    // Gives StrokeLine its starting point for a series whose first step is already a join.
    MoveTo(ClampX(xs[0]), ClampY(values[0]));
    int count = 0;
    const std::vector<std::int32_t>& status = d.point_status;
    // A point without a status counts as unusable.
    auto usable = [&](std::size_t j) { return j < status.size() && status[j] == STATUS_USABLE; };
    if (parms.plot_kind != PLOT_EVENTS) {
        if (Scatter()) {
            passes = failures = 0;
            if (d.y_values.size() < 2) return 0;
            const std::vector<double>& ups = d.y_values[1];
            for (std::size_t j = 0; j < n && j < ups.size(); ++j) {
                const double x = ClampX(values[j]), y = ClampY(ups[j]);
                Gui::Colour mark = Gui::COLOUR_BLACK;
                if (!parms.spec_limits.empty()) {
                    // The test is the distance from zero against the first limit, and a point on
                    // the limit passes: (3, 4) lies at 5 and passes a limit of 5.
                    const bool pass = std::hypot(x, y) <= parms.spec_limits.front().Max;
                    (pass ? passes : failures)++;
                    mark = pass ? DARK_GREEN : RED;
                }
                if (!usable(j)) continue;
                MoveTo(x, y);
                if (parms.plot_kind == 11) {
                    canvas->SetPenColour(mark);
                    canvas->SetBrushColour(mark);
                    Gui::DrawFilledCircleMarker(*canvas, 2);
                } else {
                    canvas->SetPenColour(colour);
                    Gui::DrawCrossMarker(*canvas, 3);
                }
                ++count;
            }
            return count;
        }
        if (parms.plot_mode == MODE_BARS || parms.plot_mode == MODE_BARS_UNIT) {
            std::vector<int> columns;
            for (std::size_t j = 0; j < n; ++j) columns.push_back(PixelX(xs[j]));
            const int w = BarWidth(columns);
            canvas->SetBrushStyle(Gui::BrushStyle::Clear);
            std::vector<Gui::Canvas::Box> bars;
            bars.reserve(n);
            for (std::size_t j = 0; j < n; ++j) {
                if (!usable(j)) continue;
                const int column = columns[j];
                // From the zero line to the value, whichever is higher on the page, and inside the
                // plot: a bar above zero is drawn, and the first and last bars, which stand on the
                // frame's sides, lose their outer halves rather than reach out of the plot.
                const int base = PixelY(ClampY(0)), tip = PixelY(ClampY(values[j]));
                // The sides leave a pixel free at each edge of the bar's width: width 9 at column
                // 100 spans 97 to 103. The extra row above and below keeps a bar of value zero
                // visible. Where zero lies outside the range, the clamped base puts the foot of
                // the bars on the nearer edge of the plot.
                bars.push_back({std::max(column - (w - 1) / 2 + 1, PixelX(x_min)), std::min(base, tip) - 1,
                                std::min(column + (w - 1) / 2 - 1, PixelX(x_max)), std::max(base, tip) + 1});
                ++count;
            }
            canvas->Rectangles(bars);
            return count;
        }
        // Lines: a series with statuses of its own draws by them.
        const std::vector<std::int32_t>& own =
            i < d.series.size() && d.series[i].own_status ? d.series[i].status : status;
        for (std::size_t j = 1; j < n; ++j) {
            switch (LineStepAt(j, own, values)) {
            case LineStep::Join:
                StrokeLine(ClampX(xs[j]), ClampY(values[j]));
                ++count;
                break;
            case LineStep::Bridge:
                // Skips over the point before this one. If the last stroke ended at j - 2 it
                // simply goes on, so the polyline is not broken. The step needs j to be at least
                // 2.
                StrokeMove(ClampX(xs[j - 2]), ClampY(values[j - 2]));
                StrokeLine(ClampX(xs[j]), ClampY(values[j]));
                ++count;
                break;
            case LineStep::Start:
                StrokeMove(ClampX(xs[j]), ClampY(values[j]));
                break;
            case LineStep::None: break;
            }
        }
        StrokeFlush();
        // A single usable point still shows.
        if (count == 0)
            for (std::size_t j = 0; j < n; ++j)
                if (j < own.size() && own[j] == STATUS_USABLE && values[j] != NO_VALUE) {
                    // Reached just when no line was drawn, so isolated usable points each get a
                    // cross. Counting them keeps Plot from putting up the no-data message.
                    MoveTo(ClampX(xs[j]), ClampY(values[j]));
                    Gui::DrawCrossMarker(*canvas, 2);
                    ++count;
                }
        return count;
    }
    const std::int32_t number = i < d.series.size() ? d.series[i].series_number : 0;
    if (number == d.event_series_number) {
        // The event series is one unbroken line: neither statuses nor gaps in time interrupt it.
        StrokeMove(ClampX(xs[0]), ClampY(values[0]));
        for (std::size_t j = 1; j < n; ++j) StrokeLine(ClampX(xs[j]), ClampY(values[j]));
        StrokeFlush();
        return static_cast<int>(n);
    }
    if (number == 3) {
        bool started = false;
        for (std::size_t j = 0; j < n; ++j) {
            if (!usable(j)) continue;
            // Testing started first also keeps j - 1 from being evaluated at j = 0. If points 0
            // and 2 are usable and 1 is not, they are joined when the source number is shown;
            // otherwise point 2 begins a new stroke.
            const bool join = started && (parms.show_source_number || usable(j - 1));
            if (join) {
                StrokeLine(ClampX(xs[j]), ClampY(values[j]));
                ++count;
            } else {
                StrokeMove(ClampX(xs[j]), ClampY(values[j]));
            }
            started = true;
        }
        StrokeFlush();
        return count;
    }
    for (std::size_t j = 1; j < n; ++j) {
        // Both ends must be usable and close enough in time. With a largest gap of 10 and points
        // at 0, 5 and 30, a line joins the first two and the third starts a new stroke.
        if (usable(j) && usable(j - 1) && xs[j] - xs[j - 1] <= d.max_x_gap) {
            StrokeLine(ClampX(xs[j]), ClampY(values[j]));
            ++count;
        } else {
            StrokeMove(ClampX(xs[j]), ClampY(values[j]));
        }
    }
    // Must come before the colour change below, or the last gathered stroke would be drawn in the
    // highlight colour.
    StrokeFlush();
    canvas->SetPenColour(PlotHighlightColour(0));
    // A second pass draws over some of the lines: both ends need a status of at least 3 and one of
    // them more than 3. So 3 and 4 qualify, while 3 and 3, or 2 and 4, do not. These lines are not
    // added to the count.
    for (std::size_t j = 1; j < n; ++j) {
        const bool both = j < status.size() && status[j] >= 3 && status[j - 1] >= 3;
        if (both && (status[j] > 3 || status[j - 1] > 3) && xs[j] - xs[j - 1] <= d.max_x_gap) {
            StrokeMove(ClampX(xs[j - 1]), ClampY(values[j - 1]));
            StrokeLine(ClampX(xs[j]), ClampY(values[j]));
        }
    }
    StrokeFlush();
    return count;
}

void ReportPlotter::DrawLegend() {
    canvas->SetFontColour(Gui::COLOUR_BLACK);
    const bool fine = data->use_alt_format && parms.plot_kind == PLOT_SINGLE_ALT && parms.item_index == 0;
    const std::string& valueFormat = fine ? formats.fine : formats.legend;
    std::vector<int> starts;
    std::vector<Gui::Colour> colours;
    legend_text.clear();
    // Counts the shown series, while c runs over the bits. The data's series and the statistics
    // must therefore stand in the order of the set bits: with bits 1 and 4 set, bit 4 reads entry
    // 1.
    std::size_t q = 0;
    for (int c = 0; c < PLOT_MAX_SERIES; ++c) {
        if (!parms.HasSeries(c)) continue;
        const SeriesStatValues stats = q < series_stats.size() ? series_stats[q] : SeriesStatValues{};
        const std::string unit = q < data->series.size() ? data->series[q].name : std::string();
        std::string name = PlotSeriesName(parms.plot_kind, c);
        if (parms.IsAcrossOffsetPlot() && parms.y_scale.offset != 0) name += " OFFSET " + Format("%.3f", parms.y_scale.offset);
        const char* per = parms.plot_mode == MODE_ROC ? "/sec" : (parms.plot_mode == MODE_ACC ? "/sec\xC2\xB2" : "");
        // The width of the text so far is where this entry begins. The blanks that open the entry
        // leave room for its colour square.
        starts.push_back(canvas->TextWidth(legend_text));
        colours.push_back(PlotSeriesColour(q < data->series.size() ? data->series[q].series_number : 0));
        legend_text += "    " + name + " Mean: " + Format(valueFormat, stats.Mean) + unit + per +
                       " Min: " + Format(valueFormat, stats.Min) + " Max: " + Format(valueFormat, stats.Max) +
                       " SD: " + Format("%0.2f", stats.StdDev) + "  ";
        ++q;
    }
    std::string title = parms.caption.empty() ? parms.GetTitle() : parms.caption;
    if (parms.show_source_number) title += " Src " + std::to_string(data->source_number);
    canvas->TextOut(cell_left + (cell_width - canvas->TextWidth(title)) / 2, title_y, title);
    const int left = cell_left + (cell_width - canvas->TextWidth(legend_text)) / 2;
    canvas->TextOut(left, legend_y, legend_text);
    const int h = TextHeight();
    canvas->SetPenColour(Gui::COLOUR_BLACK);
    canvas->SetBrushStyle(Gui::BrushStyle::Solid);
    // The squares come after the text, because the left edge of the centred line is known only
    // when the whole line has been measured.
    for (std::size_t k = 0; k < starts.size(); ++k) {
        canvas->SetBrushColour(colours[k]);
        canvas->Rectangle(left + starts[k], legend_y, left + starts[k] + h, legend_y + h);
    }
    canvas->SetBrushStyle(Gui::BrushStyle::Clear);
}

void ReportPlotter::DrawScatterLegend() {
    canvas->SetBrushStyle(Gui::BrushStyle::Clear);
    canvas->SetFontColour(Gui::COLOUR_BLACK);
    auto label = [this](std::size_t i) {
        if (i >= data->series.size()) return std::string();
        return PlotSeriesName(parms.plot_kind, data->series[i].series_number) + "(" + data->series[i].name + ")";
    };
    const std::string across = label(0), up = label(1);
    canvas->TextOut(cell_left + (cell_width - canvas->TextWidth(across)) / 2, legend_y, across);
    // The text runs upwards, so it starts half its width below the middle of the cell to end up
    // centred there.
    Gui::DrawRotatedText(*canvas, cell_left + left_margin - 10 * canvas->TextWidth("X"),
                         cell_top + cell_height / 2 + canvas->TextWidth(up) / 2, up, 90);
    // Without a limit nothing was judged, and a total of zero would make the percentage below
    // divide by zero.
    if (parms.spec_limits.empty() || passes + failures == 0) return;
    const int h = TextHeight(), w = canvas->TextWidth("X");
    const double limit = parms.spec_limits.front().Max;
    // The floating-point 100.0 keeps the division from being done in integers: 3 failures and 47
    // passes give 6.0.
    const double percent = Utils::RoundTo(100.0 * failures / (passes + failures), 1);
    canvas->TextOut(cell_left, cell_top, "Range Values");
    canvas->TextOut(cell_left + 2 * w, cell_top + h, "<= " + Format("%0.1f", limit));
    canvas->TextOut(cell_left + 2 * w, cell_top + 2 * h, "> " + Format("%0.1f", limit));
    canvas->TextOut(cell_left, cell_top + 4 * h, "No. passes: " + std::to_string(passes));
    canvas->TextOut(cell_left, cell_top + 5 * h, "No. failures: " + std::to_string(failures));
    canvas->TextOut(cell_left, cell_top + 6 * h, "Percent failures: " + Format("%0.1f", percent));
    // The rows put the dots near the middle of the two limit lines: for a text height of 12 they
    // stand at 19 and 31, beside text that covers 12 to 24 and 24 to 36.
    for (auto [row, colour] : {std::pair{1.6, DARK_GREEN}, std::pair{2.6, RED}}) {
        canvas->SetPenColour(colour);
        canvas->SetBrushColour(colour);
        canvas->MoveTo(cell_left + w, cell_top + static_cast<int>(row * h));
        Gui::DrawFilledCircleMarker(*canvas, 3);
    }
}

void ReportPlotter::DrawSpecLimits() {
    canvas->SetBrushStyle(Gui::BrushStyle::Clear);
    const std::size_t s = parms.spec_limits.size();
    const int h = TextHeight(), w = canvas->TextWidth("X");
    for (std::size_t r = 0; r < s; ++r) {
        const Gui::Colour colour = Gui::BlendColour(RED, BLUE, static_cast<float>(r) / static_cast<float>(s));
        canvas->SetPenColour(colour);
        canvas->SetFontColour(colour);
        for (double v : {parms.spec_limits[r].Min, parms.spec_limits[r].Max}) {
            // Limits do not widen the value range, so one that lies outside it, or exactly on the
            // frame, is not drawn.
            if (!(y_min < v && v < y_max)) continue;
            MoveTo(x_min, v);
            LineTo(x_max, v);
            const std::string label = SpecLimitText(v);
            canvas->TextOut(PixelX(x_min) - w - canvas->TextWidth(label), PixelY(v) - h / 2, label);
        }
    }
    canvas->SetFontColour(Gui::COLOUR_BLACK);
}

// Without data no margins were computed in this call, so the cell itself is outlined and the
// message centred in it. With data the axes are already there and the message goes to the middle
// of the plot area.
void ReportPlotter::DrawNoData(bool hasData) {
    if (!hasData) {
        canvas->SetPenColour(Gui::COLOUR_BLACK);
        canvas->SetPenStyle(Gui::PenStyle::Solid);
        canvas->SetBrushStyle(Gui::BrushStyle::Clear);
        canvas->Rectangle(cell_left, cell_top, cell_left + cell_width, cell_top + cell_height);
    }
    const std::string message =
        (parms.no_data_message.empty() ? std::string("No data for plot: ") : parms.no_data_message) + parms.GetTitle();
    int cx = cell_left + cell_width / 2, cy = cell_top + cell_height / 2;
    if (hasData) {
        cx = cell_left + left_margin + static_cast<int>(plot_width / 2);
        cy = cell_top + top_margin + static_cast<int>(plot_height / 2);
    }
    canvas->SetFontColour(RED);
    canvas->SetBrushColour(Gui::COLOUR_WHITE);
    canvas->SetBrushStyle(Gui::BrushStyle::Solid);
    canvas->TextOut(cx - canvas->TextWidth(message) / 2, cy - TextHeight() / 2, message);
    canvas->SetBrushStyle(Gui::BrushStyle::Clear);
    canvas->SetFontColour(Gui::COLOUR_BLACK);
}

}  // namespace App
