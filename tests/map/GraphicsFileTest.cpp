/*
 * Checks how a background file is read, converted, picked and drawn, alone and in a list of files.
 * Inputs are written to a temporary directory or taken from shared public samples, which are
 * skipped when absent. Read comes first, passing vertices through the converter if there is one;
 * then extents, picks and drawing use the result. A pick leaves its selection in the file, and the
 * outline taken from it answers which points lie inside.
 */
#include "map/GraphicsFile.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "MapTestUtils.h"
#include "gui/canvas/Canvas.h"
#include "map/BackgroundGraphics.h"
#include "project/ProjectCoordConverter.h"
#include "shapefiles/ShapeFileReader.h"
#include "support/TestSupport.h"

using App::GraphicsFile;
using MapTest::Dxf;

namespace {

// Without a converter the file keeps its coordinates as read. The line colour 0x0000FF is drawn as
// red, so the low byte of these colours is red.
std::unique_ptr<GraphicsFile> MakeFile(const std::string& path, std::unique_ptr<App::GraphicsFileCoordConverter> c = nullptr) {
    auto f = std::make_unique<GraphicsFile>(path, 0x0000FF, 0xFFFFFF, true, extents_struct(), std::move(c));
    return f;
}

// Gives one entity without an end marker, so that several can be joined with + into one drawing.
std::string Line(double x1, double y1, double x2, double y2) {
    return Dxf({{0, "LINE"}, {10, std::to_string(x1)}, {20, std::to_string(y1)}, {11, std::to_string(x2)},
                {21, std::to_string(y2)}});
}

// Adds the end marker itself, so a body holds entities only. The read is checked with EXPECT
// because ASSERT can't be used in a function that returns a value.
std::unique_ptr<GraphicsFile> DxfFile(TestSupport::TempDir& dir, const std::string& name, const std::string& body) {
    TestSupport::WriteFileBytes(dir.File(name), body + Dxf({{0, "EOF"}}));
    auto f = MakeFile(dir.File(name));
    EXPECT_TRUE(f->Read()) << f->GetErrorText();
    return f;
}

// Refuses one vertex and says why.
class RefusingConverter : public App::GraphicsFileCoordConverter {
public:
    // refuseAt counts Convert calls from 0 over the whole file, and -1 refuses none. With
    // readyAfterPrepare false the converter never becomes ready and gives the other reason.
    RefusingConverter(int refuseAt, bool readyAfterPrepare) : refuseAt_(refuseAt), readyAfter_(readyAfterPrepare) {}
    void Prepare() override { ready = readyAfter_; }
    bool Convert(double& x, double& y) override {
        // The count goes up on a refusal too, so only that one vertex is refused and later ones
        // are converted.
        if (count_++ == refuseAt_) return false;
        x += 1000.0;
        y += 1000.0;
        return true;
    }
    std::string LastError() const override { return readyAfter_ ? "vertex outside the grid" : "no target system"; }

private:
    int refuseAt_;
    bool readyAfter_;
    int count_ = 0;
};

TEST(GraphicsFile, ReadResults) {
    TestSupport::TempDir dir;
    MapTest::Shape square;
    MapTest::AddSquare(square, 0, 0, 10, true);
    MapTest::WriteShapefile(dir.File("a.shp"), SHPT_POLYGON, {square, square, square});

    // Without a converter the coordinates are used as read; that is no failure.
    auto plain = MakeFile(dir.File("a.shp"));
    EXPECT_TRUE(plain->Read());
    EXPECT_FALSE(plain->HasErrors()) << plain->GetErrorText();

    // A vertex the converter refuses is left out, with its reason, and the rest is drawn: the ring
    // it broke becomes an open line, the other rings stay areas.
    auto refused = MakeFile(dir.File("a.shp"), std::make_unique<RefusingConverter>(12, true));
    EXPECT_TRUE(refused->Read()) << refused->GetErrorText();
    EXPECT_EQ(refused->LeftOutVertices, 1u);
    ASSERT_EQ(refused->GetWarnings().size(), 1u);
    EXPECT_EQ(refused->GetWarnings()[0],
              dir.File("a.shp") + ": 1 vertex left out, vertex outside the grid");
    // Three rings of five vertices pass through the one converter in file order, so number 12 is
    // the third vertex of the last ring, which holds numbers 10 to 14.
    const auto& polygons = refused->shapeReader->Polygons;
    ASSERT_EQ(polygons.size(), 3u);
    // SIZE_MAX stands for a ring with no open part, while 0 says that the open parts start at the
    // first one.
    EXPECT_EQ(polygons[1].openParts, SIZE_MAX);
    EXPECT_EQ(polygons[2].openParts, 0u);
    EXPECT_EQ(polygons[2].points.size(), 3u) << "four corners less the one refused, the closing one not repeated";
    Map::BackgroundGraphics list;
    list.Add(std::move(refused));
    // The list's text names the file without its directory, unlike the file's own warning above,
    // which has the full path.
    EXPECT_EQ(list.LeftOutText(), "a.shp: 1 vertex left out, vertex outside the grid");

    // Picked, such a piece is a line and encloses nothing, whatever is near it.
    MapTest::Shape one;
    MapTest::AddSquare(one, 0, 0, 10, true);
    MapTest::WriteShapefile(dir.File("b.shp"), SHPT_POLYGON, {one});
    // Number 2 is a corner of the only ring, so the ring is broken and nothing closed is left in
    // the file.
    auto piece = MakeFile(dir.File("b.shp"), std::make_unique<RefusingConverter>(2, true));
    ASSERT_TRUE(piece->Read()) << piece->GetErrorText();
    ASSERT_EQ(piece->shapeReader->Polygons[0].openParts, 0u);
    Map::BackgroundGraphics pieces;
    pieces.Add(std::move(piece));
    Map::GraphicsOutline outline;
    // The converter adds 1000, so the click is on the place of the square's left side. Nearness
    // alone must not produce an outline, as an open line has no inside.
    EXPECT_FALSE(pieces.NearestOutline(1000.0, 1005.0, outline));
    EXPECT_TRUE(outline.Empty());

    // Every vertex refused: nothing to draw, and the read fails with the reason.
    class RefusingAll : public RefusingConverter {
    public:
        // Only the reason text of the base class is used; its own Convert, and with it the count,
        // is not reached.
        RefusingAll() : RefusingConverter(-1, true) {}
        bool Convert(double&, double&) override { return false; }
    };
    auto none = MakeFile(dir.File("a.shp"), std::make_unique<RefusingAll>());
    EXPECT_FALSE(none->Read());
    // Three squares of five vertices each, the closing ones included, make 15.
    EXPECT_NE(none->GetErrorText().find("none of its 15 vertices could be converted: vertex outside the grid"),
              std::string::npos)
        << none->GetErrorText();

    // A converter that is not ready after Prepare fails the whole read, with its own reason and
    // not as a matter of single vertices.
    auto notReady = MakeFile(dir.File("a.shp"), std::make_unique<RefusingConverter>(-1, false));
    EXPECT_FALSE(notReady->Read());
    EXPECT_NE(notReady->GetErrorText().find("no target system"), std::string::npos);

    auto missing = MakeFile(dir.File("none.dxf"));
    EXPECT_FALSE(missing->Read());
    EXPECT_NE(missing->GetErrorText().find("none.dxf"), std::string::npos);

    TestSupport::WriteFileBytes(dir.File("c.csv"), "1,2\n");
    auto csv = MakeFile(dir.File("c.csv"));
    // A CSV file is not read as a background, yet that is no error: a false from Read has to be
    // told apart from a failure with HasErrors.
    EXPECT_FALSE(csv->Read());
    EXPECT_FALSE(csv->HasErrors());
}

TEST(GraphicsFile, AnEdgeTheConverterWillNotJoinBreaksItsRing) {
    // The top edge of a square (read from x 0 to x 10 at y 10) crosses the converter's cut.
    class CuttingConverter : public App::GraphicsFileCoordConverter {
    public:
        // Joins is asked about an edge with its ends both as read and as converted. The other
        // methods stay as the base class has them, and these leave the coordinates as they were.
        bool Joins(const App::Shapefiles::ConvertedEdge& e) const override {
            // The test is for one direction only, from x 0 to x 10, which is how the top side runs
            // in a ring written as an outer one.
            return !(e.fromRead.y == 10 && e.toRead.y == 10 && e.from.x == 0 && e.to.x == 10);
        }
    };
    TestSupport::TempDir dir;
    MapTest::Shape square;
    MapTest::AddSquare(square, 0, 0, 10, true);
    MapTest::WriteShapefile(dir.File("a.shp"), SHPT_POLYGON, {square, square});
    auto f = MakeFile(dir.File("a.shp"), std::make_unique<CuttingConverter>());
    ASSERT_TRUE(f->Read()) << f->GetErrorText();
    // Only an edge is lost, not a vertex, so nothing is counted and no warning is given.
    EXPECT_EQ(f->LeftOutVertices, 0u);
    EXPECT_TRUE(f->GetWarnings().empty());
    // Each ring is one open line from the far end of the cut edge round to its near end.
    for (const auto& polygon : f->shapeReader->Polygons) {
        ASSERT_EQ(polygon.openParts, 0u);
        ASSERT_EQ(polygon.parts.size(), 1u);
        // Of the ring's five vertices the closing one repeats the first, so opening it leaves the
        // four corners, each once.
        ASSERT_EQ(polygon.points.size(), 4u);
        EXPECT_EQ(polygon.points.front().x, 10);
        EXPECT_EQ(polygon.points.front().y, 10);
        EXPECT_EQ(polygon.points.back().x, 0);
        EXPECT_EQ(polygon.points.back().y, 10);
    }
}

TEST(GraphicsFile, Extents) {
    TestSupport::TempDir dir;
    auto circle = DxfFile(dir, "c.dxf", Dxf({{0, "CIRCLE"}, {10, "100"}, {20, "200"}, {40, "5"}}));
    // GetExtents takes the maximum before the minimum, x before y. All four are doubles, so
    // swapped arguments would still compile.
    double maxX = 0, minX = 0, maxY = 0, minY = 0;
    ASSERT_TRUE(circle->GetExtents(maxX, minX, maxY, minY));
    // The circle reaches its radius to each side of the centre: 100 - 5 = 95 and 100 + 5 = 105.
    EXPECT_EQ(minX, 95);
    EXPECT_EQ(maxX, 105);
    EXPECT_EQ(minY, 195);
    EXPECT_EQ(maxY, 205);

    auto arc = DxfFile(dir, "a.dxf", Dxf({{0, "ARC"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "180"}}));
    ASSERT_TRUE(arc->GetExtents(maxX, minX, maxY, minY));
    // Only the part of the circle that is drawn counts: the upper half reaches down to y 0, not
    // -1. The tolerance allows for rounding in the sines and cosines.
    EXPECT_NEAR(minX, -1, 1e-12);
    EXPECT_NEAR(maxX, 1, 1e-12);
    EXPECT_NEAR(minY, 0, 1e-12);
    EXPECT_NEAR(maxY, 1, 1e-12);

    circle->attributes.Visible = false;
    // A hidden file has no extents and must leave the caller's values alone; 42 is a mark that
    // would be overwritten otherwise.
    maxX = 42;
    EXPECT_FALSE(circle->GetExtents(maxX, minX, maxY, minY));
    EXPECT_EQ(maxX, 42);
}

TEST(GraphicsFile, DrawsPolygonRingsByOrientation) {
    TestSupport::TempDir dir;
    MapTest::Shape shape;
    MapTest::AddSquare(shape, 0, 0, 100, true);    // outer ring
    MapTest::AddSquare(shape, 25, 25, 50, false);  // hole
    MapTest::WriteShapefile(dir.File("p.shp"), SHPT_POLYGON, {shape});
    auto f = MakeFile(dir.File("p.shp"));
    ASSERT_TRUE(f->Read());

    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        // The painter lives in a block of its own, so that it has finished with the image before
        // the pixels are read.
        QPainter painter(&image);
        Gui::Canvas canvas(painter);
        // World x 0 and y 150 go to pixel (20, 20) at one pixel per unit. The pixels checked below
        // are thus world (10, 50), left of the hole that starts at x 25, then (50, 50) in its
        // middle, and (130, 50) beyond the outer ring.
        f->Draw(canvas, 0, 150, 1, 1, 20, 20, 0, false, 0);
    }
    // World (x, y) lands on pixel (x + 20, 170 - y).
    EXPECT_EQ(image.pixel(30, 120), qRgb(255, 0, 0));     // inside the outer ring: line colour
    EXPECT_EQ(image.pixel(70, 120), qRgb(255, 255, 255)); // inside the hole: fill colour
    EXPECT_EQ(image.pixel(150, 120), qRgb(0, 0, 0));      // outside
}

