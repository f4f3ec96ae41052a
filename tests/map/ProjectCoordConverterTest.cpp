// Background shapefiles with the ".prj" texts PROJ writes in both dialects, read into projects of
// the EPSG reference database: a projected file is taken as it stands in its own CRS (or a twin with
// the same values), and refused in another grid on the same base and on another datum, naming the
// CRS it is in or saying why that cannot be told; a geographic file is converted on its own datum.
#include "project/ProjectCoordConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "app/Definitions.h"
#include "map/BackgroundGraphics.h"
#include "map/GraphicsFile.h"
#include "map/MapTestUtils.h"
#include "project/ModuleData.h"
#include "shapefiles/ShapeFileReader.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

enum class Outcome { Taken, Converted, Refused, Unsettled };

// Projects of the reference database, each opened once.
class Projects {
public:
    explicit Projects(const TestSupport::TempDir& dir, const std::string& reference) : dir_(dir) {
        fs::create_directories(dir.Path() / "Databases" / "EPSG");
        fs::copy_file(reference, dir.Path() / "Databases" / "EPSG" / "epsg.db");
    }
    const Domain::ModuleData& Get(int code) {
        auto& data = opened_[code];
        if (!data) {
            data = std::make_unique<Domain::ModuleData>();
            EXPECT_TRUE(data->Open(dir_.File("W" + std::to_string(code) + "/w.gpf"), code, dir_.File("Databases")))
                << data->GetErrorText();
            EXPECT_EQ(data->GetProjectCRSCode(), code);
        }
        return *data;
    }

private:
    const TestSupport::TempDir& dir_;
    std::map<int, std::unique_ptr<Domain::ModuleData>> opened_;
};

struct Read {
    std::vector<std::string> messages;
    double x = NAN, y = NAN;  // the first vertex, when drawn
};

// A square from (x, y) in a shapefile with the fixture's ".prj", read as the map reads it.
Read ReadWithPrj(const TestSupport::TempDir& dir, const std::string& prj, double x, double y,
                 const Domain::ModuleData& project) {
    static int serial = 0;
    const std::string shp = dir.File("f" + std::to_string(++serial) + ".shp");
    MapTest::Shape square;
    MapTest::AddSquare(square, x, y, 0.01, true);
    MapTest::WriteShapefile(shp, SHPT_POLYGON, {square});
    fs::copy_file(prj, fs::path(shp).replace_extension(".prj"));
    const App::ProjectCRS crs = App::ProjectCRSOf(project);
    Map::BackgroundGraphics list;
    file_data_struct entry;
    entry.FileName = shp;
    entry.Visible = true;
    Read read;
    read.messages = list.Reconcile({entry}, [&] { return std::make_unique<App::ProjectCoordConverter>(crs); }, crs.Key());
    if (list.Count() == 1 && list.File(0).loaded) {
        read.x = list.File(0).shapeReader->Polygons[0].points[0].x;
        read.y = list.File(0).shapeReader->Polygons[0].points[0].y;
    }
    return read;
}

