#pragma once
// What a click on the map selected in a background shapefile: chained polyline parts, or one
// polygon ring. Indexes are 0-based positions in the shape's point list.
#include <cstdint>

namespace App {

struct SelectedShapePolylinePart {
    std::int32_t polyline = 0;
    std::int32_t firstVertex = 0;
    std::int32_t lastVertex = 0;
    double startX = 0.0;
    double startY = 0.0;
    double endX = 0.0;
    double endY = 0.0;
};

struct SelectedShapePolygonPart {
    std::int32_t polygon = -1;  // -1: none
    std::int32_t firstVertex = 0;
    std::int32_t lastVertex = 0;
};

// Shapefile measures below this are "no data" (the format's own limit).
inline constexpr double SHAPE_NO_DATA_LIMIT = -1e38;

}  // namespace App
