// The map as the main window opens it: background graphics listed on Setup's Graphics page are
// read, drawn under the survey and counted in the extents, after an apply, a reopen of the map
// and a reopen of the project; a file that cannot be read is named once. The information panel
// follows the mouse over the zoomed and panned map.
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "gui/MessageBoxes.h"
#include "main/MainTestSupport.h"
#include "map/MapTestUtils.h"
#include "map/ui/MapForm.h"
#include "map/ui/MapImage.h"
#include "project/OpenProjectState.h"
#include "project/ui/SetupForm.h"
#include "shapefiles/ShapeFileReader.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct MapFixture : MainTest::MainFixture {
    std::unique_ptr<TSetup> setup = std::make_unique<TSetup>();
    std::unique_ptr<TMap> map = std::make_unique<TMap>();
    // With a reference database the demo keeps its CRS (UTM zone 31N); without, it has none.
    // crs: the project's CRS in place of the demo's own.
    explicit MapFixture(const std::string& reference = std::string(), int crs = 0) {
        SetupForm = setup.get();
        MapForm = map.get();
        main->WireOtherForms();
        if (reference.empty()) {
            DropDemoCRS();
        } else {
            fs::create_directories(fs::path(dir.File("Databases")) / "EPSG");
            fs::copy_file(reference, fs::path(dir.File("Databases")) / "EPSG" / "epsg.db");
        }
        if (crs != 0) {
            std::string text = TestSupport::ReadFileBytes(prj);
            const std::string demoCRS = "ProjectCRSCode=32631";
            text.replace(text.find(demoCRS), demoCRS.size(), "ProjectCRSCode=" + std::to_string(crs));
            TestSupport::WriteFileBytes(prj, text);
        }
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
    ASSERT_EQ(f.Map().Graphics().Count(), 0u);
    const double minX = f.Map().View().MinX, maxX = f.Map().View().MaxX;
    const double minY = f.Map().View().MinY, maxY = f.Map().View().MaxY;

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

    ASSERT_EQ(f.Map().Graphics().Count(), 3u);
    const Map::MapView& view = f.Map().View();
    EXPECT_LE(view.MinX, minX - 3000);
    EXPECT_LE(view.MinY, minY - 3000);
    EXPECT_GE(view.MaxX, maxX + 4000);
    EXPECT_GE(view.MaxY, maxY + 4000);
    // The square is filled in its line colour (white, as Setup adds it) and the shots still lie on top.
    const QImage& image = f.Map().Image();
    EXPECT_EQ(image.pixel(view.PixelX(minX - 2500), view.PixelY(minY - 2500)), qRgb(255, 255, 255));
    const auto& shot = f.Map().Files().sources[0]->lines[0].points[0];
    EXPECT_EQ(image.pixel(f.Map().PixelOf(shot)), qRgb(255, 0, 0));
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
    EXPECT_EQ(f.Map().Graphics().Count(), 3u);
    EXPECT_LE(f.Map().View().MinX, minX - 3000);
    EXPECT_EQ(named(), 1);

    // The project opened again from the File menu reads them anew from its saved list.
    ASSERT_TRUE(f.main->OpenRecentProject(f.prj));
    f.main->MapBtn->click();
    QApplication::processEvents();
    EXPECT_EQ(f.Map().Graphics().Count(), 3u);
    EXPECT_GE(f.Map().View().MaxX, maxX + 4000);
    EXPECT_EQ(named(), 2);
}

// After a zoom with the map's button and a drag of the pan tool, the mouse over a shot names that
// shot in the information panel: the points are found where the last drawing put them.
TEST(MainMap, InfoPanelNamesTheShotUnderTheMouseAfterAZoomAndAPan) {
    MapFixture f;
    f.main->MapBtn->click();
    QApplication::processEvents();
    ASSERT_TRUE(f.map->isVisible());
    Map::MapController& map = f.Map();
    auto* image = f.map->findChild<TMapImage*>("Image");
    ASSERT_NE(image, nullptr);
    const Map::MapView before = map.View();
    f.map->Button("ZoomInBtn")->click();
    f.map->Button("ZoomInBtn")->click();
    f.map->Button("PanBtn")->click();
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(image, QPoint(150, 260));
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(150, 260));
    f.map->Button("PanBtn")->click();
    ASSERT_EQ(map.CurrentTool(), Map::Tool::None);
    ASSERT_TRUE(map.View().Zoomed);

    // A shot on the visible area with no other shot within 2 pixels, far from where it was drawn
    // before: what an index left from that drawing would not find there.
    const QPoint corner(map.View().ViewWidth, map.View().ViewHeight);
    const Domain::SPS::TLineData* line = nullptr;
    const Domain::SPS::point_struct* shot = nullptr;
    QPoint at;
    const auto& lines = map.Files().sources[0]->lines;
    auto alone = [&](const Domain::SPS::point_struct& p) {
        for (const auto& l : lines)
            for (const auto& q : l.points) {
                const QPoint d = map.PixelOf(q) - map.PixelOf(p);
                if (&q != &p && std::abs(d.x()) < 3 && std::abs(d.y()) < 3) return false;
            }
        return true;
    };
    for (const auto& l : lines)
        for (const auto& p : l.points) {
            const QPoint w = map.PixelOf(p) - corner;
            const QPoint old(before.PixelX(p.easting) - before.ViewWidth, before.PixelY(p.northing) - before.ViewHeight);
            if (!shot && image->rect().adjusted(5, 5, -5, -5).contains(w) && (w - old).manhattanLength() > 20 && alone(p)) {
                line = &l;
                shot = &p;
                at = w;
            }
        }
    ASSERT_NE(shot, nullptr);
    QTest::mouseMove(image, at);
    char id[32];
    std::snprintf(id, sizeof id, "%.2f", shot->pointNumber);
    EXPECT_EQ(MainTest::Label(f.map->findChild<QLabel*>("SID")), id);
    EXPECT_EQ(MainTest::Label(f.map->findChild<QLabel*>("SLine")), line->name);
    EXPECT_EQ(MainTest::Label(f.map->findChild<QLabel*>("NumS")), std::to_string(line->RecordCount()));
    EXPECT_EQ(map.FindPointUnderCursor(at.x() + corner.x(), at.y() + corner.y()).point, shot);
}

