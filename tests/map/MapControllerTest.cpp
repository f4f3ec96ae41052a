#include "map/MapController.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QPdfWriter>
#include <filesystem>

#include "MapTestUtils.h"
#include "SurveyFixture.h"
#include "map/ColourKeyRange.h"
#include "map/MapCompare.h"
#include "map/MapPrinting.h"
#include "map/PointInfo.h"
#include "project/ProjectParms.h"
#include "support/TestSupport.h"

using Map::MouseButton;

namespace {

class MapControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        parms.Background_Colour = 0x000000;
        parms.Active_Source_Colour = 0xFFFFFF;
        parms.Active_Receiver_Colour = 0xFF00FF;
        parms.Selected_Pnt_Colour = 0x808080;
        parms.Kl_Colour = 0x8000FF;
        parms.Killed_Codes = {"KL"};
        MapTest::BuildSpread(survey);
        map.SetFiles(survey.files);
        map.Redraw(800, 600);
    }
    Domain::SPS::point_struct& Source(int i) { return survey.files.sources[0]->lines[0].points[static_cast<std::size_t>(i)]; }
    Domain::SPS::point_struct& Receiver(int line, int i) {
        return survey.files.receivers[0]->lines[static_cast<std::size_t>(line)].points[static_cast<std::size_t>(i)];
    }
    void SetButton(bool Map::MapButtons::*button) {
        Map::MapButtons b = map.Buttons();
        b.*button = true;
        map.SetButtons(b);
    }
    // A click where no point is: the pick is dropped.
    void Unpick() { map.MouseDown(MouseButton::Left, 0, 0); }
    QRgb PixelAt(const Domain::SPS::point_struct& p, int dx = 0, int dy = 0) { return map.Image().pixel(map.PixelOf(p) + QPoint(dx, dy)); }

    proj_parms_struct parms;
    MapTest::Survey survey;
    Map::MapController map{parms};
};

TEST_F(MapControllerTest, ZoomWindowDraggedEitherWay) {
    const Map::MapView before = map.View();
    map.SetTool(Map::Tool::ZoomWindow);
    map.MouseDown(MouseButton::Left, 900, 700);
    map.MouseMove(1100, 900);
    map.MouseUp(MouseButton::Left, 1100, 900);
    const double minX = map.View().MinX, maxY = map.View().MaxY;
    map.ZoomExtents();
    map.MouseDown(MouseButton::Left, 1100, 900);
    map.MouseUp(MouseButton::Left, 900, 700);
    EXPECT_DOUBLE_EQ(map.View().MinX, minX);
    EXPECT_DOUBLE_EQ(map.View().MaxY, maxY);
    // Narrower than 10 pixels: no zoom.
    map.ZoomExtents();
    map.MouseDown(MouseButton::Left, 900, 700);
    map.MouseUp(MouseButton::Left, 909, 800);
    EXPECT_DOUBLE_EQ(map.View().MinX, before.MinX);
    EXPECT_EQ(map.Feedback().kind, Map::DragFeedback::None);
}

TEST_F(MapControllerTest, WheelKeepsThePointUnderTheCursor) {
    const double w0 = map.View().MaxX - map.View().MinX, h0 = map.View().MaxY - map.View().MinY;
    const double wx = map.View().PixelToWorldX(1000), wy = map.View().PixelToWorldY(800);
    map.Wheel(1000, 800, true);
    EXPECT_NEAR(map.View().PixelToWorldX(1000), wx, 1e-6 * w0);
    EXPECT_NEAR(map.View().PixelToWorldY(800), wy, 1e-6 * h0);
    map.Wheel(1000, 800, false);
    EXPECT_NEAR(map.View().PixelToWorldX(1000), wx, 1e-6 * w0);
    EXPECT_NEAR((map.View().MaxX - map.View().MinX) / w0, 0.99, 1e-12);
    EXPECT_NEAR((map.View().MaxY - map.View().MinY) / h0, 0.99, 1e-12);
}