TEST(ProjectCoordConverter, PrjTextsOfBothDialectsInTheirOwnAndOtherProjects) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    if (reference.empty()) GTEST_SKIP() << "EPSG reference database not available";
    TestSupport::TempDir dir;
    Projects projects(dir, reference);
    // A point of each text's system: grid coordinates for a projected one (taken as they stand),
    // longitude and latitude in its own unit and from its own meridian for a geographic one.
    const struct {
        int text;
        double x, y;
        int project;
        Outcome esri, gdal;
        double lat = 0, lon = 0;  // degrees from Greenwich, for a converted point
    } cases[] = {
        // Transverse Mercator on WGS 84, ETRS89 (25832 and 3044 share their values) and DHDN (31467
        // and 5677 too).
        {32631, 452000, 5411000, 32631, Outcome::Taken, Outcome::Taken},
        {32631, 452000, 5411000, 32632, Outcome::Refused, Outcome::Refused},
        {32631, 452000, 5411000, 23031, Outcome::Refused, Outcome::Refused},
        {25832, 691000, 5335000, 25832, Outcome::Taken, Outcome::Taken},
        {25832, 691000, 5335000, 3044, Outcome::Taken, Outcome::Taken},
        {25832, 691000, 5335000, 25833, Outcome::Unsettled, Outcome::Refused},
        {25832, 691000, 5335000, 32632, Outcome::Refused, Outcome::Refused},
        {31467, 3500000, 5400000, 31467, Outcome::Taken, Outcome::Taken},
        {31467, 3500000, 5400000, 31468, Outcome::Unsettled, Outcome::Refused},
        {31467, 3500000, 5400000, 25832, Outcome::Refused, Outcome::Refused},
        // Cassini-Soldner on DHDN, the Lambert conics (Lambert zone II in grads from Paris),
        // the Mercators, the oblique Mercators, Albers, the polar stereographics (32661 and
        // 5041 share their values) and the Lambert azimuthal.
        {3068, 25000, 20000, 3068, Outcome::Taken, Outcome::Taken},
        {3068, 25000, 20000, 31467, Outcome::Refused, Outcome::Refused},
        {3068, 25000, 20000, 25833, Outcome::Refused, Outcome::Refused},
        {2154, 652000, 6862000, 2154, Outcome::Taken, Outcome::Taken},
        {2154, 652000, 6862000, 3942, Outcome::Refused, Outcome::Refused},
        {2154, 652000, 6862000, 25831, Outcome::Refused, Outcome::Refused},
        {27572, 600000, 2428000, 27572, Outcome::Taken, Outcome::Taken},
        {27572, 600000, 2428000, 27571, Outcome::Refused, Outcome::Refused},
        {27572, 600000, 2428000, 2154, Outcome::Refused, Outcome::Refused},
        {3395, 100000, 5000000, 3395, Outcome::Taken, Outcome::Taken},  // ESRI's variant B for A
        {3395, 100000, 5000000, 3994, Outcome::Refused, Outcome::Refused},
        {3994, 100000, 5000000, 3994, Outcome::Taken, Outcome::Taken},
        {3994, 100000, 5000000, 32631, Outcome::Refused, Outcome::Refused},
        {3994, 100000, 5000000, 23031, Outcome::Refused, Outcome::Refused},
        {3375, 400000, 400000, 3375, Outcome::Taken, Outcome::Taken},
        {3375, 400000, 400000, 3376, Outcome::Refused, Outcome::Refused},
        {3375, 400000, 400000, 32647, Outcome::Refused, Outcome::Refused},
        {2056, 2600000, 1200000, 2056, Outcome::Taken, Outcome::Taken},
        {2056, 2600000, 1200000, 21781, Outcome::Refused, Outcome::Refused},
        {5070, 100000, 2000000, 5070, Outcome::Taken, Outcome::Taken},
        {5070, 100000, 2000000, 26915, Outcome::Refused, Outcome::Refused},
        {5070, 100000, 2000000, 32615, Outcome::Refused, Outcome::Refused},
        {32661, 2000000, 1000000, 32661, Outcome::Taken, Outcome::Taken},
        {32661, 2000000, 1000000, 5041, Outcome::Taken, Outcome::Taken},
        {32661, 2000000, 1000000, 32631, Outcome::Unsettled, Outcome::Refused},
        {32661, 2000000, 1000000, 23031, Outcome::Refused, Outcome::Refused},
        {3031, 0, 1000000, 3031, Outcome::Taken, Outcome::Taken},
        {3031, 0, 1000000, 3413, Outcome::Refused, Outcome::Refused},
        {3031, 0, 1000000, 23031, Outcome::Refused, Outcome::Refused},
        {3035, 4321000, 3210000, 3035, Outcome::Taken, Outcome::Taken},
        {3035, 4321000, 3210000, 25832, Outcome::Refused, Outcome::Refused},
        {3035, 4321000, 3210000, 32632, Outcome::Refused, Outcome::Refused},
        // Geographic files go through the projection on their own datum only; RGF93 and ETRS89
        // share an ellipsoid, and so do CH1903 and CH1903+.
        {4326, 2.3522, 48.8566, 32631, Outcome::Converted, Outcome::Converted, 48.8566, 2.3522},
        {4326, 2.3522, 48.8566, 23031, Outcome::Refused, Outcome::Refused},
        {4258, 9.9937, 53.5511, 25832, Outcome::Converted, Outcome::Converted, 53.5511, 9.9937},
        {4258, 9.9937, 53.5511, 2154, Outcome::Refused, Outcome::Refused},
        {4807, 0.01663426, 54.28511111, 27572, Outcome::Converted, Outcome::Converted, 48.8566, 2.3522},
        {4807, 0.01663426, 54.28511111, 2154, Outcome::Refused, Outcome::Refused},
        {4314, 13.405, 52.52, 31468, Outcome::Converted, Outcome::Converted, 52.52, 13.405},
        {4314, 13.405, 52.52, 25833, Outcome::Refused, Outcome::Refused},
        {4150, 7.4474, 46.948, 2056, Outcome::Converted, Outcome::Converted, 46.948, 7.4474},
        {4150, 7.4474, 46.948, 21781, Outcome::Refused, Outcome::Refused},
    };
    for (const char* dialect : {"esri", "gdal"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << dialect << " EPSG:" << c.text << " in a project in EPSG:" << c.project);
            const Domain::ModuleData& project = projects.Get(c.project);
            const std::string prj = (TestSupport::FixturesDir() / "prj" / dialect / (std::to_string(c.text) + ".prj")).string();
            const Read read = ReadWithPrj(dir, prj, c.x, c.y, project);
            const Outcome expected = std::string(dialect) == "esri" ? c.esri : c.gdal;
            if (expected == Outcome::Taken || expected == Outcome::Converted) {
                EXPECT_TRUE(read.messages.empty()) << read.messages[0];
                double e = c.x, n = c.y;
                if (expected == Outcome::Converted) {
                    ASSERT_TRUE(project.GeographicToGrid(c.lat * DEG_TO_RAD, c.lon * DEG_TO_RAD, e, n));
                }
                // Within a metre: the longitude in grads from Paris is rounded.
                EXPECT_NEAR(read.x, e, expected == Outcome::Converted ? 1.0 : 0.0);
                EXPECT_NEAR(read.y, n, expected == Outcome::Converted ? 1.0 : 0.0);
                continue;
            }
            EXPECT_TRUE(std::isnan(read.x)) << "drawn where it is not";
            ASSERT_EQ(read.messages.size(), 1u);
            const std::string& message = read.messages[0];
            EXPECT_NE(message.find(".shp"), std::string::npos) << message;
            if (expected == Outcome::Unsettled) {
                EXPECT_NE(message.find("its coordinate system could not be identified: "), std::string::npos) << message;
            } else {
                EXPECT_NE(message.find("is not the project's"), std::string::npos) << message;
                // GDAL's texts name their CRS by code; a geographic text names its datum's system.
                if (std::string(dialect) == "gdal" || (c.text >= 4000 && c.text < 5000)) {
                    EXPECT_NE(message.find("(EPSG " + std::to_string(c.text) + ")"), std::string::npos) << message;
                }
            }
        }
    }

    // A method no table knows and a base no name identifies cannot settle the grid either.
    const Domain::ModuleData& utm31 = projects.Get(32631);
    std::string text = TestSupport::ReadFileBytes(TestSupport::FixturesDir() / "prj/esri/32631.prj");
    const std::string unknownMethod = dir.File("unknown-method.prj");
    TestSupport::WriteFileBytes(unknownMethod, text.replace(text.find("Transverse_Mercator"), 19, "Gauss_Schreiber_TM"));
    const Read method = ReadWithPrj(dir, unknownMethod, 452000, 5411000, utm31);
    ASSERT_EQ(method.messages.size(), 1u);
    EXPECT_NE(method.messages[0].find("could not be identified: the projection method \"Gauss_Schreiber_TM\""),
              std::string::npos)
        << method.messages[0];
    text = TestSupport::ReadFileBytes(TestSupport::FixturesDir() / "prj/esri/25832.prj");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"GCS_ETRS_1989", "GCS_Local"}, {"D_ETRS_1989", "D_Local"}})
        text.replace(text.find(from), from.size(), to);
    const std::string unknownBase = dir.File("unknown-base.prj");
    TestSupport::WriteFileBytes(unknownBase, text);
    const Read base = ReadWithPrj(dir, unknownBase, 691000, 5335000, projects.Get(25833));
    ASSERT_EQ(base.messages.size(), 1u);
    EXPECT_NE(base.messages[0].find("could not be identified"), std::string::npos) << base.messages[0];
    EXPECT_NE(base.messages[0].find("\"GCS_Local\" is not known"), std::string::npos) << base.messages[0];
}

