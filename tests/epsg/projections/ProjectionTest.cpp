// The projection base and factory: the checks of a definition, parameter loading, the wrappers'
// units, prime meridian and failures, and the constants no class can compute.
#include "epsg/projections/Projection.h"
#include "ProjectionTesting.h"

#include "app/Definitions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace ProjectionTesting {

Domain::EPSG::ProjectionDefinition MakeDefinition(int method, double a, double invf,
                                                  std::initializer_list<std::pair<int, double>> parameters,
                                                  double primeMeridianDeg) {
    Domain::EPSG::ProjectionDefinition d;
    d.crsCode = 32000 + method % 1000;
    d.crsName = "Test CRS " + std::to_string(method);
    d.conversionName = "Test conversion";
    d.methodCode = method;
    d.methodName = "Method " + std::to_string(method);
    d.semiMajorAxis = a;
    d.inverseFlattening = invf;
    if (invf == 0) d.semiMinorAxis = a;  // a sphere
    d.primeMeridian = primeMeridianDeg * DEG_TO_RAD;
    for (const auto& [code, value] : parameters) {
        const bool angle = (code >= 8801 && code <= 8802) || (code >= 8811 && code <= 8814) ||
                           (code >= 8821 && code <= 8824) || code == 8832 || code == 8833;
        d.parameters.push_back({code, angle ? value * DEG_TO_RAD : value});
    }
    return d;
}

}  // namespace ProjectionTesting

