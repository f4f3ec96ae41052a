#include <gtest/gtest.h>

#include <cmath>

#include "epsg/gui/ExtentDrawing.h"

using namespace Gui;

namespace {

// World Mercator on the sphere is close enough for pixel boxes of a 400-pixel map.
void Mercator(double lat, double lon, double& x, double& y) {
    constexpr double a = 6378137.0;
    x = a * lon;
    y = a * std::log(std::tan(M_PI / 4 + lat / 2));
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
}

TEST(ExtentDrawing, LatitudesAreClampedTo80) {
    EXPECT_EQ(ClampLatitude(90), 80);
    EXPECT_EQ(ClampLatitude(-85), -80);
    EXPECT_EQ(ClampLatitude(12.5), 12.5);
}
