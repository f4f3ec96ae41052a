#include "main/UtilIntersection.h"

#include "UtilTestSupport.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "project/OpenProjectState.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using namespace MainUtil;
using Domain::SPS::TLineData;

struct Vertex {
    double x, y;
};

// A line through the vertices, point numbers first, first + 1, ...; every attribute of a point is
// its point number times the scale.
TLineData Line(char type, double number, std::initializer_list<Vertex> vertices, double firstPoint = 1,
               double scale = 0) {
    TLineData line;
    line.recordType = type;
    line.lineNumber = number;
    double pn = firstPoint;
    for (const Vertex& v : vertices) {
        Domain::SPS::point_struct p;
        p.easting = v.x;
        p.northing = v.y;
        p.pointNumber = pn;
        p.attributes.resize(6);
        // With scale 1, point 1000 gets the six attributes 1000, 2000, ... 6000. The default scale
        // 0 makes them all zero, so the other line's values come through unchanged in the
        // differences.
        for (std::size_t u = 0; u < 6; ++u) p.attributes[u] = pn * scale * static_cast<double>(u + 1);
        line.points.push_back(p);
        pn += 1;
    }
    return line;
}

IntersectionResult Cross(const TLineData& a, const TLineData& b) { return ComputeIntersections({&a, &b}, nullptr); }

