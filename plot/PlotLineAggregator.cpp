#include "plot/PlotLineAggregator.h"

#include <QPainter>
#include <algorithm>

namespace Gui {

namespace {

// Far off-screen values are held at a range QPainter and int both take.
int ToPixel(double v) {
    constexpr double LIMIT = 1.0e8;
    if (!(v > -LIMIT)) return static_cast<int>(-LIMIT);
    if (v > LIMIT) return static_cast<int>(LIMIT);
    return static_cast<int>(v);
}

}  // namespace

QPoint WorldToPixel(const plot_scale_struct& s, double x, double y) {
    return QPoint(ToPixel(WorldToPixelX(s, x)), ToPixel(WorldToPixelY(s, y)));
}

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
    ++currentLine_;
    columnStart_ = -1;
}

void PlotLineAggregator::AddPoint(double x, double y, Colour colour) {
    currentX_ = WorldToPixelX(*scale_, x);
    currentY_ = WorldToPixelY(*scale_, y);
    const QPoint p(ToPixel(currentX_), ToPixel(currentY_));
    CollectedPlotLine& line = lines_[static_cast<std::size_t>(currentLine_)];
    if (line.colour == colour) {
        AppendPoint(line.points, p);
    } else if (line.points.empty()) {
        line.colour = colour;
        line.start = p;
        columnStart_ = -1;
    } else {
        CollectedPlotLine next;
        next.colour = colour;
        next.start = line.points.back();
        next.points.push_back(p);
        lines_.push_back(std::move(next));
        ++currentLine_;
        columnStart_ = 0;
        columnMinY_ = columnMaxY_ = p.y();
    }
}

// Points that fall into one pixel column are kept as their first, lowest, highest and last: the
// one-pixel path through them sets the same pixels, and a million points cost a few thousand.
void PlotLineAggregator::AppendPoint(std::vector<QPoint>& points, const QPoint& p) {
    if (columnStart_ >= 0 && static_cast<std::size_t>(columnStart_) < points.size() &&
        points[static_cast<std::size_t>(columnStart_)].x() == p.x() && points.back().x() == p.x()) {
        columnMinY_ = std::min(columnMinY_, p.y());
        columnMaxY_ = std::max(columnMaxY_, p.y());
        const std::size_t first = static_cast<std::size_t>(columnStart_);
        if (points.size() - first < 4) {
            points.push_back(p);
            if (points.size() - first < 4) return;
        }
        points[first + 1].setY(columnMinY_);
        points[first + 2].setY(columnMaxY_);
        points[first + 3] = p;
        return;
    }
    points.push_back(p);
    columnStart_ = static_cast<int>(points.size()) - 1;
    columnMinY_ = columnMaxY_ = p.y();
}

void DrawCollectedLines(const PlotLineAggregator& aggregator, Canvas& canvas) {
    for (const auto& line : aggregator.Lines()) {
        if (line.points.empty()) continue;
        canvas.SetPenColour(line.colour);
        canvas.MoveTo(line.start.x(), line.start.y());
        canvas.LineTo(line.points.front().x(), line.points.front().y());
        if (line.points.size() > 1) canvas.Painter().drawPolyline(line.points.data(), static_cast<int>(line.points.size()));
        canvas.MoveTo(line.points.back().x(), line.points.back().y());
    }
}

}  // namespace Gui
