/*
 * Checks the angle helpers in Utils against tables of worked values. The first test covers
 * degrees, minutes and seconds, given as numbers and as fixed-column text; the other two cover
 * wrapping, differences, ranges and turning direction in radians. The rows concentrate on places
 * where an implementation can go wrong: the wrap at a full turn, exact half turns, equal angles,
 * and short or malformed text.
 */
#include "app/AngleUtils.h"
#include "app/Definitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double D = DEG_TO_RAD;

TEST(DMS, SumsHemispheresAndFixedColumns) {
    // The hemisphere letter works in either case; south and west negate, a blank does not. 10.5 is
    // exact in binary, so plain equality is fair.
    EXPECT_EQ(Utils::DMSIntToDegrees(10, 30, 0, 's'), -10.5);
    EXPECT_EQ(Utils::DMSIntToDegrees(10, 30, 0, 'E'), 10.5);
    EXPECT_EQ(Utils::DMSIntToDegrees(10, 30, 0, ' '), 10.5);
    EXPECT_EQ(Utils::DMSIntToDegrees(10, 30, 0, 'w'), -10.5);
    // The sign of the parts is not looked at: -10 30' south comes out positive.
    EXPECT_EQ(Utils::DMSIntToDegrees(-10, 30, 0, 'S'), 9.5);
    // Fractions are allowed in degrees and minutes too: 1.5 minutes are 0.025 degrees and 36
    // seconds are 0.01.
    EXPECT_EQ(Utils::DMSToDegrees(1.5, 1.5, 36, 'N'), 1.5 + 0.025 + 0.01);

    // Fields are cut by column, and each gives the number it starts with: "15,5000" counts as 15,
    // letters as 0, and columns past the end of the text as 0. In "-05" the minus belongs to the
    // degrees alone, so minutes and seconds are still added.
    const struct {
        const char* text;
        double degrees;
    } cases[] = {
        //   DDD..MM..SSSSSSSH
        {"045  30  15.5000S", -(45 + 30 / 60.0 + 15.5 / 3600)},
        {"  1  02   3.5    ", 1 + 2 / 60.0 + 3.5 / 3600},
        {"179d 59m 59.9999W", -(179 + 59 / 60.0 + 59.9999 / 3600)},
        {"-05  10  1.5e1  n", -5 + 10 / 60.0 + 15 / 3600.0},
        {"045  30  15,5000E", 45 + 30 / 60.0 + 15 / 3600.0},
        {"045  30  15.5", 45 + 30 / 60.0 + 15.5 / 3600},
        {"045  30", 45.5},
        {"04", 4},
        {"", 0},
        {"abc  xy  zz.zzzzS", 0},
        {"  7   5  +.5    s", -(7 + 5 / 60.0 + 0.5 / 3600)},
    };
    // On plain ASCII both parsers must give the same result.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Utils::ParseDMSText(c.text), c.degrees) << "'" << c.text << "'";
        EXPECT_DOUBLE_EQ(Utils::ParseDMSTextToDegrees(c.text), c.degrees) << "'" << c.text << "'";
    }
    EXPECT_EQ(Utils::ParseDMSText(nullptr), 0);
    // A degree sign is one column of the 8-bit text, two bytes of UTF-8.
    EXPECT_DOUBLE_EQ(Utils::ParseDMSTextToDegrees("045\xC2\xB0 30' 15.500\"S"), -(45 + 30 / 60.0 + 15.5 / 3600));
    // The same sign as a single byte, which is not valid UTF-8, must also take up one column.
    EXPECT_DOUBLE_EQ(Utils::ParseDMSTextToDegrees("045\xB0 30' 15.500\"S"), -(45 + 30 / 60.0 + 15.5 / 3600));
    EXPECT_DOUBLE_EQ(Utils::ParseDMSTextToRadians("090  00  00.0000N"), PI / 2);
}

