// SinglePlot's drawing: axes, labels, grid, nominal and spec lines, markers, frames, cursor, series
// and the legend lines of a printed plot.
#include <QPainter>
#include <QPoint>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/MathUtils.h"
#include "domain/ShotEvents.h"
#include "gui/canvas/GraphicsUtils.h"
#include "plot/AxisTicks.h"
#include "plot/MultiplotColours.h"
#include "plot/PlotLineAggregator.h"
#include "plot/SinglePlot.h"

namespace {

// PlotName returns a reference, so its fallback has to outlive the call.
const std::string EMPTY;

// Intervals of about per pixels each, rounded: 400 pixels at 60 give 7. At least one, so that the
// tick functions are not asked for zero intervals on a tiny plot.
int TickCount(double pixels, double per) { return std::max(1, static_cast<int>(Utils::RoundTo(pixels / per, 0))); }

// One call for all the pixels, in a pen of the colour alone.
void SetPixels(Gui::Canvas& canvas, const std::vector<QPoint>& pixels, Gui::Colour colour) {
    if (pixels.empty()) return;
    QPainter& painter = canvas.Painter();
    // The pen is set on the painter directly, past the Canvas; save and restore keep the canvas'
    // own pen as it was.
    painter.save();
    painter.setPen(Gui::ToQColor(colour));
    painter.drawPoints(pixels.data(), static_cast<int>(pixels.size()));
    painter.restore();
}

int FontPixelsPerInch(Gui::Canvas& canvas) {
    const QPaintDevice* device = canvas.Painter().device();
    // Resolution of whatever is painted on, so that printed spacing can be given in inches.
    // Without a device 96 stands in, and the lower bound of 1 keeps it usable as a divisor.
    return device ? std::max(1, device->logicalDpiX()) : 96;
}

// Value intervals of a printed plot: one per quarter inch of its height.
int PrintedYIntervals(Gui::Canvas& canvas, double plotHeight) { return TickCount(plotHeight * 4.0, FontPixelsPerInch(canvas)); }

}  // namespace

// The reference belongs to view.Data and holds only while its names are unchanged. Rows out of
// range, or no data at all, give the empty name.
const std::string& SinglePlot::PlotName(int row) const {
    if (!view.Data || row < 0 || static_cast<std::size_t>(row) >= view.Data->PlotNames.size()) return EMPTY;
    return view.Data->PlotNames[static_cast<std::size_t>(row)];
}

// The canvas is tested here and not in DrawLineAxes or DrawBarAxes, which dereference it at once.
void SinglePlot::DrawAxes() {
    if (!canvas_) return;
    if (plotType == PLOT_TYPE_LINE)
        DrawLineAxes();
    else if (plotType == PLOT_TYPE_VALUE_BARS || plotType == PLOT_TYPE_PASS_FAIL_BARS)
        DrawBarAxes();
}

// Only the height comes from world coordinates. The ends come from the margin and the plot width,
// so the line spans the plot whatever the x range is. The pen must already be set.
void SinglePlot::LineAcross(Gui::Canvas& canvas, double wy) {
    const int py = WorldToPixel(scale.xMin, wy).y();
    canvas.MoveTo(scale.leftMargin + scale.xOffset, py);
    canvas.LineTo(scale.leftMargin + scale.xOffset + static_cast<int>(scale.plotWidth), py);
}