TEST(GraphicsFile, DxfChainOfConnectedLines) {
    TestSupport::TempDir dir;
    // Lines 0 (A-B), 1 (B-C), 2 (Z-A).
    auto f = DxfFile(dir, "l.dxf", Line(0, 0, 10, 0) + Line(10, 0, 10, 10) + Line(-10, 0, 0, 0));
    // The distance is passed in and out, and a part has to be nearer than it to be picked, so it
    // starts larger than any real one.
    double best = 1e300;
    f->SelectNearest(5, 1, best);
    EXPECT_EQ(f->selectedLines, (std::vector<std::uint32_t>{2, 0, 1}));
    std::vector<coord_struct> v;
    App::dxfcircle_struct c;
    f->GetSelectionOutline(v, c);
    // Three connected lines give four vertices, since the shared ends are not repeated. They run
    // from Z at x -10 to C at y 10.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].X, -10);
    EXPECT_EQ(v[3].Y, 10);
}

TEST(BackgroundGraphics, NearestPartAcrossFiles) {
    TestSupport::TempDir dir;
    Map::BackgroundGraphics list;
    // A click inside a large circle is 50 from its edge; the lines under it are nearer.
    list.Add(DxfFile(dir, "circle.dxf", Dxf({{0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "50"}})));
    list.Add(DxfFile(dir, "a.dxf", Line(-10, 2, 10, 2)));
    list.Add(DxfFile(dir, "b.dxf", Line(-10, -2, 10, -2)));  // as near: the earlier file keeps it
    // The result is the index of the file in the list. Both lines are 2 from the click and the
    // circle 50, so file 1 wins over file 2 by its place alone.
    EXPECT_EQ(list.SelectNearest(0, 0), 1);
    EXPECT_EQ(list.File(1).selectedLines.size(), 1u);
    // Just the winning file keeps a selection; those that were tried and lost hold none.
    EXPECT_TRUE(list.File(2).selectedLines.empty());
    EXPECT_EQ(list.File(0).selectedCircle, -1);

    // Near the edge the circle wins; a point on the edge is not inside it.
    Map::GraphicsOutline outline;
    // The click is 1 inside the circle's edge and 47 from the nearer line.
    ASSERT_TRUE(list.NearestOutline(0, 49, outline));
    EXPECT_EQ(outline.circle.radius, 50);
    EXPECT_TRUE(outline.Contains(10, 10));
    EXPECT_FALSE(outline.Contains(50, 0));
    EXPECT_EQ(list.File(0).selectedCircle, -1);  // the selection is forgotten once taken

    list.showDXF = false;
    // All three files are drawings, so with DXF files switched off there is nothing to pick, which
    // -1 reports.
    EXPECT_EQ(list.SelectNearest(0, 0), -1);
}