// The public samples, each read as it stands with its own ".prj" (ESRI's and GDAL's, a state plane
// grid in metres and one in US feet, codes quoted and not, a text that is no ".prj" at all, which
// is not taken for a missing one).
TEST(ProjectCoordConverter, PublicSamplesInTheirOwnAndOtherProjects) {
    const std::string reference = TestSupport::ReferenceDatabasePath();
    const fs::path publicDir = TestSupport::SharedDir() / "data/public";
    if (reference.empty() || !fs::exists(publicDir)) GTEST_SKIP() << "EPSG reference database or public samples not available";
    TestSupport::TempDir dir;
    Projects projects(dir, reference);
    const struct {
        const char* file;
        int project;
        Outcome outcome;
        const char* says;  // in the refusal
    } cases[] = {
        {"shapefile/shapefile-js/senate.shp", 26986, Outcome::Taken, ""},
        {"shapefile/shapefile-js/senate.shp", 2249, Outcome::Refused, "(EPSG 26986) is not the project's"},
        {"shapefile/shapefile-js/train_stations/train_stations.shp", 26986, Outcome::Taken, ""},
        {"shapefile/shapefile-js/train_stations/train_stations.shp", 2249, Outcome::Refused, "(EPSG 26986) is not the project's"},
        {"shapefile/nybb_qgis_polydf2/polydf2.shp", 2263, Outcome::Taken, ""},
        {"shapefile/nybb_qgis_polydf2/polydf2.shp", 32118, Outcome::Refused, "(EPSG 2263) is not the project's"},
        {"shapefile/shapefile-js/LGA_2013_AUST.shp", 28355, Outcome::Converted, ""},
        {"shapefile/shapefile-js/LGA_2013_AUST.shp", 32755, Outcome::Refused, "\"GDA94\" (EPSG 4283) is not the project's"},
        // Named after Dresden, drawn in Illinois.
        {"shapefile/shapefile-js/ipra_dresden_polygon.shp", 32616, Outcome::Converted, ""},
        {"shapefile/shapefile-js/ipra_dresden_polygon.shp", 26916, Outcome::Refused, "(EPSG 4326) is not the project's"},
        {"shapefile/naturalearth_cities/naturalearth_cities.shp", 32631, Outcome::Converted, ""},
        // Texts without a shapefile of their own, given to a square.
        {"prj/gdal_autotest/lcc_esri.prj", 32119, Outcome::Taken, ""},
        {"prj/gdal_autotest/lcc_esri.prj", 2264, Outcome::Refused, "(EPSG 32119) is not the project's"},
        {"shapefile/shapefile-js/htmlprj.prj", 32631, Outcome::Refused, "its .prj cannot be read: No GEOGCS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " in a project in EPSG:" << c.project);
        const Domain::ModuleData& project = projects.Get(c.project);
        if (fs::path(c.file).extension() == ".prj") {
            const Read read = ReadWithPrj(dir, (publicDir / c.file).string(), 600000, 200000, project);
            if (c.outcome == Outcome::Taken) {
                EXPECT_TRUE(read.messages.empty()) << read.messages[0];
                EXPECT_EQ(read.x, 600000);
            } else {
                ASSERT_EQ(read.messages.size(), 1u);
                EXPECT_NE(read.messages[0].find(c.says), std::string::npos) << read.messages[0];
            }
            continue;
        }
        const std::string shp = (publicDir / c.file).string();
        const App::ProjectCRS crs = App::ProjectCRSOf(project);
        Map::BackgroundGraphics list;
        file_data_struct entry;
        entry.FileName = shp;
        entry.Visible = true;
        const auto messages = list.Reconcile({entry}, [&] { return std::make_unique<App::ProjectCoordConverter>(crs); }, crs.Key());
        ASSERT_EQ(list.Count(), 1u);
        const App::GraphicsFile& file = list.File(0);
        if (c.outcome == Outcome::Refused) {
            EXPECT_FALSE(file.loaded);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find(shp), std::string::npos) << messages[0];
            EXPECT_NE(messages[0].find(c.says), std::string::npos) << messages[0];
            continue;
        }
        ASSERT_TRUE(file.loaded) << file.GetErrorText();
        EXPECT_TRUE(messages.empty()) << messages[0];
        // The first vertex where it was, or where the projection puts its longitude and latitude.
        App::Shapefiles::ShapeFileReader raw(shp, extents_struct());
        ASSERT_TRUE(raw.ReadShapes());
        const auto first = [](const App::Shapefiles::ShapeFileReader& r) {
            if (!r.Points.empty()) return std::pair(r.Points[0].x, r.Points[0].y);
            if (!r.Polygons.empty()) return std::pair(r.Polygons[0].points[0].x, r.Polygons[0].points[0].y);
            return std::pair(r.Polylines.at(0).points[0].x, r.Polylines.at(0).points[0].y);
        };
        auto [x, y] = first(raw);
        if (c.outcome == Outcome::Converted) {
            ASSERT_TRUE(project.GeographicToGrid(y * DEG_TO_RAD, x * DEG_TO_RAD, x, y));
        }
        const auto [drawnX, drawnY] = first(*file.shapeReader);
        EXPECT_NEAR(drawnX, x, 1e-6);
        EXPECT_NEAR(drawnY, y, 1e-6);
    }
}

}  // namespace
