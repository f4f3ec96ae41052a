/*
 * Checks the tools that make, move and renumber the points of a line: filling gaps between
 * receivers, shifting along the line, placing killed points, giving repeated shots their index and
 * renumbering a line. Most tests build their lines with Point and LineOfPoints, call one tool, and
 * compare positions that can be worked out by hand. The tools change the line in place, and their
 * result tells whether or how much was changed. Input that gives no direction or no proportion has
 * to leave the points as they were.
 */
#include "database/ReceiverTools.h"
#include "domain/SPSFileData.h"
#include "tests/database/DatabaseTestSupport.h"
#include "support/PointTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Database;
using Domain::SPS::point_struct;
using Domain::SPS::TLineData;

// The fifth attribute is a tenth of the point number, so its value at an interpolated number is
// known in advance: 102.2 must have 10.22.
point_struct Point(double number, double easting, double northing, const char* code = "R1", int index = 1) {
    point_struct p;
    p.recordType = 'R';
    p.pointNumber = number;
    p.easting = easting;
    p.northing = northing;
    p.pointCode = code;
    p.pointIndex = index;
    p.attributes.resize(6);
    p.attributes[4] = number / 10.0;
    return p;
}

// The line gets a name but no owner or line number. Tests that need those set them afterwards.
TLineData LineOfPoints(char type, Domain::SPS::PointList points) {
    TLineData line;
    line.recordType = type;
    line.name = "2001";
    line.points = std::move(points);
    return line;
}

// The increment is a wish, and the gap is split into equal steps near it. From 100 to 111 by 2
// there is room for five steps, each 2.2 long, so four points are made. From 100 to 103 only one
// step fits and no point is made. An increment of -2.7 gives the same points as 2, while 0.5 and
// falling numbers give none.
TEST(ReceiverTools, InterpolateReceiversSpreadsTheStepEvenly) {
    const struct {
        double from, to, increment;
        std::vector<double> made;
    } cases[] = {
        {100, 111, 2, {102.2, 104.4, 106.6, 108.8}},
        {100, 110, 2, {102, 104, 106, 108}},
        {100, 110, -2.7, {102, 104, 106, 108}},
        {100, 103, 2, {}},
        {110, 100, 2, {}},
        {100, 110, 0.5, {}},
    };
    for (const auto& c : cases) {
        TLineData line = LineOfPoints('R', {Point(c.from, 0, 0), Point(c.to, 100, 50)});
        // A time and compare values on the first point alone show that the new points take over
        // the fields that are not interpolated from the point before them.
        line.points[0].SetTimeText("10:00:00", false);
        line.points[0].EditCompareValues() = {7.0};
        const int made = InterpolateReceivers(line, c.increment);
        ASSERT_EQ(made, static_cast<int>(c.made.size())) << c.from << "-" << c.to << " by " << c.increment;
        if (c.made.empty()) continue;
        ASSERT_EQ(line.points.size(), c.made.size() + 2);
        for (std::size_t k = 0; k < c.made.size(); ++k) {
            const point_struct& p = line.points[k + 1];
            EXPECT_NEAR(p.pointNumber, c.made[k], 1e-9);
            // The share of the way from the first point to the last. For 102.2 between 100 and 111
            // it is 0.2, so the easting must be 20.
            const double f = (p.pointNumber - c.from) / (c.to - c.from);
            EXPECT_NEAR(p.easting, 100 * f, 1e-9);
            EXPECT_NEAR(p.attributes[4], (c.from + (c.to - c.from) * f) / 10.0, 1e-9);
            EXPECT_EQ(p.pointIndex, 1);
            EXPECT_EQ(p.timeText().view(), "10:00:00");
            EXPECT_EQ(p.compareValues(), std::vector<double>{7.0});
        }
        EXPECT_EQ(line.points.front().pointNumber, c.from);
        EXPECT_EQ(line.points.back().pointNumber, c.to);
        EXPECT_FALSE(line.saved);
    }
}

// A positive shift moves towards rising numbers, whichever way the points are stored.
TEST(ReceiverTools, ShiftFollowsRisingNumbersInBothOrders) {
    // The numbers rise to the north, so a shift of 5 adds 5 to the northing. The last point has no
    // follower to take a direction from and must move by the same amount.
    TLineData rising = LineOfPoints('R', {Point(1, 0, 0), Point(2, 0, 10), Point(3, 0, 20)});
    ASSERT_TRUE(ShiftReceivers(rising, 5));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(rising.points[i].northing, 10.0 * static_cast<double>(i) + 5, 1e-9);
        EXPECT_NEAR(rising.points[i].easting, 0, 1e-9);
    }
    // Stored from 3 down to 1, with the easting growing with the number. Following the stored
    // order would move the points west, to 15, 5 and -5.
    TLineData falling = LineOfPoints('R', {Point(3, 20, 0), Point(2, 10, 0), Point(1, 0, 0)});
    ASSERT_TRUE(ShiftReceivers(falling, 5));
    EXPECT_NEAR(falling.points[0].easting, 25, 1e-9);
    EXPECT_NEAR(falling.points[1].easting, 15, 1e-9);
    EXPECT_NEAR(falling.points[2].easting, 5, 1e-9);

    // Two points of one number give no rising direction, so the shift is refused and nothing
    // moves.
    TLineData same = LineOfPoints('R', {Point(1, 0, 0), Point(1, 0, 10)});
    EXPECT_FALSE(ShiftReceivers(same, 5));
    EXPECT_EQ(same.points[1].northing, 10);
}

