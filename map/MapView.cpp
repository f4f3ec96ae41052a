#include "map/MapView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "gui/canvas/Canvas.h"
#include "map/BackgroundGraphics.h"
#include "map/PixelMath.h"
#include "map/SurveyFiles.h"

namespace Map {

namespace {

// No grid draws more lines than this, whatever the scale: a deep zoom or a window far larger than
// its data would otherwise loop for ever or draw lines that cannot be told apart.
constexpr int MAX_GRID_LINES = 2000;

std::string Format0(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", v);
    return text;
}

}  // namespace

void MapView::SetWindow(double minX, double maxX, double minY, double maxY) {
    MinX = minX;
    MaxX = maxX;
    MinY = minY;
    MaxY = maxY;
}

void MapView::ComputeExtents(const SurveyFiles& files, const BackgroundGraphics& graphics) {
    MaxX = MaxY = -1e300;
    MinX = MinY = 1e300;
    LeftOutOfExtents = 0;
    for (int c = 0; c < CATEGORY_COUNT; ++c) {
        for (const Domain::SPS::TFileData* f : files.Points(c)) {
            if (!f || !f->isShown) continue;
            for (const auto& line : f->lines) {
                for (const auto& p : line.points) {
                    if (p.easting == 0.0 && p.northing == 0.0) {
                        ++LeftOutOfExtents;
                        continue;
                    }
                    MinX = std::min(MinX, p.easting);
                    MaxX = std::max(MaxX, p.easting);
                    MinY = std::min(MinY, p.northing);
                    MaxY = std::max(MaxY, p.northing);
                }
            }
        }
    }
    extents_struct e;
    if (graphics.Extents(e)) {
        MinX = std::min(MinX, e.MinX);
        MaxX = std::max(MaxX, e.MaxX);
        MinY = std::min(MinY, e.MinY);
        MaxY = std::max(MaxY, e.MaxY);
    }
    if (MinX > MaxX || MinY > MaxY) MinX = MaxX = MinY = MaxY = 0.0;  // nothing to measure
    if (MaxX == MinX) {
        MaxX += 10;
        MinX -= 10;
    }
    if (MaxY == MinY) {
        MaxY += 10;
        MinY -= 10;
    }
}

void MapView::PrepareScreen(std::int32_t viewWidth, std::int32_t viewHeight) {
    ViewWidth = viewWidth;
    ViewHeight = viewHeight;
    OriginX = viewWidth + 50;
    OriginY = viewHeight + 50;
    DrawWidth = viewWidth - 100;
    DrawHeight = viewHeight - 100;
    ImageWidth = 3 * viewWidth;
    ImageHeight = 3 * viewHeight;
    ApplyScales();
}

void MapView::PrepareRect(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    OriginX = left;
    OriginY = top;
    DrawWidth = ImageWidth = width;
    DrawHeight = ImageHeight = height;
    ApplyScales();
}

void MapView::ApplyScales() {
    RangeX = MaxX - MinX;
    RangeY = MaxY - MinY;
    ScaleX = DrawWidth / RangeX;
    ScaleY = DrawHeight / RangeY;
    DisplayMaxX = MaxX;
    DisplayMaxY = MaxY;
    if (TrueScale) {
        // Anchored at the south-west corner: the axis with room to spare extends east or north.
        const double scale = std::min(ScaleX, ScaleY);
        ScaleX = ScaleY = scale;
        DisplayMaxX = MinX + DrawWidth / scale;
        DisplayMaxY = MinY + DrawHeight / scale;
        RangeX = DisplayMaxX - MinX;
        RangeY = DisplayMaxY - MinY;
    }
}

double MapView::GridSpacing() const {
    if (!(RangeX > 0.0) || !(RangeY > 0.0) || !std::isfinite(RangeX) || !std::isfinite(RangeY)) return 0.0;
    const double g = std::max(std::ceil(RangeX / 1000) * 100, std::ceil(RangeY / 1000) * 100);
    return g >= 5 ? g : 0.0;
}

void MapView::DrawGrid(Gui::Canvas& canvas, std::int32_t clipWidth, std::int32_t clipHeight, const QRect& labelBox) const {
    const double g = GridSpacing();
    if (g <= 0.0 || !(ScaleX > 0.0) || !(ScaleY > 0.0)) return;
    canvas.SetPenColour(0x808080);
    canvas.SetPenWidth(1);
    canvas.SetPenStyle(Gui::PenStyle::Dot);
    const std::int32_t W2 = 2 * clipWidth;
    const std::int32_t H2 = 2 * clipHeight;
    double v = std::floor((MinX - 2 * (MaxX - MinX)) / g) * g;
    for (int n = 0; n < MAX_GRID_LINES; ++n, v += g) {
        const std::int32_t px = PixelX(v);
        if (px >= 0) {
            canvas.MoveTo(px, 1);
            canvas.LineTo(px, H2);
        }
        if (px >= W2) break;
    }
    v = std::floor((MinY - 2 * (MaxY - MinY)) / g) * g;
    for (int n = 0; n < MAX_GRID_LINES; ++n, v += g) {
        const std::int32_t py = PixelY(v);
        if (py <= H2) {
            canvas.MoveTo(1, py);
            canvas.LineTo(W2, py);
        }
        if (py <= 0) break;
    }
    canvas.SetPenStyle(Gui::PenStyle::Solid);
    for (const GridLabelText& label : GridLabels(canvas, clipWidth, clipHeight, labelBox))
        canvas.TextOut(label.box.left(), label.box.top(), label.text);
}

std::vector<MapView::GridLabelText> MapView::GridLabels(const Gui::Canvas& canvas, std::int32_t clipWidth,
                                                        std::int32_t clipHeight, const QRect& labelBox) const {
    std::vector<GridLabelText> labels;
    const double g = GridSpacing();
    if (g <= 0.0 || !(ScaleX > 0.0) || !(ScaleY > 0.0)) return labels;
    const int th = canvas.TextHeight("X");
    const int gap = canvas.TextWidth("0");
    const std::int32_t W2 = 2 * clipWidth;
    const std::int32_t H2 = 2 * clipHeight;
    const auto add = [&](std::int32_t x, std::int32_t y, std::string text) {
        const QRect box(x, y, canvas.TextWidth(text), canvas.TextHeight(text));
        // In a page's map frame only the labels wholly inside it are written: none is cut.
        if (!labelBox.isNull() && !labelBox.contains(box)) return;
        labels.push_back({box, std::move(text)});
    };
    // The labels' step is the grid's, or a multiple of it (2, 5, 10, 20, ... times) where that is
    // too short for the widest label of the axis: wide numbers on a narrow window never run together.
    // The widest labels of an axis are those at its ends, the first and last multiples of the step.
    const auto labelStep = [&](double scale, double first, double last, bool widths) {
        double step = g;
        for (int k = 0; k < 60; ++k) {
            const double room = step * scale;
            const double need = widths ? std::max(canvas.TextWidth(Format0(std::floor(first / step) * step)),
                                                  canvas.TextWidth(Format0(std::ceil(last / step) * step))) + gap
                                       : th + 2.0;
            if (room >= need) break;
            step = g * (k % 3 == 0 ? 2 : k % 3 == 1 ? 5 : 10) * std::pow(10.0, k / 3);
        }
        return step;
    };
    double step = labelStep(ScaleX, MinX, PixelToWorldX(W2), true);
    const std::int32_t row = TruncPixel(OriginY + 50 + DrawHeight - th);
    double v = std::floor(MinX / step) * step;
    for (int n = 0; n < MAX_GRID_LINES; ++n, v += step) {
        const std::int32_t px = TruncPixel((v - MinX) * ScaleX + OriginX + 2);
        if (px >= 0) add(px, row, Format0(v));
        if (px >= W2) break;
    }
    step = labelStep(ScaleY, MinY, PixelToWorldY(0), false);
    v = std::floor(MinY / step) * step;
    for (int n = 0; n < MAX_GRID_LINES; ++n, v += step) {
        const std::int32_t py = PixelY(v) - th;
        // None on the row of the easting labels, which it would run into.
        if (py <= H2 && (py + th <= row || py >= row + th)) add(OriginX - 50, py, Format0(v));
        if (py <= 0) break;
    }
    return labels;
}

void MapView::ZoomStep(std::int32_t step) {
    if (step == 0) return;
    const double dX = (MaxX - MinX) / step;
    MaxX += dX;
    MinX -= dX;
    const double dY = (MaxY - MinY) / step;
    MaxY += dY;
    MinY -= dY;
    Zoomed = true;
}

void MapView::WheelZoom(double wx, double wy, bool zoomIn) {
    const std::int32_t step = zoomIn ? -20 : 20;
    // Shift the centre toward the cursor so that, after the step, the cursor's world point is
    // where it was: the step scales distances from the centre by (1 + 2/step).
    const double f = 1.0 + 2.0 / step;
    const double cx = (MaxX + MinX) / 2, cy = (MaxY + MinY) / 2;
    const double ncx = wx - (wx - cx) * f, ncy = wy - (wy - cy) * f;
    const double hx = (MaxX - MinX) / 2, hy = (MaxY - MinY) / 2;
    MinX = ncx - hx;
    MaxX = ncx + hx;
    MinY = ncy - hy;
    MaxY = ncy + hy;
    ZoomStep(step);
}

bool MapView::ZoomWindow(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x1 - x0 < 10 || y1 - y0 < 10) return false;
    const double maxX = PixelToWorldX(x1), minX = PixelToWorldX(x0);
    const double maxY = PixelToWorldY(y0), minY = PixelToWorldY(y1);
    SetWindow(minX, maxX, minY, maxY);
    Zoomed = true;
    return true;
}

void MapView::Pan(std::int32_t dx, std::int32_t dy) {
    const double dX = -dx / ScaleX;
    const double dY = dy / ScaleY;
    MinX += dX;
    MaxX += dX;
    MinY += dY;
    MaxY += dY;
    Zoomed = true;
}

}  // namespace Map
