// Vincenty's inverse against GeodSolve -i (the committed table), its edge cases, and the
// reversible-polynomial coefficients.
#include "epsg/projections/Geodesic.h"

#include "app/Definitions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Domain::EPSG::VincentyInverse;

constexpr double kWgs84A = 6378137.0, kWgs84F = 1 / 298.257223563;

TEST(VincentyInverse, AgreesWithGeodSolve) {
    std::ifstream in(TestSupport::FixturesDir() / "projections" / "geodesic.csv");
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line[0] == 'l') continue;
        double lat1, lon1, lat2, lon2, s, az1, az2;
        char c;
        std::istringstream row(line);
        row >> lat1 >> c >> lon1 >> c >> lat2 >> c >> lon2 >> c >> s >> c >> az1 >> c >> az2;
        SCOPED_TRACE(line);
        double distance = 0, forward = 0, back = 0;
        ASSERT_TRUE(VincentyInverse(kWgs84A, kWgs84F, lat1 * DEG_TO_RAD, lon1 * DEG_TO_RAD, lat2 * DEG_TO_RAD, lon2 * DEG_TO_RAD,
                                    distance, forward, back));
        EXPECT_NEAR(distance, s, 1e-4);
        // Azimuth differences matter only as far as they move the far end.
        const double far = std::fmax(s, 1.0);
        // The remainder folds the difference into -180 to 180 degrees, so 359.99999 against 0 is a
        // small miss and not a turn. Multiplied by the length it is the sideways shift at the far
        // end: at 1000 km, 1e-4 m allows 1e-10 radians.
        EXPECT_NEAR(std::remainder(forward * RAD_TO_DEG - az1, 360.0) * DEG_TO_RAD * far, 0.0, 1e-4);
        // The function's back azimuth points from the second point to the first, while the table
        // gives the direction of travel there, hence the half turn.
        EXPECT_NEAR(std::remainder(back * RAD_TO_DEG - (az2 + 180.0), 360.0) * DEG_TO_RAD * far, 0.0, 1e-4);
        EXPECT_GE(back, 0.0);
        EXPECT_LT(back, 2 * PI);
        ++rows;
    }
    // Without a row count, a table with no data lines would pass without testing anything.
    EXPECT_GE(rows, 10);
}

// Lines of a millimetre to a metre in every direction, at the equator, mid-latitudes and near a
// pole: the azimuths against GeodSolve run on the same doubles, where GeographicLib is installed.
TEST(VincentyInverse, ShortLinesHaveGeodSolvesAzimuths) {
    if (TestSupport::CommandOutput("command -v GeodSolve").empty()) GTEST_SKIP() << "GeodSolve is not installed";
    struct Line {
        double lat1, lon1, lat2, lon2;
    };
    std::vector<Line> lines;
    for (double lat : {0.0, 0.3, 37.5, -52.1, 89.99}) {
        for (double metres : {0.001, 0.02, 0.3, 0.99}) {
            for (double azimuthDeg : {0.0, 1.5, 45.0, 89.0, 90.0, 133.0, 181.0, 270.0, 300.0}) {
                // Lengths turn into degrees on a sphere: 0.3 m over 6378137 m is about 2.7e-6
                // degrees.
                const double az = azimuthDeg * DEG_TO_RAD, arc = metres / kWgs84A * RAD_TO_DEG;
                // Dividing by the cosine widens the longitude step where meridians converge, about
                // 5730 times at 89.99 degrees. The ends need only be near the wanted length and
                // direction, because GeodSolve measures the same ends.
                lines.push_back({lat, 5.0, lat + arc * std::cos(az), 5.0 + arc * std::sin(az) / std::cos(lat * DEG_TO_RAD)});
            }
        }
    }
    TestSupport::TempDir dir;
    std::ostringstream input;
    // Seventeen decimals of a degree resolve about 1e-12 m, far finer than the tolerances below.
    input << std::fixed;
    input.precision(17);  // GeodSolve reads an "e" as east, so no exponents
    for (const Line& l : lines) input << l.lat1 << ' ' << l.lon1 << ' ' << l.lat2 << ' ' << l.lon2 << '\n';
    TestSupport::WriteFileBytes(dir.File("lines.txt"), input.str());
    std::istringstream out(TestSupport::CommandOutput("GeodSolve -i -p 12 < '" + dir.File("lines.txt") + "'"));
    // Answers are read in the order the lines were written, which pairs each with its line; output
    // that ends early fails the extraction.
    for (const Line& l : lines) {
        double az1 = 0, az2 = 0, s12 = 0;
        ASSERT_TRUE(out >> az1 >> az2 >> s12);
        SCOPED_TRACE(testing::Message() << l.lat1 << " " << l.lon1 << " to " << l.lat2 << " " << l.lon2 << ", " << s12 << " m");
        double distance = 0, forward = 0, back = 0;
        ASSERT_TRUE(VincentyInverse(kWgs84A, kWgs84F, l.lat1 * DEG_TO_RAD, l.lon1 * DEG_TO_RAD, l.lat2 * DEG_TO_RAD, l.lon2 * DEG_TO_RAD,
                                    distance, forward, back));
        EXPECT_NEAR(distance, s12, 1e-8);
        // Coordinates in radians fix a millimetre line's azimuth only to about a tenth of a second
        // (the far end to about a nanometre), so the far end is held to 10 nm, and lines from
        // 0.3 m to a hundredth of a second.
        const double forwardOff = std::remainder(forward * RAD_TO_DEG - az1, 360.0) * DEG_TO_RAD;
        const double backOff = std::remainder(back * RAD_TO_DEG - (az2 + 180.0), 360.0) * DEG_TO_RAD;
        EXPECT_LT(std::fabs(forwardOff) * s12, 1e-8);
        EXPECT_LT(std::fabs(backOff) * s12, 1e-8);
        if (s12 >= 0.3) {
            EXPECT_LT(std::fabs(forwardOff) * RAD_TO_DEG * 3600, 0.01);
            EXPECT_LT(std::fabs(backOff) * RAD_TO_DEG * 3600, 0.01);
        }
    }
}