// The world's country outlines in a UTM zone 31N project: the vertices the zone's projection
// cannot place (the poles' edge of Antarctica, and Asia and the Pacific, which its formulas would
// lay as huge bands beside the Atlantic side) are left out and counted in the status bar, and the
// rest is drawn, Europe with it.
TEST(MainMap, WorldOutlinesAreDrawnInAUTMProjectLessTheVerticesItCannotTake) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    MapFixture f(reference);
    ASSERT_EQ(App::ProjectState().ProjParms.ProjectCRSCode, 32631);
    f.main->MapBtn->click();
    QApplication::processEvents();
    ASSERT_TRUE(f.map->isVisible());

    const std::string world =
        (TestSupport::SharedDir() / "data/public/shapefile/naturalearth_lowres/naturalearth_lowres.shp").string();
    f.recorder.Queue(Gui::ModalAnswer{1, world, {}});
    f.setup->AddGraphicsBtn->click();
    f.setup->ApplyBtn->click();
    QApplication::processEvents();

    ASSERT_EQ(f.Map().Graphics().Count(), 1u);
    const App::GraphicsFile& file = f.Map().Graphics().File(0);
    EXPECT_TRUE(file.loaded) << file.GetErrorText();
    EXPECT_TRUE(f.Warnings().empty()) << f.Warnings()[0];
    EXPECT_GT(file.LeftOutVertices, 1000u);
    EXPECT_EQ(MainTest::Label(f.map->StatusPanel(3)),
              "naturalearth_lowres.shp: " + std::to_string(file.LeftOutVertices) +
                  " vertices left out, outside the area where EPSG:32631 is faithful");
    // Nothing lies more than a quarter turn from the zone's meridian: the drawing spans what the
    // zone can show, not 44,000 km.
    extents_struct e;
    ASSERT_TRUE(f.Map().Graphics().Extents(e));
    EXPECT_LT(e.MaxX - e.MinX, 25e6);
    EXPECT_LT(e.MaxY - e.MinY, 20.1e6);

    // Zoomed onto Europe, Paris (48.86 N, 2.35 E: E 452,000, N 5,411,000 in the zone) lies on land,
    // which Setup fills in the file's line colour (white); the Bay of Biscay is sea.
    const Map::MapView& view = f.Map().View();
    const QImage& image = f.Map().Image();
    EXPECT_EQ(image.pixel(view.PixelX(452000), view.PixelY(5411000)), qRgb(255, 255, 255));
    EXPECT_NE(image.pixel(view.PixelX(-150000), view.PixelY(5050000)), qRgb(255, 255, 255));
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
        f.map->grab().save(QString::fromStdString((fs::path(keep) / "map-world-europe.png").string()));
}

// A shapefile of one square from (x, y) with that ".prj" beside it.
std::string WriteSquareWithPrj(const TestSupport::TempDir& dir, const char* name, double x, double y, double side,
                               const fs::path& prj) {
    const std::string shp = (dir.Path() / name).string();
    MapTest::Shape square;
    MapTest::AddSquare(square, x, y, side, true);
    MapTest::WriteShapefile(shp, SHPT_POLYGON, {square});
    fs::copy_file(prj, fs::path(shp).replace_extension(".prj"));
    return shp;
}

// What a command of proj-bin answers for each line of input, its words; none when it cannot run
// (or does not end within a minute).
std::vector<std::vector<std::string>> RunProj(const TestSupport::TempDir& dir, const std::string& command,
                                              const std::string& input) {
    TestSupport::WriteFileBytes(dir.File("proj-in.txt"), input);
    const std::string line = command + " < '" + dir.File("proj-in.txt") + "' > '" + dir.File("proj-out.txt") + "' 2>/dev/null";
    std::vector<std::vector<std::string>> rows;
    if (TestSupport::RunCommand(line).exitCode != 0) return rows;
    std::istringstream out(TestSupport::ReadFileBytes(dir.File("proj-out.txt")));
    for (std::string text; std::getline(out, text);) {
        std::istringstream words(text);
        rows.emplace_back();
        for (std::string w; words >> w;) rows.back().push_back(w);
    }
    return rows;
}

double Number(const std::string& word) {
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    return end && *end == '\0' && end != word.c_str() ? v : NAN;
}

// What PROJ makes of a point given by longitude and latitude in degrees: its place (NaN where it
// has none), the largest and the smallest scale there (Tissot's a and b, from PROJ's places of
// points 1e-5 radians north, south, east and west, the point moved that far off a pole as PROJ's
// own factors do) and whether its own inverse brings the place back to the point within a metre.
// (proj -S would give the scales, but none at all after the first point it cannot give them for.)
struct ProjVerdict {
    double x = NAN, y = NAN, a = NAN, b = NAN;
    bool back = false;
};