TEST(UtilIntersection, CrossingsThroughSegmentsVerticesAndBends) {
    const TLineData straight = Line('R', 1, {{0, 0}, {100, 0}, {200, 0}});
    struct Case {
        const char* what;
        TLineData other;
        std::vector<Vertex> crossings;
    };
    // A crossing counts where one line passes through to the other side, and once only, even when
    // the spot is a vertex shared by two segments. Merely touching, starting or ending on the line
    // gives none. Neither does a stretch that runs along the line, although that case enters from
    // below and leaves above.
    const Case cases[] = {
        {"perpendicular", Line('S', 2, {{150, -100}, {150, 100}}), {{150, 0}}},
        {"parallel", Line('S', 2, {{0, 10}, {200, 10}}), {}},
        {"through a vertex of one line", Line('S', 2, {{100, -100}, {100, 100}}), {{100, 0}}},
        {"through a vertex of both", Line('S', 2, {{100, -100}, {100, 0}, {100, 100}}), {{100, 0}}},
        {"slanted through a shared vertex", Line('S', 2, {{50, -50}, {100, 0}, {120, 80}}), {{100, 0}}},
        {"touching at a vertex from one side", Line('S', 2, {{50, -100}, {100, 0}, {150, -100}}), {}},
        {"starting on the line", Line('S', 2, {{100, 0}, {100, 100}}), {}},
        {"ending on the line", Line('S', 2, {{150, 100}, {150, 0}}), {}},
        {"overlapping along the line", Line('S', 2, {{50, -50}, {50, 0}, {150, 0}, {150, 50}}), {}},
        {"bent back across twice", Line('S', 2, {{50, -50}, {50, 50}, {150, 50}, {150, -50}}), {{50, 0}, {150, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IntersectionResult result = Cross(straight, c.other);
        // Must stop the test on a mismatch, because the loop below indexes the result by the
        // expected count.
        ASSERT_EQ(result.Crossings.size(), c.crossings.size());
        for (std::size_t i = 0; i < c.crossings.size(); ++i) {
            EXPECT_NEAR(result.Crossings[i].Easting, c.crossings[i].x, 1e-9);
            EXPECT_NEAR(result.Crossings[i].Northing, c.crossings[i].y, 1e-9);
        }
    }
    // A bend whose chord misses the other line: (0,0)-(100,0)-(100,100) against y = 50 from x = 90.
    const TLineData elbow = Line('S', 3, {{0, 0}, {100, 0}, {100, 100}});
    // It starts at x = 90 because the chord from (0,0) to (100,100) is at x = 50 when y = 50, so a
    // test against the chord alone would find nothing there.
    const TLineData shortLine = Line('R', 4, {{90, 50}, {200, 50}});
    const IntersectionResult bend = Cross(elbow, shortLine);
    ASSERT_EQ(bend.Crossings.size(), 1u);
    EXPECT_NEAR(bend.Crossings[0].Easting, 100, 1e-9);
    EXPECT_NEAR(bend.Crossings[0].Northing, 50, 1e-9);
    // The crossing lies halfway up the second segment, between point 2 at (100,0) and point 3 at
    // (100,100), hence 2.5.
    EXPECT_NEAR(bend.Crossings[0].PointNumber1, 2.5, 1e-9);
}

// Long lines whose bounds cover each other whole: a line zigzagging across a slantwise line and one
// zigzagging up a north-running line cross them at every segment, in the order of their segments.
TEST(UtilIntersection, ZigzagsCrossLongLinesAtEverySegmentInOrder) {
    // 100 segments need 101 points, which is why the loop below runs up to and including this
    // number.
    constexpr int Segments = 100;
    TLineData slantwise = Line('S', 1, {});
    TLineData acrossIt = Line('R', 2, {});
    TLineData upIt = Line('R', 3, {});
    for (int i = 0; i <= Segments; ++i) {
        // Even points lie 5 to one side and odd points 5 to the other, so each segment changes
        // sides at its middle. For the first segment across the slantwise line, (5,-5) to (5,15)
        // meets y = x at (5,5); for the one going up, (305,0) to (295,10) meets x = 300 at y = 5.
        const double side = i % 2 == 0 ? 5.0 : -5.0;
        for (auto [line, x, y] : {std::tuple{&slantwise, 10.0 * i, 10.0 * i},
                                  std::tuple{&acrossIt, 10.0 * i + side, 10.0 * i - side},
                                  std::tuple{&upIt, 300.0 + side, 10.0 * i}}) {
            Domain::SPS::point_struct p;
            p.easting = x;
            p.northing = y;
            p.pointNumber = 1 + i;
            p.attributes.resize(6);
            line->points.push_back(p);
        }
    }
    // Reaches 10 beyond the zigzag at both ends, so no crossing falls on an end of this line.
    const TLineData north = Line('S', 4, {{300, -10}, {300, 1010}});
    struct Case {
        const char* what;
        const TLineData& first;
        const TLineData& second;
        double x0, y0, dx, dy;  // crossing i at (x0 + i dx, y0 + i dy)
        bool alongFirst;        // the first line's point numbers go up with i
    };
    for (const Case& c : {Case{"across the slantwise line", slantwise, acrossIt, 5, 5, 10, 10, true},
                          Case{"up the north line", north, upIt, 300, 5, 0, 10, false}}) {
        SCOPED_TRACE(c.what);
        const IntersectionResult result = Cross(c.first, c.second);
        ASSERT_EQ(result.Crossings.size(), static_cast<std::size_t>(Segments));
        for (int i = 0; i < Segments; ++i) {
            const IntersectionCrossing& crossing = result.Crossings[static_cast<std::size_t>(i)];
            EXPECT_NEAR(crossing.Easting, c.x0 + i * c.dx, 1e-9) << i;
            EXPECT_NEAR(crossing.Northing, c.y0 + i * c.dy, 1e-9) << i;
            // Each zigzag segment is cut at its middle, so crossing i lies between points i + 1
            // and i + 2, at 1.5 + i.
            EXPECT_NEAR(crossing.PointNumber2, 1.5 + i, 1e-9) << i;
            // The north line is a single segment with points 1 and 2, so its point number creeps
            // up by a fraction per crossing and does not follow 1.5 + i.
            if (c.alongFirst) {
                EXPECT_NEAR(crossing.PointNumber1, 1.5 + i, 1e-9) << i;
            }
        }
    }
}

// A grid of many short lines, listed east and north in turn, with a line without points and one of
// a single point among them: each line meets the lines after it that cross it, in their order.
TEST(UtilIntersection, AGridOfShortLinesCrossesInTheOrderOfTheLines) {
    constexpr int Side = 30;
    std::vector<TLineData> lines;
    for (int k = 0; k < Side; ++k) {
        // Lines run at 5, 45, ... 1165. None of them is at 600, so the middle vertex of an east
        // line never falls on a crossing.
        const double at = 40.0 * k + 5;
        lines.push_back(Line('R', 100 + k, {{-10, at}, {600, at}, {1210, at}}));
        lines.push_back(Line('S', 200 + k, {{at, -10}, {at, 1210}}));
        if (k == Side / 2) {
            lines.push_back(Line('S', 300, {}));
            lines.push_back(Line('S', 301, {{at, at}}));
        }
    }
    // The pointers are taken only once the vector is complete, since a later push_back could move
    // the lines and leave them dangling.
    std::vector<const TLineData*> all;
    for (const TLineData& line : lines) all.push_back(&line);
    std::vector<Vertex> expected;
    for (int k = 0; k < Side; ++k) {
        for (int b = k; b < Side; ++b) expected.push_back({40.0 * b + 5, 40.0 * k + 5});      // east line k
        for (int a = k + 1; a < Side; ++a) expected.push_back({40.0 * k + 5, 40.0 * a + 5});  // north line k
    }
    const IntersectionResult result = ComputeIntersections(all, nullptr);
    ASSERT_EQ(result.Crossings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(result.Crossings[i].Easting, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(result.Crossings[i].Northing, expected[i].y, 1e-9) << i;
    }
    // The line without points and the one with a single point must not be counted as failed pairs
    // either.
    EXPECT_EQ(result.FailedPairs, 0);
}

TEST(UtilIntersection, PointNumbersAndAttributesAreInterpolatedByDistance) {
    // Line 1 attributes k·pn, line 2 none: the differences are line 1's values at the crossing.
    const TLineData a = Line('R', 10, {{0, 0}, {100, 0}}, 1000, 1);
    const TLineData b = Line('S', 20, {{25, -10}, {25, 30}}, 500, 0);
    const IntersectionResult result = Cross(a, b);
    ASSERT_EQ(result.Crossings.size(), 1u);
    const IntersectionCrossing& c = result.Crossings[0];
    EXPECT_NEAR(c.PointNumber1, 1000.25, 1e-9);
    EXPECT_NEAR(c.PointNumber2, 500.25, 1e-9);
    EXPECT_EQ(c.LineType1, 'R');
    EXPECT_EQ(c.LineNumber2, 20);
    for (std::size_t u = 0; u < 6; ++u) EXPECT_NEAR(c.Differences[u], 1000.25 * static_cast<double>(u + 1), 1e-6);
    // The seventh difference compares the fifth and sixth: 5001.25 - 6001.5 = -1000.25.
    EXPECT_NEAR(c.Differences[6], 1000.25 * 5 - 1000.25 * 6, 1e-6);

    const std::vector<std::string> report = IntersectionReport(result);
    ASSERT_EQ(report.size(), 14u);
    EXPECT_EQ(report[0], "Number of lines processed: 2");
    EXPECT_EQ(report[1], "Number of intersections found: 1");
    EXPECT_EQ(report[3], "attribute                  Mean        Min        Max");
    // With a single crossing the mean, minimum and maximum are the same value; 1000.25 shows as
    // 1000.2 with one decimal.
    EXPECT_EQ(report[4], "Static Correction        1000.2     1000.2     1000.2");
    EXPECT_EQ(report[12], "Line 1      Point 1    Line 2      Point2     Easting      Northing    ");
    EXPECT_EQ(report[13], "R     10.00    1000.25 S     20.00     500.25         25.0          0.0");
}

TEST(UtilIntersection, AStopKeepsTheCrossingsFoundSoFar) {
    // Three vertical lines crossing two horizontal ones; stop before the second line 1.
    const TLineData h1 = Line('R', 1, {{0, 0}, {300, 0}});
    const TLineData h2 = Line('R', 2, {{0, 50}, {300, 50}});
    const TLineData v1 = Line('S', 3, {{100, -10}, {100, 60}});
    const TLineData v2 = Line('S', 4, {{200, -10}, {200, 60}});
    UtilTest::RecordingProgress progress;
    // Returning false asks for a stop. The report with 0 lines done lets h1 run, the one with 1
    // done ends the run before h2.
    progress.Hook = [](std::int64_t done, std::int64_t) { return done < 1; };
    const IntersectionResult stopped = ComputeIntersections({&h1, &h2, &v1, &v2}, &progress);
    EXPECT_TRUE(stopped.Stopped);
    // Counts the lines given to the run, not those reached before the stop.
    EXPECT_EQ(stopped.LinesProcessed, 4);
    EXPECT_EQ(stopped.Crossings.size(), 2u);  // h1 with v1 and v2
    EXPECT_EQ(ComputeIntersections({&h1, &h2, &v1, &v2}, nullptr).Crossings.size(), 4u);
    // Without crossings the report ends after its two counts, with neither the attribute table nor
    // the list of crossings.
    EXPECT_EQ(IntersectionReport(ComputeIntersections({}, nullptr)),
              (std::vector<std::string>{"Number of lines processed: 0", "Number of intersections found: 0"}));
}

TEST(UtilIntersection, TheStoreHoldsOneLineOfCrossingsAndIsReplacedByEachRun) {
    App::OpenProjectState state;
    state.AllocateSlots();
    const TLineData a = Line('R', 1, {{0, 0}, {100, 0}});
    const TLineData b = Line('S', 2, {{50, -10}, {50, 10}});
    FillIntersectionStore(state, Cross(a, b));
    // The second fill must replace the first; if it appended, the counts of files, lines or points
    // below would double.
    FillIntersectionStore(state, Cross(a, b));
    const Domain::SPS::TFileData& store = state.IntersectionFileData[0];
    EXPECT_EQ(state.NumIntersectionFiles, 1);
    ASSERT_EQ(store.lines.size(), 1u);
    ASSERT_EQ(store.lines[0].points.size(), 1u);
    EXPECT_EQ(store.lines[0].points[0].recordType, 'I');
    EXPECT_EQ(store.lines[0].points[0].crossing()->otherType, 'S');
    EXPECT_EQ(store.kind, App::KIND_INTERSECTION);
}

}  // namespace
