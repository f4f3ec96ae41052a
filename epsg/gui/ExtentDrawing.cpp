#include "epsg/gui/ExtentDrawing.h"

#include <algorithm>

namespace Gui {

namespace {
constexpr double kDegree = 0.017453292519943295;
constexpr int kMapMetres = 40000000;
}  // namespace

double ClampLatitude(double degrees) { return std::clamp(degrees, -80.0, 80.0); }

std::vector<PixelRect> GetExtentRectangles(double north, double south, double west, double east, int width,
                                           int height, const MapProjection& project) {
    std::vector<PixelRect> boxes;
    if (!project || width <= 0 || height <= 0)
        return boxes;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    project(ClampLatitude(north) * kDegree, west * kDegree, x1, y1);
    project(ClampLatitude(south) * kDegree, east * kDegree, x2, y2);
    const double scale = static_cast<double>(kMapMetres / width);
    PixelRect box;
    box.left = width / 2 + static_cast<int>(x1 / scale);
    box.top = height / 2 - static_cast<int>(y1 / scale);
    box.right = width / 2 + static_cast<int>(x2 / scale);
    box.bottom = height / 2 - static_cast<int>(y2 / scale);
    // Screen rows grow downwards: the height is bottom - top.
    if (box.bottom - box.top < 2)
        box.bottom = box.top + 2;
    const bool crosses = west > east;
    if (!crosses && box.right - box.left < 2)
        box.right = box.left + 2;
    if (!crosses) {
        boxes.push_back(box);
    } else {
        boxes.push_back({0, box.top, box.right, box.bottom});
        boxes.push_back({box.left, box.top, width, box.bottom});
    }
    return boxes;
}

}  // namespace Gui
