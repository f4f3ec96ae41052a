/*
 * Drives Importer, directly and through CRSManager::Import, to copy EPSG entities from a shared
 * read-only reference database or a per-test user database into a per-test working database. An
 * import follows the references of the requested entity, copies what they lead to, records CRSs
 * and operations in a log and returns the code the entity got in the target. The tests judge the
 * result by that code, the log, SQL row counts, objects read back through the DAOs and
 * whole-database dumps. Tests that copy from the reference database are skipped when the dataset
 * is not there.
 */
#include <gtest/gtest.h>

#include "epsg/EntityFactory.h"
#include "epsg/manager/CRSManager.h"
#include "epsg/manager/Importer.h"
#include "ManagerFixture.h"

using namespace Domain::EPSG;
using namespace ManagerTest;

namespace {

// Log entry for an entity that kept its code: the one code fills both the source and the target
// field. A renumbered copy needs an entry written out by hand, as in the history test below.
CRSManagerLogEntry Imported(int from_kind, int to_kind, int code, EntityType type) {
    return {from_kind, to_kind, code, code, static_cast<int>(type), LOG_IMPORTED};
}

}  // namespace

class ImporterTest : public DatabasesTest {};

TEST_F(ImporterTest, ProjectedCRSBringsItsWholeClosureUnderTheSameCodes) {
    NEED_REFERENCE();
    Importer importer(reference, working.get());
    ASSERT_EQ(importer.Import(27700, EntityType::CoordRefSys), 27700);
    // Each update batch opened during the import must be closed again; a depth above 0 would leave
    // the database waiting inside one.
    EXPECT_EQ(working->GetUpdateDepth(), 0);

    // Referenced CRSs and operations are logged before the CRS that refers to them.
    const CRSManagerLog expected = {Imported(0, 2, 4277, EntityType::CoordRefSys),
                                    Imported(0, 2, 19916, EntityType::CoordOp),
                                    Imported(0, 2, 27700, EntityType::CoordRefSys)};
    // Compares the whole log, so an extra entry or another order fails too. Datums, ellipsoids,
    // units and the like are copied without an entry, hence three entries for the thirteen rows
    // below.
    EXPECT_EQ(importer.GetLog(), expected);

    struct Row {
        const char* table;
        const char* column;
        int code;
    };
    // Some rows are several references away from 27700: ellipsoid 7001 is reached through base CRS
    // 4277 and then datum 6277.
    const Row closure[] = {
        {"epsg_coordinatereferencesystem", "coord_ref_sys_code", 27700},
        {"epsg_coordinatereferencesystem", "coord_ref_sys_code", 4277},
        {"epsg_coordoperation", "coord_op_code", 19916},
        {"epsg_coordoperationmethod", "coord_op_method_code", 9807},
        {"epsg_datum", "datum_code", 6277},
        {"epsg_ellipsoid", "ellipsoid_code", 7001},
        {"epsg_primemeridian", "prime_meridian_code", 8901},
        {"epsg_coordinatesystem", "coord_sys_code", 4400},
        {"epsg_coordinatesystem", "coord_sys_code", 6422},
        {"epsg_unitofmeasure", "uom_code", 9001},
        {"epsg_unitofmeasure", "uom_code", 9122},
        {"epsg_unitofmeasure", "uom_code", 9101},
        {"epsg_unitofmeasure", "uom_code", 9201},
    };
    for (const Row& row : closure) {
        SCOPED_TRACE(std::string(row.table) + " " + std::to_string(row.code));
        // Exactly 1 catches both a reference that was not followed (0) and an entity stored twice
        // when several others share it.
        EXPECT_EQ(Count(*working, std::string("select count(*) from ") + row.table + " where " + row.column +
                                      " = " + std::to_string(row.code)),
                  1);
    }
    // Two axes for each of the two 2D coordinate systems, the projected one and that of the base
    // CRS.
    EXPECT_EQ(Count(*working, "select count(*) from epsg_coordinateaxis where coord_sys_code in (4400, 6422)"), 4);
    // The operation's values and its method's parameter usages live in separate tables, so both
    // must arrive, five for five.
    EXPECT_EQ(Count(*working, "select count(*) from epsg_coordoperationparamvalue where coord_op_code = 19916"), 5);
    EXPECT_EQ(Count(*working, "select count(*) from epsg_coordoperationparamusage where coord_op_method_code = 9807"),
              5);
    // Each object's first usage comes along with its extent and scope, all under their own codes.
    for (const char* object : {"coord_ref_sys_code = 27700", "coord_ref_sys_code = 4277", "datum_code = 6277",
                               "coord_op_code = 19916"}) {
        SCOPED_TRACE(object);
        // Takes the text after "= ": in "datum_code = 6277" the sign is at index 11, so the code
        // starts at 13.
        const std::string code = std::string(object).substr(std::string(object).find('=') + 2);
        // The inner joins drop a usage whose extent or scope was not copied, so a count of 1
        // vouches for all three rows.
        EXPECT_EQ(Count(*working, "select count(*) from epsg_usage u join epsg_extent e on e.extent_code = "
                                  "u.extent_code join epsg_scope s on s.scope_code = u.scope_code where "
                                  "u.object_code = " + code),
                  1);
    }
    EXPECT_EQ(Count(*working, "select count(*) from epsg_usage where usage_code > 32999"), 0);
    const CoordRefSysPtr copy = working->GetCoordRefSysDAO()->Get(27700);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->meta_data.data_source, "EPSG 10.019");
    ASSERT_NE(copy->base_crs, nullptr);
    EXPECT_EQ(copy->base_crs->datum->ellipsoid->ellipsoid_name, "Airy 1830");
}