std::vector<ProjVerdict> AskProj(const TestSupport::TempDir& dir, int code, const std::string& projText,
                                 const std::vector<std::pair<double, double>>& lonLat) {
    std::vector<ProjVerdict> verdicts(lonLat.size());
    // The ellipsoid, for the ground lengths of the steps.
    const auto json = RunProj(dir, "projinfo -q -o PROJJSON EPSG:" + std::to_string(code), "");
    double major = NAN, inverseFlattening = NAN;
    for (const auto& words : json) {
        if (words.size() != 2) continue;
        if (words[0] == "\"semi_major_axis\":") major = Number(words[1].substr(0, words[1].find(',')));
        if (words[0] == "\"inverse_flattening\":") inverseFlattening = Number(words[1].substr(0, words[1].find(',')));
    }
    EXPECT_TRUE(std::isfinite(major) && std::isfinite(inverseFlattening)) << "EPSG:" << code << "'s ellipsoid";
    const double e2 = (2 - 1 / inverseFlattening) / inverseFlattening;
    constexpr double kStep = 1e-5, kStepDeg = kStep * 180 / M_PI;
    char text[512];
    std::string input;
    for (const auto& [lon, lat] : lonLat) {
        const double at = std::clamp(lat, -90 + kStepDeg, 90 - kStepDeg);
        std::snprintf(text, sizeof text, "%.12f %.12f\n%.12f %.12f\n%.12f %.12f\n%.12f %.12f\n%.12f %.12f\n", lon, lat, lon,
                      at + kStepDeg, lon, at - kStepDeg, lon + kStepDeg, at, lon - kStepDeg, at);
        input += text;
    }
    const auto placed = RunProj(dir, "proj -f %.9f " + projText, input);
    EXPECT_EQ(placed.size(), 5 * lonLat.size());
    if (placed.size() != 5 * lonLat.size()) return verdicts;
    std::string grid;
    std::vector<std::size_t> finite;
    for (std::size_t i = 0; i < lonLat.size(); ++i) {
        double x[5], y[5];
        for (int j = 0; j < 5; ++j) {
            const auto& w = placed[5 * i + j];
            x[j] = w.size() == 2 ? Number(w[0]) : NAN;
            y[j] = w.size() == 2 ? Number(w[1]) : NAN;
        }
        if (!std::isfinite(x[0]) || !std::isfinite(y[0])) continue;
        ProjVerdict& v = verdicts[i];
        v.x = x[0];
        v.y = y[0];
        const double phi = std::clamp(lonLat[i].second, -90 + kStepDeg, 90 - kStepDeg) * M_PI / 180;
        const double w = 1 - e2 * std::sin(phi) * std::sin(phi);
        const double meridian = 2 * kStep * major * (1 - e2) / (w * std::sqrt(w)), parallel = 2 * kStep * major / std::sqrt(w) * std::cos(phi);
        // The two columns of the derivative per ground metre: a² + b² is the sum of their squares,
        // a·b the area they span.
        double nx = (x[1] - x[2]) / meridian, ny = (y[1] - y[2]) / meridian;
        double ex = (x[3] - x[4]) / parallel, ey = (y[3] - y[4]) / parallel;
        // A step across a projection's cut measures the jump: the step on the other side serves.
        const double eastX = (x[3] - x[0]) / parallel * 2, eastY = (y[3] - y[0]) / parallel * 2;
        const double westX = (x[0] - x[4]) / parallel * 2, westY = (y[0] - y[4]) / parallel * 2;
        if (std::hypot(eastX, eastY) > 1.5 * std::hypot(westX, westY)) {
            ex = westX;
            ey = westY;
        } else if (std::hypot(westX, westY) > 1.5 * std::hypot(eastX, eastY)) {
            ex = eastX;
            ey = eastY;
        }
        const double squares = nx * nx + ny * ny + ex * ex + ey * ey, area = std::fabs(nx * ey - ny * ex);
        v.a = (std::sqrt(squares + 2 * area) + std::sqrt(std::fmax(0.0, squares - 2 * area))) / 2;
        v.b = area / v.a;
        finite.push_back(i);
        std::snprintf(text, sizeof text, "%.9f %.9f\n", v.x, v.y);
        grid += text;
    }
    const auto back = RunProj(dir, "invproj -f %.12f " + projText, grid);
    EXPECT_EQ(back.size(), finite.size());
    for (std::size_t j = 0; j < finite.size() && j < back.size(); ++j) {
        if (back[j].size() < 2) continue;
        const auto [lon, lat] = lonLat[finite[j]];
        const double dLat = (Number(back[j][1]) - lat) * M_PI / 180;
        const double dLon = std::remainder(Number(back[j][0]) - lon, 360.0) * M_PI / 180 * std::cos(lat * M_PI / 180);
        verdicts[finite[j]].back = std::hypot(dLat, dLon) * major <= 1.0;
    }
    return verdicts;
}

// A graticule of meridians every 10 degrees and parallels every 5, a vertex every degree, in
// geographic coordinates of the ".prj" text given. The longitudes are a quarter and a half degree
// off the round ones: a vertex right on a projection's cut may be drawn on either side of it.
std::string WriteGraticule(const TestSupport::TempDir& dir, const std::string& prj) {
    std::vector<MapTest::Shape> lines;
    for (int k = 0; k < 36; ++k) {
        MapTest::Shape& s = lines.emplace_back();
        for (int lat = -90; lat <= 90; ++lat) {
            s.x.push_back(-177.5 + 10 * k);
            s.y.push_back(lat);
        }
    }
    for (int lat = -85; lat <= 85; lat += 5) {
        MapTest::Shape& s = lines.emplace_back();
        for (int k = 0; k < 360; ++k) {
            s.x.push_back(-179.5 + k);
            s.y.push_back(lat);
        }
    }
    const std::string shp = (dir.Path() / "graticule.shp").string();
    MapTest::WriteShapefile(shp, SHPT_ARC, lines);
    TestSupport::WriteFileBytes(fs::path(shp).replace_extension(".prj").string(), prj);
    return shp;
}

// A copy of a shapefile with that ".prj" text beside it.
std::string CopyWithPrj(const TestSupport::TempDir& dir, const fs::path& shp, const std::string& prj) {
    for (const char* extension : {".shp", ".shx", ".dbf"}) {
        fs::path from = shp;
        fs::copy_file(from.replace_extension(extension), (dir.Path() / shp.filename()).replace_extension(extension));
    }
    const fs::path copy = dir.Path() / shp.filename();
    TestSupport::WriteFileBytes(fs::path(copy).replace_extension(".prj").string(), prj);
    return copy.string();
}

// The vertices of a file's shapes as read or as drawn, part by part.
std::vector<std::vector<App::Shapefiles::shPoint_struct>> Parts(const App::Shapefiles::ShapeFileReader& reader) {
    std::vector<std::vector<App::Shapefiles::shPoint_struct>> parts;
    const auto add = [&](const auto& shape) {
        for (std::size_t k = 0; k < shape.parts.size(); ++k) {
            const std::size_t first = static_cast<std::size_t>(shape.parts[k]);
            const std::size_t end = k + 1 < shape.parts.size() ? static_cast<std::size_t>(shape.parts[k + 1]) : shape.points.size();
            parts.emplace_back(shape.points.begin() + first, shape.points.begin() + end);
        }
    };
    for (const auto& s : reader.Polylines) add(s);
    for (const auto& s : reader.Polygons) add(s);
    return parts;
}

