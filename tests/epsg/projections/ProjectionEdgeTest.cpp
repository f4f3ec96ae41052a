// Known values of the individual classes at their origins, standard parallels and poles, and the
// point scale, convergence and line scale that each class must get right beyond the golden grids.
#include "epsg/projections/Projection.h"
#include "ProjectionTesting.h"

#include "app/Definitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace {

using Domain::EPSG::Projection;
using Domain::EPSG::ProjectionDefinition;
using ProjectionTesting::kGrs80A;
using ProjectionTesting::kGrs80Invf;
using ProjectionTesting::MakeDefinition;

// Creates the projection for a definition and records a failure with the factory's message if
// there is none. ASSERT macros need a void function, so this one goes on and can return null; the
// tests that keep the pointer check it first.
std::unique_ptr<Projection> Make(const ProjectionDefinition& d) {
    std::string message;
    auto p = Domain::EPSG::CreateProjection(&d, message);
    EXPECT_NE(p, nullptr) << message;
    return p;
}

// One point and the results expected there; NaN marks the gaps because zero is itself an expected
// result.
struct Expect {
    const char* what;
    ProjectionDefinition d;
    double lat, lon;  // degrees
    double easting, northing, convergenceDeg, scale;  // NaN: not checked
};

// Each row goes to the grid with convergence and scale, is compared where a value is given, and
// then comes back from the computed grid point, so rows without expected coordinates still test
// the inverse.
TEST(ProjectionValues, OriginsParallelsAndPoles) {
    const ProjectionDefinition lambert93 = MakeDefinition(
        9802, kGrs80A, kGrs80Invf, {{8821, 46.5}, {8822, 3}, {8823, 49}, {8824, 44}, {8826, 700000}, {8827, 6600000}}, 0);
    // The parallel is given as 30 degrees south only, yet the rows at 30 north and south both
    // expect scale 1, as the scale depends on the distance from the equator. At the equator it is
    // cos 30 / sqrt(1 - e2 * 0.25), about 0.86675, where 0.25 is the squared sine of 30 degrees.
    const ProjectionDefinition mercB =
        MakeDefinition(9805, kGrs80A, kGrs80Invf, {{8823, -30}, {8802, 10}, {8806, 500}, {8807, 700}}, 0);
    const ProjectionDefinition rd = MakeDefinition(
        9809, 6377397.155, 299.1528128, {{8801, 52.15616056}, {8802, 5.38763889}, {8805, 0.9999079}, {8806, 155000}, {8807, 463000}}, 0);
    // The expected scale at the origin is a product of two numbers, about 0.999975; the second,
    // 1.3230946238, is sqrt(1 - e2 sin^2 41) / cos 41 on this ellipsoid. A second row gives the
    // same meridian as -187 = 173 - 360 and must reach the same grid point.
    const ProjectionDefinition nzmg =
        MakeDefinition(9811, 6378388, 297, {{8801, -41}, {8802, 173}, {8806, 2510000}, {8807, 6023150}}, 0);
    // The false origin lies on the parallel of 67 degrees south, so the pole is one parallel
    // radius, a cos 67 / sqrt(1 - e2 sin^2 67), further down the grid: a northing of about
    // -2299363.
    const ProjectionDefinition psc = MakeDefinition(9830, 6378388, 297, {{8832, -67}, {8833, 140}, {8826, 300000}, {8827, 200000}}, 0);
    // On a polar grid the meridians are straight lines through the pole, so 10 degrees east of the
    // central meridian the convergence is exactly -10 degrees.
    const ProjectionDefinition psa = MakeDefinition(9810, kGrs80A, kGrs80Invf, {{8801, 90}, {8802, 0}, {8805, 0.994}, {8806, 2e6}, {8807, 2e6}}, 0);
    const ProjectionDefinition tmPole =
        MakeDefinition(9807, kGrs80A, kGrs80Invf, {{8801, 90}, {8802, 0}, {8805, 1}, {8806, 0}, {8807, 0}}, 0);
    const ProjectionDefinition laea = MakeDefinition(9820, kGrs80A, kGrs80Invf, {{8801, 52}, {8802, 10}, {8806, 4321000}, {8807, 3210000}}, 0);
    const ProjectionDefinition cass = MakeDefinition(9806, kGrs80A, kGrs80Invf, {{8801, 31.7}, {8802, 35.2}, {8806, 1000}, {8807, 2000}}, 0);
    const ProjectionDefinition poly = MakeDefinition(9818, 6378206.4, 294.978698213898, {{8801, 30}, {8802, -96}, {8806, 0}, {8807, 0}}, 0);
    const ProjectionDefinition tmso = MakeDefinition(9808, kGrs80A, kGrs80Invf, {{8801, 0}, {8802, 29}, {8805, 1}, {8806, 0}, {8807, 0}}, 0);
    // Same parameters as the south orientated case, whose axes point the other way: its expected
    // easting and northing are the negated results of this one.
    const ProjectionDefinition tm = MakeDefinition(9807, kGrs80A, kGrs80Invf, {{8801, 0}, {8802, 29}, {8805, 1}, {8806, 0}, {8807, 0}}, 0);
    // HD72 / EOV: its centre line runs due east from the centre.
    const ProjectionDefinition eov = MakeDefinition(
        9815, 6378160, 298.247167427,
        {{8811, 47.144393722222}, {8812, 19.048571777778}, {8813, 90}, {8814, 90}, {8815, 0.99993}, {8816, 650000}, {8817, 200000}}, 0);
    const double nan = NAN;
    // Meridian arc of 30 degrees on Clarke 1866 (the polyconic's M0).
    const double e2 = 1 / 294.978698213898 * (2 - 1 / 294.978698213898), e4 = e2 * e2, e6 = e4 * e2, p30 = 30 * DEG_TO_RAD;
    // Meridian arc from the equator to latitude 30, as a series to the sixth power of the
    // eccentricity. The polyconic's grid starts at 30 north, so its equator row expects a northing
    // of -m0; there the easting is plain arc length, the semi-major axis times 10 degrees in
    // radians, about 1113207.
    const double m0 = 6378206.4 * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * p30 -
                                   (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * p30) +
                                   (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * p30) - 35 * e6 / 3072 * std::sin(6 * p30));
    double e = 0, n = 0, c = 0, k = 0;
    // Must run before the table is built, which copies -e and -n; after that the loop is free to
    // overwrite both.
    ASSERT_TRUE(Make(tm)->GeographicToGrid(-25 * DEG_TO_RAD, 31 * DEG_TO_RAD, e, n));

    const Expect cases[] = {
        {"LCC 2SP false origin", lambert93, 46.5, 3, 700000, 6600000, 0, nan},
        {"LCC 2SP first standard parallel", lambert93, 49, 7, nan, nan, nan, 1},
        {"LCC 2SP second standard parallel", lambert93, 44, -2, nan, nan, nan, 1},
        {"Mercator B standard parallel, north", mercB, 30, 50, nan, nan, 0, 1},
        {"Mercator B standard parallel, south", mercB, -30, -50, nan, nan, 0, 1},
        {"Mercator B equator", mercB, 0, 10, 500, 700, 0, std::cos(30 * DEG_TO_RAD) / std::sqrt(1 - 0.0066943800229 * 0.25)},
        {"oblique stereographic origin", rd, 52.15616056, 5.38763889, 155000, 463000, 0, 0.9999079},
        {"NZMG origin", nzmg, -41, 173, 2510000, 6023150, 0, 0.7557853228 * 1.3230946238},
        {"NZMG longitude moved up a turn", nzmg, -41, -187, 2510000, 6023150, nan, nan},
        {"polar stereographic C pole", psc, -90, 140, 300000, 200000 - 6378388 * std::cos(-67 * DEG_TO_RAD) /
                                                                std::sqrt(1 - 0.0067226700223 * std::pow(std::sin(67 * DEG_TO_RAD), 2)), nan, nan},
        {"polar stereographic A pole", psa, 90, 0, 2e6, 2e6, nan, 0.994},
        {"polar stereographic A 10 degrees east", psa, 80, 10, nan, nan, -10, nan},
        {"TM on a polar origin", tmPole, 45, 0, 0, nan, 0, 1},
        {"LAEA origin", laea, 52, 10, 4321000, 3210000, 0, 1},
        {"Cassini central meridian", cass, 33, 35.2, 1000, nan, 0, 1},
        {"polyconic on the equator", poly, 0, -86, 6378206.4 * 10 * DEG_TO_RAD, -m0, nan, nan},
        {"TM south orientated", tmso, -25, 31, -e, -n, nan, nan},
        // PROJ's values; east of the centre the centre line is more than a quarter turn of the
        // aposphere from the natural origin.
        {"oblique Mercator B centre, centre line due east", eov, 47.144393722222, 19.048571777778, 650000, 200000, 0, 0.99993},
        {"oblique Mercator B centre's meridian, centre line due east", eov, 48.5, 19.048571777778, 650000, 350729.611454, 0, nan},
        {"oblique Mercator B east of the centre, centre line due east", eov, 47.144393722222, 22, 873800.327058, 204225.643876, nan, nan},
    };
    for (const Expect& x : cases) {
        SCOPED_TRACE(x.what);
        const auto p = Make(x.d);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->GeographicToGridWithScale(x.lat * DEG_TO_RAD, x.lon * DEG_TO_RAD, e, n, c, k));
        if (!std::isnan(x.easting)) {
            EXPECT_NEAR(e, x.easting, 1e-6);
        }
        if (!std::isnan(x.northing)) {
            EXPECT_NEAR(n, x.northing, 1e-6);
        }
        if (!std::isnan(x.convergenceDeg)) {
            EXPECT_NEAR(c * RAD_TO_DEG, x.convergenceDeg, 1e-9);
        }
        if (!std::isnan(x.scale)) {
            EXPECT_NEAR(k, x.scale, 1e-9);
        }
        double lat = 0, lon = 0;
        ASSERT_TRUE(p->GridToGeographic(e, n, lat, lon));
        EXPECT_NEAR(lat * RAD_TO_DEG, x.lat, 1e-9);
        // At a pole all meridians meet, so the longitude that comes back is arbitrary and goes
        // unchecked.
        if (std::fabs(x.lat) < 90) {
            EXPECT_NEAR(std::remainder(lon * RAD_TO_DEG - x.lon, 360), 0, 1e-9);
        }
    }
}

