#include "shapefiles/ShapeFileReader.h"

#include "app/EightBitText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "app/FreshMemory.h"
#include "shapefiles/PrjNames.h"
#include "shapefiles/ShapeLibWrapper.h"
#include "shapefiles/ShapeSetSwap.h"
#include "shapefiles/ShapeText.h"

namespace App::Shapefiles {

namespace fs = std::filesystem;

namespace {

// Unreadable records are reported one by one up to this many, then as one count.
constexpr int MAX_RECORD_WARNINGS = 10;

// How many vertices and part starts one shape put into the reader's storage.
struct StoredCounts {
    std::uint32_t vertices = 0;
    std::uint32_t parts = 0;
};

StoredCounts AppendShape(const SHPObject* obj, std::vector<shPoint_struct>& vertices, std::vector<std::int32_t>& partStarts)
{
    StoredCounts stored;
    if (obj->nParts > 0 && obj->panPartStart) {
        partStarts.insert(partStarts.end(), obj->panPartStart, obj->panPartStart + obj->nParts);
        stored.parts = static_cast<std::uint32_t>(obj->nParts);
    }
    if (obj->nVertices > 0) {
        const double* x = obj->padfX;
        const double* y = obj->padfY;
        const double* z = obj->padfZ;
        const double* m = obj->padfM;
        for (int v = 0; v < obj->nVertices; ++v)
            vertices.emplace_back(x ? x[v] : 0.0, y ? y[v] : 0.0, z ? z[v] : 0.0, m ? m[v] : 0.0);
        stored.vertices = static_cast<std::uint32_t>(obj->nVertices);
    }
    return stored;
}

// At most as many vertices as the file holds coordinate pairs (or triples, or quadruples): the
// storage is reserved once, so it is not copied while it grows, and what is never used is never
// touched. Fresh pages cost more than the reading itself, on a virtual machine most of all: a
// large reserve asks for huge pages.
template <class T>
void Reserve(std::vector<T>& list, size_t count)
{
    list.reserve(count);
    if (list.capacity() * sizeof(T) >= 4 * Utils::Memory::HugePage)
        Utils::Memory::AskForHugePages(list.data(), list.capacity() * sizeof(T));
}

size_t VertexBound(std::uint64_t fileBytes, std::int32_t shapeType)
{
    const std::uint64_t perVertex = shapeType > 20 ? 24 : shapeType > 10 ? 32 : 16;
    return static_cast<size_t>((fileBytes > 100 ? fileBytes - 100 : 0) / perVertex);
}

// The shapes view the storage in the order they were stored, once it has stopped growing.
template <class Shape>
void PlaceShapes(std::vector<Shape>& shapes, const std::vector<StoredCounts>& stored,
                 std::vector<shPoint_struct>& vertices, const std::vector<std::int32_t>& partStarts)
{
    size_t vertex = 0;
    size_t part = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
        shapes[i].points = std::span<shPoint_struct>(vertices.data() + vertex, stored[i].vertices);
        shapes[i].parts = std::span<const std::int32_t>(partStarts.data() + part, stored[i].parts);
        vertex += stored[i].vertices;
        part += stored[i].parts;
    }
}

bool Overlaps(const SHPObject* obj, const extents_struct& e)
{
    return !(obj->dfXMax < e.MinX || obj->dfXMin > e.MaxX || obj->dfYMax < e.MinY || obj->dfYMin > e.MaxY);
}

// Finds the keyword whatever its letter case.
size_t FindNoCase(const std::string& text, const char* keyword, size_t from)
{
    const std::string key = LowerText(keyword);
    if (key.empty() || from >= text.size())
        return std::string::npos;
    for (size_t i = from; i + key.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < key.size()) {
            char c = text[i + k];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
            if (c != key[k])
                break;
            ++k;
        }
        if (k == key.size())
            return i;
    }
    return std::string::npos;
}