// The world's country outlines and a graticule in projects of every kind of projection, each
// opened from the main window with the files (in the project's own geographic CRS) added on
// Setup's Graphics page: a vertex is drawn only where the project's projection is faithful, no
// length drawn more than twice or less than half its true length by Tissot's a and b as PROJ gives
// them, and brought back by the inverse (and for a transverse Mercator within a quarter turn of its
// meridian, for a polar stereographic on its own hemisphere); the others are left out and counted.
// Every drawn vertex lies where PROJ puts it, as many are left out as PROJ finds unfaithful, no
// short edge is drawn as a band across the map (no edge crosses a conic's cut), and Zoom Extents
// spans no more than the equator's length. The scale along the parallel alone would draw the
// Cassini's meridians stretched 26 times; the oblique stereographic, Cassini, polyconic and New
// Zealand inverses far off their origins are what brings their vertices back.
TEST(MainMap, WorldOutlinesAreDrawnOnlyWhereEachProjectionIsFaithful) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    const fs::path world = TestSupport::SharedDir() / "data/public/shapefile/naturalearth_lowres/naturalearth_lowres.shp";
    if (reference.empty() || !fs::exists(world)) GTEST_SKIP() << "EPSG reference database or world file not available";
    if (!TestSupport::HaveCommand("proj") || !TestSupport::HaveCommand("projinfo"))
        GTEST_SKIP() << "proj-bin not installed";
    enum class Kind { TM, SouthPolar, Other };
    const struct {
        int code;
        int geographic;  // its base geographic CRS
        Kind kind;
        double meridian;  // degrees, of a transverse Mercator
    } cases[] = {
        {32631, 4326, Kind::TM, 3.0},  {3031, 4326, Kind::SouthPolar, 0}, {7755, 4326, Kind::Other, 0},
        {3033, 4326, Kind::Other, 0},  {9191, 4326, Kind::Other, 0},      {3395, 4326, Kind::Other, 0},
        {28992, 4289, Kind::Other, 0}, {3068, 4314, Kind::Other, 0},      {5880, 4674, Kind::Other, 0},
        {27200, 4272, Kind::Other, 0}, {3035, 4258, Kind::Other, 0},
    };
    // Each file's vertices as they are stored, longitude and latitude.
    TestSupport::TempDir scratch;
    std::vector<std::pair<double, double>> sources[2];
    for (int k = 0; k < 2; ++k) {
        App::Shapefiles::ShapeFileReader reader(k == 0 ? world.string() : WriteGraticule(scratch, ""), extents_struct());
        ASSERT_TRUE(reader.ReadShapes());
        for (const auto& part : Parts(reader))
            for (const auto& p : part) sources[k].emplace_back(p.x, p.y);
    }
    // PROJ gives its scales to six digits: a vertex this close to a limit may go either way.
    constexpr double kSlack = 1e-4;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "EPSG:" << c.code);
        MapFixture f(reference, c.code);
        ASSERT_EQ(App::ProjectState().ProjParms.ProjectCRSCode, c.code);
        const auto definition = RunProj(f.dir, "projinfo -q -o PROJ EPSG:" + std::to_string(c.code), "");
        const auto geographic = RunProj(f.dir, "projinfo -q -o WKT1_ESRI EPSG:" + std::to_string(c.geographic), "");
        ASSERT_FALSE(definition.empty() || geographic.empty());
        std::string projText, prj;
        for (const std::string& w : definition.back())
            if (w != "+type=crs") projText += w + " ";
        for (const std::string& w : geographic.front()) prj += (prj.empty() ? "" : " ") + w;
        const std::string files[2] = {CopyWithPrj(f.dir, world, prj), WriteGraticule(f.dir, prj)};

        f.main->MapBtn->click();
        QApplication::processEvents();
        ASSERT_TRUE(f.map->isVisible());
        f.recorder.Queue(Gui::ModalAnswer{1, files[0] + "\n" + files[1], {}});
        f.setup->AddGraphicsBtn->click();
        f.setup->ApplyBtn->click();
        QApplication::processEvents();
        ASSERT_EQ(f.Map().Graphics().Count(), 2u);
        EXPECT_TRUE(f.Warnings().empty()) << f.Warnings()[0];
        const std::string status = MainTest::Label(f.map->StatusPanel(3));
        extents_struct box(DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX);
        EXPECT_EQ(f.map->StatusPanel(3)->toolTip().toStdString(), status);

        for (int k = 0; k < 2; ++k) {
            const std::vector<std::pair<double, double>>& source = sources[k];
            const std::string name = fs::path(files[k]).filename().string();
            SCOPED_TRACE(name);
            const App::GraphicsFile& file = f.Map().Graphics().File(k);
            ASSERT_TRUE(file.loaded) << file.GetErrorText();
            const std::vector<ProjVerdict> proj = AskProj(f.dir, c.code, projText, source);
            ASSERT_EQ(proj.size(), source.size());
            const auto inDomain = [&](std::size_t i) {
                const auto [lon, lat] = source[i];
                if (c.kind == Kind::TM) return std::fabs(std::remainder(lon - c.meridian, 360.0)) <= 90.0;
                if (c.kind == Kind::SouthPolar) return lat <= 0.0;
                return true;
            };
            // Placed by PROJ, in the domain and within the limits, the limits moved by the slack.
            const auto faithful = [&](std::size_t i, double slack) {
                return std::isfinite(proj[i].x) && inDomain(i) && proj[i].a <= 2.0 + slack && proj[i].b >= 0.5 - slack;
            };
            // PROJ's places of the vertices faithful by PROJ, by 10 km cell, with their indices;
            // those that PROJ's own inverse takes elsewhere (a New Zealand Map Grid's latitude
            // series far off the islands) may be drawn or not.
            std::map<std::pair<long, long>, std::vector<std::size_t>> cells;
            std::size_t unfaithful = 0, notSurelyFaithful = 0;
            for (std::size_t i = 0; i < source.size(); ++i) {
                if (faithful(i, kSlack)) cells[{std::lround(proj[i].x / 1e4), std::lround(proj[i].y / 1e4)}].push_back(i);
                else ++unfaithful;
                if (!faithful(i, -kSlack) || !proj[i].back) ++notSurelyFaithful;
            }
            const auto find = [&](double x, double y) {
                for (long dx = -1; dx <= 1; ++dx)
                    for (long dy = -1; dy <= 1; ++dy) {
                        const auto it = cells.find({std::lround(x / 1e4) + dx, std::lround(y / 1e4) + dy});
                        if (it == cells.end()) continue;
                        for (const std::size_t i : it->second)
                            if (std::hypot(proj[i].x - x, proj[i].y - y) <= 1.0) return i;
                    }
                return source.size();
            };
            std::size_t drawn = 0, misplaced = 0, bands = 0;
            for (const auto& part : Parts(*file.shapeReader)) {
                std::size_t before = source.size();
                for (const auto& p : part) {
                    ++drawn;
                    box.MinX = std::min(box.MinX, p.x);
                    box.MinY = std::min(box.MinY, p.y);
                    box.MaxX = std::max(box.MaxX, p.x);
                    box.MaxY = std::max(box.MaxY, p.y);
                    const std::size_t at = find(p.x, p.y);
                    if (at == source.size()) ++misplaced;
                    if (at < source.size() && before < source.size()) {
                        // The angle between the two ends seen from the earth's centre.
                        const double p1 = source[before].second * M_PI / 180, p2 = source[at].second * M_PI / 180;
                        const double dl = (source[at].first - source[before].first) * M_PI / 180;
                        const double ground = std::acos(
                            std::clamp(std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(dl), -1.0, 1.0));
                        if (ground < 2 * M_PI / 180 && std::hypot(proj[at].x - proj[before].x, proj[at].y - proj[before].y) > 2e6)
                            ++bands;
                    }
                    before = at;
                }
            }
            EXPECT_GT(drawn, 100u);
            EXPECT_EQ(misplaced, 0u) << "of " << drawn << " drawn vertices, not within 1 m of a place PROJ finds faithful";
            // A faithful vertex between two left out makes no line and is not drawn either, but it
            // is not left out.
            EXPECT_GE(file.LeftOutVertices, unfaithful);
            EXPECT_LE(file.LeftOutVertices, notSurelyFaithful) << "faithful vertices left out";
            EXPECT_EQ(bands, 0u);
            // The file's part of the status: the count, and each reason once. The inverse is blamed
            // only where PROJ's own does not bring a place of faithful scale back either.
            const std::string head = name + ": " + std::to_string(file.LeftOutVertices) + " vertices left out, ";
            const std::size_t from = status.find(head);
            ASSERT_NE(from, std::string::npos) << status;
            const std::string reasons = status.substr(from + head.size(), status.find("; ", from) - from - head.size());
            const std::string crs = "EPSG:" + std::to_string(c.code);
            const std::string outside = "outside the area where " + crs + " is faithful";
            const std::string inverse = "where the inverse of " + crs + " does not lead back to the same place";
            bool projNotBack = false;
            for (std::size_t i = 0; i < source.size(); ++i) projNotBack = projNotBack || (faithful(i, 0.0) && !proj[i].back);
            EXPECT_TRUE(reasons == outside || (projNotBack && (reasons == outside + ", or " + inverse ||
                                                               reasons == inverse + ", or " + outside)))
                << reasons;
        }

        // The graphics' extents, which Zoom Extents shows, are those of the vertices drawn.
        extents_struct extents;
        ASSERT_TRUE(f.Map().Graphics().Extents(extents));
        EXPECT_NEAR(extents.MinX, box.MinX, 1.0);
        EXPECT_NEAR(extents.MaxX, box.MaxX, 1.0);
        EXPECT_NEAR(extents.MinY, box.MinY, 1.0);
        EXPECT_NEAR(extents.MaxY, box.MaxY, 1.0);
        f.map->findChild<QToolButton*>("ZoomExtentsBtn")->click();
        QApplication::processEvents();
        if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
            f.map->grab().save(QString::fromStdString((fs::path(keep) / ("map-world-" + std::to_string(c.code) + ".png")).string()));
    }
}