TEST(BackgroundGraphics, SelectsPointsInsideAShapefilePolygon) {
    TestSupport::TempDir dir;
    MapTest::Shape shape;
    MapTest::AddSquare(shape, 0, 0, 100, true);
    MapTest::WriteShapefile(dir.File("p.shp"), SHPT_POLYGON, {shape});
    Map::BackgroundGraphics list;
    auto f = MakeFile(dir.File("p.shp"));
    ASSERT_TRUE(f->Read());
    list.Add(std::move(f));
    Map::GraphicsOutline outline;
    // The click is 1 from the left side. The outline has five vertices because the ring's closing
    // corner is included.
    ASSERT_TRUE(list.NearestOutline(1, 50, outline));
    EXPECT_EQ(outline.vertices.size(), 5u);
    EXPECT_TRUE(outline.Contains(50, 50));
    EXPECT_FALSE(outline.Contains(150, 50));
}

TEST(BackgroundGraphics, PolylinePartsHaveNoSegmentBetweenThem) {
    TestSupport::TempDir dir;
    // Part 0 up the left side, part 1 down the right: nothing joins (0, 10) to (20, 10).
    MapTest::Shape parts{{0, 4}, {0, 0, 0, 0, 20, 20, 20, 20, 20}, {0, 4, 7, 10, 10, 7, 4, 2, 0}, {}};
    MapTest::WriteShapefile(dir.File("pl.shp"), SHPT_ARC, {parts});
    // This line runs at y 13 above the gap between the two parts, as the rival for the click
    // below.
    MapTest::Shape near{{}, {5, 15}, {13, 13}, {}};
    MapTest::WriteShapefile(dir.File("near.shp"), SHPT_ARC, {near});
    Map::BackgroundGraphics list;
    for (const char* n : {"pl.shp", "near.shp"}) {
        auto f = MakeFile(dir.File(n));
        ASSERT_TRUE(f->Read());
        list.Add(std::move(f));
    }
    // The click is 2 from the line at y 13 and 10 from either part. A segment wrongly joining the
    // parts at y 10 would be only 1 away, and file 0 would be picked instead.
    EXPECT_EQ(list.SelectNearest(10, 11), 1);

    // A part picked alone gives every one of its vertices.
    Map::GraphicsOutline outline;
    // The click is 1 to the right of the second part, at x 20. Its five vertices come in file
    // order from y 10 down to 0, without the four of the first part.
    ASSERT_TRUE(list.NearestOutline(21, 3, outline));
    ASSERT_EQ(outline.vertices.size(), 5u);
    EXPECT_EQ(outline.vertices[0].Y, 10);
    EXPECT_EQ(outline.vertices[4].Y, 0);
}