// Near a pole the authalic latitude is the square root of a small difference: the oblique grid
// of Europe and the polar grids must still come back to the same point to well under a millimetre,
// both from the ground and from the grid.
TEST(ProjectionValues, LambertAzimuthalRoundTripsAtThePoles) {
    const struct {
        const char* what;
        ProjectionDefinition d;
        double pole;  // latitude of the pole approached, degrees
    } grids[] = {
        {"ETRS89-extended / LAEA Europe", MakeDefinition(9820, kGrs80A, kGrs80Invf, {{8801, 52}, {8802, 10}, {8806, 4321000}, {8807, 3210000}}, 0), 90},
        {"north polar aspect", MakeDefinition(9820, 6378137, 298.257223563, {{8801, 90}, {8802, 10}, {8806, 0}, {8807, 0}}, 0), 90},
        {"south polar aspect", MakeDefinition(9820, 6378137, 298.257223563, {{8801, -90}, {8802, 0}, {8806, 0}, {8807, 0}}, 0), -90},
        {"ETRS89-extended / LAEA Europe, south", MakeDefinition(9820, kGrs80A, kGrs80Invf, {{8801, 52}, {8802, 10}, {8806, 4321000}, {8807, 3210000}}, 0), -90},
    };
    for (const auto& g : grids) {
        SCOPED_TRACE(g.what);
        const auto p = Make(g.d);
        ASSERT_NE(p, nullptr);
        double poleE = 0, poleN = 0;
        ASSERT_TRUE(p->GeographicToGrid(g.pole * DEG_TO_RAD, 0, poleE, poleN));
        const double side = g.pole > 0 ? 1 : -1;
        for (double fromPole : {1e-9, 1e-7, 3e-6, 1e-4, 1e-2, 1.0}) {
            for (double lonDeg : {-170.0, -45.0, 10.0, 100.0}) {
                SCOPED_TRACE(testing::Message() << fromPole << " degrees from the pole, " << lonDeg);
                // The side turns the offset towards the equator: 1 degree from the pole gives 89
                // or -89, not a latitude beyond 90.
                const double lat = (g.pole - side * fromPole) * DEG_TO_RAD, lon = lonDeg * DEG_TO_RAD;
                double e = 0, n = 0, lat2 = 0, lon2 = 0;
                ASSERT_TRUE(p->GeographicToGrid(lat, lon, e, n));
                ASSERT_TRUE(p->GridToGeographic(e, n, lat2, lon2));
                // Ground shift in metres, with the longitude error scaled by the cosine of
                // latitude because degrees of longitude shrink near the pole. Even 1e-9 degrees
                // away, 0.1 mm on the ground, a longitude wrong by half a turn gives about 0.35 mm
                // and exceeds the limit.
                const double ground = kGrs80A * std::hypot(lat2 - lat, std::cos(lat) * std::remainder(lon2 - lon, 2 * PI));
                EXPECT_LT(ground, 1e-6);
            }
        }
        // Grid points a few millimetres to a kilometre from the pole's grid point, the axis included.
        for (double d : {0.003, 0.1, 5.0, 1000.0}) {
            for (double angle : {0.0, 0.5 * PI, 1.0, PI, -2.0}) {
                SCOPED_TRACE(testing::Message() << d << " m from the pole, " << angle);
                // The angle is a grid bearing, clockwise from north: 0 and PI stay on the north
                // axis through the pole, half PI lies due east.
                const double e = poleE + d * std::sin(angle), n = poleN + d * std::cos(angle);
                double lat = 0, lon = 0, e2 = 0, n2 = 0;
                ASSERT_TRUE(p->GridToGeographic(e, n, lat, lon));
                ASSERT_TRUE(p->GeographicToGrid(lat, lon, e2, n2));
                EXPECT_LT(std::hypot(e2 - e, n2 - n), 1e-6);
            }
        }
    }
}

