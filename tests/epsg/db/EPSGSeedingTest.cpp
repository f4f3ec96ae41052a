/*
 * Runs the seeding and loading code against real SQLite databases: in-memory ones for the WGS 84
 * records, files in temporary directories for the rest. The WGS 84 tests build the chain from an
 * empty database, then use triggers that refuse one insert to see what is left behind. The module
 * data tests hand a working database to the loader and check both the loaded objects and the error
 * list. The last test fills a capped list of recent codes and then reads its INI file back through
 * a separate reader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/IniSettings.h"
#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoEllipsoid.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/db/EPSGModuleData.h"
#include "epsg/db/EPSGPopulator.h"
#include "epsg/db/EPSGRecentCodes.h"
#include "epsg/db/EPSGWGS84.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/projections/Projection.h"
#include "support/TestSupport.h"

#include "EPSGTestDatabases.h"

using namespace Domain::EPSG;
namespace fs = std::filesystem;

namespace {

using EPSGTest::Count;
using EPSGTest::InMemory;

// --- WGS 84 ------------------------------------------------------------------------------------------

TEST(EPSGWGS84, EnsureOnAnEmptyDatabaseBuildsTheWholeChain) {
    auto db = InMemory();
    auto crs = EnsureWGS84CRS(db.get(), false);
    ASSERT_TRUE(crs);
    EXPECT_EQ(crs->coord_ref_sys_code, 4326);
    EXPECT_EQ(crs->coord_ref_sys_kind, 3);
    EXPECT_EQ(crs->coord_sys_code, 6422);
    EXPECT_EQ(crs->datum_code, 6326);
    // Without this, the next Get could return objects cached by the call above and would say
    // nothing about the rows that were written.
    db->ClearCaches();
    auto read = db->GetCoordRefSysDAO()->Get(4326);
    ASSERT_TRUE(read && read->datum);
    EXPECT_TRUE(read->datum->IsEnsemble());
    ASSERT_TRUE(read->datum->ellipsoid);
    EXPECT_EQ(read->datum->ellipsoid->ellipsoid_code, 7030);
    EXPECT_TRUE(read->datum->ellipsoid->ellipsoid_shape);
    EXPECT_EQ(read->datum->ellipsoid->meta_data.remarks, "Generated");
    ASSERT_TRUE(read->datum->prime_meridian);
    EXPECT_EQ(read->datum->prime_meridian->prime_meridian_code, 8901);
    // The ensemble 6326 has the single member 1152, itself a row in the datum table, so a full
    // chain holds two datums.
    const auto members = db->GetDatumEnsembleMemberDAO()->GetMembers(6326);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0]->datum_code, 1152);

    // The 3D call adds only its CRS.
    const int datums = Count(*db, "epsg_datum");
    auto three = EnsureWGS84CRS(db.get(), true);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->coord_sys_code, 6423);
    // The count is compared with the one taken before the 3D call, so datum 6326 and its member
    // must have been reused.
    EXPECT_EQ(Count(*db, "epsg_datum"), datums);
    EXPECT_EQ(Count(*db, "epsg_coordinatereferencesystem"), 2);
}

TEST(EPSGWGS84, AFailedPartStopsWhatRefersToIt) {
    auto db = InMemory();
    // Make every ellipsoid insert fail.
    db->GetConnection()->Execute("create trigger no_ellipsoids before insert on epsg_ellipsoid begin "
                                 "select raise(abort, 'refused'); end");
    // The datum refers to the ellipsoid and the CRS to the datum, so one refused ellipsoid must
    // leave both tables empty. The refusal reaches the caller as a null result.
    EXPECT_EQ(EnsureWGS84CRS(db.get(), false), nullptr);
    EXPECT_EQ(Count(*db, "epsg_datum"), 0);
    EXPECT_EQ(Count(*db, "epsg_coordinatereferencesystem"), 0);
}

TEST(EPSGWGS84, AFailureAtTheLastPartKeepsNoneOfTheOthers) {
    auto db = InMemory();
    // The CRS refers to the other records and so comes last. Refusing it lets the earlier inserts
    // succeed first, and the zero counts below then show that they were undone.
    db->GetConnection()->Execute("create trigger no_crs before insert on epsg_coordinatereferencesystem begin "
                                 "select raise(abort, 'refused'); end");
    EXPECT_EQ(EnsureWGS84CRS(db.get(), false), nullptr);
    for (const char* table : {"epsg_primemeridian", "epsg_ellipsoid", "epsg_datum", "epsg_datumensemblemember"})
        EXPECT_EQ(Count(*db, table), 0) << table;
    // A depth above zero would mean the failed call left its transaction open, and later writes on
    // this connection would land inside it.
    EXPECT_EQ(db->GetConnection()->TransactionDepth(), 0);
    EXPECT_EQ(db->GetDatumDAO()->Get(6326), nullptr) << "nothing rolled back stays cached";

    // With the trigger gone, the same connection must build the chain again. The two datums are
    // 6326 and 1152.
    db->GetConnection()->Execute("drop trigger no_crs");
    ASSERT_TRUE(EnsureWGS84CRS(db.get(), false));
    EXPECT_EQ(Count(*db, "epsg_datum"), 2);
}

// --- Module data -------------------------------------------------------------------------------------

TEST(EPSGModuleData, AUserDatabaseThatCannotBeCopiedIsReported) {
    TestSupport::TempDir dir;
    // A directory that carries the database's file name cannot be copied as a file, which forces
    // the failure without touching permissions.
    std::filesystem::create_directories(dir.Path() / "EPSG" / "epsg_user.db");
    EPSG_ModuleData data(0, dir.Path().string());
    // Starts as true so that the false below can only come from the call's return value.
    bool opened = true;
    ASSERT_NO_THROW(opened = data.OpenUserDB(false));
    EXPECT_FALSE(opened);
    ASSERT_EQ(data.GetErrors().size(), 1u);
    EXPECT_NE(data.GetErrors()[0].find("epsg_user.db"), std::string::npos) << data.GetErrors()[0];
}

TEST(EPSGModuleData, WorkingDatabaseWithoutProjectedCRSReportsInOrder) {
    auto db = InMemory();
    // Only the 3D CRS is written, which is why the 2D getter is expected to return nothing after
    // loading.
    ASSERT_TRUE(EnsureWGS84CRS(db.get(), true));
    EPSG_ModuleData data(0, "");
    const SeedSet none;
    data.SetSeedSet(&none);
    ASSERT_TRUE(data.SetWorkingDB(db.get()));
    EXPECT_FALSE(data.LoadProjection());
    EXPECT_EQ(data.GetProjectCRSCode(), 0);
    EXPECT_TRUE(data.GetWGS84CRS3D());
    EXPECT_FALSE(data.GetWGS84CRS2D());
    // The whole vector is compared, so the order and number of messages count as well as their
    // text. The last one ends after the colon and space because no detail follows.
    const std::vector<std::string> expected{"Unable to read projected CRS from EPSG database",
                                            "Unable to read base geographic CRS from EPSG database",
                                            "Unable to create projection from EPSG database",
                                            "Unable to create projection from EPSG database: "};
    EXPECT_EQ(data.GetErrors(), expected);
    data.Release();
    EXPECT_FALSE(db->IsInError());  // borrowed, still open
    EXPECT_TRUE(db->GetConnection());
}

TEST(EPSGModuleData, ProjectCRSChosenByCodeAndAMissingCodeReported) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty())
        GTEST_SKIP() << "reference database absent";
    TestSupport::TempDir dir;
    const std::string path = dir.File("project.gpf");
    // The test works on a copy, so the shared reference database stays unchanged.
    fs::copy_file(reference, path);
    auto db = EPSG_DB::CreateWorking(path, dir.Path().string(), false);
    ASSERT_FALSE(db->IsInError()) << db->GetErrorText();

    struct Case {
        int code;
        bool ok;
        int code_after;
    };
    // Each case gets a new loader over the same open database. The missing code 999999 is still
    // reported as the project code afterwards: a failed load does not reset it to 0.
    for (const Case& c : {Case{23031, true, 23031}, Case{32631, true, 32631}, Case{999999, false, 999999}}) {
        EPSG_ModuleData data(c.code, dir.Path().string());
        data.DisableSeeding();
        ASSERT_TRUE(data.SetWorkingDB(db.get()));
        EXPECT_EQ(data.LoadProjection(), c.ok) << c.code << " " << data.GetErrorText();
        EXPECT_EQ(data.GetProjectCRSCode(), c.code_after);
        // Checked for the missing code too: WGS 84 must load even when the project CRS does not.
        EXPECT_TRUE(data.GetWGS84CRS2D()) << c.code;
        if (c.ok) {
            ASSERT_TRUE(data.GetProjectedCRS());
            EXPECT_EQ(data.GetProjectedCRS()->coord_ref_sys_code, c.code);
            ASSERT_TRUE(data.GetProjection());
            ASSERT_TRUE(data.GetBaseGeographicCRS());
            EXPECT_DOUBLE_EQ(data.GetLinearUnitFactor(), 1.0);
        } else {
            ASSERT_FALSE(data.GetErrors().empty());
            EXPECT_EQ(data.GetErrors().front(), "Project CRS code 999999 not found in EPSG database");
            EXPECT_FALSE(data.GetProjectedCRS());
        }
    }
}

// --- Recent codes ------------------------------------------------------------------------------------

TEST(EPSGRecentCodes, MoveToFrontCapAndKeys) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("recent_codes.ini");
    {
        RecentCodes crs(path, EntityType::CoordRefSys);
        EXPECT_EQ(crs.SectionName(), "RECENT_CRS");
        // The newest code goes to the front, so the list is now 100, 99, ... 1. Adding 50 again
        // gives 50, 100, 99, ... with no duplicate, and adding 101 pushes out 1, leaving 2 at the
        // end.
        for (int code = 1; code <= 100; ++code) crs.Add(code);
        crs.Add(50);  // already there: moves to the front
        std::vector<int> codes = crs.GetCodes();
        ASSERT_EQ(codes.size(), 100u);
        EXPECT_EQ(codes[0], 50);
        EXPECT_EQ(codes[1], 100);
        crs.Add(101);  // a new one drops the oldest
        codes = crs.GetCodes();
        ASSERT_EQ(codes.size(), 100u);
        EXPECT_EQ(codes[0], 101);
        EXPECT_EQ(codes.back(), 2);
        crs.Remove(12345);
        EXPECT_EQ(crs.GetCodes().size(), 100u);
        // Both lists share one file and stay apart by section name.
        RecentCodes units(path, EntityType::UOM);
        units.Add(9001);
    }
    // The lists above have gone out of scope, so these values come from the file. Entries are
    // numbered from 0, so 100 codes end at Codes_99, and Codes_100 must give back the default of
    // -1.
    App::IniSettings ini(path, true, 100);
    EXPECT_EQ(ini.ReadInteger("RECENT_CRS", "Codes_Count", 0), 100);
    EXPECT_EQ(ini.ReadInteger("RECENT_CRS", "Codes_0", 0), 101);
    EXPECT_EQ(ini.ReadInteger("RECENT_CRS", "Codes_99", 0), 2);
    EXPECT_EQ(ini.ReadInteger("RECENT_CRS", "Codes_100", -1), -1);
    EXPECT_EQ(ini.ReadInteger("RECENT_UOM", "Codes_Count", 0), 1);
    EXPECT_EQ(ini.ReadInteger("RECENT_UOM", "Codes_0", 0), 9001);
}

}  // namespace
