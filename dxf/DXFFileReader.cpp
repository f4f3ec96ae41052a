#include "dxf/DXFFileReader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/EightBitText.h"
#include "app/FreshMemory.h"
#include "app/StringUtils.h"

namespace App {

namespace {

constexpr std::string_view BINARY_SENTINEL{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// The messages kept of one read; a damaged file could otherwise make one for every entity.
constexpr std::size_t MAX_ENTITY_ERRORS = 100;
constexpr int MAX_BLOCK_DEPTH = 32;

// The lines of a file, read in blocks so that a drawing of any size passes through one small buffer
// that stays in the cache. A line ends at LF, CR LF or CR and may be of any length; the view it is
// given as lasts until the next call. Counts lines for messages.
class LineSource {
public:
    explicit LineSource(std::istream& in) : in_(in), buffer_(BLOCK) {}

    bool Next(std::string_view& line) {
        for (;;) {
            if (skipLF_ && pos_ < end_) {
                if (buffer_[pos_] == '\n') ++pos_;
                skipLF_ = false;
            }
            const char* data = buffer_.data();
            std::size_t e = pos_;
            while (e < end_ && data[e] != '\n' && data[e] != '\r') ++e;
            if (e < end_ || (eof_ && pos_ < end_)) {
                line = std::string_view(data + pos_, e - pos_);
                ++number_;
                if (e < end_) {
                    skipLF_ = data[e] == '\r';
                    pos_ = e + 1;
                } else {
                    pos_ = end_;
                }
                return true;
            }
            if (eof_) return false;
            Refill();
        }
    }
    std::size_t Number() const { return number_; }
    // Bytes taken from the file so far.
    std::size_t Consumed() const { return consumed_ - (end_ - pos_); }
    bool Failed() const { return in_.bad(); }
    // The first bytes of the file, read before any line is taken.
    std::string_view Start() {
        if (end_ == 0 && !eof_) Refill();
        return std::string_view(buffer_.data(), end_);
    }

private:
    static constexpr std::size_t BLOCK = 1 << 20;

    void Refill() {
        // The start of an unfinished line moves to the front; a line longer than the buffer grows it.
        const std::size_t keep = end_ - pos_;
        if (keep > 0 && pos_ > 0) std::memmove(buffer_.data(), buffer_.data() + pos_, keep);
        pos_ = 0;
        end_ = keep;
        if (buffer_.size() - end_ < BLOCK / 2) buffer_.resize(buffer_.size() * 2);
        in_.read(buffer_.data() + end_, static_cast<std::streamsize>(buffer_.size() - end_));
        const auto got = static_cast<std::size_t>(in_.gcount());
        end_ += got;
        consumed_ += got;
        if (got == 0 || !in_) eof_ = true;
    }

    std::istream& in_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0, consumed_ = 0, number_ = 0;
    bool eof_ = false, skipLF_ = false;
};

std::string_view TrimView(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size() && static_cast<unsigned char>(s[b]) <= 32) ++b;
    std::size_t e = s.size();
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

int GroupCode(std::string_view line) {
    line = TrimView(line);
    if (!line.empty() && line.front() == '+') line.remove_prefix(1);
    int code = 0;
    std::from_chars(line.data(), line.data() + line.size(), code);
    return code;
}

double Real(std::string_view value) {
    double v = 0.0;
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    std::from_chars(value.data(), value.data() + value.size(), v);
    return v;
}

// A whole number written as one, within [lo, hi]; anything else (a fraction, "1e10", a word) is not.
bool WholeNumber(std::string_view value, long long lo, long long hi, int& out) {
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    long long v = 0;
    const auto r = std::from_chars(value.data(), value.data() + value.size(), v);
    if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size() || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// The range of an integer group: 16-bit for 60-79 and 170-179, 32-bit for 90-99.
std::pair<long long, long long> IntegerRange(int code) {
    if (code >= 90 && code <= 99) return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    return {std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
}

// Filling a list of tens of megabytes costs more in page faults than in reading, on a virtual
// machine most of all; huge pages take 512 times fewer.
void AdviseLargePages(const void* data, std::size_t bytes) {
    if (bytes >= 4 * Utils::Memory::HugePage) Utils::Memory::AskForHugePages(data, bytes);
}

// An entity or section name upper-cased into the buffer; a name longer than it is none we know.
std::string_view UpperName(std::string_view s, char (&buf)[16]) {
    if (s.size() > sizeof buf) return std::string_view("?");
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        buf[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    return std::string_view(buf, s.size());
}

// The text of a TEXT entity as UTF-8: drawings from 2007 on are UTF-8, older ones 8-bit text
// (taken as Latin-1); both may carry "\U+XXXX" escapes and the "%%" control codes.
std::string DecodeText(std::string_view raw) {
    const std::string in = Utils::EightBitToUtf8(raw);
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 6 < in.size() && (in[i + 1] == 'U' || in[i + 1] == 'u') && in[i + 2] == '+') {
            std::uint32_t cp = 0;
            const auto r = std::from_chars(in.data() + i + 3, in.data() + i + 7, cp, 16);
            if (r.ec == std::errc() && r.ptr == in.data() + i + 7) {
                Utils::AppendUtf8(out, cp);
                i += 6;
                continue;
            }
        }
        if (in[i] == '%' && i + 2 < in.size() && in[i + 1] == '%') {
            const char c = static_cast<char>(in[i + 2] | 0x20);
            if (c == 'd') { Utils::AppendUtf8(out, 0xB0); i += 2; continue; }
            if (c == 'p') { Utils::AppendUtf8(out, 0xB1); i += 2; continue; }
            if (c == 'c') { Utils::AppendUtf8(out, 0x2300); i += 2; continue; }
            if (in[i + 2] == '%') { out += '%'; i += 2; continue; }
            if (c == 'u' || c == 'o') { i += 2; continue; }  // underline and overline toggles
        }
        out += in[i];
    }
    return out;
}


enum class Kind { None, Other, Point, Line, Circle, Arc, Text, LwPolyline, PolylineHeader, Vertex, Hatch, Insert, Block };

Kind KindOf(std::string_view name) {
    if (name == "POINT") return Kind::Point;
    if (name == "LINE") return Kind::Line;
    if (name == "CIRCLE") return Kind::Circle;
    if (name == "ARC") return Kind::Arc;
    if (name == "TEXT") return Kind::Text;
    if (name == "LWPOLYLINE") return Kind::LwPolyline;
    if (name == "POLYLINE") return Kind::PolylineHeader;
    if (name == "HATCH") return Kind::Hatch;
    if (name == "INSERT") return Kind::Insert;
    return Kind::Other;
}

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Point: return "POINT";
        case Kind::Line: return "LINE";
        case Kind::Circle: return "CIRCLE";
        case Kind::Arc: return "ARC";
        case Kind::Text: return "TEXT";
        case Kind::LwPolyline: return "LWPOLYLINE";
        case Kind::PolylineHeader: return "POLYLINE";
        case Kind::Vertex: return "VERTEX";
        case Kind::Hatch: return "HATCH";
        case Kind::Insert: return "INSERT";
        case Kind::Block: return "BLOCK";
        default: return "entity";
    }
}

// A block reference as written; placed once the whole drawing, and so every block, has been read.
struct InsertRef {
    std::string name;
    double x = 0.0, y = 0.0, scaleX = 1.0, scaleY = 1.0, rotation = 0.0;  // rotation in degrees
    int columns = 1, rows = 1;
    double columnSpacing = 0.0, rowSpacing = 0.0;
    bool mirrored = false;  // drawn from below: the insertion point is in the mirrored plane
    std::size_t line = 0;
};

// The records of model space or of one block definition.
struct Drawing {
    std::vector<dxfpoint_struct> points;
    std::vector<dxfline_struct> lines;
    std::vector<dxfcircle_struct> circles;
    std::vector<dxfarc_struct> arcs;
    std::vector<dxftext_struct> texts;
    std::vector<InsertRef> inserts;
    std::uint32_t entities = 0;
};

struct Block {
    std::string name;
    double baseX = 0.0, baseY = 0.0;
    Drawing content;
    bool placing = false;  // being placed now: a reference to it from inside itself would never end
};

// x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;

