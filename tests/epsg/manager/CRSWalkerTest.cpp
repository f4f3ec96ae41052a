/*
 * Checks how entity trees are turned into flat node lists and how imported records are compared
 * with the reference. The fixture imports CRS 27700 into the working database and sets a checker
 * on it; CheckAll then marks the entities with a status, which the walkers copy into their nodes.
 * In these tests status 0 means not checked, 1 agreeing with the reference, 2 no counterpart
 * there, and 3 an error. The checker also observes the entities, so a notification can reload a
 * record, and it has to let go of them when it is destroyed.
 */
#include <gtest/gtest.h>

#include "epsg/manager/CRSManager.h"
#include "epsg/manager/CRSWalker.h"
#include "epsg/manager/Importer.h"
#include "epsg/manager/IntegrityChecker.h"
#include "ManagerFixture.h"

using namespace Domain::EPSG;
using namespace ManagerTest;

namespace {

// Renders each node as one line so that a whole tree can be compared at once. Two spaces stand for
// a level, the status is put in brackets, and a heading has no code: a node of depth 2 gives "
// Datum: 6277 Ordnance Survey of Great Britain 1936 [1]".
std::vector<std::string> Lines(const TreeNodeList& nodes) {
    std::vector<std::string> lines;
    for (const TreeNode& n : nodes)
        lines.push_back(std::string(static_cast<size_t>(n.depth) * 2, ' ') + n.label + (n.label.empty() ? "" : ": ") +
                        (n.isHeading ? "" : std::to_string(n.code) + " ") + n.name + " [" +
                        std::to_string(n.status) + "]");
    return lines;
}

}  // namespace

class CheckedDatabaseTest : public DatabasesTest {
protected:
    void SetUp() override {
        DatabasesTest::SetUp();
        if (!NeedReference())
            GTEST_SKIP() << "no EPSG reference database";
        ASSERT_EQ(Importer(reference, working.get()).Import(27700, EntityType::CoordRefSys), 27700);
        checker = std::make_unique<EPSG_IntegrityChecker>(reference, working.get());
        ASSERT_TRUE(checker->IsReady());
    }
    // As a member of the derived fixture it is destroyed before the members of the base fixture.
    std::unique_ptr<EPSG_IntegrityChecker> checker;
};

TEST_F(CheckedDatabaseTest, GoldenTreeOfBritishNationalGrid) {
    // Has to run before the walk, as the nodes take over the status the entities have at that
    // time; unchecked ones would show 0.
    checker->CheckAll();
    const CoordRefSysPtr crs = working->GetCoordRefSysDAO()->Get(27700);
    TreeNodeList nodes;
    CoordRefSysTreeWalker(crs.get(), crs->GetName(), working.get()).Walk(nodes, 0);
    // The literals are split after \xB0 where a digit or the letter E follows, because a hex
    // escape takes in as many hex digits as it finds. Nodes come parent first, and a shared unit
    // such as 9001 is listed again under each parent.
    const std::vector<std::string> expected = {
        "OSGB36 / British National Grid: 27700 OSGB36 / British National Grid [1]",
        "  Extent: 4390 UK - Britain and UKCS 49\xC2\xB0" "45'N to 61\xC2\xB0N, 9\xC2\xB0W to 2\xC2\xB0" "E [1]",
        "  Coordinate System: 4400 Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, north. UoM: m. "
        "[1]",
        "    Axis 1: 1 Easting [1]",
        "      Coord Axis Name: 9906 Easting [1]",
        "      UOM: 9001 metre [1]",
        "    Axis 2: 2 Northing [1]",
        "      Coord Axis Name: 9907 Northing [1]",
        "      UOM: 9001 metre [1]",
        "  Projection: 19916 British National Grid [1]",
        "    Method: 9807 Transverse Mercator [1]",
        "  Base Geographic CRS: 4277 OSGB36 [1]",
        "    Extent: 4390 UK - Britain and UKCS 49\xC2\xB0" "45'N to 61\xC2\xB0N, 9\xC2\xB0W to 2\xC2\xB0" "E [1]",
        "    Coordinate System: 6422 Ellipsoidal 2D CS. Axes: latitude, longitude. Orientations: north, east. UoM: "
        "degree [1]",
        "      Axis 1: 106 Geodetic latitude [1]",
        "        Coord Axis Name: 9901 Geodetic latitude [1]",
        "        UOM: 9122 degree (supplier to define representation) [1]",
        "          Target UOM: 9101 radian [1]",
        "      Axis 2: 107 Geodetic longitude [1]",
        "        Coord Axis Name: 9902 Geodetic longitude [1]",
        "        UOM: 9122 degree (supplier to define representation) [1]",
        "          Target UOM: 9101 radian [1]",
        "    Datum: 6277 Ordnance Survey of Great Britain 1936 [1]",
        "      Ellipsoid: 7001 Airy 1830 [1]",
        "        UOM: 9001 metre [1]",
        "      Prime Meridian: 8901 Greenwich [1]",
        "        UOM: 9102 degree [1]",
        "          Target UOM: 9101 radian [1]",
        // A geographic CRS without operations still has its heading; a projected one has none.
        "    Transformations [0]",
    };
    EXPECT_EQ(Lines(nodes), expected);

    // Walked in the reference, the operations of both CRSs come under their headings.
    nodes.clear();
    const CoordRefSysPtr original = reference->GetCoordRefSysDAO()->Get(27700);
    CoordRefSysTreeWalker(original.get(), "root", reference).Walk(nodes, 0);
    int headings = 0;
    for (const TreeNode& n : nodes) headings += n.isHeading ? 1 : 0;
    // One heading belongs to 27700 and one to its base 4277. In the working database only the
    // geographic CRS had one.
    EXPECT_EQ(headings, 2);
    // The last operation is followed by its method, so the operation itself is the last node but
    // one.
    EXPECT_EQ(nodes[nodes.size() - 2].name, "OSGB 1936 / British National Grid to WGS 84 (2)");
    EXPECT_EQ(nodes.back().label, "Method");
}

