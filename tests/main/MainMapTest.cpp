// The map as the main window opens it: background graphics listed on Setup's Graphics page are
// read, drawn under the survey and counted in the extents, after an apply, a reopen of the map
// and a reopen of the project; a file that cannot be read is named once.
#include "domain/SPSFileData.h"
#include "main/MainTestSupport.h"
#include "map/MapTestUtils.h"
#include "map/ui/MapForm.h"
#include "project/OpenProjectState.h"
#include "project/ui/SetupForm.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct MapFixture : MainTest::MainFixture {
    std::unique_ptr<TSetup> setup = std::make_unique<TSetup>();
    std::unique_ptr<TMap> map = std::make_unique<TMap>();
    MapFixture() {
        SetupForm = setup.get();
        MapForm = map.get();
        main->WireOtherForms();
        StartDemo();
    }
    ~MapFixture() {
        main.reset();
        map.reset();
        MapForm = nullptr;
        setup.reset();
        SetupForm = nullptr;
    }
    Map::MapController& Map() { return map->Controller(); }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> texts;
        for (const auto& q : recorder.Asked())
            if (q.Icon == "Warning") texts.push_back(q.Text);
        return texts;
    }
};

TEST(MainMap, GraphicsAddedInSetupAreDrawnUnderTheSurveyAndCountedInTheExtents) {
    MapFixture f;
    f.main->MapBtn->click();
    QApplication::processEvents();
    ASSERT_TRUE(f.map->isVisible());
    ASSERT_EQ(f.Map().graphics.Count(), 0u);
    const double minX = f.Map().view.MinX, maxX = f.Map().view.MaxX;
    const double minY = f.Map().view.MinY, maxY = f.Map().view.MaxY;

    // A shapefile square south-west of the survey, a DXF line north-east of it, and a file that
    // is no shapefile at all.
    const std::string shp = (f.dir.Path() / "block.shp").string();
    MapTest::Shape square;
    MapTest::AddSquare(square, minX - 3000, minY - 3000, 1000, true);
    MapTest::WriteShapefile(shp, SHPT_POLYGON, {square});
    const std::string dxf = (f.dir.Path() / "cable.dxf").string();
    TestSupport::WriteFileBytes(dxf, MapTest::Dxf({{0, "LINE"},
                                                   {10, std::to_string(maxX + 2000)},
                                                   {20, std::to_string(maxY + 2000)},
                                                   {11, std::to_string(maxX + 4000)},
                                                   {21, std::to_string(maxY + 4000)},
                                                   {0, "EOF"}}));
    const std::string broken = (f.dir.Path() / "broken.shp").string();
    TestSupport::WriteFileBytes(broken, "not a shapefile");

    f.recorder.Queue(Gui::ModalAnswer{1, shp + "\n" + dxf + "\n" + broken, {}});
    f.setup->AddGraphicsBtn->click();
    f.setup->ApplyBtn->click();
    QApplication::processEvents();

    ASSERT_EQ(f.Map().graphics.Count(), 3u);
    const Map::MapView& view = f.Map().view;
    EXPECT_LE(view.MinX, minX - 3000);
    EXPECT_LE(view.MinY, minY - 3000);
    EXPECT_GE(view.MaxX, maxX + 4000);
    EXPECT_GE(view.MaxY, maxY + 4000);
    // The square is filled in its line colour (white, as Setup adds it) and the shots still lie on top.
    const QImage& image = f.Map().Image();
    EXPECT_EQ(image.pixel(view.PixelX(minX - 2500), view.PixelY(minY - 2500)), qRgb(255, 255, 255));
    const auto& shot = f.Map().files.sources[0]->lines[0].points[0];
    EXPECT_EQ(image.pixel(shot.mapX, shot.mapY), qRgb(255, 0, 0));
    // The unreadable file is named, with its reason, once.
    auto named = [&] {
        int n = 0;
        for (const auto& w : f.Warnings()) n += w.find(broken) != std::string::npos ? 1 : 0;
        return n;
    };
    EXPECT_EQ(named(), 1);
    EXPECT_TRUE(f.map->grab().save(QString::fromStdString((fs::path(VELMOR_BINARY_DIR) / "map_graphics.png").string())));

    // Closed and opened again: still there, and not named again.
    f.map->close();
    f.main->MapBtn->click();
    QApplication::processEvents();
    EXPECT_EQ(f.Map().graphics.Count(), 3u);
    EXPECT_LE(f.Map().view.MinX, minX - 3000);
    EXPECT_EQ(named(), 1);

    // The project opened again from the File menu reads them anew from its saved list.
    ASSERT_TRUE(f.main->OpenRecentProject(f.prj));
    f.main->MapBtn->click();
    QApplication::processEvents();
    EXPECT_EQ(f.Map().graphics.Count(), 3u);
    EXPECT_GE(f.Map().view.MaxX, maxX + 4000);
    EXPECT_EQ(named(), 2);
}

}  // namespace
