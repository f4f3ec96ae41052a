/*
 * Drives CRSManager against SQLite databases and checks three things after a call: the return
 * value, the exact error text, and the rows left behind. Requests go in through option structs
 * whose EntitySource fields pair a code with the database it is read from, and the created entity
 * comes back in the same struct. The first group of tests creates CRSs and operations. The second
 * starts from an imported CRS 27700 and looks up users, refuses or carries out deletions, and
 * imports by kind. Failure tests compare a dump taken before the call with one taken after it, so
 * a half-finished change shows up even where no query looks for it.
 */
#include <gtest/gtest.h>
#include <functional>

#include "epsg/manager/CRSManager.h"
#include "ManagerFixture.h"

using namespace Domain::EPSG;
using namespace ManagerTest;

class CRSManagerTest : public DatabasesTest {
protected:
    // Names an entity in the reference database, so the manager has to bring it into the target
    // before anything can refer to it.
    EntitySource Ref(int code) { return EntitySource(code, reference); }

    // Gives a request that succeeds as it stands. The failing cases below take it and break one
    // field, so the message they expect can only come from that field.
    CRSOptions ProjectedWithNewProjection() {
        CRSOptions o;
        o.name = "Local oblique grid";
        o.scope = "Site survey";
        o.base_crs = Ref(4277);
        o.coord_sys = Ref(4400);
        // With this flag the conversion is built from projection_options; without it the request
        // points at an existing one through the projection field.
        o.create_projection = true;
        ProjectionOptions& p = o.projection_options;
        p.name = "Local oblique projection";
        p.scope = "Site grid";
        p.method = Ref(9812);
        // Each entry maps a parameter code to a value as text and a unit code, so a bad number is
        // found only when the manager parses it. The keys start at 8806 while the method's own
        // order starts at 8811, which is what the row order test relies on.
        p.parameters = {{8806, {"500000", 9001}}, {8807, {"100000", 9001}}, {8811, {"52.5", 9102}},
                        {8812, {"-1.5", 9102}},   {8813, {"12.25", 9102}},  {8814, {"12", 9102}},
                        {8815, {"0.9996", 9201}}};
        return o;
    }
};

