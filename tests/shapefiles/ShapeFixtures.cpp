/*
 * Builds shapefile sets by calling shapelib directly and runs shell commands for the tests.
 * WriteSet writes the shapes first and the table after them, matching the two by record index.
 * HasTool goes through RunCommand, which turns a non-zero exit code into an empty result.
 */
#include "ShapeFixtures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <shapefil.h>

#include "support/ChildProcess.h"

namespace ShapeFixtures {

void WriteSet(const std::string& base, int shapeType, const std::vector<Shape>& shapes, bool withDbf)
{
    SHPHandle shp = SHPCreate(base.c_str(), shapeType);
    if (!shp)
        throw std::runtime_error("cannot create " + base);
    for (const Shape& s : shapes) {
        std::vector<double> x, y, z, m;
        for (const Vertex& v : s.vertices) {
            x.push_back(v.x);
            y.push_back(v.y);
            z.push_back(v.z);
            m.push_back(v.m);
        }
        // A shape without vertices is written as a null object whatever shapeType is, and its
        // parts are ignored.
        SHPObject* obj = s.vertices.empty()
                             ? SHPCreateObject(SHPT_NULL, -1, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr)
                             : SHPCreateObject(shapeType, -1, static_cast<int>(s.parts.size()),
                                               s.parts.empty() ? nullptr : s.parts.data(), nullptr,
                                               static_cast<int>(x.size()), x.data(), y.data(), z.data(), m.data());
        // The index -1 appends, so record i is shape i and lines up with table row i.
        SHPWriteObject(shp, -1, obj);
        SHPDestroyObject(obj);
    }
    SHPClose(shp);
    if (!withDbf)
        return;
    DBFHandle dbf = DBFCreate((base + ".dbf").c_str());
    DBFAddField(dbf, "NAME", FTString, 10, 0);
    DBFAddField(dbf, "VALUE", FTDouble, 10, 2);
    for (size_t i = 0; i < shapes.size(); ++i) {
        const int r = static_cast<int>(i);
        DBFWriteStringAttribute(dbf, r, 0, ("rec" + std::to_string(i)).c_str());
        // With two decimals, record 3 is stored as 3.50.
        DBFWriteDoubleAttribute(dbf, r, 1, r + 0.5);
    }
    DBFClose(dbf);
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so callers can compare whole lists only after this
    // sort.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> RunCommand(const std::string& command)
{
    TestSupport::CommandResult result = TestSupport::RunCommand(command);
    if (result.exitCode != 0)
        return std::nullopt;
    return std::move(result.output);
}

bool HasTool(const char* name)
{
    // The output is discarded, so a success carries an empty string; has_value still tells it from
    // a failure.
    return RunCommand(std::string("command -v ") + name + " >/dev/null 2>&1").has_value();
}

}  // namespace ShapeFixtures