// Ticks stand on shots when there are shot summaries and x is a shot point, otherwise on multiples
// of a whole step. No shot in view gives no ticks.
std::vector<AxisTick> SinglePlot::XTicks(int nx) const {
    std::vector<AxisTick> ticks;
    const double lo = std::min(scale.xMin, scale.xMax);
    const double hi = std::max(scale.xMin, scale.xMax);
    // A tick on the very end of the range would otherwise be lost to rounding in the last digit.
    const double slack = (hi - lo) * 1e-9;
    if (view.XIsShotPoint && !shotSummaries.empty()) {
        // Every k-th shot of those in view, k whole: each label stands under its own shot.
        const auto inView = [&](const shot_summary_struct& s) {
            const double v = s.x - shotLookupOffset;
            return v >= lo - slack && v <= hi + slack;
        };
        std::vector<std::size_t> shown;
        for (std::size_t i = 0; i < shotSummaries.size(); ++i)
            if (inView(shotSummaries[i])) shown.push_back(i);
        if (shown.empty()) return ticks;
        // One less than the number of shots, because n shots have n - 1 intervals between them.
        const int step = WholeStep(static_cast<double>(shown.size() - 1), nx);
        for (std::size_t k = 0; k < shown.size(); k += static_cast<std::size_t>(step)) {
            const shot_summary_struct& s = shotSummaries[shown[k]];
            AxisTick tick{s.x - shotLookupOffset, s.ShotText(0)};
            // Where several shots share a label only the first gets a tick.
            if (std::none_of(ticks.begin(), ticks.end(), [&](const AxisTick& t) { return t.label == tick.label; }))
                ticks.push_back(std::move(tick));
        }
        return ticks;
    }
    const int step = WholeStep(hi - lo, nx);
    // Starts at the first multiple of step not below lo: with a step of 5, lo = 3 starts at 5. The
    // small subtraction keeps a quotient a hair above 1 from being pushed up to 2, which would
    // skip the tick at 5. As the step is whole, no decimals are needed.
    for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + slack; v += step) ticks.push_back(LabelledTick("%.0f", v));
    return ticks;
}

AxisTick SinglePlot::LabelledTick(const std::string& format, double value) {
    AxisTick tick;
    tick.label = FormatValue(format, value);
    char* end = nullptr;
    const double named = std::strtod(tick.label.c_str(), &end);
    tick.value = end != tick.label.c_str() ? named : value;
    // "-0.0" and "0.0" name one place.
    if (tick.value == 0.0 && !tick.label.empty() && tick.label.front() == '-') tick.label.erase(0, 1);
    return tick;
}

// Measures the same ticks that DrawYTicks will print, so both must ask RoundTicks for the same
// limits and interval count. canvas_ must be set, which Prepare checks.
int SinglePlot::PrintedLabelRoom() const {
    Gui::Canvas& canvas = *canvas_;
    int widest = 0;
    for (const AxisTick& tick : RoundTicks(scale.yMin, scale.yMax, PrintedYIntervals(canvas, scale.plotHeight)))
        widest = std::max(widest, canvas.TextWidth(tick.label));
    // The gap DrawYTicks leaves, and the left half of the first x label.
    return std::max(widest + 2 * canvas.TextWidth("X"), canvas.TextWidth("000000") / 2 + canvas.TextWidth("X"));
}

// g is the gap in pixels between a label and the edge it is aligned to. The ticks are kept in
// yTicksDrawn for use after drawing.
void SinglePlot::DrawYTicks(Gui::Canvas& canvas, int ny, int g) {
    const int left = scale.leftMargin + scale.xOffset;
    const int right = left + static_cast<int>(scale.plotWidth);
    const int xh = canvas.TextHeight("X");
    const int bottom = WorldToPixel(scale.xMin, scale.yMin).y();
    const int top = WorldToPixel(scale.xMin, scale.yMax).y();
    canvas.SetPenColour(view.GridColour);
    canvas.SetPenStyle(Gui::PenStyle::Solid);
    // Top and bottom of the frame are drawn even when no tick falls on them.
    for (int py : {bottom, top}) {
        canvas.MoveTo(left, py);
        canvas.LineTo(right, py);
    }
    yTicksDrawn = RoundTicks(scale.yMin, scale.yMax, ny);
    for (const AxisTick& tick : yTicksDrawn) {
        const int py = WorldToPixel(scale.xMin, tick.value).y();
        // On screen the labels go to the separate strip, right-aligned, at the same height as on
        // the plot's own canvas; without a strip they are left out.
        if (!printing) {
            if (ordinateCanvas_) {
                ordinateCanvas_->SetFontColour(Gui::COLOUR_BLACK);
                ordinateCanvas_->TextOut(ordinateWidth_ - g - ordinateCanvas_->TextWidth(tick.label), py - xh / 2, tick.label);
            }
        } else {
            // Labels are centred on their line except at the ends, where they are shifted inwards:
            // with a text height of 20 the bottom one is raised by 15, the top one by 5 and the
            // others by 10.
            const int raise = py == bottom ? xh * 3 / 4 : (py == top ? xh / 4 : xh / 2);
            canvas.TextOut(left - g - canvas.TextWidth(tick.label), py - raise, tick.label);
        }
        // The solid frame line is already there; a dotted grid line or a stub on top of it is not
        // wanted.
        if (py == bottom || py == top) continue;
        canvas.SetPenColour(view.GridColour);
        canvas.SetPenStyle(view.ViewGridLines ? Gui::PenStyle::Dot : Gui::PenStyle::Solid);
        canvas.MoveTo(left, py);
        // With grid lines the tick runs across the whole plot, without them it is a stub of 5
        // pixels.
        canvas.LineTo(view.ViewGridLines ? right : left + 5, py);
    }
    canvas.SetPenStyle(Gui::PenStyle::Solid);
}