// Each case changes one set of options, and CreateCRS must then return false with exactly the
// given message. The texts are compared whole, so rewording a message in the manager means
// changing it here too.
TEST_F(CRSManagerTest, ValidationMessagesPerKind) {
    NEED_REFERENCE();
    struct Case {
        const char* what;
        std::function<void(CRSOptions&)> set;
        const char* message;
    };
    // The geocentric case at the end expects a refusal with an empty error text, unlike the rest.
    const Case cases[] = {
        {"vertical on an ellipsoidal system",
         [&](CRSOptions& o) {
             // System 6422 is ellipsoidal with two axes, so a vertical CRS fails on the type
             // before its dimensions matter.
             o.coord_ref_sys_kind = 7;
             o.vertical_datum = Ref(5101);
             o.coord_sys = Ref(6422);
         },
         "coordinate system 6422 is type ellipsoidal but expected vertical"},
        {"geographic 3D on a 2D system",
         [&](CRSOptions& o) {
             // Here the ellipsoidal type is right and only the number of axes is wrong, which
             // reaches the dimension check.
             o.coord_ref_sys_kind = 4;
             o.geodetic_datum = Ref(6277);
             o.coord_sys = Ref(6422);
         },
         "coordinate system 6422 has 2 dimensions but expected 3"},
        {"compound without a database", [&](CRSOptions& o) { o.coord_ref_sys_kind = 0; },
         "invalid database for CRS horizontal CRS"},
        {"compound without a code",
         [&](CRSOptions& o) {
             o.coord_ref_sys_kind = 0;
             // Assigning a new EntitySource replaces the whole struct, label included, so the
             // label has to be set again afterwards.
             o.horizontal_crs = EntitySource(0, reference);
             o.horizontal_crs.label = "CRS horizontal CRS";
             o.vertical_crs = Ref(5701);
         },
         "code not given for horizontal CRS"},
        {"projected with an unknown projection",
         [&](CRSOptions& o) {
             // Base CRS and coordinate system are valid here, which leaves code 999 as the one
             // cause of failure.
             o.base_crs = Ref(4277);
             o.projection = Ref(999);
             o.coord_sys = Ref(4400);
         },
         "unable to find projection with code 999 in database"},
        {"projection extent without a database",
         [&](CRSOptions& o) {
             o = ProjectedWithNewProjection();
             // An extent left alone is accepted, as the successful test shows; one with a code but
             // no database to read it from is an error.
             o.projection_options.extent.code = 1264;
         },
         "invalid database for projection extent"},
        {"parameter without a value",
         [&](CRSOptions& o) {
             o = ProjectedWithNewProjection();
             // The message names the parameter although the request no longer mentions it, so the
             // check runs over the method's parameters and not over the entered map.
             o.projection_options.parameters.erase(8807);
         },
         "no value for method parm 8807: False northing"},
        {"parameter that is no number",
         [&](CRSOptions& o) {
             o = ProjectedWithNewProjection();
             // A decimal comma must be refused as a whole; a parser that stops at the comma would
             // store 0 as the scale factor.
             o.projection_options.parameters[8815].value = "0,9996";
         },
         "value of method parm 8815: Scale factor on initial line is not a number: 0,9996"},
        {"engineering on a cartesian system",
         [&](CRSOptions& o) {
             o.coord_ref_sys_kind = 1;
             o.engineering_datum = Ref(9315);
             o.coord_sys = Ref(4400);
         },
         "coordinate system 4400 is type cartesian but expected affine"},
        {"geocentric", [&](CRSOptions& o) { o.coord_ref_sys_kind = 2; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh options and a fresh manager keep fields and error text of one case from reaching
        // the next.
        CRSOptions options;
        c.set(options);
        CRSManager manager;
        EXPECT_FALSE(manager.CreateCRS(*user, options));
        EXPECT_EQ(manager.GetLastError(), c.message);
        // The user database is shared by the cases, so a row left by one also fails those after
        // it.
        EXPECT_EQ(Count(*user, "select count(*) from epsg_coordinatereferencesystem"), 0);
    }
}

// Follows one successful create through its tables. The user database starts without own entities,
// so the new CRS gets 40000, the projection 35000, and the scopes and usages count up from 48000
// and 49000.
TEST_F(CRSManagerTest, ProjectedCRSWithNewProjectionWritesItsRowsInOrder) {
    NEED_REFERENCE();
    CRSManager manager;
    CRSOptions options = ProjectedWithNewProjection();
    ASSERT_TRUE(manager.CreateCRS(*user, options)) << manager.GetLastError();
    ASSERT_NE(options.created_crs, nullptr);
    EXPECT_EQ(options.created_crs->coord_ref_sys_code, 40000);
    EXPECT_EQ(options.created_crs->projection_conv_code, 35000);
    EXPECT_EQ(options.created_crs->base_crs_code, 4277);
    // Depth 0 means that the update opened for the create has been closed again.
    EXPECT_EQ(user->GetUpdateDepth(), 0);
    // The CRS's scope and usage come first, then the projection's.
    EXPECT_EQ(Count(*user, "select count(*) from epsg_usage u join epsg_scope s on s.scope_code = u.scope_code "
                           "where u.usage_code = 49000 and s.scope_code = 48000 and s.scope = 'Site survey' and "
                           "u.object_code = 40000"),
              1);
    // Object codes are unique only within one table, so the usage must also name the table its
    // object stands in.
    EXPECT_EQ(Count(*user, "select count(*) from epsg_usage u join epsg_scope s on s.scope_code = u.scope_code "
                           "where u.usage_code = 49001 and s.scope_code = 48001 and s.scope = 'Site grid' and "
                           "u.object_code = 35000 and u.object_table_name = 'epsg_coordoperation'"),
              1);
    // Values stand in the method's parameter order, not in the order of the entered map.
    std::vector<int> order;
    // Sorting by rowid gives the order of insertion, which no column of the query shows.
    auto rows = user->GetConnection()->Query(
        "select parameter_code, parameter_value from epsg_coordoperationparamvalue where coord_op_code = 35000 "
        "order by rowid");
    ASSERT_TRUE(rows);
    // The query result already stands on its first row, so that row is read before Next is called;
    // a plain while loop would lose 8811.
    do order.push_back(rows->ColumnInt(0));
    while (rows->Next());
    // Lets go of the statement before the connection is used for further reads.
    rows.reset();
    EXPECT_EQ(order, (std::vector<int>{8811, 8812, 8813, 8814, 8815, 8806, 8807}));
    const CoordOpPtr projection = user->GetCoordOpDAO()->Get(35000);
    ASSERT_NE(projection, nullptr);
    EXPECT_EQ(CoordOpTypeName(projection->coord_op_type), "conversion");
    // The conversion itself stores no source CRS; the base CRS is recorded in base_crs_code of the
    // projected CRS.
    EXPECT_EQ(projection->source_crs_code, 0);
    ASSERT_EQ(projection->parameter_values.size(), 7u);
    // Index 3 in the method's order (8811, 8812, 8813, 8814) is 8814, entered as the text "12" and
    // read back as the number 12.0.
    EXPECT_DOUBLE_EQ(projection->parameter_values[3]->parameter_value, 12.0);
    const CRSManagerLog log = manager.GetLog();
    // The single entry belongs to the imported base CRS. Neither the new CRS nor its projection
    // adds one.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].toCode, 4277);
}

// A referenced entity that cannot be brought in fails the whole create: no CRS with a 0 reference,
// and none of the rows written before it.
TEST_F(CRSManagerTest, FailedImportFailsTheCreateAndLeavesNothing) {
    NEED_REFERENCE();
    struct Case {
        const char* refused_table;
        const char* message;
    };
    // Refusing datum rows stops the import of 4277, which needs its datum, and the message names
    // the CRS that was asked for and not the datum. Refusing method rows stops the create at a
    // different reference, 9812.
    const Case cases[] = {
        {"epsg_datum", "unable to import Coordinate Reference System 4277"},
        {"epsg_coordoperationmethod", "unable to import Coordinate Operation Method 9812"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused_table);
        TestSupport::TempDir scratch;
        // Each case needs its own database because the trigger stays in it. Being declared after
        // scratch, this pointer is released before the directory object.
        auto target = EPSG_DB::CreateUser(scratch.File("u.db"), scratch.Path().string(), false);
        target->GetConnection()->Execute(std::string("create trigger refuse before insert on ") + c.refused_table +
                                         " begin select raise(abort, 'refused by test'); end;");
        // Taken after the trigger was added, so that the trigger does not count as a difference.
        const std::string before = Dump(scratch.File("u.db"));
        CRSManager manager;
        CRSOptions options = ProjectedWithNewProjection();
        bool created = true;
        // A failure may arrive as a return value or as an exception. Both are accepted, but the
        // message, the empty result and the closed update below are required either way.
        try {
            created = manager.CreateCRS(*target, options);
        } catch (const std::exception&) {
            created = false;
        }
        EXPECT_FALSE(created);
        EXPECT_EQ(manager.GetLastError(), c.message);
        EXPECT_EQ(options.created_crs, nullptr);
        EXPECT_EQ(target->GetUpdateDepth(), 0);
        EXPECT_EQ(Dump(scratch.File("u.db")), before);
    }
}

// An imported user CRS takes the first free user code, which the new CRS had fixed for itself.
TEST_F(CRSManagerTest, ImportedUserEntityDoesNotLoseItsCodeToTheNewOne) {
    NEED_REFERENCE();
    // Code 0 asks for the next free code, which makes this CRS 40000 in the user database. The
    // working database does not hold it yet, so 40000 is also the first free code there.
    ASSERT_EQ(AddCRS(*user, 0, "Local base", 3)->coord_ref_sys_code, 40000);
    CRSManager manager;
    CRSOptions options;
    options.name = "Grid on local base";
    options.base_crs = EntitySource(40000, user.get());
    options.coord_sys = Ref(4400);
    options.projection = Ref(19916);
    // The import of the base takes 40000 in the working database, so the new CRS must move on to
    // 40001. Had it kept its first choice, it would have collided with its own base.
    ASSERT_TRUE(manager.CreateCRS(*working, options)) << manager.GetLastError();
    EXPECT_EQ(options.created_crs->coord_ref_sys_code, 40001);
    EXPECT_EQ(options.created_crs->base_crs_code, 40000);
    // Without this the lookup could be answered from the cache and would say nothing about the
    // stored row.
    working->ClearCaches();
    EXPECT_EQ(working->GetCoordRefSysDAO()->Get(40000)->coord_ref_sys_name, "Local base");
    // The usage has to follow the CRS to its final code; a row under 40000 would belong to the
    // imported base.
    EXPECT_EQ(Count(*working, "select count(*) from epsg_usage where object_code = 40001 and "
                              "object_table_name = 'epsg_coordinatereferencesystem'"),
              1);
}

// Creates a single transformation and then a concatenated one that uses it as its first step, and
// checks the codes, the stored path and the notifications.
TEST_F(CRSManagerTest, TransformationsAndConcatenatedOperations) {
    NEED_REFERENCE();
    struct Observer : CRSManagerObserver {
        void OnCRSCreated(int, int) override {}
        void OnTransformationCreated(int kind, int code) override { calls.push_back({kind, code}); }
        std::vector<std::pair<int, int>> calls;
    } observer;
    // The observer is declared before the manager that is given its address, so it is still there
    // when the manager is destroyed.
    CRSManager manager(&observer);
    TransformationOptions t;
    t.name = "OSGB36 to WGS 84 (site)";
    t.source_crs = Ref(4277);
    t.target_crs = Ref(4326);
    t.method = Ref(9606);
    // Fills the seven parameters 8605 to 8611 with unit code 0, which the create accepts.
    for (int code = 8605; code <= 8611; ++code) t.parameters[code] = {"1.5", 0};
    ASSERT_TRUE(manager.CreateTransformation(*working, t)) << manager.GetLastError();
    EXPECT_EQ(t.created_op->coord_op_code, 35000);
    EXPECT_EQ(CoordOpTypeName(t.created_op->coord_op_type), "transformation");
    EXPECT_EQ(t.created_op->parameter_values.size(), 7u);

    TransformationOptions c;
    c.coord_op_type = 2;
    c.name = "Via WGS 84";
    c.source_crs = Ref(4277);
    c.target_crs = Ref(4230);
    // The steps may come from different databases: 35000 is already in the target, while 1133 has
    // to be imported from the reference.
    c.steps = {EntitySource(35000, working.get()), Ref(1133)};
    ASSERT_TRUE(manager.CreateTransformation(*working, c)) << manager.GetLastError();
    EXPECT_EQ(c.created_op->coord_op_code, 35001);
    // The position in the steps list becomes op_path_step, counted from 1. The count is 2 only if
    // both steps stand at their own position.
    EXPECT_EQ(Count(*working, "select count(*) from epsg_coordoperationpath where concat_operation_code = 35001 "
                              "and ((op_path_step = 1 and single_operation_code = 35000) or "
                              "(op_path_step = 2 and single_operation_code = 1133))"),
              2);
    // Both calls report kind 2, so this number does not tell a concatenated operation from a
    // single one.
    EXPECT_EQ(observer.calls, (std::vector<std::pair<int, int>>{{2, 35000}, {2, 35001}}));

    TransformationOptions missing;
    missing.source_crs = Ref(4277);
    missing.target_crs = Ref(4326);
    // The database is given but the code is 0, so the message is about the code and not about the
    // database.
    missing.method = EntitySource(0, reference);
    EXPECT_FALSE(manager.CreateTransformation(*working, missing));
    EXPECT_EQ(manager.GetLastError(), "code not given for method");
}

// Starts each test with CRS 27700 and what it depends on in the working database: base CRS 4277,
// datum 6277, ellipsoid 7001, prime meridian 8901 and conversion 19916. The tests share the
// manager that did the import, so its log may already hold entries when the test body begins.
class CRSManagerUsersTest : public CRSManagerTest {
protected:
    void SetUp() override {
        CRSManagerTest::SetUp();
        if (!NeedReference())
            GTEST_SKIP() << "no EPSG reference database";
        ASSERT_EQ(manager.Import(*reference, *working, EntityType::CoordRefSys, 27700), 27700);
    }
    static UsageSummary Entry(EntityType type, int code, const std::string& name) {
        UsageSummary entry;
        entry.type = type;
        entry.summary.code = code;
        entry.summary.name = name;
        return entry;
    }
    // Stores an operation directly through the DAO, past the checks and the log of CRSManager.
    // Type 1 stands for a single operation and 2 for a concatenated one. The steps are looked up
    // in the working database, so they must have been added before, and their order is kept.
    int AddOperation(const std::string& name, int type, int source_crs, std::vector<int> steps = {}) {
        auto op = std::make_shared<CoordOp>();
        op->coord_op_name = name;
        op->coord_op_type = type;
        op->source_crs_code = source_crs;
        for (int step : steps) op->steps.push_back(working->GetCoordOpDAO()->Get(step));
        return working->GetCoordOpDAO()->Add(op)->coord_op_code;
    }
    CRSManager manager;
};

// Checks who refers to an entity, one level up only: the ellipsoid reports its datum, not the CRSs
// above that datum.
TEST_F(CRSManagerUsersTest, UsersPerEntityType) {
    struct Case {
        EntityType type;
        int code;
        std::vector<std::string> users;
    };
    // The last two cases expect no users although 27700 uses system 4400 and ellipsoid 7001 uses
    // unit 9001: for coordinate systems and units FindUsers reports nothing.
    const Case cases[] = {
        {EntityType::Datum, 6277, {"Coordinate Reference System: 4277 - OSGB36"}},
        {EntityType::Ellipsoid, 7001, {"Datum: 6277 - Ordnance Survey of Great Britain 1936"}},
        {EntityType::PrimeMeridian, 8901, {"Datum: 6277 - Ordnance Survey of Great Britain 1936"}},
        {EntityType::CoordRefSys, 4277, {"Coordinate Reference System: 27700 - OSGB36 / British National Grid"}},
        {EntityType::CoordOp, 19916, {"Coordinate Reference System: 27700 - OSGB36 / British National Grid"}},
        {EntityType::CoordSys, 4400, {}},
        {EntityType::UOM, 9001, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EntityTypeLongName(static_cast<int>(c.type)));
        // The stale entry shows that FindUsers replaces the content of the list and does not
        // append to it.
        UsageSummaryList users = {Entry(EntityType::CoordOp, 1, "left over")};
        EXPECT_EQ(manager.FindUsers(*working, c.type, c.code, users), !c.users.empty());
        std::vector<std::string> lines;
        for (const UsageSummary& u : users) lines.push_back(u.ToString());
        EXPECT_EQ(lines, c.users);
    }
    // A concatenated operation uses its steps.
    const int step = AddOperation("Step", 1, 4277);
    const int other = AddOperation("Other", 1, 4277);
    // The step looked for is the second in the chain, so a search that reads only the first step
    // would miss it.
    const int chain = AddOperation("Chain", 2, 0, {other, step});
    UsageSummaryList users;
    ASSERT_TRUE(manager.FindUsers(*working, EntityType::CoordOp, step, users));
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].summary.code, chain);
}