TEST_F(ImporterTest, ImportingAgainChangesNothing) {
    NEED_REFERENCE();
    // The first importer is a temporary, so the second run starts with an empty log of its own and
    // must recognise the existing rows from the database.
    ASSERT_EQ(Importer(reference, working.get()).Import(27700, EntityType::CoordRefSys), 27700);
    const std::string first = Dump(dir.File("working.db"));
    ASSERT_FALSE(first.empty());
    Importer again(reference, working.get());
    ASSERT_EQ(again.Import(27700, EntityType::CoordRefSys), 27700);
    // The log still lists the three entities although the database stays the same: it tells what
    // was imported, not what was altered.
    EXPECT_EQ(again.GetLog().size(), 3u);
    EXPECT_EQ(Dump(dir.File("working.db")), first);
}

// A user CRS built in the user database from user entities, each on a code the working database
// already holds for something else: the copies must move on to free codes and every code field
// must follow them.
TEST_F(ImporterTest, UserEntitiesAreRenumberedAndTheirReferencesFollow) {
    // The units are given their codes. The ellipsoid, datum, coordinate system and CRS get theirs
    // from the database, and the assertions on 43000, 42000, 41000 and 40000 pin the numbers that
    // later references spell out.
    EPSG_EntityFactory user_factory(user.get());
    const UOMPtr metre = user_factory.CreateUOM(9001, "metre", 0, 9001, 1, 1, EntityMetaData());
    const UOMPtr degree = user_factory.CreateUOM(9102, "degree", 1, 9101, 3.14159265358979 / 180, 1, EntityMetaData());
    ASSERT_TRUE(metre && degree);
    auto ellipsoid = std::make_shared<Ellipsoid>();
    ellipsoid->ellipsoid_name = "Local spheroid";
    ellipsoid->semi_major_axis = 6378100;
    ellipsoid->inv_flattening = 298.3;
    ellipsoid->uom_code = 9001;
    ASSERT_EQ(user->GetEllipsoidDAO()->Add(ellipsoid)->ellipsoid_code, 43000);
    auto pm = std::make_shared<PrimeMeridian>();
    pm->prime_meridian_code = 8901;
    pm->prime_meridian_name = "Greenwich";
    pm->uom_code = 9102;
    ASSERT_TRUE(user->GetPrimeMeridianDAO()->Save(pm));
    auto datum = std::make_shared<Datum>();
    datum->datum_name = "Local datum";
    datum->ellipsoid_code = 43000;
    datum->prime_meridian_code = 8901;
    ASSERT_EQ(user->GetDatumDAO()->Add(datum)->datum_code, 42000);
    const CoordSysPtr cs = user_factory.CreateCoordSys(0, "Local ellipsoidal CS", 3, 2, EntityMetaData());
    ASSERT_EQ(cs->coord_sys_code, 41000);
    ASSERT_TRUE(user_factory.CreateCoordAxis(0, 41000, 9901, "north", "Lat", 9102, 1));
    ASSERT_TRUE(user_factory.CreateCoordAxis(0, 41000, 9902, "east", "Lon", 9102, 2));
    CRSManager manager;
    CRSOptions options;
    options.coord_ref_sys_kind = 3;
    options.name = "Local geographic";
    options.scope = "Local survey";
    // A code alone is ambiguous, since two databases can hold different entities under it, so each
    // source names its database as well.
    options.coord_sys = EntitySource(41000, user.get());
    options.geodetic_datum = EntitySource(42000, user.get());
    ASSERT_TRUE(manager.CreateCRS(*user, options)) << manager.GetLastError();
    ASSERT_EQ(options.created_crs->coord_ref_sys_code, 40000);

    // The working database already uses the first user codes of every table involved.
    EPSG_EntityFactory working_factory(working.get());
    ASSERT_TRUE(working_factory.CreateCoordSys(0, "Other CS", 0, 2, EntityMetaData()));
    ASSERT_TRUE(working_factory.CreateCoordAxis(0, 41000, 9906, "east", "E", 9001, 1));
    auto other_ellipsoid = std::make_shared<Ellipsoid>();
    other_ellipsoid->ellipsoid_name = "Other";
    ASSERT_EQ(working->GetEllipsoidDAO()->Add(other_ellipsoid)->ellipsoid_code, 43000);
    auto other_crs = std::make_shared<CoordRefSys>();
    other_crs->coord_ref_sys_name = "Other CRS";
    ASSERT_EQ(working->GetCoordRefSysDAO()->Add(other_crs)->coord_ref_sys_code, 40000);

    const int code = manager.Import(*user, *working, EntityType::CoordRefSys, 40000);
    // 40000 belongs to "Other CRS" in the target, so the copy takes the next code.
    ASSERT_EQ(code, 40001);
    // Makes the DAO build the copy from the stored rows, not from objects kept since the import.
    working->ClearCaches();
    const CoordRefSysPtr copy = working->GetCoordRefSysDAO()->Get(code);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->coord_ref_sys_name, "Local geographic");
    EXPECT_EQ(copy->coord_sys_code, 41001);
    // No datum was put into the working database beforehand, so 42000 is free and the datum keeps
    // its code, while the ellipsoid it names moves from 43000 to 43001.
    EXPECT_EQ(copy->datum_code, 42000);
    ASSERT_NE(copy->datum, nullptr);
    EXPECT_EQ(copy->datum->ellipsoid_code, 43001);
    ASSERT_NE(copy->datum->ellipsoid, nullptr);
    EXPECT_EQ(copy->datum->ellipsoid->ellipsoid_name, "Local spheroid");
    // Each axis of the copied system names the copy, and is copied once.
    EXPECT_EQ(Count(*working, "select count(*) from epsg_coordinateaxis where coord_sys_code = 41001"), 2);
    // The axis of "Other CS" stays alone under 41000; a copied axis still naming its old system
    // would raise this to 3.
    EXPECT_EQ(Count(*working, "select count(*) from epsg_coordinateaxis where coord_sys_code = 41000"), 1);
    ASSERT_NE(copy->coord_sys, nullptr);
    ASSERT_NE(copy->coord_sys->axis2, nullptr);
    EXPECT_EQ(copy->coord_sys->axis2->coord_axis_abbreviation, "Lon");
    // Its usage names the copy, with the copied scope.
    EXPECT_EQ(Count(*working, "select count(*) from epsg_usage u join epsg_scope s on s.scope_code = u.scope_code "
                              "where u.object_table_name = 'epsg_coordinatereferencesystem' and u.object_code = "
                              "40001 and s.scope = 'Local survey'"),
              1);
    // "Other CRS" was added without a usage, so a hit here would be a copied usage that did not
    // follow its CRS to 40001.
    EXPECT_EQ(Count(*working, "select count(*) from epsg_usage where object_code = 40000"), 0);

    // A second import through the same manager finds the first in its log and writes over it.
    EXPECT_EQ(manager.Import(*user, *working, EntityType::CoordRefSys, 40000), 40001);
    // "Other CRS" and a single copy; without the log the second import would have taken 40002.
    EXPECT_EQ(Count(*working, "select count(*) from epsg_coordinatereferencesystem"), 2);
    EXPECT_EQ(Count(*working, "select count(*) from epsg_usage where object_code = 40001"), 1);
}