// For the screen only; a printed plot gets its title from DrawPrintStatistics, below the slot.
void SinglePlot::DrawTitle(Gui::Canvas& canvas) {
    if (!view.ViewPlotNames || printing) return;
    std::string title = PlotName(plotIndex);
    if (!overlays.empty()) title += " (overlays)";
    canvas.TextOut((width_ - canvas.TextWidth(title)) / 2, scale.topMargin - canvas.TextHeight("X"), title);
}

void SinglePlot::DrawLineAxes() {
    Gui::Canvas& canvas = *canvas_;
    int g = 2;
    int d = 2;
    int nx = TickCount(scale.plotWidth, 60.0);
    int ny = TickCount(scale.plotHeight, 30.0);
    if (printing) {
        canvas.SetFontColour(Gui::COLOUR_BLACK);
        d = canvas.TextHeight("X") / 2;
        g = canvas.TextWidth("X");
        // On paper one interval per half inch: a plot 1200 dots wide at 300 dots per inch gives
        // 2400 / 300 = 8.
        nx = TickCount(scale.plotWidth * 2.0, FontPixelsPerInch(canvas));
        ny = PrintedYIntervals(canvas, scale.plotHeight);
    } else {
        canvas.SetFontColour(Gui::ContrastTextColour(view.BackgroundColour));
    }
    const int bottom = scale.topMargin + static_cast<int>(scale.plotHeight) + scale.yOffset;
    const int top = scale.topMargin + scale.yOffset;
    // The sides are converted like the ticks are, so that the test for a tick on the frame further
    // down can compare pixels for equality.
    const int left = WorldToPixel(scale.xMin, scale.yMin).x();
    const int right = WorldToPixel(scale.xMax, scale.yMin).x();
    canvas.SetPenColour(view.GridColour);
    canvas.SetPenStyle(Gui::PenStyle::Solid);
    for (int px : {left, right}) {
        canvas.MoveTo(px, bottom);
        canvas.LineTo(px, top);
    }
    xTicksDrawn = XTicks(nx);
    // All the labels are measured first, because whether one fits depends on its neighbours. They
    // are centred on their ticks and kept at least two blanks apart.
    std::vector<LabelSpan> spans;
    for (const AxisTick& tick : xTicksDrawn) {
        const int w = canvas.TextWidth(tick.label);
        spans.push_back({WorldToPixel(tick.value, scale.yMin).x() - w / 2, w});
    }
    const std::vector<bool> labelled = LabelsThatFit(spans, canvas.TextWidth("  "));
    for (std::size_t i = 0; i < xTicksDrawn.size(); ++i) {
        AxisTick& tick = xTicksDrawn[i];
        const int px = WorldToPixel(tick.value, scale.yMin).x();
        if (labelled[i])
            canvas.TextOut(spans[i].start, bottom + d, tick.label);
        else
            tick.label.clear();
        if (px == left || px == right) continue;
        canvas.SetPenColour(view.GridColour);
        canvas.SetPenStyle(view.ViewGridLines ? Gui::PenStyle::Dot : Gui::PenStyle::Solid);
        canvas.MoveTo(px, bottom);
        canvas.LineTo(px, view.ViewGridLines ? top : bottom - 5);
    }
    DrawYTicks(canvas, ny, g);
    // In a line plot a nominal of zero draws no line.
    if (view.NominalDown && nominal != 0.0) DrawNominalLines();
    DrawTitle(canvas);
}