// The list runs from the CRS downwards, each entity before those it refers to. Conversion 19916
// and coordinate system 4400 are used by 27700 too but are not listed.
TEST_F(CRSManagerUsersTest, ExclusiveComponentsOfAProjectedCRS) {
    UsageSummaryList components;
    manager.GetExclusiveComponents(*working, EntityType::CoordRefSys, 27700, components);
    std::vector<std::string> lines;
    for (const UsageSummary& u : components) lines.push_back(u.ToString());
    EXPECT_EQ(lines, (std::vector<std::string>{"Coordinate Reference System: 4277 - OSGB36",
                                               "Datum: 6277 - Ordnance Survey of Great Britain 1936",
                                               "Ellipsoid: 7001 - Airy 1830", "Prime Meridian: 8901 - Greenwich"}));
}

TEST_F(CRSManagerUsersTest, ComponentLoopEndsWithAnIntegrityError) {
    // The CRS names itself as its base, the shortest possible loop. Following base codes without
    // remembering the visited ones would not come to an end.
    ASSERT_TRUE(AddCRS(*working, 40000, "Own base", 6, 40000));
    UsageSummaryList components;
    manager.GetExclusiveComponents(*working, EntityType::CoordRefSys, 40000, components);
    EXPECT_TRUE(components.empty());
    const CoordRefSysPtr crs = working->GetCoordRefSysDAO()->Get(40000);
    ASSERT_TRUE(crs->HasIntegrityErrors());
    // The loop is recorded on the entity itself, where status 3 stands for integrity errors, while
    // the component list stays empty.
    EXPECT_EQ(crs->GetIntegrityStatus(), 3);
}

