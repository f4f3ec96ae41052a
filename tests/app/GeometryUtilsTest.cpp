/*
 * Checks the geometry helpers against tables of worked cases: crossings, turn signs, perpendicular
 * feet, points in polygons, areas and winding. A row holds input and expected result, and a loop
 * runs it through the function, for some tables also in a second form, such as a closed or
 * reversed ring, that must agree. Tolerances appear as cases close to a limit.
 */
#include "app/GeometryUtils.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// No expected point in a written case has this value, so finding it after a call shows that the
// coordinate was left alone.
constexpr double kUntouched = -77;

// Code 3 is a crossing inside both segments, 2 a touch at an end, 1 a collinear overlap, 4 no
// meeting. With 4 the point may still change: c (3,-1) and d (3,1) meet the line through a and b
// at (3,0), beyond b.
TEST(SegmentIntersection, CodesAndPoints) {
    const struct {
        coord_struct a, b, c, d;
        int code;
        double x, y;  // kUntouched: the out point is not written
        const char* what;
    } cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 3, 1, 1, "proper crossing"},
        {{0, 0}, {2, 0}, {1, 0}, {1, 5}, 2, 1, 0, "second starts on the first"},
        {{0, 0}, {2, 0}, {2, 0}, {3, 5}, 2, 2, 0, "shared end point"},
        {{0, 0}, {2, 0}, {3, -1}, {3, 1}, 4, 3, 0, "would cross beyond b: point still written"},
        {{0, 0}, {2, 0}, {3, 1}, {4, 1}, 4, kUntouched, kUntouched, "parallel, not collinear"},
        {{0, 0}, {4, 0}, {2, 0}, {6, 0}, 1, 2, 0, "collinear overlap: start of the second"},
        {{0, 0}, {4, 0}, {6, 0}, {3, 0}, 1, 3, 0, "collinear overlap: end of the second"},
        {{1, 0}, {2, 0}, {0, 0}, {4, 0}, 1, 1, 0, "first inside the second"},
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, 4, kUntouched, kUntouched, "collinear, disjoint"},
        {{5, 0}, {5, 4}, {5, 2}, {5, 9}, 1, 5, 2, "vertical collinear overlap"},
        {{0, 0}, {0, 0}, {0, 0}, {3, 0}, 1, 0, 0, "zero-length segment on the other"},
    };
    for (const auto& c : cases) {
        coord_struct point(kUntouched, kUntouched);
        EXPECT_EQ(Utils::IntersectSegments(c.a, c.b, c.c, c.d, point), c.code) << c.what;
        EXPECT_NEAR(point.X, c.x, 1e-12) << c.what;
        EXPECT_NEAR(point.Y, c.y, 1e-12) << c.what;

        // The line-point form agrees; it keeps the caller's extra members or copies a whole end.
        const auto lp = [](const coord_struct& p, int tag) {
            return line_point_struct(tag, tag * 10, static_cast<std::uint8_t>(tag), p.X, p.Y);
        };
        // The input tags 1 to 4 differ from 99, so LineNo tells whether out kept its own members
        // or received a copy of an input end.
        line_point_struct out(99, 990, 9, kUntouched, kUntouched);
        EXPECT_EQ(Utils::IntersectLinePointSegments(lp(c.a, 1), lp(c.b, 2), lp(c.c, 3), lp(c.d, 4), out), c.code)
            << c.what;
        EXPECT_NEAR(out.X, c.x, 1e-12) << c.what;
        EXPECT_NEAR(out.Y, c.y, 1e-12) << c.what;
        if (c.code == 1)
            EXPECT_NE(out.LineNo, 99) << c.what;
        else
            EXPECT_EQ(out.LineNo, 99) << c.what;
    }

    // The position along cd is rounded to 6 decimals in the line-point form only: a crossing a
    // hair inside the end of cd becomes a touch there.
    const coord_struct a(0, 0), b(2, 0), c(1, -1e-7), d(1, 10);
    // c lies 1e-7 below ab and cd is about 10 long, so the crossing sits about 1e-8 along cd. To 6
    // decimals that is 0, the position of c: code 2 instead of 3.
    coord_struct p;
    EXPECT_EQ(Utils::IntersectSegments(a, b, c, d, p), 3);
    line_point_struct out;
    EXPECT_EQ(Utils::IntersectLinePointSegments({0, 0, 0, 0, 0}, {0, 0, 0, 2, 0}, {0, 0, 0, 1, -1e-7},
                                                {0, 0, 0, 1, 10}, out),
              2);
}

