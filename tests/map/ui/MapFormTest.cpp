/*
 * Drives the map window on the demo survey and checks what it draws, prints, shows and asks. Each
 * fixture test reloads the survey into the shared project state, opens a new form and reads the
 * controller's files and view to learn which pixel a point should occupy. Clicks and drags then go
 * to the image widget or a named button, and the result is read back from image pixels, labels,
 * recorded questions or a rendered PDF page. Because the project state outlives a test, settings a
 * test changes in it are put back, and kills are forgotten before the form goes away.
 */
#include "map/ui/MapForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>

#include "domain/SPSFileData.h"
#include "gui/canvas/Canvas.h"
#include "domain/SPSLineData.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "map/PointInfo.h"
#include "map/ui/MapImage.h"
#include "project/OpenProjectState.h"
#include "project/ProjectSession.h"
#include "project/SPSStoreLoader.h"
#include "project/VelmorProjectFile.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Collects errors and warnings in one list in place of dialogs and answers each yes/no question
// with no, so a load never waits for a user.
class QuietHost : public App::IProjectHost {
public:
    bool Progress(std::int64_t, std::int64_t) override { return true; }
    void ShowError(const std::string& m) override { errors.push_back(m); }
    void ShowWarning(const std::string& m) override { errors.push_back(m); }
    bool AskYesNo(const std::string&) override { return false; }
    void SetStatus(const std::string&) override {}
    void SetProgressTotal(std::int64_t) override {}
    std::vector<std::string> errors;
};

// The demo survey loaded into the open project's store, as the main window loads it, as it is on
// disk: a read keeps the files it holds unchanged, points an earlier test killed among them.
bool LoadDemo() {
    const fs::path prj = fs::path(VELMOR_FIXTURES_DIR) / ".." / ".." / "examples" / "demo" / "Demo.prj";
    App::OpenProjectState& state = App::ProjectState();
    proj_parms_struct parms;
    if (!VelmorProjectFile(prj.string()).Load(parms)) return false;
    state.ProjParms = parms;
    // Canonical resolves the ".." steps and throws for a path that does not exist; here the
    // project file has already been read, so it is there.
    state.ProjectFilePath = fs::canonical(prj).string();
    state.NumSFiles = static_cast<std::int32_t>(parms.S_Files.size());
    state.NumRFiles = static_cast<std::int32_t>(parms.R_Files.size());
    state.NumXFiles = static_cast<std::int32_t>(parms.X_Files.size());
    state.NumAFiles = static_cast<std::int32_t>(parms.A_Files.size());
    // The state is shared by the tests of one run, so the slots are allocated by the first load
    // and found in place by later ones.
    if (!state.SFileData.IsAllocated()) state.AllocateSlots();
    QuietHost host;
    App::ProjectSession(state, host, std::string()).ClearStore();
    // A load that reports success but leaves the first count at zero is a failure too, since the
    // tests index straight into the first source and receiver files.
    return App::SPSStoreLoader(state, host).LoadDatabase() && state.LoadedFileCount[0] > 0;
}

class MapFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running, so no test meets a null
        // form.
        if (!LoadDemo()) GTEST_SKIP() << "the demo survey could not be loaded";
        form = std::make_unique<TMap>();
        form->resize(1109, 814);
        form->ShowSurvey();
        // Events queued so far are handled before the redraw, so the pixel positions the tests ask
        // for belong to the settled layout.
        QApplication::processEvents();
        form->RedrawMap();
    }
    std::unique_ptr<TMap> form;
};

