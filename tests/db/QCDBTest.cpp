/*
 * Checks how QCDB creates, upgrades, repairs and opens its database file, against a schema written
 * out here independently of the program. One table list, with the version that added each column,
 * gives the create statements expected in a fresh file, the old files that the upgrade tests start
 * from, and the column order expected after an upgrade. The tests open a QCDB on a path in a
 * temporary folder, with mode 0 for writing or 1 for reading only. They then compare its errors,
 * its version number, its access objects and, where nothing may change, the bytes of the file.
 */
#include "db/QCDB.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using DB::QCDB;

// A column is part of a file when since is not above the version of that file, so 0 means that it
// was there from the start. For example, metric_conv with 7 is missing from a version 5 file and
// present in a version 10 file.
struct Column {
    const char* name;
    const char* decl;
    int since;  // the schema version that added the column
};
// The key is a table constraint that follows the columns. It is nullptr where the id column
// already declares the primary key.
struct Table {
    const char* name;
    std::vector<Column> columns;
    const char* key;
};

// The leading space matters, because the text is joined directly to the name of the target.
const char* const Cascade = " on update cascade on delete cascade";
// Ref("qc_line(id)") gives "integer references qc_line(id) on update cascade on delete cascade".
std::string Ref(const char* target) { return std::string("integer references ") + target + Cascade; }

// The QC database as the program has always written it: column order is the file format.
const std::vector<Table>& Tables() {
    // The table list keeps c_str() pointers into these strings, so they have to be static and must
    // not be changed after the list is built.
    static const std::string lineRef = Ref("qc_line(id)"), resultRef = Ref("qc_result(id)"),
                             seriesRef = Ref("qc_series(id)"), fileRef = Ref("cur_file(id)"),
                             recordRef = Ref("cur_record(id)"), lineDataRef = Ref("cur_line_data(id)");
    // This may be a plain local: the list copies the pointer, and the literal it points to lives
    // as long as the program.
    const char* id = "integer primary key autoincrement";
    // Tables stand after the tables they refer to, and their order is the creation order that the
    // fresh file is compared with. Within a table the since values never go down, because a column
    // added later to an existing table lands at its end. A new column therefore goes last, or
    // upgraded and fresh files would differ in order.
    static const std::vector<Table> tables = {
        {"qc_line",
         {{"id", id, 0}, {"type", "char(1)", 0}, {"name", "text", 0}, {"number", "real", 0}, {"file_name", "text", 0},
          {"seq", "integer", 0}, {"jd", "integer", 0}, {"time", "real", 0}, {"qc_status", "integer", 0},
          {"metric_conv", "real", 7}, {"fsp", "real", 11}, {"lsp", "real", 11}, {"sw_status", "integer", 16}},
         nullptr},
        {"qc_point",
         {{"line_id", lineRef.c_str(), 0}, {"idx", "integer", 0}, {"point_num", "real", 0}, {"code", "varchar(2)", 0},
          {"distance", "real", 0}, {"point_index", "integer", 10}, {"E", "real", 13}, {"N", "real", 13}},
         "primary key(line_id, idx)"},
        {"qc_result",
         {{"id", id, 0}, {"idx", "integer", 0}, {"line_id", lineRef.c_str(), 0}, {"qc_type", "integer", 0},
          {"item_name", "text", 0}, {"compare_name", "text", 0}, {"code", "text", 0}, {"line_type", "char(1)", 5},
          {"point_index", "text", 8}, {"separate_codes", "bool", 12}},
         nullptr},
        {"qc_point_idx", {{"result_id", resultRef.c_str(), 0}, {"point_idx", "integer", 0}},
         "primary key(result_id, point_idx)"},
        {"qc_series",
         {{"id", id, 0}, {"result_id", resultRef.c_str(), 0}, {"type", "integer", 0}, {"name", "text", 0},
          {"unit_name", "text", 0}, {"mean", "real", 0}, {"min", "real", 0}, {"max", "real", 0}, {"sd", "real", 0},
          {"spec_str", "text", 4}, {"line_type", "char(1)", 5}, {"result_idx", "integer", 6},
          {"num_missed", "integer", 9}},
         nullptr},
        {"qc_value", {{"id", id, 0}, {"series_id", seriesRef.c_str(), 0}, {"value", "real", 0}}, nullptr},
        {"qc_test",
         {{"id", id, 0}, {"series_id", seriesRef.c_str(), 0}, {"name", "text", 0}, {"type", "integer", 0},
          {"min", "real", 0}, {"max", "real", 0}, {"parm1", "real", 0}, {"parm2", "real", 0},
          {"num_failures", "real", 0}, {"result", "bool", 0}},
         nullptr},
        {"cur_file",
         {{"id", id, 0}, {"path", "text", 0}, {"name", "text", 0}, {"size", "integer", 0}, {"date_time", "text", 0},
          {"status", "integer", 0}, {"num_cells", "integer", 0}, {"cell_size", "real", 0}},
         nullptr},
        {"cur_record",
         {{"id", id, 0}, {"file_id", fileRef.c_str(), 0}, {"date_time", "text", 0}, {"lat", "real", 0},
          {"lon", "real", 0}, {"E", "real", 0}, {"N", "real", 0}, {"vsl_spd", "real", 0}, {"vsl_cmg", "real", 0}},
         nullptr},
        {"cur_cell", {{"id", id, 0}, {"file_id", fileRef.c_str(), 0}, {"idx", "integer", 0}, {"depth", "real", 0}},
         nullptr},
        {"cur_data",
         {{"id", id, 0}, {"record_id", recordRef.c_str(), 0}, {"cell_idx", "integer", 0}, {"a_spd", "real", 0},
          {"a_dir", "real", 0}, {"r_spd", "real", 0}, {"r_dir", "real", 0}},
         nullptr},
        {"cur_data_point",
         {{"id", id, 0}, {"has_data", "int", 0}, {"date_time", "text", 0}, {"E", "real", 0}, {"N", "real", 0},
          {"vsl_spd", "real", 0}, {"vsl_cmg", "real", 0}, {"doff", "real", 0}, {"a_spd", "real", 0},
          {"a_dir", "real", 0}, {"x_spd", "real", 0}, {"x_dir", "real", 0}},
         nullptr},
        {"cur_line_data",
         {{"id", id, 0}, {"line_name", "text", 0}, {"status", "integer", 15}, {"file_name", "text", 17}},
         nullptr},
        {"cur_line_data_point",
         {{"id", id, 0}, {"line_id", lineDataRef.c_str(), 0}, {"sp_idx", "int", 0}, {"vsl_spd", "real", 0},
          {"vsl_cmg", "real", 0}, {"doff", "real", 0}, {"a_spd", "real", 0}, {"a_dir", "real", 0},
          {"x_spd", "real", 0}, {"x_dir", "real", 0}, {"point_num", "real", 17}, {"point_index", "integer", 17}},
         nullptr},
    };
    return tables;
}

