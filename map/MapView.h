#pragma once
// The map view: the world window, its scales and pixel origins, and the transforms between world
// and pixel coordinates, the grid and the zoom and pan steps. The screen image is three times the
// visible area in each direction, the visible area being its centre third, so that the picture can
// be panned by one screen before anything is redrawn; a printed page maps the window into its map
// frame. A value type: printing saves and restores it whole.
#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Definitions.h"
#include "map/PixelMath.h"

namespace Gui {
class Canvas;
}

namespace Map {

struct SurveyFiles;
class BackgroundGraphics;

class MapView {
public:
    // The data extents: every point of every plotted file, together with every shown background
    // graphic (the union). A point at E 0 / N 0 has no coordinates (a file without them, junk read as
    // a record): it is left out and counted in LeftOutOfExtents. A degenerate axis gets a 20-unit
    // window around its value.
    void ComputeExtents(const SurveyFiles& files, const BackgroundGraphics& graphics);
    void SetWindow(double minX, double maxX, double minY, double maxY);

    // A screen image for a visible area of viewWidth x viewHeight: data keep 50 pixels to every
    // edge of the visible area, which is the centre third of the image.
    void PrepareScreen(std::int32_t viewWidth, std::int32_t viewHeight);
    // A page rectangle: the window fills it.
    void PrepareRect(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

    // Clamped, so that coordinates far off the window or a deep zoom never overflow. Inline: the
    // drawing places every point with them.
    std::int32_t PixelX(double easting) const { return TruncPixel((easting - MinX) * ScaleX + OriginX); }
    std::int32_t PixelY(double northing) const { return TruncPixel((MinY - northing) * ScaleY + OriginY + DrawHeight); }
    double PixelToWorldX(std::int32_t column) const { return (column - OriginX) / ScaleX + MinX; }
    double PixelToWorldY(std::int32_t row) const { return (OriginY + DrawHeight - row) / ScaleY + MinY; }

    // Grid lines over twice the clip area and labels along the visible bottom and left edges. With
    // a label box (a page's map frame), only the labels wholly inside it are written: none is cut.
    void DrawGrid(Gui::Canvas& canvas, std::int32_t clipWidth, std::int32_t clipHeight,
                  const QRect& labelBox = QRect()) const;
    // The grid's labels as DrawGrid writes them, each with the box its text takes.
    struct GridLabelText {
        QRect box;
        std::string text;
    };
    std::vector<GridLabelText> GridLabels(const Gui::Canvas& canvas, std::int32_t clipWidth, std::int32_t clipHeight,
                                          const QRect& labelBox = QRect()) const;
    // The spacing the grid takes (0: no grid).
    double GridSpacing() const;

    // Every edge moves outward by the window's size on its axis divided by step: 20 zooms out by
    // a tenth, -20 in by a tenth.
    void ZoomStep(std::int32_t step);
    // One wheel notch about the world point (wx, wy), which stays under the cursor.
    void WheelZoom(double wx, double wy, bool zoomIn);
    // A window dragged between two pixels, in either direction; false (unchanged) when it is
    // narrower or lower than 10 pixels.
    bool ZoomWindow(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
    // The picture moved by (dx, dy) pixels: the window moves the other way.
    void Pan(std::int32_t dx, std::int32_t dy);

    double MinX = 1e300, MaxX = -1e300, MinY = 1e300, MaxY = -1e300;
    std::int64_t LeftOutOfExtents = 0;
    double RangeX = 0.0, RangeY = 0.0;
    double DisplayMaxX = 0.0, DisplayMaxY = 0.0;
    double DrawWidth = 0.0, DrawHeight = 0.0;
    double ScaleX = 1.0, ScaleY = 1.0;
    std::int32_t ImageWidth = 0, ImageHeight = 0;
    std::int32_t OriginX = 0, OriginY = 0;
    std::int32_t ViewWidth = 0, ViewHeight = 0;  // the visible area of the screen image
    bool Zoomed = false;
    bool TrueScale = true;

private:
    void ApplyScales();
};

}  // namespace Map