    void Apply(double& x, double& y) const {
        const double nx = a * x + b * y + tx;
        y = c * x + d * y + ty;
        x = nx;
    }
    // This map after the inner one.
    Affine After(const Affine& i) const {
        return {a * i.a + b * i.c, a * i.b + b * i.d, c * i.a + d * i.c, c * i.b + d * i.d,
                a * i.tx + b * i.ty + tx, c * i.tx + d * i.ty + ty};
    }
    double Det() const { return a * d - b * c; }
    // The length scale and turn of the map taken as conformal (a block scaled unevenly turns its
    // circles into ellipses, which are drawn as circles of the mean scale).
    double Scale() const { return std::sqrt(std::fabs(Det())); }
    double Turn() const { return std::atan2(c, a); }
};

// The groups of one entity, fresh for every entity.
struct Entity {
    Kind kind = Kind::None;
    std::size_t line = 0;
    double x = 0.0, y = 0.0, x2 = 0.0, y2 = 0.0;
    double g40 = 0.0, g41 = 1.0, g42 = 1.0, g44 = 0.0, g45 = 0.0, g50 = 0.0, g51 = 0.0;
    bool has10 = false, has11 = false, has21 = false, has40 = false;
    int flags = 0, g71 = 1, h = 0, v = 0;
    double extrusionZ = 1.0;
    std::string text, name;
    // The first group that could not be read, which costs the whole entity.
    std::string fault;

