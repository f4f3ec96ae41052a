#include "dxf/DXFFileReader.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <string_view>

#include "app/StringUtils.h"

namespace App {

namespace {

constexpr std::string_view BINARY_SENTINEL{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// Lines of a text held whole, ending in LF, CR LF or CR; any length.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        const std::size_t start = pos_;
        std::size_t end = text_.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            line = text_.substr(start);
            pos_ = text_.size();
            return true;
        }
        line = text_.substr(start, end - start);
        pos_ = end + 1;
        if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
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
    std::from_chars(value.data(), value.data() + value.size(), v);
    return v;
}

int Integer(std::string_view value) { return static_cast<int>(Real(value)); }

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t extra = 0;
        if (c < 0x80) extra = 0;
        else if (c >= 0xC2 && c <= 0xDF) extra = 1;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3;
        else return false;
        if (s.size() - i < extra + 1) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The text of a TEXT entity as UTF-8: drawings from 2007 on are UTF-8, older ones 8-bit text
// (taken as Latin-1); both may carry "\U+XXXX" escapes and the "%%" control codes.
std::string DecodeText(std::string_view raw) {
    std::string in;
    if (IsValidUtf8(raw)) {
        in.assign(raw);
    } else {
        for (char ch : raw) AppendUtf8(in, static_cast<unsigned char>(ch));
    }
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 6 < in.size() && (in[i + 1] == 'U' || in[i + 1] == 'u') && in[i + 2] == '+') {
            std::uint32_t cp = 0;
            const auto r = std::from_chars(in.data() + i + 3, in.data() + i + 7, cp, 16);
            if (r.ec == std::errc() && r.ptr == in.data() + i + 7) {
                AppendUtf8(out, cp);
                i += 6;
                continue;
            }
        }
        if (in[i] == '%' && i + 2 < in.size() && in[i + 1] == '%') {
            const char c = static_cast<char>(in[i + 2] | 0x20);
            if (c == 'd') { AppendUtf8(out, 0xB0); i += 2; continue; }
            if (c == 'p') { AppendUtf8(out, 0xB1); i += 2; continue; }
            if (c == 'c') { AppendUtf8(out, 0x2300); i += 2; continue; }
            if (in[i + 2] == '%') { out += '%'; i += 2; continue; }
            if (c == 'u' || c == 'o') { i += 2; continue; }  // underline and overline toggles
        }
        out += in[i];
    }
    return out;
}

enum class Kind { None, Other, Point, Line, Circle, Arc, Text, LwPolyline, PolylineHeader, Vertex };

Kind KindOf(std::string_view name) {
    if (name == "POINT") return Kind::Point;
    if (name == "LINE") return Kind::Line;
    if (name == "CIRCLE") return Kind::Circle;
    if (name == "ARC") return Kind::Arc;
    if (name == "TEXT") return Kind::Text;
    if (name == "LWPOLYLINE") return Kind::LwPolyline;
    if (name == "POLYLINE") return Kind::PolylineHeader;
    return Kind::Other;
}

// The groups of one entity, fresh for every entity.
struct Entity {
    Kind kind = Kind::None;
    double x = 0.0, y = 0.0, x2 = 0.0, y2 = 0.0;
    double g40 = 0.0, g50 = 0.0, g51 = 0.0;
    bool has10 = false, has11 = false, has21 = false, has40 = false;
    int flags = 0, h = 0, v = 0;
    double extrusionZ = 1.0;
    std::string text;
    std::vector<dxfpoint_struct> vertices;  // LWPOLYLINE, each group 10 starting a vertex

    void Take(int code, std::string_view value, std::string_view rawValue) {
        switch (code) {
            case 10:
                has10 = true;
                x = Real(value);
                if (kind == Kind::LwPolyline) vertices.push_back({x, 0.0});
                break;
            case 20:
                y = Real(value);
                if (kind == Kind::LwPolyline && !vertices.empty()) vertices.back().y = y;
                break;
            case 11: has11 = true; x2 = Real(value); break;
            case 21: has21 = true; y2 = Real(value); break;
            case 40: has40 = true; g40 = Real(value); break;  // a width in a polyline: unused there
            case 50: g50 = Real(value); break;
            case 51: g51 = Real(value); break;
            case 70: flags = Integer(value); break;
            case 72: h = Integer(value); break;
            case 73: v = Integer(value); break;
            case 230: extrusionZ = Real(value); break;
            case 1: text = DecodeText(rawValue); break;
            default: break;
        }
    }
    // Planar entities drawn from below (extrusion 0,0,-1) have their x mirrored in world space.
    bool Mirrored() const { return extrusionZ < 0.0; }
};

