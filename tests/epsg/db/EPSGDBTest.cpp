/*
 * Checks how EPSG databases are opened, created, upgraded and watched, using temporary folders,
 * in-memory databases and, where one is available, the reference dataset. Most tests open a file
 * through EPSG_DB and then inspect it over a separate read-only connection, so they see what
 * reached the disk and not what the object remembers. The upgrade tests first write an older
 * layout by hand and let the open convert it. Watchers are raw pointers and are called when a
 * database closes, so a registered one has to outlive it.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <unistd.h>

#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/db/EPSGSchema.h"
#include "epsg/db/EPSGSchemaVersions.h"
#include "epsg/db/EPSG_DB.h"
#include "support/TestSupport.h"

#include "EPSGTestDatabases.h"

using namespace Domain::EPSG;
namespace fs = std::filesystem;

namespace {

using EPSGTest::InMemory;

// Uses a connection of its own for the one query, so the answer comes from the file. Read-only
// mode also means that a wrong path fails instead of leaving a new empty file behind.
int Scalar(const std::string& path, const std::string& sql) {
    DB::SQLite db(path, DB::SQLite::ReadOnly);
    return db.ExecuteScalar(sql);
}

std::string Text(const std::string& path, const std::string& sql) {
    DB::SQLite db(path, DB::SQLite::ReadOnly);
    auto result = db.Query(sql);
    std::string text;
    // A query without rows ends here and gives an empty text.
    if (!result)
        return text;
    // The result already stands on its first row, so the column is read before Next is called; a
    // loop that began with Next would lose that row.
    do {
        text += result->ColumnText(0) + "\n";
    } while (result->Next());
    return text;
}

std::string SchemaText(const std::string& path) {
    // Indexes that SQLite makes by itself have a null sql column, and joining null to text gives
    // null, so coalesce keeps their names in the output. The fixed order makes two snapshots
    // comparable as plain text.
    return Text(path, "select type || ' ' || name || ' ' || coalesce(sql, '') from sqlite_master order by name");
}

// --- Opening ---------------------------------------------------------------------------------------

TEST(EPSGDB, MissingReferenceIsReportedWithItsAbsolutePath) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("epsg.db");
    auto db = EPSG_DB::CreateReference(path, dir.Path().string());
    EXPECT_TRUE(db->IsInError());
    EXPECT_EQ(db->GetErrorText(), "Unable to find EPSG DB at: " + path);
    // After a failed open there is neither a connection nor a DAO, so callers must ask IsInError
    // before using either.
    EXPECT_EQ(db->GetConnection(), nullptr);
    EXPECT_EQ(db->GetUOMDAO(), nullptr);
    EXPECT_FALSE(fs::exists(path));
}

TEST(EPSGDB, UserDatabaseInAMissingFolderIsNotCreated) {
    TestSupport::TempDir dir;
    // The folder itself is absent. Opening may create a database file but not the folders above
    // it, which the last check confirms.
    const std::string path = dir.File("missing/user.db");
    auto db = EPSG_DB::CreateUser(path, dir.Path().string(), false);
    EXPECT_TRUE(db->IsInError());
    EXPECT_EQ(db->GetErrorText(), "cannot create DB at: \n    " + path + "\nfolder does not exist");
    EXPECT_FALSE(fs::exists(dir.File("missing")));
}

TEST(EPSGDB, ReadOnlyOnAMissingFileCreatesNothing) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("user.db");
    auto db = EPSG_DB::CreateWorking(path, dir.Path().string(), true);
    EXPECT_TRUE(db->IsInError());
    // Only the start of the message is compared, since rfind with position 0 matches nowhere else.
    // What follows "DB error: " is left open.
    EXPECT_EQ(db->GetErrorText().rfind("error creating DB at " + path + " :\n\nDB error: ", 0), 0u);
    EXPECT_FALSE(fs::exists(path));
}

TEST(EPSGDB, NewUserDatabaseGetsTheSchemaOnceOnly) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("user.db");
    {
        // The inner scope closes the database before the file is examined from outside.
        auto db = EPSG_DB::CreateUser(path, dir.Path().string(), false);
        ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
        EXPECT_EQ(db->GetSchemaState(), SCHEMA_V11);
        EXPECT_TRUE(db->IsEditable());
        ASSERT_NE(db->GetUOMDAO(), nullptr);
        std::vector<EntitySummary> units;
        db->GetUOMDAO()->GetAllSummaries(units);
        EXPECT_TRUE(units.empty());
    }
    // These values pin a fresh file: 18 tables, the usage index and version 11. A table added to
    // the schema changes the first number.
    EXPECT_EQ(Scalar(path, "select count(*) from sqlite_master where type = 'table' and name like 'epsg_%'"), 18);
    EXPECT_EQ(Scalar(path, "select count(*) from sqlite_master where name = 'epsg_usage_index'"), 1);
    EXPECT_EQ(Scalar(path, "pragma user_version"), 11);
    const std::string schema = SchemaText(path);
    {
        auto db = EPSG_DB::CreateUser(path, dir.Path().string(), false);
        ASSERT_FALSE(db->IsInError());
        db->GetConnection()->ExecuteUTF8(SchemaScript());
        // The counter covers rows inserted, updated or deleted on this connection, so 0 shows that
        // running the script again adds no data. It does not count schema changes, which is why
        // the schema text is compared as well.
        EXPECT_EQ(sqlite3_total_changes(db->GetConnection()->Handle()), 0);
    }
    EXPECT_EQ(SchemaText(path), schema);
}

TEST(EPSGDB, AnEmptyFileLeftByAFailedOpenIsTreatedAsNew) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("work.db");
    // SQLite accepts a file of zero bytes as an empty database, so this one opens normally and has
    // to be recognised as new by its lack of tables.
    TestSupport::WriteFileBytes(path, "");
    auto db = EPSG_DB::CreateWorking(path, dir.Path().string(), false);
    ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
    EXPECT_EQ(db->GetSchemaState(), SCHEMA_V11);
    // A backup belongs to a version 9 upgrade; an empty file must not be mistaken for one.
    EXPECT_FALSE(fs::exists(db->GetV9BackupPath()));
}

TEST(EPSGDB, RelativePathsBecomeAbsoluteAndCompareEqual) {
    TestSupport::TempDir dir;
    fs::create_directories(dir.Path() / "sub");
    const fs::path old_cwd = fs::current_path();
    // Relative names are resolved against the current folder, so the test moves into a known one
    // for the two opens. The first open creates the file that the second then finds read-only by
    // another spelling.
    fs::current_path(dir.Path() / "sub");
    auto a = EPSG_DB::CreateUser("user.db", "", false);
    auto b = EPSG_DB::CreateUser("../sub/user.db", "", true);
    // Restored before the assertions, because a failing ASSERT leaves the test at once and later
    // tests would run in the wrong folder. It also proves that the paths were fixed at opening
    // time, as the checks below run from elsewhere.
    fs::current_path(old_cwd);
    ASSERT_FALSE(a->IsInError());
    ASSERT_FALSE(b->IsInError()) << b->GetErrorText();
    // The temporary folder may be reached through a symbolic link, so its canonical form is what
    // the stored path is compared with.
    EXPECT_EQ(a->GetPath(), (fs::canonical(dir.Path()) / "sub" / "user.db").string());
    EXPECT_TRUE(*a == *b);
    EXPECT_EQ(a->GetRecentCodesPath(), (fs::canonical(dir.Path()) / "sub" / "recent_codes.ini").string());

    auto m1 = InMemory();
    auto m2 = InMemory();
    // In-memory databases have no path to compare, so each equals only itself, and the recent
    // codes file is a bare name without a folder.
    EXPECT_TRUE(*m1 == *m1);
    EXPECT_TRUE(*m1 != *m2);
    EXPECT_TRUE(*m1 != *a);
    EXPECT_EQ(m1->GetSchemaState(), SCHEMA_V11);
    EXPECT_EQ(m1->GetRecentCodesPath(), "recent_codes.ini");
}

TEST(EPSGDB, ReferenceDatabaseOpensReadOnlyInTheVersion10Model) {
    const std::string path = TestSupport::ReferenceDatabasePath();
    if (path.empty())
        GTEST_SKIP() << "no EPSG reference database";
    auto db = EPSG_DB::CreateReference(path, "");
    ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
    EXPECT_EQ(db->GetSchemaState(), SCHEMA_V10);
    EXPECT_TRUE(db->IsV10Model());
    EXPECT_TRUE(db->IsReadOnly());
    auto metre = db->GetUOMDAO()->Get(9001);
    ASSERT_TRUE(metre);
    EXPECT_EQ(metre->unit_of_meas_name, "metre");
    // Add answers null on a read-only database instead of throwing, so callers must test the
    // result.
    EXPECT_EQ(db->GetUOMDAO()->Add(std::make_shared<UOM>()), nullptr);  // nothing is written here

    Domain::DBVersion version(*db);
    EXPECT_EQ(version.version, "10.019");
    EXPECT_EQ(version.source, "EPSG");
    EXPECT_GT(version.date, 0);
}

// A reference database built from the dataset's own scripts lacks the usage index: a writable copy
// gains it when opened, and its lookups use it; one the program may not write opens as it is.
TEST(EPSGDB, ReferenceDatabaseGainsTheUsageIndexWhereItMayBeWritten) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty())
        GTEST_SKIP() << "no EPSG reference database";
    TestSupport::TempDir dir;
    const std::string path = dir.File("epsg.db");
    fs::copy_file(reference, path);
    {
        DB::SQLite copy(path, DB::SQLite::ReadWrite);
        // Puts the copy into the state under test whether or not the reference already has the
        // index.
        copy.Execute("drop index if exists epsg_usage_index");
    }
    const std::string indexed = "select count(*) from sqlite_master where name = 'epsg_usage_index'";
    // Root may write whatever the permission bits say, so the locked case would prove nothing
    // there and is left out.
    if (::geteuid() != 0) {
        // The folder is locked, not the file: to change a database SQLite normally needs to create
        // a journal beside it. The open must then succeed without the index.
        fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
        {
            auto db = EPSG_DB::CreateReference(path, "");
            ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
            EXPECT_TRUE(db->GetUOMDAO()->Get(9001));
        }
        // Write access returns before the second open, which needs it to add the index, and lets
        // the temporary folder be emptied at the end.
        fs::permissions(dir.Path(), fs::perms::owner_all);
        EXPECT_EQ(Scalar(path, indexed), 0);
    }
    auto db = EPSG_DB::CreateReference(path, "");
    ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
    // The database stays read-only for its users although opening it has just added an index to
    // the file.
    EXPECT_TRUE(db->IsReadOnly());
    EXPECT_EQ(Scalar(path, indexed), 1);
    {
        DB::SQLite plain(path, DB::SQLite::ReadOnly);
        auto plan = plain.Query("explain query plan select extent_code from epsg_usage where object_code = 4326");
        // Explain query plan returns id, parent, an unused column and the detail text, so index 3
        // holds the part that names the index used.
        ASSERT_TRUE(plan);
        EXPECT_NE(plan->ColumnText(3).find("epsg_usage_index"), std::string::npos) << plan->ColumnText(3);
    }
    EXPECT_TRUE(db->GetUOMDAO()->Get(9001));
}

TEST(EPSGDB, DatasetVersionOfTheProgramsOwnDatabases) {
    TestSupport::TempDir dir;
    auto user = EPSG_DB::CreateUser(dir.File("u.db"), "", false);
    auto working = EPSG_DB::CreateWorking(dir.File("w.db"), "", false);
    // Databases of the program carry no dataset version, so the role they were opened in is given
    // instead.
    EXPECT_EQ(Domain::DBVersion(*user).version, "USER");
    EXPECT_EQ(Domain::DBVersion(*working).version, "WORKING");
    // A reference file without a version history gives nothing.
    auto reference = EPSG_DB::CreateReference(dir.File("u.db"), "");
    user.reset();
    Domain::DBVersion none(*reference);
    EXPECT_EQ(none.version, "");
    EXPECT_EQ(none.date, 0);
    EXPECT_EQ(none.source, "");
}

// --- Notices and updates -----------------------------------------------------------------------------

struct NoticeLog : EPSG_DB_Observer {
    void OnEntityTypeChanged(EntityType type) override { log += "type " + std::to_string(int(type)) + ";"; }
    void OnDatabaseChanged() override { log += "changed;"; }
    void OnDatabaseClosed() override { log += "closed;"; }
    std::string log;
};

TEST(EPSGDB, UpdatesMergeTheirNotices) {
    auto db = InMemory();
    NoticeLog recorder;
    db->AddObserver(&recorder);

    // Notices given during an update are held back until the outermost end. UOM is announced twice
    // but reported once, and the types come out by ascending number, not in the order they were
    // announced: UOM is given first and, as 15, is reported last.
    db->BeginUpdate();
    db->NotifyEntityTypeChanged(EntityType::UOM);
    db->NotifyEntityTypeChanged(EntityType::Area);
    db->NotifyEntityTypeChanged(EntityType::UOM);
    db->NotifyEntityTypeChanged(EntityType::Datum);
    db->BeginUpdate();
    // Ending the inner update sends nothing and leaves the transaction open at depth 1; the outer
    // end is the one that commits and reports.
    db->EndUpdate();
    EXPECT_EQ(recorder.log, "");
    EXPECT_EQ(db->GetConnection()->TransactionDepth(), 1);
    EXPECT_TRUE(db->EndUpdate());
    EXPECT_EQ(recorder.log, "type 0;type 9;type 15;");

    recorder.log.clear();
    db->BeginUpdate();
    // Five different types are too many to list one by one, so watchers get a single general
    // notice. The three types above were still named separately.
    for (auto type : {EntityType::Area, EntityType::CoordAxis, EntityType::CoordOp, EntityType::Datum, EntityType::UOM})
        db->NotifyEntityTypeChanged(type);
    db->EndUpdate();
    EXPECT_EQ(recorder.log, "changed;");

    recorder.log.clear();
    db->BeginUpdate();
    db->BeginUpdate();
    db->ClearCaches();
    // With true, one call ends both open levels: the update depth drops from 2 to 0, the
    // transaction closes, and watchers hear one general notice.
    db->EndUpdate(true);
    EXPECT_EQ(recorder.log, "changed;");
    EXPECT_EQ(db->GetUpdateDepth(), 0);
    EXPECT_EQ(db->GetConnection()->TransactionDepth(), 0);

    recorder.log.clear();
    // An end without a matching begin must do nothing, not even send a notice.
    db->EndUpdate();
    EXPECT_EQ(recorder.log, "");

    // The watcher is still registered, so destroying the database tells it; the log was empty
    // before this call.
    db.reset();
    EXPECT_EQ(recorder.log, "closed;");
}

TEST(EPSGDB, SavesReachTheWatchersThroughTheDatabase) {
    NoticeLog recorder;
    auto db = InMemory();
    db->AddObserver(&recorder);
    auto unit = std::dynamic_pointer_cast<UOM>(db->Add(std::make_shared<UOM>()));
    ASSERT_TRUE(unit);
    // The first unit added to an empty database of this kind takes code 45000.
    EXPECT_EQ(unit->uom_code, 45000);
    // Outside an update a save is reported at once. After RemoveObserver the second save leaves
    // the log as it was.
    EXPECT_EQ(recorder.log, "type 15;");
    db->RemoveObserver(&recorder);
    db->Add(std::make_shared<UOM>());
    EXPECT_EQ(recorder.log, "type 15;");
}

TEST(EPSGDB, AnExceptionInsideAnUpdateRollsItBack) {
    TestSupport::TempDir dir;
    NoticeLog recorder;  // outlives the database, which tells it when it closes
    auto db = EPSG_DB::CreateUser(dir.File("user.db"), "", false);
    ASSERT_FALSE(db->IsInError());
    db->AddObserver(&recorder);
    std::shared_ptr<UOM> added;
    try {
        // The guard undoes the update when it is destroyed without Commit, which is what the
        // exception below causes while the stack unwinds.
        EPSG_DB::ScopedUpdate update(*db);
        // A null argument asks the DAO to make the unit itself, so the test needs no values.
        added = db->GetUOMDAO()->Add(nullptr);
        ASSERT_TRUE(added);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(db->GetUpdateDepth(), 0);
    EXPECT_EQ(db->GetConnection()->TransactionDepth(), 0);
    EXPECT_FALSE(db->GetUOMDAO()->CodeExists(45000));
    EXPECT_EQ(db->GetUOMDAO()->Get(45000), nullptr);  // the cache forgot the rolled-back unit
    // A rollback is told as a general change and not as "type 15;", since whatever watchers read
    // during the update may no longer hold.
    EXPECT_EQ(recorder.log, "changed;");

    {
        // With Commit the same steps stay. Code 45000 is given out again, because the rolled-back
        // unit no longer occupies it.
        EPSG_DB::ScopedUpdate update(*db);
        db->GetUOMDAO()->Add(nullptr);
        EXPECT_TRUE(update.Commit());
    }
    EXPECT_TRUE(db->GetUOMDAO()->CodeExists(45000));
}

// --- Schema versions and upgrades ------------------------------------------------------------------

// A user database of the version-9 model: areas, the older datum and CRS layouts, and a unit that
// the upgrade must keep.
void WriteV9Database(const std::string& path) {
    // The file does not exist yet, and opening it for writing creates it.
    DB::SQLite db(path, DB::SQLite::ReadWrite);
    // The rows are chosen for the upgrade. Only the datum's scope text has a match in epsg_scope,
    // as 1142; the two CRS scopes have none. One name holds an apostrophe, CRS 4226 is deprecated
    // and points to a datum that has no row, and one area names a polygon file. The version goes
    // last and marks the file as the old model.
    db.ExecuteUTF8(
        "create table epsg_area (area_code integer, area_name text, area_of_use text, area_south_bound_lat real,"
        " area_north_bound_lat real, area_west_bound_lon real, area_east_bound_lon real,"
        " area_polygon_file_ref text, iso_a2_code text, iso_a3_code text, iso_n_code integer, remarks text,"
        " information_source text, data_source text, revision_date date, change_id text, deprecated integer);"
        "insert into epsg_area values (1262, 'World', 'World.', -90, 90, -180, 180, 'poly.gml', 'WW', 'WWW', 999,"
        " '', '', 'EPSG', '2010-05-01', '', 0);"
        "insert into epsg_area values (3902, 'Cote d''Ivoire', 'Ivory Coast.', 4, 10.5, -8.5, -2.5, '', 'CI',"
        " 'CIV', 384, '', '', 'EPSG', '2010-05-01', '', 0);"
        "create table epsg_datum (datum_code integer, datum_name text, datum_type text, origin_description text,"
        " realization_epoch text, ellipsoid_code integer, prime_meridian_code integer, area_of_use_code integer,"
        " datum_scope text, remarks text, information_source text, data_source text, revision_date date,"
        " change_id text, deprecated integer);"
        "insert into epsg_datum values (6326, 'World Geodetic System 1984', 'geodetic', '', '', 7030, 8901, 1262,"
        " 'Satellite navigation.', '', '', 'EPSG', '2010-05-01', '', 0);"
        "create table epsg_coordinatereferencesystem (coord_ref_sys_code integer, coord_ref_sys_name text,"
        " area_of_use_code integer, coord_ref_sys_kind text, coord_sys_code integer, datum_code integer,"
        " source_geogcrs_code integer, projection_conv_code integer, cmpd_horizcrs_code integer,"
        " cmpd_vertcrs_code integer, crs_scope text, remarks text, information_source text, data_source text,"
        " revision_date date, change_id text, show_crs integer, deprecated integer);"
        "insert into epsg_coordinatereferencesystem values (4326, 'WGS 84', 1262, 'geographic 2D', 6422, 6326, 0,"
        " 0, 0, 0, 'Horizontal component.', '', '', 'EPSG', '2010-05-01', '', 1, 0);"
        "insert into epsg_coordinatereferencesystem values (4226, 'Cote d''Ivoire', 3902, 'geographic 2D', 6422,"
        " 6226, 0, 0, 0, 0, 'Geodesy.', '', '', 'EPSG', '2010-05-01', '', 0, 1);"
        "create table epsg_unitofmeasure (uom_code integer, unit_of_meas_name text, unit_of_meas_type text,"
        " target_uom_code integer, factor_b real, factor_c real, remarks text, information_source text,"
        " data_source text, revision_date date, change_id text, deprecated integer);"
        "insert into epsg_unitofmeasure values (9001, 'metre', 'length', 9001, 1, 1, '', '', 'EPSG', '2010-05-01',"
        " '', 0);"
        "create table epsg_scope (scope_code integer, scope text, remarks text, information_source text,"
        " data_source text, revision_date date, change_id text, deprecated integer);"
        "insert into epsg_scope values (1142, 'Satellite navigation.', '', '', 'EPSG', '2010-05-01', '', 0);"
        "pragma user_version = 9;");
}

TEST(EPSGDB, Version9DatabaseIsRebuiltOnce) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("user.db");
    WriteV9Database(path);
    // A leftover under the backup's name that is not even a database: an upgrade that kept an
    // existing backup would fail the count on it below.
    TestSupport::WriteFileBytes(path + ".v9_model.bak", "stale backup of an older file");
    // A first open killed while it copied the backup: the database is as it was, and the next open
    // clears the cut copy away.
    ASSERT_TRUE(TestSupport::KilledMidWrite([&] { EPSG_DB::CreateUser(path, "", false); }, 2048));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 3) << "the database, the old backup, the cut copy";
    // The interrupted open must leave the version at 9, because that number is what makes the next
    // open start the upgrade again.
    EXPECT_EQ(Scalar(path, "pragma user_version"), 9);
    {
        auto db = EPSG_DB::CreateUser(path, "", false);
        ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
        EXPECT_EQ(db->GetSchemaState(), SCHEMA_V11);
        EXPECT_FALSE(db->IsV9ImportPending());
    }
    const std::string backup = path + ".v9_model.bak";
    EXPECT_EQ(Scalar(backup, "select count(*) from epsg_area"), 2);  // the stale copy was replaced
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 2) << "the database and its backup";
    EXPECT_EQ(Scalar(path, "pragma user_version"), 11);
    // The old area table is gone from the upgraded file; its rows live on in epsg_extent.
    EXPECT_EQ(Scalar(path, "select count(*) from sqlite_master where name = 'epsg_area'"), 0);
    // The bounds change places on the way: the old table holds south, north, west, east and the
    // query reads south, west, north, east, so a copy by position would show up. The polygon file
    // name is not carried over, hence the empty field after the east bound.
    EXPECT_EQ(Text(path, "select extent_code || '|' || extent_name || '|' || extent_description || '|' ||"
                         " bbox_south_bound_lat || '|' || bbox_west_bound_lon || '|' || bbox_north_bound_lat || '|' ||"
                         " bbox_east_bound_lon || '|' || area_polygon_file_ref || '|' || iso_a2_code || '|' ||"
                         " iso_a3_code || '|' || iso_n_code from epsg_extent order by extent_code"),
              "1262|World|World.|-90.0|-180.0|90.0|180.0||WW|WWW|999\n"
              "3902|Cote d'Ivoire|Ivory Coast.|4.0|-8.5|10.5|-2.5||CI|CIV|384\n");
    EXPECT_EQ(Text(path, "select datum_code || '|' || datum_name || '|' || ellipsoid_code || '|' ||"
                         " area_of_use_code || '|' || anchor_epoch from epsg_datum"),
              "6326|World Geodetic System 1984|7030|1262|0.0\n");
    // The old rows hold show_crs before deprecated and the query reads them the other way round,
    // so 4226 with 0, 1 must appear as 1, 0.
    EXPECT_EQ(Text(path, "select coord_ref_sys_code || '|' || deprecated || '|' || show_crs from"
                         " epsg_coordinatereferencesystem order by 1"),
              "4226|1|0\n4326|0|1\n");
    // The area and scope that stood in each datum or CRS row become a usage row. The scope is
    // found by its text: "Satellite navigation." gives 1142, while "Geodesy." and "Horizontal
    // component." are not in the scope table and give 0.
    EXPECT_EQ(Text(path, "select object_table_name || '|' || object_code || '|' || extent_code || '|' ||"
                         " scope_code from epsg_usage order by object_code"),
              "epsg_coordinatereferencesystem|4226|3902|0\n"
              "epsg_coordinatereferencesystem|4326|1262|0\n"
              "epsg_datum|6326|1262|1142\n");
    EXPECT_EQ(Scalar(path, "select count(*) from epsg_unitofmeasure"), 1);

    // A second open neither copies nor imports again.
    {
        DB::SQLite changed(backup, DB::SQLite::ReadWrite);
        // Marks the backup so that a repeated import would carry the word into epsg_extent. The
        // file time is read only after this edit, so a repeated copy would show as well.
        changed.Execute("update epsg_area set area_name = 'changed'");
    }
    const auto backup_time = fs::last_write_time(backup);
    auto again = EPSG_DB::CreateUser(path, "", false);
    ASSERT_FALSE(again->IsInError());
    EXPECT_EQ(fs::last_write_time(backup), backup_time);
    EXPECT_EQ(Scalar(path, "select count(*) from epsg_extent where extent_name = 'changed'"), 0);
}

TEST(EPSGDB, AFailedVersion9ImportLeavesTheFileToBeRebuiltNextTime) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("user.db");
    WriteV9Database(path);
    {
        // A table of the newer model in a layout the import cannot write to.
        DB::SQLite db(path, DB::SQLite::ReadWrite);
        db.Execute("create table epsg_extent (note text)");
    }
    auto failed = EPSG_DB::CreateUser(path, "", false);
    EXPECT_TRUE(failed->IsInError());
    // Closes the failed database first, so that the checks below and the repair meet no open
    // connection.
    failed.reset();
    // The failure must undo the whole upgrade: the version is still 9, the areas are there and the
    // foreign table has its own layout. Had the version moved on, the next open would take the
    // file as finished and never import the areas.
    EXPECT_EQ(Scalar(path, "pragma user_version"), 9);
    EXPECT_EQ(Scalar(path, "select count(*) from epsg_area"), 2);
    EXPECT_EQ(Text(path, "select name from pragma_table_info('epsg_extent')"), "note\n");

    {
        DB::SQLite db(path, DB::SQLite::ReadWrite);
        db.Execute("drop table epsg_extent");
    }
    // With the obstacle removed the same call upgrades the file, with no repair step in between.
    auto db = EPSG_DB::CreateUser(path, "", false);
    ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
    EXPECT_EQ(Scalar(path, "select count(*) from epsg_extent"), 2);
}

TEST(EPSGDB, ImpossibleRevisionDatesDoNotStopTheVersion9Upgrade) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("user.db");
    WriteV9Database(path);
    {
        DB::SQLite db(path, DB::SQLite::ReadWrite);
        // February never has 30 days, so neither date can be parsed. One goes through the area
        // import and the other through the CRS import, which are checked separately.
        db.Execute("update epsg_area set revision_date = '2010-02-30' where area_code = 3902");
        db.Execute("update epsg_coordinatereferencesystem set revision_date = '2021-02-30' where "
                   "coord_ref_sys_code = 4226");
    }
    auto db = EPSG_DB::CreateUser(path, "", false);
    ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
    EXPECT_EQ(db->GetSchemaState(), SCHEMA_V11);
    EXPECT_EQ(Scalar(path, "select count(*) from epsg_extent"), 2);
    // The date text is kept as written and not replaced by a made-up day.
    EXPECT_EQ(Text(path, "select coord_ref_sys_code || '|' || revision_date from epsg_coordinatereferencesystem "
                         "order by 1"),
              "4226|2021-02-30\n4326|2010-05-01\n");
    auto crs = db->GetCoordRefSysDAO()->Get(4226);
    ASSERT_TRUE(crs);
    // The bad date surfaces when the entity is read: the CRS still loads but carries an integrity
    // error, while 4326 with its valid date has none.
    EXPECT_TRUE(crs->HasIntegrityErrors());
    EXPECT_FALSE(db->GetCoordRefSysDAO()->Get(4326)->HasIntegrityErrors());
}

TEST(EPSGDB, ReadOnlyVersion9DatabaseIsLeftAlone) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("user.db");
    WriteV9Database(path);
    // Comparing all bytes also catches changes that no query would show, such as a rewritten file
    // header.
    const std::string before = TestSupport::ReadFileBytes(path);
    auto db = EPSG_DB::CreateUser(path, "", true);
    ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
    // Without write access the old model stays in use, so code that works with this database must
    // ask for the schema state.
    EXPECT_EQ(db->GetSchemaState(), SCHEMA_V9);
    EXPECT_FALSE(db->IsV10Model());
    db.reset();
    EXPECT_EQ(TestSupport::ReadFileBytes(path), before);
    EXPECT_FALSE(fs::exists(path + ".v9_model.bak"));
}

TEST(EPSGDB, Version10GainsTheAnchorEpochAndNewerIsNotSetBack) {
    struct Case {
        const char* label;
        int user_version;
        bool has_anchor;
        int expected_version;
    };
    // The expected version is the higher of 11 and the file's own: 10 is raised to 11, while 12
    // stays, so that a file from a newer program is not marked as older.
    for (const auto& c : std::vector<Case>{{"v10", 10, false, 11}, {"v10 with anchor", 10, true, 11},
                                           {"v12", 12, true, 12}}) {
        SCOPED_TRACE(c.label);
        TestSupport::TempDir dir;
        const std::string path = dir.File("work.db");
        {
            DB::SQLite db(path, DB::SQLite::ReadWrite);
            db.ExecuteUTF8(SchemaScript());
            // The current script has just created the newest layout, so the older case is made by
            // putting back a datum table of 19 columns without anchor_epoch. The usage table is
            // dropped too, to see that opening creates it again.
            if (!c.has_anchor) {
                db.Execute("drop table epsg_datum");
                db.Execute("drop table epsg_usage");
                db.Execute(
                    "create table epsg_datum (datum_code integer, datum_name text, datum_type text,"
                    " origin_description text, realization_epoch text, ellipsoid_code integer,"
                    " prime_meridian_code integer, area_of_use_code integer, datum_scope text, remarks text,"
                    " information_source text, data_source text, revision_date date, change_id text,"
                    " deprecated integer, conventional_rs_code integer, publication_date text,"
                    " frame_reference_epoch real, realization_method_code integer)");
            }
            // A table the schema does not know must survive the upgrade.
            db.Execute("create table extra (x)");
            // Set after the script, so the version of the case stands whatever the script has left
            // there.
            db.Execute("pragma user_version = " + std::to_string(c.user_version));
        }
        auto db = EPSG_DB::CreateWorking(path, "", false);
        ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
        EXPECT_EQ(db->GetSchemaState(), SCHEMA_V11);
        EXPECT_TRUE(db->ColumnExists("epsg_datum", "anchor_epoch"));
        // The 19 old columns plus anchor_epoch make 20. Columns are numbered from 0, so the added
        // one must be number 19 in the upgraded table as well as in the tables made by the script.
        EXPECT_EQ(Scalar(path, "select count(*) from pragma_table_info('epsg_datum')"), 20);
        EXPECT_EQ(Text(path, "select name from pragma_table_info('epsg_datum') where cid = 19"), "anchor_epoch\n");
        EXPECT_EQ(Scalar(path, "select count(*) from sqlite_master where name in ('epsg_usage', 'extra')"), 2);
        EXPECT_EQ(Scalar(path, "pragma user_version"), c.expected_version);
    }
}

}  // namespace

namespace {

TEST(EPSGDB, ReferenceEntitiesResolveThroughItsDAOs) {
    const std::string path = TestSupport::ReferenceDatabasePath();
    if (path.empty())
        GTEST_SKIP() << "no EPSG reference database";
    auto db = EPSG_DB::CreateReference(path, "");
    ASSERT_FALSE(db->IsInError());
    auto crs = db->GetCoordRefSysDAO()->Get(32631);
    ASSERT_TRUE(crs);
    EXPECT_EQ(crs->coord_ref_sys_name, "WGS 84 / UTM zone 31N");
    ASSERT_TRUE(crs->base_crs);
    // Loading the projected CRS must also load the CRS it is based on, as an object and not only
    // as a code.
    EXPECT_EQ(crs->base_crs->coord_ref_sys_code, 4326);
    EXPECT_FALSE(crs->HasIntegrityErrors());
}

}  // namespace