TEST_F(MapControllerTest, MeasuringAzimuthAndPopup) {
    std::map<int, std::string> status;
    int popups = 0;
    map.SetStatusHandler([&](int panel, const std::string& text) { status[panel] = text; });
    map.SetPopupHandler([&](int, int) { ++popups; });
    struct Case {
        int dx, dy;
        const char* az;
    } cases[] = {{0, -50, "Az: 0.0"}, {0, 50, "Az: 180.0"}, {-50, 0, "Az: 270.0"}, {50, 0, "Az: 90.0"}};
    for (const auto& c : cases) {
        map.MouseDown(MouseButton::Right, 1000, 800);
        map.MouseMove(1000 + c.dx, 800 + c.dy);
        map.MouseUp(MouseButton::Right, 1000 + c.dx, 800 + c.dy);
        EXPECT_EQ(status[5], c.az);
    }
    EXPECT_EQ(popups, 0);
    map.MouseDown(MouseButton::Right, 1000, 800);
    map.MouseUp(MouseButton::Right, 1000, 800);
    EXPECT_EQ(popups, 1);
}

TEST_F(MapControllerTest, ShotPickedBeforeReceiverAndRelatedCounts) {
    // A receiver on top of shot 2: the click takes the shot.
    Receiver(0, 2).easting = Source(2).easting;
    Receiver(0, 2).northing = Source(2).northing;
    SetButton(&Map::MapButtons::relational);
    map.SetTool(Map::Tool::Relational);
    map.Redraw();
    map.MouseDown(MouseButton::Left, map.PixelOf(Source(2)).x() + 1, map.PixelOf(Source(2)).y());
    EXPECT_TRUE(map.Relation().shotPicked);
    EXPECT_FALSE(map.Relation().receiverPicked);
    // Receivers 1-5 of line 1 and 3-4 of line 2.
    EXPECT_EQ(map.Relation().relatedReceiverCount, 7);
    EXPECT_TRUE(Receiver(1, 3).relationMark);
    EXPECT_FALSE(Receiver(1, 5).relationMark);

    // Receiver 4 of line 1 is recorded by shots 2 and 3.
    map.MouseDown(MouseButton::Left, map.PixelOf(Receiver(0, 4)).x(), map.PixelOf(Receiver(0, 4)).y());
    EXPECT_TRUE(map.Relation().receiverPicked);
    EXPECT_EQ(map.Relation().relatedShotCount, 2);
    EXPECT_TRUE(Source(3).relationMark);
    EXPECT_FALSE(Source(4).relationMark);
    // The related shots are drawn in the active source colour.
    EXPECT_EQ(PixelAt(Source(3)), qRgb(255, 255, 255));
}

// Each drawing leaves only the marks of the pick it draws: those of the pick before go, in the
// lines the new pick reaches, in those it does not and in files no longer plotted; a receiver two
// records of the shot reach is counted once.
TEST_F(MapControllerTest, MarksOfTheLastPickAloneRemain) {
    MapTest::Survey::AddRelation(survey.files.relations[0]->lines[0], 3, 1, 1, 6, 9);
    SetButton(&Map::MapButtons::relational);
    map.SetTool(Map::Tool::Relational);
    auto marked = [&] {
        std::vector<std::pair<int, int>> at;
        for (int l = 0; l < 2; ++l)
            for (int i = 0; i < 10; ++i)
                if (Receiver(l, i).relationMark) at.emplace_back(l, i);
        return at;
    };
    map.MouseDown(MouseButton::Left, map.PixelOf(Source(2)).x(), map.PixelOf(Source(2)).y());
    EXPECT_EQ(map.Relation().relatedReceiverCount, 7);
    map.MouseDown(MouseButton::Left, map.PixelOf(Source(3)).x(), map.PixelOf(Source(3)).y());
    EXPECT_EQ(map.Relation().relatedReceiverCount, 6);  // 4 to 8 and 6 to 9 of line 1
    EXPECT_EQ(marked(), (std::vector<std::pair<int, int>>{{0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}}));
    // The panel counts the receivers of the hovered line that the shot relates, after each drawing.
    const QPoint r = map.PixelOf(Receiver(0, 1));
    EXPECT_EQ(Map::FindPointInfo(map, r.x(), r.y()).panel[1][Map::PointInfo::ActiveCount], "6");
    map.MouseDown(MouseButton::Left, map.PixelOf(Source(2)).x(), map.PixelOf(Source(2)).y());
    EXPECT_EQ(Map::FindPointInfo(map, r.x(), r.y()).panel[1][Map::PointInfo::ActiveCount], "5");
    survey.files.receivers[0]->isShown = false;
    map.Redraw();
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(map.Relation().relatedReceiverCount, 0);
    // The shots a receiver pick marks go with the next pick of a shot.
    survey.files.receivers[0]->isShown = true;
    map.Redraw();
    map.MouseDown(MouseButton::Left, map.PixelOf(Receiver(0, 4)).x(), map.PixelOf(Receiver(0, 4)).y());
    ASSERT_TRUE(Source(2).relationMark && Source(3).relationMark);
    map.MouseDown(MouseButton::Left, map.PixelOf(Source(0)).x(), map.PixelOf(Source(0)).y());
    EXPECT_FALSE(Source(2).relationMark || Source(3).relationMark);
}