TEST_F(MapFormTest, DemoSurveyDrawsInLayerOrder) {
    Map::MapController& map = form->Controller();
    ASSERT_FALSE(map.Files().sources.empty());
    ASSERT_FALSE(map.Files().receivers.empty());
    const QImage& image = map.Image();
    ASSERT_FALSE(image.isNull());
    // Sources are drawn over receivers: a source's centre pixel has its file's colour (red).
    const auto& shot = map.Files().sources[0]->lines[0].points[0];
    ASSERT_TRUE(shot.drawn);
    // PixelOf gives positions in the controller's image, so they index it directly; only mouse
    // events on the widget need shifting.
    EXPECT_EQ(image.pixel(map.PixelOf(shot)), qRgb(255, 0, 0));
    // A receiver away from any source shows its green ring around an empty centre.
    int checked = 0;
    for (const auto& line : map.Files().receivers[0]->lines) {
        for (const auto& r : line.points) {
            const QPoint at = map.PixelOf(r);
            // A shot drawn over a receiver could hide its ring, so a receiver is passed over when
            // a shot lies less than 8 pixels away on both axes. A shot 7 pixels across and 7 down
            // counts as near; one 8 across and 0 down does not.
            bool nearShot = false;
            for (const auto& sl : map.Files().sources[0]->lines)
                for (const auto& s : sl.points) {
                    const QPoint shotAt = map.PixelOf(s);
                    nearShot = nearShot || (std::abs(shotAt.x() - at.x()) < 8 && std::abs(shotAt.y() - at.y()) < 8);
                }
            if (nearShot || !r.drawn) continue;
            bool ring = false;
            // The 7 by 7 pixels around the receiver are searched, so the test does not depend on
            // the ring's exact radius; one pure green pixel is enough.
            for (int dx = -3; dx <= 3; ++dx)
                for (int dy = -3; dy <= 3; ++dy) ring = ring || image.pixel(at + QPoint(dx, dy)) == qRgb(0, 255, 0);
            EXPECT_TRUE(ring);
            ++checked;
            break;
        }
        // The inner break leaves one line and this one leaves the search, so a single receiver is
        // judged.
        if (checked) break;
    }
    // Without this, a survey whose receivers all lie near shots would pass with nothing checked.
    EXPECT_EQ(checked, 1);

    // What a user sees, kept for a look.
    const fs::path png = fs::path(VELMOR_BINARY_DIR) / "map_demo.png";
    EXPECT_TRUE(form->grab().save(QString::fromStdString(png.string())));

    // The sources button up: the shot's pixel is no longer red.
    form->Button("PlotSBtn")->click();
    EXPECT_NE(map.Image().pixel(map.PixelOf(shot)), qRgb(255, 0, 0));
}

TEST_F(MapFormTest, RelationalPickFillsThePanel) {
    Map::MapController& map = form->Controller();
    form->Button("RelationalBtn")->click();
    const auto& shot = map.Files().sources[0]->lines[1].points[10];
    auto* image = form->findChild<TMapImage*>("Image");
    // PixelOf counts in the controller's image, which starts one view width and height before the
    // widget's corner. With an 800 by 600 view, image pixel (1000, 700) is clicked at widget
    // position (200, 100).
    const QPoint at = map.PixelOf(shot) - QPoint(map.View().ViewWidth, map.View().ViewHeight);
    QTest::mouseClick(image, Qt::LeftButton, {}, at);
    EXPECT_TRUE(map.Relation().shotPicked);
    EXPECT_GT(map.Relation().relatedReceiverCount, 0);
    auto* panel = form->findChild<QWidget*>("RelationPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    bool count = false;
    // The label is found by its text alone, so it may be any one in the panel that shows the
    // count.
    for (QLabel* l : panel->findChildren<QLabel*>())
        count = count || l->text() == QString::number(map.Relation().relatedReceiverCount);
    EXPECT_TRUE(count);
    EXPECT_TRUE(form->grab().save(QString::fromStdString((fs::path(VELMOR_BINARY_DIR) / "map_relational.png").string())));
}

TEST_F(MapFormTest, ListedBackgroundGraphicsAreReadAndWidenTheMap) {
    TestSupport::TempDir dir;
    // DXF is made of pairs of lines, a group code and its value: 10 and 20 hold the start of the
    // LINE, 11 and 21 its end. This one runs level from x 440000 to 452000 at y 6199000.
    TestSupport::WriteFileBytes(dir.File("coast.dxf"),
                                "0\nLINE\n10\n440000\n20\n6199000\n11\n452000\n21\n6199000\n0\nEOF\n");
    auto& listed = App::ProjectState().ProjParms.Graphics_Files;
    const auto saved = listed;
    file_data_struct entry;
    entry.FileName = dir.File("coast.dxf");
    // The lowest byte is red and the highest blue, so 0x00FFFF is red 255, green 255, blue 0: the
    // yellow looked for below.
    entry.Colour = 0x00FFFF;
    entry.Visible = true;
    listed = {entry};
    form->ShowSurvey();
    // Put back straight after the survey has been shown and before the first assertion, so a
    // failure cannot leave the entry in the shared project state.
    listed = saved;
    Map::MapController& map = form->Controller();
    ASSERT_EQ(map.Graphics().Count(), 1u);
    // The lower bounds are exactly the line's left end and height, which shows that the graphics,
    // not only the survey, set the extent.
    EXPECT_EQ(map.View().MinX, 440000);
    EXPECT_EQ(map.View().MinY, 6199000);
    // Drawn in its colour under the survey.
    const int y = map.View().PixelY(6199000);
    // x 446000 is the middle of the line, well away from its ends.
    EXPECT_EQ(map.Image().pixel(map.View().PixelX(446000), y), qRgb(255, 255, 0));
}

// The page of a map printed to PDF, as pdftoppm renders it at 100 dpi; null when it cannot.
QImage PrintedPage(TMap& form, const std::string& pdf) {
    if (!form.PrintToPdf(pdf, "Demo")) return {};
    // With -singlefile, pdftoppm writes one page and adds ".png" to this name itself, so the
    // suffix is left off here and appended when the image is read.
    const std::string png = pdf + "-page";
    const std::string command = "pdftoppm -r 100 -png -singlefile '" + pdf + "' '" + png + "' 2>/dev/null";
    if (TestSupport::RunCommand(command).exitCode != 0) return {};
    return QImage(QString::fromStdString(png + ".png"));
}

// The box of the strongly coloured pixels (the survey's red and green), and the near-black pixels in it.
struct Ink {
    // Starts as a null rectangle; uniting that with a pixel's rectangle gives the pixel's own, so
    // no first-pixel case is needed.
    QRect box;
    int dark = 0;
};
Ink SurveyInk(const QImage& page) {
    Ink ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Saturation sets colour apart from paper and text: white, grey and black have
            // saturation 0, while pure red has saturation and value 255. The value limit drops
            // very dark tints.
            if (c.hsvSaturation() > 150 && c.value() > 100) ink.box |= QRect(x, y, 1, 1);
        }
    // The outer 3 pixels of the box are left out. With no coloured pixel the box is null, its
    // bottom at -1, so the loop does not run and dark stays 0.
    for (int y = ink.box.top() + 3; y < ink.box.bottom() - 3; ++y)
        for (int x = ink.box.left() + 3; x < ink.box.right() - 3; ++x) ink.dark += page.pixelColor(x, y).value() < 60;
    return ink;
}