TEST(ReceiverTools, KilledPointsBetweenTheirLiveNeighbours) {
    // The position follows the point number, not the place in the list. Between 100 at 0 and 104
    // at 40, shot 101 belongs at 10 and 102 at 20, and an even spread would give 13.3 and 26.7.
    // The points also take the code of a live neighbour, so they no longer count as killed.
    TLineData line = LineOfPoints('S', {Point(100, 0, 0, "S1"), Point(101, 99, 99, "KL"), Point(102, 99, 99, "KL"),
                                Point(104, 40, 0, "S1")});
    EXPECT_EQ(InterpolateKilledPoints(line, {"KL"}, {}), 2);
    EXPECT_NEAR(line.points[1].easting, 10, 1e-9);
    EXPECT_NEAR(line.points[2].easting, 20, 1e-9);
    EXPECT_EQ(line.points[1].pointCode.view(), "S1");
    EXPECT_NEAR(line.points[2].attributes[4], 10.2, 1e-9);

    // No live point after it, and two live neighbours of one number: both stay, no division by zero.
    TLineData open = LineOfPoints('S', {Point(100, 0, 0, "S1"), Point(101, 99, 99, "KL")});
    EXPECT_EQ(InterpolateKilledPoints(open, {"KL"}, {}), 0);
    EXPECT_EQ(open.points[1].easting, 99);
    TLineData same = LineOfPoints('S', {Point(100, 0, 0, "S1"), Point(100, 99, 99, "KL"), Point(100, 40, 0, "S1")});
    EXPECT_EQ(InterpolateKilledPoints(same, {"KL"}, {}), 0);
    EXPECT_EQ(same.points[1].easting, 99);
    EXPECT_TRUE(std::isfinite(same.points[1].northing));

    // Each index keeps to its own neighbours, and a point just interpolated is the live one
    // before the next.
    TLineData twoIndexes = LineOfPoints('S', {Point(100, 0, 0, "S1", 1), Point(100, 1000, 0, "S1", 2),
                                              Point(101, 99, 99, "KL", 1), Point(101, 99, 99, "KL", 2),
                                              Point(102, 20, 0, "S1", 1), Point(102, 99, 99, "KL", 2),
                                              Point(104, 1040, 0, "S1", 2)});
    // Index 1 runs from 0 to 20 and index 2 from 1000 to 1040, so a neighbour taken from the wrong
    // index would be far off. Shot 102 of index 2 lies a third of the way from the new 101 at 1010
    // to 104 at 1040, which is 1020.
    EXPECT_EQ(InterpolateKilledPoints(twoIndexes, {"KL"}, {}), 3);
    EXPECT_NEAR(twoIndexes.points[2].easting, 10, 1e-9);
    EXPECT_NEAR(twoIndexes.points[3].easting, 1010, 1e-9);
    EXPECT_NEAR(twoIndexes.points[5].easting, 1020, 1e-9);
}

TEST(ReceiverTools, ReShotsGetRisingIndexesWhateverTheFileOrder) {
    Domain::SPS::TFileData late, early;
    const auto shot = [](double number, double time, int index) {
        point_struct p = Point(number, 0, 0, "E1", index);
        // All shots fall on the same day, so the seconds given by the test decide their order.
        TestSupport::SetTimeOfYear(p, 99 * 86400.0 + time);
        return p;
    };
    // The later file holds the third shot of 110 and comes first in the list.
    late.name = "late.s01";
    // This shot was taken at 900, after the two at 200 and 300 in the other file, so it must
    // become index 3 although its file is handed over first.
    late.lines.push_back(LineOfPoints('S', {shot(110, 900, 1)}));
    early.name = "early.s01";
    early.lines.push_back(LineOfPoints('S', {shot(109, 100, 1), shot(110, 200, 1), shot(110, 300, 1), shot(111, 400, 3)}));
    for (auto* f : {&late, &early}) {
        // The line number differs from the name 2001 on purpose: the log lines below show the
        // name.
        for (auto& l : f->lines) l.owner = f, l.lineNumber = 5001;
    }
    const auto log = AutoIndexSourcePoints({&late, &early});
    EXPECT_EQ(early.lines[0].points[1].pointIndex, 1);
    EXPECT_EQ(early.lines[0].points[2].pointIndex, 2);
    EXPECT_EQ(late.lines[0].points[0].pointIndex, 3);
    EXPECT_EQ(early.lines[0].points[3].pointIndex, 3) << "a single shot keeps its index";
    // The shot at 200 already has index 1 and gets no entry. The entries follow the order of the
    // files as given, not the order of the shots.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "File late.s01 line 2001 point 110 index changed from 1 to 3");
    EXPECT_EQ(log[1], "File early.s01 line 2001 point 110 index changed from 1 to 2");
    EXPECT_TRUE(late.unsaved);
    EXPECT_TRUE(early.unsaved);

    // A second run finds the indexes already right and reports nothing.
    EXPECT_TRUE(AutoIndexSourcePoints({&late, &early}).empty());
}

TEST(ReceiverTools, RenumberWritesTheNumberIntoTheName) {
    DatabaseTest::LoadedDemo demo;
    TLineData& line = demo.Receivers().lines[0];
    ASSERT_EQ(line.lineNumber, 2001);
    // The 1000 is added to the old number, 2001, and is not the new number itself. The name is
    // written again with two decimals, padded with blanks to ten characters.
    ASSERT_TRUE(RenumberLine(line, 1000));
    EXPECT_EQ(line.lineNumber, 3001);
    EXPECT_EQ(line.name, "   3001.00");
    EXPECT_TRUE(demo.Receivers().unsaved);
}

}  // namespace