// The EPSG code that an AUTHORITY item names for the node whose keyword starts at `at` (its own
// item, not one of the nodes inside it: GDAL's PROJCS ends with its code after its GEOGCS's); 0 when
// it names none, another authority's or no positive whole number.
std::int32_t EpsgAuthorityCode(const std::string& text, size_t at)
{
    if (at == std::string::npos)
        return 0;
    const size_t open = text.find('[', at);
    int depth = 0;
    bool quoted = false;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;  // a doubled quote inside a name turns it off and on again
            continue;
        }
        if (quoted)
            continue;
        if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (--depth == 0)
                return 0;
        } else if (depth == 1 && (c == 'A' || c == 'a') && LowerText(text.substr(i, 10)) == "authority[") {
            // AUTHORITY["EPSG","32631"], the code also written unquoted.
            const size_t close = text.find(']', i);
            if (close == std::string::npos)
                return 0;
            std::string inside = text.substr(i + 10, close - i - 10);
            const auto blankOrQuote = [](char k) { return k == '"' || k == ' ' || k == '\t' || k == '\r' || k == '\n'; };
            inside.erase(std::remove_if(inside.begin(), inside.end(), blankOrQuote), inside.end());
            const size_t comma = inside.find(',');
            if (comma == std::string::npos || LowerText(inside.substr(0, comma)) != "epsg")
                return 0;
            const std::string digits = inside.substr(comma + 1);
            const bool whole = std::all_of(digits.begin(), digits.end(), [](char k) { return k >= '0' && k <= '9'; });
            if (digits.empty() || digits.size() > 9 || !whole)
                return 0;
            return static_cast<std::int32_t>(std::stol(digits));
        }
    }
    return 0;
}

// The checks guard against taking a shifted or missing item for the spheroid's numbers. Axes are
// in metres, but some texts give them in feet; a sphere has an inverse flattening of 0.
bool PlausibleSemiMajorAxis(double a)
{
    auto inRange = [](double metres) { return metres >= 6360000.0 && metres <= 6380000.0; };
    return inRange(a) || inRange(a * 0.3048);
}

bool PlausibleInverseFlattening(double rf) { return rf == 0.0 || (rf >= 290.0 && rf <= 310.0); }

// Walks the record headers: the count the shape file itself holds, whatever its index says.
std::int32_t CountShapeRecords(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    const std::int64_t size = fseeko(f, 0, SEEK_END) == 0 ? ftello(f) : 0;
    std::vector<unsigned char> chunk(1 << 20);
    std::int64_t chunkStart = 0;
    size_t chunkSize = 0;
    std::int64_t position = 100;
    std::int32_t count = 0;
    for (;;) {
        if (position < chunkStart || position + 8 > chunkStart + static_cast<std::int64_t>(chunkSize)) {
            if (fseeko(f, position, SEEK_SET) != 0)
                break;
            chunkStart = position;
            chunkSize = std::fread(chunk.data(), 1, chunk.size(), f);
            if (chunkSize < 8)
                break;
        }
        const unsigned char* h = chunk.data() + (position - chunkStart);
        const std::int64_t words = (std::int64_t{h[4]} << 24) | (h[5] << 16) | (h[6] << 8) | h[7];
        position += 8 + 2 * words;
        if (position > size)  // a record that runs past the end is not there
            break;
        ++count;
    }
    std::fclose(f);
    return count;
}

}  // namespace

ShapeFileReader::ShapeFileReader(const std::string& fileName, const extents_struct& extents)
    : Extents(extents)
{
    Initialise(fileName);
}

ShapeFileReader::~ShapeFileReader()
{
    if (DBFHeldOpen)
        CloseDBF();
}

void ShapeFileReader::Initialise(const std::string& fileName)
{
    fileName_ = fileName;
    Wrapper = std::make_unique<ShapeLibWrapper>(fileName);
    DBFHeldOpen = false;
    DBFFieldCount = 0;
    DBFRecordCount = 0;
    // A replacement of the set that a kill interrupted is finished (or dropped) before any file
    // of it is read, so the ".prj" too is that of the set the shapes belong to.
    swapError_.clear();
    ShapeSetSwap::Recover(fileName, swapError_);
    ReadPrj();
}

