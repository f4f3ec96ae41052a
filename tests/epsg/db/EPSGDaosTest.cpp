/*
 * Checks the data access objects of an EPSG database in two settings. The first tests open a
 * reference database from disk, skip when it is absent, and compare resolved object graphs, usages
 * and summaries with known EPSG rows. The others start from an empty in-memory database, write
 * through a DAO or with plain SQL, and look at the outcome as raw counts on the connection, as
 * objects read back, or both. Where stored rows are the point, the caches are cleared between
 * write and read, since a DAO could otherwise answer with the object it was just given.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "db/SQLiteWrapper.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSGDaoEllipsoid.h"
#include "epsg/db/EPSGDaoMethods.h"
#include "epsg/db/EPSGDaoUOM.h"
#include "epsg/db/EPSG_DB.h"
#include "support/TestSupport.h"

#include "EPSGTestDatabases.h"

using namespace Domain::EPSG;

namespace {

using EPSGTest::InMemory;

// Gives null when no reference path is known, so a caller has to test the pointer and skip before
// it touches the database. The folder of the file is handed over as the second argument.
std::unique_ptr<EPSG_DB> Reference() {
    const std::string path = TestSupport::ReferenceDatabasePath();
    if (path.empty())
        return nullptr;
    return EPSG_DB::CreateReference(path, std::filesystem::path(path).parent_path().string());
}

// One row of expectations for a projected CRS. The codes follow the chain that loading has to
// resolve: coordinate system, axis unit, then base CRS, datum and ellipsoid, and on the other
// branch conversion and method.
struct ProjectedCase {
    int code;
    const char* name;
    int cs_code;
    const char* axis1_abbreviation;
    int axis_uom;
    int datum_code;
    int ellipsoid_code;
    int base_code;
    int conversion_code;
    int method_code;
    // Compared index by index with the loaded values, so the pairs must stand in the order in
    // which the method lists its parameters. At least one pair is needed, because the test reads
    // the last value.
    std::vector<std::pair<int, double>> values;  // parameter code, value
    int last_value_uom;
    const char* extent_name;
};

// Carries no state of its own; each test instance opens its own database and takes its row from
// GetParam.
class ReferenceResolution : public ::testing::TestWithParam<ProjectedCase> {};

TEST_P(ReferenceResolution, ProjectedCRSResolvesDepthFirstWithSharedObjects) {
    auto db = Reference();
    if (!db)
        GTEST_SKIP() << "reference database absent";
    // Reached only when a path is known, so a file that exists but cannot be opened fails here
    // instead of being skipped.
    ASSERT_FALSE(db->IsInError()) << db->GetErrorText();
    const ProjectedCase& c = GetParam();
    auto crs = db->GetCoordRefSysDAO()->Get(c.code);
    ASSERT_TRUE(crs);
    EXPECT_EQ(crs->coord_ref_sys_name, c.name);
    EXPECT_TRUE(crs->IsProjected());

    ASSERT_TRUE(crs->coord_sys);
    EXPECT_EQ(crs->coord_sys->coord_sys_code, c.cs_code);
    // The axes are asserted before they are dereferenced below. A third axis must be missing,
    // since the cases are plane systems with two axes.
    ASSERT_TRUE(crs->coord_sys->axis1 && crs->coord_sys->axis2);
    EXPECT_FALSE(crs->coord_sys->axis3);
    EXPECT_EQ(crs->coord_sys->axis1->coord_axis_abbreviation, c.axis1_abbreviation);
    ASSERT_TRUE(crs->coord_sys->axis1->uom && crs->coord_sys->axis1->axis_name);
    EXPECT_EQ(crs->coord_sys->axis1->uom->uom_code, c.axis_uom);
    // The axis name is fixed here and not part of the case, so a new row must also have Easting as
    // its first axis. The abbreviation does vary: 2229 uses X for the same name.
    EXPECT_EQ(crs->coord_sys->axis1->axis_name->coord_axis_name, "Easting");

    // A projected CRS row carries no datum: the base CRS does.
    ASSERT_TRUE(crs->base_crs);
    EXPECT_EQ(crs->base_crs->coord_ref_sys_code, c.base_code);
    // Reached through the base CRS. For 32631 the path is 32631 to 4326 to datum 6326 to ellipsoid
    // 7030.
    auto datum = crs->base_crs->datum;
    ASSERT_TRUE(datum);
    EXPECT_EQ(datum->datum_code, c.datum_code);
    ASSERT_TRUE(datum->ellipsoid);
    EXPECT_EQ(datum->ellipsoid->ellipsoid_code, c.ellipsoid_code);
    ASSERT_TRUE(datum->ellipsoid->uom);
    ASSERT_TRUE(datum->prime_meridian);
    // The prime meridian is the same for each row of the table; a CRS based on another meridian
    // would need its own field in the case.
    EXPECT_EQ(datum->prime_meridian->prime_meridian_code, 8901);
    ASSERT_TRUE(datum->prime_meridian->uom);

    ASSERT_TRUE(crs->projection_conv);
    EXPECT_EQ(crs->projection_conv->coord_op_code, c.conversion_code);
    ASSERT_TRUE(crs->projection_conv->method);
    EXPECT_EQ(crs->projection_conv->method->coord_op_method_code, c.method_code);
    // The method's parameter list and the operation's value list are loaded separately, so both
    // sizes are checked. The second check is an assertion because the loop indexes the expected
    // values by the position of the loaded ones.
    EXPECT_EQ(crs->projection_conv->method->parameters.size(), c.values.size());
    const auto& values = crs->projection_conv->parameter_values;
    ASSERT_EQ(values.size(), c.values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values[i]->parameter_code, c.values[i].first) << i;
        EXPECT_DOUBLE_EQ(values[i]->parameter_value, c.values[i].second) << i;
        ASSERT_TRUE(values[i]->uom) << i;
    }
    // Only the last value's unit is compared by code, the others merely have to be resolved. For
    // 2229 it is 9003, the unit of its axes, while the two UTM rows end in 9001.
    EXPECT_EQ(values.back()->uom->uom_code, c.last_value_uom);

    ASSERT_TRUE(crs->extent);
    EXPECT_EQ(crs->extent->extent_name, c.extent_name);
    ASSERT_TRUE(crs->scope);

    // Shared objects: the same pointers through the sibling caches.
    EXPECT_EQ(db->GetCoordRefSysDAO()->Get(c.code), crs);
    EXPECT_EQ(db->GetCoordSysDAO()->Get(c.cs_code), crs->coord_sys);
    EXPECT_EQ(db->GetEllipsoidDAO()->Get(c.ellipsoid_code), datum->ellipsoid);
    EXPECT_EQ(db->GetUOMDAO()->Get(c.axis_uom), crs->coord_sys->axis1->uom);
    EXPECT_EQ(crs->coord_sys->axis1->uom, crs->coord_sys->axis2->uom);
    // The unit 9102 is fixed here as well and holds for the prime meridian of each row.
    EXPECT_EQ(datum->prime_meridian->uom, db->GetUOMDAO()->Get(9102));
}

// The first two rows share conversion 16031 and so have the same five values, but differ in base
// CRS, datum and ellipsoid. The third has another method, six values and axes in unit 9003, so a
// mix-up between axis units and metres would show.
INSTANTIATE_TEST_SUITE_P(
    EPSGDaos, ReferenceResolution,
    ::testing::Values(
        // WGS 84's datum is an ensemble: it takes ellipsoid 7030 from its first member.
        ProjectedCase{32631, "WGS 84 / UTM zone 31N", 4400, "E", 9001, 6326, 7030, 4326, 16031, 9807,
                      {{8801, 0.0}, {8802, 3.0}, {8805, 0.9996}, {8806, 500000.0}, {8807, 0.0}}, 9001,
                      "World - N hemisphere - 0°E to 6°E - by country"},
        ProjectedCase{23031, "ED50 / UTM zone 31N", 4400, "E", 9001, 6230, 7022, 4230, 16031, 9807,
                      {{8801, 0.0}, {8802, 3.0}, {8805, 0.9996}, {8806, 500000.0}, {8807, 0.0}}, 9001,
                      "Europe - 0°E to 6°E and ED50 by country"},
        ProjectedCase{2229, "NAD83 / California zone 5 (ftUS)", 4497, "X", 9003, 6269, 7019, 4269, 15311, 9802,
                      {{8821, 33.3}, {8822, -118.0}, {8823, 35.28}, {8824, 34.02}, {8826, 6561666.667},
                       {8827, 1640416.667}},
                      9003, "USA - California - SPCS83 - 5"}));

TEST(EPSGDaos, ReferenceUsageAndOperationQueries) {
    auto db = Reference();
    if (!db)
        GTEST_SKIP() << "reference database absent";
    auto usage = db->GetUsageDAO()->GetCRSUsage(32631);
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->extent_code, 2060);
    EXPECT_EQ(usage->object_table_name, "epsg_coordinatereferencesystem");
    // A usage that exists in the table is cached, so a second request returns the same object.
    EXPECT_EQ(db->GetUsageDAO()->GetCRSUsage(32631), usage);

    // A code without usage rows gets a fresh, unsaved usage with a user code.
    auto fresh = db->GetUsageDAO()->GetDatumUsage(999999);
    EXPECT_EQ(fresh->object_code, 999999);
    EXPECT_EQ(fresh->extent_code, 0);
    // User codes for usages start at 49000, which keeps them apart from the code of a stored row.
    EXPECT_GE(fresh->usage_code, 49000);
    // The placeholder is not cached: asking again builds another object, so a change to one
    // caller's placeholder cannot reach the next caller.
    EXPECT_NE(db->GetUsageDAO()->GetDatumUsage(999999), fresh);

    std::vector<EntitySummary> ops;
    // With false as the last argument deprecated operations are left out. The list must not be
    // empty, or the loop below would pass without checking anything.
    db->GetCoordOpDAO()->GetSummariesForCRS(4230, ops, false);
    ASSERT_FALSE(ops.empty());
    for (const auto& op : ops) EXPECT_FALSE(op.deprecated) << op.code;
    std::vector<EntitySummary> axes;
    // The clause is the caller's own SQL and relies on the alias ca that the DAO's query gives the
    // axis table. Renaming that alias breaks such callers.
    db->GetCoordAxisDAO()->GetSummariesWhere(axes, "where ca.coord_sys_code = 4400");
    ASSERT_EQ(axes.size(), 2u);
    // An axis has no single name column, so the summary text is put together from abbreviation,
    // axis name, orientation and unit.
    EXPECT_EQ(axes[0].name, "E - Easting(east) - metre");
    // Datum 6326 is an ensemble and 6230 is an ordinary datum, so both answers are covered.
    EXPECT_TRUE(db->GetDatumEnsembleMemberDAO()->HasMembers(6326));
    EXPECT_FALSE(db->GetDatumEnsembleMemberDAO()->HasMembers(6230));
}

// --- Writes on an in-memory database ---------------------------------------------------------------

std::shared_ptr<CoordOpParmVal> Value(int parameter, double value) {
    // Operation and method codes stay unset: SaveValues receives them as arguments, and the
    // operation code is checked after reading back.
    auto v = std::make_shared<CoordOpParmVal>();
    v->parameter_code = parameter;
    v->parameter_value = value;
    v->uom_code = 9001;
    return v;
}

// Ties a parameter to a method with its place in the list and its sign reversal, given as Yes or
// No. The insert names no columns, so the order of the values must match the table, and the
// reversal text goes into the SQL as it is and must not contain a quote.
void AddUsage(DB::SQLite& c, int method, int parameter, int order, const char* reversal) {
    c.Execute("insert into epsg_coordoperationparamusage values (" + std::to_string(method) + "," +
              std::to_string(parameter) + "," + std::to_string(order) + ",'" + reversal + "')");
}

TEST(EPSGDaos, SaveValuesRoundTripsAndIsAtomic) {
    auto db = InMemory();
    auto& c = *db->GetConnection();
    AddUsage(c, 9807, 8801, 1, "No");
    AddUsage(c, 9807, 8806, 2, "No");
    auto* dao = db->GetCoordOpParmValDAO();

    std::vector<CoordOpParmValPtr> values{Value(8801, 1.5), Value(8806, 500000)};
    ASSERT_TRUE(dao->SaveValues(35000, 9807, values));
    // Without this the read could be served from the cached objects and prove nothing about the
    // rows.
    db->ClearCaches();
    std::vector<CoordOpParmValPtr> read;
    dao->GetValues(35000, 9807, read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->parameter_code, 8801);
    EXPECT_DOUBLE_EQ(read[0]->parameter_value, 1.5);
    EXPECT_EQ(read[1]->coord_op_code, 35000);
    EXPECT_DOUBLE_EQ(read[1]->parameter_value, 500000);

    // An empty entry after a good one: nothing of the new set is written, the old set stays.
    std::vector<CoordOpParmValPtr> broken{Value(8801, 9.0), nullptr};
    // The good first entry would replace 1.5 by 9.0 if values were written one at a time without a
    // surrounding transaction.
    EXPECT_FALSE(dao->SaveValues(35000, 9807, broken));
    // A duplicate key fails at the second insert, likewise.
    std::vector<CoordOpParmValPtr> duplicate{Value(8801, 7.0), Value(8801, 8.0)};
    EXPECT_FALSE(dao->SaveValues(35000, 9807, duplicate));
    // Both failed saves must have closed what they opened, otherwise later writes would sit in a
    // forgotten transaction.
    EXPECT_EQ(c.TransactionDepth(), 0);
    db->ClearCaches();
    // The vector still holds the two entries of the first read, so a size of two also shows that
    // GetValues replaces the contents and does not append.
    dao->GetValues(35000, 9807, read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_DOUBLE_EQ(read[0]->parameter_value, 1.5);
}

TEST(EPSGDaos, OperationSaveIsOneUnitWithItsValuesAndPath) {
    auto db = InMemory();
    auto& c = *db->GetConnection();
    AddUsage(c, 9807, 8801, 1, "No");
    auto* ops = db->GetCoordOpDAO();
    auto step = std::make_shared<CoordOp>();
    step->coord_op_code = 35001;
    step->coord_op_name = "step";
    // The step is stored on its own first, so that the path row written later refers to an
    // operation that can be loaded.
    ASSERT_TRUE(ops->Add(step));
    auto op = std::make_shared<CoordOp>();
    op->coord_op_code = 35000;
    op->coord_op_name = "concatenated";
    op->coord_op_type = 2;
    op->coord_op_method_code = 9807;
    op->parameter_values = {Value(8801, 1.0)};
    op->steps = {step, nullptr, step};  // the repeated step breaks the path key
    EXPECT_FALSE(ops->Save(op));
    // The path is what fails, yet the operation and its value must be gone too. Counting on the
    // connection looks at the rows themselves, past the caches.
    EXPECT_EQ(c.ExecuteScalar("select count(*) from epsg_coordoperation where coord_op_code = 35000"), 0);
    EXPECT_EQ(c.ExecuteScalar("select count(*) from epsg_coordoperationparamvalue"), 0);
    EXPECT_EQ(c.ExecuteScalar("select count(*) from epsg_coordoperationpath"), 0);

    // The empty step is passed over and the real one gets step number 1. Saving the same object
    // again after a failed save has to work.
    op->steps = {step, nullptr};
    ASSERT_TRUE(ops->Save(op));
    EXPECT_EQ(c.ExecuteScalar("select op_path_step from epsg_coordoperationpath where concat_operation_code = 35000"),
              1);
    db->ClearCaches();
    auto read = ops->Get(35000);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->steps.size(), 1u);
    EXPECT_EQ(read->steps[0]->coord_op_code, 35001);
    ASSERT_EQ(read->parameter_values.size(), 1u);
    EXPECT_DOUBLE_EQ(read->parameter_values[0]->parameter_value, 1.0);
}

// Parameter 8801 is used by two methods with different sign reversal, and operation 35000 has a
// value for it under each. Whatever is looked up by parameter code alone would mix them.
TEST(EPSGDaos, ValuesAndSignReversalsBelongToTheirMethod) {
    auto db = InMemory();
    auto& c = *db->GetConnection();
    AddUsage(c, 9807, 8801, 1, "No");
    AddUsage(c, 1000, 8801, 1, "Yes");
    // One parameter row serves both methods. The reversal is not stored here but in the usage
    // rows, which is why it can differ per method.
    c.Execute("insert into epsg_coordoperationparam (parameter_code, parameter_name, data_source, revision_date, "
              "deprecated) values (8801, 'Latitude of natural origin', 'EPSG', '2000-01-01', 0)");
    c.Execute("insert into epsg_coordoperationparamvalue values (35000, 9807, 8801, 1.0, '', 9001)");
    c.Execute("insert into epsg_coordoperationparamvalue values (35000, 1000, 8801, 2.0, '', 9001)");

    std::vector<CoordOpParmPtr> first, second;
    db->GetCoordOpParmDAO()->GetMethodParameters(9807, first);
    db->GetCoordOpParmDAO()->GetMethodParameters(1000, second);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // Checked after the second list is loaded: if both lists shared one parameter object, loading
    // method 1000 would have turned this flag to true.
    EXPECT_FALSE(first[0]->param_sign_reversal);
    EXPECT_TRUE(second[0]->param_sign_reversal);

    std::vector<CoordOpParmValPtr> a, b;
    db->GetCoordOpParmValDAO()->GetValues(35000, 9807, a);
    db->GetCoordOpParmValDAO()->GetValues(35000, 1000, b);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_DOUBLE_EQ(a[0]->parameter_value, 1.0);
    EXPECT_DOUBLE_EQ(b[0]->parameter_value, 2.0);
    // The value carries the reversal of its own method's usage, so a caller need not look up the
    // parameter for it.
    EXPECT_TRUE(b[0]->param_sign_reversal);
}

TEST(EPSGDaos, SaveMethodParametersWritesUsagesInOrder) {
    auto db = InMemory();
    auto* dao = db->GetCoordOpParmDAO();
    auto p1 = std::make_shared<CoordOpParm>();
    p1->parameter_code = 37000;
    p1->parameter_name = "First";
    auto p2 = std::make_shared<CoordOpParm>();
    p2->parameter_code = 37001;
    p2->parameter_name = "Second";
    p2->param_sign_reversal = true;
    // The gap in the middle is deliberate, see the sort order below.
    std::vector<CoordOpParmPtr> list{p1, nullptr, p2};
    ASSERT_TRUE(dao->SaveMethodParameters(36000, list));
    auto& c = *db->GetConnection();
    EXPECT_EQ(c.ExecuteScalar("select count(*) from epsg_coordoperationparam"), 2);
    // The order is the position in the list counted from 1, with empty entries counted too: the
    // second parameter sits at index 2 and gets 3, not 2.
    EXPECT_EQ(c.ExecuteScalar("select sort_order from epsg_coordoperationparamusage where parameter_code = 37001"), 3);
    db->ClearCaches();
    std::vector<CoordOpParmPtr> read;
    dao->GetMethodParameters(36000, read);
    // Reading closes the gap: two entries come back, with the second parameter at index 1 although
    // its sort order is 3.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1]->parameter_name, "Second");
    EXPECT_TRUE(read[1]->param_sign_reversal);
}

TEST(EPSGDaos, AxisOrderMemoFollowsAxisChanges) {
    auto db = InMemory();
    auto* axes = db->GetCoordAxisDAO();
    auto axis = std::make_shared<CoordAxis>();
    axis->coord_axis_code = 33000;
    axis->coord_sys_code = 41000;
    axis->coord_axis_order = 1;
    axis->coord_axis_abbreviation = "E";
    ASSERT_TRUE(axes->Add(axis));
    // This lookup also fills the memo for system 41000, which the changes below have to
    // invalidate.
    ASSERT_EQ(axes->GetAxisByOrder(41000, 1), axis);
    // Orders outside the range of axes give null and must not index past the memo, at either end.
    EXPECT_EQ(axes->GetAxisByOrder(41000, 0), nullptr);
    EXPECT_EQ(axes->GetAxisByOrder(41000, 4), nullptr);

    // A new axis takes order 1; the old one moves to order 2.
    axis->coord_axis_order = 2;
    // The old axis moves away before the new one is added, so no two axes claim order 1 at the
    // same time.
    ASSERT_TRUE(axes->Save(axis));
    auto other = std::make_shared<CoordAxis>();
    other->coord_axis_code = 33001;
    other->coord_sys_code = 41000;
    other->coord_axis_order = 1;
    other->coord_axis_name_code = 9907;
    ASSERT_TRUE(axes->Add(other));
    // A memo left from the first lookup would still return the old axis here.
    EXPECT_EQ(axes->GetAxisByOrder(41000, 1), other);
    EXPECT_EQ(axes->GetAxisByOrder(41000, 2), axis);
}

TEST(EPSGDaos, EnsembleMembersAreKeyedByEnsembleAndDatum) {
    auto db = InMemory();
    auto* members = db->GetDatumEnsembleMemberDAO();
    // Builds an unsaved member; ensemble and datum together identify it, the sequence is plain
    // data.
    auto member = [](int ensemble, int datum, int sequence) {
        auto m = std::make_shared<DatumEnsembleMember>();
        m->datum_ensemble_code = ensemble;
        m->datum_code = datum;
        m->datum_sequence = sequence;
        return m;
    };
    ASSERT_TRUE(members->Save(member(1000, 2000, 1)));
    ASSERT_TRUE(members->Save(member(1001, 2000, 1)));
    // Same pair as the save before, so it updates that row from sequence 1 to 5 instead of adding
    // one. The second save differs from the first only in its ensemble and has to make a new row.
    ASSERT_TRUE(members->Save(member(1001, 2000, 5)));
    EXPECT_EQ(members->GetMembers(1000).size(), 1u);
    const auto second = members->GetMembers(1001);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->datum_sequence, 5);
    EXPECT_EQ(second[0]->datum_ensemble_code, 1001);
    // Asked again after 1001 was read: the shared datum code 2000 must not let one ensemble's
    // member take the place of the other's.
    EXPECT_EQ(members->GetMembers(1000)[0]->datum_ensemble_code, 1000);
}

TEST(EPSGDaos, DeletingRemovesUsageValueAndPathRows) {
    auto db = InMemory();
    auto& c = *db->GetConnection();
    // The table name is needed because usage rows name their object by table and code, not by code
    // alone.
    struct Case {
        EntityType type;
        const char* table;
        int code;
    };
    for (const Case& k : {Case{EntityType::CoordRefSys, "epsg_coordinatereferencesystem", 40000},
                          Case{EntityType::Datum, "epsg_datum", 42000},
                          Case{EntityType::CoordOp, "epsg_coordoperation", 35000}}) {
        auto entity = NewEntity(k.type);
        entity->SetCode(k.code);
        entity->SetName("x");
        ASSERT_TRUE(db->Add(entity)) << k.table;
        // The table name is bound as a value, while the codes are written into the statement.
        // Usage codes become 49000, 51000 and 44000, so the three rows do not collide.
        DB::SQLiteFilter bound;
        bound.AddValue(std::string(k.table));
        auto query = c.PrepareQuery("insert into epsg_usage values (" + std::to_string(k.code + 9000) + ", ?, " +
                                        std::to_string(k.code) + ", 1262, 1024)",
                                    bound);
        c.ExecutePrepared(*query);
    }
    // Dependent rows of the operation are put in directly, so the delete cannot rely on child
    // objects held in memory.
    c.Execute("insert into epsg_coordoperationpath values (35000, 1, 1)");
    c.Execute("insert into epsg_coordoperationparamvalue values (35000, 9807, 8801, 1.0, '', 9001)");

    ASSERT_TRUE(db->GetCoordRefSysDAO()->Delete(40000));
    ASSERT_TRUE(db->GetDatumDAO()->Delete(42000));
    ASSERT_TRUE(db->GetCoordOpDAO()->Delete(35000));
    // Whole tables are counted, which works because they hold nothing but the rows inserted above.
    EXPECT_EQ(c.ExecuteScalar("select count(*) from epsg_usage"), 0);
    EXPECT_EQ(c.ExecuteScalar("select count(*) from epsg_coordoperationpath"), 0);
    EXPECT_EQ(c.ExecuteScalar("select count(*) from epsg_coordoperationparamvalue"), 0);
}

TEST(EPSGDaos, ReferenceCyclesEndInsteadOfRecursing) {
    auto db = InMemory();
    auto& c = *db->GetConnection();
    // The fill callback runs before Add, so the reference it sets is part of the stored row. A
    // failed assertion in here leaves only the lambda, not the test.
    auto add = [&](EntityType type, int code, auto fill) {
        auto entity = NewEntity(type);
        entity->SetCode(code);
        entity->SetName("x");
        fill(entity.get());
        ASSERT_TRUE(db->Add(entity));
    };
    // The two units point at each other: 45000 to 45001 and back.
    add(EntityType::UOM, 45000, [](Entity* e) { static_cast<UOM*>(e)->target_uom_code = 45001; });
    add(EntityType::UOM, 45001, [](Entity* e) { static_cast<UOM*>(e)->target_uom_code = 45000; });
    // A concatenated operation that is its own step, and a CRS that is its own base.
    add(EntityType::CoordOp, 35000, [](Entity* e) { static_cast<CoordOp*>(e)->coord_op_type = 2; });
    add(EntityType::CoordRefSys, 40000, [](Entity* e) {
        static_cast<CoordRefSys*>(e)->coord_ref_sys_kind = 6;
        static_cast<CoordRefSys*>(e)->base_crs_code = 40000;
    });
    c.Execute("insert into epsg_coordoperationpath values (35000, 35000, 1)");
    // The entities just added would otherwise be returned as they are; only a fresh load follows
    // the stored references into the cycle.
    db->ClearCaches();

    auto unit = db->GetUOMDAO()->Get(45000);
    ASSERT_TRUE(unit);
    ASSERT_TRUE(unit->target_uom);
    // Loading 45000 loads 45001, whose target is the unit still being loaded. The link is cut
    // there, at the second level, and the first unit is marked as having integrity errors.
    EXPECT_EQ(unit->target_uom->target_uom, nullptr);
    EXPECT_TRUE(unit->HasIntegrityErrors());
    auto op = db->GetCoordOpDAO()->Get(35000);
    ASSERT_TRUE(op);
    // The only step is the operation itself, so nothing remains of the path; the error mark tells
    // this apart from an operation stored without steps.
    EXPECT_TRUE(op->steps.empty());
    EXPECT_TRUE(op->HasIntegrityErrors());
    auto crs = db->GetCoordRefSysDAO()->Get(40000);
    ASSERT_TRUE(crs);
    EXPECT_EQ(crs->base_crs, nullptr);
}

TEST(EPSGDaos, EntityFactoryStoresEveryKindThroughTheDatabase) {
    auto db = InMemory();
    EPSG_EntityFactory factory(db.get());
    // A code of 0 asks for a new one; in an empty database the first coordinate system gets 41000.
    auto cs = factory.CreateCoordSys(0, "Cartesian 2D CS in feet", 0, 2, EntityMetaData());
    ASSERT_TRUE(cs);
    EXPECT_EQ(cs->coord_sys_code, 41000);
    auto east = factory.CreateCoordAxis(0, cs->coord_sys_code, 9906, "east", "E", 9122, 1);
    auto north = factory.CreateCoordAxis(0, cs->coord_sys_code, 9907, "north", "N", 9002, 2);
    ASSERT_TRUE(east && north);
    EXPECT_EQ(east->coord_axis_code, 33000);
    // The unit handed in was 9122 and the stored one is 9102: the factory replaces it.
    EXPECT_EQ(east->uom_code, 9102);
    db->ClearCaches();
    auto read = db->GetCoordSysDAO()->Get(41000);
    // The axes were created separately and are attached on load by their order, 1 and 2, with the
    // system code as the only link.
    ASSERT_TRUE(read && read->axis1 && read->axis2);
    EXPECT_EQ(read->axis2->coord_axis_code, 33001);
}

}  // namespace
