/*
 * Builds the reference EPSG database from one of two sources: a PROJ database, whose rows are
 * copied into the program's own schema, or an EPSG release zip, whose table and data scripts are
 * run under an SQLite authorizer. Build chooses by whether the source is a zip, works on a
 * temporary file, checks the result and then commits it under the target name. Helpers report
 * failure by throwing, and Build turns that into its error text. In the PROJ path the temporary
 * tables come first, the copies read them, and the prunes follow the copies.
 */
#include "epsg/db/ReferenceDBBuilder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

#include "app/AtomicFileWriter.h"
#include "app/ZipArchive.h"
#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGPopulator.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/db/EPSGSchema.h"

namespace fs = std::filesystem;

namespace Domain::EPSG {

// The path goes in twice, as the place that was searched and as the argument of the build tool, so
// the advice holds the whole command.
std::string MissingReferenceDBAdvice(const std::string& path) {
    return "No reference EPSG database was found at " + path + "; build it with \"" + REFERENCE_DB_TOOL + " " + path +
           "\" (./run.sh does this when it is missing).";
}

namespace {

// Changes the ASCII letters A to Z only, by adding 32 ('A' is 65, 'a' is 97), so the result does
// not depend on the locale and the bytes of UTF-8 sequences stay as they are.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

// The size test must come first: with a text shorter than the ending the unsigned subtraction
// would wrap round, and compare throws when its start lies past the end.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Gives the whole member as one string or throws with the problem as its message. Opening, reading
// and finishing all report through problem, and the handle is closed before the throw, so these
// failures release it on the same line as success does.
std::string ReadMember(const std::string& zip, const std::string& member) {
    App::ArchiveHandle handle = nullptr;
    App::ArchiveMemberInfo info;
    std::string problem;
    std::string text;
    bool ok = App::OpenArchiveMember(zip, member, handle, info, &problem);
    if (ok) {
        // The declared size is only a hint for the allocation, with a negative one counted as 0;
        // the loop below reads whatever the member really holds.
        text.reserve(static_cast<std::size_t>(std::max<std::int64_t>(info.UncompressedSize, 0)));
        char buffer[1 << 16];
        int got = 0;
        while ((got = App::ReadArchiveMember(handle, buffer, sizeof buffer)) > 0) text.append(buffer, got);
        // The loop ends with 0 at the end of the member and with a negative code on an error. Only
        // the first case goes on to FinishArchiveMember, which gets the bytes read and the
        // declared size; an empty answer from it means success.
        problem = got < 0 ? App::MakeArchiveMemberSpec(zip, member) + ": " + App::ArchiveErrorText(got)
                          : App::FinishArchiveMember(handle, static_cast<std::int64_t>(text.size()),
                                                     info.UncompressedSize);
        ok = problem.empty();
    }
    App::CloseArchive(handle);
    if (!ok) throw std::runtime_error(problem);
    // A UTF-8 byte order mark is cut off, so the caller gets the text from its first real
    // character.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

// ---- From PROJ's database --------------------------------------------------------------------------

// Usage-derived columns the schema still keeps on datums, CRSs and operations: the object's first
// usage gives its extent and scope text. PROJ keeps no usage codes; its row order stands in.
constexpr const char* kFirstUsage =
    "create temp table first_usage as "
    "select u.object_table_name as t, u.object_code as c, min(u.rowid) as usage_row, u.extent_code as e, "
    "s.scope as scope from p.usage u join p.scope s on s.auth_name = u.scope_auth_name and s.code = u.scope_code "
    "where u.object_auth_name = 'EPSG' and u.extent_auth_name = 'EPSG' "
    "group by u.object_table_name, u.object_code";

// Holds a single row, the dataset's date d and version v. When the source lacks these keys the row
// is still there, with 1970-01-01 and an empty version, so the many "select d from meta" in the
// copies find a date.
constexpr const char* kMeta =
    "create temp table meta as select "
    "coalesce((select value from p.metadata where key = 'EPSG.DATE'), '1970-01-01') as d, "
    "coalesce((select value from p.metadata where key = 'EPSG.VERSION'), '') as v";

// Column lists shared by the copies of several source tables into one table.
#define DATUM_INSERT                                                                                          \
    "insert or ignore into epsg_datum (datum_code, datum_name, datum_type, origin_description, "              \
    "realization_epoch, ellipsoid_code, prime_meridian_code, area_of_use_code, datum_scope, remarks, "          \
    "information_source, data_source, revision_date, change_id, deprecated, conventional_rs_code, "            \
    "publication_date, frame_reference_epoch, realization_method_code, anchor_epoch) "
// The selects that follow this macro must give eighteen values in this order. The kind decides
// which are null: a geographic or vertical CRS has a datum, a projected one a base CRS and a
// conversion, a compound one its two component CRSs and no coordinate system. "or ignore" leaves a
// row that is already there untouched.
#define CRS_INSERT                                                                                            \
    "insert or ignore into epsg_coordinatereferencesystem (coord_ref_sys_code, coord_ref_sys_name, "           \
    "area_of_use_code, coord_ref_sys_kind, coord_sys_code, datum_code, base_crs_code, projection_conv_code, "   \
    "cmpd_horizcrs_code, cmpd_vertcrs_code, crs_scope, remarks, information_source, data_source, "              \
    "revision_date, change_id, deprecated, show_crs) "
// Twenty values in this order are expected from each select behind it. A conversion leaves source
// and target CRS null, because the projected CRS refers to the conversion instead; a concatenated
// operation leaves the method null, because its steps, stored in epsg_coordoperationpath, have
// their own.
#define OPERATION_INSERT                                                                                      \
    "insert or ignore into epsg_coordoperation (coord_op_code, coord_op_name, coord_op_type, source_crs_code, " \
    "target_crs_code, coord_tfm_version, coord_op_variant, area_of_use_code, coord_op_scope, "                 \
    "coord_op_accuracy, coord_op_method_code, uom_code_source_coord_diff, uom_code_target_coord_diff, "         \
    "remarks, information_source, data_source, revision_date, change_id, show_operation, deprecated) "

// Statements that copy whole tables; "d" is the dataset date, the revision date of every row.
const char* const kCopies[] = {
    "insert or ignore into epsg_unitofmeasure (uom_code, unit_of_meas_name, unit_of_meas_type, target_uom_code, "
    "factor_b, factor_c, remarks, information_source, data_source, revision_date, change_id, deprecated) "
    "select code, name, type, case type when 'length' then 9001 when 'angle' then "
    "case when conv_factor is null then 9102 else 9101 end when 'scale' then 9201 when 'time' then 1040 "
    "else code end, conv_factor, case when conv_factor is null then null else 1.0 end, null, null, 'EPSG', "
    "(select d from meta), null, deprecated from p.unit_of_measure where auth_name = 'EPSG'",

    "insert or ignore into epsg_ellipsoid (ellipsoid_code, ellipsoid_name, semi_major_axis, uom_code, "
    "inv_flattening, semi_minor_axis, ellipsoid_shape, remarks, information_source, data_source, revision_date, "
    "change_id, deprecated) "
    "select code, name, semi_major_axis, uom_code, nullif(inv_flattening, 0), "
    "case when inv_flattening = 0 then semi_major_axis else semi_minor_axis end, "
    "case when inv_flattening = 0 or semi_minor_axis = semi_major_axis then 0 else 1 end, description, null, "
    "'EPSG', (select d from meta), null, deprecated from p.ellipsoid where auth_name = 'EPSG' "
    "and uom_auth_name = 'EPSG'",

    "insert or ignore into epsg_primemeridian (prime_meridian_code, prime_meridian_name, greenwich_longitude, "
    "uom_code, remarks, information_source, data_source, revision_date, change_id, deprecated) "
    "select code, name, longitude, uom_code, null, null, 'EPSG', (select d from meta), null, deprecated "
    "from p.prime_meridian where auth_name = 'EPSG' and uom_auth_name = 'EPSG'",

    "insert or ignore into epsg_extent (extent_code, extent_name, extent_description, bbox_south_bound_lat, "
    "bbox_west_bound_lon, bbox_north_bound_lat, bbox_east_bound_lon, remarks, information_source, data_source, "
    "revision_date, change_id, deprecated) "
    "select code, name, description, south_lat, west_lon, north_lat, east_lon, null, null, 'EPSG', "
    "(select d from meta), null, deprecated from p.extent where auth_name = 'EPSG'",

    "insert or ignore into epsg_scope (scope_code, scope, remarks, information_source, data_source, revision_date, "
    "change_id, deprecated) "
    "select code, scope, null, null, 'EPSG', (select d from meta), null, deprecated from p.scope "
    "where auth_name = 'EPSG'",

    DATUM_INSERT
    "select g.code, g.name, case when g.ensemble_accuracy is not null then 'ensemble' "
    "when g.frame_reference_epoch is not null then 'dynamic geodetic' else 'geodetic' end, g.anchor, null, "
    "g.ellipsoid_code, g.prime_meridian_code, coalesce(u.e, 1262), coalesce(u.scope, ''), g.description, null, "
    "'EPSG', (select d from meta), null, g.deprecated, null, g.publication_date, g.frame_reference_epoch, null, null "
    "from p.geodetic_datum g left join first_usage u on u.t = 'geodetic_datum' and u.c = g.code "
    "where g.auth_name = 'EPSG' and g.ellipsoid_auth_name = 'EPSG' and g.prime_meridian_auth_name = 'EPSG'",

    DATUM_INSERT
    "select g.code, g.name, case when g.ensemble_accuracy is not null then 'ensemble' else 'vertical' end, "
    "g.anchor, null, null, null, coalesce(u.e, 1262), coalesce(u.scope, ''), g.description, null, 'EPSG', "
    "(select d from meta), null, g.deprecated, null, g.publication_date, g.frame_reference_epoch, null, null "
    "from p.vertical_datum g left join first_usage u on u.t = 'vertical_datum' and u.c = g.code "
    "where g.auth_name = 'EPSG'",

    "insert or ignore into epsg_datumensemblemember (datum_ensemble_code, datum_code, datum_sequence) "
    "select ensemble_code, member_code, sequence from p.geodetic_datum_ensemble_member "
    "where ensemble_auth_name = 'EPSG' and member_auth_name = 'EPSG' "
    "union all select ensemble_code, member_code, sequence from p.vertical_datum_ensemble_member "
    "where ensemble_auth_name = 'EPSG' and member_auth_name = 'EPSG'",

    // Reference systems of every kind the schema holds; those PROJ only knows as text are left out.
    CRS_INSERT
    "select c.code, c.name, u.e, c.type, c.coordinate_system_code, c.datum_code, null, null, null, null, u.scope, "
    "c.description, null, 'EPSG', (select d from meta), null, c.deprecated, 1 from p.geodetic_crs c "
    "left join first_usage u on u.t = 'geodetic_crs' and u.c = c.code where c.auth_name = 'EPSG' "
    "and c.text_definition is null and c.type in ('geographic 2D', 'geographic 3D', 'geocentric') "
    "and c.datum_auth_name = 'EPSG' and c.coordinate_system_auth_name = 'EPSG'",

    CRS_INSERT
    "select c.code, c.name, u.e, 'projected', c.coordinate_system_code, null, c.geodetic_crs_code, "
    "c.conversion_code, null, null, u.scope, c.description, null, 'EPSG', (select d from meta), null, "
    "c.deprecated, 1 from p.projected_crs c left join first_usage u on u.t = 'projected_crs' and u.c = c.code "
    "where c.auth_name = 'EPSG' and c.text_definition is null and c.geodetic_crs_auth_name = 'EPSG' "
    "and c.conversion_auth_name = 'EPSG' and c.coordinate_system_auth_name = 'EPSG'",

    CRS_INSERT
    "select c.code, c.name, u.e, 'vertical', c.coordinate_system_code, c.datum_code, null, null, null, null, "
    "u.scope, c.description, null, 'EPSG', (select d from meta), null, c.deprecated, 1 from p.vertical_crs c "
    "left join first_usage u on u.t = 'vertical_crs' and u.c = c.code where c.auth_name = 'EPSG' "
    "and c.datum_auth_name = 'EPSG' and c.coordinate_system_auth_name = 'EPSG'",

    CRS_INSERT
    "select c.code, c.name, u.e, 'compound', null, null, null, null, c.horiz_crs_code, c.vertical_crs_code, "
    "u.scope, c.description, null, 'EPSG', (select d from meta), null, c.deprecated, 1 from p.compound_crs c "
    "left join first_usage u on u.t = 'compound_crs' and u.c = c.code where c.auth_name = 'EPSG' "
    "and c.horiz_crs_auth_name = 'EPSG' and c.vertical_crs_auth_name = 'EPSG'",

    // Methods and parameters: rows the seeding gave keep their texts.
    "insert or ignore into epsg_coordoperationmethod (coord_op_method_code, coord_op_method_name, reverse_op, "
    "formula, example, remarks, information_source, data_source, revision_date, change_id, deprecated) "
    "select code, name, 1, null, null, null, null, 'EPSG', (select d from meta), null, 0 from ("
    "select code, name from p.conversion_method where auth_name = 'EPSG' "
    "union select code, name from p.coordinate_operation_method where auth_name = 'EPSG' "
    "union select method_code, method_name from p.grid_transformation where method_auth_name = 'EPSG' "
    "union select method_code, method_name from p.other_transformation where method_auth_name = 'EPSG')",

    "insert or ignore into epsg_coordoperationparam (parameter_code, parameter_name, description, "
    "information_source, data_source, revision_date, change_id, deprecated) "
    "select code, name, null, null, 'EPSG', (select d from meta), null, 0 from p.conversion_param "
    "where auth_name = 'EPSG'",

    "insert or ignore into epsg_coordoperationparam (parameter_code, parameter_name, description, "
    "information_source, data_source, revision_date, change_id, deprecated) "
    "select grid_param_code, grid_param_name, null, null, 'EPSG', (select d from meta), null, 0 "
    "from p.grid_transformation where grid_param_auth_name = 'EPSG' "
    "union select grid2_param_code, grid2_param_name, null, null, 'EPSG', (select d from meta), null, 0 "
    "from p.grid_transformation where grid2_param_auth_name = 'EPSG'",

    // Operations of every type.
    OPERATION_INSERT
    "select c.code, c.name, 'conversion', null, null, null, null, u.e, u.scope, null, c.method_code, null, null, "
    "c.description, null, 'EPSG', (select d from meta), null, 1, c.deprecated from p.conversion_table c "
    "left join first_usage u on u.t = 'conversion' and u.c = c.code "
    "where c.auth_name = 'EPSG' and c.method_auth_name = 'EPSG'",

    OPERATION_INSERT
    "select c.code, c.name, 'transformation', c.source_crs_code, c.target_crs_code, c.operation_version, null, "
    "u.e, u.scope, c.accuracy, c.method_code, null, null, c.description, null, 'EPSG', (select d from meta), "
    "null, 1, c.deprecated from p.helmert_transformation_table c "
    "left join first_usage u on u.t = 'helmert_transformation' and u.c = c.code "
    "where c.auth_name = 'EPSG' and c.method_auth_name = 'EPSG' and c.source_crs_auth_name = 'EPSG' "
    "and c.target_crs_auth_name = 'EPSG'",

    OPERATION_INSERT
    "select c.code, c.name, 'transformation', c.source_crs_code, c.target_crs_code, c.operation_version, null, "
    "u.e, u.scope, c.accuracy, c.method_code, null, null, c.description, null, 'EPSG', (select d from meta), "
    "null, 1, c.deprecated from p.grid_transformation c "
    "left join first_usage u on u.t = 'grid_transformation' and u.c = c.code "
    "where c.auth_name = 'EPSG' and c.method_auth_name = 'EPSG' and c.source_crs_auth_name = 'EPSG' "
    "and c.target_crs_auth_name = 'EPSG'",

    OPERATION_INSERT
    "select c.code, c.name, 'transformation', c.source_crs_code, c.target_crs_code, c.operation_version, null, "
    "u.e, u.scope, c.accuracy, c.method_code, null, null, c.description, null, 'EPSG', (select d from meta), "
    "null, 1, c.deprecated from p.other_transformation c "
    "left join first_usage u on u.t = 'other_transformation' and u.c = c.code "
    "where c.auth_name = 'EPSG' and c.method_auth_name = 'EPSG' and c.source_crs_auth_name = 'EPSG' "
    "and c.target_crs_auth_name = 'EPSG'",

    OPERATION_INSERT
    "select c.code, c.name, 'concatenated operation', c.source_crs_code, c.target_crs_code, c.operation_version, "
    "null, u.e, u.scope, c.accuracy, null, null, null, c.description, null, 'EPSG', (select d from meta), null, 1, "
    "c.deprecated from p.concatenated_operation c "
    "left join first_usage u on u.t = 'concatenated_operation' and u.c = c.code "
    "where c.auth_name = 'EPSG' and c.source_crs_auth_name = 'EPSG' and c.target_crs_auth_name = 'EPSG'",

    "insert or ignore into epsg_coordoperationpath (concat_operation_code, single_operation_code, op_path_step) "
    "select operation_code, step_code, step_number from p.concatenated_operation_step "
    "where operation_auth_name = 'EPSG' and step_auth_name = 'EPSG'",

    "insert or ignore into epsg_coordoperationparamvalue (coord_op_code, coord_op_method_code, parameter_code, "
    "parameter_value, param_value_file_ref, uom_code) "
    "select code, method_code, grid_param_code, null, grid_name, null from p.grid_transformation "
    "where auth_name = 'EPSG' and method_auth_name = 'EPSG' and grid_param_auth_name = 'EPSG' "
    "union all select code, method_code, grid2_param_code, null, grid2_name, null from p.grid_transformation "
    "where auth_name = 'EPSG' and method_auth_name = 'EPSG' and grid2_param_auth_name = 'EPSG'",

    "insert or ignore into epsg_coordoperationparamusage (coord_op_method_code, parameter_code, sort_order, "
    "param_sign_reversal) "
    "select method_code, grid_param_code, 1, null from p.grid_transformation "
    "where auth_name = 'EPSG' and method_auth_name = 'EPSG' and grid_param_auth_name = 'EPSG' "
    "union select method_code, grid2_param_code, 2, null from p.grid_transformation "
    "where auth_name = 'EPSG' and method_auth_name = 'EPSG' and grid2_param_auth_name = 'EPSG'",
};

#undef DATUM_INSERT
#undef CRS_INSERT
#undef OPERATION_INSERT

// Helmert-family parameters: PROJ keeps them as named columns, the EPSG model as parameter rows.
struct HelmertParameter {
    // The EPSG parameter code; it goes into the statements as digits.
    int code;
    const char* name;
    // The column of PROJ's table that holds the value. Null there means that the operation does
    // not use the parameter, and no row is written.
    const char* value_column;
    // The column that holds the unit's code; the components of one vector share it, as tx, ty and
    // tz do.
    const char* uom_column;
    // Stored as param_sign_reversal: "Yes" when the value changes its sign for the reverse
    // operation.
    const char* sign_reversal;
};

// The place in this array becomes the sort order of the parameter, counted from 1: the X-axis
// translation gets 1, the reference epoch 15 and the evaluation point 16 to 18. Inserting an entry
// shifts the order of those after it. A method that uses only some entries has gaps in its
// numbers, which still sort correctly.
const HelmertParameter kHelmertParameters[] = {
    {8605, "X-axis translation", "tx", "translation_uom_code", "Yes"},
    {8606, "Y-axis translation", "ty", "translation_uom_code", "Yes"},
    {8607, "Z-axis translation", "tz", "translation_uom_code", "Yes"},
    {8608, "X-axis rotation", "rx", "rotation_uom_code", "Yes"},
    {8609, "Y-axis rotation", "ry", "rotation_uom_code", "Yes"},
    {8610, "Z-axis rotation", "rz", "rotation_uom_code", "Yes"},
    {8611, "Scale difference", "scale_difference", "scale_difference_uom_code", "Yes"},
    {1040, "Rate of change of X-axis translation", "rate_tx", "rate_translation_uom_code", "Yes"},
    {1041, "Rate of change of Y-axis translation", "rate_ty", "rate_translation_uom_code", "Yes"},
    {1042, "Rate of change of Z-axis translation", "rate_tz", "rate_translation_uom_code", "Yes"},
    {1043, "Rate of change of X-axis rotation", "rate_rx", "rate_rotation_uom_code", "Yes"},
    {1044, "Rate of change of Y-axis rotation", "rate_ry", "rate_rotation_uom_code", "Yes"},
    {1045, "Rate of change of Z-axis rotation", "rate_rz", "rate_rotation_uom_code", "Yes"},
    {1046, "Rate of change of scale difference", "rate_scale_difference", "rate_scale_difference_uom_code", "Yes"},
    {1047, "Parameter reference epoch", "epoch", "epoch_uom_code", "No"},
    {8617, "Ordinate 1 of evaluation point", "px", "pivot_uom_code", "No"},
    {8618, "Ordinate 2 of evaluation point", "py", "pivot_uom_code", "No"},
    {8667, "Ordinate 3 of evaluation point", "pz", "pivot_uom_code", "No"},
};

// Turns each named column into parameter rows. One shared "from" clause picks the operations where
// the column is filled, and three statements use it: the parameter's name, one value per
// operation, and one usage per method.
void CopyHelmertParameters(DB::SQLite& c) {
    int order = 0;
    for (const HelmertParameter& h : kHelmertParameters) {
        // Counted for an entry no operation uses as well, so the sort order depends on the array
        // alone and not on the data.
        ++order;
        const std::string code = std::to_string(h.code);
        const std::string from = std::string(" from p.helmert_transformation_table where auth_name = 'EPSG' "
                                             "and method_auth_name = 'EPSG' and ") +
                                 h.value_column + " is not null";
        DB::SQLiteFilter name;
        name.AddValue(h.name);
        // The outer select has no table of its own, so it gives exactly one row when some
        // operation has the value and none otherwise; a parameter nobody uses is not added here.
        auto insert_name = c.PrepareQuery(
            "insert or ignore into epsg_coordoperationparam (parameter_code, parameter_name, description, "
            "information_source, data_source, revision_date, change_id, deprecated) "
            "select " + code + ", ?, null, null, 'EPSG', (select d from meta), null, 0 "
            "where exists (select 1" + from + ")",
            name);
        c.ExecutePrepared(*insert_name);
        // SQLite cannot bind a column name as a parameter, so the names are joined into the text;
        // they come from the constant array above, not from data. Texts such as the parameter's
        // name are bound instead.
        c.Execute("insert or ignore into epsg_coordoperationparamvalue (coord_op_code, coord_op_method_code, "
                  "parameter_code, parameter_value, param_value_file_ref, uom_code) select code, method_code, " +
                  code + ", " + h.value_column + ", null, " + h.uom_column + from);
        DB::SQLiteFilter reversal;
        reversal.AddValue(h.sign_reversal);
        // Many operations share one method, so "distinct" reduces them to one usage row for the
        // method and this parameter.
        auto usage = c.PrepareQuery(
            "insert or ignore into epsg_coordoperationparamusage (coord_op_method_code, parameter_code, sort_order, "
            "param_sign_reversal) select distinct method_code, " + code + ", " + std::to_string(order) + ", ?" + from,
            reversal);
        c.ExecutePrepared(*usage);
    }
}

// Conversions and other transformations hold up to seven parameters as numbered column groups.
void CopyNumberedParameters(DB::SQLite& c) {
    // Both tables have the same column groups, param1 to param7, so one loop over the table and
    // the group number covers them. These statements read the dataset date from the temporary
    // table meta, which must exist by now.
    for (const char* table : {"conversion_table", "other_transformation"}) {
        for (int n = 1; n <= 7; ++n) {
            // For n = 3 the statements read param3_code, param3_value and param3_uom_code where
            // param3_auth_name is 'EPSG'. An unused group with a null authority fails that
            // comparison, so it writes nothing.
            const std::string p = "param" + std::to_string(n);
            const std::string from = std::string(" from p.") + table +
                                     " where auth_name = 'EPSG' and method_auth_name = 'EPSG' and " + p +
                                     "_auth_name = 'EPSG'";
            c.Execute("insert or ignore into epsg_coordoperationparamvalue (coord_op_code, coord_op_method_code, "
                      "parameter_code, parameter_value, param_value_file_ref, uom_code) select code, method_code, " +
                      p + "_code, " + p + "_value, null, " + p + "_uom_code" + from);
            // The group number serves as the sort order, so the third group of a method gets 3.
            // The sign reversal stays null, since these columns say nothing of it.
            c.Execute("insert or ignore into epsg_coordoperationparamusage (coord_op_method_code, parameter_code, "
                      "sort_order, param_sign_reversal) select distinct method_code, " + p + "_code, " +
                      std::to_string(n) + ", null" + from);
            // Only this table carries parameter names beside the codes. The names for conversions
            // were already copied from conversion_param by kCopies. Building a string makes the
            // test compare the text and not two pointers.
            if (std::string(table) == "other_transformation")
                c.Execute("insert or ignore into epsg_coordoperationparam (parameter_code, parameter_name, "
                          "description, information_source, data_source, revision_date, change_id, deprecated) "
                          "select distinct " + p + "_code, " + p + "_name, null, null, 'EPSG', (select d from meta), "
                          "null, 0" + from);
        }
    }
}

// Raises a first letter from a to z by subtracting 32 and leaves the rest alone: "ellipsoidal"
// becomes "Ellipsoidal", while "Cartesian" and an empty text come back unchanged.
std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
    return text;
}

// One axis as read from PROJ. The unit is the short text used in the system's name, while uom_code
// is what gets stored; 0 there stands for no unit and is turned back into null on insertion.
struct AxisRow {
    int code = 0;
    std::string name, abbreviation, orientation, unit;
    int order = 0;
    int uom_code = 0;
};

// One coordinate system with its axes. The axes must be in their coordinate system order, because
// the name is put together in the order of the vector; the query that fills it sorts them so.
struct CoordSysRow {
    std::string type;
    int dimension = 0;
    std::vector<AxisRow> axes;
};

// The field is a pointer to a member of AxisRow, so one loop serves names, abbreviations,
// orientations and units. With distinct, a value already seen is skipped and the first one keeps
// its place: degree, degree, metre gives "degree, metre". Lowering happens before that comparison,
// so values differing in case count as equal when lower is set.
std::string JoinField(const std::vector<AxisRow>& axes, std::string AxisRow::*field, const char* separator,
                      bool lower, bool distinct) {
    std::string text;
    std::vector<std::string> seen;
    for (const AxisRow& axis : axes) {
        std::string value = lower ? Lower(axis.*field) : axis.*field;
        if (distinct) {
            if (std::find(seen.begin(), seen.end(), value) != seen.end()) continue;
            seen.push_back(value);
        }
        if (!text.empty()) text += separator;
        text += value;
    }
    return text;
}

// PROJ keeps no names of coordinate systems; the name is written the way the dataset writes it:
// "Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, north. UoM: m."
std::string CoordSysName(const CoordSysRow& cs) {
    std::string name = Capitalised(cs.type) + " " + std::to_string(cs.dimension) + "D CS.";
    // A system without axes gets the short form, for example "Vertical 1D CS.", rather than empty
    // lists.
    if (cs.axes.empty()) return name;
    name += " Axes: " + JoinField(cs.axes, &AxisRow::name, ", ", true, false);
    name += " (" + JoinField(cs.axes, &AxisRow::abbreviation, ",", false, false) + ").";
    name += " Orientations: " + JoinField(cs.axes, &AxisRow::orientation, ", ", false, false) + ".";
    // Units are the one part joined without repeats, which is why two axes in metres give "UoM:
    // m." while both orientations are listed.
    name += " UoM: " + JoinField(cs.axes, &AxisRow::unit, ", ", false, true) + ".";
    return name;
}

// Coordinate systems, their axes and the axis names. The axis name codes are the seeded ones; a
// name the seeding does not know gets a code of its own after the highest one in use.
void CopyCoordinateSystems(DB::SQLite& c) {
    // Keyed by the system's code, so that the second query can hang each axis on its system and
    // the inserts below run in ascending code order.
    std::map<int, CoordSysRow> systems;
    // The loop takes the result as standing on its first row already, hence "do" with Next at the
    // end; a null result means there is nothing to read.
    if (auto r = c.Query("select code, type, dimension from p.coordinate_system where auth_name = 'EPSG'")) {
        do {
            CoordSysRow& cs = systems[r->ColumnInt(0)];
            cs.type = r->ColumnText(1);
            cs.dimension = r->ColumnInt(2);
        } while (r->Next());
    }
    // The left join keeps an axis that has no unit, with an empty unit text and code 0. The
    // sorting by system and order number is what puts the axes into the vector in the right
    // sequence.
    if (auto r = c.Query(
            "select a.coordinate_system_code, a.code, a.name, a.abbrev, a.orientation, "
            "coalesce(u.proj_short_name, u.name, ''), a.coordinate_system_order, coalesce(a.uom_code, 0) "
            "from p.axis a left join p.unit_of_measure u on u.auth_name = a.uom_auth_name and u.code = a.uom_code "
            "where a.auth_name = 'EPSG' and a.coordinate_system_auth_name = 'EPSG' "
            "order by a.coordinate_system_code, a.coordinate_system_order")) {
        do {
            auto cs = systems.find(r->ColumnInt(0));
            // Using find and not the index operator avoids creating a system without type or
            // dimension for an unknown code. In a "do" loop "continue" jumps to the condition, so
            // Next is still called and the loop moves on.
            if (cs == systems.end()) continue;
            AxisRow axis;
            axis.code = r->ColumnInt(1);
            axis.name = r->ColumnText(2);
            axis.abbreviation = r->ColumnText(3);
            axis.orientation = r->ColumnText(4);
            axis.unit = r->ColumnText(5);
            // "degree (supplier to define representation)" is written "degree" in names.
            if (const auto open = axis.unit.find(" ("); open != std::string::npos) axis.unit.erase(open);
            axis.order = r->ColumnInt(6);
            axis.uom_code = r->ColumnInt(7);
            cs->second.axes.push_back(axis);
        } while (r->Next());
    }

    // Maps a lowercased axis name to its code, so "Easting" and "easting" share one code.
    std::map<std::string, int> name_codes;
    // The highest code taken so far, never below 9931. New names count up from it: if the largest
    // stored code were 9950, the first new name would get 9951, and with an empty table it would
    // be 9932.
    int next_name_code = 9931;
    if (auto r = c.Query("select coord_axis_name_code, coord_axis_name from epsg_coordinateaxisname")) {
        do {
            name_codes[Lower(r->ColumnText(1))] = r->ColumnInt(0);
            next_name_code = std::max(next_name_code, r->ColumnInt(0));
        } while (r->Next());
    }

    // The three statements are prepared once and run again for each row, which saves parsing the
    // same SQL for every system and axis.
    auto insert_cs = c.PrepareQuery(
        "insert or ignore into epsg_coordinatesystem (coord_sys_code, coord_sys_name, coord_sys_type, dimension, "
        "remarks, information_source, data_source, revision_date, change_id, deprecated) "
        "values (?, ?, ?, ?, null, null, 'EPSG', (select d from meta), null, 0)");
    auto insert_name = c.PrepareQuery(
        "insert or ignore into epsg_coordinateaxisname (coord_axis_name_code, coord_axis_name, description, remarks, "
        "information_source, data_source, revision_date, change_id, deprecated) "
        "values (?, ?, null, null, null, 'EPSG', (select d from meta), null, 0)");
    // The "nullif" turns the 0 that stands for a missing unit back into null, so no axis refers to
    // a unit with code 0.
    auto insert_axis = c.PrepareQuery(
        "insert or ignore into epsg_coordinateaxis (coord_axis_code, coord_sys_code, coord_axis_name_code, "
        "coord_axis_orientation, coord_axis_abbreviation, uom_code, coord_axis_order) "
        "values (?, ?, ?, ?, ?, nullif(?, 0), ?)");
    for (const auto& [code, cs] : systems) {
        // Reset makes the statement ready for another run. Bind is given no position, so the calls
        // must follow the order of the question marks in the SQL: code, name, type, dimension.
        insert_cs->Reset();
        insert_cs->Bind(code);
        insert_cs->Bind(CoordSysName(cs));
        insert_cs->Bind(cs.type);
        insert_cs->Bind(cs.dimension);
        c.ExecutePrepared(*insert_cs);
        for (const AxisRow& axis : cs.axes) {
            // For an unknown name the index operator adds an entry with 0, which is the sign that
            // a code is still to be given. Being a reference, the assignment below also stores the
            // new code in the map, so the next axis of that name finds it and no second name row
            // is written.
            int& name_code = name_codes[Lower(axis.name)];
            if (name_code == 0) {
                name_code = ++next_name_code;
                insert_name->Reset();
                insert_name->Bind(name_code);
                insert_name->Bind(axis.name);
                c.ExecutePrepared(*insert_name);
            }
            insert_axis->Reset();
            insert_axis->Bind(axis.code);
            // This is the code of the system from the outer loop, while the line above binds the
            // axis's own code; swapping them would tie the axis to a wrong system.
            insert_axis->Bind(code);
            insert_axis->Bind(name_code);
            insert_axis->Bind(axis.orientation);
            insert_axis->Bind(axis.abbreviation);
            insert_axis->Bind(axis.uom_code);
            insert_axis->Bind(axis.order);
            c.ExecutePrepared(*insert_axis);
        }
    }
}

// PROJ's usage rows name its own tables, which are folded into the three of this schema:
// 'projected_crs' becomes 'epsg_coordinatereferencesystem', 'vertical_datum' becomes 'epsg_datum',
// and whatever is left counts as an operation. The row number serves as the usage code. Rows are
// copied here without asking whether their object was copied; kPrunes settles that afterwards.
constexpr const char* kCopyUsages =
    "insert or ignore into epsg_usage (usage_code, object_table_name, object_code, extent_code, scope_code) "
    "select u.rowid, case when u.object_table_name in ('geodetic_crs', 'projected_crs', 'vertical_crs', "
    "'compound_crs') then 'epsg_coordinatereferencesystem' "
    "when u.object_table_name in ('geodetic_datum', 'vertical_datum') then 'epsg_datum' "
    "else 'epsg_coordoperation' end, u.object_code, u.extent_code, u.scope_code from p.usage u "
    "where u.object_auth_name = 'EPSG' and u.extent_auth_name = 'EPSG' and u.scope_auth_name = 'EPSG'";

// Rows whose object was left out (kept by PROJ only as text, or of another authority) go again.
const char* const kPrunes[] = {
    "delete from epsg_usage where object_table_name = 'epsg_coordinatereferencesystem' and object_code not in "
    "(select coord_ref_sys_code from epsg_coordinatereferencesystem)",
    "delete from epsg_usage where object_table_name = 'epsg_datum' and object_code not in "
    "(select datum_code from epsg_datum)",
    "delete from epsg_usage where object_table_name = 'epsg_coordoperation' and object_code not in "
    "(select coord_op_code from epsg_coordoperation)",
    "delete from epsg_coordoperationpath where concat_operation_code not in "
    "(select coord_op_code from epsg_coordoperation)",
    "delete from epsg_coordoperationparamvalue where coord_op_code not in "
    "(select coord_op_code from epsg_coordoperation)",
};

// The version the reference database reports comes from the dataset's version history table.
constexpr const char* kVersionHistory =
    "create table if not exists epsg_versionhistory (version_history_code INTEGER NOT NULL, version_date DATE, "
    "version_number TEXT NOT NULL, version_remarks TEXT, superceded_by TEXT, supercedes TEXT, "
    "CONSTRAINT pk_versionhistory PRIMARY KEY (version_history_code))";

// The statements a dataset script may run: a release zip comes from outside, so its SQL may make
// tables and indexes and fill and update the tables it made, in transactions, and nothing else (no
// ATTACH, PRAGMA, DROP, DELETE, triggers, views or functions).
class DatasetScriptGuard {
public:
    // Puts the connection under control of Check from here on. SQLite keeps the pointer to this
    // object, which is why the class cannot be copied. The limit of 0 attached databases is a
    // second bar to ATTACH beside the authorizer, and it stays on the connection after the guard
    // has gone.
    explicit DatasetScriptGuard(DB::SQLite& connection) : handle(connection.Handle()) {
        sqlite3_limit(handle, SQLITE_LIMIT_ATTACHED, 0);
        sqlite3_set_authorizer(handle, &DatasetScriptGuard::Authorize, this);
    }
    ~DatasetScriptGuard() { sqlite3_set_authorizer(handle, nullptr, nullptr); }
    DatasetScriptGuard(const DatasetScriptGuard&) = delete;
    DatasetScriptGuard& operator=(const DatasetScriptGuard&) = delete;