// Builds its entities by hand and needs no database. A walk must stop when it meets an entity that
// is already among its own ancestors.
TEST(CRSWalker, LoopingChainsAreCutWithAFinding) {
    auto a = std::make_shared<UOM>();
    a->uom_code = 45000;
    a->unit_of_meas_name = "A";
    a->target_uom_code = 45001;
    auto b = std::make_shared<UOM>();
    b->uom_code = 45001;
    b->unit_of_meas_name = "B";
    b->target_uom_code = 45000;
    a->target_uom = b;
    b->target_uom = a;
    TreeNodeList nodes;
    UOMTreeWalker(a.get(), "UOM").Walk(nodes, 0);
    // A leads to B and B back to A. The second A is still listed, but with the loop name and
    // status 3, and the walk goes no deeper.
    EXPECT_EQ(Lines(nodes), (std::vector<std::string>{"UOM: 45000 A [0]", "  Target UOM: 45001 B [0]",
                                                      "    Target UOM: 45000 " + LoopLineName("A") + " [3]"}));
    // The two units own each other through shared pointers; without breaking the ring they would
    // not be freed.
    b->target_uom.reset();

    auto op = std::make_shared<CoordOp>();
    op->coord_op_code = 35000;
    op->coord_op_name = "Itself";
    op->coord_op_type = 2;
    op->steps = {op};
    nodes.clear();
    // Starting at depth 1 indents the root by two spaces and shows that depth counts from the
    // given value.
    CoordOpTreeWalker(op.get(), "Transformation").Walk(nodes, 1);
    EXPECT_EQ(Lines(nodes), (std::vector<std::string>{"  Transformation: 35000 Itself [0]",
                                                      "    Concatenated Step 1: 35000 " + LoopLineName("Itself") +
                                                          " [3]"}));
    // The operation holds a shared pointer to itself, which has to be dropped for it to be freed.
    op->steps.clear();

    // A shared component is not a loop: the same unit under two branches is listed twice.
    auto cs = std::make_shared<CoordSys>();
    cs->coord_sys_code = 41000;
    cs->coord_sys_name = "CS";
    for (auto* axis : {&cs->axis1, &cs->axis2}) {
        *axis = std::make_shared<CoordAxis>();
        (*axis)->uom = a;
    }
    nodes.clear();
    CoordSysTreeWalker(cs.get(), "CS").Walk(nodes, 0);
    // One node for the system, and for each of the two axes the axis, unit A and its target B: 1 +
    // 2 * 3 = 7. The axes have no name entity, so that line is absent.
    EXPECT_EQ(nodes.size(), 7u);
}