bool ShapeFileReader::SetFilesAgree()
{
    const std::int32_t indexed = Wrapper->GetShapeCount();
    const bool heldOpen = DBFHeldOpen;
    const bool hasTable = heldOpen || Wrapper->OpenDBF();
    const std::int32_t records = hasTable ? Wrapper->GetRecordCount() : 0;
    if (hasTable && !heldOpen)
        Wrapper->CloseDBF();
    // An index that ends exactly where the shape file ends counts its records; only otherwise is
    // the shape file walked (a damaged entry is then a record skipped, not a refused set).
    const std::int32_t shapes =
        Wrapper->IndexFitsShapeFile() ? indexed : CountShapeRecords(ChangeExtension(fileName_, "shp"));
    if (shapes == indexed && (!hasTable || records == indexed))
        return true;
    const fs::path shp(fileName_);
    auto name = [&](const char* ext) { return fs::path(ChangeExtension(shp.filename().string(), ext)).string(); };
    std::string counts = name("shp") + " holds " + std::to_string(shapes) + " records" + (hasTable ? ", " : " and ") +
                         name("shx") + " " + std::to_string(indexed);
    if (hasTable)
        counts += " and " + name("dbf") + " " + std::to_string(records);
    AddError("The files of shapefile set " + fileName_ + " do not belong together: " + counts);
    return false;
}

bool ShapeFileReader::ReadShapes()
{
    if (!swapError_.empty()) {
        AddError(swapError_);
        return false;
    }
    if (!Wrapper->OpenSHP())
        return false;
    // The storage is sized from what the file really holds; a header claiming more is damage (or
    // a file cut short), and trusting it would ask for gigabytes on behalf of a few bytes.
    const std::uint64_t length = Wrapper->ShapeFileLength();
    if (Wrapper->ShapeFileBytes() > length) {
        AddError(fileName_ + ": the header of the shape file gives a length of " + std::to_string(Wrapper->ShapeFileBytes()) +
                 " bytes, but the file holds " + std::to_string(length) + "; the file is damaged or incomplete");
        Wrapper->CloseSHP();
        return false;
    }
    if (!SetFilesAgree()) {
        Wrapper->CloseSHP();
        return false;
    }
    const auto dropShapes = [this] {
        Points = {};
        Polylines = {};
        Polygons = {};
        Multipoints = {};
        ShapeRecords = {};
        vertices_ = {};
        partStarts_ = {};
    };
    try {
        ReadStoredShapes(length);
    } catch (const std::bad_alloc&) {
        Wrapper->CloseSHP();
        dropShapes();
        AddError(fileName_ + ": there is not enough memory to read its shapes");
        return false;
    }
    if (stopped_) {
        dropShapes();
        return false;
    }
    return true;
}