    void Reset(Kind k, std::size_t at) {
        kind = k;
        line = at;
        x = y = x2 = y2 = g40 = g44 = g45 = g50 = g51 = 0.0;
        g41 = g42 = 1.0;
        has10 = has11 = has21 = has40 = false;
        flags = h = v = 0;
        g71 = 1;
        extrusionZ = 1.0;
        text.clear();
        name.clear();
        fault.clear();
    }
    // Planar entities drawn from below (extrusion 0,0,-1) have their x mirrored in world space.
    bool Mirrored() const { return extrusionZ < 0.0; }
    bool Integer(int code, std::string_view value, std::size_t at, int& out) {
        const auto [lo, hi] = IntegerRange(code);
        if (WholeNumber(value, lo, hi, out)) return true;
        if (fault.empty())
            fault = "group " + std::to_string(code) + " on line " + std::to_string(at) + " holds \"" + std::string(value) +
                    "\", which is no whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
    }
};

// The boundary of a HATCH as its groups arrive: the header, then the boundary paths (each a
// polyline or a list of edges), then the pattern and seed points, whose groups 10 and 20 are no
// boundary.
struct HatchReader {
    enum class Phase { Header, Paths, After } phase = Phase::Header;
    bool inPath = false, polyline = false, closed = false;
    std::uint32_t pathEntity = 0;
    std::vector<dxfpoint_struct> vertices;
    int edgeType = 0;
    double ex = 0.0, ey = 0.0, ex2 = 0.0, ey2 = 0.0, radius = 0.0, a1 = 0.0, a2 = 0.0;
    bool eHas10 = false, eHas11 = false, eHas40 = false, counterClockwise = true;

    void Reset() {
        phase = Phase::Header;
        inPath = false;
        vertices.clear();
        edgeType = 0;
    }
    void StartEdge(int type) {
        edgeType = type;
        eHas10 = eHas11 = eHas40 = false;
        counterClockwise = true;
        ex = ey = ex2 = ey2 = radius = a1 = a2 = 0.0;
    }
};

void AppendSegments(std::vector<dxfline_struct>& lines, const std::vector<dxfpoint_struct>& v, bool closed,
                    std::uint32_t entity) {
    for (std::size_t i = 1; i < v.size(); ++i) lines.push_back({v[i - 1].x, v[i - 1].y, v[i].x, v[i].y, entity});
    if (closed && v.size() >= 2) lines.push_back({v.back().x, v.back().y, v.front().x, v.front().y, entity});
}

bool SkippedSection(std::string_view section) {
    // These sections hold no geometry; block definitions are kept apart and drawn where an INSERT
    // places them.
    return section == "TABLES" || section == "OBJECTS" || section == "HEADER" || section == "CLASSES";
}

class Parser {
public:
    Parser(std::vector<std::string>& errors, std::size_t limit) : errors_(errors), limit_(limit) {}

    Drawing model;

