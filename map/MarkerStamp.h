#pragma once
// Point markers for large surveys. Drawing a million markers through the painter one stroke at a
// time is far too slow for an interactive map, so on a plain raster image each marker is stamped
// from the pixels the canvas's own marker routine sets (rendered once per shape and size). On any
// other device (a printer, a PDF page) the routine itself draws.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "gui/canvas/Canvas.h"

class QImage;

namespace Map {

enum class Marker { Plus, Circle, Square, FilledSquare, Disc };

class MarkerStamp {
public:
    explicit MarkerStamp(Gui::Canvas& canvas);
    // At the canvas's pen position, in the pen colour; the pen stays where it is.
    void Draw(Marker kind, int size);

private:
    const std::vector<std::pair<int, int>>& Pixels(Marker kind, int size);
    Gui::Canvas& canvas_;
    QImage* image_ = nullptr;
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> sprites_;
};

void DrawMarker(Gui::Canvas& canvas, Marker kind, int size);

}  // namespace Map
