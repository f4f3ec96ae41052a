/*
 * Opens the QC database, brings its tables to the current schema version and creates the table
 * access objects. The constructor registers the schema texts first, then reads the version stored
 * in the file and, when writing is allowed, creates, upgrades or refuses the file according to it.
 * An upgrade creates the missing tables whole and then walks a ladder of added columns, all in one
 * transaction together with the new version number. Problems are collected in the error list
 * instead of being thrown to the caller, so that list tells whether the database may be used.
 */
#include "db/QCDB.h"

#include <memory>

namespace DB {

namespace {

// The column order here is a contract: rows are read by position from "select *" and inserted
// without column names. SQLite appends an added column at the end of its table, so columns that
// came with later versions must stand last here too, in the order of the ladder. Otherwise a new
// file and an upgraded one would differ in layout, and values would land in the wrong members.
std::vector<std::string> BuildSchema() {
    // Deleting a line thus removes its results, their series, and the values and tests of those,
    // as long as foreign key enforcement is on for the connection.
    const char* const fk = " on update cascade on delete cascade";
    // With "if not exists" the same texts can run on a new file, a current one or one being
    // upgraded, without touching tables that are already there.
    auto table = [](const std::string& name, const std::string& columns) {
        return "create table if not exists " + name + "(" + columns + ");";
    };
    // With autoincrement SQLite does not hand out the id of a deleted row again, so ids keep
    // growing in the order of insertion, which the reading order by id relies on.
    const std::string id = "id integer primary key autoincrement, ";
    // Fourteen table texts and one last text that joins all the index statements. Whoever runs
    // them must therefore accept several statements in one string.
    return {
        table("qc_line", id + "type char(1), name text, number real, file_name text, seq integer, jd integer, "
                              "time real, qc_status integer, metric_conv real, fsp real, lsp real, sw_status integer"),
        table("qc_point", std::string("line_id integer references qc_line(id)") + fk +
                              ", idx integer, point_num real, code varchar(2), distance real, point_index integer, "
                              "E real, N real, primary key(line_id, idx)"),
        table("qc_result", id + "idx integer, line_id integer references qc_line(id)" + fk +
                               ", qc_type integer, item_name text, compare_name text, code text, line_type char(1), "
                               "point_index text, separate_codes bool"),
        table("qc_point_idx", std::string("result_id integer references qc_result(id)") + fk +
                                  ", point_idx integer, primary key(result_id, point_idx)"),
        table("qc_series", id + "result_id integer references qc_result(id)" + fk +
                               ", type integer, name text, unit_name text, mean real, min real, max real, sd real, "
                               "spec_str text, line_type char(1), result_idx integer, num_missed integer"),
        table("qc_value", id + "series_id integer references qc_series(id)" + fk + ", value real"),
        table("qc_test", id + "series_id integer references qc_series(id)" + fk +
                             ", name text, type integer, min real, max real, parm1 real, parm2 real, "
                             "num_failures real, result bool"),
        table("cur_file", id + "path text, name text, size integer, date_time text, status integer, "
                               "num_cells integer, cell_size real"),
        table("cur_record", id + "file_id integer references cur_file(id)" + fk +
                                ", date_time text, lat real, lon real, E real, N real, vsl_spd real, vsl_cmg real"),
        table("cur_cell", id + "file_id integer references cur_file(id)" + fk + ", idx integer, depth real"),
        table("cur_data", id + "record_id integer references cur_record(id)" + fk +
                              ", cell_idx integer, a_spd real, a_dir real, r_spd real, r_dir real"),
        table("cur_data_point", id + "has_data int, date_time text, E real, N real, vsl_spd real, vsl_cmg real, "
                                     "doff real, a_spd real, a_dir real, x_spd real, x_dir real"),
        table("cur_line_data", id + "line_name text, status integer, file_name text"),
        table("cur_line_data_point", id + "line_id integer references cur_line_data(id)" + fk +
                                         ", sp_idx int, vsl_spd real, vsl_cmg real, doff real, a_spd real, "
                                         "a_dir real, x_spd real, x_dir real, point_num real, point_index integer"),
        // Files hold the index of cur_line_data_point(line_id) under this name.
        "create index if not exists qc_point_idx_result_index on qc_point_idx(result_id);"
        "create index if not exists qc_series_result_index on qc_series(result_id);"
        "create index if not exists qc_value_series_index on qc_value(series_id);"
        "create index if not exists qc_test_series_index on qc_test(series_id);"
        "create index if not exists cur_record_file_id_index on cur_record(file_id);"
        "create index if not exists cur_cell_file_id_index on cur_cell(file_id);"
        "create index if not exists cur_data_record_id_index on cur_data(record_id);"
        "create index if not exists cur_line_data_point_file_id_index on cur_line_data_point(line_id);"
        // A run finds each line it stores by name and file name, and that line's results; the load
        // and the clean-up go from lines to their results. Without these each look-up reads the
        // whole table, so storing or loading a survey cost the square of its lines. Older files get
        // them on their next read-write open.
        "create index if not exists qc_line_name_file_index on qc_line(name, file_name);"
        "create index if not exists qc_result_line_index on qc_result(line_id);",
    };
}

// Files below version 3 held these tables in a form the program no longer reads.
const char* const DropBlock =
    "drop table if exists qc_point_id;drop table if exists qc_values;drop table if exists qc_series;"
    "drop table if exists qc_point;drop table if exists qc_result;drop table if exists qc_line;"
    "drop table if exists qc_test;drop table if exists cur_file;drop table if exists cur_record;"
    "drop table if exists cur_cell;drop table if exists cur_data;drop table if exists cur_data_point;"
    "drop table if exists cur_line_data_point;";

// A column appended by a version: files of that version and later have it.
struct LadderStep {
    // The step is due when this number is greater than the version stored in the file.
    std::int32_t version;
    const char* table;
    // Must name the same column as the statement adds, since its presence decides whether the
    // statement runs.
    const char* column;
    // The default fills the column in rows that exist already, so old rows read back with a
    // defined value.
    const char* statement;
};

// Steps run from top to bottom, which fixes the order of the appended columns. A file at version
// 12 has seven steps due: two of version 13, one each of 15 and 16, and three of 17. Version 14
// added no column. A further column needs an entry at the end, the same place at the end of its
// create text, and a higher Version.
const LadderStep Ladder[] = {
    {4, "qc_series", "spec_str", "alter table qc_series add column spec_str text default ''"},
    {5, "qc_result", "line_type", "alter table qc_result add column line_type char(1) default ''"},
    {5, "qc_series", "line_type", "alter table qc_series add column line_type char(1) default ''"},
    {6, "qc_series", "result_idx", "alter table qc_series add column result_idx integer default -1"},
    {7, "qc_line", "metric_conv", "alter table qc_line add column metric_conv real default 1"},
    {8, "qc_result", "point_index", "alter table qc_result add column point_index text default ''"},
    {9, "qc_series", "num_missed", "alter table qc_series add column num_missed integer default 0"},
    {10, "qc_point", "point_index", "alter table qc_point add column point_index integer default 0"},
    {11, "qc_line", "fsp", "alter table qc_line add column fsp real default 0"},
    {11, "qc_line", "lsp", "alter table qc_line add column lsp real default 0"},
    {12, "qc_result", "separate_codes", "alter table qc_result add column separate_codes bool default false"},
    {13, "qc_point", "E", "alter table qc_point add column E real default 0"},
    {13, "qc_point", "N", "alter table qc_point add column N real default 0"},
    {15, "cur_line_data", "status", "alter table cur_line_data add column status integer default 0"},
    {16, "qc_line", "sw_status", "alter table qc_line add column sw_status integer default 0"},
    {17, "cur_line_data", "file_name", "alter table cur_line_data add column file_name text default ''"},
    {17, "cur_line_data_point", "point_num", "alter table cur_line_data_point add column point_num real default 0"},
    {17, "cur_line_data_point", "point_index",
     "alter table cur_line_data_point add column point_index integer default 0"},
};

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<std::string>& QCDB::SchemaStatements() {
    static const std::vector<std::string> schema = BuildSchema();
    return schema;
}

// The two early returns leave the access object pointers null; the later version errors do not.
QCDB::QCDB(const std::string& path, int mode) : SQLiteDB(path, mode) {
    for (const auto& statement : SchemaStatements())
        AddSchemaStatement(statement);
    // The base class has tried to open the file by now; after a failure there is no connection to
    // ask for the version.
    if (HasErrors())
        return;
    std::int32_t stored = 0;
    try {
        // SQLite reports 0 for a file in which no version was ever set, which includes a newly
        // created one.
        stored = Connection()->ExecuteScalar("PRAGMA user_version");
    } catch (const SQLiteException& error) {
        // Not a database at all, or one SQLite cannot read.
        AddError("Unable to read the QC database \"" + path + "\": " + error.what());
        return;
    }
    // Read-only mode skips the whole block, so such a file keeps the version and tables it has.
    if (!IsReadOnly()) {
        // With Version at 17, a stored 0 or 17 runs the create texts, which also adds indexes a
        // current file still lacks; 18 is refused with an error; 12 is upgraded.
        if (stored == 0 || stored == Version)
            CreateSchema(Version);
        else if (stored > Version)
            AddError("The QC database \"" + path + "\" has schema version " + std::to_string(stored) +
                     ", which is newer than this program's " + std::to_string(Version) +
                     "; it is left unchanged and only opened for reading");
        else
            Upgrade(stored);
        // Changing the journal mode writes to the file, so it has to wait until the file is known
        // to be one this program may change.
        if (!HasErrors())
            UseWriteAheadJournal();
    }
    // AddDao takes over ownership, and the members keep plain pointers for typed access. They are
    // set even when the version was refused or an upgrade failed, so a pointer that is not null
    // does not show that the database is usable.
    lineDao = AddDao(std::make_unique<QCLineDao>());
    pointDao = AddDao(std::make_unique<QCPointDao>());
    resultDao = AddDao(std::make_unique<QCResultDao>());
    pointIdxDao = AddDao(std::make_unique<QCPointIdxDao>());
    seriesDao = AddDao(std::make_unique<QCSeriesDao>());
    valueDao = AddDao(std::make_unique<QCValueDao>());
    testDao = AddDao(std::make_unique<QCTestDao>());
    curFileDao = AddDao(std::make_unique<CurFileDao>());
    curRecordDao = AddDao(std::make_unique<CurRecordDao>());
    curCellDao = AddDao(std::make_unique<CurCellDao>());
    curDataDao = AddDao(std::make_unique<CurDataDao>());
    curDataPointDao = AddDao(std::make_unique<CurDataPointDao>());
    curLineDataDao = AddDao(std::make_unique<CurLineDataDao>());
    curLineDataPointDao = AddDao(std::make_unique<CurLineDataPointDao>());
}

bool QCDB::TableLacksColumn(const std::string& table, const std::string& column) {
    SQLiteFilter table_only("");
    table_only.AddValue(table);
    if (Connection()->ExecuteScalarFiltered("select count(*) from pragma_table_info(?)", table_only) == 0)
        return false;
    SQLiteFilter both("");
    both.AddValue(table).AddValue(column);
    // SQLite compares column names without regard to case, so adding a name that differs only in
    // case would fail as a duplicate.
    return Connection()->ExecuteScalarFiltered(
               "select count(*) from pragma_table_info(?) where name = ? collate nocase", both) == 0;
}

// Foreign key enforcement is off during the work because dropping a parent table under enforcement
// first deletes its rows, which would cascade into the child tables. It is turned on again on
// success and on failure alike.
bool QCDB::Upgrade(std::int32_t storedVersion) {
    // Only outside a transaction does SQLite take this.
    Execute("pragma foreign_keys = off");
    // Both results live outside the try block, since they are needed after the transaction object
    // is gone.
    bool upgraded = false;
    std::string failure;
    try {
        SQLiteTransaction transaction(*Connection());
        // The drop must come before the create texts, which would otherwise leave the old tables
        // in place. The rows of the dropped tables are not carried over.
        if (storedVersion < 3)
            Connection()->ExecuteUTF8(DropBlock);
        // This call reports failure by its return value; throwing brings it onto the same path as
        // a failed statement.
        if (!RunSchemaStatements())
            throw SQLiteException("unable to create the missing tables");
        // Tables an older file lacks were just created whole; the ladder only completes old tables.
        for (const auto& step : Ladder)
            if (step.version > storedVersion && TableLacksColumn(step.table, step.column))
                Connection()->Execute(step.statement);
        // SQLite keeps this number in the database file and rolls it back with the transaction, so
        // the version and the columns cannot drift apart.
        Connection()->Execute("pragma user_version = " + std::to_string(Version) + ";");
        upgraded = transaction.Commit();
    } catch (const SQLiteException& error) {
        // Copied because the exception ends with this handler and the message is built later.
        failure = error.what();
    }
    Execute("pragma foreign_keys = on");
    if (upgraded) {
        // SQLite refuses to vacuum inside a transaction, so this has to follow the commit. It
        // rebuilds the file without the pages freed by dropped tables.
        Execute("vacuum");
        SetPragmas();
        return true;
    }
    // A commit that returns false leaves no exception text; the message then ends without the
    // colon and reason.
    AddError("Unable to upgrade the QC database \"" + Path() + "\" from schema version " +
             std::to_string(storedVersion) + " to " + std::to_string(Version) +
             "; it was left unchanged" + (failure.empty() ? std::string() : ": " + failure));
    SetPragmas();
    return false;
}

}  // namespace DB
