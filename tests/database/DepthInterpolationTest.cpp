/*
 * Checks how depths and tides reach survey points: weighted means of the sources or soundings
 * within a radius, tides found by time, geographic soundings projected to the grid, and reduced
 * depths written to a text file. AtPoint puts the depth in attributes[4] and returns 3 when all
 * that was asked for was found, 1 when a depth was found but no tide, and 0 when no sounding is in
 * range. It can also put the tide in attributes[5]. The interpolator keeps tideSearchStart between
 * calls, so among records of equal time the choice depends on where the last search ended.
 * Geographic soundings are converted before an interpolator is built from them.
 */
#include "database/DepthInterpolation.h"
#include "domain/SPSLineData.h"
#include "epsg/projections/Projection.h"
#include "epsg/projections/ProjectionDefinition.h"
#include "support/TestSupport.h"
#include "support/PointTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

using namespace Database;
using Domain::SPS::point_struct;

// Makes a receiver point with six attributes, because the tests read and write indexes 4 and 5.
// The time is on the same scale as the last field of a BathySample.
point_struct At(double e, double n, double time = 0.0) {
    point_struct p;
    p.recordType = 'R';
    p.easting = e;
    p.northing = n;
    TestSupport::SetTimeOfYear(p, time);
    p.attributes.resize(6);
    return p;
}

// A source at the receiver weighs 10000; a sounding at the point is taken as 0.1 away (weight 100).
TEST(DepthInterpolation, WeightsAtDistanceZero) {
    // Weights are one over the distance squared. The source 10 away gets 0.01 against 10000 for
    // the one at the point, so the depth is about 10.00001.
    SourceDepthInterpolator sources({0, 10}, {0, 0}, {10, 20}, 20);
    double depth = 0;
    ASSERT_TRUE(sources.At(0, 0, depth));
    EXPECT_DOUBLE_EQ(depth, (10 * 10000.0 + 20 * 0.01) / (10000.0 + 0.01));
    EXPECT_FALSE(sources.At(100, 100, depth));

    // A sounding holds x, y, depth, tide and time. Here the weights are 100 and 1, which gives
    // 1020 / 101, about 10.1.
    BathymetryInterpolator bathy({{0, 0, 10, 0, 0}, {1, 0, 20, 0, 0}}, false, 5);
    point_struct p = At(0, 0);
    EXPECT_EQ(bathy.AtPoint(p, {}), 3);
    EXPECT_DOUBLE_EQ(p.attributes[4], (10 * 100.0 + 20 * 1.0) / 101.0);
    point_struct far = At(50, 50);
    // A point with no sounding in range must keep the depth it already had.
    far.attributes[4] = 7;
    EXPECT_EQ(bathy.AtPoint(far, {}), 0);
    EXPECT_EQ(far.attributes[4], 7);
}

TEST(DepthInterpolation, OnlyTheFirst32766SoundingsCount) {
    std::vector<BathySample> samples;
    // These soundings lie from 1 to about 4.28 away, all inside the radius of 5 and all of depth
    // 10.
    for (std::size_t i = 0; i < MaxNeighbours; ++i)
        samples.push_back({1.0 + 1e-4 * static_cast<double>(i), 0, 10, 0, static_cast<double>(i)});
    samples.push_back({1.0, 0.5, 1000, 0, 1e9});  // the next in time order, also in range
    BathymetryInterpolator bathy(std::move(samples), true, 5);
    point_struct p = At(0, 0);
    EXPECT_EQ(bathy.AtPoint(p, {}), 3);
    // The extra sounding is about 1.12 away with depth 1000. Counting it would lift the mean by
    // about 0.1, far outside this tolerance.
    EXPECT_NEAR(p.attributes[4], 10, 1e-9);
}