// Unlike a line plot it has no x ticks: each bar may carry its shot's text, and xTicksDrawn is
// left alone.
void SinglePlot::DrawBarAxes() {
    Gui::Canvas& canvas = *canvas_;
    int g = 2;
    int d = 2;
    int ny = TickCount(scale.plotHeight, 30.0);
    if (printing) {
        canvas.SetFontColour(Gui::COLOUR_BLACK);
        d = canvas.TextHeight("X") / 2;
        g = canvas.TextWidth("X");
        ny = PrintedYIntervals(canvas, scale.plotHeight);
    } else {
        canvas.SetFontColour(Gui::ContrastTextColour(view.BackgroundColour));
    }
    const int bottom = scale.topMargin + static_cast<int>(scale.plotHeight) + scale.yOffset;
    const int top = scale.topMargin + scale.yOffset;
    const int left = scale.leftMargin + scale.xOffset;
    const int right = left + static_cast<int>(scale.plotWidth);
    // Each row labels its bars from its own summaries, as many as it has.
    const std::size_t bars = static_cast<std::size_t>(std::clamp(pointCount, 0, static_cast<int>(shotSummaries.size())));
    std::vector<std::string> labels;
    std::vector<LabelSpan> spans;
    for (std::size_t i = 0; i < bars; ++i) {
        labels.push_back(shotSummaries[i].ShotText(0));
        const int w = canvas.TextWidth(labels.back());
        // The label is centred under its bar. One that does not fit is dropped without moving the
        // others.
        spans.push_back({WorldToPixel(xOriginal[i], 0.0).x() - w / 2, w});
    }
    const std::vector<bool> labelled = LabelsThatFit(spans, canvas.TextWidth("  "));
    for (std::size_t i = 0; i < bars; ++i)
        if (labelled[i]) canvas.TextOut(spans[i].start, bottom + d, labels[i]);
    canvas.SetPenColour(view.GridColour);
    canvas.SetPenStyle(Gui::PenStyle::Solid);
    canvas.MoveTo(left, bottom);
    canvas.LineTo(left, top);
    canvas.MoveTo(right, bottom);
    canvas.LineTo(right, top);
    // DrawYTicks otherwise draws the top and bottom lines, so a bare frame has to draw them
    // itself; it gets no y labels.
    if (frameOnly) {
        canvas.MoveTo(left, bottom);
        canvas.LineTo(right, bottom);
        canvas.MoveTo(left, top);
        canvas.LineTo(right, top);
    } else {
        DrawYTicks(canvas, ny, g);
    }
    if (view.NominalDown) DrawNominalLines();
    DrawTitle(canvas);
}

// Leaves the pen solid again, since the drawing that follows does not expect dots.
void SinglePlot::DrawNominalLines() {
    if (!canvas_) return;
    Gui::Canvas& canvas = *canvas_;
    canvas.SetPenStyle(Gui::PenStyle::Dot);
    canvas.SetPenColour(view.NominalColour);
    LineAcross(canvas, nominal);
    if (view.MirrorNominal) LineAcross(canvas, -nominal);
    canvas.SetPenStyle(Gui::PenStyle::Solid);
}

void SinglePlot::DrawSpecLimits() {
    if (!canvas_) return;
    Gui::Canvas& canvas = *canvas_;
    canvas.SetBrushStyle(Gui::BrushStyle::Clear);
    canvas.SetPenStyle(Gui::PenStyle::Solid);
    const int n = static_cast<int>(specLimits.size());
    const int xh = canvas.TextHeight("X");
    for (int i = 0; i < n; ++i) {
        // The fractions are spread over the limits and never reach 1: four specs get 0, 0.25, 0.5
        // and 0.75. With none the loop does not run, so n is never a zero divisor.
        const Gui::Colour colour =
            Gui::BlendColour(MultiplotColours::RED, MultiplotColours::BLUE, static_cast<float>(i) / static_cast<float>(n));
        canvas.SetPenColour(colour);
        canvas.SetFontColour(colour);
        for (double limit : {specLimits[static_cast<std::size_t>(i)].Minimum, specLimits[static_cast<std::size_t>(i)].Maximum}) {
            LineAcross(canvas, limit);
            // The text stands one text height above its line, at the left edge of the plot.
            canvas.TextOut(scale.leftMargin + scale.xOffset + 2, WorldToPixel(scale.xMin, limit).y() - xh, SpecLimitText(limit));
        }
    }
}