// An oblique stereographic grid lays a sliver beside the meridian opposite its origin over the
// other side of that meridian: a vertex there is drawn to scale, but the inverse takes its place to
// another, so it is left out saying why; beside it vertices on the far side of the globe are left
// out as unfaithful, each reason named once, and the rest of the line is drawn.
TEST(MainMap, VerticesTheInverseDoesNotBringBackAreLeftOutSayingSo) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    MapFixture f(reference, 28992);
    MapTest::Shape line;
    // Amersfoort and Utrecht; 60 N a little east and west of 174.6 W, beside the meridian opposite
    // RD New's; near the antipode of the origin twice.
    for (const auto& [lon, lat] : std::vector<std::pair<double, double>>{
             {5.39, 52.16}, {5.12, 52.09}, {-174.66, 60.0}, {-174.4, 60.0}, {-174.6, -52.0}, {-170.0, -50.0}}) {
        line.x.push_back(lon);
        line.y.push_back(lat);
    }
    const std::string shp = (f.dir.Path() / "line.shp").string();
    MapTest::WriteShapefile(shp, SHPT_ARC, {line});
    TestSupport::WriteFileBytes(fs::path(shp).replace_extension(".prj").string(),
                                "GEOGCS[\"GCS_Amersfoort\",DATUM[\"D_Amersfoort\",SPHEROID[\"Bessel_1841\",6377397.155,"
                                "299.1528128]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]");
    f.main->MapBtn->click();
    QApplication::processEvents();
    ASSERT_TRUE(f.map->isVisible());
    f.recorder.Queue(Gui::ModalAnswer{1, shp, {}});
    f.setup->AddGraphicsBtn->click();
    f.setup->ApplyBtn->click();
    QApplication::processEvents();
    ASSERT_EQ(f.Map().Graphics().Count(), 1u);
    const App::GraphicsFile& file = f.Map().Graphics().File(0);
    ASSERT_TRUE(file.loaded) << file.GetErrorText();
    EXPECT_EQ(file.LeftOutVertices, 3u);
    EXPECT_EQ(MainTest::Label(f.map->StatusPanel(3)),
              "line.shp: 3 vertices left out, where the inverse of EPSG:28992 does not lead back to the same place, or "
              "outside the area where EPSG:28992 is faithful");
    // The two beside the origin; the one just east of the sliver, which the inverse brings back,
    // makes no line alone.
    const auto parts = Parts(*file.shapeReader);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].size(), 2u);
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
        f.map->grab().save(QString::fromStdString((fs::path(keep) / "map-not-inverted.png").string()));
}

