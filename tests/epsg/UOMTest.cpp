/*
 * Checks unit conversion, text parsing and formatting, and the validation of a unit against its
 * target. Conversions run through the base unit, and angles are compared in radians. The
 * sexagesimal units, whose digits pack degrees, minutes and seconds into one number, get tests of
 * their own for decoding precision and for carrying. Units are built by the local helper, which
 * keeps them alive, so tests can hold plain references to several at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "epsg/UOM.h"

using namespace Domain::EPSG;

namespace {

constexpr double D2R = 0.017453292519943295;

// Units live in shared pointers: entities are not copied by value.
UOM& Unit(int code, double b, double c, int type = 0, int target = 9001) {
    // Holds each unit for the rest of the run. When the vector grows it moves only the pointers,
    // so references handed out earlier stay valid.
    static std::vector<UOMPtr> units;
    auto u = std::make_shared<UOM>();
    u->uom_code = code;
    u->factor_b = b;
    u->factor_c = c;
    u->unit_of_meas_type = type;
    u->target_uom_code = target;
    u->unit_of_meas_name = "unit " + std::to_string(code);
    units.push_back(u);
    return *u;
}

}  // namespace

TEST(UOMTest, ToAndFromBaseUnit) {
    struct Case {
        const char* what;
        int code;
        double b, c;
        double value;  // in the unit
        double base;   // in the base unit
    };
    // Plain units go to the base as value * b / c, so 1 US survey foot is 12 / 39.37 metres. The
    // 0, 0 factors of the sexagesimal rows show that the code alone selects their decoding: 10.30
    // in unit 9110 is 10 degrees 30 minutes, or 10.5 degrees, and 12345.30 in unit 9121 is 123
    // degrees 45 minutes 30 seconds.
    const Case cases[] = {
        {"metre", 9001, 1, 1, 12.5, 12.5},
        {"US survey foot", 9003, 12, 39.37, 1, 12 / 39.37},
        {"degree by factors", 9102, 3.14159265358979, 180, 90, 90 * 3.14159265358979 / 180},
        {"DMSH in decimal degrees", 9108, 0, 0, -51.5, -51.5 * D2R},
        {"sexagesimal DMS", 9110, 0, 0, 10.30, 10.5 * D2R},
        {"sexagesimal DMS negative", 9110, 0, 0, -10.3015, -(10 + 30 / 60.0 + 15 / 3600.0) * D2R},
        {"sexagesimal DM", 9111, 0, 0, 10.3, 10.5 * D2R},
        {"sexagesimal DM negative", 9111, 0, 0, -120.3, -120.5 * D2R},
        {"sexagesimal DDDMM.SS", 9121, 0, 0, 12345.30, (123 + 45 / 60.0 + 30 / 3600.0) * D2R},
        {"sexagesimal DDDMM.SS negative", 9121, 0, 0, -12345.30, -(123 + 45 / 60.0 + 30 / 3600.0) * D2R},
        {"coefficient", 9203, 0, 0, 1.25, 1.25},
    };
    for (const Case& c : cases) {
        const UOM& u = Unit(c.code, c.b, c.c);
        EXPECT_NEAR(u.ToBaseUnit(c.value), c.base, 1e-14) << c.what;
        EXPECT_NEAR(u.FromBaseUnit(c.base), c.value, 1e-9) << c.what;
    }
    // The round trip is pinned to a result 2e-8 above its input, compared to within four units in
    // the last place.
    EXPECT_DOUBLE_EQ(Unit(9121, 0, 0).FromBaseUnit(Unit(9121, 0, 0).ToBaseUnit(12345.3025)), 12345.30250002);
    // A zero divisor gives 0 instead of infinity: factor_c divides on the way to the base unit,
    // factor_b on the way back.
    EXPECT_EQ(Unit(9050, 1, 0).ToBaseUnit(5), 0.0) << "factor_c 0";
    EXPECT_EQ(Unit(9050, 0, 1).FromBaseUnit(5), 0.0) << "factor_b 0";
}

// Sexagesimal values with every digit a dataset may hold: the decoded angle is the written one to
// the last bit or two, not to the 1e-11 rad that splitting the double loses.
TEST(UOMTest, SexagesimalDigitsAreDecodedExactly) {
    struct Case {
        int code;
        double value;
        long double degrees, minutes, seconds;  // as written
    };
    // The last three columns spell out what the packed digits mean: 46.570866 is 46 degrees, 57
    // minutes and 8.66 seconds. Several rows sit just below 60 seconds, where a lost digit could
    // tip the value into the next minute.
    const Case cases[] = {
        {9110, 52.0930123456789, 52, 9, 30.123456789L},
        {9110, -4.5959999999, 4, 59, 59.999999L},
        {9110, 179.5959876543, 179, 59, 59.876543L},
        {9110, 0.0000000001, 0, 0, 0.000001L},
        {9110, 46.570866, 46, 57, 8.66L},
        {9121, 12345.302512345, 123, 45, 30.2512345L},
        {9121, -459.5999999, 4, 59, 59.99999L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.value);
        const long double exact = (c.degrees + c.minutes / 60 + c.seconds / 3600) *
                                  3.14159265358979323846264338327950288L / 180;
        const double got = Unit(c.code, 0, 0).ToBaseUnit(c.value);
        // The tolerance is relative, three epsilons of the angle, so tiny angles are held as
        // strictly as large ones. The absolute value hides the sign, which is why it is checked
        // separately.
        EXPECT_NEAR(static_cast<long double>(std::fabs(got)), exact, 3 * std::numeric_limits<double>::epsilon() * exact);
        EXPECT_EQ(std::signbit(got), c.value < 0);
    }
}

TEST(UOMTest, SexagesimalCarriesAlsoForNegativeAngles) {
    // 10.016666666 degrees: the seconds come to 60 after rounding and must carry into the minutes.
    struct Case {
        int code;
        double expected;
    };
    // 0.016666666 degrees is 59.9999976 seconds. Rounded to 60 they become one minute, hence
    // 10.01, or 1001.0 in the DDDMM.SS layout; without the carry the digits would show 60 seconds,
    // which is no valid reading.
    const Case cases[] = {{9110, 10.01}, {9121, 1001.0}, {9111, 10.01}};
    for (const Case& c : cases) {
        const UOM& u = Unit(c.code, 0, 0);
        EXPECT_NEAR(u.FromBaseUnit(10.016666666 * D2R), c.expected, 1e-9) << c.code;
        EXPECT_NEAR(u.FromBaseUnit(-10.016666666 * D2R), -c.expected, 1e-9) << c.code;
    }
    const UOM& dms = Unit(9110, 0, 0);
    // Here the carry runs through both places: the seconds fill the 59th minute and the minutes
    // fill the degree, giving -11.
    EXPECT_NEAR(dms.FromBaseUnit(-(10 + 59 / 60.0 + 59.99999999 / 3600) * D2R), -11.0, 1e-9);
}

TEST(UOMTest, ParseAndFormat) {
    const UOM& metre = Unit(9001, 1, 1);
    const UOM& km = Unit(9036, 1000, 1);
    const UOM& giant = Unit(9999, 1e12, 1);
    const UOM& mm = Unit(1025, 1, 1000);
    const UOM& broken = Unit(9998, 1, 0);
    const UOM& unity = Unit(9201, 1, 1, 2, 9201);
    const UOM& ppm = Unit(9202, 1, 1000000, 2, 9201);
    const UOM& unknown = Unit(9997, 1, 1, -1, 9997);
    const UOM& degree = Unit(9102, 3.14159265358979, 180, 1, 9101);
    const UOM& bin = Unit(1024, 1, 1, 2, 9201);
    const UOM& dmsh = Unit(9108, 3.14159265358979, 180, 1, 9101);
    const UOM& dms = Unit(9107, 3.14159265358979, 180, 1, 9101);
    const UOM& hdm = Unit(9119, 3.14159265358979, 180, 1, 9101);
    struct Case {
        const char* what;
        const UOM& unit;
        double value;
        int kind;
        const char* expected;
    };
    // Decimals depend on the size of the unit: a metre shows three, a kilometre three more because
    // it is 1000 times larger, and 1e12 would ask for 15 but stops at nine. A length that has more
    // decimals of its own keeps them. In the last rows kind 1 selects S for a negative latitude
    // and kind 2 E for a longitude, where 5.25 becomes 5 degrees 15 minutes.
    const Case cases[] = {
        {"metre", metre, 12.5, 0, "12.500"},
        {"metre keeps the value's decimals", metre, 0.123456, 0, "0.123456"},
        {"metre negative", metre, -0.5, 0, "-0.500"},
        {"km shows metres", km, 2.5, 0, "2.500000"},
        {"a huge unit asks for nine decimals at most", giant, 2.5, 0, "2.500000000"},
        {"a value's own decimals still show", giant, 2.123456789012, 0, "2.123456789012"},
        {"millimetre", mm, 2.5, 0, "2.500"},
        {"no factor_c", broken, 2.5, 0, "2.500000"},
        {"unity", unity, 0.9996, 0, "0.999600"},
        {"other unit", ppm, 1.1234567891234, 0, "1.123456789"},
        {"unknown type", unknown, 0.1234567891234, 0, "0.123456789"},
        {"degree", degree, 3.5, 0, "3.50000000"},
        {"bin", bin, 7, 0, "7.000"},
        {"DMSH latitude", dmsh, -33.5, 1, "33 30 00.000000 S"},
        {"DMS signed whatever the kind", dms, -33.5, 1, "-33 30 00.000000"},
        {"hemisphere DM", hdm, 5.25, 2, "E 005 15.000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.unit.FormatValue(c.value, c.kind), c.expected) << c.what;

    // Empty and unreadable text both parse as 0, so a caller cannot tell them from a real zero.
    EXPECT_EQ(metre.ParseValue(""), 0.0);
    EXPECT_EQ(metre.ParseValue("abc"), 0.0);
    EXPECT_EQ(metre.ParseValue(" 12.5 "), 12.5);
    EXPECT_EQ(dmsh.ParseValue("51 30 S"), -51.5);
    EXPECT_EQ(Unit(9110, 0, 0).ParseValue("10.30"), 10.3) << "sexagesimal units are plain numbers";

    const UOM& foot = Unit(9003, 12, 39.37);
    EXPECT_EQ(metre.ConvertText(foot, "1", 0), "3.280833333333") << "the value's own decimals show";
    // The text is parsed in the unit it is called on, where S makes it -51.5, and is then
    // formatted with the eight decimals of the degree.
    EXPECT_EQ(dmsh.ConvertText(degree, "51 30 S", 1), "-51.50000000");
}

TEST(UOMTest, TargetUnitAndValidation) {
    UOM& metre = Unit(9001, 1, 1);
    EXPECT_TRUE(metre.IsBaseUnit());
    EXPECT_EQ(metre.GetTargetUOM(), &metre);
    metre.Validate();
    EXPECT_FALSE(metre.HasIntegrityErrors());
    std::vector<IntegrityError> errors;
    metre.CollectIntegrityErrors(errors, 0);
    // The metre has no errors and still adds one entry, so the list counts visited entities and
    // not faults.
    EXPECT_EQ(errors.size(), 1u) << "a base unit visits no target";

    UOM& foot = Unit(9003, 12, 39.37);
    foot.Validate();
    EXPECT_EQ(foot.GetIntegrityErrors(), std::vector<std::string>{"target UOM is missing"});
    // A missing target is filled by assigning into a new object.
    foot.target_uom = std::make_shared<UOM>();
    foot.target_uom->Assign(metre);
    EXPECT_EQ(foot.GetTargetUOM()->uom_code, 9001);
    errors.clear();
    // Collection starts at level 3 and the target is reported one level deeper, at 4.
    foot.CollectIntegrityErrors(errors, 3);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].messages.size(), 1u);
    EXPECT_EQ(errors[1].code, 9001);
    EXPECT_EQ(errors[1].level, 4);
    EXPECT_TRUE(Unit(9108, 0, 0).IsDMSH());
}