void ShapeFileReader::ReadStoredShapes(std::uint64_t length)
{
    const std::int32_t n = Wrapper->GetShapeCount();
    const std::int32_t kind = Wrapper->GetShapeKind();
    const size_t count = static_cast<size_t>(n > 0 ? n : 0);
    // A record takes at least 12 bytes (its header and shape type); an index may still name one
    // record many times, so this only sizes the first reserve.
    const size_t fits = static_cast<size_t>((length > 100 ? length - 100 : 0) / 12);
    const size_t expected = std::min(count, fits);
    std::vector<StoredCounts> stored;
    if (kind >= 2 && kind <= 4) {
        stored.reserve(expected);
        Reserve(vertices_, VertexBound(length, Wrapper->GetShapeType()));
        partStarts_.reserve(kind == 4 ? 0 : expected);
    }
    if (kind >= 1 && kind <= 4)
        ShapeRecords.reserve(expected);
    int unreadable = 0;

    for (std::int32_t s = 0; s < n; ++s) {
        if (Progress && s % 1000 == 0 && !Progress(s, n)) {
            stopped_ = true;
            break;
        }
        SHPObject* obj = Wrapper->ReadShape(s);
        if (!obj) {
            // A damaged record must not end the read: the other shapes are still good.
            if (++unreadable <= MAX_RECORD_WARNINGS)
                AddWarning(fileName_ + "\n\nShape record " + std::to_string(s) + " cannot be read and was skipped");
            continue;
        }
        if (obj->nSHPType != SHPT_NULL) {
            switch (kind) {
            case 1:
                for (int v = 0; v < obj->nVertices; ++v) {
                    Points.push_back(ShapeLibWrapper::GetVertex(obj, v));
                    ShapeRecords.push_back(s);
                }
                break;
            case 3:
                if (Extents.HasArea() && !Overlaps(obj, Extents))
                    break;
                [[fallthrough]];
            case 2:
            case 4:
                stored.push_back(AppendShape(obj, vertices_, partStarts_));
                ShapeRecords.push_back(s);
                break;
            default:
                break;
            }
        }
        ShapeLibWrapper::DestroyShape(obj);
    }
    Wrapper->CloseSHP();
    if (unreadable > MAX_RECORD_WARNINGS)
        AddWarning(fileName_ + "\n\n" + std::to_string(unreadable - MAX_RECORD_WARNINGS) +
                   " more shape records cannot be read and were skipped");

    // The views are made once the storage has stopped growing.
    if (kind == 2) {
        Reserve(Polylines, count);
        Polylines.resize(count);
        PlaceShapes(Polylines, stored, vertices_, partStarts_);
    } else if (kind == 3) {
        Reserve(Polygons, stored.size());
        Polygons.resize(stored.size());
        PlaceShapes(Polygons, stored, vertices_, partStarts_);
    } else if (kind == 4) {
        Reserve(Multipoints, count);
        Multipoints.resize(count);
        PlaceShapes(Multipoints, stored, vertices_, partStarts_);
    }
    if (kind == 2 || kind == 4)
        ShapeRecords.resize(count, -1);
}

namespace {

// A run of vertices of one part kept by a conversion, [first, last] in the shape's points; a run
// of a ring may go on around its closing vertex with the start of the ring, [thenFirst, thenLast].
struct KeptRun {
    size_t first = 0;
    size_t last = 0;
    size_t thenFirst = 0;
    size_t thenLast = SIZE_MAX;
};

// broken[i]: the edge into vertex i is not drawn.
std::vector<KeptRun> KeptRuns(size_t first, size_t last, const std::vector<bool>& refused, const std::vector<bool>& broken,
                              size_t base, bool ring)
{
    std::vector<KeptRun> runs;
    for (size_t v = first; v <= last; ++v) {
        if (refused[base + v])
            continue;
        if (!runs.empty() && runs.back().last + 1 == v && !broken[base + v])
            runs.back().last = v;
        else
            runs.push_back({v, v});
    }
    // A ring's closing vertex repeats its first: when both are kept, the run that ends the ring goes
    // on with the run that starts it, so the piece is not broken where no vertex was left out.
    if (ring && runs.size() >= 2 && runs.front().first == first && runs.back().last == last) {
        runs.back().thenFirst = runs.front().first;
        runs.back().thenLast = runs.front().last;
        runs.erase(runs.begin());
    }
    return runs;
}

}  // namespace