// Background shapefiles with a ".prj", added on Setup's Graphics page and applied in a UTM zone 31N
// project: a geographic file is drawn where its coordinates are, a file of the next zone is refused
// with a warning naming its CRS, and a file whose grid its values cannot settle is refused saying
// why; neither of those draws anything.
TEST(MainMap, GraphicsWithAPrjAreDrawnWhereTheyAreOrNotAtAll) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    MapFixture f(reference);
    f.main->MapBtn->click();
    QApplication::processEvents();
    ASSERT_TRUE(f.map->isVisible());

    const fs::path prj = TestSupport::FixturesDir() / "prj";
    // 56.0 N 2.2 E and 0.002 degrees more, in the North Sea north of the survey; PROJ puts the
    // square's middle at E 450,170.007 N 6,206,478.940 in the zone. The other two stand beside the
    // survey in numbers that would draw them there if they were taken as the project's.
    const std::string geographic = WriteSquareWithPrj(f.dir, "sea.shp", 2.2, 56.0, 0.002, prj / "gdal/4326.prj");
    const std::string zone32 = WriteSquareWithPrj(f.dir, "zone32.shp", 452000, 6203000, 300, prj / "gdal/32632.prj");
    const std::string polar = WriteSquareWithPrj(f.dir, "polar.shp", 448000, 6203000, 300, prj / "esri/32661.prj");
    f.recorder.Queue(Gui::ModalAnswer{1, geographic + "\n" + zone32 + "\n" + polar, {}});
    f.setup->AddGraphicsBtn->click();
    f.setup->ApplyBtn->click();
    QApplication::processEvents();

    ASSERT_EQ(f.Map().Graphics().Count(), 3u);
    EXPECT_TRUE(f.Map().Graphics().File(0).loaded) << f.Map().Graphics().File(0).GetErrorText();
    EXPECT_FALSE(f.Map().Graphics().File(1).loaded);
    EXPECT_FALSE(f.Map().Graphics().File(2).loaded);
    ASSERT_EQ(f.Warnings().size(), 1u);
    const std::string warning = f.Warnings()[0];
    EXPECT_NE(warning.find(zone32 + "\n\nits coordinate system \"WGS 84 / UTM zone 32N\" (EPSG 32632) is not the project's "
                           "\"WGS 84 / UTM zone 31N\" (EPSG 32631)"),
              std::string::npos)
        << warning;
    EXPECT_NE(warning.find(polar + "\n\nits coordinate system could not be identified: the values of \"UPS_North\" fit 2 "
                           "projected CRSs (EPSG 5041, 32661)"),
              std::string::npos)
        << warning;
    EXPECT_EQ(warning.find(geographic), std::string::npos) << warning;

    // The sea square is filled in its line colour (white, as Setup adds it) where PROJ says it is;
    // the survey's own neighbourhood shows nothing of the two refused files.
    const Map::MapView& view = f.Map().View();
    const QImage& image = f.Map().Image();
    EXPECT_EQ(image.pixel(view.PixelX(450170.007), view.PixelY(6206478.940)), qRgb(255, 255, 255));
    EXPECT_NE(image.pixel(view.PixelX(450170.007), view.PixelY(6206478.940 + 400)), qRgb(255, 255, 255));
    for (const double x : {452150.0, 448150.0}) {
        const QPoint p(view.PixelX(x), view.PixelY(6203150));
        ASSERT_TRUE(image.rect().contains(p));
        EXPECT_NE(image.pixel(p), qRgb(255, 255, 255)) << x;
    }
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS"))
        f.map->grab().save(QString::fromStdString((fs::path(keep) / "map-prj-graphics.png").string()));
}

// With the map closed, Setup's Apply checks each background file as the map would draw it: a
// file of another zone is named with the reason at once, once, and its entry shows it is not drawn;
// a geographic file, which the map converts, is neither.
TEST(MainMap, SetupApplyWarnsOfAGraphicsFileTheMapWouldRefuse) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    MapFixture f(reference);
    ASSERT_FALSE(f.map->isVisible());
    const fs::path prj = TestSupport::FixturesDir() / "prj";
    const std::string geographic = WriteSquareWithPrj(f.dir, "sea.shp", 2.2, 56.0, 0.002, prj / "gdal/4326.prj");
    const std::string zone32 = WriteSquareWithPrj(f.dir, "zone32.shp", 452000, 6203000, 300, prj / "gdal/32632.prj");
    f.recorder.Queue(Gui::ModalAnswer{1, geographic + "\n" + zone32, {}});
    f.setup->AddGraphicsBtn->click();
    f.setup->ApplyBtn->click();
    QApplication::processEvents();
    ASSERT_EQ(f.Warnings().size(), 1u);
    const std::string why = "its coordinate system \"WGS 84 / UTM zone 32N\" (EPSG 32632) is not the project's "
                            "\"WGS 84 / UTM zone 31N\" (EPSG 32631); projected coordinates are not converted";
    EXPECT_NE(f.Warnings()[0].find(zone32 + "\n\n" + why), std::string::npos) << f.Warnings()[0];
    EXPECT_EQ(f.Warnings()[0].find(geographic), std::string::npos) << f.Warnings()[0];
    const QTreeWidget* list = f.setup->GDstList;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        const bool refused = item->text(0).toStdString() == zone32;
        EXPECT_EQ(item->toolTip(0).toStdString(), refused ? "Not drawn: " + why : std::string()) << row;
        EXPECT_EQ(item->foreground(0) == list->palette().brush(QPalette::Disabled, QPalette::Text), refused) << row;
    }
    if (const char* keep = std::getenv("VELMOR_KEEP_GRABS")) {
        if (auto* pages = f.setup->findChild<QTabWidget*>()) pages->setCurrentWidget(f.setup->Page("Graphics"));
        f.setup->show();
        QApplication::processEvents();
        f.setup->grab().save(QString::fromStdString((fs::path(keep) / "setup-graphics-refused.png").string()));
    }
    // Applied again, the file is no news, and the project opened anew shows it as not drawn from
    // the start; the open map draws the other one.
    f.setup->ApplyBtn->click();
    QApplication::processEvents();
    EXPECT_EQ(f.Warnings().size(), 1u);
    ASSERT_TRUE(f.main->OpenProjectFile(f.prj));
    QApplication::processEvents();
    ASSERT_EQ(list->topLevelItemCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        EXPECT_EQ(item->toolTip(0).startsWith("Not drawn: "), item->text(0).toStdString() == zone32) << row;
    }
    f.main->MapBtn->click();
    QApplication::processEvents();
    ASSERT_EQ(f.Map().Graphics().Count(), 2u);
    EXPECT_TRUE(f.Map().Graphics().File(0).loaded);
    EXPECT_FALSE(f.Map().Graphics().File(1).loaded);
}