TEST_F(MapFormTest, PrintedPageFitsTheSurveyInScreenColoursThatShowOnWhite) {
    TestSupport::TempDir dir;
    const QImage page = PrintedPage(*form, dir.File("map.pdf"));
    // Null also covers a failed print, so this skips for either cause. Once one page has rendered,
    // the later one must as well and is asserted.
    if (page.isNull()) GTEST_SKIP() << "pdftoppm is not there";
    page.save(QString::fromStdString((fs::path(VELMOR_BINARY_DIR) / "map_printed.png").string()));
    // The window is wider than tall: so is the page, and the survey fills it in one direction.
    EXPECT_GT(page.width(), page.height());
    const Ink plain = SurveyInk(page);
    // The survey keeps its proportions, so only one direction can be full: the larger of the two
    // shares is tested. A box 900 wide on a page of 1100 gives 0.82 and passes whatever its
    // height.
    EXPECT_GT(std::max(plain.box.width() / double(page.width()), plain.box.height() / double(page.height())), 0.6)
        << plain.box.x() << "," << plain.box.y() << " " << plain.box.width() << "x" << plain.box.height();
    // Centred: as much room left as right, give or take the key panel and the labels.
    const int left = plain.box.left(), right = page.width() - plain.box.right();
    // Right is the margin beyond the box, not its edge. On a page 1100 pixels wide the two margins
    // may differ by up to 274.
    EXPECT_LT(std::abs(left - right), page.width() / 4) << left << " " << right;

    // Related receivers are white on the screen: on paper they must still show (dark).
    Map::MapController& map = form->Controller();
    form->Button("RelationalBtn")->click();
    const auto& shot = map.Files().sources[0]->lines[1].points[10];
    auto* image = form->findChild<TMapImage*>("Image");
    QTest::mouseClick(image, Qt::LeftButton, {}, map.PixelOf(shot) - QPoint(map.View().ViewWidth, map.View().ViewHeight));
    ASSERT_GT(map.Relation().relatedReceiverCount, 0);
    const QImage related = PrintedPage(*form, dir.File("related.pdf"));
    ASSERT_FALSE(related.isNull());
    related.save(QString::fromStdString((fs::path(VELMOR_BINARY_DIR) / "map_printed_related.png").string()));
    // The first page is the baseline for black text and lines. With 50 related receivers the
    // second must have more than 50 extra dark pixels, over one for each receiver; white symbols
    // left white would add none.
    EXPECT_GT(SurveyInk(related).dark, plain.dark + map.Relation().relatedReceiverCount);
}