TEST_F(CRSManagerUsersTest, DeleteWithUsersIsRefusedWithTheUsersNamed) {
    const std::string before = Dump(dir.File("working.db"));
    EXPECT_FALSE(manager.Delete(*working, EntityType::Datum, 6277));
    EXPECT_EQ(manager.GetLastError(),
              "Datum code 6277 cannot be deleted because it is still used by the following:\n\n"
              "Coordinate Reference System: 4277 - OSGB36\n\n");
    // System 4400 is in use by 27700, but FindUsers names nobody for it, so the refusal carries
    // the general message without a list.
    EXPECT_FALSE(manager.Delete(*working, EntityType::CoordSys, 4400));
    EXPECT_EQ(manager.GetLastError(), "Unable to delete Coordinate System code 4400 from database");
    // Ellipsoid 7030 was not imported with 27700, so there is no row to delete.
    EXPECT_FALSE(manager.Delete(*working, EntityType::Ellipsoid, 7030));
    EXPECT_EQ(manager.GetLastError(), "Unable to delete Ellipsoid code 7030 from database");
    EXPECT_EQ(Dump(dir.File("working.db")), before);
}

// What outside the databases holds an entity (the open project its CRS) forbids deleting it from
// the database it reads it from, named first; the same entity in another database goes.
TEST_F(CRSManagerUsersTest, AHeldEntityIsNotDeletedFromTheDatabaseItIsHeldIn) {
    struct Project final : EntityHolders {
        const EPSG_DB* db = nullptr;
        std::vector<std::string> HoldersOf(const EPSG_DB& of, EntityType type, int code) const override {
            // The address of the database is part of the match, so the same code in another
            // database is not held.
            if (&of == db && type == EntityType::CoordRefSys && code == 27700)
                return {"Project: Survey - /data/Survey.prj"};
            return {};
        }
    } project;
    project.db = working.get();
    manager.SetHolders(&project);
    const std::string before = Dump(dir.File("working.db"));
    EXPECT_FALSE(manager.Delete(*working, EntityType::CoordRefSys, 27700));
    EXPECT_EQ(manager.GetLastError(),
              "Coordinate Reference System code 27700 cannot be deleted because it is still used by the following:\n\n"
              "Project: Survey - /data/Survey.prj\n\n");
    EXPECT_EQ(Dump(dir.File("working.db")), before);

    // The user database now holds the same CRS, and the project does not hold it there, so this
    // deletion goes through while the holder is still set.
    ASSERT_EQ(manager.Import(*reference, *user, EntityType::CoordRefSys, 27700), 27700);
    EXPECT_TRUE(manager.Delete(*user, EntityType::CoordRefSys, 27700)) << manager.GetLastError();
    // Lifts the hold for the next deletion. It also has to happen before the test ends, because
    // the manager is a fixture member and outlives the local project.
    manager.SetHolders(nullptr);
    EXPECT_TRUE(manager.Delete(*working, EntityType::CoordRefSys, 27700)) << manager.GetLastError();
}

