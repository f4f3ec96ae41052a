#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "epsg/gui/ExtentDrawing.h"
#include "support/TestSupport.h"

using namespace Gui;

namespace {

// World Mercator on the sphere is close enough for pixel boxes of a 400-pixel map.
bool Mercator(double lat, double lon, double& x, double& y) {
    constexpr double a = 6378137.0;
    x = a * lon;
    y = a * std::log(std::tan(M_PI / 4 + lat / 2));
    return std::isfinite(lon);
}

}  // namespace

TEST(ExtentDrawing, BoxesOnTheWorldMap) {
    struct Case {
        const char* what;
        double north, south, west, east;
        std::vector<PixelRect> expected;
    } cases[] = {
        // 400 x 400 pixels: 100,000 m a pixel, the equator at row 200, Greenwich at column 200.
        {"Great Britain", 61.01, 49.75, -9.0, 2.01, {{190, 114, 202, 136}}},
        {"across 180 degrees", 10.0, -10.0, 170.0, -170.0, {{0, 189, 11, 211}, {389, 189, 400, 211}}},
        {"polar north drawn at 80", 90.0, 70.0, 0.0, 10.0, {{200, 45, 211, 90}}},
        {"north at 80 itself", 80.0, 70.0, 0.0, 10.0, {{200, 45, 211, 90}}},
        {"zero size", 0.0, 0.0, 0.0, 0.0, {{200, 200, 202, 202}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetExtentRectangles(c.north, c.south, c.west, c.east, 400, 400, Mercator), c.expected) << c.what;
    // A corner the projection refuses, or one far beyond the map, gives no box at all.
    EXPECT_TRUE(GetExtentRectangles(10, 0, NAN, 10, 400, 400, Mercator).empty());
    EXPECT_TRUE(GetExtentRectangles(10, 0, 0, 1e12, 400, 400, Mercator).empty());
}

TEST(ExtentDrawing, LatitudesAreClampedTo80) {
    EXPECT_EQ(ClampLatitude(90), 80);
    EXPECT_EQ(ClampLatitude(-85), -80);
    EXPECT_EQ(ClampLatitude(12.5), 12.5);
}

// The country outlines built into the program: every ring of the 177 polygons, in degrees; bytes that
// are not a whole main file give what fits and nothing made up.
TEST(ExtentDrawing, CountryOutlinesReadFromTheShapefile) {
    const std::string shp = TestSupport::ReadFileBytes(
        (TestSupport::FixturesDir().parent_path().parent_path() / "epsg/gui/data/naturalearth_lowres.shp").string());
    ASSERT_EQ(shp.size(), 180744u);
    const std::vector<Ring> rings = ReadPolygonRings(shp);
    ASSERT_EQ(rings.size(), 288u);
    std::size_t points = 0;
    for (const Ring& ring : rings) {
        ASSERT_GE(ring.size(), 4u);
        EXPECT_EQ(ring.front(), ring.back()) << "a ring is closed";
        for (const auto& [lon, lat] : ring) {
            ASSERT_TRUE(std::abs(lon) <= 180 + 1e-9 && std::abs(lat) <= 90 + 1e-9) << lon << " " << lat;
        }
        points += ring.size();
    }
    EXPECT_EQ(points, 10643u);

    struct Case {
        const char* what;
        std::string bytes;
        std::size_t rings;
    } cases[] = {
        {"empty", "", 0},
        {"not a shapefile", std::string(200, 'x'), 0},
        {"header only", shp.substr(0, 100), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadPolygonRings(c.bytes).size(), c.rings) << c.what;
    // Cut inside the last record: that record is left out, the others stay.
    const std::size_t cut = ReadPolygonRings(shp.substr(0, shp.size() - 10)).size();
    EXPECT_LT(cut, 288u);
    EXPECT_GT(cut, 280u);
}