TEST(ColourOnWhite, LightColoursDarkenOthersStay) {
    // Values are blue, green, red from the high byte down. Light grey 0xE0E0E0 turns fully black
    // like white, while mid grey and full red or green are dark enough to pass unchanged.
    const struct {
        Gui::Colour in, out;
    } cases[] = {{0xFFFFFF, 0x000000}, {0xE0E0E0, 0x000000}, {0x0000FF, 0x0000FF}, {0x00FF00, 0x00FF00},
                 {0x808080, 0x808080}, {0x000000, 0x000000}};
    for (const auto& c : cases) EXPECT_EQ(Gui::ColourOnWhite(c.in), c.out) << std::hex << c.in;
    // Yellow keeps its hue but darkens.
    const Gui::Colour yellow = Gui::ColourOnWhite(0x00FFFF);
    // Equal red and green with no blue is still yellow; the limit of 160 asks for a clear drop
    // from 255.
    EXPECT_EQ(Gui::BlueOf(yellow), 0);
    EXPECT_EQ(Gui::RedOf(yellow), Gui::GreenOf(yellow));
    EXPECT_LT(Gui::RedOf(yellow), 160);
}

TEST_F(MapFormTest, InfoPanelShowsWhatTheHintNames) {
    Map::MapController& map = form->Controller();
    auto& selected = App::ProjectState().ProjParms.Map_Info_Selected;
    const auto saved = selected;
    selected.fill(false);
    selected[0] = selected[3] = true;  // Code, Easting
    auto& killedCodes = App::ProjectState().ProjParms.Killed_Codes;
    const auto savedKilled = killedCodes;
    // A single kill code makes the outcome of KillPoint certain: the points below must then carry
    // "KL".
    killedCodes = {"KL"};
    // SetUp has already shown the survey with the project's own selection, so it is shown again
    // under the one set here.
    form->ShowSurvey();
    const auto& line = map.Files().sources[0]->lines[1];
    const auto& shot = line.points[10];
    // Two of the line's shots killed on the map: the panel counts the others as active.
    for (std::size_t k : {2u, 5u}) ASSERT_TRUE(map.KillPoint(map.PixelOf(line.points[k]).x(), map.PixelOf(line.points[k]).y()));
    // The line is a reference into the controller's files, so the kills made through the
    // controller can be seen in it.
    ASSERT_EQ(line.points[2].pointCode, "KL");
    ASSERT_EQ(line.points[5].pointCode, "KL");
    auto* image = form->findChild<TMapImage*>("Image");
    QTest::mouseMove(image, map.PixelOf(shot) - QPoint(map.View().ViewWidth, map.View().ViewHeight));
    // A missing label gives "(none)" instead of a null access. That is also why the receiver count
    // below, whose value is not known here, need only differ from "(none)".
    auto text = [&](const char* name) {
        auto* l = form->findChild<QLabel*>(name);
        return l ? l->text().toStdString() : std::string("(none)");
    };
    char id[32];
    std::snprintf(id, sizeof id, "%.2f", shot.pointNumber);
    EXPECT_EQ(text("SID"), id);
    EXPECT_EQ(text("NumS"), std::to_string(line.RecordCount()));
    // The total keeps killed shots and the active count drops them: a line of 40 with two killed
    // shows 40 and 38.
    EXPECT_EQ(text("NumActiveS"), std::to_string(line.RecordCount() - 2));
    EXPECT_EQ(text("SLine"), line.name);
    EXPECT_NE(text("NumActiveR"), "(none)");
    bool captions = false;
    for (QLabel* l : form->findChildren<QLabel*>()) captions = captions || l->text() == "Num Active Rx:";
    EXPECT_TRUE(captions);
    // The hint names the same station and the same attribute values as the panel.
    const Map::PointInfo info = Map::FindPointInfo(map, map.PixelOf(shot).x(), map.PixelOf(shot).y());
    EXPECT_NE(info.hint.find(std::string("ID: ") + id), std::string::npos) << info.hint;
    // Values hold just the chosen attributes in order, so Easting, number 3 in the selection, is
    // the second value here.
    EXPECT_NE(info.hint.find("E: " + info.values[0][1]), std::string::npos) << info.hint;
    EXPECT_NE(info.hint.find("Code: " + info.values[0][0]), std::string::npos) << info.hint;
    EXPECT_EQ(info.panel[0][Map::PointInfo::StationID], id);
    EXPECT_EQ(text("SID"), info.panel[0][Map::PointInfo::StationID]);
    EXPECT_EQ(info.panel[0][Map::PointInfo::ActiveCount], std::to_string(line.RecordCount() - 2));
    // Setting this variable to a folder keeps a picture of the panel there; the test's outcome
    // does not depend on it.
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
        form->grab().save(QString::fromStdString((fs::path(keep) / "map-info-panel.png").string()));
    selected = saved;
    killedCodes = savedKilled;
    // The two kills would otherwise still count as unsaved edits when the form goes away.
    map.ForgetEdits();
}

