/*
 * Checks how a map view turns a window of world coordinates into image pixels and back, how it
 * chooses that window, and how it lays a grid over it. Most tests drive the view directly: the
 * limits come from SetWindow or ComputeExtents, and PrepareScreen must follow before pixels are
 * asked for, as it fits those limits to the drawing area. The test of points without coordinates
 * goes through a MapController instead, so that it can also read the status text. Expected values
 * are worked out by hand from a 50 pixel margin on each side.
 */
#include "map/MapView.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <chrono>

#include "MapTestUtils.h"
#include "SurveyFixture.h"
#include "gui/canvas/Canvas.h"
#include "map/BackgroundGraphics.h"
#include "map/MapController.h"
#include "project/ProjectParms.h"
#include "map/PixelMath.h"
#include "support/TestSupport.h"

namespace {

TEST(MapView, PixelWorldRoundTrip) {
    Map::MapView v;
    v.TrueScale = false;
    v.SetWindow(1000, 3000, 5000, 6000);
    v.PrepareScreen(800, 600);
    // The image is three drawing areas wide, 3 x 800, with the visible one in the middle, so the
    // window's west edge falls at 800 + 50.
    EXPECT_EQ(v.ImageWidth, 2400);
    EXPECT_EQ(v.OriginX, 850);
    // The window's corners sit 50 pixels inside the visible centre third.
    EXPECT_EQ(v.PixelX(1000), 850);
    EXPECT_EQ(v.PixelY(5000), 600 + 50 + 500);
    // The 700 pixels between the margins span 2000 units, so 1549 is the last column inside the
    // window. The nudge of 1e-9 points to higher pixel numbers, east here and south for the rows
    // below, so that a rounding error cannot land in the pixel before.
    for (int px : {850, 1000, 1549})
        EXPECT_EQ(v.PixelX(v.PixelToWorldX(px) + 1e-9), px);
    for (int py : {650, 900, 1149})
        EXPECT_EQ(v.PixelY(v.PixelToWorldY(py) - 1e-9), py);
}

TEST(MapView, TrueScaleAnchoredSouthWest) {
    Map::MapView v;
    v.SetWindow(0, 2000, 0, 1000);  // twice as wide as high
    v.PrepareScreen(600, 600);       // a square drawing area
    EXPECT_DOUBLE_EQ(v.ScaleX, v.ScaleY);
    // Width is the tighter fit: 2000 units in 500 pixels give 0.25 pixels a unit, and the 1000
    // units of height then need only 250 of the 500 rows. The spare rows show ground north of the
    // window, which is why only DisplayMaxY passes its limit.
    EXPECT_DOUBLE_EQ(v.ScaleX, 500.0 / 2000.0);
    EXPECT_DOUBLE_EQ(v.DisplayMaxX, 2000.0);
    EXPECT_GT(v.DisplayMaxY, v.MaxY);
    EXPECT_EQ(v.PixelX(0), v.OriginX);
    EXPECT_EQ(v.PixelY(0), v.OriginY + 500);
}

TEST(MapView, GridSpacingAndBoundedLoops) {
    Map::MapView v;
    v.TrueScale = false;
    v.SetWindow(0, 12345, 0, 2000);
    v.PrepareScreen(500, 500);
    EXPECT_EQ(v.GridSpacing(), 1300.0);

    // Far from the origin and deeply zoomed: the conversion clamps and the grid stays bounded.
    v.SetWindow(1e15, 1e15 + 1e-3, -1e15, -1e15 + 1e-3);
    v.PrepareScreen(500, 500);
    // Doubles near 1e15 lie 0.125 apart, so adding 1e-3 changes nothing and the window was given
    // equal limits. The result must still be clamped before it becomes an int, as converting an
    // out-of-range double is undefined.
    EXPECT_EQ(v.PixelX(0.0), -static_cast<int>(Map::PIXEL_LIMIT));
    EXPECT_EQ(v.PixelX(1e300), static_cast<int>(Map::PIXEL_LIMIT));
    v.SetWindow(-5e8, 5e8, -5e8, 5e8);
    v.PrepareScreen(500, 500);
    v.ZoomStep(-20);
    QImage image(1500, 1500, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    Gui::Canvas canvas(painter);
    const auto start = std::chrono::steady_clock::now();
    v.DrawGrid(canvas, 750, 750);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The map's grid labels in its own font, at a survey's, a country's and the world's extent in
// windows from narrow to wide: a step of labels long enough for the widest number, so that no two
// labels run together, whichever end of the axis holds the widest.
TEST(MapView, GridLabelsNeverOverlap) {
    // Only the returned label boxes are examined, so the image can be tiny; it is there to give
    // the canvas a painter and a font to measure with.
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    Gui::Canvas canvas(painter);
    QFont font("Liberation Mono");
    font.setPixelSize(12);
    font.setStyleHint(QFont::Monospace);
    canvas.SetFont(font);
    const struct {
        double minX, maxX, minY, maxY;
    } extents[] = {{448000, 462000, 6195000, 6210000}, {-1.2e6, 2.4e6, 4.1e6, 7.9e6}, {-13694000, 27388000, -9e6, 10e6},
                   {40000, 1250000, 6195000, 6210000}, {-1000000, -550000, 6195000, 6210000}};
    for (const auto& e : extents) {
        for (const auto& [w, h] : {std::pair{300, 200}, {600, 400}, {848, 600}, {1920, 1080}}) {
            SCOPED_TRACE(testing::Message() << e.minX << ".." << e.maxX << " in " << w << " x " << h);
            Map::MapView v;
            v.SetWindow(e.minX, e.maxX, e.minY, e.maxY);
            v.PrepareScreen(w, h);
            const auto labels = v.GridLabels(canvas, v.ImageWidth / 2, v.ImageHeight / 2);
            // Without this minimum, an empty list of labels would pass the pair check below.
            ASSERT_GE(labels.size(), 4u);
            for (std::size_t i = 0; i < labels.size(); ++i)
                for (std::size_t j = i + 1; j < labels.size(); ++j)
                    EXPECT_FALSE(labels[i].box.intersects(labels[j].box)) << labels[i].text << " and " << labels[j].text;
        }
    }
}

TEST(MapView, ExtentsCoverSurveyAndEveryOverlay) {
    MapTest::Survey s;
    MapTest::BuildSpread(s);  // x 0..900, y 0..2000
    TestSupport::TempDir dir;
    Map::BackgroundGraphics g;
    // Each overlay pushes out one side only: the line reaches west to x -500 and the point north
    // to y 5000. The east and south limits must still come from the survey.
    const std::pair<const char*, std::string> overlays[] = {
        {"a.dxf", MapTest::Dxf({{0, "LINE"}, {10, "-500"}, {20, "0"}, {11, "0"}, {21, "0"}, {0, "EOF"}})},
        {"b.dxf", MapTest::Dxf({{0, "POINT"}, {10, "100"}, {20, "5000"}, {0, "EOF"}})},
    };
    for (const auto& [name, text] : overlays) {
        TestSupport::WriteFileBytes(dir.File(name), text);
        auto f = std::make_unique<App::GraphicsFile>(dir.File(name), 0xFF, 0xFFFFFF, true, extents_struct(), nullptr);
        ASSERT_TRUE(f->Read());
        g.Add(std::move(f));
    }
    Map::MapView v;
    v.ComputeExtents(s.files, g);
    EXPECT_EQ(v.MinX, -500);
    EXPECT_EQ(v.MaxX, 900);
    EXPECT_EQ(v.MinY, 0);
    EXPECT_EQ(v.MaxY, 5000);
    // Hidden overlays no longer count, so a second computation has to shrink back to the survey
    // instead of growing the earlier limits.
    g.showDXF = false;
    v.ComputeExtents(s.files, g);
    EXPECT_EQ(v.MinX, 0);
    EXPECT_EQ(v.MaxY, 2000);
}

TEST(MapView, ExtentsLeaveOutPointsWithoutCoordinates) {
    MapTest::Survey s;
    auto& line = MapTest::Survey::AddLine(s.AddFile(Map::CAT_SOURCE, 0xFF), 1);
    MapTest::Survey::AddPoint(line, 1, 440000, 6200000);
    MapTest::Survey::AddPoint(line, 2, 0, 0);
    MapTest::Survey::AddPoint(line, 3, 441000, 6201000);
    MapTest::Survey::AddPoint(line, 4, 0, 0);
    MapTest::Survey::AddPoint(line, 5, 0, 6200500);  // one coordinate is a coordinate
    proj_parms_struct parms;
    Map::MapController map(parms);
    std::string status;
    map.SetStatusHandler([&](int panel, const std::string& text) {
        if (panel == 2) status = text;
    });
    map.SetFiles(s.files);
    map.Redraw(400, 300);
    EXPECT_EQ(map.View().MinX, 0);
    EXPECT_EQ(map.View().MaxX, 441000);
    EXPECT_EQ(map.View().MinY, 6200000);
    EXPECT_EQ(map.View().MaxY, 6201000);
    EXPECT_EQ(map.View().LeftOutOfExtents, 2);
    EXPECT_NE(status.find("2 points without coordinates"), std::string::npos) << status;

    // Nothing but points without coordinates: a small window about the origin, nothing said wrong.
    line.points.erase(line.points.begin() + 2, line.points.end());
    // The tail went first, leaving points 1 and 2; dropping the first now leaves just the one at
    // 0, 0. The controller sees this without another SetFiles because it shares the survey's
    // lines.
    line.points.erase(line.points.begin());
    map.ZoomExtents();
    EXPECT_EQ(map.View().MinX, -10);
    EXPECT_EQ(map.View().MaxY, 10);
    EXPECT_NE(status.find("1 point without"), std::string::npos) << status;
}

TEST(MapView, ZoomSteps) {
    Map::MapView v;
    v.SetWindow(0, 1000, 0, 500);
    v.ZoomStep(20);
    EXPECT_DOUBLE_EQ(v.MaxX - v.MinX, 1100);
    EXPECT_DOUBLE_EQ((v.MaxX + v.MinX) / 2, 500);
    // The window is set afresh because a step scales the current width: from 1100 the step inwards
    // would give 990, not 900.
    v.SetWindow(0, 1000, 0, 500);
    v.ZoomStep(-20);
    EXPECT_DOUBLE_EQ(v.MaxX - v.MinX, 900);
    EXPECT_TRUE(v.Zoomed);
}

}  // namespace
