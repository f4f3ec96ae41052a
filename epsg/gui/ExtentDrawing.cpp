/*
 * Turns a shapefile's bytes into outline rings, and an extent's bounds into pixel boxes. The two
 * jobs share no state. ReadPolygonRings walks the records through small byte readers that do not
 * check their offsets, so it tests every range before reading. GetExtentRectangles clamps,
 * projects and scales two opposite corners. Input that cannot be used gives an empty or shorter
 * result, not an error.
 */
#include "epsg/gui/ExtentDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Gui {

namespace {
constexpr double kDegree = 0.017453292519943295;
constexpr int kMapMetres = 40000000;

// The main file's numbers: record headers big-endian, contents little-endian.
std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The bits are gathered in an integer and then copied, so the result does not depend on the byte
// order of the machine.
double LittleEndianDouble(std::string_view bytes, std::size_t at) {
    std::uint64_t bits = 0;
    for (std::size_t i = 8; i-- > 0;) bits = bits << 8 | static_cast<unsigned char>(bytes[at + i]);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
}  // namespace

std::vector<Ring> ReadPolygonRings(std::string_view shp) {
    constexpr std::size_t kHeader = 100;
    constexpr std::uint32_t kPolygon = 5;
    std::vector<Ring> rings;
    if (shp.size() < kHeader || BigEndian32(shp, 0) != 9994)
        return rings;
    for (std::size_t at = kHeader; at + 8 <= shp.size();) {
        const std::size_t length = std::size_t{BigEndian32(shp, at + 4)} * 2;  // in 16-bit words
        const std::size_t content = at + 8;
        // The loop condition keeps content within the bytes, so the subtraction cannot wrap below
        // zero.
        if (length < 4 || length > shp.size() - content)
            break;
        // Moved on before the type test, so that continue goes to the next record; from here on it
        // also marks this record's end.
        at = content + length;
        if (LittleEndian32(shp, content) != kPolygon || length < 44)
            continue;
        const std::size_t parts = LittleEndian32(shp, content + 36);
        const std::size_t points = LittleEndian32(shp, content + 40);
        // The point array follows the part starts: with 2 parts it begins at content + 52.
        const std::size_t first_point = content + 44 + 4 * parts;
        if (parts > length / 4 || points > length / 16 || first_point + 16 * points > at)
            break;
        for (std::size_t part = 0; part < parts; ++part) {
            const std::size_t begin = LittleEndian32(shp, content + 44 + 4 * part);
            // A part ends where the next one starts, the last at the point count: starts 0 and 4
            // with 10 points give points 0 to 3 and 4 to 9.
            const std::size_t end = part + 1 < parts ? LittleEndian32(shp, content + 48 + 4 * part) : points;
            if (begin >= end || end > points)
                continue;
            Ring ring;
            ring.reserve(end - begin);
            for (std::size_t p = begin; p < end; ++p)
                ring.emplace_back(LittleEndianDouble(shp, first_point + 16 * p),
                                  LittleEndianDouble(shp, first_point + 16 * p + 8));
            rings.push_back(std::move(ring));
        }
    }
    return rings;
}

double ClampLatitude(double degrees) { return std::clamp(degrees, -80.0, 80.0); }

std::vector<PixelRect> GetExtentRectangles(double north, double south, double west, double east, int width,
                                           int height, const MapProjection& project) {
    std::vector<PixelRect> boxes;
    if (!project || width <= 0 || height <= 0)
        return boxes;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!project(ClampLatitude(north) * kDegree, west * kDegree, x1, y1) ||
        !project(ClampLatitude(south) * kDegree, east * kDegree, x2, y2))
        return boxes;
    const double scale = static_cast<double>(kMapMetres / width);
    // Far off the map a pixel would not fit an int.
    const double reach = 4.0 * kMapMetres;
    // Written as a negated "all below" so that a NaN coordinate is turned away too.
    if (!(std::fabs(x1) < reach && std::fabs(y1) < reach && std::fabs(x2) < reach && std::fabs(y2) < reach))
        return boxes;
    PixelRect box;
    // At width 800 a pixel is 50,000 metres, so an easting of -10,000,000 lands at 400 - 200 =
    // 200.
    box.left = width / 2 + static_cast<int>(x1 / scale);
    box.top = height / 2 - static_cast<int>(y1 / scale);
    box.right = width / 2 + static_cast<int>(x2 / scale);
    box.bottom = height / 2 - static_cast<int>(y2 / scale);
    // Screen rows grow downwards: the height is bottom - top.
    if (box.bottom - box.top < 2)
        box.bottom = box.top + 2;
    // West 170, east -170 at width 800 gives about 778 and 22 in World Mercator, hence the boxes 0
    // to 22 and 778 to 800.
    const bool crosses = west > east;
    if (!crosses && box.right - box.left < 2)
        box.right = box.left + 2;
    if (!crosses) {
        boxes.push_back(box);
    } else {
        boxes.push_back({0, box.top, box.right, box.bottom});
        boxes.push_back({box.left, box.top, width, box.bottom});
    }
    return boxes;
}

}  // namespace Gui