TEST(DepthInterpolation, TideFromTheNearestRecordsInTime) {
    const std::vector<BathySample> samples = {{0, 0, 10, 1.0, 1000}, {0, 1, 10, 2.0, 1060}, {0, 2, 10, 4.0, 2000}};
    BathymetryParms parms;
    parms.tideLimit = 100;
    parms.depthsAreReduced = true;
    parms.replaceSurfaceElevation = true;
    BathymetryInterpolator bathy(samples, true, 50);

    // Time 1030 is halfway between the records at 1000 and 1060, which are 60 apart and so within
    // the limit of 100. The tide is the mean of 1.0 and 2.0, and the depth is 10 + 1.5.
    point_struct between = At(0, 1, 1030);
    EXPECT_EQ(bathy.AtPoint(between, parms), 3);
    EXPECT_DOUBLE_EQ(between.attributes[4], 11.5);
    EXPECT_DOUBLE_EQ(between.attributes[5], 1.5);

    // Between two records further apart than the limit: the point's own surface elevation.
    point_struct gap = At(0, 1, 1500);
    gap.attributes[5] = 0.25;
    // Time 1500 falls between the records at 1060 and 2000, which are 940 apart. The depth becomes
    // 10 + 0.25, and the 1 tells the caller that no tide was found.
    EXPECT_EQ(bathy.AtPoint(gap, parms), 1);
    EXPECT_DOUBLE_EQ(gap.attributes[4], 10.25);
    EXPECT_EQ(BathymetryFailureLine(Domain::SPS::TLineData{}, gap, 1).find("   R "), 0u);

    // Depths not reduced: no tide at all.
    point_struct plain = At(0, 1, 1030);
    parms.depthsAreReduced = false;
    EXPECT_EQ(bathy.AtPoint(plain, parms), 3);
    EXPECT_DOUBLE_EQ(plain.attributes[4], 10);
    EXPECT_EQ(plain.attributes[5], 0);
}

// Records of one time: the one where the last search ended when it has that time, else the first.
// A point with no tide costs a search, not a walk over every record: 1,000,000 records and 10,000
// such points are over in well under a second (a walk takes ten thousand million steps).
TEST(DepthInterpolation, TideSearchByTime) {
    std::vector<BathySample> samples = {{0, 0, 10, 1.0, 100}, {0, 0, 10, 2.0, 200}, {0, 0, 10, 3.0, 200},
                                        {0, 0, 10, 4.0, 200}, {0, 0, 10, 5.0, 300}};
    BathymetryParms parms;
    parms.tideLimit = 1000;
    parms.depthsAreReduced = true;
    BathymetryInterpolator few(samples, true, 5);
    // Start 3 already has time 200, so its tide 4.0 is used. Starts 0 and 4 have other times, so
    // the first record of time 200 is taken, index 1 with tide 2.0. Time 250 lies midway between
    // records 3 and 4 and gives 4.5. Start 9 is past the five records and must still work.
    const struct {
        std::size_t start;
        double time;
        double tide;
        std::size_t end;
    } cases[] = {{0, 200, 2.0, 1}, {3, 200, 4.0, 3}, {4, 200, 2.0, 1}, {2, 250, 4.5, 4}, {9, 100, 1.0, 0}};
    for (const auto& c : cases) {
        few.tideSearchStart = c.start;
        point_struct p = At(0, 0, c.time);
        EXPECT_EQ(few.AtPoint(p, parms), 3) << c.start << " " << c.time;
        EXPECT_DOUBLE_EQ(p.attributes[4], 10 + c.tide) << c.start << " " << c.time;
        EXPECT_EQ(few.tideSearchStart, c.end) << c.start << " " << c.time;
    }
    // Time 400 is after the last record, so there is no later one to interpolate with. A failed
    // search must leave the start where it was.
    few.tideSearchStart = 2;
    point_struct late = At(0, 0, 400);
    EXPECT_EQ(few.AtPoint(late, parms), 1);
    EXPECT_EQ(few.tideSearchStart, 2u);

    samples.clear();
    for (int i = 0; i < 1000000; ++i)
        samples.push_back({static_cast<double>(i % 1000), static_cast<double>(i / 1000), 20, 0.5, 10.0 * i});
    BathymetryInterpolator many(std::move(samples), true, 5);
    parms.tideLimit = 5;  // no two records close enough in time
    const auto begin = std::chrono::steady_clock::now();
    int untided = 0;
    for (int i = 0; i < 10000; ++i) {
        // Each time falls midway between two records 10 apart, over the limit of 5. The soundings
        // around (500, 500) are in range, so the result is 1 and not 0.
        point_struct p = At(500, 500, 10.0 * (i * 99) + 5.0);
        untided += many.AtPoint(p, parms) == 1;
    }
    EXPECT_EQ(untided, 10000);
    // The bound is far above the expected time, which leaves room for slow machines.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 5.0);
}

