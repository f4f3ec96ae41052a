#pragma once
// Shapefile sets made with shapelib itself, and the command-line oracles.
#include "app/Definitions.h"

#include <optional>
#include <string>
#include <vector>

namespace ShapeFixtures {

// Extents that let every shape through.
inline const extents_struct NO_LIMIT;

struct Vertex {
    double x, y, z, m;
};

// parts empty and vertices empty: a null shape.
struct Shape {
    std::vector<int> parts;
    std::vector<Vertex> vertices;
};

// Writes base.shp/.shx of the shape type and, when withDbf, base.dbf with a text field "NAME"
// (record i holds "rec<i>") and a real field "VALUE" (record i holds i + 0.5).
void WriteSet(const std::string& base, int shapeType, const std::vector<Shape>& shapes, bool withDbf = true);

// The names in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder);

// Standard output of a command, or nothing when it could not be run or failed.
std::optional<std::string> RunCommand(const std::string& command);
bool HasTool(const char* name);

}  // namespace ShapeFixtures
