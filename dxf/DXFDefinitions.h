#pragma once
// The records a DXF drawing is read into: points, line segments (every polyline arrives as its
// segments), circles, arcs and texts, with the coordinates exactly as the drawing writes them.
#include <cstdint>
#include <string>

#include "app/Definitions.h"

namespace App {

struct dxfpoint_struct {
    double x = 0.0;
    double y = 0.0;
};

struct dxfline_struct {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    // The outline the segment belongs to: the segments of one polyline or one hatch boundary path
    // share it, every LINE has its own. Numbered from 0 in reading order.
    std::uint32_t entity = 0;
};

struct dxfcircle_struct {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
};

// Angles are bearings in radians (clockwise from north), turned from the drawing's degrees
// counter-clockwise from east and not folded into any range.
struct dxfarc_struct {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
    double start_angle = 0.0;
    double end_angle = 0.0;
};

struct dxftext_struct {
    double x = 0.0;
    double y = 0.0;
    double align_x = 0.0;
    double align_y = 0.0;
    double rotation = 0.0;  // degrees as written
    double height = 0.0;
    std::int32_t h_justify = 0;
    std::int32_t v_justify = 0;
    std::string text;  // UTF-8

    void ClearAlignPoint() {
        align_x = NO_VALUE;
        align_y = NO_VALUE;
    }
    // A text written without its second alignment point is aligned on its insertion point.
    void SetDefaultAlignPoint() {
        if (align_x == NO_VALUE) align_x = x;
        if (align_y == NO_VALUE) align_y = y;
    }
};

// (90 - degrees) turned to radians: the drawing's counter-clockwise degrees from east as a bearing.
inline double DXFAngleToBearing(double degrees) { return (90.0 - degrees) * DEG_TO_RAD; }

}  // namespace App