void SinglePlot::DrawMarkers() {
    if (!canvas_ || !view.ViewMarkers || !parms || parms->Markers.empty()) return;
    Gui::Canvas& canvas = *canvas_;
    const Gui::Colour colour = printing ? Gui::COLOUR_BLACK : Gui::ContrastTextColour(view.BackgroundColour);
    canvas.SetPenStyle(Gui::PenStyle::Solid);
    canvas.SetPenWidth(2);
    canvas.SetPenColour(colour);
    canvas.SetFontColour(colour);
    const int bottom = scale.topMargin + static_cast<int>(scale.plotHeight) + scale.yOffset;
    const int raise = printing ? canvas.TextHeight("X") / 2 : 15;
    for (const PlotMarker& marker : parms->Markers) {
        const int px = WorldToPixel(marker.X, scale.yMin).x();
        canvas.MoveTo(px, scale.topMargin + scale.yOffset);
        canvas.LineTo(px, bottom);
        const int w = canvas.TextWidth(marker.Text);
        // Alignment 0 ends the text at the line, 2 starts it there, and other values centre it.
        // With the line at 100 and text 30 wide, the text starts at 70, 100 or 85.
        const int tx = marker.Alignment == 0 ? px - w : (marker.Alignment == 2 ? px : px - w / 2);
        canvas.TextOut(tx, bottom - raise, marker.Text);
    }
    // The thick pen would otherwise carry over to whatever is drawn next on this canvas.
    canvas.SetPenWidth(0);
}

// The order matters: the host is told of the old row while SelectedPlot still names it, and
// PlotSelected comes last, when the new selection and the frames are in place. Without a canvas,
// or when printing, the selection changes but no frame is drawn.
void SinglePlot::Highlight(bool active) {
    if (active) {
        if (view.Host && view.SelectedPlot != plotIndex) view.Host->UnhighlightPlot(view.SelectedPlot);
        view.SelectedPlot = plotIndex;
    }
    if (canvas_ && !printing) {
        Gui::Canvas& canvas = *canvas_;
        canvas.SetBrushStyle(Gui::BrushStyle::Clear);
        canvas.SetPenStyle(Gui::PenStyle::Solid);
        canvas.SetPenWidth(0);
        // An inactive plot gets both frames in the background colour, which wipes the old ones. On
        // a white background the outer frame is black, since white would not show.
        const Gui::Colour outer = active ? (view.BackgroundColour == Gui::COLOUR_WHITE ? Gui::COLOUR_BLACK : Gui::COLOUR_WHITE)
                                         : view.BackgroundColour;
        const Gui::Colour inner = active ? MultiplotColours::GREY : view.BackgroundColour;
        canvas.SetPenColour(outer);
        canvas.Rectangle(0, 0, width_, height_);
        canvas.SetPenColour(inner);
        canvas.Rectangle(1, 1, width_ - 1, height_ - 1);
    }
    if (active && view.Host) view.Host->PlotSelected(plotIndex);
}

// XOR makes the second drawing at the same place restore the pixels, so a cursor is erased by
// calling this again with the same position, colour and view switches. cursorDrawn flips with each
// actual drawing; a position outside the plot area changes nothing.
void SinglePlot::DrawCursor(int px, int py) {
    if (!canvas_ || IsOutsidePlotArea(px, py)) return;
    QPainter& painter = canvas_->Painter();
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(Gui::ToQColor(view.CursorColour));
    if (view.ViewCursorVertical) painter.drawLine(px, height_ - scale.bottomMargin - 1, px, scale.topMargin);
    if (view.ViewCursorHorizontal) painter.drawLine(scale.leftMargin + 1, py, width_ - scale.rightMargin, py);
    painter.restore();
    cursorDrawn = !cursorDrawn;
}

// With overlays the colour tells the plots apart, not the series, so it depends on overlayNumber
// alone, which must be set before each plot's series are drawn.
Gui::Colour SinglePlot::SeriesColour(int series) const {
    if (!overlays.empty()) return OverlayColour(overlayNumber, static_cast<int>(overlays.size()));
    if (series < 0 || series >= MULTIPLOT_COLOUR_SLOTS) return Gui::COLOUR_WHITE;
    return view.SeriesColours[static_cast<std::size_t>(series)];
}

