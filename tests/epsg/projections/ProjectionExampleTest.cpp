// The worked example stored with each supported method in the EPSG dataset: forward to the
// printed precision (never worse than a millimetre beyond it), and back to the point.
#include "epsg/projections/Projection.h"
#include "ProjectionTesting.h"

#include "app/Definitions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

using ProjectionTesting::MakeDefinition;

// The sign of the degrees governs the whole angle, so for a negative one the minutes and seconds
// are subtracted: Dms(-61, 20, 0) is -61 - 20/60 = -61.3333, where adding would give -60.6667. The
// signbit test also catches -0.0, which is not below zero; an integer -0 has already lost its
// sign.
double Dms(double d, double m, double s) { return d < 0 || std::signbit(d) ? d - m / 60 - s / 3600 : d + m / 60 + s / 3600; }

// Gives an empty string if the query cannot be prepared, no row matches or the column is NULL. The
// caller's searches then find neither printed value, so a missing example fails the test instead
// of passing unnoticed.
std::string MethodExample(sqlite3* db, int method) {
    sqlite3_stmt* stmt = nullptr;
    std::string text;
    if (sqlite3_prepare_v2(db, "SELECT example FROM epsg_coordoperationmethod WHERE coord_op_method_code = ?", -1,
                           &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(stmt, 1, method);
        // A SQL NULL comes back as a null pointer, which std::string must not be given. The text
        // is copied here because SQLite's buffer is gone once the statement is finalized.
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
            text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    // Also reached when the prepare failed: finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
    return text;
}

// Half a unit of the last printed decimal plus 0.001, in the unit of the printed number.
// "255966.58" has two decimals, giving 0.005 + 0.001 = 0.006; "2477968.963" has three, giving
// 0.0015. A number without a point counts as whole units, giving 0.501.
double Tolerance(const char* printed) {
    const char* dot = std::strchr(printed, '.');
    const int decimals = dot ? static_cast<int>(std::strlen(dot + 1)) : 0;
    return 0.5 * std::pow(10.0, -decimals) + 1e-3;
}

// Inverse flattening from the two semi-axes, a / (a - b): 6378206.4 / 21622.6, about 294.9787.
constexpr double kClarke1866InvF = 6378206.4 / (6378206.4 - 6356583.8);
// Metres per unit. The link is 0.66 of the Clarke foot, a hundredth of a 66-foot chain.
constexpr double kClarkeFoot = 0.3047972654, kClarkeLink = 0.201166195164, kUsFoot = 0.3048006096012192;

// The grid values stay text because the one string serves three ends: it is searched for in the
// stored example, its decimals set the tolerance, and its number is the expected value. As a
// double, "69740.50" would lose its last zero and with it a decimal of precision.
struct ExampleCase {
    const char* crs;
    Domain::EPSG::ProjectionDefinition definition;
    double latDeg, lonDeg;
    const char* easting;  // as printed in the example, in the CRS's unit
    const char* northing;
    double slack = 0.0;  // metres beyond the printed precision, where the example's own input is rounded
};

TEST(ProjectionExamples, EveryMethodMeetsItsWorkedExample) {
    const std::string dbPath = TestSupport::ReferenceDatabasePath();
    if (dbPath.empty()) GTEST_SKIP() << "no EPSG reference database";
    sqlite3* db = nullptr;
    // Opened read-only, SQLite reports a missing file as an error and does not create an empty
    // database.
    ASSERT_EQ(sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);

    // MakeDefinition turns angles into radians but passes lengths through, so they must already be
    // in metres: the false easting of 2000000 US feet goes in as about 609601.22.
    Domain::EPSG::ProjectionDefinition texas = MakeDefinition(
        9802, 6378206.4, kClarke1866InvF,
        {{8821, Dms(27, 50, 0)}, {8822, -99}, {8823, Dms(28, 23, 0)}, {8824, Dms(30, 17, 0)},
         {8826, 2000000 * kUsFoot}, {8827, 0}}, 0);
    // Makes the InCRSUnits calls give and take US feet, the unit of the printed values.
    texas.axisUnitToMetres = kUsFoot;
    Domain::EPSG::ProjectionDefinition trinidad = MakeDefinition(
        9806, 20926348 * kClarkeFoot, 0,
        {{8801, Dms(10, 26, 30)}, {8802, Dms(-61, 20, 0)}, {8806, 430000 * kClarkeLink}, {8807, 325000 * kClarkeLink}},
        0);
    // MakeDefinition takes the inverse flattening of 0 for a sphere and sets the minor axis equal
    // to the major one. This puts the real one back, about 6356618 m against 6378294 m, and so has
    // to come after that call.
    trinidad.semiMinorAxis = 20855233 * kClarkeFoot;
    trinidad.axisUnitToMetres = kClarkeLink;
    // Shared by both Borneo cases, which expect the same grid values for the same point although
    // their offsets are given by different parameters.
    const double alphaC = Dms(53, 18, 56.9537), gammaC = Dms(53, 7, 48.3685);

    const ExampleCase cases[] = {
        {"JAD69 / Jamaica National Grid",
         MakeDefinition(9801, 6378206.4, kClarke1866InvF, {{8801, 18}, {8802, -77}, {8805, 1}, {8806, 250000}, {8807, 150000}}, 0),
         Dms(17, 55, 55.80), Dms(-76, 56, 37.26), "255966.58", "142493.51"},
        {"NAD27 / Texas South Central", texas, 28.5, -96, "2963503.91", "254759.80"},
        {"AGD66 / Vicgrid66",
         MakeDefinition(9802, 6378160, 298.25, {{8821, -37}, {8822, 145}, {8823, -36}, {8824, -38}, {8826, 2500000}, {8827, 4500000}}, 0),
         // The forward text misprints the longitude; its inverse and grid values are of 144°45'E.
         Dms(-37, 45, 0), Dms(144, 45, 0), "2477968.963", "4416742.535"},
        {"Makassar / NEIEZ",
         MakeDefinition(9804, 6377397.155, 299.1528128, {{8801, 0}, {8802, 110}, {8805, 0.997}, {8806, 3900000}, {8807, 900000}}, 0),
         -3, 120, "5009726.58", "569150.82"},
        {"Pulkovo 1942 / Caspian Sea Mercator",
         MakeDefinition(9805, 6378245, 298.3, {{8823, 42}, {8802, 51}, {8806, 0}, {8807, 0}}, 0), 53, 53, "165704.29",
         "5171848.07"},
        {"Trinidad 1903 / Trinidad Grid", trinidad, 10, -62, "66644.94", "82536.22"},
        {"OSGB 1936 / British National Grid",
         MakeDefinition(9807, 6377563.396, 299.3249646, {{8801, 49}, {8802, -2}, {8805, 0.9996013}, {8806, 400000}, {8807, -100000}}, 0),
         50.5, 0.5, "577274.99", "69740.50"},
        {"RD / Netherlands New",
         MakeDefinition(9809, 6377397.155, 299.1528128,
                        {{8801, Dms(52, 9, 22.178)}, {8802, Dms(5, 23, 15.5)}, {8805, 0.9999079}, {8806, 155000}, {8807, 463000}}, 0),
         53, 6, "196105.283", "557057.739"},
        {"WGS 84 / UPS North",
         MakeDefinition(9810, 6378137, 298.257223563, {{8801, 90}, {8802, 0}, {8805, 0.994}, {8806, 2000000}, {8807, 2000000}}, 0),
         73, 44, "3320416.75", "632668.43"},
        {"Timbalai 1948 / R.S.O. Borneo (m), variant A",
         MakeDefinition(9812, 6377298.556, 300.8017,
                        {{8811, 4}, {8812, 115}, {8813, alphaC}, {8814, gammaC}, {8815, 0.99984}, {8806, 0}, {8807, 0}}, 0),
         Dms(5, 23, 14.1129), Dms(115, 48, 19.8196), "679245.73", "596562.78"},
        {"Timbalai 1948 / R.S.O. Borneo (m), variant B",
         MakeDefinition(9815, 6377298.556, 300.8017,
                        {{8811, 4}, {8812, 115}, {8813, alphaC}, {8814, gammaC}, {8815, 0.99984}, {8816, 590476.87}, {8817, 442857.65}}, 0),
         Dms(5, 23, 14.1129), Dms(115, 48, 19.8196), "679245.73", "596562.78"},
        {"ETRS89 / ETRS-LAEA",
         MakeDefinition(9820, 6378137, 298.257222101, {{8801, 52}, {8802, 10}, {8806, 4321000}, {8807, 3210000}}, 0), 50, 5,
         "3962799.45", "2999718.85"},
        {"NAD83 / Great Lakes Albers",
         MakeDefinition(9822, 6378137, 298.257222101,
                        {{8821, Dms(45, 34, 8.3172)}, {8822, Dms(-84, 27, 21.438)}, {8823, Dms(42, 7, 21.9864)},
                         {8824, Dms(49, 0, 54.648)}, {8826, 1000000}, {8827, 1000000}}, 0),
         42.75, -78.75, "1466493.492", "702903.006"},
        {"Albers, southern hemisphere",
         MakeDefinition(9822, 6378160, 298.25, {{8821, -32}, {8822, -60}, {8823, -5}, {8824, -42}, {8826, 0}, {8827, 0}}, 0),
         // The point is printed to 0.001" (3 cm), and the grid values were worked from its unrounded form.
         Dms(-18, 30, 2.016), Dms(-46, 0, 1.538), "1408623.196", "1507641.482", 0.01},
        {"WGS 84 / Australian Antarctic Polar Stereographic",
         MakeDefinition(9829, 6378137, 298.257223563, {{8832, -71}, {8833, 70}, {8806, 6000000}, {8807, 6000000}}, 0), -75,
         120, "7255380.79", "7053389.56"},
        {"Petrels 1972 / Terre Adelie Polar Stereographic",
         MakeDefinition(9830, 6378388, 297, {{8832, -67}, {8833, 140}, {8826, 300000}, {8827, 200000}}, 0),
         Dms(-66, 36, 18.82), Dms(140, 4, 17.04), "303169.52", "244055.72"},
    };
    for (const ExampleCase& c : cases) {
        SCOPED_TRACE(c.crs);
        // Ties the table to the database: a mistyped digit in an expected value is caught here,
        // whatever the projection computes.
        const std::string example = MethodExample(db, c.definition.methodCode);
        EXPECT_NE(example.find(c.easting), std::string::npos) << "easting not in the stored example";
        EXPECT_NE(example.find(c.northing), std::string::npos) << "northing not in the stored example";
        std::string message;
        const auto p = Domain::EPSG::CreateProjection(&c.definition, message);
        // An ASSERT ends the whole test, so the cases after this one do not run; a failed EXPECT
        // lets them go on.
        ASSERT_NE(p, nullptr) << message;
        const double lat = c.latDeg * DEG_TO_RAD, lon = c.lonDeg * DEG_TO_RAD;
        double e = 0, n = 0;
        ASSERT_TRUE(p->GeographicToGridInCRSUnits(lat, lon, e, n));
        // For the southern Albers case this comes to 0.0005 + 0.001 + 0.01 = 0.0115 m.
        EXPECT_NEAR(e, std::stod(c.easting), Tolerance(c.easting) + c.slack);
        EXPECT_NEAR(n, std::stod(c.northing), Tolerance(c.northing) + c.slack);
        double la = 0, lo = 0;
        // Fed the unrounded e and n, so this measures only how well the inverse undoes the
        // forward; 1e-9 degrees of latitude is about 0.1 mm on the ground.
        ASSERT_TRUE(p->GridInCRSUnitsToGeographic(e, n, la, lo));
        EXPECT_NEAR(la * RAD_TO_DEG, c.latDeg, 1e-9);
        EXPECT_NEAR(lo * RAD_TO_DEG, c.lonDeg, 1e-9);
        // The printed grid point, rounded as it is, lies within its rounding of the point.
        ASSERT_TRUE(p->GridInCRSUnitsToGeographic(std::stod(c.easting), std::stod(c.northing), la, lo));
        // 1e-7 degrees of latitude is about 11 mm, room for the 5 mm by which a value printed to
        // two decimals of a metre may be off.
        EXPECT_NEAR(la * RAD_TO_DEG, c.latDeg, 1e-7);
        EXPECT_NEAR(lo * RAD_TO_DEG, c.lonDeg, 1e-7);
    }
    // SQLite refuses to close a connection with unfinalized statements; MethodExample finalizes
    // its own before it returns.
    sqlite3_close(db);
}

}  // namespace