    // The first statement refused, in words; empty when none was.
    const std::string& Refused() const { return refused; }

private:
    // SQLite passes a null pointer for an argument an action does not have, and a std::string must
    // not be made from one, so null becomes an empty text. The unnamed last argument is the
    // trigger or view that causes the access.
    static int Authorize(void* self, int action, const char* a, const char* b, const char* database, const char*) {
        return static_cast<DatasetScriptGuard*>(self)->Check(action, a ? a : "", b ? b : "", database ? database : "");
    }

    // SQLite calls this while it prepares a statement, so a refusal stops the statement before it
    // has done anything. What a and b mean depends on the action. An action not listed ends in the
    // default case and is refused.
    int Check(int action, const std::string& a, const std::string& b, const std::string& database) {
        // Transactions and some other actions name no database, so an empty name passes on to the
        // switch. The temporary database is refused here like any attached one.
        if (!database.empty() && database != "main")
            return Refuse("a statement on database " + database);
        // SQLite treats table names without regard to case, so the set holds them lowercased and
        // each lookup lowers the name as well.
        const std::string table = Lower(a);
        const bool schema = table == "sqlite_master" || table == "sqlite_schema";
        switch (action) {
        case SQLITE_CREATE_TABLE:
            // Searching backwards from position 0 can match at the very start only, so this tests
            // for the prefix "sqlite_", which SQLite reserves for its own tables.
            if (table.rfind("sqlite_", 0) == 0)
                return Refuse("creating table " + a);
            own.insert(table);
            return SQLITE_OK;
        case SQLITE_CREATE_INDEX:
            // The index's table is the second argument.
            if (!own.contains(Lower(b)))
                return Refuse("an index on table " + b);
            // The index's own name joins the set too, since the REINDEX that comes with creating
            // it passes that name and is looked up there.
            own.insert(table);
            return SQLITE_OK;
        case SQLITE_REINDEX:
            // Creating an index fills it.
            return own.contains(table) ? SQLITE_OK : Refuse("REINDEX " + a);
        case SQLITE_INSERT:
            // Creating a table or an index writes its row into the schema table.
            return own.contains(table) || schema ? SQLITE_OK : Refuse("an insert into table " + a);
        case SQLITE_UPDATE:
            return own.contains(table) || schema ? SQLITE_OK : Refuse("an update of table " + a);
        // An update reads columns for its conditions and new values, and each such column arrives
        // here. Plain queries do not become possible by this, because the select itself is a
        // separate action that falls to the default case.
        case SQLITE_READ:
            return own.contains(table) || schema ? SQLITE_OK : Refuse("reading table " + a);
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
            return SQLITE_OK;
        case SQLITE_ATTACH:
            return Refuse("ATTACH " + a);
        case SQLITE_PRAGMA:
            return Refuse("PRAGMA " + a);
        // For a function SQLite leaves the first argument null and gives the name in the second.
        case SQLITE_FUNCTION:
            return Refuse("the function " + b);
        case SQLITE_DELETE:
            return Refuse("DELETE FROM " + a);
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_INDEX:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_VIEW:
            return Refuse("DROP " + a);
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_TEMP_TRIGGER:
            return Refuse("CREATE TRIGGER " + a);
        case SQLITE_CREATE_VIEW:
        case SQLITE_CREATE_TEMP_VIEW:
            return Refuse("CREATE VIEW " + a);
        // Here the first argument is the database and the second the table, unlike the cases of
        // DELETE and DROP.
        case SQLITE_ALTER_TABLE:
            return Refuse("ALTER TABLE " + b);
        // New kinds of action in SQLite end here as well, so a statement is refused until a case
        // above admits it. The SELECT action is among them, which also rules out filling a table
        // from a query.
        default:
            return Refuse("a statement of kind " + std::to_string(action) + (a.empty() ? "" : " on " + a));
        }
    }