void SinglePlot::DrawSeries(int series) {
    if (!canvas_ || series < 0 || series >= seriesCount) return;
    if (plotType == PLOT_TYPE_LINE)
        DrawLineSeries(series);
    else if (plotType == PLOT_TYPE_VALUE_BARS)
        DrawBars(series, false);
    else if (plotType == PLOT_TYPE_PASS_FAIL_BARS)
        DrawBars(series, true);
    // Drawn again after each series, so that the lines of the series do not cover the markers.
    DrawMarkers();
}

void SinglePlot::DrawPointMarker(Gui::Canvas& canvas, Gui::Colour colour, int px, int py) {
    canvas.SetPenColour(colour);
    canvas.MoveTo(px - 2, py);
    canvas.LineTo(px + 3, py);
    canvas.MoveTo(px, py - 2);
    canvas.LineTo(px, py + 3);
    // Leaves the pen position on the point itself and not at the end of the cross.
    canvas.MoveTo(px, py);
}

namespace {

void CentredMessage(Gui::Canvas& canvas, const plot_scale_struct& s, int width, int height, const std::string& text) {
    canvas.SetFontColour(MultiplotColours::RED);
    canvas.TextOut(s.xOffset + width / 2 - canvas.TextWidth(text) / 2, s.yOffset + height / 2 - canvas.TextHeight("X"), text);
}

}  // namespace

// A point is joined only while its status is exactly used; other statuses end the line, and the
// next used point starts a new one. Segments gather in the aggregator and are drawn together at
// the end, over the point markers that were painted on the way.
void SinglePlot::DrawLineSeries(int series) {
    Gui::Canvas& canvas = *canvas_;
    if (pointCount < 3) {
        CentredMessage(canvas, scale, width_, height_, "AUTO-REJECTED - LESS THAN THREE POINTS TO PLOT");
        return;
    }
    const Gui::Colour colour = SeriesColour(series);
    Gui::PlotLineAggregator aggregator(scale);
    canvas.SetPenStyle(Gui::PenStyle::Solid);
    canvas.SetPenColour(colour);
    const double* v = values[series];
    const std::int32_t* s = status;
    const bool markers = view.PlotPointsDown;
    // Takes the pixel from the aggregator's current position, so it must follow the StartLine or
    // AddPoint of its point.
    const auto marker = [&] {
        if (markers) DrawPointMarker(canvas, colour, static_cast<int>(aggregator.CurrentX()), static_cast<int>(aggregator.CurrentY()));
    };
    if (s[0] == POINT_STATUS_USED) {
        aggregator.StartLine(x[0], v[0], colour);
        marker();
    }
    // The first pixel of each run after a gap; set together before the lines, in the series' colour
    // as the markers are, so the order among them does not show.
    std::vector<QPoint> runStarts;
    for (int i = 1; i < pointCount; ++i) {
        if (s[i] != POINT_STATUS_USED) continue;
        if (s[i - 1] == POINT_STATUS_USED) {
            aggregator.AddPoint(x[i], v[i], colour);
        } else {
            // For statuses used, used, not used, used, the last point lands here. If no used point
            // follows it, the run has no segment to show, but its pixel is set all the same.
            aggregator.StartLine(x[i], v[i], colour);
            runStarts.emplace_back(static_cast<int>(aggregator.CurrentX()), static_cast<int>(aggregator.CurrentY()));
        }
        marker();
    }
    SetPixels(canvas, runStarts, colour);
    canvas.SetPenColour(colour);
    Gui::DrawCollectedLines(aggregator, canvas);
}

