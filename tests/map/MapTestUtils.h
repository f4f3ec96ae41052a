#pragma once
// Small builders the map tests share: DXF text from (group, value) pairs.
#include <initializer_list>
#include <string>
#include <utility>

namespace MapTest {

// One "code\nvalue\n" pair per item, with CR LF line ends when asked.
inline std::string Dxf(std::initializer_list<std::pair<int, std::string>> pairs, bool crlf = false) {
    const char* eol = crlf ? "\r\n" : "\n";
    std::string s;
    for (const auto& [code, value] : pairs) s += std::to_string(code) + eol + value + eol;
    return s;
}

}  // namespace MapTest

#include <shapefil.h>

#include <vector>

namespace MapTest {

struct Shape {
    std::vector<int> parts;  // empty: one part
    std::vector<double> x, y, m;
};

// A shapefile set (.shp, .shx, .dbf with one ID field) of the given type, one record per shape.
inline void WriteShapefile(const std::string& path, int type, const std::vector<Shape>& shapes) {
    SHPHandle shp = SHPCreate(path.c_str(), type);
    std::string base = path.substr(0, path.size() - 4);
    DBFHandle dbf = DBFCreate((base + ".dbf").c_str());
    DBFAddField(dbf, "ID", FTInteger, 9, 0);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Shape& s = shapes[i];
        std::vector<int> parts = s.parts.empty() ? std::vector<int>{0} : s.parts;
        std::vector<int> types(parts.size(), SHPP_RING);
        SHPObject* o = SHPCreateObject(type, -1, static_cast<int>(parts.size()), parts.data(), types.data(),
                                       static_cast<int>(s.x.size()), s.x.data(), s.y.data(), nullptr,
                                       s.m.empty() ? nullptr : s.m.data());
        SHPWriteObject(shp, -1, o);
        SHPDestroyObject(o);
        DBFWriteIntegerAttribute(dbf, static_cast<int>(i), 0, static_cast<int>(i));
    }
    SHPClose(shp);
    DBFClose(dbf);
}

// A square ring from (x0, y0) of side s, clockwise (an outer ring) or not (a hole), closed.
inline void AddSquare(Shape& shape, double x0, double y0, double s, bool clockwise) {
    shape.parts.push_back(static_cast<int>(shape.x.size()));
    const double cx[] = {x0, x0, x0 + s, x0 + s, x0};
    const double cy[] = {y0, y0 + s, y0 + s, y0, y0};
    for (int i = 0; i < 5; ++i) {
        const int k = clockwise ? i : 4 - i;
        shape.x.push_back(cx[k]);
        shape.y.push_back(cy[k]);
    }
}

}  // namespace MapTest
