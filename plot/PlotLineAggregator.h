#pragma once
// Gathers the points of one series into one polyline per run of equal colour, so that a series of
// a million points costs a handful of drawing calls. The pixel mapping here is the one every plot
// drawing uses.
#include <QPoint>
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

    void StartLine(double x, double y, Colour colour);
    // Requires a StartLine before it.
    void AddPoint(double x, double y, Colour colour);

    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }
    const std::vector<CollectedPlotLine>& Lines() const { return lines_; }

private:
    void AppendPoint(std::vector<QPoint>& points, const QPoint& p);

    std::vector<CollectedPlotLine> lines_;
    int columnStart_ = -1;
    int columnMinY_ = 0;
    int columnMaxY_ = 0;
    double currentX_ = 0.0;
    double currentY_ = 0.0;
    int currentLine_ = -1;
    const plot_scale_struct* scale_;
};

// Move to the start, a line to the first point, then one polyline through the points; lines
// without points are not drawn. Pen style and width are the caller's.
void DrawCollectedLines(const PlotLineAggregator& aggregator, Canvas& canvas);

}  // namespace Gui