    // fileSize, when known, lets the lists be sized once from what the first block held.
    // False when the progress stopped the read.
    bool Run(LineSource& cursor, std::size_t fileSize, const std::function<bool(std::int64_t, std::int64_t)>& progress) {
        std::string_view codeLine, valueLine;
        char buf[16];
        std::size_t sizedAt = 0;
        for (std::size_t pairs = 0; cursor.Next(codeLine); ++pairs) {
            if (progress && pairs > 0 && pairs % 65536 == 0 &&
                !progress(static_cast<std::int64_t>(cursor.Consumed()), static_cast<std::int64_t>(fileSize)))
                return false;
            const int code = GroupCode(codeLine);
            if (!cursor.Next(valueLine)) break;  // an incomplete pair is not read
            if (sizedAt == 0 && cursor.Number() > 50'000) sizedAt = SizeLists(cursor.Consumed(), fileSize);
            const std::string_view value = TrimView(valueLine);
            if (code == 0) {
                if (!StartEntity(UpperName(value, buf), cursor.Number())) break;
            } else if (expectSectionName_ && code == 2) {
                section_ = Utils::UpperAscii(value);
                expectSectionName_ = false;
                inBlocks_ = section_ == "BLOCKS";
            } else if (current_.kind != Kind::None && current_.kind != Kind::Other) {
                if (code == 1) {
                    std::string_view raw = valueLine;
                    while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) raw.remove_suffix(1);
                    Take(code, value, raw, cursor.Number());
                } else {
                    Take(code, value, value, cursor.Number());
                }
            }
        }
        Finish();
        EndPolyline();
        PlaceBlocks();
        if (dropped_ > 0)
            errors_.push_back("... and " + std::to_string(dropped_) + " more entities left out for the same kinds of fault");
        return true;
    }

private:
    Drawing* Target() { return block_ ? &block_->content : &model; }

    // Growing a list of millions of records copies it several times over and touches twice its
    // memory: size the lists for the whole file as the part read so far foretells.
    std::size_t SizeLists(std::size_t consumed, std::size_t fileSize) {
        if (consumed == 0 || fileSize <= consumed) return 1;
        const double factor = 1.05 * static_cast<double>(fileSize) / static_cast<double>(consumed);
        const auto grow = [&](auto& list) {
            list.reserve(static_cast<std::size_t>(static_cast<double>(list.size()) * factor) + 16);
            AdviseLargePages(list.data(), list.capacity() * sizeof(list[0]));
        };
        grow(model.points);
        grow(model.lines);
        grow(model.circles);
        grow(model.arcs);
        grow(model.texts);
        return consumed;
    }

    void Problem(std::string message) {
        if (errors_.size() < MAX_ENTITY_ERRORS)
            errors_.push_back(std::move(message));
        else
            ++dropped_;
    }

    void Take(int code, std::string_view value, std::string_view rawValue, std::size_t at) {
        Entity& e = current_;
        if (e.kind == Kind::Hatch) {
            TakeHatch(code, value, at);
            return;
        }
        switch (code) {
            case 10:
                e.has10 = true;
                e.x = Real(value);
                if (e.kind == Kind::LwPolyline) vertices_.push_back({e.x, 0.0});
                break;
            case 20:
                e.y = Real(value);
                if (e.kind == Kind::LwPolyline && !vertices_.empty()) vertices_.back().y = e.y;
                break;
            case 11: e.has11 = true; e.x2 = Real(value); break;
            case 21: e.has21 = true; e.y2 = Real(value); break;
            case 40: e.has40 = true; e.g40 = Real(value); break;  // a width in a polyline: unused there
            case 41: e.g41 = Real(value); break;
            case 42: e.g42 = Real(value); break;
            case 44: e.g44 = Real(value); break;
            case 45: e.g45 = Real(value); break;
            case 50: e.g50 = Real(value); break;
            case 51: e.g51 = Real(value); break;
            case 70:  // flags, or the columns of an INSERT
                if (e.kind == Kind::LwPolyline || e.kind == Kind::PolylineHeader || e.kind == Kind::Vertex ||
                    e.kind == Kind::Insert)
                    e.Integer(code, value, at, e.flags);
                break;
            case 71:
                if (e.kind == Kind::Insert) e.Integer(code, value, at, e.g71);
                break;
            case 72:
                if (e.kind == Kind::Text) e.Integer(code, value, at, e.h);
                break;
            case 73:
                if (e.kind == Kind::Text) e.Integer(code, value, at, e.v);
                break;
            case 230: e.extrusionZ = Real(value); break;
            case 1:
                if (e.kind == Kind::Text) e.text = DecodeText(rawValue);
                break;
            case 2: e.name.assign(value); break;
            default: break;
        }
    }