// A CUPS scheduler of its own, configured and spooling in a temporary folder, with one CUPS-PDF
// queue. The program's print dialog reaches it through CUPS_SERVER, as it would the system's.
class ScratchCups {
public:
    static constexpr const char* QUEUE = "VelmorPDF";

    explicit ScratchCups(const TestSupport::TempDir& dir) : root_(dir.Path() / "cups") {
        const char* ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
        if (!fs::exists("/usr/sbin/cupsd") || !fs::exists("/usr/lib/cups/backend/cups-pdf") || !fs::exists(ppd)) {
            why = "cups or printer-driver-cups-pdf is not installed";
            return;
        }
        for (const char* sub : {"spool", "tmp", "cache", "state", "log"}) fs::create_directories(root_ / sub);
        // The filters run as another user: they must reach the spool and temporary folders.
        for (const fs::path& d : {dir.Path(), root_})
            fs::permissions(d, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
        fs::permissions(root_ / "tmp", fs::perms::all);
        const std::string r = root_.string();
        TestSupport::WriteFileBytes((root_ / "cupsd.conf").string(),
                                    "Listen " + r + "/cups.sock\nLogLevel warn\nBrowsing Off\nDefaultAuthType None\n"
                                    "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                    "<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n</Limit>\n</Policy>\n");
        TestSupport::WriteFileBytes((root_ / "cups-files.conf").string(),
                                    "ServerRoot " + r + "\nRequestRoot " + r + "/spool\nTempDir " + r + "/tmp\nCacheDir " + r +
                                        "/cache\nStateDir " + r + "/state\nErrorLog " + r + "/log/error_log\nAccessLog " + r +
                                        "/log/access_log\nPageLog " + r + "/log/page_log\nServerBin /usr/lib/cups\n"
                                        "DataDir /usr/share/cups\nSandboxing Relaxed\n");
        // Ended with the test, which waits for its job for a minute and a half at most.
        cupsd_.emplace(TestSupport::ChildProcess::Spawn(
            {"/usr/sbin/cupsd", "-f", "-c", r + "/cupsd.conf", "-s", r + "/cups-files.conf"}, false, std::chrono::minutes(5)));
        const std::string socket = r + "/cups.sock";
        QDeadlineTimer deadline(5000);
        while (!fs::exists(socket) && !deadline.hasExpired() && cupsd_->Running()) QThread::msleep(50);
        if (!fs::exists(socket)) {
            why = "cupsd could not start here: " + Log();
            return;
        }
        setenv("CUPS_SERVER", socket.c_str(), 1);
        SetCupsServer(socket.c_str());
        const TestSupport::CommandResult admin = TestSupport::RunCommand(
            "/usr/sbin/lpadmin -p " + std::string(QUEUE) + " -E -v cups-pdf:/ -P '" + ppd + "' 2>&1", std::chrono::seconds(30));
        if (admin.exitCode != 0) {
            why = "lpadmin could not add the queue: " + admin.output;
            return;
        }
        ok = true;
    }
    ~ScratchCups() {
        if (cupsd_ && cupsd_->Running()) {
            cupsd_->Kill(SIGTERM);
            cupsd_->Wait();
        }
        unsetenv("CUPS_SERVER");
        SetCupsServer(nullptr);
    }
    ScratchCups(const ScratchCups&) = delete;
    ScratchCups& operator=(const ScratchCups&) = delete;

    bool ok = false;
    std::string why;
    std::string Log() const { return TestSupport::ReadFileBytes(root_ / "log/error_log"); }

private:
    // The printing library reads CUPS_SERVER once, when the process first asks it for printers, and
    // keeps that server: a test that printed or listed printers before would not see this one.
    static void SetCupsServer(const char* server) {
        if (void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD)) {
            if (auto set = reinterpret_cast<void (*)(const char*)>(dlsym(cups, "cupsSetServer"))) set(server);
            dlclose(cups);
        }
    }

    fs::path root_;
    std::optional<TestSupport::ChildProcess> cupsd_;
};

// Where CUPS-PDF puts the jobs of this user.
fs::path CupsPdfFolder() {
    const passwd* pw = getpwuid(getuid());
    return fs::path(pw && pw->pw_dir ? pw->pw_dir : "/root") / "PDF";
}

TEST(MainMap, PrintsThroughTheSystemsPrintersAsWellAsToPdf) {
    TestSupport::TempDir spool;
    ScratchCups cups(spool);
    if (!cups.ok) GTEST_SKIP() << cups.why;
    MapFixture f;
    f.main->MapBtn->click();
    QApplication::processEvents();
    ASSERT_TRUE(f.map->isVisible());
    const std::string title = "velmor-map-" + std::to_string(getpid());
    // CUPS-PDF puts the jobs of every run on this machine in one folder, naming each file after its
    // job's title: this job's is the new one that starts with this process' title.
    const fs::path folder = CupsPdfFolder();
    const bool folderThere = fs::exists(folder);
    std::set<fs::path> before;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) before.insert(e.path());
    const auto ours = [&](const fs::path& file) {
        return !before.count(file) && file.extension() == ".pdf" && file.filename().string().starts_with(title);
    };
    // The title, then the list of destinations: PDF file first, then the printers.
    f.recorder.Queue(Gui::ModalAnswer{1, {}, {}, {title}});
    f.recorder.Queue(Gui::ModalAnswer{1, {}, {1}});
    f.map->Button("PrintBtn")->click();
    const auto& asked = f.recorder.Asked();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[1].Buttons, (std::vector<std::string>{"PDF file", ScratchCups::QUEUE}))
        << asked[0].Text << " / " << asked[1].Text;
    EXPECT_TRUE(f.Errors().empty()) << f.Errors()[0];

    // The spooler and its backend run beside the other tests: on a loaded machine the job can take
    // half a minute to come out.
    fs::path printed;
    QDeadlineTimer deadline(90000);
    while (printed.empty() && !deadline.hasExpired()) {
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (ours(e.path())) printed = e.path();
        if (printed.empty()) QThread::msleep(200);
    }
    // The backend writes the file after making it: wait until it stops growing.
    for (std::uintmax_t last = 0, size = 0; !printed.empty() && !deadline.hasExpired(); last = size) {
        QThread::msleep(300);
        size = fs::file_size(printed, ec);
        if (size > 0 && size == last) break;
    }
    ASSERT_FALSE(printed.empty()) << "nothing in " << CupsPdfFolder() << "\n" << cups.Log();
    EXPECT_EQ(TestSupport::ReadFileBytes(printed.string()).substr(0, 5), "%PDF-");
    const std::string png = (spool.Path() / "page").string();
    if (TestSupport::RunCommand("pdftoppm -r 30 -png -singlefile '" + printed.string() + "' '" + png + "' 2>/dev/null").exitCode == 0) {
        const QImage page(QString::fromStdString(png + ".png"));
        EXPECT_FALSE(page.isNull());
    }
    fs::remove(printed, ec);
    if (!folderThere) fs::remove(folder, ec);
}

