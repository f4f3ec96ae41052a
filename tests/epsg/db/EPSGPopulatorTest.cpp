/*
 * Runs the populator that fills a database with built-in EPSG rows and checks what it adds, keeps,
 * restores and undoes. Expected sizes come from the Seed functions, which are themselves pinned to
 * literal counts and to a fixture file. Most tests prepare a state with plain SQL, run the
 * populator and inspect the tables through the helpers below; a second run must write nothing. The
 * last two cover failures: a run that breaks midway, and a working database that cannot be written
 * when it is handed to the module data.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/db/EPSGModuleData.h"
#include "epsg/db/EPSGPopulator.h"
#include "epsg/db/EPSG_DB.h"
#include "support/TestSupport.h"

#include "EPSGTestDatabases.h"

using namespace Domain::EPSG;

namespace {

using EPSGTest::Count;
using EPSGTest::InMemory;

// Reads one column of the first row, so a query has to gather what it wants to show into a single
// text. The marker keeps a missing result apart from an empty text.
std::string FirstText(EPSG_DB& db, const std::string& sql) {
    auto result = db.GetConnection()->Query(sql);
    return result ? result->ColumnText(0) : "<no row>";
}

// Takes several statements in one string, which the setups below make use of.
void Exec(EPSG_DB& db, const std::string& sql) { db.GetConnection()->ExecuteUTF8(sql); }

// SQLite counts the rows inserted, updated or deleted since the connection was opened. Equal
// totals before and after a run therefore mean that no row was touched, which row counts alone
// could not show.
int TotalChanges(EPSG_DB& db) { return sqlite3_total_changes(db.GetConnection()->Handle()); }

// The axes that an empty database receives: those of the seeded coordinate systems.
int SeededAxisCount() {
    // The built-in axes cover more systems than are seeded, so the plain size of the axis list
    // would be too high: 236 of its 297 rows count.
    std::set<int> systems;
    for (const auto& cs : SeedCoordinateSystems()) systems.insert(cs.coord_sys_code);
    int n = 0;
    for (const auto& axis : SeedCoordinateAxes()) n += systems.count(axis.coord_sys_code) ? 1 : 0;
    return n;
}

struct TableCount {
    const char* table;
    int rows;
};

// Row counts of an empty database after one run. Apart from the axes, each table receives its
// whole seed list, so the list sizes serve directly.
std::vector<TableCount> BuiltInCounts() {
    return {{"epsg_coordinateaxis", SeededAxisCount()},
            {"epsg_coordinateaxisname", static_cast<int>(SeedCoordinateAxisNames().size())},
            {"epsg_coordoperationmethod", static_cast<int>(SeedOperationMethods().size())},
            {"epsg_coordoperationparam", static_cast<int>(SeedOperationParameters().size())},
            {"epsg_coordinatesystem", static_cast<int>(SeedCoordinateSystems().size())},
            {"epsg_unitofmeasure", static_cast<int>(SeedUnitsOfMeasure().size())},
            {"epsg_coordoperationparamusage", static_cast<int>(SeedParameterUsages().size())}};
}

// The sqlite3 shell's dump of the file, or empty when the shell is not there.
std::string Dump(const std::string& path) {
    // Runs in a separate process, so it sees only what has been committed to the file. The path is
    // put in single quotes and must not contain one.
    return TestSupport::RunCommand("sqlite3 '" + path + "' .dump 2>/dev/null").output;
}

// Counts notices so that a test can tell one notice for a whole batch from one per entity type.
// The database is given a plain pointer, so the observer is removed before it goes out of scope.
struct NoticeCounter : EPSG_DB_Observer {
    int types = 0, changed = 0;
    void OnEntityTypeChanged(EntityType) override { ++types; }
    void OnDatabaseChanged() override { ++changed; }
    void OnDatabaseClosed() override {}
};

TEST(EPSGPopulator, BuiltInTablesHaveTheirSizes) {
    // Literal sizes on purpose: the other tests derive their expectations from these lists and
    // would not notice a row dropped from both sides.
    EXPECT_EQ(SeedCoordinateAxisNames().size(), 36u);
    EXPECT_EQ(SeedOperationMethods().size(), 45u);
    EXPECT_EQ(SeedOperationParameters().size(), 85u);
    EXPECT_EQ(SeedCoordinateSystems().size(), 115u);
    EXPECT_EQ(SeedUnitsOfMeasure().size(), 95u);
    EXPECT_EQ(SeedParameterUsages().size(), 333u);
    EXPECT_EQ(SeedCoordinateAxes().size(), 297u);
    // The remaining 61 axis rows belong to systems without a seeded row. With the 115 seeded
    // systems the 26 others make up the 141 found in the fixture file.
    EXPECT_EQ(SeededAxisCount(), 236) << "the axes of 26 systems that are not seeded wait for their system";
}

// Every system of the built-in axes has as many as the dataset gives it, and an empty database ends
// with no seeded system short of an axis.
TEST(EPSGPopulator, EverySeededSystemGetsAllItsAxes) {
    std::map<int, int> expected;
    std::ifstream in(TestSupport::FixturesDir() / "epsg" / "axes_per_coordinate_system.tsv");
    std::string line;
    while (std::getline(in, line)) {
        int cs = 0, n = 0;
        // Lines that do not hold two numbers, such as a heading, are passed over.
        if (std::sscanf(line.c_str(), "%d\t%d", &cs, &n) == 2)
            expected[cs] = n;
    }
    // A fixture file that cannot be opened yields no lines and would leave the map empty; this
    // stops the test there.
    ASSERT_EQ(expected.size(), 141u);
    std::map<int, int> built;
    for (const auto& axis : SeedCoordinateAxes()) ++built[axis.coord_sys_code];
    // Comparing whole maps finds a system missing on either side as well as a wrong number of
    // axes.
    EXPECT_EQ(built, expected);
    int total = 0;
    for (const auto& [cs, n] : expected) total += n;
    EXPECT_EQ(total, 297);

    auto db = InMemory();
    EPSG_DB_Populator populator(db.get());
    populator.Run();
    EXPECT_TRUE(populator.GetWarnings().empty());
    for (const auto& cs : SeedCoordinateSystems()) {
        // Tested before the lookup below, because indexing the map with an unknown code would
        // insert a zero.
        ASSERT_TRUE(expected.contains(cs.coord_sys_code)) << cs.coord_sys_code << " is seeded without axis rows";
        EXPECT_EQ(Count(*db, "epsg_coordinateaxis", "coord_sys_code = " + std::to_string(cs.coord_sys_code)),
                  expected[cs.coord_sys_code])
            << cs.coord_sys_code;
        // The dimension comes from the system's own row and the number above from the fixture, so
        // two independent sources have to agree with the table.
        EXPECT_EQ(Count(*db, "epsg_coordinateaxis", "coord_sys_code = " + std::to_string(cs.coord_sys_code)),
                  cs.dimension)
            << cs.coord_sys_code;
    }
    EXPECT_EQ(FirstText(*db, "select group_concat(coord_axis_orientation || '/' || coord_axis_abbreviation || '/' || "
                             "uom_code, ' ') from epsg_coordinateaxis where coord_sys_code = 32760 order by coord_axis_code"),
              "columnPositive/I/0 rowPositive/J/0");
}

TEST(EPSGPopulator, AnEmptyDatabaseGetsEveryRowAndASecondRunWritesNothing) {
    // A file is needed instead of an in-memory database, because the shell opens it from outside.
    TestSupport::TempDir dir;
    const std::string path = dir.File("working.db");
    auto db = EPSG_DB::CreateWorking(path, dir.Path().string(), false);
    ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
    NoticeCounter recorder;
    db->AddObserver(&recorder);
    EPSG_DB_Populator(db.get()).Run();
    db->RemoveObserver(&recorder);
    // Writing the rows one by one must not reach observers; they hear once, when the batch ends.
    EXPECT_EQ(recorder.changed, 1) << "one notice for the whole run";
    EXPECT_EQ(recorder.types, 0);
    for (const auto& c : BuiltInCounts()) EXPECT_EQ(Count(*db, c.table), c.rows) << c.table;
    // The run opens a batch and a transaction and switches caching off for its writes; these
    // checks show that nothing of that is left behind.
    EXPECT_EQ(db->GetUpdateDepth(), 0);
    EXPECT_EQ(db->GetConnection()->TransactionDepth(), 0);
    EXPECT_TRUE(db->GetUOMDAO()->IsCacheEnabled());
    auto cs = db->GetCoordSysDAO()->Get(4400);
    ASSERT_TRUE(cs && cs->axis1 && cs->axis2);
    EXPECT_EQ(cs->axis1->coord_axis_abbreviation, "E");

    const std::string before = Dump(path);
    // Taken after the reads above and directly before the second run, so the difference belongs to
    // that run alone.
    const int changes = TotalChanges(*db);
    EPSG_DB_Populator(db.get()).Run();
    EXPECT_EQ(TotalChanges(*db), changes) << "a seeded database gets no write";
    for (const auto& c : BuiltInCounts()) EXPECT_EQ(Count(*db, c.table), c.rows) << c.table;
    // The skip comes last, so the checks that need no shell have already run.
    if (before.empty())
        GTEST_SKIP() << "sqlite3 shell absent";
    // Makes sure the dump really holds the schema; two equal but useless outputs would otherwise
    // pass.
    EXPECT_NE(before.find("epsg_coordoperationmethod"), std::string::npos);
    EXPECT_EQ(Dump(path), before);
}

TEST(EPSGPopulator, SpotRowsKeepTheirTextsAndTypes) {
    auto db = InMemory();
    EPSG_DB_Populator(db.get()).Run();
    struct Case {
        const char* sql;
        std::string expected;
    };
    // Each query turns its check into one text inside SQLite, so storage class and bytes are seen
    // as stored. C2B0 is the degree sign in UTF-8, typeof tells a real from an integer, and the
    // result text followed by a colon means an empty string and not null. For system 4491 the
    // order by rowid shows that the first axis written is the one with order 2.
    const Case cases[] = {
        {"select instr(hex(coord_sys_name), 'C2B0') > 0 from epsg_coordinatesystem where coord_sys_code = 1025", "1"},
        {"select coord_axis_orientation from epsg_coordinateaxis where coord_axis_code = 21", "North along 160\u00b0E"},
        {"select instr(information_source, char(10)) > 0 from epsg_unitofmeasure where uom_code = 9095", "1"},
        {"select instr(remarks, '\u2026') > 0 from epsg_unitofmeasure where uom_code = 9095", "1"},
        {"select unit_of_meas_name from epsg_unitofmeasure where uom_code = 9005", "Clarke's foot"},
        {"select typeof(factor_b) || ' ' || factor_b || ' ' || typeof(factor_c) || ' ' || factor_c "
         "from epsg_unitofmeasure where uom_code = 9003",
         "real 12.0 real 39.37"},
        {"select factor_c = 3.1556925445E16 from epsg_unitofmeasure where uom_code = 1030", "1"},
        {"select typeof(change_id) || ':' || change_id from epsg_coordinatesystem where coord_sys_code = 4400", "text:"},
        {"select count(*) from epsg_unitofmeasure where deprecated = 1", "9"},
        {"select instr(description, '\u2013') > 0 from epsg_coordoperationparam where parameter_code = 8611", "1"},
        {"select instr(formula, char(10)) > 0 and instr(formula, ';') > 0 from epsg_coordoperationmethod "
         "where coord_op_method_code = 1031",
         "1"},
        {"select coord_op_method_name from epsg_coordoperationmethod where coord_op_method_code = 9808",
         "Transverse Mercator (South Orientated)"},
        {"select coord_axis_code || ',' || coord_axis_order from epsg_coordinateaxis where coord_sys_code = 4491 "
         "order by rowid",
         "25,2"},
        {"select group_concat(parameter_code || ':' || sort_order || ':' || param_sign_reversal, ' ') from "
         "(select * from epsg_coordoperationparamusage where coord_op_method_code = 9619 order by sort_order)",
         "8601:1:Yes 8602:2:Yes"},
    };
    for (const auto& c : cases) EXPECT_EQ(FirstText(*db, c.sql), c.expected) << c.sql;
}

// The start states a database can be in, and what a run leaves of them.
TEST(EPSGPopulator, StartStatesKeepWhatIsThereAndAddWhatIsMissing) {
    // A query with the text its first row must give after the run.
    struct Check {
        const char* sql;
        const char* expected;
    };
    // A start state, made by an optional first run and the setup SQL, and what the tested run must
    // leave.
    struct Case {
        const char* name;
        // With true the database is filled before the setup, so the setup edits built-in rows;
        // with false it puts rows into empty tables.
        bool seed_first;
        const char* setup;
        // Rows against the built-in counts.
        int axes, systems, units, methods;
        std::vector<Check> checks;
        // Stays empty unless a case expects a warning, so an unexpected one fails the other cases.
        std::string warning = "";
    };
    // The numbers are differences from the built-in counts. In the case with some rows present
    // system 4400 already has one axis, so the run leaves it at one instead of two, hence -1. With
    // the axis code taken, the user's axis adds one and the three of system 1040 stay out, hence
    // -2. With system 1033 present its two axes come in, hence 2, and the system itself adds 1.
    const Case cases[] = {
        {"empty", false, "", 0, 0, 0, 0, {}},
        {"all present", true, "", 0, 0, 0, 0, {}},
        {"some present",
         false,
         "insert into epsg_coordinateaxisname (coord_axis_name_code, coord_axis_name, data_source, revision_date, "
         "deprecated) values (9906, 'My easting', 'USER', '2020-01-01', 0);"
         "insert into epsg_coordoperationmethod (coord_op_method_code, coord_op_method_name, reverse_op, data_source, "
         "revision_date, deprecated) values (9807, 'Old TM', 1, 'EPSG', '2000-01-01', 1);"
         "insert into epsg_unitofmeasure (uom_code, unit_of_meas_name, target_uom_code, factor_b, factor_c, "
         "data_source, revision_date, deprecated) values (9001, 'metre', 9001, 2.0, 1.0, 'USER', '2020-01-01', 0);"
         "insert into epsg_coordinateaxis values (1, 4400, 9906, 'east', 'E', 9001, 1);",
         -1, 0, 0, 0,
         {{"select coord_axis_name from epsg_coordinateaxisname where coord_axis_name_code = 9906", "My easting"},
          {"select coord_op_method_name || deprecated from epsg_coordoperationmethod where coord_op_method_code = 9807",
           "Old TM1"},
          {"select factor_b from epsg_unitofmeasure where uom_code = 9001", "2.0"},
          {"select count(*) from epsg_coordinateaxis where coord_sys_code = 4400", "1"}}},
        {"some edited",
         true,
         "update epsg_coordoperationparam set description = 'edited' where parameter_code = 8801;"
         "update epsg_coordinatesystem set coord_sys_name = 'edited' where coord_sys_code = 4400;"
         "update epsg_coordinateaxis set coord_axis_abbreviation = 'X' where coord_axis_code = 1;",
         0, 0, 0, 0,
         {{"select description from epsg_coordoperationparam where parameter_code = 8801", "edited"},
          {"select coord_sys_name from epsg_coordinatesystem where coord_sys_code = 4400", "edited"},
          {"select coord_axis_abbreviation from epsg_coordinateaxis where coord_axis_code = 1", "X"}}},
        {"user rows",
         false,
         "insert into epsg_unitofmeasure (uom_code, unit_of_meas_name, target_uom_code, data_source, revision_date, "
         "deprecated) values (32000, 'user unit', 9001, 'USER', '2020-01-01', 0);"
         "insert into epsg_coordoperationmethod (coord_op_method_code, coord_op_method_name, reverse_op, data_source, "
         "revision_date, deprecated) values (32001, 'user method', 1, 'USER', '2020-01-01', 0);"
         "insert into epsg_coordinatesystem (coord_sys_code, coord_sys_name, coord_sys_type, dimension, data_source, "
         "revision_date, deprecated) values (32100, 'user CS', 'cartesian', 1, 'USER', '2020-01-01', 0);"
         "insert into epsg_coordinateaxis values (40000, 32100, 9906, 'east', 'E', 9001, 1);",
         1, 1, 1, 1,
         {{"select unit_of_meas_name from epsg_unitofmeasure where uom_code = 32000", "user unit"},
          {"select coord_axis_abbreviation from epsg_coordinateaxis where coord_axis_code = 40000", "E"}}},
        // An axis code taken by another system's axis: that system gets none of its axes and is
        // named, the run goes on.
        {"axis code taken",
         false,
         "insert into epsg_coordinatesystem (coord_sys_code, coord_sys_name, coord_sys_type, dimension, data_source, "
         "revision_date, deprecated) values (32100, 'user CS', 'cartesian', 1, 'USER', '2020-01-01', 0);"
         "insert into epsg_coordinateaxis values (32855, 32100, 9906, 'east', 'E', 9001, 1);",
         -2, 1, 0, 0,
         {{"select coord_sys_code from epsg_coordinateaxis where coord_axis_code = 32855", "32100"},
          {"select count(*) from epsg_coordinateaxis where coord_sys_code = 1040", "0"}},
         "The axes of coordinate system 1040 were not added: axis code 32855 is already used by coordinate "
         "system 32100."},
        // The axes of a system that is neither seeded nor there stay out; once it is there they come.
        {"system of axes present",
         false,
         "insert into epsg_coordinatesystem (coord_sys_code, coord_sys_name, coord_sys_type, dimension, data_source, "
         "revision_date, deprecated) values (1033, 'bin grid', 'ordinal', 2, 'USER', '2020-01-01', 0);",
         2, 1, 0, 0,
         {{"select group_concat(coord_axis_code) from epsg_coordinateaxis where coord_sys_code = 1033", "1428,1429"}}},
    };
    for (const auto& c : cases) {
        // Names the case in each failure message, since the loop runs them all from the same
        // lines.
        SCOPED_TRACE(c.name);
        auto db = InMemory();
        if (c.seed_first)
            EPSG_DB_Populator(db.get()).Run();
        Exec(*db, c.setup);
        // Taken after the setup, so its writes are not counted against the run.
        const int changes = TotalChanges(*db);
        EPSG_DB_Populator populator(db.get());
        ASSERT_NO_THROW(populator.Run());
        std::string warnings;
        // Joined into one text, so a second warning would fail the comparison as well as a
        // different one.
        for (const auto& w : populator.GetWarnings()) warnings += w;
        EXPECT_EQ(warnings, c.warning);
        // True only for the database that is already complete and unedited; there the run must not
        // write at all.
        if (c.seed_first && std::string(c.setup).empty()) {
            EXPECT_EQ(TotalChanges(*db), changes);
        }
        for (const auto& t : BuiltInCounts()) {
            const std::string table = t.table;
            int expected = t.rows;
            if (table == "epsg_coordinateaxis")
                expected += c.axes;
            else if (table == "epsg_coordinatesystem")
                expected += c.systems;
            else if (table == "epsg_unitofmeasure")
                expected += c.units;
            else if (table == "epsg_coordoperationmethod")
                expected += c.methods;
            // Tables without a difference in the case are still compared, so rows added or lost
            // there show too.
            EXPECT_EQ(Count(*db, t.table), expected) << t.table;
        }
        for (const auto& check : c.checks) EXPECT_EQ(FirstText(*db, check.sql), check.expected) << check.sql;
        // No case puts system 1034 in, so no axis may refer to it.
        EXPECT_EQ(Count(*db, "epsg_coordinateaxis", "coord_sys_code = 1034"), 0) << "system 1034 is not there";
    }
}

TEST(EPSGPopulator, UsagesOfSeededMethodsAreRestoredAndUserMethodsLeftAlone) {
    auto db = InMemory();
    EPSG_DB_Populator(db.get()).Run();
    // Four kinds of deviation at seeded methods: an added row, a changed order, a changed reversal
    // and a row at a method that has none. Method 32001 is not a built-in one and serves as the
    // counterpart that must stay.
    Exec(*db,
         "insert into epsg_coordoperationparamusage values (9807, 8813, 6, 'No');"          // extra user row
         "update epsg_coordoperationparamusage set sort_order = 9 where coord_op_method_code = 9801 "
         "and parameter_code = 8801;"                                                        // changed sort order
         "update epsg_coordoperationparamusage set param_sign_reversal = 'No' where coord_op_method_code = 9603 "
         "and parameter_code = 8605;"
         "insert into epsg_coordoperationparamusage values (9659, 8801, 1, 'No');"           // a method without any
         "insert into epsg_coordoperationparamusage values (32001, 8801, 1, 'No');"          // a user method
         "insert into epsg_coordoperationparamusage values (32001, 8802, 7, 'Yes');");
    EPSG_DB_Populator(db.get()).Run();
    // The inner select sorts by order, so a wrong sort order changes the position in the text as
    // well as the number.
    auto usages = [&](int method) {
        return FirstText(*db, "select group_concat(parameter_code || ':' || sort_order || ':' || param_sign_reversal, ' ') "
                              "from (select * from epsg_coordoperationparamusage where coord_op_method_code = " +
                                  std::to_string(method) + " order by sort_order)");
    };
    // The added row for parameter 8813 is gone and the five built-in ones are back in order.
    EXPECT_EQ(usages(9807), "8801:1:No 8802:2:No 8805:3:No 8806:4:No 8807:5:No");
    // Parameter 8801 had been moved to order 9 and would stand last if it were not restored to 1.
    EXPECT_EQ(usages(9801), "8801:1:No 8802:2:No 8805:3:No 8806:4:No 8807:5:No");
    EXPECT_EQ(usages(9603), "8605:1:Yes 8606:2:Yes 8607:3:Yes");
    // Seeded without usages, so an empty list is its correct state and the inserted row is
    // removed.
    EXPECT_EQ(usages(9659), "");
    EXPECT_EQ(usages(32001), "8801:1:No 8802:7:Yes");
    // The two extra rows are those of method 32001: 333 built-in usages and 2 make 335.
    EXPECT_EQ(Count(*db, "epsg_coordoperationparamusage"), static_cast<int>(SeedParameterUsages().size()) + 2);
}

TEST(EPSGPopulator, ATableThatGainedAColumnStillTakesTheRows) {
    auto db = InMemory();
    // The new column is added before the run. An insert that gives values without naming its
    // columns would then fail in SQLite, because the number of values no longer matches the table.
    for (const auto& c : BuiltInCounts()) Exec(*db, std::string("alter table ") + c.table + " add column note TEXT;");
    ASSERT_NO_THROW(EPSG_DB_Populator(db.get()).Run());
    for (const auto& c : BuiltInCounts()) EXPECT_EQ(Count(*db, c.table), c.rows) << c.table;
}

TEST(EPSGPopulator, AFailingStepUndoesTheRunAndKeepsTheCallersBatchAndCaching) {
    auto db = InMemory();
    // A units table without factor_c: the sixth step fails after five have written their rows.
    Exec(*db, "drop table epsg_unitofmeasure; create table epsg_unitofmeasure (uom_code INTEGER NOT NULL, "
              "unit_of_meas_name TEXT NOT NULL, unit_of_meas_type TEXT, target_uom_code INTEGER NOT NULL, "
              "factor_b REAL, remarks TEXT, information_source TEXT, data_source TEXT NOT NULL, "
              "revision_date DATE NOT NULL, change_id TEXT, deprecated INTEGER NOT NULL);");
    // A row from before the run, to show that undoing removes only what the run wrote.
    Exec(*db, "insert into epsg_coordinatesystem (coord_sys_code, coord_sys_name, coord_sys_type, dimension, "
              "data_source, revision_date, deprecated) values (32100, 'kept', 'cartesian', 1, 'USER', '2020-01-01', 0)");
    // Switched off for one DAO only, so the checks below can tell restoring the previous state
    // from simply switching caching on everywhere.
    db->GetUOMDAO()->DisableCache();
    db->BeginUpdate();  // the caller's own batch
    EXPECT_THROW(EPSG_DB_Populator(db.get()).Run(), DB::SQLiteException);
    // The run nests its own batch in the caller's. After the failure only its own level may be
    // gone: a depth of 0 would have ended the caller's batch, 2 would have left the run's open.
    EXPECT_EQ(db->GetUpdateDepth(), 1);
    EXPECT_EQ(db->GetConnection()->TransactionDepth(), 1);
    EXPECT_FALSE(db->GetUOMDAO()->IsCacheEnabled());
    EXPECT_TRUE(db->GetCoordSysDAO()->IsCacheEnabled());
    // Written after the failure and within the same batch, to show that the caller can carry on.
    // It does not mention factor_c, which this table lacks.
    Exec(*db, "insert into epsg_unitofmeasure (uom_code, unit_of_meas_name, target_uom_code, data_source, "
              "revision_date, deprecated) values (32000, 'caller', 9001, 'USER', '2020-01-01', 0)");
    // Commits the outer batch. The tables below are empty even so, which means the run's rows were
    // undone on their own and not together with the caller's work.
    EXPECT_TRUE(db->EndUpdate());
    EXPECT_EQ(db->GetConnection()->TransactionDepth(), 0);
    for (const char* table : {"epsg_coordinateaxis", "epsg_coordinateaxisname", "epsg_coordoperationmethod",
                              "epsg_coordoperationparam", "epsg_coordoperationparamusage"})
        EXPECT_EQ(Count(*db, table), 0) << table;
    // The one row is the system inserted before the run.
    EXPECT_EQ(Count(*db, "epsg_coordinatesystem"), 1);
    EXPECT_EQ(Count(*db, "epsg_unitofmeasure"), 1) << "the caller's row of its batch is kept";

    // Without a batch of the caller's, nothing stays open either.
    EXPECT_THROW(EPSG_DB_Populator(db.get()).Run(), DB::SQLiteException);
    // Here the run's batch is the outermost one, so both depths have to return to zero.
    EXPECT_EQ(db->GetUpdateDepth(), 0);
    EXPECT_EQ(db->GetConnection()->TransactionDepth(), 0);
    EXPECT_EQ(Count(*db, "epsg_coordoperationmethod"), 0);
}

TEST(EPSGPopulator, AWorkingDatabaseThatCannotBeWrittenOpensWithAWarning) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("working.db");
    // The database is closed again at once; the file has to exist with its schema before it can be
    // opened read-only.
    EPSG_DB::CreateWorking(path, dir.Path().string(), false).reset();  // creates the schema

    {
        auto db = EPSG_DB::CreateWorking(path, dir.Path().string(), true);
        ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
        // Declared after the database and so destroyed before it, which matters because it is
        // given only a plain pointer.
        EPSG_ModuleData data(0, dir.Path().string());
        // A database that cannot be filled is still accepted: the result is true, no error is
        // recorded, and a single warning tells the reason.
        EXPECT_TRUE(data.SetWorkingDB(db.get()));
        EXPECT_TRUE(data.GetErrors().empty());
        ASSERT_EQ(data.GetWarnings().size(), 1u);
        EXPECT_NE(data.GetWarnings()[0].find("read-only"), std::string::npos) << data.GetWarnings()[0];
    }
    {
        auto db = EPSG_DB::CreateWorking(path, dir.Path().string(), false);
        ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
        // Makes a blocked write fail at once; with a timeout SQLite could wait for the lock held
        // below.
        db->GetConnection()->ExecuteScalar("pragma busy_timeout = 0;");
        DB::SQLite other(path, DB::SQLite::ReadWrite);
        // Holds the lock from a second connection to the same file, so the run cannot write
        // although the first connection was opened for writing.
        other.Execute("BEGIN EXCLUSIVE");
        EPSG_ModuleData data(0, dir.Path().string());
        bool taken = false;
        // The assignment stands inside the macro so that the result can be checked after it is
        // known that nothing was thrown.
        ASSERT_NO_THROW(taken = data.SetWorkingDB(db.get()));
        EXPECT_TRUE(taken);
        EXPECT_TRUE(data.GetErrors().empty());
        ASSERT_EQ(data.GetWarnings().size(), 1u);
        EXPECT_NE(data.GetWarnings()[0].find("not seeded"), std::string::npos) << data.GetWarnings()[0];
        // The failed attempt must not leave a batch or transaction open, as the database stays in
        // use.
        EXPECT_EQ(db->GetUpdateDepth(), 0);
        EXPECT_EQ(db->GetConnection()->TransactionDepth(), 0);
        // Releases the lock before both connections are closed at the end of the block.
        other.Execute("ROLLBACK");
        // Caching must be on again even though the run never got to write a row.
        EXPECT_TRUE(db->GetCoordSysDAO()->IsCacheEnabled());
    }
}

}  // namespace