    void TakeHatch(int code, std::string_view value, std::size_t at) {
        Entity& e = current_;
        HatchReader& h = hatch_;
        int n = 0;
        if (code == 230) {
            e.extrusionZ = Real(value);
            return;
        }
        switch (h.phase) {
            case HatchReader::Phase::Header:
                if (code == 91) {
                    e.Integer(code, value, at, n);
                    h.phase = HatchReader::Phase::Paths;
                }
                return;
            case HatchReader::Phase::After:
                return;
            case HatchReader::Phase::Paths:
                break;
        }
        if (code == 75 || code == 76 || code == 98) {  // the pattern follows the last path
            EndHatchPath();
            h.phase = HatchReader::Phase::After;
            return;
        }
        if (code == 92) {
            EndHatchPath();
            if (!e.Integer(code, value, at, n)) n = 0;
            h.inPath = true;
            h.polyline = (n & 2) != 0;
            h.closed = false;
            h.vertices.clear();
            h.edgeType = 0;
            h.pathEntity = Target()->entities++;
            return;
        }
        if (!h.inPath) return;
        // The count of source objects: the path's geometry is complete. In a spline edge the same
        // group counts its fit points, so a spline runs on to the next edge or path.
        if (code == 97 && !(!h.polyline && h.edgeType == 4)) {
            EndHatchPath();
            return;
        }
        if (h.polyline) {
            switch (code) {
                case 72: e.Integer(code, value, at, n); break;  // bulges are not drawn
                case 73:
                    if (e.Integer(code, value, at, n)) h.closed = n != 0;
                    break;
                case 93: e.Integer(code, value, at, n); break;
                case 10: h.vertices.push_back({Real(value), 0.0}); break;
                case 20:
                    if (!h.vertices.empty()) h.vertices.back().y = Real(value);
                    break;
                default: break;
            }
            return;
        }
        switch (code) {
            case 93: e.Integer(code, value, at, n); break;
            case 72:
                EndHatchEdge();
                if (e.Integer(code, value, at, n)) h.StartEdge(n);
                break;
            case 10: h.eHas10 = true; h.ex = Real(value); break;
            case 20: h.ey = Real(value); break;
            case 11: h.eHas11 = true; h.ex2 = Real(value); break;
            case 21: h.ey2 = Real(value); break;
            case 40: h.eHas40 = true; h.radius = Real(value); break;
            case 50: h.a1 = Real(value); break;
            case 51: h.a2 = Real(value); break;
            case 73:
                if (e.Integer(code, value, at, n)) h.counterClockwise = n != 0;
                break;
            default: break;
        }
    }

    void EndHatchEdge() {
        HatchReader& h = hatch_;
        Drawing& out = *Target();
        const double sign = current_.Mirrored() ? -1.0 : 1.0;
        if (h.edgeType == 1 && h.eHas10 && h.eHas11) {
            out.lines.push_back({sign * h.ex, h.ey, sign * h.ex2, h.ey2, h.pathEntity});
        } else if (h.edgeType == 2 && h.eHas10 && h.eHas40) {
            // A clockwise edge is written with its angles taken from 360: the same arc counter-
            // clockwise runs from 360 - end to 360 - start.
            const double from = h.counterClockwise ? h.a1 : 360.0 - h.a2;
            const double to = h.counterClockwise ? h.a2 : 360.0 - h.a1;
            const bool mirrored = current_.Mirrored();
            out.arcs.push_back({sign * h.ex, h.ey, h.radius, DXFAngleToBearing(mirrored ? 180.0 - to : from),
                                DXFAngleToBearing(mirrored ? 180.0 - from : to)});
        }
        h.edgeType = 0;  // elliptic and spline edges are not drawn
    }

    void EndHatchPath() {
        HatchReader& h = hatch_;
        if (!h.inPath) return;
        h.inPath = false;
        if (!h.polyline) {
            EndHatchEdge();
            return;
        }
        if (current_.Mirrored())
            for (auto& p : h.vertices) p.x = -p.x;
        // Writers often repeat the first vertex at the end of a closed path: no closing segment of
        // zero length then.
        const bool repeated = h.vertices.size() >= 2 && h.vertices.front().x == h.vertices.back().x &&
                              h.vertices.front().y == h.vertices.back().y;
        AppendSegments(Target()->lines, h.vertices, h.closed && !repeated, h.pathEntity);
        h.vertices.clear();
    }