void AppendSegments(std::vector<dxfline_struct>& lines, const std::vector<dxfpoint_struct>& v, bool closed) {
    for (std::size_t i = 1; i < v.size(); ++i) lines.push_back({v[i - 1].x, v[i - 1].y, v[i].x, v[i].y});
    if (closed && v.size() >= 2) lines.push_back({v.back().x, v.back().y, v.front().x, v.front().y});
}

bool SkippedSection(std::string_view section) {
    // Block definitions are drawn only where an INSERT places them; the other sections hold no
    // model-space geometry.
    return section == "BLOCKS" || section == "TABLES" || section == "OBJECTS" || section == "HEADER" ||
           section == "CLASSES";
}

class Parser {
public:
    explicit Parser(DXFFileReader& out) : out_(out) {}

    void Run(std::string_view text) {
        LineCursor cursor(text);
        std::string_view codeLine, valueLine;
        while (cursor.Next(codeLine)) {
            if (!cursor.Next(valueLine)) break;  // an incomplete pair is not read
            const int code = GroupCode(codeLine);
            const std::string_view value = TrimView(valueLine);
            if (code == 0) {
                const std::string name = Utils::UpperAscii(value);
                if (!StartEntity(name)) return;
            } else if (expectSectionName_ && code == 2) {
                section_ = Utils::UpperAscii(value);
                expectSectionName_ = false;
            } else {
                std::string_view raw = valueLine;
                while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) raw.remove_suffix(1);
                current_.Take(code, value, code == 1 ? raw : value);
            }
        }
        Finish();
        EndPolyline();
    }

private:
    // False at the end-of-file marker.
    bool StartEntity(const std::string& name) {
        Finish();
        current_ = Entity{};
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
        current_.kind = SkippedSection(section_) ? Kind::Other : KindOf(name);
        return true;
    }

    void Finish() {
        const Entity& e = current_;
        const double sign = e.Mirrored() ? -1.0 : 1.0;
        switch (e.kind) {
            case Kind::Point:
                if (e.has10) out_.Points.push_back({e.x, e.y});
                break;
            case Kind::Line:
                if (e.has10 && e.has11) out_.Lines.push_back({e.x, e.y, e.x2, e.y2});
                break;
            case Kind::Circle:
                if (e.has10 && e.has40) out_.Circles.push_back({sign * e.x, e.y, e.g40});
                break;
            case Kind::Arc:
                if (e.has10 && e.has40) {
                    // Seen from below the sweep runs the other way: mirror the angles about north.
                    const double a1 = e.Mirrored() ? 180.0 - e.g51 : e.g50;
                    const double a2 = e.Mirrored() ? 180.0 - e.g50 : e.g51;
                    out_.Arcs.push_back({sign * e.x, e.y, e.g40, DXFAngleToBearing(a1), DXFAngleToBearing(a2)});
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
                t.text = e.text;
                out_.Texts.push_back(std::move(t));
                break;
            }
            case Kind::LwPolyline: {
                std::vector<dxfpoint_struct> v = e.vertices;
                if (e.Mirrored())
                    for (auto& p : v) p.x = -p.x;
                AppendSegments(out_.Lines, v, (e.flags & 1) != 0);
                break;
            }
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
            default: break;
        }
        current_.kind = Kind::None;
    }

    void EndPolyline() {
        if (!polylineOpen_) return;
        AppendSegments(out_.Lines, polylineVertices_, polylineClosed_);
        polylineOpen_ = false;
        polylineVertices_.clear();
    }

    DXFFileReader& out_;
    Entity current_;
    std::string section_;
    bool expectSectionName_ = false;
    bool polylineOpen_ = false;
    bool polylineClosed_ = false;
    std::vector<dxfpoint_struct> polylineVertices_;
};

}  // namespace

bool DXFFileReader::Read(const std::string& fileName) {
    lastError_.clear();
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        lastError_ = "unable to open DXF file: " + fileName;
        return false;
    }
    std::string text;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size));
        file.read(text.data(), size);
        text.resize(static_cast<std::size_t>(file.gcount()));
    }
    if (file.bad()) {
        lastError_ = "unable to read DXF file: " + fileName;
        return false;
    }
    if (std::string_view(text).substr(0, BINARY_SENTINEL.size()) == BINARY_SENTINEL) {
        lastError_ = "binary DXF files are not supported; save the drawing as ASCII DXF: " + fileName;
        return false;
    }
    Parser(*this).Run(text);
    return true;
}

}  // namespace App