// A CRS takes its operations, its usages and a conversion nothing else uses along; an operation
// that something staying still needs holds the whole deletion back.
TEST_F(CRSManagerUsersTest, DeletingACRSTakesWhatGoesWithIt) {
    const int from = AddOperation("From the grid", 1, 27700);
    const int needed = AddOperation("Needed", 1, 27700);
    const int chain = AddOperation("Chain", 2, 0, {needed});
    const std::string before = Dump(dir.File("working.db"));
    // The operation named From the grid could go, but Needed is a step of Chain, so nothing is
    // deleted, not even the part that could be.
    EXPECT_FALSE(manager.Delete(*working, EntityType::CoordRefSys, 27700));
    EXPECT_EQ(manager.GetLastError(),
              "Coordinate Reference System code 27700 cannot be deleted because its operation "
              "Coordinate Operation: " + std::to_string(needed) + " - Needed is still used by the following:\n\n"
              "Coordinate Operation: " + std::to_string(chain) + " - Chain\n\n");
    EXPECT_EQ(Dump(dir.File("working.db")), before);

    // With the chain gone, Needed has no user left and can go along with its CRS.
    ASSERT_TRUE(manager.Delete(*working, EntityType::CoordOp, chain)) << manager.GetLastError();
    ASSERT_TRUE(manager.Delete(*working, EntityType::CoordRefSys, 27700)) << manager.GetLastError();
    EXPECT_EQ(Count(*working, "select count(*) from epsg_coordoperation where coord_op_code in (19916, " +
                                  std::to_string(from) + ", " + std::to_string(needed) + ")"),
              0);
    EXPECT_EQ(Count(*working, "select count(*) from epsg_usage where object_code in (27700, 19916)"), 0);
    // The base CRS stays although nothing in this database uses it any more; deletion does not
    // extend to it.
    EXPECT_EQ(Count(*working, "select count(*) from epsg_coordinatereferencesystem where coord_ref_sys_code = 4277"),
              1);
    std::vector<std::pair<int, int>> deleted;
    for (const CRSManagerLogEntry& e : manager.GetLog())
        if (e.action == LOG_DELETED)
            deleted.push_back({e.entityType, e.toCode});
    // The order follows the references: operations that refer to the CRS go before it, and the
    // conversion it refers to goes after it. The first entry comes from the separate deletion of
    // the chain.
    EXPECT_EQ(deleted, (std::vector<std::pair<int, int>>{{3, chain}, {3, from}, {3, needed}, {7, 27700}, {3, 19916}}));
}