// Save Bitmap and Print to PDF: a file at the path written (with the extension a bare name gets) is
// replaced only after a question naming it, a file of the project as the project's; the file is
// written whole, and a failure names the file and the reason. It comes after the printers' test:
// the printing library keeps the print server it first asked for the life of the process.
TEST(MainMap, SaveBitmapAndPrintToPdfAskBeforeReplacingAFileAndNameAFailure) {
    MapFixture f;
    f.main->MapBtn->click();
    QApplication::processEvents();
    ASSERT_TRUE(f.map->isVisible());
    const auto save = [&f](const std::string& path, int answer) {
        f.recorder.Queue(Gui::ModalAnswer{1, path, {}});
        f.recorder.QueueResult(answer);
        f.map->Button("SaveBtn")->click();
    };
    const fs::path png = f.dir.Path() / "shot.png";
    TestSupport::WriteFileBytes(png.string(), "the user's own picture");
    save((f.dir.Path() / "shot").string(), Gui::IDNO);
    EXPECT_EQ(f.recorder.Last().Text, "File " + png.string() + " already exists\n\nReplace it?");
    EXPECT_EQ(TestSupport::ReadFileBytes(png.string()), "the user's own picture");
    save((f.dir.Path() / "shot").string(), Gui::IDYES);
    EXPECT_EQ(TestSupport::ReadFileBytes(png.string()).substr(1, 3), "PNG");
    EXPECT_FALSE(fs::exists(f.dir.Path() / "shot"));

    // The project's source file is named as the project's; No keeps it byte for byte.
    const fs::path s01 = f.demo / "SPS" / "Demo.s01";
    const std::string sources = TestSupport::ReadFileBytes(s01.string());
    save(s01.string(), Gui::IDNO);
    EXPECT_EQ(f.recorder.Last().Text, "File " + s01.string() +
                                          " is a file of the open project Demo\n\nReplacing it changes the project's data; "
                                          "the project reads it again\n\nReplace it?");
    EXPECT_EQ(TestSupport::ReadFileBytes(s01.string()), sources);

    const fs::path pdf = f.dir.Path() / "plan.pdf";
    TestSupport::WriteFileBytes(pdf.string(), "the user's own plan");
    for (const int answer : {Gui::IDNO, Gui::IDYES}) {
        f.recorder.Queue(Gui::ModalAnswer{1, {}, {}, {"Plan"}});
        if (!QPrinterInfo::availablePrinterNames().isEmpty()) f.recorder.Queue(Gui::ModalAnswer{1, {}, {0}});
        f.recorder.Queue(Gui::ModalAnswer{1, (f.dir.Path() / "plan").string(), {}});
        f.recorder.QueueResult(answer);
        f.map->Button("PrintBtn")->click();
        EXPECT_EQ(f.recorder.Last().Text, "File " + pdf.string() + " already exists\n\nReplace it?");
    }
    EXPECT_EQ(TestSupport::ReadFileBytes(pdf.string()).substr(0, 5), "%PDF-");
    EXPECT_TRUE(f.Errors().empty()) << f.Errors()[0];

    // Under a regular file nothing can be written: the error names the file and the reason, and
    // nothing is left beside it.
    const std::string blocked = (png / "inside.png").string();
    f.recorder.Queue(Gui::ModalAnswer{1, blocked, {}});
    f.map->Button("SaveBtn")->click();
    ASSERT_EQ(f.Errors().size(), 1u);
    EXPECT_TRUE(f.Errors()[0].starts_with("The map image could not be saved to " + blocked + "\n\n")) << f.Errors()[0];
    EXPECT_NE(f.Errors()[0].find("Not a directory"), std::string::npos) << f.Errors()[0];
}

}  // namespace