TEST_F(ImporterTest, HistoryGivesTheEarlierCopyUnlessItWasDeletedSince) {
    // Entry fields run: source kind, target kind, source code, target code, type, action. So 40005
    // in the user database became 40000 in the working one. Importing code 0 copies nothing and
    // serves to hand over the history.
    Importer importer(user.get(), working.get());
    const CRSManagerLog imported = {{1, 2, 40005, 40000, 7, LOG_IMPORTED}};
    importer.ImportWithLog(0, EntityType::CoordRefSys, imported);
    EXPECT_EQ(importer.FindImportedCRS(40005), 40000);
    // Neither code is in the history. 4326 is returned as it is, while user code 40006 gives 0,
    // since a user code says nothing about the target without a recorded copy.
    EXPECT_EQ(importer.FindImportedCRS(4326), 4326);
    EXPECT_EQ(importer.FindImportedCRS(40006), 0);
    CRSManagerLog deleted = imported;
    // The deletion has no source code and is matched by target code 40000. It stands after the
    // import, which it cancels.
    deleted.push_back({1, 2, 0, 40000, 7, LOG_DELETED});
    importer.ImportWithLog(0, EntityType::CoordRefSys, deleted);
    EXPECT_EQ(importer.FindImportedCRS(40005), 0);
}

