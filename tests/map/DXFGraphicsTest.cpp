#include <gtest/gtest.h>

#include "MapTestUtils.h"
#include "map/GraphicsFile.h"
#include "support/TestSupport.h"

using MapTest::Dxf;

namespace {

std::string Square(double x0) {
    const std::string a = std::to_string(x0), b = std::to_string(x0 + 10);
    return Dxf({{0, "LWPOLYLINE"}, {90, "4"}, {70, "1"}, {10, a}, {20, "0"}, {10, b}, {20, "0"}, {10, b}, {20, "10"},
                {10, a}, {20, "10"}});
}

// Two closed outlines that share a side: a pick on the right one selects that outline alone, so
// "select points inside" takes its points only.
TEST(GraphicsFile, DxfPickKeepsToOneOutline) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("plots.dxf"), Square(0) + Square(10) + Dxf({{0, "EOF"}}));
    App::GraphicsFile f(dir.File("plots.dxf"), 0x0000FF, 0xFFFFFF, true, extents_struct(), nullptr);
    ASSERT_TRUE(f.Read());
    double best = 1e300;
    f.SelectNearest(15, 0.5, best);
    EXPECT_EQ(f.selectedLines, (std::vector<std::uint32_t>{4, 5, 6, 7}));
    std::vector<coord_struct> outline;
    App::dxfcircle_struct circle;
    f.GetSelectionOutline(outline, circle);
    ASSERT_EQ(outline.size(), 5u);
    for (const auto& v : outline) EXPECT_GE(v.X, 10);
}

// Entities the drawing reader leaves out reach the map as warnings, and the rest of the drawing is
// there.
TEST(GraphicsFile, DxfEntityErrorsBecomeWarnings) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("t.dxf"), Dxf({{0, "TEXT"}, {10, "0"}, {20, "0"}, {73, "1e10"}, {1, "x"}}) + Square(0));
    App::GraphicsFile f(dir.File("t.dxf"), 0x0000FF, 0xFFFFFF, true, extents_struct(), nullptr);
    ASSERT_TRUE(f.Read());
    EXPECT_EQ(f.dxfReader.Lines.size(), 4u);
    ASSERT_EQ(f.GetWarnings().size(), 1u);
    EXPECT_NE(f.GetWarnings()[0].find("TEXT left out: group 73"), std::string::npos) << f.GetWarnings()[0];
}

}  // namespace
