/*
 * Fills the entity lists of the reader base from three file formats. Each ReadImpl has the file
 * parsed, by a format parser or, for CSV, by splitting its lines, then copies the result into the
 * inherited lists; when parsing fails it adds an error and returns false. Coordinates are stored
 * as read: for shapefiles, the converter held by the base is only told the file's projection and
 * angular unit. The shapefile parser is a member because it also serves the attribute calls, while
 * the DXF parser lives for one read only.
 */
#include "map/GraphicsFileReaders.h"

#include <cmath>
#include <span>

#include "app/StringUtils.h"
#include "app/VectorUtils.h"
#include "dxf/DXFFileReader.h"
#include "map/GraphicsFileDefinitions.h"
#include "shapefiles/ShapeFileReader.h"

namespace App {

// --- Shapefile ---------------------------------------------------------------------------------

GraphicsFileReaderSHP::GraphicsFileReaderSHP(const std::string& name, const extents_struct& e)
    : GraphicsFileReader(name), extents(e), shapeReader(std::make_unique<Shapefiles::ShapeFileReader>(name, e)) {}

// The header only forward-declares the shapefile parser, and the unique_ptr needs the complete
// type to delete it, so the destructor has to be defined here.
GraphicsFileReaderSHP::~GraphicsFileReaderSHP() = default;

GR_Point GraphicsFileReaderSHP::MakePoint(const Shapefiles::shPoint_struct& p, bool hasZM) {
    GR_Point g(p.x, p.y);
    // A measure that is NaN or below the no-data limit counts as missing: m then stays 0 and hasM
    // false, so callers must test hasM to tell a missing measure from a real 0.
    if (hasZM && !std::isnan(p.m) && p.m >= SHAPE_NO_DATA_LIMIT) {
        g.m = p.m;
        g.hasM = true;
    }
    return g;
}

bool GraphicsFileReaderSHP::ReadImpl() {
    Shapefiles::ShapeFileReader& r = *shapeReader;
    if (!r.ReadShapes()) {
        AddError("Unable to read Shapefile: " + fileName);
        TakeMessagesFrom(r, false);
        return false;
    }
    const bool hasZM = r.HasZOrMValues();
    if (converter) {
        // The cast assigns only the projection part of the converter and leaves its other members
        // as they were.
        static_cast<Domain::ProjectionSummary&>(*converter) = r.Projection;
        converter->angularUnitFactor = r.AngularUnitFactor;
    }
    points.reserve(r.Points.size());
    for (const auto& p : r.Points) points.push_back(MakePoint(p, hasZM));
    // Part k of a shape of n points runs from parts[k] to parts[k + 1] - 1, the last one to n - 1.
    auto forEachPart = [](const auto& shape, auto&& take) {
        const std::size_t n = shape.points.size();
        if (n == 0) return;
        // A shape without a part list is taken as one part, from point 0 to the last.
        static constexpr std::int32_t whole[] = {0};
        const std::span<const std::int32_t> parts = shape.parts.empty() ? std::span<const std::int32_t>(whole) : shape.parts;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const auto first = static_cast<std::size_t>(parts[k]);
            // With n = 10 and parts {0, 4, 7} the ranges are 0-3, 4-6 and 7-9. A next start of 0
            // wraps to a huge number here, which the range test below catches.
            const std::size_t last = k + 1 < parts.size() ? static_cast<std::size_t>(parts[k + 1]) - 1 : n - 1;
            // The first bad part ends the shape: parts before it are kept, it and the rest are
            // dropped. An empty part counts as bad, as {0, 4, 4} gives 4-3 for its second part.
            if (parts[k] < 0 || first > n - 1 || last > n - 1 || last < first) break;
            take(first, last);
        }
    };
    // Sized up front so that entry j stays shape j of the file, even when none of its parts is
    // usable and its line list stays empty.
    polylines.resize(r.Polylines.size());
    for (std::size_t j = 0; j < r.Polylines.size(); ++j) {
        const auto& shape = r.Polylines[j];
        forEachPart(shape, [&](std::size_t first, std::size_t last) {
            GR_Line line;
            line.points.reserve(last - first + 1);
            for (std::size_t v = first; v <= last; ++v) line.points.push_back(MakePoint(shape.points[v], hasZM));
            polylines[j].lines.push_back(std::move(line));
        });
    }
    // Each ring becomes a polygon of its own, so an index in the list is not a shape index, and
    // which rings belonged together is not kept.
    for (const auto& shape : r.Polygons) {
        forEachPart(shape, [&](std::size_t first, std::size_t last) {
            GR_Polygon ring;
            ring.points.reserve(last - first + 1);
            for (std::size_t v = first; v <= last; ++v) ring.points.push_back(MakePoint(shape.points[v], hasZM));
            polygons.push_back(std::move(ring));
        });
    }
    for (const auto& shape : r.Multipoints)
        for (const auto& p : shape.points) points.push_back(MakePoint(p, hasZM));
    return true;
}