    // False at the end-of-file marker.
    bool StartEntity(std::string_view name, std::size_t at) {
        Finish();
        current_.Reset(Kind::None, at);
        if (name == "EOF") {
            EndPolyline();
            return false;
        }
        if (name == "SECTION") {
            EndPolyline();
            expectSectionName_ = true;
            return true;
        }
        if (name == "ENDSEC") {
            EndPolyline();
            section_.clear();
            inBlocks_ = false;
            block_ = nullptr;
            return true;
        }
        if (name == "SEQEND") {
            EndPolyline();
            return true;
        }
        if (name == "VERTEX" && polylineOpen_) {
            current_.kind = Kind::Vertex;
            return true;
        }
        EndPolyline();  // a polyline whose SEQEND is missing ends at the next entity
        if (inBlocks_) {
            if (name == "BLOCK") {
                current_.kind = Kind::Block;
                return true;
            }
            if (name == "ENDBLK") {
                block_ = nullptr;
                return true;
            }
            // Entities between the blocks belong to none.
            current_.kind = block_ ? KindOf(name) : Kind::Other;
        } else {
            current_.kind = SkippedSection(section_) ? Kind::Other : KindOf(name);
        }
        if (current_.kind == Kind::Hatch) {
            hatch_.Reset();
            hatchLines_ = Target()->lines.size();
            hatchArcs_ = Target()->arcs.size();
        }
        if (current_.kind == Kind::LwPolyline) vertices_.clear();
        return true;
    }

    void Finish() {
        Entity& e = current_;
        if (e.kind == Kind::None || e.kind == Kind::Other) return;
        Drawing& out = *Target();
        if (e.kind == Kind::Hatch) {
            EndHatchPath();
            if (!e.fault.empty()) {
                // Paths read before the fault are dropped with the rest of the entity.
                out.lines.resize(hatchLines_);
                out.arcs.resize(hatchArcs_);
            }
        }
        if (!e.fault.empty()) {
            // A polyline whose header is refused takes no vertices either.
            Problem("line " + std::to_string(e.line) + ": " + KindName(e.kind) + " left out: " + e.fault);
            e.kind = Kind::None;
            return;
        }
        const double sign = e.Mirrored() ? -1.0 : 1.0;
        switch (e.kind) {
            case Kind::Point:
                if (e.has10) out.points.push_back({e.x, e.y});
                break;
            case Kind::Line:
                if (e.has10 && e.has11) out.lines.push_back({e.x, e.y, e.x2, e.y2, out.entities++});
                break;
            case Kind::Circle:
                if (e.has10 && e.has40) out.circles.push_back({sign * e.x, e.y, e.g40});
                break;
            case Kind::Arc:
                if (e.has10 && e.has40) {
                    // Seen from below the sweep runs the other way: mirror the angles about north.
                    const double a1 = e.Mirrored() ? 180.0 - e.g51 : e.g50;
                    const double a2 = e.Mirrored() ? 180.0 - e.g50 : e.g51;
                    out.arcs.push_back({sign * e.x, e.y, e.g40, DXFAngleToBearing(a1), DXFAngleToBearing(a2)});
                }
                break;
            case Kind::Text: {
                dxftext_struct t;
                t.x = e.x;
                t.y = e.y;
                t.ClearAlignPoint();
                if (e.has11) t.align_x = e.x2;
                if (e.has21) t.align_y = e.y2;
                t.SetDefaultAlignPoint();
                t.rotation = e.g50;
                t.height = e.g40;
                t.h_justify = e.h;
                t.v_justify = e.v;
                t.text = std::move(e.text);
                out.texts.push_back(std::move(t));
                break;
            }
            case Kind::LwPolyline:
                if (e.Mirrored())
                    for (auto& p : vertices_) p.x = -p.x;
                AppendSegments(out.lines, vertices_, (e.flags & 1) != 0, out.entities++);
                vertices_.clear();
                break;
            case Kind::PolylineHeader:
                polylineOpen_ = true;
                polylineClosed_ = (e.flags & 1) != 0;
                polylineVertices_.clear();
                break;
            case Kind::Vertex:
                // Spline frame control points and the face records of a polyface mesh are no
                // vertices of the outline.
                if (e.has10 && (e.flags & 16) == 0 && !((e.flags & 128) && !(e.flags & 64)))
                    polylineVertices_.push_back({e.x, e.y});
                break;
            case Kind::Insert:
                if (!e.name.empty()) {
                    InsertRef r;
                    r.name = Utils::UpperAscii(e.name);  // block names are the same in any case
                    r.x = e.x;
                    r.y = e.y;
                    r.scaleX = e.g41;
                    r.scaleY = e.g42;
                    r.rotation = e.g50;
                    r.columns = e.flags;
                    r.rows = e.g71;
                    r.columnSpacing = e.g44;
                    r.rowSpacing = e.g45;
                    r.mirrored = e.Mirrored();
                    r.line = e.line;
                    out.inserts.push_back(std::move(r));
                }
                break;
            case Kind::Block:
                blocks_.emplace_back();
                block_ = &blocks_.back();
                block_->name = Utils::UpperAscii(e.name);
                block_->baseX = e.x;
                block_->baseY = e.y;
                break;
            default: break;
        }
        e.kind = Kind::None;
    }