// The order counts here too: a fresh file must hold the indexes in this order, after the tables.
const std::vector<std::pair<std::string, std::string>> Indexes = {
    {"qc_point_idx_result_index", "qc_point_idx(result_id)"},
    {"qc_series_result_index", "qc_series(result_id)"},
    {"qc_value_series_index", "qc_value(series_id)"},
    {"qc_test_series_index", "qc_test(series_id)"},
    {"cur_record_file_id_index", "cur_record(file_id)"},
    {"cur_cell_file_id_index", "cur_cell(file_id)"},
    {"cur_data_record_id_index", "cur_data(record_id)"},
    {"cur_line_data_point_file_id_index", "cur_line_data_point(line_id)"},
    {"qc_line_name_file_index", "qc_line(name, file_name)"},
    {"qc_result_line_index", "qc_result(line_id)"},
};

// The create statement of a table as a file of the given version held it.
std::string TableDDL(const Table& t, int version, bool ifNotExists) {
    // SQLite stores a create statement with its first words in capitals and without "if not
    // exists", but keeps the rest as written. The upper-case form can therefore be compared
    // directly with the text in sqlite_master.
    std::string sql = std::string(ifNotExists ? "create table if not exists " : "CREATE TABLE ") + t.name + "(";
    bool first = true;
    for (const auto& c : t.columns)
        if (c.since <= version) {
            sql += (first ? "" : ", ") + std::string(c.name) + " " + c.decl;
            first = false;
        }
    // SQL accepts table constraints only after the last column.
    if (t.key)
        sql += std::string(", ") + t.key;
    return sql + ")";
}

// Reads the names in the order of the columns in the file, so a comparison with Expected also
// catches a column in the wrong place.
std::vector<std::string> ColumnNames(DB::SQLite& db, const std::string& table) {
    std::vector<std::string> names;
    // The filter only carries the value for the question mark that is already in the query.
    DB::SQLiteFilter f("");
    f.AddValue(table);
    // A query without rows gives a null result and one with rows starts on its first row. The loop
    // therefore tests r once and leaves through Next.
    for (auto r = db.QueryFiltered("select name from pragma_table_info(?)", f); r;) {
        names.push_back(r->ColumnText(0));
        if (!r->Next())
            break;
    }
    return names;
}

