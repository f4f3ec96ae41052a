#pragma once
// Gathers the points of one series into one polyline per run of equal colour, so that a series of
// a million points costs a handful of drawing calls. The pixel mapping here is the one every plot
// drawing uses.
#include <QPoint>
#include <algorithm>
#include <cstddef>
#include <vector>

#include "gui/canvas/Canvas.h"
#include "plot/MultiplotRecords.h"

namespace Gui {

// floor(v + 0.5): halves go up for both signs. Inline and without the library call, since every
// point of every series passes here.
inline double RoundHalfUp(double v) {
    const double t = v + 0.5;
    if (!(t > -9.0e18 && t < 9.0e18)) return t;
    const double i = static_cast<double>(static_cast<long long>(t));
    return i > t ? i - 1.0 : i;
}

// A pixel coordinate as an int: far off-screen values are held at a range QPainter and int both take.
inline int ToPixel(double v) {
    constexpr double LIMIT = 1.0e8;
    if (!(v > -LIMIT)) return static_cast<int>(-LIMIT);
    if (v > LIMIT) return static_cast<int>(LIMIT);
    return static_cast<int>(v);
}

// Rounds halves upward, as all plot drawing does; the sums stay doubles until the end.
inline double WorldToPixelX(const plot_scale_struct& s, double x) {
    return RoundHalfUp(s.leftMargin + (x - s.xMin) * s.xScale) + s.xOffset;
}
inline double WorldToPixelY(const plot_scale_struct& s, double y) {
    return RoundHalfUp(s.topMargin + s.plotHeight - (y - s.yMin) * s.yScale) + s.yOffset;
}
QPoint WorldToPixel(const plot_scale_struct& scale, double x, double y);
double PixelToWorldX(const plot_scale_struct& scale, double px);

class PlotLineAggregator {
public:
    struct CollectedPlotLine {
        Colour colour = 0;
        QPoint start;
        std::vector<QPoint> points;
    };

    explicit PlotLineAggregator(const plot_scale_struct& scale) : scale_(&scale) {}
    // It points into its own lines.
    PlotLineAggregator(const PlotLineAggregator&) = delete;
    PlotLineAggregator& operator=(const PlotLineAggregator&) = delete;

    void StartLine(double x, double y, Colour colour);
    // Requires a StartLine before it. Inline: every point of a series passes here, and nearly all of
    // them fall into the pixel column of the point before, in the line's colour.
    void AddPoint(double x, double y, Colour colour) {
        currentX_ = WorldToPixelX(*scale_, x);
        currentY_ = WorldToPixelY(*scale_, y);
        const QPoint p(ToPixel(currentX_), ToPixel(currentY_));
        if (colour == lineColour_)
            AppendPoint(*linePoints_, p);
        else
            ChangeColour(p, colour);
    }

    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }
    const std::vector<CollectedPlotLine>& Lines() const { return lines_; }

private:
    // Points that fall into one pixel column are kept as their first, lowest, highest and last: the
    // one-pixel path through them sets the same pixels, and a million points cost a few thousand.
    void AppendPoint(std::vector<QPoint>& points, const QPoint& p) {
        if (columnStart_ >= 0 && columnX_ == p.x()) {
            columnMinY_ = std::min(columnMinY_, p.y());
            columnMaxY_ = std::max(columnMaxY_, p.y());
            const std::size_t first = static_cast<std::size_t>(columnStart_);
            if (points.size() - first < 4) {
                points.push_back(p);
                if (points.size() - first < 4) return;
            }
            QPoint* column = points.data() + first;
            column[1].setY(columnMinY_);
            column[2].setY(columnMaxY_);
            column[3] = p;
            return;
        }
        points.push_back(p);
        StartColumn(points.size() - 1, p);
    }
    void StartColumn(std::size_t at, const QPoint& p) {
        columnStart_ = static_cast<int>(at);
        columnX_ = p.x();
        columnMinY_ = columnMaxY_ = p.y();
    }
    // A point in another colour than its line's: the line takes it, or a new line starts.
    void ChangeColour(const QPoint& p, Colour colour);

    std::vector<CollectedPlotLine> lines_;
    // The line points are added to, and its colour.
    std::vector<QPoint>* linePoints_ = nullptr;
    Colour lineColour_ = 0;
    // The pixel column the last points fell into: where it starts in the line's points, its x and
    // the lowest and highest y in it; no column while columnStart_ is negative.
    int columnStart_ = -1;
    int columnX_ = 0;
    int columnMinY_ = 0;
    int columnMaxY_ = 0;
    double currentX_ = 0.0;
    double currentY_ = 0.0;
    const plot_scale_struct* scale_;
};

// Move to the start, a line to the first point, then one polyline through the points; lines
// without points are not drawn. Pen style and width are the caller's.
void DrawCollectedLines(const PlotLineAggregator& aggregator, Canvas& canvas);

}  // namespace Gui
