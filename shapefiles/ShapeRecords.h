#pragma once
// Geometry and SPS point attributes as they pass between the shapefile reader, writer and callers.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace App::Shapefiles {

struct shPoint_struct {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;  // 0 when the shape carries none
    double m = 0.0;  // 0 when the shape carries none
    shPoint_struct() = default;
    shPoint_struct(double x_, double y_, double z_, double m_) : x(x_), y(y_), z(z_), m(m_) {}
};

// The two ends of an edge as read and as a conversion placed them.
struct ConvertedEdge {
    shPoint_struct fromRead, from, toRead, to;
};

// parts[i] is the index in points of the first vertex of part i, as the file gives it; rings are
// kept exactly as stored (no reordering, closing or re-orienting). Both view the reader's storage,
// which holds every vertex of a file in one block: two allocations per shape made reading a large
// file mostly a matter of fresh memory pages. A shape is valid as long as its reader.
struct shPolyline_struct {
    std::span<const std::int32_t> parts;
    std::span<shPoint_struct> points;
};

struct shPolygon_struct {
    std::span<const std::int32_t> parts;
    std::span<shPoint_struct> points;
    // Parts from this one on are pieces of rings that lost vertices in a conversion (see
    // ShapeFileReader::ConvertVertices): open lines, no longer the edge of an area.
    std::size_t openParts = SIZE_MAX;
};

// A multipoint has no parts in the file: parts stays empty.
struct shMultipoint_struct {
    std::span<const std::int32_t> parts;
    std::span<shPoint_struct> points;
};

// One SPS source or receiver point; member i fills field i of the SPS point attribute layout.
struct DBRecordSPSPoint {
    std::string Type;
    std::string LineName;
    double ID = 0.0;
    std::int32_t Index = 0;
    std::string Code;
    std::int32_t StaticCorr = 0;
    double PointDepth = 0.0;
    std::int32_t SeisDatum = 0;
    std::int32_t UpholeTime = 0;
    double WaterDepth = 0.0;
    double Easting = 0.0;
    double Northing = 0.0;
    double SurfElev = 0.0;
    std::int32_t DayofYear = 0;
    std::string Time;  // "hh:mm:ss"
};

// Appends one node per vertex (x and y only, every other node member left zero) for the polygon
// orientation test, and answers the number of vertices. Node is the plane-geometry node record;
// taking it as a parameter keeps this layer free of the geometry headers.
template <class Node>
std::int32_t MakePolyNodes(std::span<const shPoint_struct> vertices, std::vector<Node>& nodes)
{
    nodes.reserve(nodes.size() + vertices.size());
    for (const shPoint_struct& v : vertices) {
        Node node{};
        node.x = v.x;
        node.y = v.y;
        nodes.push_back(node);
    }
    return static_cast<std::int32_t>(vertices.size());
}

}  // namespace App::Shapefiles