TEST_F(CheckedDatabaseTest, ImportedEPSGRecordsAgree) {
    checker->CheckAll();
    const CoordRefSysPtr crs = working->GetCoordRefSysDAO()->Get(27700);
    // Prints the findings on failure, since the bare status would not tell which field differs.
    EXPECT_EQ(crs->GetIntegrityStatus(), 1) << ::testing::PrintToString(crs->GetIntegrityErrors());
    EXPECT_EQ(working->GetCoordRefSysDAO()->Get(4277)->GetIntegrityStatus(), 1);
    EXPECT_EQ(working->GetCoordOpDAO()->Get(19916)->GetIntegrityStatus(), 1);
    EXPECT_EQ(working->GetDatumDAO()->Get(6277)->GetIntegrityStatus(), 1);
    // CheckAll leaves the checker as observer on the entities, which is how NotifyObserver reaches
    // it later.
    EXPECT_EQ(working->GetDatumDAO()->Get(6277)->GetObserver(), checker.get());
}

// Points an EPSG datum at a user ellipsoid, checks that the difference is found, and then has the
// record restored through the observer.
TEST_F(CheckedDatabaseTest, TamperedEllipsoidReferenceIsFoundAndReloadRestoresIt) {
    auto local = std::make_shared<Ellipsoid>();
    local->ellipsoid_name = "Local Airy";
    local->semi_major_axis = 6377563.396;
    local->inv_flattening = 299.3249646;
    local->uom_code = 9001;
    ASSERT_EQ(working->GetEllipsoidDAO()->Add(local)->ellipsoid_code, 43000);
    DatumPtr datum = working->GetDatumDAO()->Get(6277);
    datum->ellipsoid_code = 43000;
    ASSERT_TRUE(working->GetDatumDAO()->Save(datum));
    // Makes the checker load the datum anew, together with the ellipsoid its changed code now
    // refers to.
    working->ClearCaches();

    checker->CheckAll();
    datum = working->GetDatumDAO()->Get(6277);
    EXPECT_EQ(datum->GetIntegrityStatus(), 3);
    // A user code such as 43000 appears as "non EPSG" in the finding, not as its number.
    EXPECT_EQ(datum->GetIntegrityErrors(),
              (std::vector<std::string>{"ellipsoid code:\n    expected: \"7001\"\n    found:    \"non EPSG\"",
                                        "ellipsoid name:\n    expected: \"Airy 1830\"\n    found:    \"Local Airy\""}));
    // The row of the CRS was not touched; it takes on status 3 from the datum it depends on.
    EXPECT_EQ(working->GetCoordRefSysDAO()->Get(4277)->GetIntegrityStatus(), 3);
    EXPECT_EQ(working->GetEllipsoidDAO()->Get(43000)->GetIntegrityStatus(), 2);

    // The checker answers by reloading the record from the reference: the stored code goes back to
    // 7001, and the statuses of the datum and of the CRS above it are renewed without another
    // CheckAll.
    datum->NotifyObserver();
    EXPECT_EQ(Count(*working, "select ellipsoid_code from epsg_datum where datum_code = 6277"), 7001);
    EXPECT_EQ(working->GetDatumDAO()->Get(6277)->GetIntegrityStatus(), 1);
    EXPECT_EQ(working->GetCoordRefSysDAO()->Get(4277)->GetIntegrityStatus(), 1);
}

// The components are EPSG records that agree, but the CRS has no counterpart to be compared with,
// so it must get 2 and not inherit their 1.
TEST_F(CheckedDatabaseTest, UserDefinedCRSIsNotReportedAsAgreeing) {
    CRSManager manager;
    CRSOptions options;
    options.coord_ref_sys_kind = 3;
    options.name = "Local geographic";
    options.coord_sys = EntitySource(6422, working.get());
    options.geodetic_datum = EntitySource(6277, working.get());
    ASSERT_TRUE(manager.CreateCRS(*working, options)) << manager.GetLastError();
    checker->CheckAll();
    const CoordRefSysPtr crs = working->GetCoordRefSysDAO()->Get(40000);
    EXPECT_EQ(crs->GetIntegrityStatus(), 2) << ::testing::PrintToString(crs->GetIntegrityErrors());
}

// The checker finds what it attached itself to by type and code, held weakly: an entity a window
// still holds after the cache let it go is detached too, and one nobody holds is simply gone.
TEST_F(CheckedDatabaseTest, EntitiesLoseTheCheckerWhenItGoes) {
    checker->CheckAll();
    // This pointer plays the part of the window: it keeps the entity alive after the cache is
    // cleared.
    const CoordRefSysPtr held = working->GetCoordRefSysDAO()->Get(27700);
    ASSERT_EQ(held->GetObserver(), checker.get());
    working->ClearCaches();
    // Destroying the checker must clear the observer on the held entity, or the notification below
    // would go through a dangling pointer.
    checker.reset();
    EXPECT_EQ(held->GetObserver(), nullptr);
    held->NotifyObserver();  // nothing to reach, nothing happens
}