    void EndPolyline() {
        if (!polylineOpen_) return;
        polylineOpen_ = false;
        Drawing& out = *Target();
        AppendSegments(out.lines, polylineVertices_, polylineClosed_, out.entities++);
        polylineVertices_.clear();
    }

    // --- Block references ---

    static Affine Placement(const InsertRef& r, const Block& b, int column, int row) {
        const double t = r.rotation * DEG_TO_RAD;
        const double cs = std::cos(t), sn = std::sin(t);
        // In the block's turned frame: scaled about the base point, then moved to its cell of the array.
        const double qx = -r.scaleX * b.baseX + column * r.columnSpacing;
        const double qy = -r.scaleY * b.baseY + row * r.rowSpacing;
        Affine m{cs * r.scaleX, -sn * r.scaleY, sn * r.scaleX, cs * r.scaleY, r.x + cs * qx - sn * qy, r.y + sn * qx + cs * qy};
        if (r.mirrored) {
            m.a = -m.a;
            m.b = -m.b;
            m.tx = -m.tx;
        }
        return m;
    }

    void PlaceBlocks() {
        if (model.inserts.empty()) return;
        for (Block& b : blocks_) blockIndex_.emplace(b.name, &b);
        const std::vector<InsertRef> inserts = std::move(model.inserts);
        Place(inserts, Affine{}, 0);
    }

    void Place(const std::vector<InsertRef>& inserts, const Affine& outer, int depth) {
        for (const InsertRef& r : inserts) {
            if (budgetSpent_) return;
            const auto found = blockIndex_.find(r.name);
            if (found == blockIndex_.end()) {
                Problem("line " + std::to_string(r.line) + ": INSERT left out: the drawing defines no block \"" + r.name + "\"");
                continue;
            }
            Block& b = *found->second;
            if (b.placing || depth >= MAX_BLOCK_DEPTH) {
                Problem("line " + std::to_string(r.line) + ": INSERT left out: the block \"" + r.name + "\" " +
                        (b.placing ? std::string("is inserted inside itself")
                                   : "lies more than " + std::to_string(MAX_BLOCK_DEPTH) + " blocks deep"));
                continue;
            }
            // An array of 0 or fewer columns or rows is drawn once, as a plain reference.
            const int columns = std::max(r.columns, 1), rows = std::max(r.rows, 1);
            b.placing = true;
            for (int row = 0; row < rows && !budgetSpent_; ++row)
                for (int column = 0; column < columns && !budgetSpent_; ++column) {
                    const Affine m = outer.After(Placement(r, b, column, row));
                    Copy(b.content, m);
                    Place(b.content.inserts, m, depth + 1);
                }
            b.placing = false;
        }
    }

    bool Spend(std::size_t records) {
        if (budgetSpent_) return false;
        inserted_ += records;
        if (inserted_ <= limit_) return true;
        budgetSpent_ = true;
        Problem("the drawing's block references add more than " + std::to_string(limit_) +
                " entities; the references beyond are left out");
        return false;
    }