// Builds the projection from a definition filled in by hand. Angles are in radians, hence the
// factor on the 3 degrees. A failure is reported here and returns null, so the caller has to check
// before using it.
std::unique_ptr<Domain::EPSG::Projection> Utm31North() {
    Domain::EPSG::ProjectionDefinition d;
    d.crsCode = 32631;
    d.crsName = "WGS 84 / UTM zone 31N";
    d.methodCode = 9807;
    d.methodName = "Transverse Mercator";
    d.semiMajorAxis = 6378137.0;
    d.inverseFlattening = 298.257223563;
    const double degree = 3.14159265358979323846 / 180.0;
    d.parameters = {{8801, 0.0}, {8802, 3 * degree}, {8805, 0.9996}, {8806, 500000.0}, {8807, 0.0}};
    d.axisUnitToMetres = 1.0;
    std::string message;
    auto projection = Domain::EPSG::CreateProjection(&d, message);
    EXPECT_NE(projection, nullptr) << message;
    return projection;
}

// The same soundings in latitude and longitude give the same depths as in grid coordinates.
TEST(DepthInterpolation, GeographicSoundingsAreProjectedFirst) {
    const auto projection = Utm31North();
    ASSERT_NE(projection, nullptr);
    std::vector<BathySample> grid, geographic;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            // The depth changes by 1 per step in x and by 0.5 per step in y, so swapped or shifted
            // axes would show in the results.
            const BathySample s{450000.0 + 25.0 * i, 6200000.0 + 25.0 * j, 20.0 + i + 0.5 * j, 0, 0};
            grid.push_back(s);
            double lat = 0, lon = 0;
            ASSERT_TRUE(projection->GridToGeographic(s.x, s.y, lat, lon));
            const double degree = 180.0 / 3.14159265358979323846;
            // The projection gives latitude and longitude in radians, while a geographic sounding
            // holds degrees with longitude in x and latitude in y.
            geographic.push_back({lon * degree, lat * degree, s.depth, 0, 0});
        }
    std::string problem;
    // No CRS, and a CRS that gives no projection, are refused each with its own reason.
    std::vector<BathySample> refused = geographic;
    EXPECT_FALSE(ConvertGeographicSamples(refused, {0, projection.get()}, problem));
    EXPECT_NE(problem.find("Set the project CRS first"), std::string::npos);
    EXPECT_FALSE(ConvertGeographicSamples(refused, {4326, nullptr}, problem));
    EXPECT_NE(problem.find("EPSG:4326 gives no map projection"), std::string::npos) << problem;
    EXPECT_EQ(problem.find("Set the project CRS first"), std::string::npos);
    // A refused conversion must leave the soundings as they were.
    EXPECT_EQ(refused[0].x, geographic[0].x);

    ASSERT_TRUE(ConvertGeographicSamples(geographic, {32631, projection.get()}, problem)) << problem;
    BathymetryInterpolator fromGrid(grid, false, 40), fromGeographic(geographic, false, 40);
    for (const auto& [e, n] : {std::pair{450010.0, 6200010.0}, {450237.5, 6200101.0}, {450400.5, 6200470.5}}) {
        point_struct a = At(e, n), b = At(e, n);
        ASSERT_EQ(fromGrid.AtPoint(a, {}), 3);
        ASSERT_EQ(fromGeographic.AtPoint(b, {}), 3);
        // The depths are close but not identical, because the coordinates have been through the
        // projection and back.
        EXPECT_NEAR(a.attributes[4], b.attributes[4], 1e-6) << e << " " << n;
    }
}

TEST(DepthInterpolation, RadiusTexts) {
    // The radius is cut to a whole number, not rounded, and held to at most 32766. Text that is
    // not a number gives 0.
    EXPECT_EQ(SearchRadiusFromText("0.9"), 0);
    EXPECT_EQ(SearchRadiusFromText("40000"), 32766);
    EXPECT_EQ(SearchRadiusFromText(" 25.7 "), 25);
    EXPECT_EQ(SearchRadiusFromText("x"), 0);
}

TEST(DepthInterpolation, ExtractWritesReducedDepths) {
    TestSupport::TempDir dir;
    Domain::SPS::TLineData line;
    line.recordType = 'S';
    point_struct p = At(450000.5, 6200000.25);
    p.attributes[4] = 30;
    p.attributes[5] = 1.5;
    // The point is copied into the line, so its attributes have to be set before this.
    line.points = {p};
    std::string problem;
    ASSERT_TRUE(ExtractBathymetry({&line}, dir.File("bathy.csv"), ',', problem)) << problem;
    // The depth written is 30 - 1.5 = 28.5, the water depth less the surface elevation, with three
    // decimals in each column.
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("bathy.csv")), "450000.500,6200000.250,28.500\n");
    EXPECT_FALSE(ExtractBathymetry({&line}, dir.File("bathy.csv/x"), ',', problem));
    EXPECT_NE(problem.find("bathy.csv/x"), std::string::npos);
}

}  // namespace
