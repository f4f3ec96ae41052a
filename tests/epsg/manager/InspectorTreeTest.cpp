/*
 * Checks how a CRS becomes the tree shown by the inspector. CoordRefSysTreeWalker writes a flat
 * list of nodes with depths, BuildInspectorTree turns it into items with a parent index and an
 * image, and InspectorTransformationLines gives the text lines under a heading node. Real CRSs
 * test the wording and nesting, hand-made nodes test how error images spread, and the last test
 * covers the warnings for typed codes.
 */
#include <gtest/gtest.h>

#include "epsg/manager/Importer.h"
#include "epsg/manager/InspectorTree.h"
#include "epsg/manager/IntegrityChecker.h"
#include "ManagerFixture.h"

using namespace Domain::EPSG;
using namespace ManagerTest;

namespace {

// Each item indented by its depth in the built tree, with its image.
std::vector<std::string> Rendered(const std::vector<InspectorTreeItem>& items) {
    // Depth is counted along the parent indexes up to a negative one, not taken from the input
    // nodes, so a wrong parent shows as a wrong indent. An item with parent 1, whose parent is 0,
    // whose parent is -1, gets depth 2 and four spaces.
    std::vector<std::string> lines;
    for (const InspectorTreeItem& item : items) {
        int depth = 0;
        for (int p = item.parent; p >= 0; p = items[static_cast<size_t>(p)].parent) ++depth;
        lines.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + item.text + " [" +
                        std::to_string(item.image) + "]");
    }
    return lines;
}

// The default status 1 yields image 1, so a test sets a status just where it wants another image.
TreeNode Node(int depth, const std::string& label, const std::string& name, int status = 1,
              EntityType type = EntityType::UOM, int code = 1) {
    TreeNode node;
    node.depth = depth;
    node.label = label;
    node.name = name;
    node.status = status;
    node.type = type;
    node.code = code;
    return node;
}

}  // namespace

TEST_F(DatabasesTest, InspectorTreeOfBritishNationalGrid) {
    NEED_REFERENCE();
    ASSERT_EQ(Importer(reference, working.get()).Import(27700, EntityType::CoordRefSys), 27700);
    // The check runs before the CRS is fetched, so the walker sees whatever it has recorded on the
    // entities.
    EPSG_IntegrityChecker checker(reference, working.get());
    checker.CheckAll();
    const CoordRefSysPtr crs = working->GetCoordRefSysDAO()->Get(27700);
    TreeNodeList nodes;
    CoordRefSysTreeWalker(crs.get(), crs->GetName(), working.get()).Walk(nodes, 0);
    // The literal is split where a hex digit follows the degree sign: "\xB0" runs on through hex
    // digits and would swallow the 4 and 5 of 45 or the E. N and W are not hex digits and need no
    // split.
    const std::string extent = "UK - Britain and UKCS 49\xC2\xB0" "45'N to 61\xC2\xB0N, 9\xC2\xB0W to 2\xC2\xB0" "E";
    // An entity is listed under each one that refers to it, so units repeat, and the base CRS
    // repeats the layout of the projected one a level deeper.
    const std::vector<std::string> expected = {
        "CRS: OSGB36 / British National Grid [1]",
        "  Extent: " + extent + " [1]",
        "  Coordinate System: Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, north. UoM: m. [1]",
        "    Axis 1: Easting [1]",
        "      Coord Axis Name: Easting [1]",
        "      UOM: metre [1]",
        "    Axis 2: Northing [1]",
        "      Coord Axis Name: Northing [1]",
        "      UOM: metre [1]",
        // The projection keeps its label; other operations show their code.
        "  Projection: British National Grid [1]",
        "    Method: Transverse Mercator [1]",
        "  Base Geographic CRS: OSGB36 [1]",
        "    Extent: " + extent + " [1]",
        "    Coordinate System: Ellipsoidal 2D CS. Axes: latitude, longitude. Orientations: north, east. UoM: "
        "degree [1]",
        "      Axis 1: Geodetic latitude [1]",
        "        Coord Axis Name: Geodetic latitude [1]",
        "        UOM: degree (supplier to define representation) [1]",
        "          Target UOM: radian [1]",
        "      Axis 2: Geodetic longitude [1]",
        "        Coord Axis Name: Geodetic longitude [1]",
        "        UOM: degree (supplier to define representation) [1]",
        "          Target UOM: radian [1]",
        "    Datum: Ordnance Survey of Great Britain 1936 [1]",
        "      Ellipsoid: Airy 1830 [1]",
        "        UOM: metre [1]",
        "      Prime Meridian: Greenwich [1]",
        "        UOM: degree [1]",
        "          Target UOM: radian [1]",
        "    Transformations [2]",
    };
    EXPECT_EQ(Rendered(BuildInspectorTree(nodes)), expected);
    // The last node is the Transformations heading. The import brought no transformation along,
    // and the result is then a line saying so, not an empty list.
    EXPECT_EQ(InspectorTransformationLines(nodes, static_cast<int>(nodes.size()) - 1),
              std::vector<std::string>{"No transformations available."});
}

