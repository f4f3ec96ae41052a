/*
 * Reports which dataset a database holds, and creates or upgrades the tables of a database to the
 * current schema. Each step runs the schema script and sets user_version in one transaction, and
 * setting it also refreshes schema_state. The version-10 step adds what is lacking in place. The
 * version-9 step first copies the file, drops the tables whose layout changed, and then reads
 * their rows back from the copy, turning areas into extents and linking datums and reference
 * systems to them by usages.
 */
#include "epsg/db/EPSGSchemaVersions.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "app/AtomicFileWriter.h"
#include "db/SQLiteWrapper.h"
#include "epsg/AreaEntities.h"
#include "epsg/CoordRefSys.h"
#include "epsg/DatumEntities.h"
#include "epsg/db/EPSGSchema.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/db/RowMappers.h"

namespace fs = std::filesystem;

namespace Domain {

DBVersion::DBVersion(EPSG::EPSG_DB& database) {
    DB::SQLite* connection = database.GetConnection();
    switch (database.GetKind()) {
        case EPSG::EPSG_DB_REFERENCE: {
            if (!connection)
                return;
            if (connection->ExecuteScalar("select count(*) from sqlite_master where name ='epsg_versionhistory' "
                                          "and type='table'") <= 0)
                return;
            // The highest history code is taken as the newest release; with no such row the
            // version stays empty and the date 0.
            auto result = connection->Query(
                "select version_number, version_date from epsg_versionhistory order by version_history_code desc "
                "limit 1");
            if (!result)
                return;
            version = result->ColumnText(0);
            date = result->ColumnDate(1);
            source = "EPSG";
            return;
        }
        case EPSG::EPSG_DB_USER: version = "USER"; return;
        case EPSG::EPSG_DB_WORKING: version = "WORKING"; return;
        default: return;
    }
}

namespace EPSG {

void EPSG_DB::ReadSchemaState() { schema_state = SchemaStateOfUserVersion(connection ? ReadUserVersion() : 0); }

int EPSG_DB::ReadUserVersion() { return connection->ExecuteScalar("pragma user_version"); }

void EPSG_DB::SetUserVersion(int version) {
    connection->Execute("pragma user_version = " + std::to_string(version) + ";");
    ReadSchemaState();
}

bool EPSG_DB::ColumnExists(const std::string& table, const std::string& column) {
    DB::SQLiteFilter names;
    names.AddValue(table).AddValue(column);
    return connection->ExecuteScalarFiltered("select count(*) from pragma_table_info(?) where name = ?", names) > 0;
}

namespace {

// The version stamp changes with the tables: a failure anywhere leaves both as they were.
template <class Work>
void InOneTransaction(DB::SQLite& connection, Work work) {
    DB::SQLiteTransaction transaction(connection);
    work();
    // A failed commit becomes an exception, so no caller goes on as if the schema had changed.
    if (!transaction.Commit())
        throw DB::SQLiteException("schema change rolled back");
}

}  // namespace

void EPSG_DB::CreateSchema() {
    InOneTransaction(*connection, [&] {
        connection->ExecuteUTF8(SchemaScript());
        SetUserVersion(EPSG_SCHEMA_VERSION);
    });
}

void EPSG_DB::UpgradeFromV10() {
    InOneTransaction(*connection, [&] {
        // SQLite's ADD COLUMN has no IF NOT EXISTS and fails on a column that is there already,
        // hence the test. Rows already stored get NULL.
        if (!ColumnExists("epsg_datum", "anchor_epoch"))
            connection->Execute("alter table epsg_datum add column anchor_epoch real;");
        connection->ExecuteUTF8(SchemaScript());
        SetUserVersion(EPSG_SCHEMA_VERSION);
    });
}

void EPSG_DB::TakeV9Backup() {
    // The version-9 file is whole whenever it is opened here (the rebuild is one transaction), so a
    // fresh copy replaces any backup left from an earlier file of the same name.
    const std::string backup = GetV9BackupPath();
    App::AtomicFileWriter writer(backup);
    if (!writer.Create()) throw std::runtime_error("cannot write " + backup + ": " + std::strerror(errno));
    // copy_file refuses an existing target without overwrite_existing. The copy goes to the
    // temporary path, and only Commit puts it under the backup's name.
    fs::copy_file(path, writer.TempPath(), fs::copy_options::overwrite_existing);
    if (!writer.Commit()) throw std::runtime_error("cannot write " + backup + ": " + std::strerror(errno));
}

void EPSG_DB::UpgradeFromV9() {
    // The backup must exist before anything is dropped, since ImportV9Data reads the old rows from
    // it and from nowhere else.
    TakeV9Backup();
    v9_import_pending = true;
    InOneTransaction(*connection, [&] {
        // The script would keep a table of the same name, so the old CRS and datum tables must go
        // before it runs; epsg_area has no place in the new schema. Tables not named here keep
        // their rows.
        connection->Execute("drop table if exists epsg_area;");
        connection->Execute("drop table if exists epsg_coordinatereferencesystem;");
        connection->Execute("drop table if exists epsg_datum;");
        connection->ExecuteUTF8(SchemaScript());
        ImportV9Data();
        SetUserVersion(EPSG_SCHEMA_VERSION);
    });
    v9_import_pending = false;
}

namespace {

bool HasTable(DB::SQLite& connection, const std::string& table) {
    DB::SQLiteFilter name;
    name.AddValue(table);
    return connection.ExecuteScalarFiltered("select count(*) from sqlite_master where type='table' and name = ?",
                                            name) > 0;
}

template <class T>
std::vector<std::shared_ptr<T>> ReadAllRows(DB::SQLite& connection, const std::string& table,
                                            EntityDBMapper<T>& mapper) {
    std::vector<std::shared_ptr<T>> rows;
    if (!HasTable(connection, table))
        return rows;
    auto result = connection.Query("select * from " + table);
    if (!result)
        return rows;
    // The result already stands on its first row, so Next comes after each read; calling it first
    // would lose a row.
    do {
        auto entity = std::make_shared<T>();
        mapper.ReadRow(*result, entity.get());
        rows.push_back(entity);
    } while (result->Next());
    return rows;
}

int CountWhere(DB::SQLite& connection, const std::string& sql, const DB::SQLiteFilter& values) {
    return connection.ExecuteScalarFiltered(sql, values);
}

bool CodeExists(DB::SQLite& connection, const std::string& table, const std::string& column, int code) {
    return connection.ExecuteScalar("select count(*) from " + table + " where " + column + " = " +
                                    std::to_string(code)) > 0;
}

// Update when the code exists, else insert. A row that fails to save is skipped, as a single bad
// row must not stop the upgrade of the rest.
template <class T>
bool SaveRow(DB::SQLite& connection, EntityDBMapper<T>& mapper, T* entity, const std::string& table,
             const std::string& code_column) {
    // The datum and CRS tables start empty after the drop, but an extent may already be there and
    // is then updated with the old area's values.
    if (CodeExists(connection, table, code_column, entity->GetCode()))
        return mapper.Update(entity);
    return mapper.Insert(entity);
}

// Ties an imported object to the extent made from its former area, so that the version-10 model
// finds it; the scope is the stored one of the same text when there is one.
void WriteUsage(DB::SQLite& connection, Usage_DBMapper& mapper, const std::string& object_table, int object_code,
                int extent_code, const std::string& scope_text, int& next_usage_code) {
    // Code 0 means that the object named no area. An extent that was not saved gets no usage
    // either, so none written here points to a missing extent.
    if (extent_code == 0 || !CodeExists(connection, "epsg_extent", "extent_code", extent_code))
        return;
    DB::SQLiteFilter object;
    object.AddValue(object_table).AddValue(object_code);
    if (CountWhere(connection, "select count(*) from epsg_usage where object_table_name = ? and object_code = ?",
                   object) > 0)
        return;
    Usage usage;
    usage.usage_code = next_usage_code++;
    usage.object_table_name = object_table;
    usage.object_code = object_code;
    usage.extent_code = extent_code;
    DB::SQLiteFilter scope;
    scope.AddValue(scope_text);
    auto found = connection.QueryFiltered("select scope_code from epsg_scope where scope = ?", scope);
    usage.scope_code = found ? found->ColumnInt(0) : 0;
    found.reset();
    mapper.Insert(&usage);
}

int NextUsageCode(DB::SQLite& connection) {
    const int last = connection.ExecuteScalar(
        "select coalesce(max(usage_code), 0) from epsg_usage where usage_code > 32999 and usage_code < 60000000");
    // Only codes from 33000 to 59999999 count. With 33005 as the highest the next is 33006; with
    // only 20000 and 61000000 stored the maximum is 0 and numbering starts at 49000.
    return last != 0 ? last + 1 : 49000;
}

}  // namespace

void EPSG_DB::ImportV9Data() {
    DB::SQLite backup(GetV9BackupPath(), DB::SQLite::ReadOnly);
    DB::SQLite& target = *connection;

    Area_DBMapper area_reader(&backup, SCHEMA_V9);
    Datum_DBMapper datum_reader(&backup, SCHEMA_V9);
    CoordRefSys_DBMapper crs_reader(&backup, SCHEMA_V9);
    Extent_DBMapper extent_writer(&target, SCHEMA_V11);
    Datum_DBMapper datum_writer(&target, SCHEMA_V11);
    CoordRefSys_DBMapper crs_writer(&target, SCHEMA_V11);
    Usage_DBMapper usage_writer(&target, SCHEMA_V11);

    // Extents come first because WriteUsage looks them up. Each keeps its area's code, so area 5
    // becomes extent 5 and an area_of_use_code of 5 still finds it.
    for (const auto& area : ReadAllRows(backup, "epsg_area", area_reader)) {
        Extent extent;
        extent.extent_code = area->area_code;
        extent.extent_name = area->area_name;
        extent.extent_description = area->area_of_use;
        extent.bbox_south_bound_lat = area->area_south_bound_lat;
        extent.bbox_west_bound_lon = area->area_west_bound_lon;
        extent.bbox_north_bound_lat = area->area_north_bound_lat;
        extent.bbox_east_bound_lon = area->area_east_bound_lon;
        extent.iso_a2_code = area->iso_a2_code;
        extent.iso_a3_code = area->iso_a3_code;
        extent.iso_n_code = area->iso_n_code;
        SaveRow(target, extent_writer, &extent, "epsg_extent", "extent_code");
    }

    // One counter, passed by reference, serves both loops: if the datums take 49000 and 49001, the
    // first CRS usage gets 49002.
    int next_usage_code = NextUsageCode(target);
    for (const auto& old : ReadAllRows(backup, "epsg_datum", datum_reader)) {
        Datum datum;
        datum.Assign(*old);
        // The usage follows only a saved row, so a datum that was skipped gets none here.
        if (SaveRow(target, datum_writer, &datum, "epsg_datum", "datum_code"))
            WriteUsage(target, usage_writer, "epsg_datum", datum.datum_code, datum.area_of_use_code,
                       datum.datum_scope, next_usage_code);
    }
    for (const auto& old : ReadAllRows(backup, "epsg_coordinatereferencesystem", crs_reader)) {
        CoordRefSys crs;
        crs.Assign(*old);
        if (SaveRow(target, crs_writer, &crs, "epsg_coordinatereferencesystem", "coord_ref_sys_code"))
            WriteUsage(target, usage_writer, "epsg_coordinatereferencesystem", crs.coord_ref_sys_code,
                       crs.area_of_use_code, crs.crs_scope, next_usage_code);
    }
}

}  // namespace EPSG
}  // namespace Domain