// The names of the newest version, whatever since says.
std::vector<std::string> Expected(const Table& t) {
    std::vector<std::string> names;
    for (const auto& c : t.columns)
        names.push_back(c.name);
    return names;
}

// A hand-made file of an older version with one row in the tables that the ladder completes.
void MakeOldFile(const std::string& path, int version, const std::vector<std::string>& extra = {}) {
    // A bare connection is used because opening the path through QCDB would already start the
    // upgrade.
    DB::SQLite db(path, DB::SQLite::ReadWrite);
    for (const auto& t : Tables())
        db.Execute(TableDDL(t, version, false));
    // Parents are filled before the rows that refer to them. The inserts name only columns with
    // since 0, so they work for any version, and newer columns that the file already has stay
    // null. The upgrade test relies on this difference between a null and a column added with a
    // default.
    db.Execute("insert into qc_line(id, type, name) values(1, 'S', 'L1')");
    db.Execute("insert into qc_point(line_id, idx, point_num, code) values(1, 0, 101, 'V1')");
    db.Execute("insert into qc_result(id, idx, line_id, qc_type) values(1, 0, 1, 2)");
    db.Execute("insert into qc_point_idx values(1, 4)");
    db.Execute("insert into qc_series(id, result_id, name) values(1, 1, 'Radial')");
    db.Execute("insert into qc_value(id, series_id, value) values(1, 1, 2.5)");
    db.Execute("insert into cur_line_data(id, line_name) values(1, 'C1')");
    // The extra statements run after the inserts, so they can damage tables that already hold
    // rows.
    for (const auto& sql : extra)
        db.ExecuteUTF8(sql);
    db.Execute("pragma user_version = " + std::to_string(version));
}

TEST(QCDBSchema, FreshFileHoldsExactlyTheSchemaAtVersion17) {
    TestSupport::TempDir dir;
    // The Database folder does not exist yet, so this open also has to create it.
    QCDB db(dir.File("Database/QC.DB"), 0);
    ASSERT_FALSE(db.HasErrors()) << db.GetErrorText();
    EXPECT_EQ(db.GetUserVersion(), 17);
    // Whole statements are compared, so a changed type, a changed reference or a moved column
    // fails the test as surely as a missing table.
    std::vector<std::string> expected;
    for (const auto& t : Tables())
        expected.push_back(TableDDL(t, 17, false));
    for (const auto& [name, on] : Indexes)
        expected.push_back("CREATE INDEX " + name + " on " + on);
    std::vector<std::string> found;
    // The rowid order is the order of creation. The name filter leaves out SQLite's own entries,
    // such as sqlite_sequence for the autoincrement ids and the automatic indexes of the
    // two-column keys.
    for (auto r = db.Connection()->Query("select sql from sqlite_master where name not like 'sqlite_%' order by rowid");
         r;) {
        found.push_back(r->ColumnText(0));
        if (!r->Next())
            break;
    }
    EXPECT_EQ(found, expected);
    EXPECT_NE(db.lineDao, nullptr);
    EXPECT_NE(db.curLineDataPointDao, nullptr);
    // Stored lines survive a power cut: write-ahead journal with normal syncs, never syncs off.
    EXPECT_EQ(db.Connection()->Query("pragma journal_mode")->ColumnText(0), "wal");
    EXPECT_EQ(db.Connection()->ExecuteScalar("pragma synchronous"), 1);
}

TEST(QCDBSchema, AVersion17FileGetsBackWhatItLost) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("QC.DB");
    { QCDB db(path, 0); }
    {
        // The damage is done over a bare connection and the version stays 17, so no upgrade step
        // is due at the next open and the repair has to happen without one.
        DB::SQLite raw(path, DB::SQLite::ReadWrite);
        raw.Execute("drop table cur_cell");
        raw.Execute("drop index qc_value_series_index");
        // Files written before the look-ups of lines and of their results had indexes.
        raw.Execute("drop index qc_line_name_file_index");
        raw.Execute("drop index qc_result_line_index");
        // This row shows that the repair adds what is missing without making qc_line anew.
        raw.Execute("insert into qc_line(name) values('kept')");
    }
    QCDB db(path, 0);
    ASSERT_FALSE(db.HasErrors()) << db.GetErrorText();
    // One table and three indexes were dropped, hence 4.
    EXPECT_EQ(db.Connection()->ExecuteScalar("select count(*) from sqlite_master where name in "
                                             "('cur_cell', 'qc_value_series_index', 'qc_line_name_file_index', "
                                             "'qc_result_line_index')"),
              4);
    EXPECT_EQ(db.Connection()->ExecuteScalar("select count(*) from qc_line"), 1);
}