TEST(ProjectionValues, ConvergenceIsTheGridBearingOfTrueNorth) {
    // East of the central meridian in the north true north lies west of grid north, for every
    // class alike (the oblique stereographic included).
    const ProjectionDefinition defs[] = {
        MakeDefinition(9807, kGrs80A, kGrs80Invf, {{8801, 0}, {8802, 5}, {8805, 1}, {8806, 0}, {8807, 0}}, 0),
        MakeDefinition(9801, kGrs80A, kGrs80Invf, {{8801, 52}, {8802, 5}, {8805, 1}, {8806, 0}, {8807, 0}}, 0),
        MakeDefinition(9809, kGrs80A, kGrs80Invf, {{8801, 52}, {8802, 5}, {8805, 1}, {8806, 0}, {8807, 0}}, 0),
        MakeDefinition(9820, kGrs80A, kGrs80Invf, {{8801, 52}, {8802, 5}, {8806, 0}, {8807, 0}}, 0),
        MakeDefinition(9822, kGrs80A, kGrs80Invf, {{8821, 40}, {8822, 5}, {8823, 45}, {8824, 55}, {8826, 0}, {8827, 0}}, 0),
        MakeDefinition(9806, kGrs80A, kGrs80Invf, {{8801, 52}, {8802, 5}, {8806, 0}, {8807, 0}}, 0),
        MakeDefinition(9818, kGrs80A, kGrs80Invf, {{8801, 52}, {8802, 5}, {8806, 0}, {8807, 0}}, 0),
    };
    for (const auto& d : defs) {
        const auto p = Make(d);
        ASSERT_NE(p, nullptr);
        double e = 0, n = 0, c = 0, k = 0;
        // Three degrees east of the central meridian at 52 north the convergence is roughly -3 *
        // sin 52 degrees, or -0.041 radians, so the limit of 0.01 tests the sign with room for the
        // classes to differ.
        ASSERT_TRUE(p->GeographicToGridWithScale(52 * DEG_TO_RAD, 8 * DEG_TO_RAD, e, n, c, k));
        EXPECT_LT(c, -0.01) << p->GetName();
        EXPECT_NEAR(k, 1, 0.01) << p->GetName();
        ASSERT_TRUE(p->GeographicToGridWithScale(52 * DEG_TO_RAD, 2 * DEG_TO_RAD, e, n, c, k));
        EXPECT_GT(c, 0.01) << p->GetName();
    }
}