// The active shots of the hovered line follow a kill on the map.
TEST_F(MapControllerTest, ActiveShotsFollowAKill) {
    const QPoint at = map.PixelOf(Source(1));
    EXPECT_EQ(Map::FindPointInfo(map, at.x(), at.y()).panel[0][Map::PointInfo::ActiveCount], "5");
    ASSERT_TRUE(map.KillPoint(map.PixelOf(Source(4)).x(), map.PixelOf(Source(4)).y()));
    EXPECT_EQ(Map::FindPointInfo(map, at.x(), at.y()).panel[0][Map::PointInfo::ActiveCount], "4");
}

TEST_F(MapControllerTest, ColourRulePrecedence) {
    parms.Use_Index_Colours = true;
    parms.Index_Colour[0] = 0x00FFFF;  // index 1
    SetButton(&Map::MapButtons::relational);
    // Receiver 1 of line 1 was recorded by shot 2.
    struct Case {
        bool selected, related;
        const char* code;
        QRgb expected;
    } cases[] = {
        {true, true, "KL", qRgb(128, 128, 128)},   // selected first
        {false, true, "KL", qRgb(255, 255, 255)},  // then related
        {false, false, "KL", qRgb(255, 0, 128)},   // then killed
        {false, false, "P1", qRgb(255, 255, 0)},   // then the index colour
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << c.related << c.code);
        Source(2).selected = c.selected;
        Source(2).pointCode = c.code;
        Unpick();
        if (c.related) map.MouseDown(MouseButton::Left, map.PixelOf(Receiver(0, 1)).x(), map.PixelOf(Receiver(0, 1)).y());
        map.Redraw();
        EXPECT_EQ(PixelAt(Source(2)), c.expected);
    }
    // An index outside 1 to 100 falls to the file colour.
    Source(2).pointCode = "P1";
    Source(2).pointIndex = 0;
    Unpick();
    map.Redraw();
    EXPECT_EQ(PixelAt(Source(2)), qRgb(255, 0, 0));
}

TEST_F(MapControllerTest, EditPointMovesToTheReleasePixel) {
    map.SetTool(Map::Tool::EditPoint);
    auto& r = Receiver(1, 6);
    map.MouseDown(MouseButton::Left, map.PixelOf(r).x(), map.PixelOf(r).y());
    map.MouseMove(map.PixelOf(r).x() + 30, map.PixelOf(r).y() - 20);
    const int x = map.PixelOf(r).x() + 40, y = map.PixelOf(r).y() - 25;
    const double wx = map.View().PixelToWorldX(x), wy = map.View().PixelToWorldY(y);
    map.MouseUp(MouseButton::Left, x, y);
    EXPECT_DOUBLE_EQ(r.easting, wx);
    EXPECT_DOUBLE_EQ(r.northing, wy);
    EXPECT_EQ(map.CurrentTool(), Map::Tool::None);  // one press, one move
    EXPECT_TRUE(map.HasUnsavedEdits());
}

TEST_F(MapControllerTest, KillAndUnkillAreEditsToWrite) {
    auto& p = Receiver(0, 7);
    const int x = map.PixelOf(p).x(), y = map.PixelOf(p).y();
    EXPECT_FALSE(map.UnkillPoint(x, y));  // never killed: nothing
    EXPECT_FALSE(map.HasUnsavedEdits());
    ASSERT_TRUE(map.KillPoint(x, y));
    ASSERT_TRUE(map.KillPoint(x, y));
    EXPECT_EQ(p.pointCode, "KL");
    map.ForgetEdits();  // as if the kill had been saved
    ASSERT_TRUE(map.UnkillPoint(x, y));
    EXPECT_EQ(p.pointCode, "P1");  // the first code, after two kills
    EXPECT_TRUE(map.HasUnsavedEdits());

    // A file that leaves the survey (reloaded elsewhere) takes its edits with it.
    Map::SurveyFiles without = survey.files;
    without.receivers.clear();
    map.SetFiles(without);
    EXPECT_FALSE(map.HasUnsavedEdits());
    map.SetFiles(survey.files);
    map.Redraw();
    ASSERT_TRUE(map.KillPoint(x, y));

    // A file that cannot be written stays edited.
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("plain"), "x");
    survey.files.receivers[0]->fullPath = dir.File("plain") + "/r.sps";
    std::vector<std::string> errors;
    EXPECT_FALSE(map.SaveEditedFiles(errors));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(map.HasUnsavedEdits());
}

