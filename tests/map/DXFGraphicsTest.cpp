#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "MapTestUtils.h"
#include "gui/canvas/Canvas.h"
#include "map/GraphicsFile.h"
#include "support/TestSupport.h"

using MapTest::Dxf;

namespace {

std::string Square(double x0) {
    const std::string a = std::to_string(x0), b = std::to_string(x0 + 10);
    return Dxf({{0, "LWPOLYLINE"}, {90, "4"}, {70, "1"}, {10, a}, {20, "0"}, {10, b}, {20, "0"}, {10, b}, {20, "10"},
                {10, a}, {20, "10"}});
}

// Squares at 0 and at second, read, with a pick near (x, 0.5).
std::unique_ptr<App::GraphicsFile> PickedSquares(TestSupport::TempDir& dir, double second, double x) {
    TestSupport::WriteFileBytes(dir.File("plots.dxf"), Square(0) + Square(second) + Dxf({{0, "EOF"}}));
    auto f = std::make_unique<App::GraphicsFile>(dir.File("plots.dxf"), 0x0000FF, 0xFFFFFF, true, extents_struct(), nullptr);
    EXPECT_TRUE(f->Read());
    double best = 1e300;
    f->SelectNearest(x, 0.5, best);
    return f;
}

// Two closed outlines that share a side: a pick on the right one selects that outline alone, so
// "select points inside" takes its points only.
TEST(GraphicsFile, DxfPickKeepsToOneOutline) {
    TestSupport::TempDir dir;
    const auto picked = PickedSquares(dir, 10, 15);
    App::GraphicsFile& f = *picked;
    EXPECT_EQ(f.selectedLines, (std::vector<std::uint32_t>{4, 5, 6, 7}));
    std::vector<coord_struct> outline;
    App::dxfcircle_struct circle;
    f.GetSelectionOutline(outline, circle);
    ASSERT_EQ(outline.size(), 5u);
    for (const auto& v : outline) EXPECT_GE(v.X, 10);
}

// The picked outline is drawn wide, the others thin.
TEST(GraphicsFile, DxfPickedOutlineIsDrawnWide) {
    TestSupport::TempDir dir;
    const auto picked = PickedSquares(dir, 20, 25);
    App::GraphicsFile& f = *picked;
    ASSERT_EQ(f.selectedLines.size(), 4u);
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        Gui::Canvas canvas(painter);
        f.Draw(canvas, 0, 10, 5, 5, 10, 10, 0, false, 0);
    }
    // World (x, 0) lands on pixel (5 x + 10, 60): the bottom sides at x = 5 and x = 25.
    const auto litAround = [&image](int x) {
        int lit = 0;
        for (int y = 50; y <= 70; ++y) lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
        return lit;
    };
    EXPECT_EQ(litAround(35), 1);
    EXPECT_EQ(litAround(135), 3);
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