TEST(BackgroundGraphics, ExtentsAreTheUnionOfShownFiles) {
    TestSupport::TempDir dir;
    Map::BackgroundGraphics list;
    list.Add(DxfFile(dir, "a.dxf", Line(0, 0, 10, 10)));
    list.Add(DxfFile(dir, "b.dxf", Line(100, 100, 110, 105)));
    extents_struct e;
    // The smallest x comes from the first file and the largest x and y from the second, so neither
    // file alone gives this result.
    ASSERT_TRUE(list.Extents(e));
    EXPECT_EQ(e.MinX, 0);
    EXPECT_EQ(e.MaxX, 110);
    EXPECT_EQ(e.MaxY, 105);
}

}  // namespace

namespace {

// Real drawings drawn at their extents put something on the image and stay inside it.
TEST(BackgroundGraphics, AClickInsideACountryPicksThatCountry) {
    const std::filesystem::path world =
        TestSupport::SharedDir() / "data/public/shapefile/naturalearth_lowres/naturalearth_lowres.shp";
    if (!std::filesystem::exists(world)) GTEST_SKIP() << "no public world shapefile";
    auto f = MakeFile(world.string());
    ASSERT_TRUE(f->Read()) << f->GetErrorText();
    auto& reader = *f->shapeReader;
    ASSERT_TRUE(reader.ReadDBFCounts());
    std::vector<std::string> fields;
    reader.GetFieldNames(fields);
    // If the field is not found, the index equals the number of fields, which the check on the
    // next line catches before it is used.
    const auto nameField = static_cast<std::int32_t>(std::find(fields.begin(), fields.end(), "name") - fields.begin());
    ASSERT_LT(nameField, static_cast<std::int32_t>(fields.size()));
    // Each call starts again from a huge distance, so an earlier pick can't keep a later one from
    // being made. An empty name means that no polygon was picked.
    auto picked = [&](double lon, double lat) {
        double best = 1e300;
        f->SelectNearest(lon, lat, best);
        const std::int32_t polygon = f->selectedPolygonPart.polygon;
        std::string name;
        if (polygon >= 0) reader.ReadStringAttribute(reader.ShapeRecords[static_cast<std::size_t>(polygon)], nameField, name);
        return name;
    };
    // Capitals near a border shared with a neighbour that comes earlier or later in the file.
    const struct {
        double lon, lat;
        const char* country;
    } cases[] = {{6.13, 49.61, "Luxembourg"}, {4.35, 50.85, "Belgium"}, {16.37, 48.21, "Austria"},
                 {17.11, 48.15, "Slovakia"},  {7.75, 48.58, "France"},   {14.42, 50.09, "Czechia"},
                 {-58.38, -34.60, "Argentina"}};
    for (const auto& c : cases) EXPECT_EQ(picked(c.lon, c.lat), c.country) << c.lon << " " << c.lat;

    // A country inside another's outline (an enclave drawn over it) is the smaller ring: Lesotho.
    EXPECT_EQ(picked(27.48, -29.31), "Lesotho");
    // Out at sea, the nearest coast is picked as before.
    EXPECT_FALSE(picked(-30.0, 50.0).empty());

    // The points selected inside the pick are those of that country only.
    Map::BackgroundGraphics list;
    // The file moves into the list here. The lambda above holds f by reference, so it can't be
    // called from this point on.
    list.Add(std::move(f));
    Map::GraphicsOutline outline;
    // The outline comes from a click in Luxembourg, so it has to hold that point and leave out the
    // one in Belgium, the neighbour.
    ASSERT_TRUE(list.NearestOutline(6.13, 49.61, outline));
    EXPECT_TRUE(outline.Contains(6.13, 49.61));
    EXPECT_FALSE(outline.Contains(4.35, 50.85));
}

TEST(ProjectCoordConverter, ConvertsGeographicFilesIntoTheProjectCRSAndRefusesOtherDatums) {
    // A stand-in projection: grid = degrees x 1000.
    App::ProjectCRS project;
    project.code = 32631;
    project.name = "WGS 84 / UTM zone 31N";
    project.geographicCode = 4326;
    project.geographicName = "WGS 84";
    // Latitude comes before longitude and both are in radians: 2 degrees of longitude become an
    // easting of 2000. Latitudes beyond 1.5 radians, about 86 degrees, are refused.
    project.toGrid = [](double lat, double lon, double& e, double& n, Domain::EPSG::NotPlaced&) {
        if (std::fabs(lat) > 1.5) return false;
        e = lon * 180 / M_PI * 1000;
        n = lat * 180 / M_PI * 1000;
        return true;
    };
    // The identification by parameters, as the reference database would answer for UTM zones on WGS 84.
    project.projectedCRSsOf = [](const Domain::ProjectionSummary& prj, double, std::int32_t base) -> std::vector<std::int32_t> {
        // The zone follows from the central meridian: 3 gives (3 + 183) / 6 = 31 and code 32631,
        // the project's own, and 9 gives 192 / 6 = 32 and code 32632. On any other base system the
        // answer is an empty list.
        for (const Domain::ParmSummary& p : prj.parameters)
            if (p.parameter.code == 8802 && base == 4326) return {32600 + static_cast<std::int32_t>(std::stod(p.value) + 183) / 6};
        return {};
    };
    // This text carries no EPSG code, so the system can be identified only by its parameters. The
    // zone changes just the name, and the meridian is what decides.
    const auto esriUtm = [](const char* zone, const char* meridian) {
        return std::string("PROJCS[\"WGS_1984_UTM_Zone_") + zone + "\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
               "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
               "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
               "PARAMETER[\"Central_Meridian\"," + meridian + "],PARAMETER[\"Scale_Factor\",0.9996],"
               "PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";
    };
    const std::string wgs84 = "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                              "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";
    const std::string ed50 = "GEOGCS[\"ED50\",DATUM[\"European_Datum_1950\",SPHEROID[\"International 1924\","
                             "6378388,297]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";
    // Here the text does state its code, and both the datum and the code differ from the
    // project's.
    const std::string otherUtm = "PROJCS[\"ED50 / UTM zone 31N\",GEOGCS[\"ED50\",DATUM[\"European_Datum_1950\",SPHEROID["
                                 "\"International 1924\",6378388,297]],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],"
                                 "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"central_meridian\",3],UNIT[\"metre\",1],"
                                 "AUTHORITY[\"EPSG\",\"23031\"]]";
    const struct {
        const char* what;
        std::string prj;  // empty: no .prj beside the file
        bool projectHasCRS;
        // The square starts at x 2, so 2.0 means left as read and 2000.0 means converted from
        // degrees.
        double x;  // the square's first vertex after the read; NAN: refused
        const char* reason;
    } cases[] = {
        {"no .prj: as read", "", true, 2.0, ""},
        {"no project CRS: as read", wgs84, false, 2.0, ""},
        {"WGS 84 degrees into the project grid", wgs84, true, 2000.0, ""},
        {"another datum", ed50, true, NAN, "no datum transformation"},
        {"another projected CRS", otherUtm, true, NAN, "ED50 / UTM zone 31N"},
        {"the project's grid in ESRI's words: as read", esriUtm("31N", "3.0"), true, 2.0, ""},
        {"the next zone in ESRI's words", esriUtm("32N", "9.0"), true, NAN, "(EPSG 32632) is not the project's"},
        {"a datum not known", "GEOGCS[\"Local\",DATUM[\"D_Local_1999\",SPHEROID[\"GRS_1980\",6378137,298.257222101]],"
                              "PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]]", true, NAN, "D_Local_1999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case keeps the .prj of one case from lying beside the shapefile
        // of the next.
        TestSupport::TempDir dir;
        MapTest::Shape shape;
        MapTest::AddSquare(shape, 2, 1, 0.5, true);
        MapTest::WriteShapefile(dir.File("a.shp"), SHPT_POLYGON, {shape});
        if (!c.prj.empty()) TestSupport::WriteFileBytes(dir.File("a.prj"), c.prj);
        App::ProjectCRS crs = project;
        // An empty project system stands for a project that has none, and the file is then used as
        // read even with a .prj beside it.
        if (!c.projectHasCRS) crs = App::ProjectCRS{};
        Map::BackgroundGraphics list;
        file_data_struct entry;
        entry.FileName = dir.File("a.shp");
        entry.Visible = true;
        // Reconcile is given a function that makes a converter, not a converter, and a key taken
        // from the same system. The messages it returns are the failures to show.
        const auto messages = list.Reconcile({entry}, [&] { return std::make_unique<App::ProjectCoordConverter>(crs); }, crs.Key());
        // A refused file stays in the list as an entry, so the count is 1 in every case; the
        // missing extents below are what show that it is not placed.
        ASSERT_EQ(list.Count(), 1u);
        if (std::isnan(c.x)) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find(dir.File("a.shp")), std::string::npos) << messages[0];
            EXPECT_NE(messages[0].find(c.reason), std::string::npos) << messages[0];
            extents_struct e;
            EXPECT_FALSE(list.Extents(e));  // not drawn where it is not
        } else {
            // The text after << is evaluated only if the check fails, and then there is a first
            // message to print.
            EXPECT_TRUE(messages.empty()) << messages[0];
            // The way from degrees to radians and back may round, so the comparison allows a few
            // last digits.
            EXPECT_DOUBLE_EQ(list.File(0).shapeReader->Polygons[0].points[0].x, c.x);
        }
    }
}