// Two receivers of a line killed, then an earlier record of the line deleted (as the database
// window does): each point moves into its neighbour's place in memory and still gets its own code
// back. A code edited since the kill is not overwritten.
TEST_F(MapControllerTest, UnkillRestoresTheCodeOfThePointItKilledWhereverItLies) {
    Receiver(0, 7).pointCode = "A7";
    Receiver(0, 8).pointCode = "A8";
    const auto kill = [&](const Domain::SPS::point_struct& p) { return map.KillPoint(map.PixelOf(p).x(), map.PixelOf(p).y()); };
    const auto unkill = [&](const Domain::SPS::point_struct& p) { return map.UnkillPoint(map.PixelOf(p).x(), map.PixelOf(p).y()); };
    ASSERT_TRUE(kill(Receiver(0, 7)));
    ASSERT_TRUE(kill(Receiver(0, 8)));
    auto& points = survey.files.receivers[0]->lines[0].points;
    points.erase(points.begin() + 2);
    map.SetFiles(survey.files);
    map.Redraw();
    ASSERT_TRUE(unkill(Receiver(0, 7)));  // the old 8th point, now where the 7th was
    EXPECT_EQ(Receiver(0, 7).pointCode, "A8");
    ASSERT_TRUE(unkill(Receiver(0, 6)));
    EXPECT_EQ(Receiver(0, 6).pointCode, "A7");

    ASSERT_TRUE(kill(Receiver(0, 6)));
    Receiver(0, 6).pointCode = "B7";
    EXPECT_FALSE(unkill(Receiver(0, 6)));
    EXPECT_EQ(Receiver(0, 6).pointCode, "B7");
    ASSERT_TRUE(kill(Receiver(0, 6)));
    ASSERT_TRUE(unkill(Receiver(0, 6)));
    EXPECT_EQ(Receiver(0, 6).pointCode, "B7");
}

TEST_F(MapControllerTest, RectangleSelectionIsStrictlyInside) {
    map.SetTool(Map::Tool::SelectPoints);
    const auto& a = Source(1);
    const auto& b = Source(3);
    map.MouseDown(MouseButton::Left, map.PixelOf(a).x(), map.PixelOf(a).y() - 5);  // on Source(1)'s column: not inside
    map.MouseMove(map.PixelOf(b).x() + 1, map.PixelOf(b).y() + 5);
    map.MouseUp(MouseButton::Left, map.PixelOf(b).x() + 1, map.PixelOf(b).y() + 5);
    EXPECT_FALSE(Source(1).selected);
    EXPECT_TRUE(Source(2).selected);
    EXPECT_TRUE(Source(3).selected);
    map.SetSelecting(false);
    EXPECT_FALSE(Source(2).selected);
}

TEST_F(MapControllerTest, SelectsPointsInsideAClickedShapefilePolygon) {
    TestSupport::TempDir dir;
    MapTest::Shape square;
    MapTest::AddSquare(square, 50, -50, 200, true);  // around sources 1 and 2 (x 100, 200)
    MapTest::WriteShapefile(dir.File("zone.shp"), SHPT_POLYGON, {square});
    ASSERT_TRUE(map.ReconcileGraphics({file_data_struct{.FileName = dir.File("zone.shp"), .Colour = 0xFF}}, {}, "").empty());
    ASSERT_EQ(map.Graphics().Count(), 1u);
    map.Redraw();
    map.SetSelectionMode(Map::SelectionMode::ExternalGraphics);
    map.SetSelecting(true);
    // A click just outside the zone's west edge picks the zone.
    map.MouseDown(MouseButton::Left, map.View().PixelX(45), map.View().PixelY(0));
    map.MouseUp(MouseButton::Left, map.View().PixelX(45), map.View().PixelY(0));
    EXPECT_FALSE(Source(0).selected);
    EXPECT_TRUE(Source(1).selected);
    EXPECT_TRUE(Source(2).selected);
    EXPECT_FALSE(Source(3).selected);
    EXPECT_FALSE(Receiver(0, 1).selected);  // y 1000 is outside
}