TEST(ProjectionValues, LineScaleIsUnitFreeAndCarriesTheScaleAtTheOrigin) {
    ProjectionDefinition borneo = MakeDefinition(
        9815, 6377298.556, 300.8017,
        {{8811, 4}, {8812, 115}, {8813, 53.31582047}, {8814, 53.13010236}, {8815, 0.99984}, {8816, 590476.87}, {8817, 442857.65}}, 0);
    const auto metres = Make(borneo);
    // Both line scale calls below get the same numbers; if the unit were applied, 590000 feet
    // would become about 179832 m, far from the centre and with another scale.
    borneo.axisUnitToMetres = 0.3047994715386762;  // Sears foot 1922
    const auto feet = Make(borneo);
    ASSERT_TRUE(metres && feet);
    // The line scale works on metres whatever the CRS's axis unit.
    EXPECT_NEAR(feet->GetLineScaleFactor(590000, 440000, 600000, 450000),
                metres->GetLineScaleFactor(590000, 440000, 600000, 450000), 1e-12);
    // The end is offset by 0.6 and 0.8, a line of 1 m, so short that its scale is that of the
    // centre.
    EXPECT_NEAR(metres->GetLineScaleFactor(590476.87, 442857.65, 590476.87 + 0.6, 442857.65 + 0.8), 0.99984, 1e-7);

    // A short line through the natural origin of a 1SP cone has the scale at the origin.
    const auto lcc = Make(MakeDefinition(9801, kGrs80A, kGrs80Invf, {{8801, 46.8}, {8802, 0}, {8805, 0.99987742}, {8806, 600000}, {8807, 2200000}}, 0));
    ASSERT_NE(lcc, nullptr);
    // The ends lie 500 m either side of the false origin on the same northing, so the line stays
    // within centimetres of the origin's parallel, where the scale is constant.
    EXPECT_NEAR(lcc->GetLineScaleFactor(599500, 2200000, 600500, 2200000), 0.99987742, 1e-9);
    const auto tm = Make(MakeDefinition(9807, kGrs80A, kGrs80Invf, {{8801, 0}, {8802, 9}, {8805, 0.9996}, {8806, 500000}, {8807, 0}}, 0));
    ASSERT_NE(tm, nullptr);
    // Along the central meridian the scale does not change with latitude, so even a 5000 km line
    // keeps 0.9996 to 1e-12.
    EXPECT_NEAR(tm->GetLineScaleFactor(500000, 1000000, 500000, 6000000), 0.9996, 1e-12);
}

}  // namespace