TEST(GraphicsFile, DrawsPublicSamples) {
    const std::filesystem::path dir = TestSupport::SharedDir() / "data/public/dxf/ezdxf";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no public DXF samples";
    for (const char* name : {"usa.dxf", "houses_of_parliament_georeferenced.dxf", "text.dxf", "AC1003_LINE_Example.dxf"}) {
        SCOPED_TRACE(name);
        // Each drawing is optional by itself, so a partial set of samples still tests those that
        // are there.
        if (!std::filesystem::exists(dir / name)) continue;
        auto f = MakeFile((dir / name).string());
        // White lines stand out from the black background, which is how drawn pixels are counted
        // below.
        f->attributes.LineColour = 0xFFFFFF;
        ASSERT_TRUE(f->Read());
        double maxX = 0, minX = 0, maxY = 0, minY = 0;
        ASSERT_TRUE(f->GetExtents(maxX, minX, maxY, minY));
        // A margin of 20 on each side leaves 760 by 560 of the 800 by 600 image. The smaller scale
        // is used for both directions, so the whole drawing fits and keeps its shape.
        const double s = std::min(760 / (maxX - minX), 560 / (maxY - minY));
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            Gui::Canvas canvas(painter);
            // The upper left corner of the extents, minX and maxY, goes to pixel (20, 20), the
            // corner inside the margin.
            f->Draw(canvas, minX, maxY, s, s, 20, 20, 0, false, 0);
        }
        int lit = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) lit += image.pixel(x, y) != qRgb(0, 0, 0);
        // The count is a low bar: it shows that something was drawn, not that it was drawn
        // correctly.
        EXPECT_GT(lit, 100);
        // The picture is kept for looking at; nothing is checked against it.
        image.save(QString::fromStdString((std::filesystem::path(VELMOR_BINARY_DIR) / (std::string(name) + ".png")).string()));
    }
}

}  // namespace