TEST_F(MapControllerTest, TidalReductionSkipsTheNoValueMarker) {
    auto& line = survey.files.receivers[0]->lines[0];
    line.points[0].attributes[4] = 12.0;
    line.points[0].attributes[5] = 1.5;
    line.points[1].attributes[4] = 12.0;
    line.points[1].attributes[5] = NO_VALUE;
    SetButton(&Map::MapButtons::tidalReduction);
    EXPECT_DOUBLE_EQ(map.Drawer().AttributeValue(line, 0, 4), 10.5);
    EXPECT_DOUBLE_EQ(map.Drawer().AttributeValue(line, 1, 4), 12.0);
}

TEST_F(MapControllerTest, KeyCountsAreClampedToTheTable) {
    parms.Num_Colour_Keys[3] = 57;
    parms.Num_Colour_Keys[4] = -3;
    EXPECT_EQ(map.Drawer().KeyCount(3), 20);
    EXPECT_EQ(map.Drawer().KeyCount(4), 0);
    EXPECT_EQ(map.Drawer().KeyCount(99), 0);
    // An arrow interval of 0 draws without dividing by it.
    parms.Current.ArrowInterval = 0;
    SetButton(&Map::MapButtons::absCurrent);
    Source(0).EditCurrent().has_data = true;
    map.Redraw();
}

// Markers on one pixel are stamped once only while nothing else is drawn between them: the last of
// three shots on one spot covers the current arrow drawn from the one before it.
TEST_F(MapControllerTest, AMarkerOnTheSpotOfTheLastCoversWhatWasDrawnBetween) {
    struct Currents : Map::ILineDataLoader {
        void LoadCompareValues(Domain::SPS::TLineData&, int) override {}
        void LoadCurrents(Domain::SPS::TLineData& line) override {
            auto& c = line.points[1].EditCurrent();
            c.has_data = true;
            c.a_spd = 10.0;
            c.a_dir = PI / 2;  // east, along the plus's right arm
        }
    } currents;
    MapTest::Survey stacked;
    auto& line = MapTest::Survey::AddLine(stacked.AddFile(Map::CAT_SOURCE, 0x0000FF), 100);
    for (int i = 0; i < 3; ++i) MapTest::Survey::AddPoint(line, i, 500, 500);
    MapTest::Survey::AddPoint(line, 3, 0, 0);
    MapTest::Survey::AddPoint(line, 4, 1000, 1000);
    parms.Abs_Current_Colour = 0x00FF00;
    parms.Current.ArrowInterval = 1;
    map.SetFiles(stacked.files);
    map.SetLineLoader(&currents);
    SetButton(&Map::MapButtons::absCurrent);
    map.Redraw();
    const auto& shot = line.points[2];
    ASSERT_EQ(map.PixelOf(shot), map.PixelOf(line.points[1]));
    ASSERT_EQ(PixelAt(shot, 5), qRgb(0, 255, 0));  // the arrow beyond the marker
    for (int dx : {0, 1, 2}) EXPECT_EQ(PixelAt(shot, dx), qRgb(255, 0, 0)) << dx;
}

TEST_F(MapControllerTest, AutoRange) {
    auto& line = survey.files.receivers[0]->lines[0];
    for (auto& p : line.points) p.attributes[0] = NO_VALUE;
    for (auto& l : survey.files.receivers[0]->lines)
        for (auto& p : l.points) p.attributes[0] = NO_VALUE;
    line.points[0].attributes[0] = 1.2;
    line.points[1].attributes[0] = 9.7;
    line.points[2].attributes[0] = 500;
    line.points[2].pointCode = "KL";  // killed: out of the range
    const std::array<bool, 4> cats{false, true, false, false};
    Map::KeyRange r = Map::RoundRange(Map::FindAttributeRange(survey.files, cats, 0, {"KL"}, {}, nullptr));
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.min, 1);
    EXPECT_EQ(r.max, 10);
    line.points[1].attributes[0] = 4.7;
    r = Map::RoundRange(Map::FindAttributeRange(survey.files, cats, 0, {"KL"}, {}, nullptr));
    EXPECT_EQ(r.min, 1.2);
    EXPECT_EQ(r.max, 4.7);
    EXPECT_FALSE(Map::FindAttributeRange(survey.files, {false, false, false, false}, 0, {}, {}, nullptr).found);

    std::array<colour_key_value_struct, NUM_COLOUR_KEY_ENTRIES> keys{};
    EXPECT_FALSE(Map::InterpolateKeyValues(keys, 10, 0, 5, 1, 10));
    EXPECT_FALSE(Map::InterpolateKeyValues(keys, 10, 5, 11, 1, 10));
    EXPECT_FALSE(Map::InterpolateKeyValues(keys, 10, 6, 6, 1, 10));
    ASSERT_TRUE(Map::InterpolateKeyValues(keys, 10, 1, 10, 1, 10));
    EXPECT_DOUBLE_EQ(keys[4].Value, 5);
}