// Pass/fail bars all have height one and tell the result by colour, green for a nonzero value.
// Value bars reach from zero to the value in the series' colour.
void SinglePlot::DrawBars(int series, bool passFail) {
    Gui::Canvas& canvas = *canvas_;
    if (pointCount < 2) {
        CentredMessage(canvas, scale, width_, height_, "LESS THAN TWO POINTS TO PLOT");
        return;
    }
    const Gui::Colour colour = SeriesColour(series);
    canvas.SetPenStyle(Gui::PenStyle::Solid);
    canvas.SetPenWidth(2);
    canvas.SetPenColour(colour);
    canvas.SetBrushStyle(Gui::BrushStyle::Solid);
    canvas.SetBrushColour(Gui::BlendColour(colour, Gui::COLOUR_BLACK, 0.5f));
    const int h = BarHalfWidth();
    // Keeps a gap between neighbours: a half width of 20 gives w = 9 and a bar from 8 pixels left
    // of its x to 8 right. The smallest half width, 5, gives w = 2 and one pixel either side.
    const int w = (h - 1) / 2;
    const double* v = values[series];
    for (int i = 0; i < pointCount; ++i) {
        if (status[i] != POINT_STATUS_USED) continue;
        double top = 1.0;
        if (passFail) {
            const Gui::Colour c = v[i] != 0.0 ? MultiplotColours::GREEN : MultiplotColours::RED;
            canvas.SetPenColour(c);
            canvas.SetBrushColour(Gui::BlendColour(c, Gui::COLOUR_BLACK, 0.5f));
        } else {
            // A zero value has no height, and its outline would show as a dash on the base line.
            if (v[i] == 0.0) continue;
            top = v[i];
        }
        const QPoint a = WorldToPixel(x[i], 0.0);
        const QPoint b = WorldToPixel(x[i], top);
        // The corners are sorted because a negative value puts the bar's end below its base.
        canvas.Rectangle(std::min(a.x() - w + 1, b.x() + w - 1), std::min(a.y() - 1, b.y() + 1),
                         std::max(a.x() - w + 1, b.x() + w - 1), std::max(a.y() - 1, b.y() + 1));
    }
    canvas.SetPenWidth(0);
    canvas.SetBrushStyle(Gui::BrushStyle::Clear);
}

// Tests the modes in the order of ApplyDerivedModes, so the title names the mode that is in
// effect. A derived comparison is titled by its derived mode alone.
std::string SinglePlot::PrintTitle() const {
    const std::string& name = PlotName(plotIndex);
    if (derivedModes.ROC) return name + " ROC";
    if (derivedModes.Acc) return name + " Acc";
    if (derivedModes.Delta) return name + " Delta";
    if (derivedModes.PolyD) return name + " PolyD";
    if (comparePlot != -1) return name + " Vs. " + PlotName(comparePlot);
    return name;
}

// Two lines of text start one and a half heights under the slot: at a height of 20 they run from
// 30 to 70, within the 80 reserved here.
int SinglePlot::PrintTextBelow(int textHeight) { return 4 * textHeight; }

// Multiplied before it is halved, so that an odd text height loses at most half a pixel.
int SinglePlot::PrintTextTop(int textHeight) const { return scale.yOffset + height_ + textHeight * 3 / 2; }

namespace {

// A printed line wider than its plot is set smaller, so that it stays inside the plot's width and
// the page; the font is the canvas' until the returned one is set back.
QFont FitLine(Gui::Canvas& canvas, const std::string& text, int width) {
    const QFont kept = canvas.Font();
    const int w = canvas.TextWidth(text);
    if (w > width && width > 0) {
        QFont smaller = kept;
        smaller.setPointSizeF(std::max(kept.pointSizeF() * width / w, 1.0));
        canvas.SetFont(smaller);
    }
    return kept;
}

}  // namespace

