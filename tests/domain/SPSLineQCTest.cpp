/*
 * Checks the values a line derives from its points and the edits made to its codes and name. An
 * attribute type below 6 reads a stored value, 6 to 10 are worked out from the step between a
 * point and an earlier one, and 11 to 13 read the compare values. The parts along and across the
 * line need a bearing, taken from the waypoints when there is one and otherwise from the point
 * codes, so those tests compute the code bearings first.
 */
#include "app/Definitions.h"
#include "domain/SPSLineData.h"
#include "support/PointTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Domain::SPS::NoValue;
using Domain::SPS::point_struct;
using Domain::SPS::TLineData;

// Builds a point with its time in seconds since the start of day 1, so day 10 begins at 9 * 86400
// = 777600. The stored attributes are 10, 20 and so on up to 60, which lets a test tell from the
// value which one was read.
point_struct P(double e, double n, const char* code = "E1", int index = 1, int day = 10, double secondsOfDay = 0) {
    point_struct p;
    p.easting = e;
    p.northing = n;
    p.pointCode = code;
    p.pointIndex = index;
    TestSupport::SetTimeOfYear(p, (day - 1) * 86400.0 + secondsOfDay);
    p.attributes.resize(6);
    for (std::size_t i = 0; i < 6; ++i)
        p.attributes[i] = 10.0 * static_cast<double>(i + 1);
    return p;
}

// The bearing is in radians; NoValue stands for a line without waypoints.
TLineData LineOf(Domain::SPS::PointList points, double bearing = 0.0) {
    TLineData line;
    line.points = std::move(points);
    line.waypointBearing = bearing;
    return line;
}

TEST(SPSLineQC, StepOfThreeFourFive) {
    // 3 east and 4 north in 2 seconds, line bearing north.
    TLineData line = LineOf({P(100, 200, "E1", 1, 10, 0), P(103, 204, "E1", 1, 10, 2)});
    EXPECT_DOUBLE_EQ(line.GetAttribute(1, 6), 5.0);
    EXPECT_NEAR(line.GetAttribute(1, 7), 3.0, 1e-12);
    EXPECT_NEAR(line.GetAttribute(1, 8), 4.0, 1e-12);
    EXPECT_DOUBLE_EQ(line.GetAttribute(1, 9), 2.0);
    // Speed uses the part along the line, 4 / 2 = 2, and not the full step, 5 / 2 = 2.5. The
    // factor turns metres per second into knots.
    EXPECT_NEAR(line.GetAttribute(1, 10), 2.0 * 1.94384449244, 1e-9);
    // A line bearing east swaps the parts; grid units in feet scale the speed.
    line.waypointBearing = PI / 2;
    line.gridUnitFactor = 0.3048;
    // Across is positive to the right of the line. Heading east, right is south, so 4 north
    // becomes -4 and 3 east becomes the part along.
    EXPECT_NEAR(line.GetAttribute(1, 7), -4.0, 1e-12);
    EXPECT_NEAR(line.GetAttribute(1, 8), 3.0, 1e-12);
    EXPECT_NEAR(line.GetAttribute(1, 10), 1.5 * 0.3048 * 1.94384449244, 1e-9);

    // The first point has no step, only its stored values; equal times have no speed.
    EXPECT_EQ(line.GetAttribute(0, 6), NoValue);
    EXPECT_EQ(line.GetAttribute(0, 3), 40.0);
    // Types 11 to 13 are the compare values, so 14 is past the last type and gives NoValue.
    EXPECT_EQ(line.GetAttribute(1, 14), NoValue);
    TestSupport::SetTimeOfYear(line.points[1], line.points[0].timeOfYear());
    EXPECT_EQ(line.GetAttribute(1, 9), 0.0);
    // The interval itself is a valid 0, but speed would divide by it, so it gives NoValue.
    EXPECT_EQ(line.GetAttribute(1, 10), NoValue);
}

