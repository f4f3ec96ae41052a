#pragma once
// The built-in rows with which a user or working EPSG database is seeded. The rows are generated at
// build time from the data files in epsg/db/seed (tools/make-epsg-tables.py) into constant arrays:
// plain values and UTF-8 texts, nothing built at start-up. Empty texts stand for empty values, never
// for NULL.
#include <span>
#include <string_view>

namespace Domain::EPSG {

// The record columns that the seeded tables share.
struct SeedRecordMeta {
    std::string_view data_source;
    std::string_view revision_date;  // YYYY-MM-DD
    std::string_view change_id;      // empty, or change ids yyyy.nnn separated by blanks
    int deprecated;
};

struct CoordAxisSeed {
    int coord_axis_code;
    int coord_sys_code;
    int coord_axis_name_code;
    std::string_view coord_axis_orientation;
    std::string_view coord_axis_abbreviation;
    int uom_code;  // 0: the axis has no unit
    int coord_axis_order;
};

struct CoordAxisNameSeed {
    int coord_axis_name_code;
    std::string_view coord_axis_name;
    std::string_view description;
    std::string_view remarks;
    std::string_view information_source;
    SeedRecordMeta meta;
};

struct CoordOpMethodSeed {
    int coord_op_method_code;
    std::string_view coord_op_method_name;
    int reverse_op;
    std::string_view formula;
    std::string_view example;
    std::string_view remarks;
    std::string_view information_source;
    SeedRecordMeta meta;
};

struct CoordOpParmSeed {
    int parameter_code;
    std::string_view parameter_name;
    std::string_view description;
    std::string_view information_source;
    SeedRecordMeta meta;
};

struct CoordSysSeed {
    int coord_sys_code;
    std::string_view coord_sys_name;
    std::string_view coord_sys_type;
    int dimension;
    std::string_view remarks;
    std::string_view information_source;
    SeedRecordMeta meta;
};

struct UOMSeed {
    int uom_code;
    std::string_view unit_of_meas_name;
    std::string_view unit_of_meas_type;
    int target_uom_code;
    double factor_b;
    double factor_c;
    std::string_view remarks;
    std::string_view information_source;
    SeedRecordMeta meta;
};

// One parameter of a seeded method; the rows of a method stand together, in sort order.
struct ParamUsageSeed {
    int coord_op_method_code;
    int parameter_code;
    int sort_order;
    std::string_view param_sign_reversal;  // "Yes" or "No"
};

// Each table in ascending code (axes in ascending axis code); every parameter once.
std::span<const CoordAxisSeed> SeedCoordinateAxes();
std::span<const CoordAxisNameSeed> SeedCoordinateAxisNames();
std::span<const CoordOpMethodSeed> SeedOperationMethods();
std::span<const CoordOpParmSeed> SeedOperationParameters();
std::span<const CoordSysSeed> SeedCoordinateSystems();
std::span<const UOMSeed> SeedUnitsOfMeasure();
// By method in ascending code, then in sort order. A seeded method without a row here takes no
// parameter.
std::span<const ParamUsageSeed> SeedParameterUsages();

}  // namespace Domain::EPSG