std::size_t ShapeFileReader::ConvertVertices(const std::function<bool(double& x, double& y)>& convert,
                                             const std::function<bool(const ConvertedEdge& edge)>& joins)
{
    std::size_t leftOut = 0, cuts = 0;
    std::vector<bool> refused(vertices_.size(), false), broken(vertices_.size(), false);
    ConvertedEdge edge;
    bool previousKept = false;
    for (size_t i = 0; i < vertices_.size(); ++i) {
        edge.toRead = vertices_[i];
        if (!convert(vertices_[i].x, vertices_[i].y)) {
            refused[i] = true;
            ++leftOut;
            previousKept = false;
            continue;
        }
        // Consecutive in storage: across two parts or shapes the answer is never used.
        edge.to = vertices_[i];
        if (previousKept && joins && !joins(edge)) {
            broken[i] = true;
            ++cuts;
        }
        edge.fromRead = edge.toRead;
        edge.from = edge.to;
        previousKept = true;
    }
    size_t keptPoints = 0;
    for (size_t i = 0; i < Points.size(); ++i) {
        if (!convert(Points[i].x, Points[i].y)) {
            ++leftOut;
            continue;
        }
        Points[keptPoints] = Points[i];
        ShapeRecords[keptPoints] = ShapeRecords[i];
        ++keptPoints;
    }
    if (keptPoints < Points.size()) {
        Points.resize(keptPoints);
        ShapeRecords.resize(keptPoints);
    }
    if ((leftOut == 0 && cuts == 0) || vertices_.empty())
        return leftOut;

    // The shapes are laid out again without the vertices left out, in storage of their own; the
    // views are made once it has stopped growing.
    struct Layout {
        size_t vertex = 0, vertices = 0, part = 0, parts = 0, openParts = SIZE_MAX;
    };
    std::vector<shPoint_struct> vertices;
    std::vector<std::int32_t> partStarts;
    vertices.reserve(vertices_.size());
    partStarts.reserve(partStarts_.size() + leftOut + cuts);
    auto layOut = [&](auto& shapes, bool rings, bool withParts) {
        std::vector<Layout> layouts(shapes.size());
        std::vector<KeptRun> pieces;
        for (size_t si = 0; si < shapes.size(); ++si) {
            const auto& shape = shapes[si];
            Layout& layout = layouts[si];
            layout.vertex = vertices.size();
            layout.part = partStarts.size();
            const size_t n = shape.points.size();
            const size_t base = n ? static_cast<size_t>(shape.points.data() - vertices_.data()) : 0;
            auto append = [&](size_t first, size_t last) {
                vertices.insert(vertices.end(), shape.points.begin() + static_cast<std::ptrdiff_t>(first),
                                shape.points.begin() + static_cast<std::ptrdiff_t>(last) + 1);
            };
            if (!withParts) {
                for (size_t v = 0; v < n; ++v)
                    if (!refused[base + v])
                        vertices.push_back(shape.points[v]);
            } else {
                pieces.clear();
                const size_t partCount = shape.parts.empty() ? (n ? 1 : 0) : shape.parts.size();
                for (size_t k = 0; k < partCount; ++k) {
                    const size_t first = shape.parts.empty() ? 0 : static_cast<size_t>(std::max(shape.parts[k], 0));
                    const size_t end =
                        k + 1 < partCount ? std::min(static_cast<size_t>(std::max(shape.parts[k + 1], 0)), n) : n;
                    if (first >= end)
                        continue;
                    const auto runs = KeptRuns(first, end - 1, refused, broken, base, rings);
                    if (runs.size() == 1 && runs[0].first == first && runs[0].last == end - 1) {
                        partStarts.push_back(static_cast<std::int32_t>(vertices.size() - layout.vertex));
                        append(first, end - 1);
                    } else {
                        pieces.insert(pieces.end(), runs.begin(), runs.end());
                    }
                }
                if (rings && !pieces.empty())
                    layout.openParts = partStarts.size() - layout.part;
                for (const KeptRun& run : pieces) {
                    // A closed ring's first vertex is its last again, which the run ends with.
                    size_t from = SIZE_MAX;
                    if (run.thenLast != SIZE_MAX) {
                        const auto& end = shape.points[run.last];
                        const auto& start = shape.points[run.thenFirst];
                        from = run.thenFirst + (start.x == end.x && start.y == end.y ? 1 : 0);
                        if (from > run.thenLast)
                            from = SIZE_MAX;
                    }
                    // A lone vertex makes no line, also the closing one that only meets the ring's first.
                    if (run.last == run.first && from == SIZE_MAX)
                        continue;
                    partStarts.push_back(static_cast<std::int32_t>(vertices.size() - layout.vertex));
                    append(run.first, run.last);
                    if (from != SIZE_MAX)
                        append(from, run.thenLast);
                }
            }
            layout.vertices = vertices.size() - layout.vertex;
            layout.parts = partStarts.size() - layout.part;
        }
        return layouts;
    };
    const auto polylines = layOut(Polylines, false, true);
    const auto polygons = layOut(Polygons, true, true);
    const auto multipoints = layOut(Multipoints, false, false);
    auto place = [&](auto& shapes, const std::vector<Layout>& layouts) {
        for (size_t si = 0; si < shapes.size(); ++si) {
            const Layout& l = layouts[si];
            shapes[si].points = std::span<shPoint_struct>(vertices.data() + l.vertex, l.vertices);
            shapes[si].parts = std::span<const std::int32_t>(partStarts.data() + l.part, l.parts);
        }
    };
    place(Polylines, polylines);
    place(Polygons, polygons);
    for (size_t si = 0; si < Polygons.size(); ++si)
        Polygons[si].openParts = polygons[si].openParts;
    place(Multipoints, multipoints);
    vertices_ = std::move(vertices);
    partStarts_ = std::move(partStarts);
    return leftOut;
}