    // Keeps the first reason only, so a later refusal does not replace the one that is reported.
    // Returning SQLITE_DENY lets the cases refuse in a single expression, and SQLite then fails
    // the statement with an error.
    int Refuse(const std::string& what) {
        if (refused.empty())
            refused = what;
        return SQLITE_DENY;
    }

    // Borrowed from the connection, which must outlive the guard because the destructor still uses
    // it.
    sqlite3* handle;
    // Lowercased names of the tables and indexes created under this guard. It lasts as long as the
    // guard, so tables made by the first script can be filled by the second.
    std::set<std::string> own;
    std::string refused;
};

// Runs one script member of a release under the guard, naming the member and what it may not do.
void RunDatasetScript(DB::SQLite& connection, DatasetScriptGuard& guard, const std::string& zip,
                      const std::string& member) {
    // Read outside the try block, so a problem with the archive reaches the caller with its own
    // message and is not mistaken for a refused statement.
    const std::string sql = ReadMember(zip, member);
    try {
        connection.ExecuteUTF8(sql);
    } catch (const DB::SQLiteException& e) {
        // An empty reason means that the guard had no part in it and the SQL itself failed; the
        // exception then goes on unchanged. Otherwise the message is replaced by one that names
        // the member and the refused action.
        if (guard.Refused().empty())
            throw;
        throw std::runtime_error(App::MakeArchiveMemberSpec(zip, member) + " is refused: " + guard.Refused() +
                                 " is not allowed in a dataset script");
    }
}

// The tables a reference database cannot do without.
constexpr const char* kRequiredTables[] = {
    "epsg_coordinatereferencesystem", "epsg_coordinatesystem", "epsg_coordinateaxis", "epsg_coordinateaxisname",
    "epsg_datum",  "epsg_ellipsoid", "epsg_primemeridian", "epsg_unitofmeasure", "epsg_coordoperation",
    "epsg_coordoperationmethod", "epsg_coordoperationparam", "epsg_coordoperationparamvalue",
    "epsg_coordoperationparamusage"};

// A result a program could not use is refused before it goes in place: the EPSG tables and at least
// one CRS. Gives the number of CRSs.
int CheckResult(const std::string& source, const std::string& file) {
    // Opens the finished file anew and read only, so the check sees what a program opening the
    // database would see and cannot alter it.
    DB::SQLite check(file, DB::SQLite::ReadOnly);
    std::set<std::string> tables;
    // The names are lowered in the query because a release's scripts may spell them in another
    // case than kRequiredTables does.
    if (auto r = check.Query("select lower(name) from sqlite_master where type = 'table'")) {
        do tables.insert(r->ColumnText(0));
        while (r->Next());
    }
    std::string missing;
    // The absent tables are gathered before throwing, so one message names them all.
    for (const char* table : kRequiredTables)
        if (!tables.contains(table))
            missing += (missing.empty() ? "" : ", ") + std::string(table);
    if (!missing.empty())
        throw std::runtime_error(source + " holds no EPSG dataset: the tables " + missing + " are missing");
    // The tables may exist and still be empty, so the row count is a test of its own.
    const int crs_count = check.ExecuteScalar("select count(*) from epsg_coordinatereferencesystem");
    if (crs_count == 0)
        throw std::runtime_error(source + " holds no coordinate reference system");
    return crs_count;
}

}  // namespace

// Returns true with summary filled, or false with error filled; all three texts are cleared first,
// so nothing of an earlier call remains. An existing target is not overwritten: it is looked for
// before the work starts and again before the commit.
bool ReferenceDBBuilder::Build(const std::string& source, const std::string& target) {
    error.clear();
    summary.clear();
    dataset_version.clear();
    std::error_code ec;
    // The forms with an error code are used because these tests stand outside the try block and
    // must not throw; a path that cannot be examined counts as absent.
    if (fs::exists(target, ec)) {
        error = target + " already exists; it is left as it is";
        return false;
    }
    if (!fs::is_regular_file(source, ec)) {
        error = "cannot read " + source + ": no such file";
        return false;
    }
    try {
        // Made absolute so that a bare file name such as "epsg.db" has a parent folder, which is
        // created next and named in the message below.
        const fs::path target_path = fs::absolute(target);
        fs::create_directories(target_path.parent_path());
        // The database is built under the program's temporary name for the target, so that a
        // build that was killed is cleaned up as every other write's leftovers are.
        App::AtomicFileWriter out(target_path.string());
        if (!out.Create())
            throw std::runtime_error("cannot create a file in " + target_path.parent_path().string() + ": " +
                                     std::strerror(errno));
        // SQLite keeps its rollback journal beside the database under the same name with
        // "-journal" added, and an aborted build can leave it there. The destructor removes it on
        // success, early return and exception alike, ignoring errors since it must not throw.
        // Being declared after out, it runs before out is destroyed.
        struct JournalGuard {
            std::string journal;
            ~JournalGuard() {
                std::error_code ignored;
                fs::remove(journal, ignored);
            }
        } guard{out.TempPath() + "-journal"};
        // Whatever is not a zip is tried as a PROJ database; BuildFromProj then tests for a table
        // that such a database must have.
        const bool zip = App::IsZipFile(source);
        if (zip)
            BuildFromDataset(source, out.TempPath());
        else
            BuildFromProj(source, out.TempPath());
        // Both build functions hold their connection in a local variable, so it is closed by now
        // and the check reads the committed state. It throws on a bad result, and the commit is
        // then not reached.
        const int crs_count = CheckResult(source, out.TempPath());
        // A build takes time, and another run may have made the target meanwhile. Returning here
        // leaves the writer uncommitted.
        if (fs::exists(target_path, ec)) {
            error = target + " appeared while it was built; it is left as it is";
            return false;
        }
        if (!out.Commit()) throw std::runtime_error(std::strerror(errno));
        summary = target + ": EPSG dataset " + dataset_version + ", " + std::to_string(crs_count) +
                  " coordinate reference systems";
        return true;
    } catch (const std::exception& e) {
        error = "cannot build " + target + " from " + source + ": " + e.what();
        return false;
    }
}

// Creates the program's schema in the file, then adds PROJ's rows to it from the attached database
// p, which is only read. Since the copies use "insert or ignore", a built-in row wins over a
// copied one with the same key.
void ReferenceDBBuilder::BuildFromProj(const std::string& proj_db, const std::string& file) {
    {
        // The program's own schema and built-in rows first: the copy adds what they lack.
        auto db = EPSG_DB::CreateUser(file, fs::path(file).parent_path().string(), false);
        if (db->IsInError()) throw std::runtime_error(db->GetErrorText());
        EPSG_DB_Populator(db.get()).Run();
    }
    // The block above has released its database object, so the copying goes through a connection
    // of its own.
    DB::SQLite c(file, DB::SQLite::ReadWrite);
    // Skipping the waits for the disk speeds up the load; a power cut could leave a broken file,
    // but at this stage it is just the temporary one. SQLite does not let this setting change
    // inside a transaction, so it stands before it.
    c.Execute("pragma synchronous = off");
    {
        DB::SQLiteFilter name;
        // The path is bound and not joined into the text, so a quote in a folder name does no
        // harm.
        name.AddValue(proj_db);
        auto attach = c.PrepareQuery("attach database ? as p", name);
        c.ExecutePrepared(*attach);
    }
    // Attaching works for any SQLite database, so the presence of one characteristic table
    // decides. Without this test a foreign file would fail later with a less telling message about
    // a missing table.
    if (c.ExecuteScalar("select count(*) from p.sqlite_master where name = 'geodetic_crs'") == 0)
        throw std::runtime_error(proj_db + " is not a PROJ database (it has no table geodetic_crs)");
    // Everything up to the commit is one transaction, so the copy takes effect as a whole, and
    // SQLite need not commit after each statement.
    DB::SQLiteTransaction transaction(c);
    // The first two statements make the temporary tables that the copies read, so they must run
    // before the loop. They live in the connection's temporary database and not in the file.
    c.Execute(kMeta);
    // With min() in a grouped query SQLite takes the other plain columns from the row that has the
    // minimum, so extent and scope both come from the same first usage.
    c.Execute(kFirstUsage);
    // Codes are unique within one authority only, so the statements restrict the rows, and the
    // objects they refer to, to 'EPSG'.
    for (const char* sql : kCopies) c.Execute(sql);
    CopyHelmertParameters(c);
    CopyNumberedParameters(c);
    CopyCoordinateSystems(c);
    c.Execute(kCopyUsages);
    // Must follow the copies of objects and usages, because a row is deleted when its object did
    // not arrive. A usage of a CRS that PROJ keeps as text, for example, finds no CRS row and
    // goes.
    for (const char* sql : kPrunes) c.Execute(sql);
    c.Execute(kVersionHistory);
    if (auto r = c.Query("select v from meta")) dataset_version = r->ColumnText(0);
    // A leading letter is dropped, so "v10.094" is reported and stored as "10.094".
    if (!dataset_version.empty() && (dataset_version[0] == 'v' || dataset_version[0] == 'V'))
        dataset_version.erase(0, 1);
    {
        DB::SQLiteFilter version;
        // The values are bound in the order of the question marks: the version number, then the
        // remark. The insert has no "or ignore", so it relies on code 1 being free in the version
        // table.
        version.AddValue(dataset_version).AddValue("Taken from the PROJ database " + proj_db);
        auto insert = c.PrepareQuery(
            "insert into epsg_versionhistory (version_history_code, version_date, version_number, version_remarks) "
            "values (1, (select d from meta), ?, ?)",
            version);
        c.ExecutePrepared(*insert);
    }
    // The version row above was the last to read the date from meta, so the temporary tables can
    // go now and not earlier.
    c.Execute("drop table temp.first_usage");
    c.Execute("drop table temp.meta");
    if (!transaction.Commit()) throw std::runtime_error("the copy was rolled back");
    // SQLite refuses to detach a database that a transaction is still using, so this waits until
    // after the commit.
    c.Execute("detach database p");
}

// Finds the two scripts in the zip, runs them into the empty file and then adds what the program
// expects on top. The tables come from the release itself here, so no seeded rows are present,
// unlike in BuildFromProj.
void ReferenceDBBuilder::BuildFromDataset(const std::string& zip, const std::string& file) {
    std::vector<std::string> members;
    if (!App::ListArchiveMembers(zip, members)) throw std::runtime_error(App::ArchiveOpenErrorMessage(zip));
    std::string tables, data;
    for (const std::string& member : members) {
        // The lowered name is for matching only; the original spelling is kept, as it is needed to
        // open the member.
        const std::string name = Lower(member);
        if (!EndsWith(name, ".sql")) continue;
        // "PostgreSQL_Table_Script.sql" becomes the table script and "PostgreSQL_Data_Script.sql"
        // the data script, while "PostgreSQL_FKey_Script.sql" matches neither test and is passed
        // over. If several members match, the last one listed is taken.
        if (name.find("table") != std::string::npos && name.find("fkey") == std::string::npos) tables = member;
        else if (name.find("data") != std::string::npos) data = member;
    }
    if (tables.empty() || data.empty())
        throw std::runtime_error(zip + " holds no EPSG table and data scripts (*Table_Script.sql, *Data_Script.sql)");
    DB::SQLite c(file, DB::SQLite::ReadWrite);
    c.Execute("pragma synchronous = off");
    DB::SQLiteTransaction transaction(c);
    {
        DatasetScriptGuard guard(c);
        RunDatasetScript(c, guard, zip, tables);
        RunDatasetScript(c, guard, zip, data);
    }
    // The dataset's version-10 model: extents, scopes and usages, the usages indexed by their object
    // as in every database of the program's own schema.
    if (c.ExecuteScalar("select count(*) from sqlite_master where type = 'table' and name = 'epsg_usage'") > 0)
        c.Execute(UsageIndexStatement());
    // SQLite keeps this number in the file's header. It is set within the transaction, so it is
    // written only together with the loaded data.
    c.Execute("pragma user_version = 10");
    if (!transaction.Commit()) throw std::runtime_error("the load was rolled back");
    // A release without its version history is refused afterwards for what else it lacks.
    if (c.ExecuteScalar("select count(*) from sqlite_master where name = 'epsg_versionhistory'") > 0)
        if (auto r = c.Query("select version_number from epsg_versionhistory order by version_date desc limit 1"))
            dataset_version = r->ColumnText(0);
}

}  // namespace Domain::EPSG