TEST(VincentyInverse, MeridiansEquatorAndCoincidentPoints) {
    double s = 0, forward = 0, back = 0;
    ASSERT_TRUE(VincentyInverse(kWgs84A, kWgs84F, 0.1, 0.5, 0.2, 0.5, s, forward, back));
    EXPECT_NEAR(forward, 0.0, 1e-15);
    EXPECT_NEAR(back, PI, 1e-15);
    ASSERT_TRUE(VincentyInverse(kWgs84A, kWgs84F, 0.2, 0.5, 0.1, 0.5, s, forward, back));
    // Due south may come out as PI or -PI, the same direction, so the sign is dropped here and the
    // next check folds whole turns.
    EXPECT_NEAR(std::fabs(forward), PI, 1e-15);
    EXPECT_NEAR(std::remainder(back - forward - PI, 2 * PI), 0.0, 1e-15);
    ASSERT_TRUE(VincentyInverse(kWgs84A, kWgs84F, 0.0, 0.5, 0.0, 0.4, s, forward, back));
    // West is expected as -PI/2, not 3 PI/2: the forward azimuth is signed, whereas the GeodSolve
    // table test holds the back azimuth to 0 to 2 PI.
    EXPECT_NEAR(forward, -PI / 2, 1e-15);
    ASSERT_TRUE(VincentyInverse(kWgs84A, kWgs84F, 0.3, 0.5, 0.3, 0.5, s, forward, back));
    // Coincident points count as success with a distance of exactly zero; their azimuths are left
    // unchecked.
    EXPECT_EQ(s, 0.0);
}

TEST(VincentyInverse, AntipodalPointsFailQuickly) {
    const auto start = std::chrono::steady_clock::now();
    const double cases[][4] = {{0, 0, 0, 180}, {0.5, 0, -0.5, 179.7}, {10, 20, -10, -160}, {0, 0, 0.0001, 179.9999}};
    for (const auto& c : cases) {
        // The -1 marks an untouched output: a failed call must leave the distance as it was.
        double s = -1, forward = -1, back = -1;
        EXPECT_FALSE(VincentyInverse(kWgs84A, kWgs84F, c[0] * DEG_TO_RAD, c[1] * DEG_TO_RAD, c[2] * DEG_TO_RAD, c[3] * DEG_TO_RAD,
                                     s, forward, back))
            << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
        EXPECT_EQ(s, -1);
    }
    double s = 0, forward = 0, back = 0;
    EXPECT_FALSE(VincentyInverse(kWgs84A, kWgs84F, std::nan(""), 0, 0, 0, s, forward, back));
    // One time limit covers all five calls, so an iteration that never settles must give up early
    // rather than run on.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST(PolynomialCoefficients, AppendsThirtyInOrderNegatedOnReverse) {
    // The entry already in the list shows that appending keeps what is there, and it shifts the
    // thirty new ones to indices 1 to 30.
    std::vector<Domain::EPSG::PolynomialCoefficient> list = {{1, 2.0, 9001}};
    Domain::EPSG::AppendPolynomialCoefficients(list, false);
    ASSERT_EQ(list.size(), 31u);
    EXPECT_EQ(list[0].parameterCode, 1);
    EXPECT_EQ(list[1].parameterCode, 8623);
    EXPECT_EQ(list[1].value, -5.56098e-06);
    // The codes have a gap: 15 places after 8623 stands 8639, not 8638.
    EXPECT_EQ(list[16].parameterCode, 8639);
    EXPECT_EQ(list[30].parameterCode, 8653);
    EXPECT_EQ(list[30].value, 7.62236e-09);
    std::vector<Domain::EPSG::PolynomialCoefficient> reversed;
    Domain::EPSG::AppendPolynomialCoefficients(reversed, true);
    ASSERT_EQ(reversed.size(), 30u);
    for (size_t i = 0; i < reversed.size(); ++i) {
        EXPECT_EQ(reversed[i].value, -list[i + 1].value);
        EXPECT_EQ(reversed[i].uomCode, 9203);
    }
}

}  // namespace