TEST_F(MapControllerTest, PrintingRestoresTheScreenView) {
    map.ZoomStep(-20);
    const Map::MapView before = map.View();
    const QPoint probe = map.PixelOf(Source(2));
    TestSupport::TempDir dir;
    QPdfWriter pdf(QString::fromStdString(dir.File("map.pdf")));
    pdf.setResolution(600);
    pdf.setPageSize(QPageSize(QSizeF(8.0, 11.0), QPageSize::Inch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    ASSERT_EQ(pdf.width(), 4800);
    ASSERT_EQ(pdf.height(), 6600);
    EXPECT_TRUE(Map::PrintMap(pdf, map, "Survey"));
    EXPECT_FALSE(map.Printing());
    EXPECT_EQ(map.View().ScaleX, before.ScaleX);
    EXPECT_EQ(map.View().OriginX, before.OriginX);
    EXPECT_EQ(map.View().DrawHeight, before.DrawHeight);
    EXPECT_EQ(map.View().MinX, before.MinX);
    EXPECT_EQ(map.PixelOf(Source(2)), probe);  // the screen positions are kept
    EXPECT_GT(std::filesystem::file_size(dir.File("map.pdf")), 1000u);

    // A page that cannot be written leaves the screen view as it was too.
    TestSupport::WriteFileBytes(dir.File("plain"), "x");
    QPdfWriter bad(QString::fromStdString(dir.File("plain") + "/map.pdf"));
    EXPECT_FALSE(Map::PrintMap(bad, map, "Survey"));
    EXPECT_FALSE(map.Printing());
    EXPECT_EQ(map.View().ScaleX, before.ScaleX);
    EXPECT_EQ(map.View().OriginY, before.OriginY);
}

TEST_F(MapControllerTest, CompareNeedsTwoLines) {
    parms.Map_Compare_Series[0] = true;
    TestSupport::TempDir dir;
    Source(1).selected = true;
    Map::CompareOutcome one = Map::RunMapCompare(map, dir.Path().string());
    EXPECT_TRUE(one.failed);
    EXPECT_NE(one.message.find("at least two lines"), std::string::npos);

    const std::string csv = dir.File("c.csv");
    ASSERT_TRUE(Map::WriteCompareCsv(csv, {"Radial", "Inline"}, {{"1.00", "2.00", "1", "P1"}}, {{NO_VALUE, 3.0}}));
    EXPECT_EQ(TestSupport::ReadFileBytes(csv), "Line,Point,Index,Code,Radial,Inline\r\n1.00,2.00,1,P1,,3.00\r\n");
    // A code or series name with a comma or quote stays one field.
    ASSERT_TRUE(Map::WriteCompareCsv(csv, {"x,y=\"z"}, {{"1.00", "2.00", "1", "\","}}, {{3.0}}));
    if (const auto rows = TestSupport::ReadCsvWithPython(csv)) {
        EXPECT_EQ(*rows, (TestSupport::CsvRows{{"Line", "Point", "Index", "Code", "x,y=\"z"}, {"1.00", "2.00", "1", "\",", "3.00"}}));
    }
    // A folder that is not there: the file in full and the system's reason.
    const std::string nowhere = dir.File("gone/c.csv");
    std::string why;
    EXPECT_FALSE(Map::WriteCompareCsv(nowhere, {"Radial"}, {{"1.00", "2.00", "1", "P1"}}, {{3.0}}, &why));
    EXPECT_EQ(why, "cannot write " + nowhere + ": " + std::strerror(ENOENT));
}

}  // namespace