TEST(SPSLineQC, TimeIntervals) {
    // Across a year end the plain difference is negative, and the length of the year that ended
    // has to be made up for, be it 365 or 366 days. From day 365 to day 366 there is no new year,
    // and the plain difference is already 20.
    struct Case {
        const char* what;
        int day1;
        double sec1;
        int day2;
        double sec2;
        double expected;
    } cases[] = {
        {"same day", 10, 3600, 10, 3700, 100},
        {"across midnight", 10, 86390, 11, 10, 20},
        {"across the year end", 365, 86390, 1, 10, 20},
        {"across a leap year end", 366, 86390, 1, 10, 20},
        {"from day 365 of a leap year", 365, 86390, 366, 10, 20},
    };
    for (const Case& c : cases) {
        TLineData line = LineOf({P(0, 0, "E1", 1, c.day1, c.sec1), P(0, 1, "E1", 1, c.day2, c.sec2)});
        // The later point comes first in the call and the earlier one second.
        EXPECT_DOUBLE_EQ(line.TimeInterval(1, 0), c.expected) << c.what;
    }
}

TEST(SPSLineQC, PreviousPointByFilterAndCode) {
    // Codes E1, E2, E1, the last with index 2.
    TLineData line = LineOf({P(0, 0, "E1"), P(0, 10, "E2"), P(0, 30, "E1", 2)}, NoValue);
    line.ComputeCodeBearings();
    struct Case {
        const char* what;
        std::string codes;
        std::vector<std::int32_t> indexes;
        bool byCode;
        int type;
        double expected;
    } cases[] = {
        {"same code without filter", "", {}, false, 6, 30},
        {"two codes: the point before", "E1,E2", {}, false, 6, 20},
        {"two codes by code", "E1,E2", {}, true, 6, 30},
        {"point fails the code filter", "E2", {}, false, 6, NoValue},
        {"previous fails the index filter", "E1,E2", {2}, false, 6, NoValue},
        {"speed with equal times", "E1,E2", {2}, false, 10, NoValue},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line.GetAttributeValue(2, c.type, c.codes, c.indexes, c.byCode), c.expected) << c.what;
    // Speed is computed from a filtered-out previous point when times differ.
    TestSupport::SetTimeOfYear(line.points[1], line.points[1].timeOfYear() + 10);
    TestSupport::SetTimeOfYear(line.points[2], line.points[2].timeOfYear() + 20);
    EXPECT_NE(line.GetAttributeValue(2, 10, "E1,E2", {2}, false), NoValue);
}

TEST(SPSLineQC, BearingsAndCompareValues) {
    // Without waypoints the line's own code bearing; stored bearings of a line running the other
    // way are turned.
    TLineData line = LineOf({P(0, 0, "E1"), P(0, 10, "E1")}, NoValue);
    line.ComputeCodeBearings();
    EXPECT_DOUBLE_EQ(line.GetCodeBearing('1'), 0.0);
    EXPECT_DOUBLE_EQ(line.GetCodeBearing('7'), 0.0);
    // Asking for a code that no point has adds an entry for it, so the getter can change the line.
    EXPECT_EQ(line.codeBearings.count('7'), 1u);
    line.StoreCodeValues({{'1', 3.0}, {'2', 1.0}});
    // The set is turned as a whole: 1.0 lies within a quarter turn of the line's own bearing of 0,
    // yet it is turned along with the 3.0 of code 1.
    EXPECT_DOUBLE_EQ(line.GetCodeBearing('1'), 3.0 + PI);
    EXPECT_DOUBLE_EQ(line.GetCodeBearing('2'), 1.0 + PI);
    line.StoreCodeValues({{'1', 0.5}});
    EXPECT_DOUBLE_EQ(line.GetCodeBearing('1'), 0.5);

    // Compare values count only when all three are there; with two, even the first reads as
    // NoValue.
    line.points[1].EditCompareValues() = {1.0, 2.0};
    EXPECT_EQ(line.GetAttribute(1, 11), NoValue);
    line.points[1].EditCompareValues() = {1.0, 2.0, 3.0};
    EXPECT_EQ(line.GetAttribute(1, 13), 3.0);

    std::vector<App::bathy_struct> bathy;
    EXPECT_EQ(line.CollectBathymetry(bathy), 2);
    EXPECT_EQ(bathy[1].northing, 10.0);
    // The depth is the fifth stored attribute less the sixth, 50 - 60 in these points.
    EXPECT_EQ(bathy[1].depth, 50.0 - 60.0);
}