TEST_F(CRSManagerUsersTest, FailureInTheMiddleOfADeleteLeavesTheDatabaseUntouched) {
    AddOperation("From the grid", 1, 27700);
    // The operation is deleted before its CRS, so by the time the trigger aborts, there is already
    // a deletion to take back.
    working->GetConnection()->Execute(
        "create trigger refuse before delete on epsg_coordinatereferencesystem begin "
        "select raise(abort, 'refused by test'); end;");
    const std::string before = Dump(dir.File("working.db"));
    // The log must not report deletions that were taken back, so its length is compared as well.
    const size_t log_size = manager.GetLog().size();
    bool deleted = true;
    try {
        deleted = manager.Delete(*working, EntityType::CoordRefSys, 27700);
    } catch (const std::exception&) {
        deleted = false;
    }
    EXPECT_FALSE(deleted);
    EXPECT_EQ(working->GetUpdateDepth(), 0);
    EXPECT_EQ(manager.GetLog().size(), log_size);
    EXPECT_EQ(Dump(dir.File("working.db")), before);
}

TEST_F(CRSManagerUsersTest, DeleteUsersDeletesReferringEntitiesFirst) {
    // The CRSs go first, from the top down, since each still uses the next and datum 6277 would
    // otherwise have a user.
    ASSERT_TRUE(manager.Delete(*working, EntityType::CoordRefSys, 27700));
    ASSERT_TRUE(manager.Delete(*working, EntityType::CoordRefSys, 4277));
    // The ellipsoid is listed before the datum that uses it. Deleted in this order it would be
    // refused, so DeleteUsers has to pick its own order.
    const UsageSummaryList list = {Entry(EntityType::Ellipsoid, 7001, "Airy 1830"),
                                   Entry(EntityType::Datum, 6277, "OSGB 1936")};
    manager.DeleteUsers(*working, list);
    EXPECT_EQ(Count(*working, "select count(*) from epsg_datum"), 0);
    EXPECT_EQ(Count(*working, "select count(*) from epsg_ellipsoid"), 0);
}

// Kind 2 finds 27700, which the fixture put into the working database, but not 4326, which is
// missing there. Kind 0 does get 4326 from the reference, and kind 3 returns 0 for the code that
// kind 2 finds. A result of 0 means that nothing was imported.
TEST_F(CRSManagerUsersTest, ImportFromKind) {
    EXPECT_EQ(manager.ImportFromKind(2, EntityType::CoordRefSys, 27700, reference, user.get(), working.get()), 27700);
    EXPECT_EQ(manager.ImportFromKind(2, EntityType::CoordRefSys, 4326, reference, user.get(), working.get()), 0);
    EXPECT_EQ(manager.ImportFromKind(3, EntityType::CoordRefSys, 27700, reference, user.get(), working.get()), 0);
    EXPECT_EQ(manager.ImportFromKind(0, EntityType::CoordRefSys, 4326, reference, user.get(), working.get()), 4326);
}
