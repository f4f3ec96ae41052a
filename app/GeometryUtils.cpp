/*
 * Works out how segments, points and polygons lie to one another from signed areas. The templates
 * in the unnamed namespace hold the shared arithmetic, and the public functions instantiate them
 * for one point type each. A segment test solves for the positions along both segments and turns
 * to the collinear test when they are parallel; the perpendicular distance is itself a segment
 * intersection. Nothing is kept between calls, so the functions can be called in any order.
 */
#include "app/GeometryUtils.h"

#include "app/MathUtils.h"

#include <cmath>

namespace Utils {

namespace {

// The cross product of ab and ac is twice the signed area of the triangle, so the allowed distance
// from the line shrinks as ab grows. With a = (0,0) and b = (10,0), c = (5,0.04) gives 0.4 and
// counts as on the line, while c = (5,0.06) gives 0.6 and returns 1.
template <typename P>
int TurnSignOf(const P& a, const P& b, const P& c) {
    const double v = (b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y);
    if (v > 0.5) return 1;
    if (v < -0.5) return -1;
    return 0;
}

// Both orders of the ends are tested, so a and b may come either way round, and the ends
// themselves count. A vertical segment has no extent in x, which is why y decides there.
template <typename P>
bool LiesBetween(const P& a, const P& b, const P& p) {
    if (std::fabs(a.X - b.X) < 1e-12) return (a.Y <= p.Y && p.Y <= b.Y) || (a.Y >= p.Y && p.Y >= b.Y);
    return (a.X <= p.X && p.X <= b.X) || (a.X >= p.X && p.X >= b.X);
}

// Expects parallel segments: c alone is then enough to tell whether both share a line. An end of
// cd is preferred as the answer, so (0,0)-(10,0) with (4,0)-(20,0) gives (4,0). Segments that
// merely share an end on that line also report SEGMENTS_OVERLAP.
template <typename P>
int IntersectCollinear(const P& a, const P& b, const P& c, const P& d, P& point) {
    if (TurnSignOf(a, b, c) != 0) return SEGMENTS_APART;
    for (const P* candidate : {&c, &d}) {
        if (LiesBetween(a, b, *candidate)) {
            point = *candidate;
            return SEGMENTS_OVERLAP;
        }
    }
    // Needed when ab lies wholly within cd, where neither c nor d is between a and b.
    for (const P* candidate : {&a, &b}) {
        if (LiesBetween(c, d, *candidate)) {
            point = *candidate;
            return SEGMENTS_OVERLAP;
        }
    }
    return SEGMENTS_APART;
}

// Solves for s along ab and t along cd, where 0 to 1 is the segment itself. For (0,0)-(10,0) and
// (5,-5)-(5,5) denom is -100 and both numerators are -50, so s and t are 0.5, the code is
// SEGMENTS_CROSS and the point is (5,0).
template <typename P>
int Intersect(const P& a, const P& b, const P& c, const P& d, P& point, bool roundT) {
    double denom = a.X * (d.Y - c.Y) + b.X * (c.Y - d.Y) + d.X * (b.Y - a.Y) + c.X * (a.Y - b.Y);
    // Snapping to zero sends nearly parallel segments to the collinear test instead of dividing by
    // a tiny number.
    if (std::fabs(denom) < 1e-8) denom = 0;
    if (denom == 0) return IntersectCollinear(a, b, c, d, point);

    // A parameter of exactly 0 or 1 is an end point; that is also what remains when neither the
    // crossing nor the apart test below holds.
    int code = SEGMENTS_TOUCH;
    double num = a.X * (d.Y - c.Y) + c.X * (a.Y - d.Y) + d.X * (c.Y - a.Y);
    // A tiny negative rest would make s negative and the segments apart; as zero it makes a an
    // exact end point.
    if (std::fabs(num) < 1e-8) num = 0;
    const double s = num / denom;
    num = -(a.X * (c.Y - b.Y) + b.X * (a.Y - c.Y) + c.X * (b.Y - a.Y));
    double t = num / denom;
    // Rounding pulls a crossing very near c or d onto that end: 0.9999998 and 1.0000003 both
    // become 1, which is a touch unless s is out of range.
    if (roundT) t = RoundTo(t, 6);

    if (s > 0 && s < 1 && t > 0 && t < 1)
        code = SEGMENTS_CROSS;
    else if (s < 0 || s > 1 || t < 0 || t > 1)
        code = SEGMENTS_APART;
    point.X = a.X + s * (b.X - a.X);
    point.Y = a.Y + s * (b.Y - a.Y);
    return code;
}

// Counts edges crossing the horizontal through p on either side. For the square (0,0) to (10,10),
// p = (5,5) gets one crossing on each side and is inside; p = (5,0) gets one on the right and none
// on the left, so it is on an edge.
template <typename V>
int PointInPolygonOf(double px, double py, const std::vector<V>& polygon) {
    const std::size_t n = polygon.size();
    if (n == 0) return POLYGON_OUTSIDE;
    // Vertices relative to p, with coordinates within 1e-8 of p's snapped onto it.
    const auto shifted = [&](std::size_t i) {
        double x = static_cast<double>(polygon[i].X) - px, y = static_cast<double>(polygon[i].Y) - py;
        if (std::fabs(x) < 1e-8) x = 0;
        if (std::fabs(y) < 1e-8) y = 0;
        return coord_struct(x, y);
    };
    // Crossings of the horizontal through p, right and left of it; differing parity means p is on
    // an edge.
    int right = 0, left = 0;
    // Starting from the last vertex brings in the closing edge. A repeated closing node does no
    // harm, since an edge of no length crosses nothing.
    coord_struct previous = shifted(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const coord_struct v = shifted(i);
        if (v.X == 0 && v.Y == 0) return POLYGON_VERTEX;
        // The right count splits vertices into above and not above, the left count into below and
        // not below. The two therefore treat vertices on the horizontal differently, which is what
        // exposes an edge point. The ends differ in Y here, so the division has a non-zero
        // divisor.
        if ((v.Y > 0) != (previous.Y > 0)) {
            const double x = (v.X * previous.Y - previous.X * v.Y) / (previous.Y - v.Y);
            if (x > 0) ++right;
        }
        if ((v.Y < 0) != (previous.Y < 0)) {
            const double x = (v.X * previous.Y - previous.X * v.Y) / (previous.Y - v.Y);
            if (x < 0) ++left;
        }
        previous = v;
    }
    if ((right % 2) != (left % 2)) return POLYGON_EDGE;
    return right % 2 == 1 ? POLYGON_INSIDE : POLYGON_OUTSIDE;
}

}  // namespace

int IntersectSegments(const coord_struct& a, const coord_struct& b, const coord_struct& c, const coord_struct& d,
                      coord_struct& point) {
    return Intersect(a, b, c, d, point, false);
}

int IntersectLinePointSegments(const line_point_struct& a, const line_point_struct& b, const line_point_struct& c,
                               const line_point_struct& d, line_point_struct& point) {
    return Intersect(a, b, c, d, point, true);
}

int IntersectCollinearSegments(const coord_struct& a, const coord_struct& b, const coord_struct& c,
                               const coord_struct& d, coord_struct& point) {
    return IntersectCollinear(a, b, c, d, point);
}

int IntersectCollinearLinePointSegments(const line_point_struct& a, const line_point_struct& b,
                                        const line_point_struct& c, const line_point_struct& d,
                                        line_point_struct& point) {
    return IntersectCollinear(a, b, c, d, point);
}

int TurnSign(const coord_struct& a, const coord_struct& b, const coord_struct& c) { return TurnSignOf(a, b, c); }

int LinePointTurnSign(const line_point_struct& a, const line_point_struct& b, const line_point_struct& c) {
    return TurnSignOf(a, b, c);
}

bool AreCollinear(const coord_struct& a, const coord_struct& b, const coord_struct& c) {
    return TurnSignOf(a, b, c) == 0;
}

bool AreLinePointsCollinear(const line_point_struct& a, const line_point_struct& b, const line_point_struct& c) {
    return TurnSignOf(a, b, c) == 0;
}

bool PointLiesBetween(const coord_struct& a, const coord_struct& b, const coord_struct& p) {
    return LiesBetween(a, b, p);
}

bool LinePointLiesBetween(const line_point_struct& a, const line_point_struct& b, const line_point_struct& p) {
    return LiesBetween(a, b, p);
}

double PerpendicularDistanceToSegment(const coord_struct& a, const coord_struct& b, const coord_struct& p,
                                      coord_struct& foot) {
    // A long construction line through p at right angles to ab finds the foot by intersection.
    constexpr double reach = 9999999.0;
    // The angle is measured from the y axis, hence sine for X and cosine for Y below.
    const double phi = Bearing(b.X - a.X, b.Y - a.Y) + PI / 2;
    const coord_struct q1(p.X + reach * std::sin(phi), p.Y + reach * std::cos(phi));
    const coord_struct q2(p.X - reach * std::sin(phi), p.Y - reach * std::cos(phi));
    // Meeting ab at one of its ends still counts as a foot. For (0,0)-(10,0), p = (4,3) gives 3,
    // while p = (12,3) gives s = 1.2 and so -1. p is read again after foot is written, so the two
    // must be different objects.
    if (IntersectSegments(a, b, q1, q2, foot) == SEGMENTS_APART) return -1;
    const double dx = p.X - foot.X, dy = p.Y - foot.Y;
    return std::sqrt(dx * dx + dy * dy);
}

int IsPointInPolygon(const coord_struct& p, const std::vector<coord_struct>& polygon) {
    return PointInPolygonOf(p.X, p.Y, polygon);
}

int IsPointInIntPolygon(const int_point_struct& p, const std::vector<int_point_struct>& polygon) {
    return PointInPolygonOf(p.X, p.Y, polygon);
}

// Sums cross products around the ring and drops the sign, so direction does not matter. The
// rectangle (0,0), (4,0), (4,3), (0,3) adds 0 + 12 + 12 + 0 = 24 and gives 12. Fewer than three
// vertices give 0.
double PolygonArea(const std::vector<int_point_struct>& polygon) {
    const std::size_t n = polygon.size();
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& u = polygon[i];
        const auto& v = polygon[i + 1 == n ? 0 : i + 1];
        // 64-bit products: screen coordinates beyond ±32,000 would overflow 32 bits.
        sum += static_cast<double>(static_cast<std::int64_t>(u.X) * v.Y - static_cast<std::int64_t>(v.X) * u.Y);
    }
    return std::fabs(sum) / 2;
}

int PolygonOrientation(const std::vector<poly_node_struct>& ring) {
    std::size_t n = ring.size();
    // Must come before front() and back(), which need at least one node.
    if (n == 0) return 0;
    if (ring.front().X == ring.back().X && ring.front().Y == ring.back().Y) --n;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& u = ring[i];
        const auto& v = ring[i + 1 == n ? 0 : i + 1];
        // Sums twice the signed area under the edges. The ring (0,0), (0,1), (1,1), (1,0) adds 0 +
        // 2 + 0 + 0, which is positive and so clockwise.
        sum += (v.X - u.X) * (v.Y + u.Y);
    }
    return sum > 0 ? 1 : (sum < 0 ? -1 : 0);
}

}  // namespace Utils