TEST(SPSLineEditing, ReplaceCode) {
    using Codes = TLineData::NewCodes;
    // A '#' in the pattern matches any character and keeps it in the new code. Each match becomes
    // one point per new code: with "#1", X1 turns into X2 and X3, and the X3 already there stays.
    // An empty pattern matches every point, and an empty list of new codes deletes the matches.
    struct Case {
        const char* what;
        std::string pattern;
        Codes codes;
        std::vector<const char*> in;
        std::vector<std::string> out;
        bool changed;
    } cases[] = {
        {"keep the first character", "#1", {{{'A', '2'}, {'B', '3'}}}, {"X1", "X3"}, {"X2", "X3", "X3"}, true},
        {"keep the second character", "A#", {{{'B', '1'}, {'C', '2'}}}, {"A7", "B7"}, {"B7", "C7", "B7"}, true},
        {"no pattern", "", {{{'Z', '9'}}}, {"E1", "E2"}, {"Z9", "Z9"}, true},
        {"no new code removes the matches", "", {}, {"E1", "E2"}, {}, true},
        {"no match", "Q1", {{{'Z', '9'}}}, {"E1"}, {"E1"}, false},
    };
    for (const Case& c : cases) {
        TLineData line;
        for (const char* code : c.in)
            line.points.push_back(P(0, 0, code));
        EXPECT_EQ(line.ReplaceCode(c.pattern, c.codes), c.changed) << c.what;
        std::vector<std::string> codes;
        for (const point_struct& p : line.points)
            codes.push_back(p.pointCode.str());
        EXPECT_EQ(codes, c.out) << c.what;
        // The working list must be empty again, whether or not something matched.
        EXPECT_TRUE(line.editPoints.empty());
    }
}

TEST(SPSLineEditing, DeleteByCodeAndMarks) {
    TLineData line;
    line.points = {P(0, 0, "V1"), P(1, 0, "V2"), P(2, 0, "V1")};
    Domain::SPS::relation_struct kept, gone;
    // Relations carry one character, which is compared with the first of "V1". The 'V' relation
    // therefore goes, although the point V2 stays.
    kept.instrumentCode = 'W';
    gone.instrumentCode = 'V';
    line.relations = {gone, kept};
    EXPECT_TRUE(line.DeleteByCode("V1"));
    ASSERT_EQ(line.points.size(), 1u);
    EXPECT_EQ(line.points[0].pointCode, "V2");
    ASSERT_EQ(line.relations.size(), 1u);
    EXPECT_EQ(line.relations[0].instrumentCode, 'W');
    EXPECT_FALSE(line.DeleteByCode("Q1"));
}

// The column is one more than the place in the name, so column 3 is the second character and
// column 1 lies before the start. The new number keeps the field's width, zeros and decimals:
// "012.5" becomes "013.5".
TEST(SPSLineEditing, PutLineNumberInName) {
    struct Case {
        const char* name;
        int column, count;
        double number;
        bool ok;
        const char* expected;
    } cases[] = {
        {"L012.5ABC", 3, 5, 13.5, true, "L013.5ABC"},
        {"L0012ABC", 3, 4, 13, true, "L0013ABC"},
        {"L012.5ABC", 3, 5, 1234.5, false, "L012.5ABC"},  // wider than the field
        {"L012", 3, 5, 13, false, "L012"},                // past the end of the name
        {"L012", 1, 2, 13, false, "L012"},                // before its start
    };
    for (const Case& c : cases) {
        TLineData line;
        line.name = c.name;
        line.lineNumber = c.number;
        EXPECT_EQ(line.PutLineNumberInName(c.column, c.count), c.ok) << c.name;
        // A number that cannot be placed leaves the name whole, with no part of it overwritten.
        EXPECT_EQ(line.name, c.expected);
    }
}

}  // namespace