TEST_F(MapFormTest, ClosingWithUnsavedEditsAsks) {
    Map::MapController& map = form->Controller();
    // Answers the form's questions from a queue and records them, so close() returns without a
    // user.
    Gui::ScopedModalRecorder recorder;
    // Nothing edited: the window closes without a question.
    form->show();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(recorder.Asked().empty());
    form->show();
    const auto& r = map.Files().receivers[0]->lines[0].points[0];
    ASSERT_TRUE(map.KillPoint(map.PixelOf(r).x(), map.PixelOf(r).y()));
    // The answer must be queued before close(), because the question is asked inside that call.
    recorder.QueueResult(Gui::IDCANCEL);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(recorder.Asked().size(), 1u);
    EXPECT_NE(recorder.Last().Text.find("One or more points have been edited"), std::string::npos);
    recorder.QueueResult(Gui::IDNO);
    EXPECT_TRUE(form->close());
    // The record adds up over the whole test: one question after Cancel, two after No, three after
    // the second Cancel.
    EXPECT_EQ(recorder.Asked().size(), 2u);
    EXPECT_TRUE(map.HasUnsavedEdits());  // No keeps the edits and asks again next time
    form->show();
    recorder.QueueResult(Gui::IDCANCEL);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(recorder.Asked().size(), 3u);
    map.ForgetEdits();
}

TEST_F(MapFormTest, RightClickOnAShotOffersTheKillButARightDragOnlyMeasures) {
    Map::MapController& map = form->Controller();
    auto* image = form->findChild<TMapImage*>("Image");
    auto* popup = form->findChild<QMenu*>("PopupMenu");
    ASSERT_NE(image, nullptr);
    ASSERT_NE(popup, nullptr);
    const auto& shot = map.Files().sources[0]->lines[1].points[10];
    const QPoint at = map.PixelOf(shot) - QPoint(map.View().ViewWidth, map.View().ViewHeight);
    QTest::mousePress(image, Qt::RightButton, {}, at);
    QTest::mouseMove(image, at + QPoint(40, 0));
    QTest::mouseRelease(image, Qt::RightButton, {}, at + QPoint(40, 0));
    EXPECT_FALSE(popup->isVisible());
    // A screen distance becomes a map distance by dividing by the pixels per unit: at a scale of
    // 0.05, 40 pixels read as 800.0.
    EXPECT_EQ(form->StatusPanel(4)->text(), "Dist: " + QString::number(40 / map.View().ScaleX, 'f', 1));

    QTest::mouseClick(image, Qt::RightButton, {}, at);
    ASSERT_TRUE(popup->isVisible());
    // The kill takes the first point under the cursor, whichever of the stacked ones that is.
    const Map::PointHit target = map.FindPointUnderCursor(map.PixelOf(shot).x(), map.PixelOf(shot).y());
    ASSERT_TRUE(target.IsSet());
    // The point must still be live, or finding "KL" after the action would prove nothing. The hit
    // is taken before the kill, and its pointer is read again afterwards.
    ASSERT_NE(target.point->pointCode, "KL");
    form->findChild<QAction*>("KillPoint")->trigger();
    // Triggering the action directly does not close the menu as a click on its entry would, so it
    // is hidden by hand.
    popup->hide();
    EXPECT_EQ(target.point->pointCode, "KL");
    EXPECT_TRUE(map.HasUnsavedEdits());
    map.ForgetEdits();
}

TEST_F(MapFormTest, MouseZoomWindowThroughTheWidget) {
    auto* image = form->findChild<TMapImage*>("Image");
    ASSERT_NE(image, nullptr);
    // The width in map units stands for the zoom: a smaller width means closer in.
    const double before = form->Controller().View().MaxX - form->Controller().View().MinX;
    form->Button("ZoomWindowBtn")->click();
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(image, QPoint(200, 180));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(200, 180));
    EXPECT_LT(form->Controller().View().MaxX - form->Controller().View().MinX, before);
    form->Button("ZoomExtentsBtn")->click();
    // The bounds are recomputed, so the tolerance is relative: for a map 12000 units wide, 0.012.
    EXPECT_NEAR(form->Controller().View().MaxX - form->Controller().View().MinX, before, 1e-6 * before);
}

}  // namespace
