#pragma once
// Plane geometry in the caller's units (grid metres, or screen pixels for the integer forms):
// segment intersection, perpendicular distance, point in polygon, area and ring orientation.
// Tolerances are absolute, in those units. Polygons are closed implicitly.
#include "app/Definitions.h"

#include <cstdint>
#include <vector>

// One node of a polygon ring.
struct poly_node_struct {
    double X = 0.0;
    double Y = 0.0;
    poly_node_struct() = default;
    poly_node_struct(double x, double y) : X(x), Y(y) {}
};

// A line end as the intersection tool passes it; the geometry reads only X and Y, the rest travels
// with an end point that is handed back whole.
struct line_point_struct {
    std::int32_t LineNo = 0;
    std::int32_t PointNo = 0;
    std::uint8_t Flag = 0;
    double X = 0.0;
    double Y = 0.0;
    line_point_struct() = default;
    line_point_struct(std::int32_t lineNo, std::int32_t pointNo, std::uint8_t flag, double x, double y)
        : LineNo(lineNo), PointNo(pointNo), Flag(flag), X(x), Y(y) {}
};

namespace Utils {

// Results of the segment intersections.
enum : int {
    SEGMENTS_OVERLAP = 1,  // on one line and overlapping; the point is an end lying on the other
    SEGMENTS_TOUCH = 2,    // meet at an end point of one of them
    SEGMENTS_CROSS = 3,    // cross, each strictly inside the other
    SEGMENTS_APART = 4,
};

// Results of the point-in-polygon tests.
enum : int {
    POLYGON_INSIDE = 1,
    POLYGON_OUTSIDE = 2,
    POLYGON_VERTEX = 3,
    POLYGON_EDGE = 4,
};

// The out point is a + s·(b − a) in every non-parallel case, also when the segments are apart.
int IntersectSegments(const coord_struct& a, const coord_struct& b, const coord_struct& c, const coord_struct& d,
                      coord_struct& point);
// As IntersectSegments with the position along cd rounded to 6 decimals; only X and Y of the out
// point are written, except in the collinear case, which copies a whole end point.
int IntersectLinePointSegments(const line_point_struct& a, const line_point_struct& b, const line_point_struct& c,
                               const line_point_struct& d, line_point_struct& point);
// The parallel case: 1 with an end point that lies on the other segment, else 4 (point untouched).
int IntersectCollinearSegments(const coord_struct& a, const coord_struct& b, const coord_struct& c,
                               const coord_struct& d, coord_struct& point);
int IntersectCollinearLinePointSegments(const line_point_struct& a, const line_point_struct& b,
                                        const line_point_struct& c, const line_point_struct& d,
                                        line_point_struct& point);

// 1 (anticlockwise with y up), -1, or 0 while twice the triangle's area is within ±0.5.
int TurnSign(const coord_struct& a, const coord_struct& b, const coord_struct& c);
int LinePointTurnSign(const line_point_struct& a, const line_point_struct& b, const line_point_struct& c);
bool AreCollinear(const coord_struct& a, const coord_struct& b, const coord_struct& c);
bool AreLinePointsCollinear(const line_point_struct& a, const line_point_struct& b, const line_point_struct& c);
// p within the bounds of a and b in x (in y for a vertical segment); p need not be on the line.
bool PointLiesBetween(const coord_struct& a, const coord_struct& b, const coord_struct& p);
bool LinePointLiesBetween(const line_point_struct& a, const line_point_struct& b, const line_point_struct& p);

// Distance from p to its foot on segment ab; -1 when the perpendicular misses the segment.
double PerpendicularDistanceToSegment(const coord_struct& a, const coord_struct& b, const coord_struct& p,
                                      coord_struct& foot);

// POLYGON_INSIDE, _OUTSIDE, _VERTEX or _EDGE; within 1e-8 of a vertex counts as the vertex.
int IsPointInPolygon(const coord_struct& p, const std::vector<coord_struct>& polygon);
int IsPointInIntPolygon(const int_point_struct& p, const std::vector<int_point_struct>& polygon);
double PolygonArea(const std::vector<int_point_struct>& polygon);
// 1 for a clockwise ring with y up, -1 anticlockwise, 0 for none; a repeated closing node is ignored.
int PolygonOrientation(const std::vector<poly_node_struct>& ring);

}  // namespace Utils