TEST_F(ImporterTest, TypesWithoutAnImportGiveNothing) {
    for (const EntityType type : {EntityType::CoordOpParm, EntityType::CoordOpParmVal,
                                  EntityType::DatumEnsembleMember, static_cast<EntityType>(42)}) {
        // Unsupported types end in 0, not in an exception, and that includes a number cast to the
        // enum.
        EXPECT_EQ(Importer(user.get(), working.get()).Import(1, type), 0);
    }
    // Code 0 gives nothing even for a type that can be imported.
    EXPECT_EQ(Importer(user.get(), working.get()).Import(0, EntityType::CoordRefSys), 0);
    EXPECT_EQ(working->GetUpdateDepth(), 0);
}

// A failure half way through leaves the target as it was, the batch closed and nothing logged.
TEST_F(ImporterTest, FailureInTheMiddleLeavesTheTargetUntouched) {
    NEED_REFERENCE();
    // Base CRS 4277 is copied before the operation, as the log order in the first test shows, so
    // the refusal comes when there is already something to undo.
    working->GetConnection()->Execute(
        "create trigger refuse_operations before insert on epsg_coordoperation begin "
        "select raise(abort, 'refused by test'); end;");
    const std::string before = Dump(dir.File("working.db"));
    Importer importer(reference, working.get());
    // Starts at -1, neither a code nor a failure. The import may fail by throwing or by returning
    // 0, and both end as 0.
    int code = -1;
    try {
        code = importer.Import(27700, EntityType::CoordRefSys);
    } catch (const std::exception&) {
        code = 0;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(working->GetUpdateDepth(), 0);
    EXPECT_TRUE(importer.GetLog().empty());
    EXPECT_EQ(Dump(dir.File("working.db")), before);
    // The dump speaks for the file; this asks the DAO, which must not answer with a cached copy of
    // the undone CRS.
    EXPECT_EQ(working->GetCoordRefSysDAO()->Get(4277), nullptr);
}

// A user CRS that is its own base, and two CRSs that are each other's compound parts, copy without
// endless recursion.
TEST_F(ImporterTest, ReferenceLoopsEndAtTheEntityAlreadyBeingCopied) {
    ASSERT_TRUE(AddCRS(*user, 40000, "Own base", 6, 40000));
    ASSERT_TRUE(AddCRS(*user, 40001, "A", 0, 0, 40002));
    ASSERT_TRUE(AddCRS(*user, 40002, "B", 0, 0, 40001));
    // 40001 was added before 40002 existed, so the import has to start from the finished rows.
    user->ClearCaches();

    EXPECT_EQ(Importer(user.get(), working.get()).Import(40000, EntityType::CoordRefSys), 40000);
    const int copied = Importer(user.get(), working.get()).Import(40001, EntityType::CoordRefSys);
    EXPECT_EQ(copied, 40001);
    // The self-based CRS, then 40001 together with its partner 40002, each stored once.
    EXPECT_EQ(Count(*working, "select count(*) from epsg_coordinatereferencesystem"), 3);
}
