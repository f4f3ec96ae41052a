/*
 * Picks a reader by file extension, lets it fill the lists of points, lines, polylines, polygons,
 * circles, arcs and texts, then converts those lists in place. A converter has to be set before
 * Read, which skips conversion when there is none. The two flattening methods work on whatever the
 * lists hold at the time, so calling them after Read gives converted coordinates.
 */
#include "map/GraphicsFileReader.h"

#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "map/GraphicsFileReaders.h"

namespace App {

GraphicsFileReader::GraphicsFileReader(const std::string& name) : fileName(name) {}

GraphicsFileReader::~GraphicsFileReader() {
    if (ownsConverter) delete converter;
}

// Passing the converter already held does not delete it; only the ownership flag changes, so
// ownership can be taken or given up without replacing the object.
void GraphicsFileReader::SetCoordConverter(GraphicsFileCoordConverter* newConverter, bool owns) {
    if (ownsConverter && converter != newConverter) delete converter;
    converter = newConverter;
    ownsConverter = owns;
}

bool GraphicsFileReader::Read() {
    if (!ReadImpl()) return false;
    if (!converter) return true;
    if (ConvertCoordinates()) return true;
    const std::string why = converter->LastError();
    AddError("Coordinates have not been converted" + (why.empty() ? std::string() : ": " + why));
    return false;
}

bool GraphicsFileReader::ConvertCoordinates() {
    converter->Prepare();
    if (!converter->ready) return false;
    bool all = true;
    // The first failure ends its own list only, and the lists after it are still tried. If point 3
    // of 10 fails, points 0 to 2 are already converted and 4 to 9 keep the file's coordinates, so
    // a false result means mixed systems.
    auto list = [&](std::vector<GR_Point>& pts, const std::string& name) {
        for (std::size_t i = 0; i < pts.size(); ++i) {
            if (!converter->Convert(pts[i].x, pts[i].y)) {
                AddError(name + "point " + std::to_string(i));
                all = false;
                return;
            }
        }
    };
    list(points, "");
    for (std::size_t j = 0; j < lines.size(); ++j) list(lines[j].points, "line " + std::to_string(j) + " ");
    for (std::size_t k = 0; k < polylines.size(); ++k)
        for (std::size_t p = 0; p < polylines[k].lines.size(); ++p)
            list(polylines[k].lines[p].points, "polyline " + std::to_string(k) + " line " + std::to_string(p) + " ");
    for (std::size_t l = 0; l < polygons.size(); ++l) list(polygons[l].points, "polygon " + std::to_string(l) + " ");
    for (std::size_t i = 0; i < circles.size(); ++i) {
        if (!converter->Convert(circles[i].centre.x, circles[i].centre.y)) {
            AddError("circle " + std::to_string(i));
            all = false;
            break;
        }
    }
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        if (!converter->Convert(arcs[i].centre.x, arcs[i].centre.y)) {
            AddError("arc " + std::to_string(i));
            all = false;
            break;
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Both points are tried on copies so that a text is converted whole or not at all.
        GR_Point a = texts[i].alignPoint1, b = texts[i].alignPoint2;
        if (!converter->Convert(a.x, a.y) || !converter->Convert(b.x, b.y)) {
            AddError("text " + std::to_string(i));
            all = false;
            break;
        }
        texts[i].alignPoint1 = a;
        texts[i].alignPoint2 = b;
    }
    return all;
}

// Parts are joined end to end: a polyline with parts of 2 and 3 points becomes one line of 5, and
// where the first part ended is no longer recorded. Clearing the source keeps a second call from
// adding the lines again.
void GraphicsFileReader::PolylinesToLines() {
    for (const auto& pl : polylines) {
        GR_Line line;
        for (const auto& part : pl.lines) line.points.insert(line.points.end(), part.points.begin(), part.points.end());
        lines.push_back(std::move(line));
    }
    polylines.clear();
}

void GraphicsFileReader::PolygonsToPoints() {
    for (const auto& pg : polygons) points.insert(points.end(), pg.points.begin(), pg.points.end());
    polygons.clear();
}

std::unique_ptr<GraphicsFileReader> MakeGraphicsFileReader(const std::string& name, const extents_struct& extents) {
    // Upper-casing makes "shp" and "SHP" choose the same reader; an unlisted extension gives null,
    // which callers must check.
    const std::string ext = Utils::UpperAscii(Utils::GetFileExtension(name));
    if (ext == "SHP") return std::make_unique<GraphicsFileReaderSHP>(name, extents);
    if (ext == "DXF") return std::make_unique<GraphicsFileReaderDXF>(name);
    if (ext == "CSV") return std::make_unique<GraphicsFileReaderCSV>(name);
    return nullptr;
}

std::unique_ptr<GraphicsFileReader> CreateGraphicsFileReader(const std::string& name) {
    return MakeGraphicsFileReader(name, extents_struct());
}

}  // namespace App