    void Copy(const Drawing& in, const Affine& m) {
        const std::size_t records = in.points.size() + in.lines.size() + in.circles.size() + in.arcs.size() + in.texts.size();
        // Each placement counts too, so that an array of empty blocks cannot run for ever.
        if (!Spend(records + 1) || records == 0) return;
        Drawing& out = model;
        for (dxfpoint_struct p : in.points) {
            m.Apply(p.x, p.y);
            out.points.push_back(p);
        }
        std::uint32_t lastEntity = 0, entity = 0;
        for (std::size_t i = 0; i < in.lines.size(); ++i) {
            dxfline_struct l = in.lines[i];
            if (i == 0 || l.entity != lastEntity) entity = out.entities++;
            lastEntity = l.entity;
            m.Apply(l.x1, l.y1);
            m.Apply(l.x2, l.y2);
            l.entity = entity;
            out.lines.push_back(l);
        }
        const double scale = m.Scale(), turn = m.Turn();
        const bool mirrored = m.Det() < 0.0;
        for (dxfcircle_struct c : in.circles) {
            m.Apply(c.x, c.y);
            c.radius *= scale;
            out.circles.push_back(c);
        }
        for (dxfarc_struct a : in.arcs) {
            m.Apply(a.x, a.y);
            a.radius *= scale;
            // Bearings turn against the drawing's angles; a mirror also reverses the sweep.
            const double s = a.start_angle, e = a.end_angle;
            a.start_angle = mirrored ? PI - turn - e : s - turn;
            a.end_angle = mirrored ? PI - turn - s : e - turn;
            out.arcs.push_back(a);
        }
        for (const dxftext_struct& t : in.texts) {
            dxftext_struct n = t;
            m.Apply(n.x, n.y);
            m.Apply(n.align_x, n.align_y);
            n.height *= scale;
            n.rotation = (mirrored ? -t.rotation : t.rotation) + turn * RAD_TO_DEG;
            out.texts.push_back(std::move(n));
        }
    }

    std::vector<std::string>& errors_;
    const std::size_t limit_;
    std::size_t dropped_ = 0;
    Entity current_;
    HatchReader hatch_;
    std::size_t hatchLines_ = 0, hatchArcs_ = 0;
    std::vector<dxfpoint_struct> vertices_;  // LWPOLYLINE, each group 10 starting a vertex
    std::string section_;
    bool expectSectionName_ = false;
    bool inBlocks_ = false;
    bool polylineOpen_ = false;
    bool polylineClosed_ = false;
    std::vector<dxfpoint_struct> polylineVertices_;
    std::deque<Block> blocks_;
    Block* block_ = nullptr;  // the block being defined
    std::unordered_map<std::string, Block*> blockIndex_;
    std::size_t inserted_ = 0;
    bool budgetSpent_ = false;
};

template <typename T>
void AppendAll(std::vector<T>& to, std::vector<T>& from) {
    if (to.empty())
        to.swap(from);
    else
        to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

bool DXFFileReader::Read(const std::string& fileName) {
    lastError_.clear();
    entityErrors_.clear();
    stopped_ = false;
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        lastError_ = "unable to open DXF file: " + fileName;
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    LineSource source(file);
    if (source.Start().substr(0, BINARY_SENTINEL.size()) == BINARY_SENTINEL) {
        lastError_ = "binary DXF files are not supported; save the drawing as ASCII DXF: " + fileName;
        return false;
    }
    Parser parser(entityErrors_, MaxInsertedRecords);
    if (!parser.Run(source, size > 0 ? static_cast<std::size_t>(size) : 0, Progress)) {
        stopped_ = true;
        entityErrors_.clear();
        return false;
    }
    if (source.Failed()) {
        lastError_ = "unable to read DXF file: " + fileName;
        entityErrors_.clear();
        return false;
    }
    for (auto& message : entityErrors_) message = fileName + ", " + message;
    // Outlines of a second read keep apart from those of the first.
    if (!Lines.empty()) {
        const std::uint32_t base = Lines.back().entity + 1;
        for (auto& l : parser.model.lines) l.entity += base;
    }
    AppendAll(Points, parser.model.points);
    AppendAll(Lines, parser.model.lines);
    AppendAll(Circles, parser.model.circles);
    AppendAll(Arcs, parser.model.arcs);
    AppendAll(Texts, parser.model.texts);
    return true;
}

}  // namespace App