TEST_F(DatabasesTest, InspectorTransformationsOfTheReference) {
    NEED_REFERENCE();
    const CoordRefSysPtr crs = reference->GetCoordRefSysDAO()->Get(4277);
    TreeNodeList nodes;
    CoordRefSysTreeWalker(crs.get(), crs->GetName(), reference).Walk(nodes, 0);
    int header = -1;
    // Runs to the end of the list, so the last heading counts if there are several.
    for (size_t k = 0; k < nodes.size(); ++k)
        if (nodes[k].isHeading)
            header = static_cast<int>(k);
    // Must come before header is used as an index; -1 means that no heading was found.
    ASSERT_GE(header, 0);
    const std::vector<std::string> lines = InspectorTransformationLines(nodes, header);
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines.front(), "1195: OSGB36 to WGS 84 (1)");
    const std::vector<InspectorTreeItem> items = BuildInspectorTree(nodes);
    // Items keep the order of the nodes, one for one, so the heading's node index also finds its
    // item, and the first transformation follows directly.
    EXPECT_EQ(items[static_cast<size_t>(header) + 1].text, "1195: OSGB36 to WGS 84 (1)");
    EXPECT_EQ(items[static_cast<size_t>(header) + 1].parent, header);
}

// An error shows on the item and on up to five levels above it; climbing back out of a deep
// branch lands on the right parent.
TEST(InspectorTree, ErrorImagesClimbFiveLevels) {
    TreeNodeList nodes;
    nodes.push_back(Node(0, "", "Root"));
    for (int depth = 1; depth <= 6; ++depth) nodes.push_back(Node(depth, "L" + std::to_string(depth), "n"));
    // L6 gets the error status and image 0. Five levels up, L5 to L1, take image 0 as well; Root
    // is the sixth and keeps 1.
    nodes.back().status = 3;
    // Jumps from depth 6 to 2, so the parent must be L1, not L6. Its image 2 does not replace the
    // error image that L1 already has.
    nodes.push_back(Node(2, "Back", "b", 2));
    // Status 0 shows the same image as status 2.
    nodes.push_back(Node(1, "Top", "t", 0));
    const std::vector<std::string> expected = {
        "CRS: Root [1]",        "  L1: n [0]",         "    L2: n [0]",      "      L3: n [0]",
        "        L4: n [0]",    "          L5: n [0]", "            L6: n [0]",
        "    Back: b [2]",      "  Top: t [2]",
    };
    EXPECT_EQ(Rendered(BuildInspectorTree(nodes)), expected);
    EXPECT_TRUE(BuildInspectorTree({}).empty());
}

TEST_F(DatabasesTest, GoWarningsForTypedCodes) {
    NEED_REFERENCE();
    struct Case {
        int code;
        bool show_deprecated;
        std::string warning;
    };
    // Code 2008 appears twice because the deprecation warning depends on the flag: it is given
    // when deprecated CRSs are hidden and left out when they are shown.
    const Case cases[] = {
        {27700, false, ""},
        {2008, false, "CRS with code 2008 is deprecated."},
        {2008, true, ""},
        {0, false, "Unable to find CRS with code 0"},
        {999999, true, "Unable to find CRS with code 999999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckInspectorCode(reference, c.code, c.show_deprecated), c.warning) << c.code;
    // Without a database the answer is the same as for an unknown code.
    EXPECT_EQ(CheckInspectorCode(nullptr, 27700, true), "Unable to find CRS with code 27700");
}