bool ShapeFileReader::HasZOrMValues() const { return Wrapper && Wrapper->HasZOrMValues(); }

bool ShapeFileReader::ReadDBFCounts()
{
    if (DBFHeldOpen) {
        DBFFieldCount = Wrapper->GetFieldCount();
        DBFRecordCount = Wrapper->GetRecordCount();
        return true;
    }
    if (!Wrapper->OpenDBF())
        return false;
    DBFFieldCount = Wrapper->GetFieldCount();
    DBFRecordCount = Wrapper->GetRecordCount();
    Wrapper->CloseDBF();
    DBFHeldOpen = false;
    return true;
}

void ShapeFileReader::GetFieldNames(std::vector<std::string>& names)
{
    if (!DBFHeldOpen)
        OpenDBF();
    Wrapper->GetFieldNames(names);
}

bool ShapeFileReader::ReadStringAttribute(std::int32_t record, std::int32_t field, std::string& value)
{
    if (!DBFHeldOpen)
        OpenDBF();
    return Wrapper->ReadStringAttribute(record, field, value);
}

bool ShapeFileReader::ReadDoubleAttribute(std::int32_t record, std::int32_t field, double& value)
{
    if (!DBFHeldOpen)
        OpenDBF();
    return Wrapper->ReadDoubleAttribute(record, field, value);
}

bool ShapeFileReader::OpenDBF()
{
    if (!Wrapper->OpenDBF())
        return false;
    DBFRecordCount = Wrapper->GetRecordCount();
    DBFFieldCount = Wrapper->GetFieldCount();
    DBFHeldOpen = true;
    return true;
}

void ShapeFileReader::CloseDBF()
{
    Wrapper->CloseDBF();
    DBFHeldOpen = false;
}

// ---- ".prj" text ----

size_t ShapeFileReader::FindPrjItem(const std::string& text, size_t position, const char* keyword,
                                    std::string& item)
{
    if (position == std::string::npos)
        return std::string::npos;
    const size_t at = FindNoCase(text, keyword, position);
    if (at == std::string::npos)
        return std::string::npos;
    const std::string key(keyword);
    const size_t start = at + key.size();
    if (!key.empty() && key.back() == '"') {
        // A quoted name runs to its closing quote, so it may hold commas; "" stands for a quote.
        std::string name;
        for (size_t i = start; i < text.size(); ++i) {
            if (text[i] != '"') {
                name += text[i];
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                name += '"';
                ++i;
            } else {
                item = name;
                return i + 1;
            }
        }
        return std::string::npos;
    }
    size_t end = text.find(',', start);
    if (end == std::string::npos)
        end = text.find(']', start);
    if (end == std::string::npos)
        return std::string::npos;
    item = text.substr(start, end - start);
    if (!item.empty() && item.back() == ']')
        item.pop_back();
    if (!item.empty() && item.back() == '"')
        item.pop_back();
    return end;
}

size_t ShapeFileReader::GetPrjText(const std::string& text, size_t position, const char* keyword,
                                   std::string& target)
{
    std::string item;
    const size_t next = FindPrjItem(text, position, keyword, item);
    if (next != std::string::npos)
        target = Utils::EightBitToUtf8(item);
    return next;
}

