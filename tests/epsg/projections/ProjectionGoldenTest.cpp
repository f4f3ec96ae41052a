// Each supported method against the golden tables of real CRSs that tools/make-projection-golden.py
// made with PROJ and GeographicLib: grid values, convergence, scale, and round trips.
#include "epsg/projections/Projection.h"

#include "epsg/projections/Geodesic.h"

#include "app/Definitions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct GoldenRow {
    double lat, lon, easting, northing, convergence, scale;
};

struct GoldenTable {
    std::string crs;
    Domain::EPSG::ProjectionDefinition definition;
    std::vector<GoldenRow> rows;
    std::vector<std::vector<double>> fields;  // each row's, an empty one NaN
};

bool IsAngleCode(int code) {
    return (code >= 8801 && code <= 8802) || (code >= 8811 && code <= 8814) || (code >= 8821 && code <= 8824) ||
           code == 8832 || code == 8833;
}

GoldenTable ReadTable(const std::filesystem::path& file) {
    GoldenTable t;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# ", 0) == 0) {
            const std::string key = line.substr(2, line.find(':') - 2);
            std::istringstream value(line.substr(line.find(':') + 1));
            if (key == "crs") t.crs = line.substr(line.find(':') + 2);
            else if (key == "method") value >> t.definition.methodCode;
            else if (key == "ellipsoid") value >> t.definition.semiMajorAxis >> t.definition.inverseFlattening;
            else if (key == "primemeridian") {
                value >> t.definition.primeMeridian;
                t.definition.primeMeridian *= DEG_TO_RAD;
            } else if (key == "parameters") {
                std::string item;
                while (value >> item) {
                    const int code = std::stoi(item.substr(0, item.find('=')));
                    const double v = std::stod(item.substr(item.find('=') + 1));
                    t.definition.parameters.push_back({code, IsAngleCode(code) ? v * DEG_TO_RAD : v});
                }
            }
        } else if (!line.empty() && line[0] != 'l') {
            std::vector<double>& f = t.fields.emplace_back();
            std::istringstream row(line);
            for (std::string field; std::getline(row, field, ',');) f.push_back(field.empty() ? NAN : std::stod(field));
            if (f.size() == 6) t.rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5]});
        }
    }
    t.definition.crsName = t.crs;
    return t;
}

TEST(ProjectionGolden, EveryMethodAgreesWithTheOracles) {
    const std::filesystem::path dir = TestSupport::FixturesDir() / "projections";
    std::set<int> methods;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".csv" || entry.path().stem() == "geodesic") continue;
        const GoldenTable t = ReadTable(entry.path());
        SCOPED_TRACE(t.crs);
        ASSERT_FALSE(t.rows.empty());
        std::string message;
        const auto p = Domain::EPSG::CreateProjection(&t.definition, message);
        ASSERT_NE(p, nullptr) << message;
        methods.insert(t.definition.methodCode);
        for (const GoldenRow& r : t.rows) {
            SCOPED_TRACE(testing::Message() << r.lat << ", " << r.lon);
            double e = 0, n = 0, c = 0, k = 0;
            ASSERT_TRUE(p->GeographicToGridWithScale(r.lat * DEG_TO_RAD, r.lon * DEG_TO_RAD, e, n, c, k));
            EXPECT_NEAR(e, r.easting, 1.6e-4);
            EXPECT_NEAR(n, r.northing, 1.6e-4);
            EXPECT_NEAR(std::remainder(c * RAD_TO_DEG - r.convergence, 360.0), 0.0, 1e-6);
            EXPECT_NEAR(k, r.scale, 1e-8);
            double lat = 0, lon = 0;
            ASSERT_TRUE(p->GridToGeographic(e, n, lat, lon));
            EXPECT_NEAR(lat * RAD_TO_DEG, r.lat, 1e-9);
            EXPECT_NEAR(std::remainder(lon * RAD_TO_DEG - r.lon, 360.0), 0.0, 1e-9 / std::cos(lat));
            // The grid point's own convergence and scale are those of its position.
            double c2 = 0, k2 = 0;
            ASSERT_TRUE(p->GetConvergenceAndScale(e, n, c2, k2));
            EXPECT_NEAR(std::remainder(c2 - c, 2 * PI), 0.0, 1e-10);
            EXPECT_NEAR(k2, k, 1e-10);
        }
        // The line scale factor of a 1 km line is its grid length over its geodesic length (the
        // geodesic's bow on the grid stays below 1e-9 of the length at this length).
        const GoldenRow& mid = t.rows[t.rows.size() / 2];
        double e1 = 0, n1 = 0, lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
        ASSERT_TRUE(p->GeographicToGrid(mid.lat * DEG_TO_RAD, mid.lon * DEG_TO_RAD, e1, n1));
        const double e2 = e1 + 600, n2 = n1 - 800;
        ASSERT_TRUE(p->GridToGeographic(e1, n1, lat1, lon1));
        ASSERT_TRUE(p->GridToGeographic(e2, n2, lat2, lon2));
        double s = 0, az1 = 0, az2 = 0;
        ASSERT_TRUE(Domain::EPSG::VincentyInverse(p->GetEllipsoid().a, p->GetEllipsoid().f, lat1, lon1, lat2, lon2, s,
                                                  az1, az2));
        EXPECT_NEAR(p->GetLineScaleFactor(e1, n1, e2, n2), 1000 / s, 2e-9);
    }
    EXPECT_EQ(methods, (std::set<int>{9801, 9802, 9804, 9805, 9806, 9807, 9808, 9809, 9810, 9811, 9812, 9815, 9818,
                                      9820, 9822, 9829, 9830}));
}

