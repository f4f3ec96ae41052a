#pragma once
// The ".prj" name tables, generated at build time from the data files in shapefiles/data: the names
// of projection methods and of their parameters, normalised as the reader compares them ("_" as a
// blank, lower case), in table order, with the dialect that uses them, and the unit each parameter's
// value is in.
#include <cstdint>
#include <span>
#include <string_view>

namespace App::Shapefiles {

struct PrjMethodName {
    std::int32_t method_code;
    std::string_view name;
    std::string_view source;  // the dialect whose texts use the name ("ESRI", "GDAL"); empty: the reader's own
};

struct PrjParameterName {
    std::int32_t method_code;
    std::string_view name;
    std::int32_t parameter_code;
    std::string_view source;
};

struct PrjParameterUnit {
    std::int32_t parameter_code;
    std::int32_t unit_code;
};

extern const std::span<const PrjMethodName> PrjMethodNames;
extern const std::span<const PrjParameterName> PrjParameterNames;
extern const std::span<const PrjParameterUnit> PrjParameterUnits;

}  // namespace App::Shapefiles