TEST(Directions, NormalisingAndDifferences) {
    const struct {
        // -1e-20 is the delicate row: adding 2 * PI to it rounds to exactly 2 * PI, which the
        // half-open range checked below excludes.
        double angle, expected;
    } unsigned_[] = {{-3 * PI, PI}, {7 * PI, PI}, {2 * PI, 0}, {-0.1, 2 * PI - 0.1}, {0, 0},
                     {4 * PI + 1, 1}, {-1e-20, 0}, {1000 * PI + 0.5, 0.5}};
    for (const auto& c : unsigned_) {
        const double r = Utils::NormalizeAngle(c.angle);
        EXPECT_NEAR(r, c.expected, 1e-9) << c.angle;
        EXPECT_TRUE(r >= 0 && r < 2 * PI) << c.angle;
    }
    EXPECT_TRUE(std::isnan(Utils::NormalizeAngle(std::numeric_limits<double>::infinity())));

    // Both -PI and PI stay as they are, so this range is closed at both ends. At 1e20 neighbouring
    // doubles are 16384 apart, so subtracting 2 * PI over and over would never get anywhere.
    const struct {
        double angle, expected;
    } signed_[] = {{1.5 * PI, -0.5 * PI}, {-PI, -PI}, {PI, PI}, {-1.5 * PI, 0.5 * PI}, {5 * PI, PI},
                   {1e20, std::fmod(1e20, 2 * PI)}};
    for (const auto& c : signed_) {
        // The function changes its argument in place; the copy keeps the original for the failure
        // message.
        double a = c.angle;
        Utils::NormalizeAngleSigned(a);
        EXPECT_NEAR(a, c.expected, 1e-9) << c.angle;
    }
    double infinite = -std::numeric_limits<double>::infinity();
    Utils::NormalizeAngleSigned(infinite);
    EXPECT_TRUE(std::isnan(infinite));

    // The result is the shorter way round, without sign: 350 and 10 degrees differ by 20, and 0
    // and 3 * PI by a half turn.
    const struct {
        double a, b, difference;
    } differences[] = {{0.1, 2 * PI - 0.1, 0.2}, {0.1, 0.3, 0.2},      {0.3, 0.1, 0.2}, {0, 3 * PI, PI},
                       {0, 2.5 * PI, 0.5 * PI},  {-PI / 2, PI / 2, PI}, {1, 1, 0},      {350 * D, 10 * D, 20 * D}};
    for (const auto& c : differences)
        EXPECT_NEAR(Utils::AngleDifference(c.a, c.b), c.difference, 1e-12) << c.a << " " << c.b;
}

TEST(Directions, BetweenAndClockwise) {
    // The range runs upwards from `from` to `to`, through zero if need be, and both ends are
    // outside it. Angles are compared after wrapping: -170 degrees is 190 and so lies in 170..200.
    const struct {
        double angle, from, to;
        bool between;
    } cases[] = {{10 * D, 350 * D, 20 * D, true},  {190 * D, 170 * D, 200 * D, true}, {350 * D, 350 * D, 20 * D, false},
                 {20 * D, 350 * D, 20 * D, false}, {30 * D, 350 * D, 20 * D, false},  {0, -10 * D, 10 * D, true},
                 {180 * D, 90 * D, 270 * D, true}, {0, 90 * D, 270 * D, false},      {-170 * D, 170 * D, 200 * D, true}};
    for (const auto& c : cases)
        EXPECT_EQ(Utils::AngleIsBetween(c.angle, c.from, c.to), c.between)
            << c.angle / D << " in " << c.from / D << ".." << c.to / D;

    // An exact half turn depends on the order: PI is clockwise of 0, but 0 is anticlockwise of PI.
    const struct {
        double a, b;
        bool clockwise, anticlockwise;
    } turns[] = {{10 * D, 0, true, false},   {0, 10 * D, false, true},       {PI, 0, true, false},
                 {0, PI, false, true},        {1, 1, false, false},           {5 * D, 355 * D, true, false},
                 {355 * D, 5 * D, false, true}, {3 * PI, 0, true, false}};
    // Both directions are checked because equal angles are neither, so one answer is not simply
    // the opposite of the other.
    for (const auto& t : turns) {
        EXPECT_EQ(Utils::AngleIsClockwiseOf(t.a, t.b), t.clockwise) << t.a / D << " of " << t.b / D;
        EXPECT_EQ(Utils::AngleIsAnticlockwiseOf(t.a, t.b), t.anticlockwise) << t.a / D << " of " << t.b / D;
    }
}

}  // namespace