// Far off their origins, over the whole globe, against PROJ: a point is placed only where the
// lengths in every direction are drawn within a factor of two of true (Tissot's a and b) and
// PROJ's own inverse brings PROJ's place back; there the place is PROJ's and the inverse gives the
// point back to the millimetre. Where the lengths are drawn faithfully but the inverse does not
// lead back (PROJ's does not either: the forward lays two places on one), the point is left out
// saying so; everywhere else it is left out as unfaithful.
TEST(ProjectionGolden, FarOffPointsArePlacedOnlyWhereTheProjectionIsFaithful) {
    using Domain::EPSG::NotPlaced;
    // a and b are given to seven digits.
    constexpr double kSlack = 1e-6;
    const std::filesystem::path dir = TestSupport::FixturesDir() / "projections" / "far";
    std::set<int> methods;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const GoldenTable t = ReadTable(entry.path());
        SCOPED_TRACE(t.crs);
        ASSERT_FALSE(t.fields.empty());
        std::string message;
        const auto p = Domain::EPSG::CreateProjection(&t.definition, message);
        ASSERT_NE(p, nullptr) << message;
        methods.insert(t.definition.methodCode);
        std::size_t placedCount = 0, faithfulCount = 0;
        for (const std::vector<double>& f : t.fields) {
            ASSERT_EQ(f.size(), 7u);
            const double lat = f[0] * DEG_TO_RAD, lon = f[1] * DEG_TO_RAD, a = f[4], b = f[5];
            const bool placedByProj = std::isfinite(f[2]), back = f[6] == 1;
            SCOPED_TRACE(testing::Message() << f[0] << ", " << f[1] << ": a " << a << ", b " << b << (back ? "" : ", not back"));
            double e = 0, n = 0;
            NotPlaced why = NotPlaced::Unfaithful;
            const bool placed = p->GeographicToGridInDomain(lat, lon, e, n, &why);
            const bool surely = placedByProj && a <= 2 - kSlack && b >= 0.5 + kSlack;
            const bool maybe = placedByProj && a <= 2 + kSlack && b >= 0.5 - kSlack;
            placedCount += placed;
            faithfulCount += surely && back;
            if (surely && back) {
                EXPECT_TRUE(placed);
            }
            if (surely && !placed) {
                EXPECT_EQ(why, NotPlaced::NotInverted);
            }
            if (!maybe) {
                EXPECT_FALSE(placed);
                EXPECT_EQ(why, NotPlaced::Unfaithful);
            }
            if (!placed) continue;
            // The meridian arcs' series part by a millimetre 16,000 km from the origin.
            EXPECT_NEAR(e, f[2], 1e-2);
            EXPECT_NEAR(n, f[3], 1e-2);
            double backLat = 0, backLon = 0;
            ASSERT_TRUE(p->GridToGeographic(e, n, backLat, backLon));
            EXPECT_LT(std::hypot(backLat - lat, std::remainder(backLon - lon, 2 * PI) * std::cos(lat)) * t.definition.semiMajorAxis, 1e-3);
        }
        EXPECT_GT(faithfulCount, 10u);
        EXPECT_GT(placedCount, 10u);
    }
    // Every method that is not conformal, every one whose inverse iterates far off, and a conic.
    EXPECT_EQ(methods, (std::set<int>{9802, 9806, 9809, 9811, 9818, 9820, 9822}));
}

}  // namespace
