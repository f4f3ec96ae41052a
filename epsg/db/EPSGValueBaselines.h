#pragma once
// The value baseline: for chosen fields of the EPSG dataset tables, the value before and after each
// change between two neighbouring releases of the release list (EPSGVersions). Generated at build
// time from epsg/db/seed/value_baselines.tsv; the program carries no values yet, so the table is
// empty until that file is filled from the dataset's releases.
#include <span>
#include <string_view>

namespace Domain::EPSG {

struct ValueBaseline {
    std::string_view table_name;  // an epsg_ table, "epsg_datum"
    std::string_view field_name;  // a column of that table, "origin_description"
    int object_code;              // the table's first key; the method code for epsg_coordoperationparamusage
    int method_code;              // epsg_coordoperationparamvalue only, else 0
    int parameter_code;           // epsg_coordoperationparamvalue only, else 0
    std::string_view version_number;
    std::string_view value;       // as text; empty where the field had no value in that release
};

// Rows 2k and 2k+1 are one change: the same key, the earlier and the directly following release.
std::span<const ValueBaseline> ValueBaselines();

}  // namespace Domain::EPSG
