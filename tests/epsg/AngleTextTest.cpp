/*
 * Checks angle text in both directions: formatters that turn decimal degrees into degree, minute
 * and second text, and parsers that read such text back. Two tables fix the exact string or value
 * for one direction each, and a third sends values through a formatter and its matching parser.
 * The formatters share one signature of value and kind, so that forms with and without a
 * hemisphere letter fit the same tables. A failing row names itself through its first column.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "epsg/AngleText.h"

using namespace Domain::EPSG;

namespace {

using Formatter = std::function<std::string(double, int)>;
using Parser = double (*)(const std::string&);

const Formatter kDMS = FormatDegMinSec;
const Formatter kDM = FormatDegMin;
const Formatter kDeg = FormatDegHemisphere;
const Formatter kHDMS = FormatHemisphereDegMinSec;
const Formatter kHDM = FormatHemisphereDegMin;
const Formatter kHDeg = FormatHemisphereDeg;
// The signed forms have no kind; the wrapper drops the argument so that their rows can pass 0.
const Formatter kSignedDMS = [](double v, int) { return FormatSignedDegMinSec(v); };
const Formatter kSignedDM = [](double v, int) { return FormatSignedDegMin(v); };

}  // namespace

TEST(AngleTextTest, Format) {
    struct Case {
        const char* form;
        const Formatter& format;
        double value;
        // 1 gives a latitude with N or S and two degree digits, 2 a longitude with E or W and
        // three, 0 no letter.
        int kind;
        const char* expected;
    };
    // 51.5043 splits into 51 degrees, 0.5043 * 60 = 30.258 minutes and 0.258 * 60 = 15.48 seconds.
    // Rounding has to happen before the split or carry upwards: 10.99999999999 would otherwise
    // print 60 seconds instead of 11 00 00, and 359.99999999999 rounds to 360, which wraps to 000.
    // A longitude of 190 becomes 190 - 360 = -170, hence 170 W.
    const Case cases[] = {
        {"dms lat", kDMS, 51.5043, 1, "51 30 15.480000 N"},
        {"dms lon west", kDMS, -0.1276, 2, "000 07 39.360000 W"},
        {"dms lon above 180", kDMS, 190, 2, "170 00 00.000000 W"},
        {"dms carry to degree", kDMS, 10.99999999999, 1, "11 00 00.000000 N"},
        {"dms south", kDMS, -33.5, 1, "33 30 00.000000 S"},
        {"dms zero is north", kDMS, 0, 1, "00 00 00.000000 N"},
        {"dms 360 wraps", kDMS, 359.99999999999, 0, "000 00 00.000000"},
        {"signed dms", kSignedDMS, -12.5, 0, "-12 30 00.000000"},
        {"signed dms positive", kSignedDMS, 12.5, 0, "012 30 00.000000"},
        {"signed dms below a degree", kSignedDMS, -0.1276, 0, "-00 07 39.360000"},
        {"dm lat", kDM, 51.5043, 1, "51 30.258000 N"},
        {"dm lon", kDM, -0.1276, 2, "000 07.656000 W"},
        {"dm minutes never show 60", kDM, 4.999999999, 2, "005 00.000000 E"},
        {"signed dm", kSignedDM, -12.25, 0, "-12 15.000000"},
        {"deg lat", kDeg, 5.25, 1, "05.25000000 N"},
        {"deg lon", kDeg, 5.25, 2, "005.25000000 E"},
        {"deg signed", kDeg, -5.25, 0, "-005.25000000"},
        {"hemisphere first deg", kHDeg, 5.25, 2, "E 005.25000000"},
        {"hemisphere first dms", kHDMS, -33.5, 1, "S 33 30 00.000000"},
        {"hemisphere first dm", kHDM, -0.1276, 2, "W 000 07.656000"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.format(c.value, c.kind), c.expected) << c.form;
}

TEST(AngleTextTest, Parse) {
    struct Case {
        const char* form;
        Parser parse;
        const char* text;
        double expected;
    };
    // The first literal is cut in two because a hex escape takes in the hex digits that follow it,
    // here the 30 of the minutes. A hemisphere letter decides the sign and overrides a minus on
    // the degrees; without a letter the minus counts, even on -0, where the number alone cannot
    // show it. In the signed form, minutes with their own sign keep it: "12 -30" is 12 - 0.5 =
    // 11.5.
    const Case cases[] = {
        {"dmsh symbols", ParseDegMinSecHemisphere, "51\xC2\xB0" "30'15.48\"S", -51.5043},
        {"dmsh lower-case n", ParseDegMinSecHemisphere, "51 30 15.48 n", 51.5043},
        {"dmsh seconds omitted keeps south", ParseDegMinSecHemisphere, "51 30 S", -51.5},
        {"dmsh minutes omitted keeps west", ParseDegMinSecHemisphere, "51 w", -51},
        {"dmsh north", ParseDegMinSecHemisphere, "51 30 N", 51.5},
        {"dmsh sign of degrees ignored", ParseDegMinSecHemisphere, "-51 30 0 N", 51.5},
        {"dmsh without a letter keeps the sign", ParseDegMinSecHemisphere, "-2", -2},
        {"dmsh without a letter keeps the sign of -0", ParseDegMinSecHemisphere, "-0 30 0", -0.5},
        {"dmsh extra blanks", ParseDegMinSecHemisphere, "  51   30   15.48   S  ", -51.5043},
        {"dmh", ParseDegMinHemisphere, "51 30.258 S", -51.5043},
        {"dmh minutes omitted keeps south", ParseDegMinHemisphere, "51 S", -51},
        {"dmh no hemisphere", ParseDegMinHemisphere, "51 30", 51.5},
        {"dh", ParseDegHemisphere, "5.25 W", -5.25},
        {"signed dms", ParseSignedDegMinSec, "-12 30", -12.5},
        {"signed dms minutes follow degrees' sign", ParseSignedDegMinSec, "12 -30", 11.5},
        {"signed dms seconds", ParseSignedDegMinSec, "-12 30 36", -12.51},
        {"signed dms minus zero degrees", ParseSignedDegMinSec, "-00 07 39.36", -0.1276},
        {"signed dm", ParseSignedDegMin, "-12 15.0", -12.25},
        {"hemisphere first dm", ParseHemisphereDegMin, "W 000 07.656", -0.1276},
        {"hemisphere first dms", ParseHemisphereDegMinSec, "S 33 30", -33.5},
        {"hemisphere first deg", ParseHemisphereDeg, "E 005.25", 5.25},
        {"no number", ParseSignedDegMinSec, "abc", 0},
    };
    // The parsers add up fractions such as 30/60 and 36/3600, so the sum may differ from the
    // decimal literal in the last bits.
    for (const Case& c : cases) EXPECT_NEAR(c.parse(c.text), c.expected, 1e-12) << c.form;
    const Parser parsers[] = {ParseDegMinSecHemisphere, ParseSignedDegMinSec, ParseSignedDegMin,
                              ParseDegMinHemisphere,    ParseDegHemisphere,   ParseHemisphereDegMinSec,
                              ParseHemisphereDegMin,    ParseHemisphereDeg};
    // Text without a number gives exactly 0 from each parser, not an exception or NaN.
    for (Parser p : parsers) EXPECT_EQ(p(""), 0.0);
}

TEST(AngleTextTest, RoundTrips) {
    struct Form {
        const char* name;
        const Formatter& format;
        Parser parse;
        int kind;
        double tolerance;  // what the printed decimals keep
    };
    // Each tolerance lies above half a unit of the last printed digit: 0.0000005 seconds is about
    // 1.4e-10 degrees, and 0.0000005 minutes about 8.3e-9 degrees.
    const Form forms[] = {
        {"dmsh lat", kDMS, ParseDegMinSecHemisphere, 1, 1e-9},
        {"dmsh lon", kDMS, ParseDegMinSecHemisphere, 2, 1e-9},
        {"signed dms", kSignedDMS, ParseSignedDegMinSec, 0, 1e-9},
        {"signed dm", kSignedDM, ParseSignedDegMin, 0, 1e-8},
        {"dmh lat", kDM, ParseDegMinHemisphere, 1, 1e-8},
        {"dh lon", kDeg, ParseDegHemisphere, 2, 1e-7},
        {"hdms lat", kHDMS, ParseHemisphereDegMinSec, 1, 1e-9},
        {"hdm lon", kHDM, ParseHemisphereDegMin, 2, 1e-8},
        {"hd lat", kHDeg, ParseHemisphereDeg, 1, 1e-7},
    };
    // Chosen for the weak spots: -0.1276 has zero whole degrees to carry its sign, 12.999999999
    // rounds up to 13 in the minute forms, and -179.25 also goes through the latitude forms, which
    // must not clamp or wrap it at 90.
    const double values[] = {0, 51.5043, -51.5043, -0.1276, 0.0001, 89.9999999, -179.25, 12.999999999};
    for (const Form& f : forms) {
        for (double v : values) {
            const std::string text = f.format(v, f.kind);
            EXPECT_NEAR(f.parse(text), v, f.tolerance) << f.name << ": " << v << " as " << text;
        }
    }
}