// "nan", "inf" or a number beyond the range of a double is no value: it is not delivered, and its
// text goes to `refused`.
static size_t GetNumber(const std::string& text, size_t position, double& value, bool* isNumber,
                        std::string* refused = nullptr)
{
    std::string item;
    const size_t next = ShapeFileReader::FindPrjItem(text, position, ",", item);
    bool found = false;
    if (next != std::string::npos) {
        bool finite = true;
        const double number = ParseLeadingReal(item, &found, &finite);
        if (found && !finite) {
            found = false;
            if (refused)
                *refused = item;
        } else {
            value = number;
        }
    }
    if (isNumber)
        *isNumber = found;
    return next;
}

static size_t GetParameter(const std::string& text, size_t position, std::string& name, double& value,
                           std::string* refused)
{
    std::string item;
    const size_t next = ShapeFileReader::FindPrjItem(text, position, "PARAMETER[\"", item);
    if (next == std::string::npos)
        return std::string::npos;
    name = LowerText(Utils::EightBitToUtf8(item));
    return GetNumber(text, next, value, nullptr, refused);
}

size_t ShapeFileReader::GetPrjNumber(const std::string& text, size_t position, double& value)
{
    return GetNumber(text, position, value, nullptr);
}

size_t ShapeFileReader::GetPrjParameter(const std::string& text, size_t position, std::string& name,
                                        double& value)
{
    return GetParameter(text, position, name, value, nullptr);
}

std::int32_t ShapeFileReader::GetProjectionMethodCode(const std::string& methodName)
{
    return PrjMethodCode(methodName);
}

std::int32_t ShapeFileReader::GetProjectionParameterCode(std::int32_t methodCode, const std::string& parameterName)
{
    return PrjParameterCode(methodCode, parameterName);
}

std::int32_t ShapeFileReader::GetParameterUnitCode(std::int32_t parameterCode)
{
    return PrjParameterUnitCode(parameterCode);
}

void ShapeFileReader::PrjWarning(const std::string& fileName, const std::string& cause)
{
    AddWarning(fileName + "\n\nShape .prj file error: " + cause);
    if (PrjError.empty())
        PrjError = cause;
}

void ShapeFileReader::ReadPrj()
{
    const std::string path = ChangeExtension(fileName_, "prj");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        PrjWarning(fileName_, "Cannot open prj file");
        std::error_code error;
        if (!fs::exists(path, error))
            PrjError.clear();
        return;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ParsePrjText(text, fileName_);
}

