#pragma once
// Where an extent's bounding box goes on the world map of the extent window: a picture in World
// Mercator centred on longitude 0 and the equator, 40,000,000 metres wide.
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace Gui {

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const PixelRect&) const = default;
};

// Mercator has no poles: latitudes beyond 80 degrees are drawn at 80.
double ClampLatitude(double degrees);

// Latitude and longitude in radians to easting and northing in metres; false when the point has
// no image.
using MapProjection = std::function<bool(double lat, double lon, double& x, double& y)>;

// The outline boxes of the bounds (degrees) on a map of width x height pixels: one box, or two
// reaching the map's edges for a box that crosses the 180 degree meridian (west above east). A box
// too small to see is drawn 2 pixels high and wide. None when a corner has no image on the map.
std::vector<PixelRect> GetExtentRectangles(double north, double south, double west, double east, int width,
                                           int height, const MapProjection& project);

// One closed outline: longitude, latitude pairs in degrees.
using Ring = std::vector<std::pair<double, double>>;
// The rings of the polygon records of a shapefile's main file (.shp) held in memory. Reading stops
// at the first record that does not fit the bytes; records of other shape types are skipped.
std::vector<Ring> ReadPolygonRings(std::string_view shp);

}  // namespace Gui
