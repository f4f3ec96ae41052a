/*
 * Writes small CSV, DXF and shapefile inputs to a temporary directory, reads them back through the
 * readers and checks the public results: polygons, polylines, points, texts and error text. A
 * reader takes its path in the constructor, and Read fills those lists or returns false with a
 * text that names the file. A coordinate converter, where one is wanted, has to be set before
 * Read. The last test counts vertices with shapelib alone and compares the totals with the
 * reader's.
 */
#include "map/GraphicsFileReaders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "MapTestUtils.h"
#include "support/TestSupport.h"

using namespace App;

namespace {

TEST(GraphicsFileReaderFactory, ChoosesByExtension) {
    // The extension counts in either case, and only the last one of the file name: "a.shp.zip"
    // gives no reader. In "maps.shp/coast" the dot belongs to the directory, so that name has no
    // extension at all.
    struct Case {
        const char* name;
        const char* kind;  // "" for none
    } cases[] = {
        {"a.shp", "SHP"}, {"a.SHP", "SHP"}, {"a.Shp", "SHP"}, {"a.dxf", "DXF"}, {"b.DXF", "DXF"}, {"c.csv", "CSV"},
        {"a.txt", ""}, {"a.shp.zip", ""}, {"a.shpx", ""}, {"noext", ""}, {"dot.", ""}, {"maps.shp/coast", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = CreateGraphicsFileReader(c.name);
        // The factory returns the base type, so the casts find out which reader came back. A
        // reader of some further type shows up as "?" and matches no case.
        const std::string kind = !r ? ""
                                 : dynamic_cast<GraphicsFileReaderSHP*>(r.get()) ? "SHP"
                                 : dynamic_cast<GraphicsFileReaderDXF*>(r.get()) ? "DXF"
                                 : dynamic_cast<GraphicsFileReaderCSV*>(r.get()) ? "CSV"
                                                                                   : "?";
        EXPECT_EQ(kind, c.kind);
    }
}

TEST(GraphicsFileReaderCSV, ReadsPairsAndNamesBadLines) {
    TestSupport::TempDir dir;
    struct Case {
        const char* text;
        bool ok;
        size_t points;
        const char* error;  // part of the error text
    } cases[] = {
        {"", true, 0, ""},
        {"12.5 , 7.25\r\n1,2,3.0,word\n", true, 2, ""},
        {"1,2\n3,4\n5;6\n7,8\n", false, 2, "at line 3"},
        {"x,y\n1,2\n", false, 0, "at line 1: \"x\" is not a number"},
        {"1,2\n3,east\n", false, 1, "at line 2: \"east\""},
        {"1,2\n\n3,4\n", false, 1, "at line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestSupport::WriteFileBytes(dir.File("p.csv"), c.text);
        GraphicsFileReaderCSV r(dir.File("p.csv"));
        EXPECT_EQ(r.Read(), c.ok);
        // Even an empty file gives one polygon, with no points in it. The check is an ASSERT
        // because the next line indexes that polygon.
        ASSERT_EQ(r.polygons.size(), 1u);
        EXPECT_EQ(r.polygons[0].points.size(), c.points);
        const std::string text = r.GetErrorText();
        // For the good cases the wanted part is "", which find locates in any text, so the check
        // then says nothing.
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
        if (!c.ok) {
            EXPECT_NE(text.find("p.csv"), std::string::npos) << text;
        }
    }
    TestSupport::WriteFileBytes(dir.File("p.csv"), "12.5, 7.25\n");
    GraphicsFileReaderCSV r(dir.File("p.csv"));
    ASSERT_TRUE(r.Read());
    EXPECT_EQ(r.polygons[0].points[0].x, 12.5);
    EXPECT_EQ(r.polygons[0].points[0].y, 7.25);
    // The points change lists here: the one pair ends up in points, and polygons is left empty.
    r.PolygonsToPoints();
    EXPECT_EQ(r.points.size(), 1u);
    EXPECT_TRUE(r.polygons.empty());

    GraphicsFileReaderCSV missing(dir.File("none.csv"));
    EXPECT_FALSE(missing.Read());
    EXPECT_NE(missing.GetErrorText().find("none.csv"), std::string::npos);
}

TEST(GraphicsFileReaderSHP, PartsRingsAndMeasures) {
    TestSupport::TempDir dir;
    // The part starts 0 and 4 divide nine vertices into parts of 4 and 5. The second shape written
    // has no vertices and must still keep its place as a polyline without lines.
    MapTest::Shape nine{{0, 4}, {0, 1, 2, 3, 10, 11, 12, 13, 14}, {0, 0, 0, 0, 5, 5, 5, 5, 5}, {}};
    MapTest::WriteShapefile(dir.File("l.shp"), SHPT_ARC, {nine, MapTest::Shape{}});
    GraphicsFileReaderSHP lines(dir.File("l.shp"), extents_struct());
    ASSERT_TRUE(lines.Read()) << lines.GetErrorText();
    ASSERT_EQ(lines.polylines.size(), 2u);
    ASSERT_EQ(lines.polylines[0].lines.size(), 2u);
    EXPECT_EQ(lines.polylines[0].lines[0].points.size(), 4u);
    EXPECT_EQ(lines.polylines[0].lines[1].points.size(), 5u);
    EXPECT_EQ(lines.polylines[0].lines[1].FirstPoint().x, 10);
    EXPECT_TRUE(lines.polylines[1].lines.empty());
    // Joins the parts of each polyline into one line, here 4 + 5 = 9 points. The empty polyline
    // still yields a line, so the count stays 2.
    lines.PolylinesToLines();
    ASSERT_EQ(lines.lines.size(), 2u);
    EXPECT_EQ(lines.lines[0].points.size(), 9u);

    MapTest::Shape holed;
    MapTest::AddSquare(holed, 0, 0, 10, true);
    MapTest::AddSquare(holed, 2, 2, 2, false);
    MapTest::WriteShapefile(dir.File("p.shp"), SHPT_POLYGON, {holed});
    GraphicsFileReaderSHP rings(dir.File("p.shp"), extents_struct());
    ASSERT_TRUE(rings.Read());
    // The outer ring and the hole come back as two polygons in file order. Each square has five
    // points, as the closing corner is repeated.
    ASSERT_EQ(rings.polygons.size(), 2u);
    EXPECT_EQ(rings.polygons[0].points.size(), 5u);
    EXPECT_EQ(rings.polygons[1].points.front().x, 2);

    // Measures below the format's -1e38 are "no data".
    std::vector<MapTest::Shape> pts;
    for (double m : {5.0, -2e39, -1e39, -1e38}) pts.push_back({{}, {1}, {2}, {m}});
    MapTest::WriteShapefile(dir.File("m.shp"), SHPT_POINTM, pts);
    GraphicsFileReaderSHP measures(dir.File("m.shp"), extents_struct());
    ASSERT_TRUE(measures.Read());
    ASSERT_EQ(measures.points.size(), 4u);
    EXPECT_TRUE(measures.points[0].hasM);
    EXPECT_EQ(measures.points[0].m, 5.0);
    EXPECT_FALSE(measures.points[1].hasM);
    EXPECT_FALSE(measures.points[2].hasM);
    // The limit itself is not below the limit, so a measure of exactly -1e38 is kept.
    EXPECT_TRUE(measures.points[3].hasM);

    GraphicsFileReaderSHP missing(dir.File("none.shp"), extents_struct());
    EXPECT_FALSE(missing.Read());
    EXPECT_NE(missing.GetErrorText().find("none.shp"), std::string::npos);
}

// Moves x by 1, so a converted coordinate can be told from one as read. Whether it becomes ready
// in Prepare is chosen by the constructor's flag.
class OffsetConverter : public GraphicsFileCoordConverter {
public:
    explicit OffsetConverter(bool ok) : ok_(ok) {}
    void Prepare() override { ready = ok_; }
    bool Convert(double& x, double&) override {
        x += 1;
        return true;
    }
    std::string LastError() const override { return "datum unknown"; }

private:
    bool ok_;
};

TEST(GraphicsFileReader, ConversionFailureFailsTheRead) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("a.dxf"),
                                MapTest::Dxf({{0, "POINT"}, {10, "1"}, {20, "2"}, {0, "TEXT"}, {10, "3"}, {20, "4"},
                                              {1, "t"}, {50, "30"}, {72, "4"}, {73, "5"}, {0, "EOF"}}));
    GraphicsFileReaderDXF good(dir.File("a.dxf"));
    // The second argument goes with ownership: true for this converter made with new, false below
    // for the one on the stack, which the reader must not delete.
    good.SetCoordConverter(new OffsetConverter(true), true);
    ASSERT_TRUE(good.Read());
    EXPECT_EQ(good.points[0].x, 2);
    // The text gives no second point, so the first one stands in for it: x 3 plus the shift of 1.
    // The shift is applied once.
    EXPECT_EQ(good.texts[0].alignPoint2.x, 4);
    // The angle changes sign on reading, and the justification groups 4 and 5 arrive as 1 and 2,
    // not as written in the file.
    EXPECT_EQ(good.texts[0].rotation, -30);
    EXPECT_EQ(good.texts[0].hJustify, 1);
    EXPECT_EQ(good.texts[0].vJustify, 2);

    GraphicsFileReaderDXF bad(dir.File("a.dxf"));
    OffsetConverter notReady(false);
    bad.SetCoordConverter(&notReady, false);
    EXPECT_FALSE(bad.Read());
    EXPECT_NE(bad.GetErrorText().find("datum unknown"), std::string::npos);
    // When the converter does not become ready the read fails, but the points are already there
    // with their coordinates as read.
    EXPECT_EQ(bad.points[0].x, 1);

    GraphicsFileReaderDXF missing(dir.File("none.dxf"));
    EXPECT_FALSE(missing.Read());
    EXPECT_NE(missing.GetErrorText().find("none.dxf"), std::string::npos);
}

TEST(GraphicsFileReaderSHP, ReadsPublicShapefiles) {
    const std::filesystem::path root = TestSupport::SharedDir() / "data/public/shapefile";
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "no public shapefiles";
    int read = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (e.path().extension() != ".shp") continue;
        SCOPED_TRACE(e.path().string());
        // The shape count straight from shapelib, apart from the readers under test.
        SHPHandle h = SHPOpen(e.path().c_str(), "rb");
        // SHPOpen returns null here, and the reader has to fail on the same file and name it.
        if (!h) {  // a set without its index
            GraphicsFileReaderSHP r(e.path().string(), extents_struct());
            EXPECT_FALSE(r.Read());
            EXPECT_NE(r.GetErrorText().find(e.path().filename().string()), std::string::npos);
            continue;
        }
        int count = 0, type = 0;
        SHPGetInfo(h, &count, &type, nullptr, nullptr);
        std::size_t vertices = 0;
        for (int i = 0; i < count; ++i) {
            SHPObject* o = SHPReadObject(h, i);
            // SHPReadObject can return null for a record it can't read; such a record adds no
            // vertices.
            if (o) vertices += static_cast<std::size_t>(o->nVertices);
            SHPDestroyObject(o);
        }
        SHPClose(h);
        GraphicsFileReaderSHP r(e.path().string(), extents_struct());
        if (e.path().filename() == "POLYLINE.shp") {
            // Its index and table hold one record, the shape file three: a set that does not agree
            // is refused by name, not read half.
            EXPECT_FALSE(r.Read());
            EXPECT_NE(r.GetErrorText().find("POLYLINE.shx"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(r.Read()) << r.GetErrorText();
        // Vertices may sit in points, polygons or polylines depending on the shape type, so the
        // three lists are summed.
        std::size_t got = r.points.size();
        for (const auto& p : r.polygons) got += p.points.size();
        for (const auto& pl : r.polylines)
            for (const auto& l : pl.lines) got += l.points.size();
        EXPECT_EQ(got, vertices);
        ++read;
    }
    // Without this the test would pass on a directory where no file was read in full.
    EXPECT_GT(read, 5);
}

}  // namespace