// Prints the title and, below it, one line with mean and deviation of each shown series. The texts
// are kept apart as well as joined, because the width of each places the colour square of the
// next. Prepare must have run, for the statistics and valueFormat.
void SinglePlot::DrawPrintStatistics() {
    if (!canvas_) return;
    Gui::Canvas& canvas = *canvas_;
    canvas.SetFontColour(Gui::COLOUR_BLACK);
    std::vector<std::pair<int, std::string>> entries;  // series, its text
    for (std::int32_t k : parms->Attributes.ShownSeries) {
        if (k < 0 || static_cast<std::size_t>(k) >= seriesStats.size()) continue;
        const SeriesStatValues& st = seriesStats[static_cast<std::size_t>(k)];
        const std::string name = view.Data && static_cast<std::size_t>(k) < view.Data->SeriesNames.size()
                                     ? view.Data->SeriesNames[static_cast<std::size_t>(k)]
                                     : std::string();
        // The five leading blanks are the room in which the colour square is painted later.
        entries.emplace_back(k, "     " + name + " Mean: " + FormatValue(valueFormat, st.Mean) +
                                    " SD: " + FormatValue(valueFormat, st.StdDev) + "  ");
    }
    std::string line;
    for (const auto& entry : entries) line += entry.second;
    const std::string title = PrintTitle();
    const int h = canvas.TextHeight("X");
    const int centre = width_ / 2 + scale.xOffset;
    const int y = PrintTextTop(h);
    QFont font = FitLine(canvas, title, width_);
    canvas.TextOut(centre - canvas.TextWidth(title) / 2, y, title);
    // The full size has to be back before the next line is fitted, or that line would shrink from
    // the title's size.
    canvas.SetFont(font);
    font = FitLine(canvas, line, width_);
    // Measured after the fitting, so the squares match the possibly smaller text; the line
    // positions still use the full height h.
    const int lh = canvas.TextHeight("X");
    const int left = centre - canvas.TextWidth(line) / 2;
    canvas.TextOut(left, y + h, line);
    canvas.SetBrushStyle(Gui::BrushStyle::Solid);
    // No outline, so that a square is exactly as large as its text is high.
    canvas.SetPenStyle(Gui::PenStyle::Clear);
    int offset = 0;
    for (const auto& [k, text] : entries) {
        canvas.SetBrushColour(view.SeriesColours[static_cast<std::size_t>(k)]);
        canvas.Rectangle(left + offset, y + h, left + offset + lh, y + h + lh);
        offset += canvas.TextWidth(text);
    }
    canvas.SetFont(font);
    canvas.SetPenStyle(Gui::PenStyle::Solid);
    canvas.SetBrushStyle(Gui::BrushStyle::Clear);
}

// Prints the plot's own name and its overlays' names with their colour squares, and under them the
// names of the shown series.
void SinglePlot::DrawPrintOverlayKey() {
    if (!canvas_) return;
    Gui::Canvas& canvas = *canvas_;
    canvas.SetFontColour(Gui::COLOUR_BLACK);
    const int h = canvas.TextHeight("X");
    // The same text the entries print, put together to find its width: two blanks after one name
    // and five before the next make the seven here. Only the last entry's trailing blanks are
    // missing.
    std::string measure = "     " + PlotName(plotIndex);
    for (std::int32_t o : overlays) measure += "       " + PlotName(o);
    const int centre = width_ / 2 + scale.xOffset;
    const int y = PrintTextTop(h);
    QFont font = FitLine(canvas, measure, width_);
    const int lh = canvas.TextHeight("X");
    int px = centre - canvas.TextWidth(measure) / 2;
    const int n = static_cast<int>(overlays.size());
    // Moves px on by the width it printed, so the entries must be called from left to right.
    const auto entry = [&](const std::string& name, Gui::Colour colour) {
        const std::string text = "     " + name + "  ";
        canvas.TextOut(px, y, text);
        canvas.SetBrushStyle(Gui::BrushStyle::Solid);
        canvas.SetPenStyle(Gui::PenStyle::Clear);
        canvas.SetBrushColour(colour);
        canvas.Rectangle(px, y, px + lh, y + lh);
        canvas.SetPenStyle(Gui::PenStyle::Solid);
        px += canvas.TextWidth(text);
    };
    entry(PlotName(plotIndex), OverlayColour(0, n));
    // Overlay i has colour number i + 1, as number 0 is taken by the plot itself.
    for (int i = 0; i < n; ++i) entry(PlotName(overlays[static_cast<std::size_t>(i)]), OverlayColour(i + 1, n));
    std::string names;
    for (std::int32_t k : parms->Attributes.ShownSeries)
        if (view.Data && k >= 0 && static_cast<std::size_t>(k) < view.Data->SeriesNames.size())
            names += view.Data->SeriesNames[static_cast<std::size_t>(k)] + "  ";
    // The separator after the last name would push the centred line to the left.
    if (names.size() >= 2) names.resize(names.size() - 2);
    canvas.SetBrushStyle(Gui::BrushStyle::Clear);
    // Back to full size before the series names are fitted on their own.
    canvas.SetFont(font);
    font = FitLine(canvas, names, width_);
    canvas.TextOut(centre - canvas.TextWidth(names) / 2, y + h, names);
    canvas.SetFont(font);
}