TEST(QCDBUpgrade, OlderFilesGainTheColumnsInOrderWithTheirDefaults) {
    // Version 2 lies below the point where old tables are given up. The others enter the ladder at
    // different steps: a version 15 file lacks just sw_status, the file_name of cur_line_data, and
    // point_num and point_index of cur_line_data_point.
    for (int version : {2, 5, 10, 15}) {
        SCOPED_TRACE("version " + std::to_string(version));
        // A new folder for each round keeps the file of the previous version out of the way.
        TestSupport::TempDir dir;
        const std::string path = dir.File("QC.DB");
        MakeOldFile(path, version);
        QCDB db(path, 0);
        ASSERT_FALSE(db.HasErrors()) << db.GetErrorText();
        EXPECT_EQ(db.GetUserVersion(), 17);
        for (const auto& t : Tables())
            EXPECT_EQ(ColumnNames(*db.Connection(), t.name), Expected(t)) << t.name;
        // However the upgrade treats references on its way, the connection must enforce them
        // afterwards.
        EXPECT_EQ(db.Connection()->ExecuteScalar("pragma foreign_keys"), 1);

        // Files below version 3 lose the tables of their old form; the others keep every row.
        std::vector<qc_line_struct> lines;
        // With version 2 the table is empty and GetList has to return false. The elements of lines
        // may not be read before the continue below has left that round.
        ASSERT_EQ(db.lineDao->GetList(lines), version >= 3);
        std::vector<Domain::current_line_data_struct> currents;
        // This row survives from version 2 as well. Its status reads as 0 both when the upgrade
        // adds the column and when a version 15 file holds a null there.
        ASSERT_TRUE(db.curLineDataDao->GetList(currents));
        EXPECT_EQ(currents[0].status, 0);
        std::vector<qc_point_idx_struct> indexes;
        // The point indexes must give rows in version 2 too, although qc_line gives none.
        EXPECT_TRUE(db.pointIdxDao->GetList(indexes));
        if (version < 3)
            continue;
        EXPECT_EQ(lines[0].name, "L1");
        EXPECT_EQ(lines[0].type, 'S');
        // From version 5 the upgrade adds the column and the old row gets 1.0. Files of version 10
        // and 15 already have it, with the null left by MakeOldFile, which reads as 0.0 and must
        // not be replaced.
        EXPECT_EQ(lines[0].metric_conv, version < 7 ? 1.0 : 0.0);
        EXPECT_EQ(lines[0].fsp, 0.0);
        EXPECT_EQ(lines[0].sw_status, 0);
        std::vector<qc_results_header_struct> results;
        ASSERT_TRUE(db.resultDao->GetList(results));
        EXPECT_FALSE(results[0].separate_codes);
        EXPECT_EQ(results[0].point_index, "");
        if (version < 5) {
            EXPECT_EQ(results[0].line_type, 0);
        }
        std::vector<qc_series_struct> series;
        ASSERT_TRUE(db.seriesDao->GetList(series));
        // The same split as for metric_conv: version 5 gets the column with -1, while the null in
        // versions 10 and 15 reads as 0.
        EXPECT_EQ(series[0].result_idx, version < 6 ? -1 : 0);
        EXPECT_TRUE(series[0].specs.empty());
        std::vector<sps_qc_point_struct> points;
        // E arrives with version 13, so it is added to the version 5 and 10 files and null in the
        // version 15 file; both read as 0.0.
        ASSERT_TRUE(db.pointDao->GetList(points));
        EXPECT_EQ(points[0].code, "V1");
        EXPECT_EQ(points[0].E, 0.0);
    }
}

