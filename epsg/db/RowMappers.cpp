/*
 * Translates rows of the EPSG tables in SQLite into entity objects and back, with one mapper for
 * each table. ReadRow takes columns by position, and Bind supplies values in the order of the
 * question marks in the same mapper's SQL, so table layout, ReadRow, SQL text and Bind have to
 * change together. Helpers in DBMapper handle the metadata columns, revision dates and type names.
 * A mapper also remembers column counts and type texts it could not match to an index, so a row
 * should be read and written back through the same mapper object to keep such a text.
 */
#include "epsg/db/RowMappers.h"

#include "epsg/AreaEntities.h"
#include "epsg/CoordOpEntities.h"
#include "epsg/CoordRefSys.h"
#include "epsg/CoordSysEntities.h"
#include "epsg/DatumEntities.h"
#include "epsg/UOM.h"

namespace Domain::EPSG {

// --- DBMapper ---------------------------------------------------------------------------------------

namespace {

// What a NULL or empty revision date reads as.
const char* const kUndated = "0001-01-01";

}  // namespace

// Turns the stored text into a date in one of three ways: a readable text is parsed, an empty one
// becomes the undated value, and one the parser refuses becomes undated while its text is kept for
// RevisionDateText to write back. Only RevisionDateError is caught, so an exception of another
// kind still leaves the method.
void DBMapper::ReadRevisionDate(const DB::SQLiteResult& result, int column, EntityMetaData& meta_data) {
    const std::string text = result.ColumnText(column);
    // This has to come before parsing: an entity that is filled a second time would otherwise keep
    // the refused text of its earlier row, and RevisionDateText could write that into the wrong
    // row.
    meta_data.unreadable_revision_date.clear();
    try {
        meta_data.revision_date = ParseRevisionDate(text.empty() ? kUndated : text);
    } catch (const RevisionDateError& e) {
        // One impossible date must not make the whole table unreadable: the row reads as undated
        // and says why.
        meta_data.revision_date = ParseRevisionDate(kUndated);
        meta_data.unreadable_revision_date = text;
        meta_data.integrity_errors.push_back(std::string("revision date ") + e.what());
    }
}

// Chooses the text to store, so that loading and saving a row does not destroy a date the parser
// refused. If 2021-02-30 was refused, revision_date holds 0001-01-01 and 2021-02-30 is written
// back unchanged. If a caller has since set 2022-05-01, the comparison fails and the new date is
// written, although the old text is still held.
std::string DBMapper::RevisionDateText(const EntityMetaData& meta_data) {
    if (!meta_data.unreadable_revision_date.empty() && meta_data.revision_date == ParseRevisionDate(kUndated))
        return meta_data.unreadable_revision_date;
    // A row whose date was NULL or empty also ends up here, because no refused text was kept for
    // it. It is saved as the formatted undated value, not as an empty text.
    return FormatRevisionDate(meta_data.revision_date);
}

// Reads six neighbouring columns, or five without remarks, starting at `first`. With `first` 3 and
// remarks, remarks come from column 3 and deprecated from column 8; without remarks,
// information_source comes from column 3 and deprecated from column 7. It suits only tables that
// keep these columns together and in this order, which is why CoordOp and CoordRefSys read theirs
// one by one.
void DBMapper::ReadMetaData(const DB::SQLiteResult& result, EntityMetaData& meta_data, int first,
                            bool with_remarks) const {
    int c = first;
    if (with_remarks)
        meta_data.remarks = Text(result, c++);
    meta_data.information_source = Text(result, c);
    meta_data.data_source = Text(result, c + 1);
    ReadRevisionDate(result, c + 2, meta_data);
    meta_data.change_id = Text(result, c + 3);
    meta_data.deprecated = Bool(result, c + 4);
}

// The bind calls carry no index, so the order of the calls alone decides which question mark
// receives which value. That order is the one MetaDataUpdateSQL writes and ReadMetaData reads.
// `with_remarks` must have the same value here as in the SQL, or each later value lands one place
// off.
void DBMapper::BindMetaData(DB::SQLiteQuery& query, const EntityMetaData& meta_data, bool with_remarks) const {
    if (with_remarks)
        query.BindText(meta_data.remarks);
    query.BindText(meta_data.information_source);
    query.BindText(meta_data.data_source);
    // Formatting revision_date directly would replace a refused date with the undated value on the
    // first save.
    query.BindText(RevisionDateText(meta_data));
    query.BindText(meta_data.change_id);
    query.BindInt(meta_data.deprecated ? 1 : 0);
}

// Writes the metadata part of an update's set clause, to follow the table's own assignments.
// `last` is true when the where clause comes next, and the text then ends in a space. It is false
// when more assignments follow, as in the Datum update, where the added comma separates deprecated
// from conventional_rs_code.
std::string DBMapper::MetaDataUpdateSQL(bool with_remarks, bool last) {
    std::string sql = with_remarks ? "remarks = ?, " : "";
    sql += "information_source = ?, data_source = ?, revision_date = ?, change_id = ?, deprecated = ? ";
    if (!last)
        sql += ",";
    return sql;
}

// Lets ReadRow tell older, shorter table layouts from newer ones. ReadRow asks again for each row,
// so the answer is kept by table name and the database is queried once. The kept count is not
// refreshed: a table altered after its first row was read would still be read by its old width.
int DBMapper::TableColumnCount(const std::string& table) const {
    const auto found = column_counts.find(table);
    if (found != column_counts.end())
        return found->second;
    DB::SQLiteFilter name;
    name.AddValue(table);
    const int count = connection->ExecuteScalarFiltered("select count(*) from pragma_table_info(?)", name);
    column_counts[table] = count;
    return count;
}

// Converts a type name to its index and returns a negative index for a name that is not listed.
// The unlisted text is remembered under the row's code, so VocabularyTextFor can restore it on
// saving. The code is the whole key, so a mapper can use this for one column only; a second such
// column would overwrite the text of the first.
int DBMapper::ReadVocabulary(const DB::SQLiteResult& result, int column, int code,
                             int (*index_of)(const std::string&)) {
    const std::string text = Text(result, column);
    const int index = index_of(text);
    // The erase matters when the same code is read again after its text has become a listed one:
    // the stale text must not come back if the index is later set negative.
    if (index < 0)
        unlisted_texts[code] = text;
    else
        unlisted_texts.erase(code);
    return index;
}

// Gives the type text to write. If code 5 was read with an unlisted type, its index is negative
// and the remembered text is written back as it was. Once a caller assigns a listed index, that
// index's name is written and the remembered text is ignored. The lookup uses the present code, so
// it misses if the entity was given a new code after reading.
std::string DBMapper::VocabularyTextFor(int code, int index, std::string (*name_of)(int)) const {
    if (index < 0) {
        const auto found = unlisted_texts.find(code);
        if (found != unlisted_texts.end())
            return found->second;
    }
    // This is also reached with a negative index when nothing was remembered for the code, for
    // example for an entity that was not read by this mapper, so `name_of` has to accept negative
    // values.
    return name_of(index);
}

namespace {

// Binds the code first for an insert, last (the where clause) for an update.
template <class Fields>
void BindRow(DB::SQLiteQuery& query, int code, bool for_update, Fields fields) {
    // For this to fit, the code must be the table's first column and the last question mark of the
    // update. A CoordAxis insert binds the code and then six fields; its update binds the same six
    // fields and then the code. Both bind seven values, and only the place of the code differs.
    if (!for_update)
        query.BindInt(code);
    fields();
    if (for_update)
        query.BindInt(code);
}

}  // namespace

// --- Area -------------------------------------------------------------------------------------------

void Area_DBMapper::ReadRow(const DB::SQLiteResult& r, Area* e) {
    // Eleven columns of its own plus six of metadata make 17. In a narrower table the metadata
    // columns are not touched, and the entity's meta_data stays as it was.
    const int columns = TableColumnCount("epsg_area");
    e->area_code = Int(r, 0);
    e->area_name = Text(r, 1);
    e->area_of_use = Text(r, 2);
    // The bounds lie in the order south, north, west, east here, while epsg_extent has south,
    // west, north, east. Copying these lines from one mapper to the other would swap a latitude
    // with a longitude.
    e->area_south_bound_lat = Real(r, 3);
    e->area_north_bound_lat = Real(r, 4);
    e->area_west_bound_lon = Real(r, 5);
    e->area_east_bound_lon = Real(r, 6);
    e->area_polygon_file_ref = Text(r, 7);
    e->iso_a2_code = Text(r, 8);
    e->iso_a3_code = Text(r, 9);
    e->iso_n_code = Text(r, 10);
    if (columns >= 17)
        ReadMetaData(r, e->meta_data, 11, true);
}

// --- CoordAxis --------------------------------------------------------------------------------------

void CoordAxis_DBMapper::ReadRow(const DB::SQLiteResult& r, CoordAxis* e) {
    e->coord_axis_code = Int(r, 0);
    e->coord_sys_code = Int(r, 1);
    e->coord_axis_name_code = Int(r, 2);
    e->coord_axis_orientation = Text(r, 3);
    e->coord_axis_abbreviation = Text(r, 4);
    e->uom_code = Int(r, 5);
    e->coord_axis_order = Int(r, 6);
}

// The inserts name no columns, so SQLite matches values to columns by position and refuses the
// statement if their number differs from the table's. A column added to a table therefore needs
// another question mark here and another call in Bind.
std::string CoordAxis_DBMapper::GetInsertSQL() const { return "insert into epsg_coordinateaxis values (?,?,?,?,?,?,?);"; }

std::string CoordAxis_DBMapper::GetUpdateSQL() const {
    return "update epsg_coordinateaxis set coord_sys_code = ?, coord_axis_name_code = ?, coord_axis_orientation = ?, "
           "coord_axis_abbreviation = ?, uom_code = ?, coord_axis_order = ? where coord_axis_code = ? ;";
}

void CoordAxis_DBMapper::Bind(CoordAxis* e, DB::SQLiteQuery& q, bool for_update) {
    // The lambda captures by reference, which is sound because BindRow runs it before returning
    // and does not store it.
    BindRow(q, e->coord_axis_code, for_update, [&] {
        q.BindInt(e->coord_sys_code);
        q.BindInt(e->coord_axis_name_code);
        q.BindText(e->coord_axis_orientation);
        q.BindText(e->coord_axis_abbreviation);
        q.BindInt(e->uom_code);
        q.BindInt(e->coord_axis_order);
    });
}

// --- CoordAxisName ----------------------------------------------------------------------------------

void CoordAxisName_DBMapper::ReadRow(const DB::SQLiteResult& r, CoordAxisName* e) {
    e->coord_axis_name_code = Int(r, 0);
    e->coord_axis_name = Text(r, 1);
    e->description = Text(r, 2);
    // The metadata starts right after the three columns read above and fills 3 to 8, which makes
    // the nine values of the insert.
    ReadMetaData(r, e->meta_data, 3, true);
}

std::string CoordAxisName_DBMapper::GetInsertSQL() const {
    return "insert into epsg_coordinateaxisname values (?,?,?,?,?,?,?,?,?);";
}

// The assignments stand in the order in which Bind supplies them: name, description, six metadata
// values, and the code for the where clause.
std::string CoordAxisName_DBMapper::GetUpdateSQL() const {
    return "update epsg_coordinateaxisname set coord_axis_name = ?, description = ?, " +
           MetaDataUpdateSQL(true, true) + "where coord_axis_name_code = ?;";
}

void CoordAxisName_DBMapper::Bind(CoordAxisName* e, DB::SQLiteQuery& q, bool for_update) {
    BindRow(q, e->coord_axis_name_code, for_update, [&] {
        q.BindText(e->coord_axis_name);
        q.BindText(e->description);
        BindMetaData(q, e->meta_data, true);
    });
}

// --- CoordOp ----------------------------------------------------------------------------------------

void CoordOp_DBMapper::ReadRow(const DB::SQLiteResult& r, CoordOp* e) {
    // The code must be read before the type, because ReadVocabulary files an unlisted type text
    // under it. In the other order the text would be stored under whatever code the entity held
    // before.
    e->coord_op_code = Int(r, 0);
    e->coord_op_name = Text(r, 1);
    e->coord_op_type = ReadVocabulary(r, 2, e->coord_op_code, CoordOpTypeIndex);
    e->source_crs_code = Int(r, 3);
    e->target_crs_code = Int(r, 4);
    e->coord_tfm_version = Text(r, 5);
    e->coord_op_variant = Int(r, 6);
    e->area_of_use_code = Int(r, 7);
    e->coord_op_scope = Text(r, 8);
    e->coord_op_accuracy = Real(r, 9);
    e->coord_op_method_code = Int(r, 10);
    e->uom_code_source_coord_diff = Int(r, 11);
    e->uom_code_target_coord_diff = Int(r, 12);
    // show_operation lies between change_id and deprecated.
    e->meta_data.remarks = Text(r, 13);
    e->meta_data.information_source = Text(r, 14);
    e->meta_data.data_source = Text(r, 15);
    // Although the metadata is read column by column here, the date still goes through the shared
    // reader, so a refused date does not stop the load.
    ReadRevisionDate(r, 16, e->meta_data);
    e->meta_data.change_id = Text(r, 17);
    e->show_operation = Bool(r, 18);
    e->meta_data.deprecated = Bool(r, 19);
}

std::string CoordOp_DBMapper::GetInsertSQL() const {
    return "insert into epsg_coordoperation values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
}

// The metadata assignments are written out because show_operation stands between change_id and
// deprecated. MetaDataUpdateSQL would put deprecated first, which does not match the order of
// Bind.
std::string CoordOp_DBMapper::GetUpdateSQL() const {
    return "update epsg_coordoperation set coord_op_name = ?, coord_op_type = ?, source_crs_code = ?, "
           "target_crs_code = ?, coord_tfm_version = ?, coord_op_variant = ?, area_of_use_code = ?, "
           "coord_op_scope = ?, coord_op_accuracy = ?, coord_op_method_code = ?, uom_code_source_coord_diff = ?, "
           "uom_code_target_coord_diff = ?, remarks = ?, information_source = ?, data_source = ?, "
           "revision_date = ?, change_id = ?, show_operation = ?, deprecated = ? where coord_op_code = ?;";
}

void CoordOp_DBMapper::Bind(CoordOp* e, DB::SQLiteQuery& q, bool for_update) {
    BindRow(q, e->coord_op_code, for_update, [&] {
        q.BindText(e->coord_op_name);
        q.BindText(VocabularyTextFor(e->coord_op_code, e->coord_op_type, CoordOpTypeName));
        q.BindInt(e->source_crs_code);
        q.BindInt(e->target_crs_code);
        q.BindText(e->coord_tfm_version);
        q.BindInt(e->coord_op_variant);
        q.BindInt(e->area_of_use_code);
        q.BindText(e->coord_op_scope);
        q.BindDouble(e->coord_op_accuracy);
        q.BindInt(e->coord_op_method_code);
        q.BindInt(e->uom_code_source_coord_diff);
        q.BindInt(e->uom_code_target_coord_diff);
        // These values are bound singly for the same reason: BindMetaData would bind deprecated
        // straight after change_id, where the statement expects show_operation.
        q.BindText(e->meta_data.remarks);
        q.BindText(e->meta_data.information_source);
        q.BindText(e->meta_data.data_source);
        q.BindText(RevisionDateText(e->meta_data));
        q.BindText(e->meta_data.change_id);
        q.BindInt(e->show_operation ? 1 : 0);
        q.BindInt(e->meta_data.deprecated ? 1 : 0);
    });
}

// --- CoordOpMethod ----------------------------------------------------------------------------------

void CoordOpMethod_DBMapper::ReadRow(const DB::SQLiteResult& r, CoordOpMethod* e) {
    e->coord_op_method_code = Int(r, 0);
    e->coord_op_method_name = Text(r, 1);
    e->reverse_op = Bool(r, 2);
    e->formula = Text(r, 3);
    e->example = Text(r, 4);
    // Five columns of its own come first, so the metadata occupies 5 to 10 and the row has eleven
    // columns.
    ReadMetaData(r, e->meta_data, 5, true);
}

std::string CoordOpMethod_DBMapper::GetInsertSQL() const {
    return "insert into epsg_coordoperationmethod values (?,?,?,?,?,?,?,?,?,?,?);";
}

std::string CoordOpMethod_DBMapper::GetUpdateSQL() const {
    return "update epsg_coordoperationmethod set coord_op_method_name = ?, reverse_op = ?, formula = ?, example = ?, " +
           MetaDataUpdateSQL(true, true) + "where coord_op_method_code = ?;";
}

void CoordOpMethod_DBMapper::Bind(CoordOpMethod* e, DB::SQLiteQuery& q, bool for_update) {
    BindRow(q, e->coord_op_method_code, for_update, [&] {
        q.BindText(e->coord_op_method_name);
        q.BindInt(e->reverse_op ? 1 : 0);
        q.BindText(e->formula);
        q.BindText(e->example);
        BindMetaData(q, e->meta_data, true);
    });
}

// --- CoordOpParm ------------------------------------------------------------------------------------

void CoordOpParm_DBMapper::ReadRow(const DB::SQLiteResult& r, CoordOpParm* e) {
    e->parameter_code = Int(r, 0);
    e->parameter_name = Text(r, 1);
    e->description = Text(r, 2);
    // This table has no remarks column, so the metadata is five columns, 3 to 7. The flag is false
    // here, in the update text and in Bind, and the three must agree.
    ReadMetaData(r, e->meta_data, 3, false);
}

std::string CoordOpParm_DBMapper::GetInsertSQL() const {
    return "insert into epsg_coordoperationparam values (?,?,?,?,?,?,?,?);";
}

std::string CoordOpParm_DBMapper::GetUpdateSQL() const {
    return "update epsg_coordoperationparam set parameter_name = ?, description = ?, " +
           MetaDataUpdateSQL(false, true) + "where parameter_code = ?;";
}

void CoordOpParm_DBMapper::Bind(CoordOpParm* e, DB::SQLiteQuery& q, bool for_update) {
    BindRow(q, e->parameter_code, for_update, [&] {
        q.BindText(e->parameter_name);
        q.BindText(e->description);
        BindMetaData(q, e->meta_data, false);
    });
}

// --- CoordOpParmVal ---------------------------------------------------------------------------------

void CoordOpParmVal_DBMapper::ReadRow(const DB::SQLiteResult& r, CoordOpParmVal* e) {
    e->parameter_code = Int(r, 0);
    e->coord_op_code = Int(r, 1);
    e->coord_op_method_code = Int(r, 2);
    e->parameter_value = Real(r, 3);
    e->param_value_file_ref = Text(r, 4);
    e->uom_code = Int(r, 5);
    // This flag is stored as a word, not as a number. Only the exact text "Yes" counts as true;
    // "No", an empty text or another spelling such as "yes" reads as false.
    e->param_sign_reversal = Text(r, 6) == "Yes";
}

std::string CoordOpParmVal_DBMapper::GetInsertSQL() const {
    return "insert into epsg_coordoperationparamvalue values (?,?,?,?,?,?);";
}

void CoordOpParmVal_DBMapper::Bind(CoordOpParmVal* e, DB::SQLiteQuery& q, bool /*for_update*/) {
    q.BindInt(e->coord_op_code);
    q.BindInt(e->coord_op_method_code);
    q.BindInt(e->parameter_code);
    q.BindDouble(e->parameter_value);
    q.BindText(e->param_value_file_ref);
    q.BindInt(e->uom_code);
}

// --- CoordRefSys ------------------------------------------------------------------------------------

void CoordRefSys_DBMapper::ReadRow(const DB::SQLiteResult& r, CoordRefSys* e) {
    e->coord_ref_sys_code = Int(r, 0);
    e->coord_ref_sys_name = Text(r, 1);
    e->area_of_use_code = Int(r, 2);
    e->coord_ref_sys_kind = ReadVocabulary(r, 3, e->coord_ref_sys_code, CRSKindIndex);
    e->coord_sys_code = Int(r, 4);
    e->datum_code = Int(r, 5);
    e->base_crs_code = Int(r, 6);
    e->projection_conv_code = Int(r, 7);
    e->cmpd_horizcrs_code = Int(r, 8);
    e->cmpd_vertcrs_code = Int(r, 9);
    e->crs_scope = Text(r, 10);
    // ReadMetaData cannot be used here, since it would take column 16 for deprecated, and in the
    // version-9 layout that column is show_crs.
    e->meta_data.remarks = Text(r, 11);
    e->meta_data.information_source = Text(r, 12);
    e->meta_data.data_source = Text(r, 13);
    ReadRevisionDate(r, 14, e->meta_data);
    e->meta_data.change_id = Text(r, 15);
    // In a table with fewer than 18 columns, the last two flags are not read and keep the values
    // the entity already had.
    if (TableColumnCount("epsg_coordinatereferencesystem") < 18)
        return;
    // The version-9 layout keeps show_crs before deprecated.
    const bool v9 = schema_state == 0;
    // The two flags trade places between layouts. With schema_state 0, column 16 is show_crs and
    // column 17 is deprecated; with another state it is the reverse. Reading with the wrong layout
    // raises no error, but would show a hidden system as deprecated or the other way round.
    e->meta_data.deprecated = Bool(r, v9 ? 17 : 16);
    e->show_crs = Bool(r, v9 ? 16 : 17);
}

std::string CoordRefSys_DBMapper::GetInsertSQL() const {
    return "insert into epsg_coordinatereferencesystem values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
}

// The update names its columns, so it does not depend on where the table keeps the two flags. What
// counts is that deprecated comes before show_crs in this text, as in Bind.
std::string CoordRefSys_DBMapper::GetUpdateSQL() const {
    return "update epsg_coordinatereferencesystem set coord_ref_sys_name = ?, area_of_use_code = ?, "
           "coord_ref_sys_kind = ?, coord_sys_code = ?, datum_code = ?, base_crs_code = ?, projection_conv_code = ?, "
           "cmpd_horizcrs_code = ?, cmpd_vertcrs_code = ?, crs_scope = ?, remarks = ?, information_source = ?, "
           "data_source = ?, revision_date = ?, change_id = ?, deprecated = ?, show_crs = ? "
           "where coord_ref_sys_code = ?;";
}

void CoordRefSys_DBMapper::Bind(CoordRefSys* e, DB::SQLiteQuery& q, bool for_update) {
    BindRow(q, e->coord_ref_sys_code, for_update, [&] {
        q.BindText(e->coord_ref_sys_name);
        q.BindInt(e->area_of_use_code);
        q.BindText(VocabularyTextFor(e->coord_ref_sys_code, e->coord_ref_sys_kind, CRSKindName));
        q.BindInt(e->coord_sys_code);
        q.BindInt(e->datum_code);
        q.BindInt(e->base_crs_code);
        q.BindInt(e->projection_conv_code);
        q.BindInt(e->cmpd_horizcrs_code);
        q.BindInt(e->cmpd_vertcrs_code);
        q.BindText(e->crs_scope);
        // This binds deprecated as its last value, so show_crs has to follow directly after it.
        BindMetaData(q, e->meta_data, true);
        q.BindInt(e->show_crs ? 1 : 0);
    });
}

// --- CoordSys ---------------------------------------------------------------------------------------

void CoordSys_DBMapper::ReadRow(const DB::SQLiteResult& r, CoordSys* e) {
    e->coord_sys_code = Int(r, 0);
    e->coord_sys_name = Text(r, 1);
    // Relies on coord_sys_code having been read above, since an unlisted type is remembered under
    // that code.
    e->coord_sys_type = ReadVocabulary(r, 2, e->coord_sys_code, CoordSysTypeIndex);
    e->dimension = Int(r, 3);
    ReadMetaData(r, e->meta_data, 4, true);
}

std::string CoordSys_DBMapper::GetInsertSQL() const {
    return "insert into epsg_coordinatesystem values(?,?,?,?,?,?,?,?,?,?);";
}

std::string CoordSys_DBMapper::GetUpdateSQL() const {
    return "update epsg_coordinatesystem set coord_sys_name = ?, coord_sys_type = ?, dimension = ?, " +
           MetaDataUpdateSQL(true, true) + "where coord_sys_code = ?;";
}

void CoordSys_DBMapper::Bind(CoordSys* e, DB::SQLiteQuery& q, bool for_update) {
    BindRow(q, e->coord_sys_code, for_update, [&] {
        q.BindText(e->coord_sys_name);
        q.BindText(VocabularyTextFor(e->coord_sys_code, e->coord_sys_type, CoordSysTypeName));
        q.BindInt(e->dimension);
        BindMetaData(q, e->meta_data, true);
    });
}

// --- Datum ------------------------------------------------------------------------------------------

void Datum_DBMapper::ReadRow(const DB::SQLiteResult& r, Datum* e) {
    e->datum_code = Int(r, 0);
    e->datum_name = Text(r, 1);
    e->datum_type = ReadVocabulary(r, 2, e->datum_code, DatumTypeIndex);
    e->origin_description = Text(r, 3);
    e->realization_epoch = Text(r, 4);
    e->ellipsoid_code = Int(r, 5);
    e->prime_meridian_code = Int(r, 6);
    e->area_of_use_code = Int(r, 7);
    e->datum_scope = Text(r, 8);
    // Fills columns 9 to 14, which exist in each layout handled here; the columns after 14 depend
    // on the version.
    ReadMetaData(r, e->meta_data, 9, true);
    // A version-9 row ends after the metadata, a version-10 row before anchor_epoch.
    const int columns = TableColumnCount("epsg_datum");
    // Fifteen columns end with the metadata and 19 end with realization_method_code. For a shorter
    // table the remaining fields are left as the entity had them, so they are meaningful only if
    // its initial values are.
    if (columns < 19)
        return;
    e->conventional_rs_code = Int(r, 15);
    // Kept as plain text, unlike the revision date, so a value such as a bare year is carried
    // through without parsing.
    e->publication_date = Text(r, 16);
    e->frame_reference_epoch = Real(r, 17);
    e->realization_method_code = Int(r, 18);
    // Both conditions must hold: with schema_state 1 the epoch is skipped even if the table has a
    // twentieth column, and with another state the column must really exist before it is read.
    if (schema_state != 1 && columns >= 20)
        e->anchor_epoch = Real(r, 19);
}

// Twenty values need the full layout with anchor_epoch. SQLite refuses this statement on the
// shorter tables that ReadRow can still read.
std::string Datum_DBMapper::GetInsertSQL() const {
    return "insert into epsg_datum values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
}

// The metadata stands in the middle of this list, so MetaDataUpdateSQL is told that it is not last
// and ends with a comma. Without that comma the statement would be a syntax error.
std::string Datum_DBMapper::GetUpdateSQL() const {
    return "update epsg_datum set datum_name = ?, datum_type = ?, origin_description = ?, realization_epoch = ?, "
           "ellipsoid_code = ?, prime_meridian_code = ?, area_of_use_code = ?, datum_scope = ?, " +
           MetaDataUpdateSQL(true, false) +
           "conventional_rs_code = ?, publication_date = ?, frame_reference_epoch = ?, "
           "realization_method_code = ?, anchor_epoch = ? where datum_code = ?;";
}

void Datum_DBMapper::Bind(Datum* e, DB::SQLiteQuery& q, bool for_update) {
    BindRow(q, e->datum_code, for_update, [&] {
        q.BindText(e->datum_name);
        q.BindText(VocabularyTextFor(e->datum_code, e->datum_type, DatumTypeName));
        q.BindText(e->origin_description);
        q.BindText(e->realization_epoch);
        q.BindInt(e->ellipsoid_code);
        q.BindInt(e->prime_meridian_code);
        q.BindInt(e->area_of_use_code);
        q.BindText(e->datum_scope);
        BindMetaData(q, e->meta_data, true);
        q.BindInt(e->conventional_rs_code);
        q.BindText(e->publication_date);
        q.BindDouble(e->frame_reference_epoch);
        q.BindInt(e->realization_method_code);
        q.BindDouble(e->anchor_epoch);
    });
}

// --- DatumEnsembleMember ----------------------------------------------------------------------------

void DatumEnsembleMember_DBMapper::ReadRow(const DB::SQLiteResult& r, DatumEnsembleMember* e) {
    e->datum_ensemble_code = Int(r, 0);
    e->datum_code = Int(r, 1);
    e->datum_sequence = Int(r, 2);
}

std::string DatumEnsembleMember_DBMapper::GetInsertSQL() const {
    return "insert into epsg_datumensemblemember values (?,?,?);";
}

std::string DatumEnsembleMember_DBMapper::GetUpdateSQL() const {
    return "update epsg_datumensemblemember set datum_ensemble_code = ?, datum_sequence = ? where datum_code = ? ;";
}

// BindRow does not fit, because the where clause uses datum_code, which is the second column of
// the table and not the first. For ensemble 10, datum 20 and sequence 3, an insert binds 10, 20, 3
// and an update binds 10, 3, 20.
void DatumEnsembleMember_DBMapper::Bind(DatumEnsembleMember* e, DB::SQLiteQuery& q, bool for_update) {
    if (for_update) {
        q.BindInt(e->datum_ensemble_code);
        q.BindInt(e->datum_sequence);
        q.BindInt(e->datum_code);
        return;
    }
    q.BindInt(e->datum_ensemble_code);
    q.BindInt(e->datum_code);
    q.BindInt(e->datum_sequence);
}

// --- Ellipsoid --------------------------------------------------------------------------------------

void Ellipsoid_DBMapper::ReadRow(const DB::SQLiteResult& r, Ellipsoid* e) {
    e->ellipsoid_code = Int(r, 0);
    e->ellipsoid_name = Text(r, 1);
    e->semi_major_axis = Real(r, 2);
    e->uom_code = Int(r, 3);
    // The inverse flattening and the semi-minor axis are both taken as stored, and neither is
    // computed from the other here. Code that changes one has to see to the other itself before
    // saving.
    e->inv_flattening = Real(r, 4);
    e->semi_minor_axis = Real(r, 5);
    e->ellipsoid_shape = Bool(r, 6);
    ReadMetaData(r, e->meta_data, 7, true);
}

std::string Ellipsoid_DBMapper::GetInsertSQL() const {
    return "insert into epsg_ellipsoid values(?,?,?,?,?,?,?,?,?,?,?,?,?);";
}

std::string Ellipsoid_DBMapper::GetUpdateSQL() const {
    return "update epsg_ellipsoid set ellipsoid_name = ?, semi_major_axis = ?, uom_code = ?, inv_flattening = ?, "
           "semi_minor_axis = ?, ellipsoid_shape = ?, " +
           MetaDataUpdateSQL(true, true) + "where ellipsoid_code = ?;";
}

void Ellipsoid_DBMapper::Bind(Ellipsoid* e, DB::SQLiteQuery& q, bool for_update) {
    BindRow(q, e->ellipsoid_code, for_update, [&] {
        q.BindText(e->ellipsoid_name);
        // Axis lengths are written as plain numbers in the unit given by uom_code, with no
        // conversion, so a changed unit needs changed lengths as well.
        q.BindDouble(e->semi_major_axis);
        q.BindInt(e->uom_code);
        q.BindDouble(e->inv_flattening);
        q.BindDouble(e->semi_minor_axis);
        q.BindInt(e->ellipsoid_shape ? 1 : 0);
        BindMetaData(q, e->meta_data, true);
    });
}

// --- Extent -----------------------------------------------------------------------------------------

void Extent_DBMapper::ReadRow(const DB::SQLiteResult& r, Extent* e) {
    e->extent_code = Int(r, 0);
    e->extent_name = Text(r, 1);
    e->extent_description = Text(r, 2);
    // The order here is south, west, north, east, and the update text and Bind follow it. All four
    // are plain doubles, so a swapped pair would be stored without an error.
    e->bbox_south_bound_lat = Real(r, 3);
    e->bbox_west_bound_lon = Real(r, 4);
    e->bbox_north_bound_lat = Real(r, 5);
    e->bbox_east_bound_lon = Real(r, 6);
    e->area_polygon_file_ref = Text(r, 7);
    e->iso_a2_code = Text(r, 8);
    e->iso_a3_code = Text(r, 9);
    e->iso_n_code = Text(r, 10);
    e->vertical_extent_min = Real(r, 11);
    e->vertical_extent_max = Real(r, 12);
    e->vertical_extent_crs_code = Int(r, 13);
    e->temporal_extent_begin = Text(r, 14);
    e->temporal_extent_end = Text(r, 15);
    // Sixteen columns of its own put the metadata at 16 to 21, which gives the 22 values of the
    // insert.
    ReadMetaData(r, e->meta_data, 16, true);
}

std::string Extent_DBMapper::GetInsertSQL() const {
    return "insert into epsg_extent values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);";
}

std::string Extent_DBMapper::GetUpdateSQL() const {
    return "update epsg_extent set extent_name = ?, extent_description = ?, bbox_south_bound_lat = ?, "
           "bbox_west_bound_lon = ?, bbox_north_bound_lat = ?, bbox_east_bound_lon = ?, area_polygon_file_ref = ?, "
           "iso_a2_code = ?, iso_a3_code = ?, iso_n_code = ?, vertical_extent_min = ?, vertical_extent_max = ?, "
           "vertical_extent_crs_code = ?, temporal_extent_begin = ?, temporal_extent_end = ?, " +
           MetaDataUpdateSQL(true, true) + "where extent_code = ? ;";
}

// Binds 15 fields and six metadata values besides the code. As many neighbours share a type, a
// call out of place would store a value in the wrong column without failing, so compare this list
// with the update text when changing either.
void Extent_DBMapper::Bind(Extent* e, DB::SQLiteQuery& q, bool for_update) {
    BindRow(q, e->extent_code, for_update, [&] {
        q.BindText(e->extent_name);
        q.BindText(e->extent_description);
        q.BindDouble(e->bbox_south_bound_lat);
        q.BindDouble(e->bbox_west_bound_lon);
        q.BindDouble(e->bbox_north_bound_lat);
        q.BindDouble(e->bbox_east_bound_lon);
        q.BindText(e->area_polygon_file_ref);
        q.BindText(e->iso_a2_code);
        q.BindText(e->iso_a3_code);
        q.BindText(e->iso_n_code);
        q.BindDouble(e->vertical_extent_min);
        q.BindDouble(e->vertical_extent_max);
        q.BindInt(e->vertical_extent_crs_code);
        q.BindText(e->temporal_extent_begin);
        q.BindText(e->temporal_extent_end);
        BindMetaData(q, e->meta_data, true);
    });
}

// --- PrimeMeridian ----------------------------------------------------------------------------------

void PrimeMeridian_DBMapper::ReadRow(const DB::SQLiteResult& r, PrimeMeridian* e) {
    e->prime_meridian_code = Int(r, 0);
    e->prime_meridian_name = Text(r, 1);
    // The longitude is copied as stored, in the unit named by uom_code, and is not converted here.
    // A caller has to apply the unit before comparing two meridians.
    e->greenwich_longitude = Real(r, 2);
    e->uom_code = Int(r, 3);
    ReadMetaData(r, e->meta_data, 4, true);
}

std::string PrimeMeridian_DBMapper::GetInsertSQL() const {
    return "insert into epsg_primemeridian values(?,?,?,?,?,?,?,?,?,?);";
}

std::string PrimeMeridian_DBMapper::GetUpdateSQL() const {
    return "update epsg_primemeridian set prime_meridian_name = ?, greenwich_longitude = ?, uom_code = ?, " +
           MetaDataUpdateSQL(true, true) + "where prime_meridian_code = ?;";
}

void PrimeMeridian_DBMapper::Bind(PrimeMeridian* e, DB::SQLiteQuery& q, bool for_update) {
    BindRow(q, e->prime_meridian_code, for_update, [&] {
        q.BindText(e->prime_meridian_name);
        q.BindDouble(e->greenwich_longitude);
        q.BindInt(e->uom_code);
        BindMetaData(q, e->meta_data, true);
    });
}

// --- Scope ------------------------------------------------------------------------------------------

void Scope_DBMapper::ReadRow(const DB::SQLiteResult& r, Scope* e) {
    e->scope_code = Int(r, 0);
    e->scope = Text(r, 1);
    // With only a code and a text before it, the metadata starts at column 2 and ends at 7, for
    // eight columns in all.
    ReadMetaData(r, e->meta_data, 2, true);
}

std::string Scope_DBMapper::GetInsertSQL() const { return "insert into epsg_scope values (?,?,?,?,?,?,?,?);"; }

std::string Scope_DBMapper::GetUpdateSQL() const {
    return "update epsg_scope set scope = ?, " + MetaDataUpdateSQL(true, true) + "where scope_code = ? ;";
}

void Scope_DBMapper::Bind(Scope* e, DB::SQLiteQuery& q, bool for_update) {
    BindRow(q, e->scope_code, for_update, [&] {
        q.BindText(e->scope);
        BindMetaData(q, e->meta_data, true);
    });
}

// --- UOM --------------------------------------------------------------------------------------------

void UOM_DBMapper::ReadRow(const DB::SQLiteResult& r, UOM* e) {
    e->uom_code = Int(r, 0);
    e->unit_of_meas_name = Text(r, 1);
    // The code is read first here too, so that a unit type outside the list can be filed under it
    // and written back by Bind.
    e->unit_of_meas_type = ReadVocabulary(r, 2, e->uom_code, UOMTypeIndex);
    e->target_uom_code = Int(r, 3);
    // The two factors stay separate and are not reduced to a quotient. A unit defined by the ratio
    // 12 / 39.37 keeps both numbers through a load and a save, with no rounding from a division.
    e->factor_b = Real(r, 4);
    e->factor_c = Real(r, 5);
    ReadMetaData(r, e->meta_data, 6, true);
}

std::string UOM_DBMapper::GetInsertSQL() const {
    return "insert into epsg_unitofmeasure values (?,?,?,?,?,?,?,?,?,?,?,?);";
}

std::string UOM_DBMapper::GetUpdateSQL() const {
    return "update epsg_unitofmeasure set unit_of_meas_name = ?, unit_of_meas_type = ?, target_uom_code = ?, "
           "factor_b = ?, factor_c = ?, " +
           MetaDataUpdateSQL(true, true) + "where uom_code = ?;";
}

// The target unit and both factors are bound as given: nothing here checks that the target exists
// or that factor_c is not zero.
void UOM_DBMapper::Bind(UOM* e, DB::SQLiteQuery& q, bool for_update) {
    BindRow(q, e->uom_code, for_update, [&] {
        q.BindText(e->unit_of_meas_name);
        q.BindText(VocabularyTextFor(e->uom_code, e->unit_of_meas_type, UOMTypeName));
        q.BindInt(e->target_uom_code);
        q.BindDouble(e->factor_b);
        q.BindDouble(e->factor_c);
        BindMetaData(q, e->meta_data, true);
    });
}

// --- Usage ------------------------------------------------------------------------------------------

void Usage_DBMapper::ReadRow(const DB::SQLiteResult& r, Usage* e) {
    e->usage_code = Int(r, 0);
    // The table name and object_code form one reference: the code alone does not say which kind of
    // object is meant. The two should be changed together.
    e->object_table_name = Text(r, 1);
    e->object_code = Int(r, 2);
    e->extent_code = Int(r, 3);
    e->scope_code = Int(r, 4);
}

std::string Usage_DBMapper::GetInsertSQL() const { return "insert into epsg_usage values (?,?,?,?,?);"; }

std::string Usage_DBMapper::GetUpdateSQL() const {
    return "update epsg_usage set object_table_name = ?, object_code = ?, extent_code = ?, scope_code = ? "
           "where usage_code = ? ;";
}

// This table has no metadata columns, so the four fields and the code are the whole row, in the
// order of the update text.
void Usage_DBMapper::Bind(Usage* e, DB::SQLiteQuery& q, bool for_update) {
    BindRow(q, e->usage_code, for_update, [&] {
        q.BindText(e->object_table_name);
        q.BindInt(e->object_code);
        q.BindInt(e->extent_code);
        q.BindInt(e->scope_code);
    });
}

}  // namespace Domain::EPSG
