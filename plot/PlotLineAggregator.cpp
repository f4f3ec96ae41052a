/*
 * Collects a series as pixel polylines and draws them. StartLine opens a line, and ChangeColour
 * splits it when a point comes in another colour. DrawCollectedLines then paints the lines in the
 * order they were gathered.
 */
#include "plot/PlotLineAggregator.h"

#include <QPainter>

namespace Gui {

QPoint WorldToPixel(const plot_scale_struct& s, double x, double y) {
    return QPoint(ToPixel(WorldToPixelX(s, x)), ToPixel(WorldToPixelY(s, y)));
}

// Undoes WorldToPixelX apart from its rounding; xScale must not be zero.
double PixelToWorldX(const plot_scale_struct& s, double px) {
    return (px - s.xOffset - s.leftMargin) / s.xScale + s.xMin;
}

void PlotLineAggregator::StartLine(double x, double y, Colour colour) {
    currentX_ = WorldToPixelX(*scale_, x);
    currentY_ = WorldToPixelY(*scale_, y);
    CollectedPlotLine line;
    line.colour = colour;
    line.start = QPoint(ToPixel(currentX_), ToPixel(currentY_));
    lines_.push_back(std::move(line));
    // push_back may move the lines, so the pointer is taken afresh.
    linePoints_ = &lines_.back().points;
    lineColour_ = colour;
    columnStart_ = -1;
}

void PlotLineAggregator::ChangeColour(const QPoint& p, Colour colour) {
    CollectedPlotLine& line = lines_.back();
    lineColour_ = colour;
    // A line without points is recoloured and restarted at p instead of split.
    if (line.points.empty()) {
        line.colour = colour;
        line.start = p;
        columnStart_ = -1;
        return;
    }
    CollectedPlotLine next;
    next.colour = colour;
    // Starting at the old line's last point leaves no gap between the colours.
    next.start = line.points.back();
    next.points.push_back(p);
    lines_.push_back(std::move(next));
    linePoints_ = &lines_.back().points;
    StartColumn(0, p);
}

void DrawCollectedLines(const PlotLineAggregator& aggregator, Canvas& canvas) {
    for (const auto& line : aggregator.Lines()) {
        if (line.points.empty()) continue;
        if (canvas.PenColour() != line.colour) canvas.SetPenColour(line.colour);
        canvas.MoveTo(line.start.x(), line.start.y());
        canvas.LineTo(line.points.front().x(), line.points.front().y());
        // A polyline needs two points; a single one is already covered by LineTo.
        if (line.points.size() > 1) canvas.Painter().drawPolyline(line.points.data(), static_cast<int>(line.points.size()));
        canvas.MoveTo(line.points.back().x(), line.points.back().y());
    }
}

}  // namespace Gui