TEST(QCDBUpgrade, AFailedStepLeavesTheOldVersionAndData) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("QC.DB");
    // A damaged file without qc_test, and qc_point became a view, to which the step for E and N
    // cannot add columns.
    MakeOldFile(path, 10,
                {"drop table qc_test;", "drop table qc_point;", "create view qc_point as select 1 as line_id, 0 as idx, 0.0 as point_num, "
                                         "'' as code, 0.0 as distance, 0 as point_index;"});
    // Taken after the bare connection is closed, so the bytes are those that QCDB finds.
    const std::string before = TestSupport::ReadFileBytes(path);
    {
        // The scope closes the database before the file is read again below.
        QCDB db(path, 0);
        ASSERT_TRUE(db.HasErrors());
        EXPECT_NE(db.GetErrorText().find("Unable to upgrade the QC database \"" + path +
                                         "\" from schema version 10 to 17; it was left unchanged"),
                  std::string::npos)
            << db.GetErrorText();
        // The connection stays open after the failed upgrade, so the old state can be queried
        // through it.
        EXPECT_EQ(db.GetUserVersion(), 10);
        // Nine columns from the start and metric_conv make 10. The steps for version 11, which
        // come before the failing one, would have added fsp and lsp, so they must have been
        // undone.
        EXPECT_EQ(ColumnNames(*db.Connection(), "qc_line").size(), 10u);
        // The missing table must not come back either, since making it would be half of a repair.
        EXPECT_EQ(db.Connection()->ExecuteScalar("select count(*) from sqlite_master where name = 'qc_test'"), 0);
        EXPECT_EQ(db.Connection()->ExecuteScalar("select count(*) from qc_line"), 1);
    }
    // Comparing bytes also catches changes that queries do not show, such as a switch to the
    // write-ahead journal, which SQLite records in the file header.
    EXPECT_EQ(TestSupport::ReadFileBytes(path), before);
}

TEST(QCDBUpgrade, NewerFilesAreNeverSetBack) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("QC.DB");
    {
        // A file from a later program is imitated by raising the version of a fresh one and adding
        // a column that this program does not know.
        QCDB created(path, 0);
        created.Execute("pragma user_version = 18");
        created.Execute("alter table qc_line add column future real default 3");
        created.Execute("insert into qc_line(name) values('new')");
    }
    {
        QCDB db(path, 0);
        // Opening for writing reports the newer version as an error and names the file and both
        // versions.
        EXPECT_EQ(db.GetErrorText(), "The QC database \"" + path +
                                         "\" has schema version 18, which is newer than this program's 17; it is "
                                         "left unchanged and only opened for reading\n");
        EXPECT_EQ(db.GetUserVersion(), 18);
    }
    // Mode 1 asks for no writing, so the same file opens without an error.
    QCDB readOnly(path, 1);
    EXPECT_FALSE(readOnly.HasErrors());
    std::vector<qc_line_struct> lines;
    ASSERT_TRUE(readOnly.lineDao->GetList(lines));
    // The row is read correctly even though the table has an unknown column at its end.
    EXPECT_EQ(lines[0].name, "new");
}

TEST(QCDBOpen, ReadOnlyChangesNothingAndBadPathsCreateNoAccessObjects) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("QC.DB");
    MakeOldFile(path, 10);
    const std::string before = TestSupport::ReadFileBytes(path);
    {
        // An older file opened for reading is neither upgraded nor refused: the version stays 10
        // and the access objects exist.
        QCDB db(path, 1);
        EXPECT_FALSE(db.HasErrors());
        EXPECT_NE(db.seriesDao, nullptr);
        EXPECT_EQ(db.GetUserVersion(), 10);
    }
    EXPECT_EQ(TestSupport::ReadFileBytes(path), before);

    // Without the SQLite header the file is no database, which shows when it is first read.
    TestSupport::WriteFileBytes(dir.Path() / "text.db", std::string(2048, 'x'));
    QCDB notADatabase(dir.File("text.db"), 0);
    EXPECT_EQ(notADatabase.GetErrors().size(), 1u);
    EXPECT_NE(notADatabase.GetErrorText().find("Unable to read the QC database \"" + dir.File("text.db") +
                                               "\": DB error: "),
              std::string::npos)
        << notADatabase.GetErrorText();
    // After a failed open the access objects are null, so a caller has to look at the errors
    // before using them.
    EXPECT_EQ(notADatabase.lineDao, nullptr);
    // Even with mode 0 a foreign file must not be overwritten by a new schema.
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.Path() / "text.db"), std::string(2048, 'x'));

    // Here the folder is missing as well as the file.
    QCDB missing(dir.File("none/QC.DB"), 1);
    EXPECT_EQ(missing.GetErrorText(), "DB path not found\n");
    EXPECT_EQ(missing.lineDao, nullptr);
}

}  // namespace