TEST(SegmentIntersection, TurnSignsBetweennessAndPerpendiculars) {
    const struct {
        coord_struct a, b, c;
        int sign;
    } turns[] = {{{0, 0}, {10, 0}, {5, 0.04}, 0}, {{0, 0}, {10, 0}, {5, 0.06}, 1},
                 {{0, 0}, {10, 0}, {5, -0.06}, -1}, {{0, 0}, {10, 0}, {20, 0}, 0}};
    // Nearly straight counts as straight: at height 0.04 the cross product is 10 * 0.04 = 0.4 and
    // gives 0, at 0.06 it is 0.6 and gives a left turn, 1.
    for (const auto& t : turns) {
        EXPECT_EQ(Utils::TurnSign(t.a, t.b, t.c), t.sign) << t.c.Y;
        EXPECT_EQ(Utils::AreCollinear(t.a, t.b, t.c), t.sign == 0) << t.c.Y;
    }
    // Betweenness compares x, or y if the segment is vertical: (10,99) passes for a segment on y =
    // 0. The answer is useful just for points known to be collinear. Ends count, in either order.
    EXPECT_TRUE(Utils::PointLiesBetween({0, 0}, {10, 0}, {10, 99}));
    EXPECT_TRUE(Utils::PointLiesBetween({10, 0}, {0, 0}, {0, 0}));
    EXPECT_FALSE(Utils::PointLiesBetween({0, 0}, {10, 0}, {11, 0}));
    EXPECT_TRUE(Utils::PointLiesBetween({3, 0}, {3, 5}, {100, 4}));
    EXPECT_FALSE(Utils::PointLiesBetween({3, 0}, {3, 5}, {3, 6}));

    // A foot outside the segment gives -1, as at x = 15 on a segment ending at 10; the x and y of
    // that row are filler and not compared.
    const struct {
        coord_struct a, b, p;
        double distance, x, y;
    } feet[] = {
        {{0, 0}, {10, 0}, {5, 3}, 3, 5, 0},
        {{0, 0}, {10, 0}, {15, 3}, -1, 0, 0},
        {{0, 0}, {10, 10}, {0, 10}, 7.0710678118654755, 5, 5},
        {{500000, 6000000}, {500000, 6001000}, {500010, 6000500}, 10, 500000, 6000500},
    };
    for (const auto& f : feet) {
        coord_struct foot;
        EXPECT_NEAR(Utils::PerpendicularDistanceToSegment(f.a, f.b, f.p, foot), f.distance, 1e-6) << f.p.X;
        if (f.distance >= 0) {
            EXPECT_NEAR(foot.X, f.x, 1e-6) << f.p.X;
            EXPECT_NEAR(foot.Y, f.y, 1e-6) << f.p.X;
        }
    }
}

TEST(PointInPolygon, InsideOutsideEdgesAndVertices) {
    const std::vector<coord_struct> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    std::vector<coord_struct> closed = square;
    closed.push_back(square.front());
    const struct {
        coord_struct p;
        int code;
    } cases[] = {
        {{5, 5}, 1},    {{15, 5}, 2},     {{-1, 5}, 2},    {{5, -3}, 2},    {{10, 5}, 4},
        {{0, 5}, 4},    {{5, 0}, 4},      {{5, 10}, 4},    {{10, 10}, 3},   {{0, 0}, 3},
        {{10 + 1e-9, 10 - 1e-9}, 3},      {{10, 20}, 2},   {{20, 10}, 2},   {{0.001, 9.999}, 1},
    };
    // Code 1 is inside, 2 outside, 3 a vertex, 4 an edge. (10,20) lies on the extension of an edge
    // and must stay outside; a point 1e-9 off a corner still counts as the vertex.
    for (const auto& c : cases) {
        EXPECT_EQ(Utils::IsPointInPolygon(c.p, square), c.code) << c.p.X << "," << c.p.Y;
        EXPECT_EQ(Utils::IsPointInPolygon(c.p, closed), c.code) << "closed " << c.p.X << "," << c.p.Y;
        std::vector<coord_struct> reversed(square.rbegin(), square.rend());
        EXPECT_EQ(Utils::IsPointInPolygon(c.p, reversed), c.code) << "reversed " << c.p.X << "," << c.p.Y;
    }

    // A concave ring: the notch between the two prongs is outside.
    const std::vector<int_point_struct> u = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
    EXPECT_EQ(Utils::IsPointInIntPolygon({15, 20}, u), 2);
    EXPECT_EQ(Utils::IsPointInIntPolygon({5, 20}, u), 1);
    EXPECT_EQ(Utils::IsPointInIntPolygon({15, 10}, u), 4);
    EXPECT_EQ(Utils::IsPointInIntPolygon({20, 10}, u), 3);

    // Degenerate rings have no inside: (1,1) lies midway between the two points yet is outside,
    // while a vertex is still recognised.
    EXPECT_EQ(Utils::IsPointInPolygon({0, 0}, {}), 2);
    EXPECT_EQ(Utils::IsPointInPolygon({1, 1}, {{0, 0}, {2, 2}}), 2);
    EXPECT_EQ(Utils::IsPointInPolygon({2, 2}, {{0, 0}, {2, 2}}), 3);
}

TEST(PolygonMeasures, AreaAndOrientation) {
    const std::vector<int_point_struct> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(Utils::PolygonArea(square), 100);
    EXPECT_EQ(Utils::PolygonArea({square.rbegin(), square.rend()}), 100);
    EXPECT_EQ(Utils::PolygonArea({}), 0);
    // Products beyond 32 bits.
    const std::vector<int_point_struct> big = {{0, 0}, {100000, 0}, {100000, 100000}, {0, 100000}};
    EXPECT_EQ(Utils::PolygonArea(big), 1e10);
    // The legs are 4294967295 long: the differences exceed 32-bit signed integers, and their
    // product, about 1.8e19, exceeds 64-bit signed ones.
    const std::vector<int_point_struct> extreme = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}};
    EXPECT_DOUBLE_EQ(Utils::PolygonArea(extreme), 4294967295.0 * 4294967295.0 / 2);

    using Ring = std::vector<poly_node_struct>;
    // With y pointing up, 1 means clockwise and -1 counterclockwise. Points on one line enclose
    // nothing and give 0.
    const struct {
        Ring ring;
        int orientation;
    } cases[] = {
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 1},
        {{{10, 0}, {10, 10}, {0, 10}, {0, 0}}, -1},
        {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, 1},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, -1},
        {{{0, 0}, {5, 5}, {10, 10}}, 0},
        {{}, 0},
        {{{3, 3}}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::PolygonOrientation(c.ring), c.orientation) << c.ring.size();
}

}  // namespace