namespace {

using Domain::EPSG::CreateProjection;
using Domain::EPSG::ProjectionDefinition;
using ProjectionTesting::kGrs80A;
using ProjectionTesting::kGrs80Invf;
using ProjectionTesting::MakeDefinition;

constexpr double kAiryA = 6377563.396, kAiryInvf = 299.3249646;

ProjectionDefinition BritishGrid() {
    return MakeDefinition(9807, kAiryA, kAiryInvf,
                          {{8801, 49}, {8802, -2}, {8805, 0.9996012717}, {8806, 400000}, {8807, -100000}}, 0);
}

TEST(ProjectionFactory, RefusesBrokenDefinitionsWithTheirMessage) {
    std::string message;
    EXPECT_EQ(CreateProjection(nullptr, message), nullptr);
    EXPECT_EQ(message, "Invalid CRS");

    struct Case {
        const char* what;
        void (*breakIt)(ProjectionDefinition&);
        const char* message;
    } cases[] = {
        {"geographic", [](ProjectionDefinition& d) { d.isProjected = false; d.hasConversion = false; },
         "CRS 32807 Test CRS 9807 is not a projected CRS"},
        {"no conversion", [](ProjectionDefinition& d) { d.hasConversion = false; },
         "CRS 32807 Test CRS 9807 does not have a projection operation"},
        {"no method", [](ProjectionDefinition& d) { d.hasMethod = false; d.hasBaseCRS = false; },
         "Unable to find projection method for CRS 32807 Test CRS 9807"},
        {"unsupported", [](ProjectionDefinition& d) { d.methodCode = 9813; d.methodName = "Laborde Oblique Mercator"; },
         "EPSG:32807 uses the method Laborde Oblique Mercator (9813), which Velmor does not implement"},
        {"no base CRS", [](ProjectionDefinition& d) { d.hasBaseCRS = false; d.hasDatum = false; },
         "Test CRS 9807\n\nBase Geographic CRS undefined"},
        {"no datum", [](ProjectionDefinition& d) { d.hasDatum = false; }, "Test CRS 9807\n\nDatum undefined"},
        {"no ellipsoid", [](ProjectionDefinition& d) { d.hasEllipsoid = false; },
         "Test CRS 9807\n\nEllipsoid undefined"},
        {"no prime meridian", [](ProjectionDefinition& d) { d.hasPrimeMeridian = false; },
         "Test CRS 9807\n\nPrime meridian undefined"},
        {"ellipsoid of one value", [](ProjectionDefinition& d) { d.inverseFlattening = 0; d.semiMinorAxis = 0; d.semiMajorAxis = 0; },
         "Test CRS 9807\n\nCannot compute Ellipsoid constants"},
        {"six parameters", [](ProjectionDefinition& d) { d.parameters.push_back({8814, 0.0}); },
         "Test conversion\nMethod 9807\n\nParameters required: 5\nParameters found: 6"},
        {"four parameters", [](ProjectionDefinition& d) { d.parameters.pop_back(); },
         "Test conversion\nMethod 9807\n\nParameters required: 5\nParameters found: 4"},
    };
    for (const Case& c : cases) {
        ProjectionDefinition d = BritishGrid();
        c.breakIt(d);
        message = "unchanged";
        EXPECT_EQ(CreateProjection(&d, message), nullptr) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
}

TEST(ProjectionFactory, SuccessLeavesTheMessageAlone) {
    const ProjectionDefinition d = BritishGrid();
    std::string message = "earlier text";
    const auto p = CreateProjection(&d, message);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(message, "earlier text");
    EXPECT_EQ(p->GetName(), "Transverse Mercator");
    EXPECT_NEAR(p->GetLatitudeOfOrigin(), 49 * DEG_TO_RAD, 1e-15);
}

TEST(ProjectionFactory, ConstantsNoClassCanComputeGiveNoProjection) {
    const struct {
        const char* what;
        ProjectionDefinition d;
    } cases[] = {
        {"1SP cone on the equator",
         MakeDefinition(9801, kGrs80A, kGrs80Invf, {{8801, 0}, {8802, 0}, {8805, 1}, {8806, 0}, {8807, 0}}, 0)},
        {"2SP parallels symmetric about the equator",
         MakeDefinition(9802, kGrs80A, kGrs80Invf,
                        {{8821, 0}, {8822, 0}, {8823, 30}, {8824, -30}, {8826, 0}, {8827, 0}}, 0)},
        {"Albers on a sphere",
         MakeDefinition(9822, 6371000, 0, {{8821, 20}, {8822, 0}, {8823, 30}, {8824, 50}, {8826, 0}, {8827, 0}}, 0)},
        {"LAEA on a sphere", MakeDefinition(9820, 6371000, 0, {{8801, 52}, {8802, 10}, {8806, 0}, {8807, 0}}, 0)},
        {"polar stereographic B on the pole",
         MakeDefinition(9829, kGrs80A, kGrs80Invf, {{8832, -90}, {8833, 0}, {8806, 0}, {8807, 0}}, 0)},
        {"Mercator B on the pole",
         MakeDefinition(9805, kGrs80A, kGrs80Invf, {{8823, 90}, {8802, 0}, {8806, 0}, {8807, 0}}, 0)},
        {"Albers parallels symmetric about the equator",
         MakeDefinition(9822, kGrs80A, kGrs80Invf, {{8821, 0}, {8822, 0}, {8823, 30}, {8824, -30}, {8826, 0}, {8827, 0}}, 0)},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_EQ(CreateProjection(&c.d, message), nullptr) << c.what;
        EXPECT_NE(message.find(c.d.crsName + "\n\n"), std::string::npos) << c.what << ": " << message;
    }
    // A sphere is fine where the formulas have a spherical limit.
    const ProjectionDefinition sphereTM =
        MakeDefinition(9807, 6371000, 0, {{8801, 0}, {8802, 0}, {8805, 1}, {8806, 0}, {8807, 0}}, 0);
    std::string message;
    const auto p = CreateProjection(&sphereTM, message);
    ASSERT_NE(p, nullptr) << message;
    double e = 0, n = 0;
    ASSERT_TRUE(p->GeographicToGrid(0, 1 * DEG_TO_RAD, e, n));
    EXPECT_NEAR(e, 6371000 * std::atanh(std::sin(1 * DEG_TO_RAD)), 1e-6);
}

TEST(Projection, WrappersConvertTheAxisUnitAndApplyThePrimeMeridian) {
    ProjectionDefinition d = BritishGrid();
    std::string message;
    const auto metres = CreateProjection(&d, message);
    d.axisUnitToMetres = 0.3048006096012192;  // US survey foot
    const auto feet = CreateProjection(&d, message);
    d.axisUnitToMetres = 0;
    d.primeMeridian = 2.33722917 * DEG_TO_RAD;
    const auto paris = CreateProjection(&d, message);
    ASSERT_TRUE(metres && feet && paris);

    const double lat = 52 * DEG_TO_RAD, lon = -1 * DEG_TO_RAD;
    double e = 0, n = 0, eFt = 0, nFt = 0;
    ASSERT_TRUE(metres->GeographicToGridInCRSUnits(lat, lon, e, n));
    ASSERT_TRUE(feet->GeographicToGridInCRSUnits(lat, lon, eFt, nFt));
    EXPECT_NEAR(eFt * 0.3048006096012192, e, 1e-6);
    EXPECT_NEAR(nFt * 0.3048006096012192, n, 1e-6);
    double la = 0, lo = 0;
    ASSERT_TRUE(feet->GridInCRSUnitsToGeographic(eFt, nFt, la, lo));
    EXPECT_NEAR(la, lat, 1e-12);
    EXPECT_NEAR(lo, lon, 1e-12);

    // Greenwich longitudes in and out; the class counts from its own meridian.
    double eP = 0, nP = 0;
    ASSERT_TRUE(paris->GeographicToGrid(lat, lon + 2.33722917 * DEG_TO_RAD, eP, nP));
    EXPECT_NEAR(eP, e, 1e-6);
    EXPECT_NEAR(nP, n, 1e-6);
    ASSERT_TRUE(paris->GridToGeographic(eP, nP, la, lo));
    EXPECT_NEAR(lo, lon + 2.33722917 * DEG_TO_RAD, 1e-12);
}

TEST(Projection, FailuresAreReportedAndLeaveOutputsAlone) {
    const ProjectionDefinition d = BritishGrid();
    std::string message;
    const auto p = CreateProjection(&d, message);
    ASSERT_NE(p, nullptr);
    double e = 7, n = 7, c = 7, k = 7, lat = 7, lon = 7;
    EXPECT_FALSE(p->GeographicToGridWithScale(std::nan(""), 0, e, n, c, k));
    EXPECT_FALSE(p->GeographicToGridWithScale(0, std::nan(""), e, n, c, k));
    EXPECT_FALSE(p->GeographicToGrid(std::nan(""), 0, e, n));
    EXPECT_FALSE(p->GeographicToGrid(100 * DEG_TO_RAD, 0, e, n));
    EXPECT_FALSE(p->GridToGeographic(1e300, 0, lat, lon));
    EXPECT_FALSE(p->GetConvergenceAndScale(1e300, 0, c, k));
    EXPECT_EQ(p->GetLineScaleFactor(1e300, 0, 0, 0), NO_VALUE);
    EXPECT_EQ(e + n + c + k + lat + lon, 42);
}

// WGS 84 / India NSF LCC and WGS 84 / World Mercator, as the reference database gives them.
const ProjectionDefinition& IndiaLambert() {
    static const ProjectionDefinition d = MakeDefinition(9802, 6378137.0, 298.257223563,
                                                         {{8821, 24}, {8822, 80}, {8823, 12.472955}, {8824, 35.1728044444444},
                                                          {8826, 4000000}, {8827, 4000000}},
                                                         0);
    return d;
}

const ProjectionDefinition& WorldMercator() {
    static const ProjectionDefinition d =
        MakeDefinition(9804, 6378137.0, 298.257223563, {{8801, 0}, {8802, 0}, {8805, 1}, {8806, 0}, {8807, 0}}, 0);
    return d;
}

// SIRGAS 2000 / Brazil Polyconic.
const ProjectionDefinition& BrazilPolyconic() {
    static const ProjectionDefinition d =
        MakeDefinition(9818, 6378137.0, 298.257222101, {{8801, 0}, {8802, -54}, {8806, 5000000}, {8807, 10000000}}, 0);
    return d;
}

// Points a method takes but places where they do not belong are refused: a transverse Mercator's far
// side (which its series would put beside the near side), the points its series carry off by more
// than a metre, a polar stereographic's other hemisphere. Points in the domain are placed as ever.
TEST(Projection, PointsPlacedFarOffTheDomainAreRefused) {
    std::string message;
    const ProjectionDefinition utm31 =
        MakeDefinition(9807, 6378137.0, 298.257223563, {{8801, 0}, {8802, 3}, {8805, 0.9996}, {8806, 500000}, {8807, 0}}, 0);
    const ProjectionDefinition antarctic =
        MakeDefinition(9829, 6378137.0, 298.257223563, {{8832, -71}, {8833, 0}, {8806, 0}, {8807, 0}}, 0);
    const auto tm = CreateProjection(&utm31, message);
    const auto ps = CreateProjection(&antarctic, message);
    const auto lcc = CreateProjection(&IndiaLambert(), message);
    const auto merc = CreateProjection(&WorldMercator(), message);
    const auto poly = CreateProjection(&BrazilPolyconic(), message);
    // DHDN / Soldner Berlin.
    const ProjectionDefinition berlin = MakeDefinition(
        9806, 6377397.155, 299.1528128, {{8801, 52.418648277778}, {8802, 13.627203666667}, {8806, 40000}, {8807, 10000}}, 0);
    const auto cass = CreateProjection(&berlin, message);
    // An Albers cone that closes at the north pole, its second standard parallel.
    const ProjectionDefinition polarCone = MakeDefinition(
        9822, 6378137.0, 298.257222101, {{8821, 90}, {8822, 0}, {8823, 60}, {8824, 90}, {8826, 0}, {8827, 0}}, 0);
    const auto aea = CreateProjection(&polarCone, message);
    ASSERT_TRUE(tm && ps && lcc && merc && poly && cass && aea) << message;
    const struct {
        const Domain::EPSG::Projection* projection;
        double latDeg, lonDeg;
        bool placed;
    } cases[] = {
        {tm.get(), 48.86, 2.35, true},    // Paris
        {tm.get(), 35.7, 51.4, true},     // Tehran, 48 degrees off the meridian
        {tm.get(), 10, 80, false},        // 77 degrees off: the series stray by kilometres
        {tm.get(), 35.7, 139.7, false},   // Tokyo, on the far side
        {tm.get(), -33.9, -151.2, false},  // Sydney across the antimeridian
        {ps.get(), -77.85, 166.67, true},  // McMurdo
        {ps.get(), 0.0, 10.0, true},
        {ps.get(), 51.5, 0.0, false},
        // Beyond a point scale of two: a conic's far hemisphere, a Mercator's high latitudes.
        {lcc.get(), 28.6, 77.2, true},   // Delhi
        {lcc.get(), -33.9, 18.4, true},  // Cape Town
        {lcc.get(), -60.0, 80.0, false},
        {lcc.get(), 89.0, 80.0, false},  // near the cone's apex lengths shrink to nothing
        {merc.get(), 59.5, 0.0, true},
        {merc.get(), 61.0, 0.0, false},
        // Near a pole the polyconic is faithful all round: 154 degrees off the meridian the arc
        // along the parallel's circle passes a quarter turn, which its sine alone cannot tell.
        {poly.get(), -85.0, 100.0, true},
        {poly.get(), 80.0, -170.0, true},
        {poly.get(), 0.0, 126.0, false},  // the equator half a turn off the meridian: meridians six times too long
        // Past the poles from Berlin, still faithful: the series inverse's own rounds settle there
        // on a latitude beyond the pole.
        {cass.get(), -80.55, -150.5, true},
        {cass.get(), 79.2, -143.5, true},
        // Its apex, where the scale along the parallel is a ratio of two zeros.
        {aea.get(), 90.0, 10.0, true},
        {aea.get(), -90.0, 10.0, false},  // the far pole, drawn as an arc
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latDeg << " " << c.lonDeg);
        const double lat = c.latDeg * DEG_TO_RAD, lon = c.lonDeg * DEG_TO_RAD;
        double e = 7, n = 7, plainE = 0, plainN = 0;
        ASSERT_TRUE(c.projection->GeographicToGridInCRSUnits(lat, lon, plainE, plainN)) << "the formulas take every one";
        EXPECT_EQ(c.projection->GeographicToGridInDomain(lat, lon, e, n), c.placed);
        EXPECT_EQ(e, c.placed ? plainE : 7.0);
        EXPECT_EQ(n, c.placed ? plainN : 7.0);
    }
}

// The polyconic's inverse finds a place for a grid point its forward draws also where the grid is
// far from faithful: just off the equator, from a quarter to half a turn east and west of the
// meridian, the parallel through the point lies within a degree of the equator, and Newton's steps
// from the middle of that degree would leave it.
TEST(Projection, PolyconicInverseFindsAPlaceForGridPointsFarOffTheMeridian) {
    std::string message;
    const auto poly = CreateProjection(&BrazilPolyconic(), message);
    ASSERT_TRUE(poly) << message;
    const double places[][2] = {{-0.1669, 48.2152}, {0.1533, 120.8252}, {-0.2507, 161.4045}};
    for (const auto& place : places) {
        SCOPED_TRACE(testing::Message() << place[0] << " " << place[1]);
        double e = 0, n = 0, lat = 0, lon = 0, backE = 0, backN = 0;
        ASSERT_TRUE(poly->GeographicToGrid(place[0] * DEG_TO_RAD, place[1] * DEG_TO_RAD, e, n));
        ASSERT_TRUE(poly->GridToGeographic(e, n, lat, lon));
        ASSERT_TRUE(poly->GeographicToGrid(lat, lon, backE, backN));
        EXPECT_NEAR(backE, e, 1e-3);
        EXPECT_NEAR(backN, n, 1e-3);
    }
}

// An edge between two faithful points is drawn only where it stands for the ground between them:
// not across a conic's or a cylinder's cut, the meridian opposite its own, where the two ends lie at
// the two sides of the map; a polar stereographic has no such cut.
TEST(Projection, EdgesAcrossTheCutAreNotJoined) {
    std::string message;
    const ProjectionDefinition antarctic =
        MakeDefinition(9829, 6378137.0, 298.257223563, {{8832, -71}, {8833, 0}, {8806, 0}, {8807, 0}}, 0);
    const auto ps = CreateProjection(&antarctic, message);
    const auto lcc = CreateProjection(&IndiaLambert(), message);
    const auto merc = CreateProjection(&WorldMercator(), message);
    ASSERT_TRUE(ps && lcc && merc) << message;
    const struct {
        const Domain::EPSG::Projection* projection;
        double lat1, lon1, lat2, lon2;
        bool joined;
    } cases[] = {
        {merc.get(), 0, 10, 0.5, 11, true},        {merc.get(), 0, 179.5, 0, -179.5, false},
        {merc.get(), 40, -120, 40, -60, true},     {lcc.get(), 40, -99.5, 40, -100.5, false},
        {lcc.get(), 49, -95, 49, -123, false},      {lcc.get(), 40, 10, 41, 12, true},
        {lcc.get(), 10, 60, 10, 100, true},         {ps.get(), -70, 179.5, -70, -179.5, true},
        {ps.get(), -65, 0, -65, 90, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat1 << " " << c.lon1 << " to " << c.lat2 << " " << c.lon2);
        Domain::EPSG::GridPlace from{c.lat1 * DEG_TO_RAD, c.lon1 * DEG_TO_RAD}, to{c.lat2 * DEG_TO_RAD, c.lon2 * DEG_TO_RAD};
        ASSERT_TRUE(c.projection->GeographicToGridInDomain(from.lat, from.lon, from.easting, from.northing));
        ASSERT_TRUE(c.projection->GeographicToGridInDomain(to.lat, to.lon, to.easting, to.northing));
        EXPECT_EQ(c.projection->EdgeInDomain(from, to), c.joined);
    }
}

TEST(Projection, DegenerateConversionsFailQuickly) {
    const struct {
        const char* what;
        ProjectionDefinition d;
        double lat, lon;        // degrees, a forward that must fail (NaN: none)
        double easting, northing;  // an inverse that must fail (NaN: none)
    } cases[] = {
        {"Mercator at the pole", MakeDefinition(9804, kGrs80A, kGrs80Invf, {{8801, 0}, {8802, 0}, {8805, 1}, {8806, 0}, {8807, 0}}, 0),
         90, 0, NAN, NAN},
        {"LAEA at the antipode of its origin",
         MakeDefinition(9820, kGrs80A, kGrs80Invf, {{8801, 52}, {8802, 10}, {8806, 0}, {8807, 0}}, 0), -52, -170, 3e7, 0},
        {"Albers beyond its cone", MakeDefinition(9822, kGrs80A, kGrs80Invf, {{8821, 23}, {8822, -96}, {8823, 29.5}, {8824, 45.5}, {8826, 0}, {8827, 0}}, 0),
         NAN, NAN, 0, 1e8},
        {"polyconic far outside", MakeDefinition(9818, kGrs80A, kGrs80Invf, {{8801, 0}, {8802, -54}, {8806, 0}, {8807, 0}}, 0),
         NAN, NAN, 1e9, 1e9},
        {"oblique Mercator on the poles of its centre line",
         MakeDefinition(9812, kGrs80A, kGrs80Invf, {{8811, 0}, {8812, 0}, {8813, 0}, {8814, 0}, {8815, 1}, {8806, 0}, {8807, 0}}, 0),
         // The centre line is the meridian; its poles lie where B·Δλ is 90 degrees, B = 1/sqrt(1 - e²).
         0, 90 * std::sqrt(1 - 0.00669438002290), NAN, NAN},
    };
    const auto start = std::chrono::steady_clock::now();
    for (const auto& c : cases) {
        std::string message;
        const auto p = CreateProjection(&c.d, message);
        ASSERT_NE(p, nullptr) << c.what << ": " << message;
        double e = 0, n = 0, conv = 0, k = 0, lat = 0, lon = 0;
        if (!std::isnan(c.lat)) {
            EXPECT_FALSE(p->GeographicToGridWithScale(c.lat * DEG_TO_RAD, c.lon * DEG_TO_RAD, e, n, conv, k)) << c.what;
        }
        if (!std::isnan(c.easting)) {
            EXPECT_FALSE(p->GridToGeographic(c.easting, c.northing, lat, lon)) << c.what << " " << lat << " " << lon;
            EXPECT_FALSE(p->GetConvergenceAndScale(c.easting, c.northing, conv, k)) << c.what;
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST(Projection, VariantTexts) {
    const std::pair<int, const char*> cases[] = {{0, ""}, {1, "A"}, {2, "B"}, {3, "C"}, {4, "SP1"}, {5, "SP2"}, {6, ""}};
    for (const auto& [variant, text] : cases) EXPECT_EQ(Domain::EPSG::Projection::GetVariantText(variant), text);
}

TEST(Projection, SouthAndWestAxesCountAgainstTheMethodsOwnDirections) {
    // A Cassini grid counts east and north: south and west axes turn its values round. The
    // south-orientated transverse Mercator counts west and south already, as its axes say.
    const ProjectionDefinition cassini =
        MakeDefinition(9806, 6376045, 310, {{8801, 48.04}, {8802, 31.8}, {8806, 0}, {8807, 0}}, -17.666666666667);
    const ProjectionDefinition lo29 = MakeDefinition(9808, kGrs80A, kGrs80Invf, {{8801, 0}, {8802, 29}, {8805, 1}, {8806, 0}, {8807, 0}}, 0);
    for (const ProjectionDefinition& plain : {cassini, lo29}) {
        SCOPED_TRACE(plain.methodCode);
        ProjectionDefinition turned = plain;
        turned.westAxis = turned.southAxis = true;
        std::string message;
        const auto p = CreateProjection(&plain, message);
        const auto q = CreateProjection(&turned, message);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(q, nullptr);
        const double sign = plain.methodCode == 9808 ? 1.0 : -1.0;
        const double lat = (plain.methodCode == 9808 ? -26.0 : 49.0) * DEG_TO_RAD;
        const double lon = (plain.methodCode == 9808 ? 30.0 : 15.0) * DEG_TO_RAD;
        double e = 0, n = 0, te = 0, tn = 0, c = 0, k = 0, tc = 0, tk = 0;
        ASSERT_TRUE(p->GeographicToGridWithScale(lat, lon, e, n, c, k));
        ASSERT_TRUE(q->GeographicToGridWithScale(lat, lon, te, tn, tc, tk));
        EXPECT_GT(std::fabs(e), 50000.0);
        EXPECT_GT(std::fabs(n), 50000.0);
        EXPECT_EQ(te, sign * e);
        EXPECT_EQ(tn, sign * n);
        EXPECT_EQ(tc, c);
        EXPECT_EQ(tk, k);
        double la = 0, lo = 0;
        ASSERT_TRUE(q->GridToGeographic(te, tn, la, lo));
        EXPECT_NEAR(la, lat, 1e-12);
        EXPECT_NEAR(lo, lon, 1e-12);
        ASSERT_TRUE(q->GetConvergenceAndScale(te, tn, tc, tk));
        EXPECT_NEAR(tc, c, 1e-12);
        EXPECT_NEAR(tk, k, 1e-12);
    }
}

}  // namespace