void ShapeFileReader::ParsePrjText(const std::string& text, const std::string& fileName)
{
    const size_t npos = std::string::npos;
    Domain::ProjectionSummary& p = Projection;
    if (text.empty()) {
        PrjWarning(fileName, "Empty prj file");
        return;
    }
    AngularUnitFactor = 1.0;
    // The codes GDAL's texts give their nodes; ESRI's name none.
    p.projected_crs.code = EpsgAuthorityCode(text, FindNoCase(text, "PROJCS[\"", 0));
    p.geographic_crs.code = EpsgAuthorityCode(text, FindNoCase(text, "GEOGCS[\"", 0));
    p.datum.code = EpsgAuthorityCode(text, FindNoCase(text, "DATUM[\"", 0));
    p.spheroid.spheroid.code = EpsgAuthorityCode(text, FindNoCase(text, "SPHEROID[\"", 0));
    p.prime_meridian.prime_meridian.code = EpsgAuthorityCode(text, FindNoCase(text, "PRIMEM[\"", 0));
    GetPrjText(text, 0, "PROJCS[\"", p.projected_crs.name);
    if (GetPrjText(text, 0, "GEOGCS[\"", p.geographic_crs.name) == npos) {
        PrjWarning(fileName, "No GEOGCS");
        return;
    }
    if (GetPrjText(text, 0, "DATUM[\"", p.datum.name) == npos) {
        PrjWarning(fileName, "No datum");
        return;
    }
    size_t pos = GetPrjText(text, 0, "SPHEROID[\"", p.spheroid.spheroid.name);
    if (pos == npos) {
        PrjWarning(fileName, "No spheroid");
        return;
    }
    // A value that is no finite number ends the parse like a missing one, but names itself.
    std::string refused;
    auto wasRefused = [&]() {
        if (refused.empty())
            return false;
        // The item runs to the next comma and may hold the brackets that close it.
        const size_t first = refused.find_first_not_of(" \t\r\n");
        const std::string shown = refused.substr(first, refused.find_first_of(" \t\r\n]", first) - first);
        PrjWarning(fileName, "Value \"" + Utils::EightBitToUtf8(shown) + "\" is not a finite number in " +
                                 ChangeExtension(fileName, "prj"));
        return true;
    };
    double value = 0.0;
    bool isNumber = false;
    pos = GetNumber(text, pos, value, &isNumber, &refused);
    if (wasRefused())
        return;
    if (pos == npos || !isNumber || !PlausibleSemiMajorAxis(value)) {
        PrjWarning(fileName, "No semi-major axis");
        return;
    }
    p.spheroid.semi_major_axis = value;
    pos = GetNumber(text, pos, value, &isNumber, &refused);
    if (wasRefused())
        return;
    if (pos == npos || !isNumber || !PlausibleInverseFlattening(value)) {
        PrjWarning(fileName, "No inverse flattening");
        return;
    }
    p.spheroid.inverse_flattening = value;

    pos = GetPrjText(text, 0, "PRIMEM[\"", p.prime_meridian.prime_meridian.name);
    if (pos == npos) {
        PrjWarning(fileName, "No prime meridian");
        return;
    }
    const size_t afterLongitude = GetNumber(text, pos, p.prime_meridian.longitude, nullptr, &refused);
    std::string item;
    const size_t unit = FindPrjItem(text, afterLongitude != npos ? afterLongitude : pos, "UNIT[\"", item);
    if (unit != npos)
        GetNumber(text, unit, AngularUnitFactor, nullptr, &refused);
    if (wasRefused())
        return;
    p.has_geographic = true;

    pos = FindPrjItem(text, 0, "TOWGS84[", item);
    if (pos != npos) {
        std::array<double, 7> shifts{};
        bool finite = true;
        shifts[0] = ParseLeadingReal(item, nullptr, &finite);
        if (!finite)
            refused = item;
        for (size_t i = 1; i < 7 && pos != npos && refused.empty(); ++i)
            pos = GetNumber(text, pos, shifts[i], nullptr, &refused);
        if (wasRefused())
            return;
        for (size_t i = 3; i < 6; ++i)
            shifts[i] *= ARCSEC_TO_RAD;
        p.to_wgs84 = shifts;
    }

    const size_t afterMethod = GetPrjText(text, 0, "PROJECTION[\"", p.projection_method.name);
    if (afterMethod == npos) {
        PrjWarning(fileName, "No projection");
        return;
    }
    p.projection_method.code = GetProjectionMethodCode(p.projection_method.name);
    const size_t linear = FindPrjItem(text, afterMethod, "UNIT[\"", item);
    p.linear_unit_factor = 1.0;
    if (linear != npos)
        GetNumber(text, linear, p.linear_unit_factor, nullptr, &refused);
    if (wasRefused())
        return;

    pos = afterMethod;
    for (;;) {
        std::string name;
        double number = 0.0;
        pos = GetParameter(text, pos, name, number, &refused);
        if (wasRefused())
            return;
        if (pos == npos)
            break;
        Domain::ParmSummary parm;
        parm.parameter.code = GetProjectionParameterCode(p.projection_method.code, name);
        parm.parameter.name = name;
        parm.value = FormatGeneralReal(number);
        parm.uom_code = GetParameterUnitCode(parm.parameter.code);
        p.parameters.push_back(parm);
    }
    SettleSharedMethodName(p);
    p.has_projection = true;
}

}  // namespace App::Shapefiles