// The attribute calls go straight to the parser and touch none of the entity lists.
bool GraphicsFileReaderSHP::ReadAttributeCounts() { return shapeReader->ReadDBFCounts(); }
std::int32_t GraphicsFileReaderSHP::GetFieldCount() { return shapeReader->FieldCount(); }
std::int32_t GraphicsFileReaderSHP::GetRecordCount() { return shapeReader->RecordCount(); }
void GraphicsFileReaderSHP::GetFieldNamesImpl(std::vector<std::string>& names) { shapeReader->GetFieldNames(names); }
bool GraphicsFileReaderSHP::ReadStringAttributeImpl(std::int32_t record, std::int32_t field, std::string& value) {
    return shapeReader->ReadStringAttribute(record, field, value);
}
bool GraphicsFileReaderSHP::ReadNumberAttributeImpl(std::int32_t record, std::int32_t field, double& value) {
    return shapeReader->ReadDoubleAttribute(record, field, value);
}

// --- DXF ---------------------------------------------------------------------------------------

namespace {

// Values outside 0 to 2 fall back to 1, the default in GR_Text; 4 gives 1, for instance.
std::int32_t HorizontalJustify(std::int32_t v) { return v >= 0 && v <= 2 ? v : 1; }
std::int32_t VerticalJustify(std::int32_t v) { return v >= 0 && v <= 3 ? v : 2; }

}  // namespace

bool GraphicsFileReaderDXF::ReadImpl() {
    DXFFileReader dxf;
    if (!dxf.Read(fileName)) {
        AddError(dxf.LastError());
        return false;
    }
    // Entity errors are passed on as warnings only, and the read goes on with the entities
    // delivered.
    AppendWarnings(dxf.EntityErrors());
    points.reserve(dxf.Points.size());
    for (const auto& p : dxf.Points) points.emplace_back(p.x, p.y);
    lines.resize(dxf.Lines.size());
    for (std::size_t i = 0; i < dxf.Lines.size(); ++i) {
        lines[i].points.emplace_back(dxf.Lines[i].x1, dxf.Lines[i].y1);
        lines[i].points.emplace_back(dxf.Lines[i].x2, dxf.Lines[i].y2);
    }
    circles.resize(dxf.Circles.size());
    for (std::size_t i = 0; i < dxf.Circles.size(); ++i) {
        circles[i].centre = GR_Point(dxf.Circles[i].x, dxf.Circles[i].y);
        circles[i].radius = dxf.Circles[i].radius;
    }
    arcs.resize(dxf.Arcs.size());
    for (std::size_t i = 0; i < dxf.Arcs.size(); ++i) {
        const auto& a = dxf.Arcs[i];
        arcs[i].centre = GR_Point(a.x, a.y);
        arcs[i].radius = a.radius;
        arcs[i].startAngle = a.start_angle;
        arcs[i].endAngle = a.end_angle;
    }
    texts.resize(dxf.Texts.size());
    for (std::size_t i = 0; i < dxf.Texts.size(); ++i) {
        const auto& t = dxf.Texts[i];
        texts[i].alignPoint1 = GR_Point(t.x, t.y);
        texts[i].alignPoint2 = GR_Point(t.align_x, t.align_y);
        // The sign is turned here: a text at 30 degrees in the parser's result is held as -30.
        texts[i].rotation = -t.rotation;
        texts[i].height = t.height;
        texts[i].hJustify = HorizontalJustify(t.h_justify);
        texts[i].vJustify = VerticalJustify(t.v_justify);
        texts[i].text = t.text;
    }
    return true;
}

// --- CSV ---------------------------------------------------------------------------------------

bool GraphicsFileReaderCSV::ReadImpl() {
    std::vector<std::string> fileLines;
    if (!Utils::ReadLinesFromFile(fileName, fileLines)) {
        AddError("CSV file could not be read: " + fileName);
        return false;
    }
    GR_Polygon polygon;
    bool ok = true;
    for (std::size_t i = 0; i < fileLines.size(); ++i) {
        const std::vector<std::string> fields = Utils::SplitText(fileLines[i], ',', true);
        const std::string where = "Error reading CSV file " + fileName + " at line " + std::to_string(i + 1);
        // Fields beyond the second are ignored; fewer than two end the read at this line.
        if (fields.size() < 2) {
            AddError(where + ".\n\nCheck that coordinates are comma delimited.");
            ok = false;
            break;
        }
        double x = 0.0, y = 0.0;
        const bool xOk = Utils::TryParseDouble(fields[0], x);
        const bool yOk = Utils::TryParseDouble(fields[1], y);
        if (!xOk || !yOk) {
            // Taking a word as 0 would put a point at the origin, far off the survey.
            AddError(where + ": \"" + (xOk ? fields[1] : fields[0]) + "\" is not a number.");
            ok = false;
            break;
        }
        polygon.points.emplace_back(x, y);
    }
    // Added even after a bad line, so the points above it are kept although false is returned.
    polygons.push_back(std::move(polygon));
    return ok;
}

}  // namespace App
