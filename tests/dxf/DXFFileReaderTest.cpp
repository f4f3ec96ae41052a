/*
 * Runs DXFFileReader over small drawings built in the code, over public sample files and over a
 * layer exported by ogr2ogr. A text goes to a temporary file, Read turns it into the Points,
 * Lines, Circles, Arcs and Texts lists, and the tests compare counts first and then single
 * records. Entities that can't be read or placed leave messages in EntityErrors while Read still
 * returns true; LastError belongs to a file refused as a whole. Arc angles come out as bearings in
 * radians, clockwise from north, while text rotation stays in degrees.
 */
#include "dxf/DXFFileReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "map/MapTestUtils.h"
#include "shapefiles/ShapeFileReader.h"
#include "support/TestSupport.h"

using App::DXFFileReader;
using MapTest::Dxf;

namespace {

// One drawing and what must come out of it. The counts are compared first; check looks at single
// records and is null where the counts say enough.
struct DxfCase {
    const char* name;
    std::string text;
    size_t points, lines, circles, arcs, texts;
    std::function<void(const DXFFileReader&)> check;
};

// Kept at namespace scope so that the lambda of LongTextReadWhole, which captures nothing, can
// compare the result with the very string written to the file.
const std::string LONG_TEXT(300, 'x');

// Each entry gives a name, the drawing, the counts of points, lines, circles, arcs and texts, and
// the check. The name becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores. A polyline counts as its segments: four vertices make 4 lines when group
// 70 closes it and 3 when it is open.
std::vector<DxfCase> Cases() {
    return {
        {"ClosedLwPolylineWithWidths",
         Dxf({{0, "LWPOLYLINE"}, {90, "4"}, {70, "1"}, {43, "0.5"},
              {10, "0"}, {20, "0"}, {40, "2.0"}, {41, "3.0"},
              {10, "10"}, {20, "0"}, {40, "2.0"}, {41, "3.0"},
              {10, "10"}, {20, "10"}, {42, "0.5"},
              {10, "0"}, {20, "10"}, {0, "EOF"}}),
         0, 4, 0, 0, 0,
         [](const DXFFileReader& r) {
             // Each vertex takes its own x and y; widths and bulges count for nothing.
             EXPECT_DOUBLE_EQ(r.Lines[0].x2, 10);
             EXPECT_DOUBLE_EQ(r.Lines[0].y2, 0);
             EXPECT_DOUBLE_EQ(r.Lines[1].x2, 10);
             EXPECT_DOUBLE_EQ(r.Lines[1].y2, 10);
             // The closing segment, from the last vertex (0, 10) back to the first (0, 0).
             EXPECT_DOUBLE_EQ(r.Lines[3].x1, 0);
             EXPECT_DOUBLE_EQ(r.Lines[3].y1, 10);
             EXPECT_DOUBLE_EQ(r.Lines[3].x2, 0);
             EXPECT_DOUBLE_EQ(r.Lines[3].y2, 0);
         }},
        {"OpenLwPolyline",
         Dxf({{0, "LWPOLYLINE"}, {90, "4"}, {70, "0"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"},
              {10, "1"}, {20, "1"}, {10, "0"}, {20, "1"}, {0, "EOF"}}),
         0, 3, 0, 0, 0, nullptr},
        {"LwPolylineWithoutCountTakesItsOwnVertices",
         Dxf({{0, "LWPOLYLINE"}, {90, "4"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}, {10, "1"}, {20, "1"},
              {10, "0"}, {20, "1"}, {0, "LWPOLYLINE"}, {10, "5"}, {20, "5"}, {10, "6"}, {20, "5"}, {10, "6"},
              {20, "6"}, {0, "EOF"}}),
         0, 5, 0, 0, 0,
         [](const DXFFileReader& r) {
             EXPECT_DOUBLE_EQ(r.Lines[4].x1, 6);
             EXPECT_DOUBLE_EQ(r.Lines[4].y2, 6);
         }},
        {"HeavyPolylineClosedByItsOwnFlag",
         Dxf({{0, "POLYLINE"}, {66, "1"}, {10, "0"}, {20, "0"}, {70, "1"},
              {0, "VERTEX"}, {10, "1"}, {20, "1"}, {70, "0"},
              {0, "VERTEX"}, {10, "2"}, {20, "1"}, {70, "0"},
              {0, "VERTEX"}, {10, "2"}, {20, "2"}, {70, "0"},
              {0, "SEQEND"}, {0, "EOF"}}),
         0, 3, 0, 0, 0,
         [](const DXFFileReader& r) {
             // The polyline's own (0, 0) is a dummy point, not a vertex.
             EXPECT_DOUBLE_EQ(r.Lines[0].x1, 1);
             EXPECT_DOUBLE_EQ(r.Lines[2].x2, 1);
             EXPECT_DOUBLE_EQ(r.Lines[2].y2, 1);
         }},
        {"Arc0To90",
         Dxf({{0, "ARC"}, {10, "5"}, {20, "6"}, {40, "2"}, {50, "0"}, {51, "90"}, {0, "EOF"}}),
         0, 0, 0, 1, 0,
         [](const DXFFileReader& r) {
             // DXF counts angles counter-clockwise from east, the reader keeps bearings: 90 - 0
             // gives 90 degrees for the start and 90 - 90 gives 0 for the end.
             EXPECT_NEAR(r.Arcs[0].start_angle, M_PI / 2, 1e-12);
             EXPECT_NEAR(r.Arcs[0].end_angle, 0.0, 1e-12);
             EXPECT_DOUBLE_EQ(r.Arcs[0].radius, 2);
         }},
        {"TextWithoutGroupsTakesDefaults",
         Dxf({{0, "TEXT"}, {10, "1"}, {20, "2"}, {40, "3"}, {50, "30"}, {72, "1"}, {73, "2"}, {11, "4"}, {21, "5"},
              {1, "first"}, {0, "TEXT"}, {10, "7"}, {20, "8"}, {0, "EOF"}}),
         0, 0, 0, 0, 2,
         [](const DXFFileReader& r) {
             // The first TEXT sets rotation, height, both justifications and an alignment point,
             // and none of them may leak into the second. Without groups 11 and 21 the alignment
             // point falls back to the insertion point (7, 8).
             const auto& t = r.Texts[1];
             EXPECT_EQ(t.rotation, 0.0);
             EXPECT_EQ(t.height, 0.0);
             EXPECT_EQ(t.h_justify, 0);
             EXPECT_EQ(t.v_justify, 0);
             EXPECT_EQ(t.text, "");
             EXPECT_EQ(t.align_x, 7.0);
             EXPECT_EQ(t.align_y, 8.0);
             EXPECT_EQ(r.Texts[0].text, "first");
             EXPECT_EQ(r.Texts[0].align_x, 4.0);
         }},
        {"LongTextReadWhole",
         Dxf({{0, "TEXT"}, {10, "1"}, {20, "2"}, {1, LONG_TEXT}, {0, "POINT"}, {10, "3"}, {20, "4"}, {0, "EOF"}}, true),
         1, 0, 0, 0, 1,
         [](const DXFFileReader& r) {
             EXPECT_EQ(r.Texts[0].text, LONG_TEXT);
             // A long value cut into two lines would shift every code and value pair after it, so
             // the point behind the text must come out right as well.
             EXPECT_DOUBLE_EQ(r.Points[0].x, 3);
             EXPECT_DOUBLE_EQ(r.Points[0].y, 4);
         }},
        {"UnknownEntitiesAfterCircleMakeNothing",
         Dxf({{0, "CIRCLE"}, {10, "1"}, {20, "1"}, {40, "1"},
              {0, "MTEXT"}, {10, "5"}, {20, "5"}, {40, "2"}, {1, "note"},
              {0, "HATCH"}, {10, "0"}, {20, "0"}, {40, "1"}, {10, "3"}, {20, "3"}, {40, "1"},
              {0, "ARC"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"},
              {0, "DIMENSION"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"},
              {0, "INSERT"}, {10, "9"}, {20, "9"}, {0, "EOF"}}),
         0, 0, 1, 1, 0, nullptr},
        {"BlockDrawnOnlyWhereInserted",
         Dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B1"}, {10, "0"}, {20, "0"},
              {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {0, "ENDBLK"}, {0, "ENDSEC"},
              {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "b1"}, {10, "100"}, {20, "100"},
              {0, "LINE"}, {10, "5"}, {20, "5"}, {11, "6"}, {21, "6"}, {0, "ENDSEC"}, {0, "EOF"}}),
         0, 2, 0, 0, 0,
         [](const DXFFileReader& r) {
             // The INSERT stands before this LINE in the file, yet the directly drawn line comes
             // first in the list and the block's line follows. The definition in BLOCKS adds no
             // line of its own, hence two and not three.
             EXPECT_DOUBLE_EQ(r.Lines[0].x1, 5);
             EXPECT_DOUBLE_EQ(r.Lines[1].x1, 100);  // block names in any case
             EXPECT_DOUBLE_EQ(r.Lines[1].y2, 101);
         }},
        {"NamesInAnyCase",
         Dxf({{0, "  line "}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {0, "Circle"}, {10, "0"}, {20, "0"},
              {40, "1"}, {0, " eof"}, {0, "POINT"}, {10, "1"}, {20, "1"}}),
         0, 1, 1, 0, 0, nullptr},
        {"FileWithoutEof",
         Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POINT"}, {10, "1"}, {20, "1"}, {0, "TEXT"}, {10, "1"}, {20, "1"},
              {1, "last"}}),
         1, 0, 0, 0, 1,
         [](const DXFFileReader& r) { EXPECT_EQ(r.Texts[0].text, "last"); }},
        {"TextEncodings",
         Dxf({{0, "TEXT"}, {10, "0"}, {20, "0"}, {1, "Bj\xC3\xB8rnev\xC3\xA5g"}, {0, "TEXT"}, {10, "0"}, {20, "0"},
              {1, "caf\xE9 45%%d \\U+00B1"}, {0, "EOF"}}),
         0, 0, 0, 0, 2,
         [](const DXFFileReader& r) {
             EXPECT_EQ(r.Texts[0].text, "Bj\xC3\xB8rnev\xC3\xA5g");  // UTF-8 kept as it stands
             // The lone byte E9 is no valid UTF-8 and becomes C3 A9, %%d becomes the degree sign
             // C2 B0, and \U+00B1 becomes C2 B1.
             EXPECT_EQ(r.Texts[1].text, "caf\xC3\xA9 45\xC2\xB0 \xC2\xB1");  // 8-bit text and escapes
         }},
        {"CircleSeenFromBelowIsMirrored",
         Dxf({{0, "CIRCLE"}, {10, "5"}, {20, "1"}, {40, "1"}, {210, "0"}, {220, "0"}, {230, "-1"}, {0, "EOF"}}),
         0, 0, 1, 0, 0, [](const DXFFileReader& r) { EXPECT_DOUBLE_EQ(r.Circles[0].x, -5); }},
        {"EmptyFile", "", 0, 0, 0, 0, 0, nullptr},
    };
}

// Holds no state of its own; it only ties the DxfCase parameter to the test below.
class DxfSnippet : public ::testing::TestWithParam<DxfCase> {};

// Takes one DxfCase through a real file, so opening, line splitting and entity reading are tested
// together.
TEST_P(DxfSnippet, ReadsAsADrawingProgramDraws) {
    const DxfCase& c = GetParam();
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("a.dxf"), c.text);
    DXFFileReader r;
    ASSERT_TRUE(r.Read(dir.File("a.dxf")));
    EXPECT_EQ(r.Points.size(), c.points);
    EXPECT_EQ(r.Lines.size(), c.lines);
    EXPECT_EQ(r.Circles.size(), c.circles);
    EXPECT_EQ(r.Arcs.size(), c.arcs);
    EXPECT_EQ(r.Texts.size(), c.texts);
    // The checks index into the lists without looking at their size, so they run only when the
    // counts above were right; otherwise Lines[3] of a shorter list would be read out of bounds.
    if (c.check && !::testing::Test::HasFailure()) c.check(r);
}

INSTANTIATE_TEST_SUITE_P(Cases, DxfSnippet, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A refused file makes Read return false and puts the reason in LastError; nothing from it reaches
// the lists.
TEST(DXFFileReader, RefusesWhatItCannotRead) {
    TestSupport::TempDir dir;
    DXFFileReader r;
    EXPECT_FALSE(r.Read(dir.File("missing.dxf")));
    EXPECT_NE(r.LastError().find("missing.dxf"), std::string::npos);

    // The length of 24 is needed: built from the bare literal, the string would end at the first
    // zero byte, after 21 characters.
    TestSupport::WriteFileBytes(dir.File("bin.dxf"), std::string("AutoCAD Binary DXF\r\n\x1a\0\x00\x00", 24));
    EXPECT_FALSE(r.Read(dir.File("bin.dxf")));
    EXPECT_NE(r.LastError().find("binary DXF"), std::string::npos);
    EXPECT_TRUE(r.Points.empty() && r.Lines.empty());
}

// Read does not clear the lists, so the same file read twice gives its point twice. A caller who
// wants one drawing by itself must take a new reader.
TEST(DXFFileReader, AppendsOnASecondRead) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("a.dxf"), Dxf({{0, "POINT"}, {10, "1"}, {20, "2"}, {0, "EOF"}}));
    DXFFileReader r;
    ASSERT_TRUE(r.Read(dir.File("a.dxf")));
    ASSERT_TRUE(r.Read(dir.File("a.dxf")));
    EXPECT_EQ(r.Points.size(), 2u);
}

// Counts taken from the files themselves by a separate reading (a few lines of Python that walk the
// ENTITIES section and count polyline segments), not by this reader.
struct PublicSample {
    const char* file;
    size_t points, lines, circles, arcs, texts;
};

// The test is skipped when the sample directory is absent. Once the directory is there, every
// listed file must exist too, so a half-copied set fails instead of passing unnoticed.
TEST(DXFFileReader, ReadsPublicSamples) {
    const std::filesystem::path dir = TestSupport::SharedDir() / "data/public/dxf";
    if (!std::filesystem::exists(dir)) GTEST_SKIP() << "no public DXF samples";
    const PublicSample samples[] = {
        {"dxf-parser/blocks.dxf", 0, 0, 0, 0, 0},
        {"dxf-parser/extendeddata.dxf", 0, 8, 0, 0, 0},
        {"dxf-parser/mtext-test.dxf", 0, 0, 0, 0, 0},
        {"dxf-parser/polylines.dxf", 0, 304, 0, 0, 0},
        {"ezdxf/AC1003_LINE_Example.dxf", 0, 13, 0, 9, 0},
        {"ezdxf/Leica_Disto_S910.dxf", 11, 10, 0, 0, 11},
        {"ezdxf/Minimal_DXF_AC1009.dxf", 0, 0, 0, 0, 0},
        {"ezdxf/POLI-ALL210_12.DXF", 0, 85, 0, 0, 0},
        {"ezdxf/R12_with_trash_beyond_EOF.dxf", 0, 0, 1, 0, 0},
        {"ezdxf/cc_dxflib.dxf", 0, 4, 0, 0, 0},
        {"ezdxf/houses_of_parliament_georeferenced.dxf", 0, 15, 0, 0, 0},
        {"ezdxf/text.dxf", 0, 359, 0, 0, 62},
        {"ezdxf/usa.dxf", 0, 5650, 0, 0, 0},
    };
    for (const auto& s : samples) {
        // Adds the file name to any failure in this round, since the count comparisons alone would
        // not tell which sample is wrong.
        SCOPED_TRACE(s.file);
        const auto path = dir / s.file;
        ASSERT_TRUE(std::filesystem::exists(path)) << "public sample missing: " << path;
        DXFFileReader r;
        ASSERT_TRUE(r.Read(path.string())) << r.LastError();
        EXPECT_EQ(r.Points.size(), s.points);
        EXPECT_EQ(r.Lines.size(), s.lines);
        EXPECT_EQ(r.Circles.size(), s.circles);
        EXPECT_EQ(r.Arcs.size(), s.arcs);
        EXPECT_EQ(r.Texts.size(), s.texts);
    }
}

}  // namespace

namespace {

// Reads a text through a temporary file and returns the filled reader. The name a.dxf matters,
// because a later test looks for "a.dxf, line " in the messages. EXPECT is used since ASSERT can't
// stand in a function that returns a value.
DXFFileReader ReadText(const std::string& text) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("a.dxf"), text);
    DXFFileReader r;
    EXPECT_TRUE(r.Read(dir.File("a.dxf"))) << r.LastError();
    return r;
}

// Angles compared on the circle: bearings and rotations are not folded into a range.
void ExpectSameAngle(double a, double b) {
    // Both sine and cosine are needed: 30 and 150 degrees share a sine, 30 and -30 a cosine.
    // Together they agree only for the same direction, so 280 and -80 degrees count as equal.
    EXPECT_NEAR(std::sin(a), std::sin(b), 1e-9) << a << " vs " << b;
    EXPECT_NEAR(std::cos(a), std::cos(b), 1e-9) << a << " vs " << b;
}

// Wraps ready group text in a section. The body is joined as it stands, so it must consist of
// whole code and value pairs, and the EOF group is left to the caller.
std::string Section(const std::string& name, const std::string& body) {
    return Dxf({{0, "SECTION"}, {2, name}}) + body + Dxf({{0, "ENDSEC"}});
}

// Puts the messages into one string, so that a search finds a phrase in whichever message holds it
// and a failure can print them all.
std::string Joined(const std::vector<std::string>& messages) {
    std::string s;
    for (const auto& m : messages) s += m + "\n";
    return s;
}

// A block placed inside another block must go through both placements, the inner one first. Each
// kind of entity is checked, since radii, heights and angles change by their own rules and not
// like points.
TEST(DXFFileReader, PlacesNestedBlocksByBasePointScaleAndRotation) {
    const std::string blocks = Section(
        "BLOCKS",
        Dxf({{0, "BLOCK"}, {2, "INNER"}, {70, "0"}, {10, "1"}, {20, "1"},
             {0, "LINE"}, {10, "1"}, {20, "1"}, {11, "2"}, {21, "1"},
             {0, "CIRCLE"}, {10, "1"}, {20, "2"}, {40, "0.5"},
             {0, "ARC"}, {10, "1"}, {20, "1"}, {40, "1"}, {50, "0"}, {51, "90"},
             {0, "TEXT"}, {10, "1"}, {20, "1"}, {40, "1"}, {50, "10"}, {1, "t"},
             {0, "ENDBLK"},
             {0, "BLOCK"}, {2, "OUTER"}, {10, "0"}, {20, "0"},
             {0, "INSERT"}, {2, "INNER"}, {10, "10"}, {20, "0"}, {41, "2"}, {42, "2"}, {50, "90"},
             {0, "ENDBLK"}}));
    // INNER's base point (1, 1) lands on (10, 0) in OUTER. Times 3 and turned by 180 degrees that
    // is (-30, 0), and from (100, 200) it reaches (70, 200). The scales multiply, 2 x 3 = 6, and
    // the rotations add, 90 + 180 = 270.
    const std::string entities =
        Section("ENTITIES", Dxf({{0, "INSERT"}, {2, "OUTER"}, {10, "100"}, {20, "200"}, {41, "3"}, {42, "3"}, {50, "180"}}));
    const DXFFileReader r = ReadText(blocks + entities + Dxf({{0, "EOF"}}));
    EXPECT_TRUE(r.EntityErrors().empty()) << Joined(r.EntityErrors());
    // Together: (70, 200) + 6 x (p - (1, 1)) turned by 270 degrees.
    ASSERT_EQ(r.Lines.size(), 1u);
    EXPECT_NEAR(r.Lines[0].x1, 70, 1e-9);
    EXPECT_NEAR(r.Lines[0].y1, 200, 1e-9);
    // The end (2, 1) lies (1, 0) from the base point; six times that, turned by 270 degrees, is
    // (0, -6), which gives (70, 194).
    EXPECT_NEAR(r.Lines[0].x2, 70, 1e-9);
    EXPECT_NEAR(r.Lines[0].y2, 194, 1e-9);
    ASSERT_EQ(r.Circles.size(), 1u);
    // The centre (1, 2) lies (0, 1) from the base point, which becomes (6, 0) and so (76, 200).
    // The radius only takes the scale: 0.5 x 6 = 3.
    EXPECT_NEAR(r.Circles[0].x, 76, 1e-9);
    EXPECT_NEAR(r.Circles[0].y, 200, 1e-9);
    EXPECT_NEAR(r.Circles[0].radius, 3, 1e-9);
    ASSERT_EQ(r.Arcs.size(), 1u);
    EXPECT_NEAR(r.Arcs[0].x, 70, 1e-9);
    EXPECT_NEAR(r.Arcs[0].radius, 6, 1e-9);
    // 0..90 degrees turned to 270..360: bearings 180 and 90 degrees.
    ExpectSameAngle(r.Arcs[0].start_angle, M_PI);
    ExpectSameAngle(r.Arcs[0].end_angle, M_PI / 2);
    ASSERT_EQ(r.Texts.size(), 1u);
    EXPECT_NEAR(r.Texts[0].x, 70, 1e-9);
    EXPECT_NEAR(r.Texts[0].height, 6, 1e-9);
    // The text's own 10 degrees plus 270 make 280, the same direction as -80.
    ExpectSameAngle(r.Texts[0].rotation * M_PI / 180, -80 * M_PI / 180);
    EXPECT_EQ(r.Texts[0].text, "t");
}

TEST(DXFFileReader, PlacesArraysAndMirroredBlocks) {
    const std::string blocks = Section(
        "BLOCKS", Dxf({{0, "BLOCK"}, {2, "P"}, {10, "0"}, {20, "0"}, {0, "POINT"}, {10, "1"}, {20, "0"},
                       {0, "ARC"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}, {0, "ENDBLK"}}));
    {
        // Groups 70 and 71 ask for 3 columns and 2 rows, 44 and 45 set them 10 and 100 apart.
        const DXFFileReader r = ReadText(blocks + Section("ENTITIES", Dxf({{0, "INSERT"}, {2, "P"}, {10, "0"}, {20, "0"},
                                                                          {70, "3"}, {71, "2"}, {44, "10"}, {45, "100"}})));
        ASSERT_EQ(r.Points.size(), 6u);
        // Columns run faster than rows: point 1 is the second column, 1 + 10 = 11, and point 5 is
        // the third column of the second row, 1 + 20 = 21 and 0 + 100.
        EXPECT_DOUBLE_EQ(r.Points[1].x, 11);
        EXPECT_DOUBLE_EQ(r.Points[5].x, 21);
        EXPECT_DOUBLE_EQ(r.Points[5].y, 100);
    }
    {
        // Mirrored about the y axis, the quarter arc from east to north runs from north to west.
        const DXFFileReader r =
            ReadText(blocks + Section("ENTITIES", Dxf({{0, "INSERT"}, {2, "P"}, {10, "5"}, {20, "0"}, {41, "-1"}})));
        ASSERT_EQ(r.Points.size(), 1u);
        // The x scale of -1 takes the point from 1 to -1, and the insertion at 5 moves it to 4.
        EXPECT_DOUBLE_EQ(r.Points[0].x, 4);
        ASSERT_EQ(r.Arcs.size(), 1u);
        EXPECT_DOUBLE_EQ(r.Arcs[0].x, 5);
        // Mirroring turns the sense of the arc round, so start and end must change places to keep
        // it counter-clockwise. Bearing 0 is north, -90 degrees is west; left unswapped, the arc
        // would cover the other three quarters.
        ExpectSameAngle(r.Arcs[0].start_angle, 0);
        ExpectSameAngle(r.Arcs[0].end_angle, -M_PI / 2);
    }
}

// References that can't be followed are reported, and the rest of the drawing is still read. SELF
// contains itself, NONE is not defined, and SHEET and BOOK nest two arrays of 30000 x 30000, so
// one INSERT of BOOK asks for 9e8 x 9e8 points.
TEST(DXFFileReader, ReportsBlockReferencesItCannotPlace) {
    const std::string blocks = Section(
        "BLOCKS", Dxf({{0, "BLOCK"}, {2, "SELF"}, {10, "0"}, {20, "0"}, {0, "POINT"}, {10, "1"}, {20, "1"},
                       {0, "INSERT"}, {2, "SELF"}, {10, "1"}, {20, "0"}, {0, "ENDBLK"},
                       {0, "BLOCK"}, {2, "DOT"}, {10, "0"}, {20, "0"}, {0, "POINT"}, {10, "0"}, {20, "0"}, {0, "ENDBLK"},
                       {0, "BLOCK"}, {2, "SHEET"}, {10, "0"}, {20, "0"},
                       {0, "INSERT"}, {2, "DOT"}, {70, "30000"}, {71, "30000"}, {0, "ENDBLK"},
                       {0, "BLOCK"}, {2, "BOOK"}, {10, "0"}, {20, "0"},
                       {0, "INSERT"}, {2, "SHEET"}, {70, "30000"}, {71, "30000"}, {0, "ENDBLK"}}));
    {
        const DXFFileReader r = ReadText(blocks + Section("ENTITIES", Dxf({{0, "INSERT"}, {2, "SELF"}, {10, "0"}, {20, "0"},
                                                                          {0, "INSERT"}, {2, "NONE"}, {10, "0"}, {20, "0"},
                                                                          {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}})));
        EXPECT_EQ(r.Points.size(), 1u);  // the block once, without the reference to itself
        EXPECT_EQ(r.Lines.size(), 1u);
        // The phrases are searched in the joined messages, so the order in which the reader
        // reports them is left open.
        const std::string errors = Joined(r.EntityErrors());
        EXPECT_NE(errors.find("\"SELF\" is inserted inside itself"), std::string::npos) << errors;
        EXPECT_NE(errors.find("defines no block \"NONE\""), std::string::npos) << errors;
        EXPECT_NE(errors.find("a.dxf, line "), std::string::npos) << errors;
    }
    {
        // 8.1e17 points asked for by a few lines: the reader stops adding and says so.
        TestSupport::TempDir dir;
        TestSupport::WriteFileBytes(dir.File("a.dxf"), blocks + Section("ENTITIES", Dxf({{0, "INSERT"}, {2, "BOOK"}})));
        DXFFileReader r;
        // The default is checked first, then lowered before Read, so that the limit is reached
        // after thousands of points and not millions.
        EXPECT_EQ(r.MaxInsertedRecords, 10'000'000u);
        r.MaxInsertedRecords = 50'000;
        ASSERT_TRUE(r.Read(dir.File("a.dxf")));
        // Both bounds matter: what was placed before the limit is kept, not thrown away with the
        // whole INSERT, and the limit is not passed. Read still returns true, and the cut shows
        // only in EntityErrors.
        EXPECT_GT(r.Points.size(), 20'000u);
        EXPECT_LE(r.Points.size(), 50'000u);
        EXPECT_NE(Joined(r.EntityErrors()).find("more than 50000"), std::string::npos);
    }
}

// In a hatch the same group codes mean different things by place: 10 and 20 can be an elevation
// point, a vertex, an edge end, a spline control point or a seed point. Only those that belong to
// a boundary may become lines.
TEST(DXFFileReader, ReadsHatchBoundaries) {
    // As GDAL writes a polygon: one polyline path that repeats its first vertex, an elevation point
    // before the paths and a seed point after them.
    const std::string polygon = Dxf({{0, "HATCH"}, {10, "0"}, {20, "0"}, {30, "0"}, {210, "0"}, {220, "0"}, {230, "1"},
                                     {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"},
                                     {92, "2"}, {72, "0"}, {73, "1"}, {93, "5"}, {10, "0"}, {20, "0"}, {10, "10"}, {20, "0"},
                                     {10, "10"}, {20, "10"}, {10, "0"}, {20, "10"}, {10, "0"}, {20, "0"},
                                     {97, "0"}, {75, "0"}, {76, "1"}, {98, "1"}, {10, "5"}, {20, "5"}});
    // Two edge paths: lines and a counter-clockwise arc; lines, a spline and a clockwise arc; then
    // a closed polyline path as a hole. Spline and pattern groups are no boundary.
    const std::string edges = Dxf({{0, "HATCH"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "ANSI31"}, {70, "0"}, {91, "3"},
                                   {92, "1"}, {93, "4"},
                                   {72, "1"}, {10, "20"}, {20, "0"}, {11, "30"}, {21, "0"},
                                   {72, "1"}, {10, "30"}, {20, "0"}, {11, "30"}, {21, "10"},
                                   {72, "2"}, {10, "25"}, {20, "10"}, {40, "5"}, {50, "0"}, {51, "180"}, {73, "1"},
                                   {72, "1"}, {10, "20"}, {20, "10"}, {11, "20"}, {21, "0"},
                                   {97, "1"}, {330, "1F"},
                                   {92, "1"}, {93, "3"},
                                   {72, "1"}, {10, "40"}, {20, "0"}, {11, "41"}, {21, "0"},
                                   {72, "4"}, {94, "3"}, {73, "0"}, {74, "0"}, {95, "8"}, {96, "4"},
                                   {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}, {40, "1"},
                                   {10, "900"}, {20, "900"}, {10, "901"}, {20, "900"}, {10, "902"}, {20, "901"}, {10, "903"}, {20, "903"},
                                   {97, "1"}, {11, "900"}, {21, "900"}, {12, "1"}, {22, "0"}, {13, "1"}, {23, "0"},
                                   {72, "2"}, {10, "40"}, {20, "0"}, {40, "1"}, {50, "270"}, {51, "360"}, {73, "0"},
                                   {97, "0"},
                                   {92, "18"}, {72, "0"}, {73, "1"}, {93, "3"}, {10, "22"}, {20, "2"}, {10, "24"}, {20, "2"},
                                   {10, "23"}, {20, "3"}, {97, "0"},
                                   {75, "1"}, {76, "1"}, {52, "0"}, {41, "1"}, {77, "0"}, {78, "1"}, {53, "45"}, {43, "0"},
                                   {44, "0"}, {45, "-2"}, {46, "2"}, {79, "0"}, {98, "1"}, {10, "500"}, {20, "500"}});
    const DXFFileReader r = ReadText(Section("ENTITIES", polygon + edges) + Dxf({{0, "EOF"}}));
    EXPECT_TRUE(r.EntityErrors().empty()) << Joined(r.EntityErrors());
    // Elevation and seed points carry groups 10 and 20 as a POINT does, but must not turn up as
    // points.
    EXPECT_TRUE(r.Points.empty());
    // The polygon gives 4 lines: its fifth vertex repeats the first, so the closed flag adds no
    // further segment. The first edge path gives 3 lines beside its arc, the second gives 1, as
    // its spline is left out, and the three-cornered hole gives 3.
    ASSERT_EQ(r.Lines.size(), 4u + 3u + 1u + 3u);
    EXPECT_DOUBLE_EQ(r.Lines[3].x1, 0);
    EXPECT_DOUBLE_EQ(r.Lines[3].y1, 10);
    EXPECT_DOUBLE_EQ(r.Lines[3].y2, 0);
    // The spline's coordinates lie at 900 and above and the last seed point at 500, while the real
    // boundaries stay below 100, so one stray value is enough to fail here.
    for (const auto& l : r.Lines) EXPECT_LT(l.x2, 100) << "spline or seed point read as a boundary";
    EXPECT_DOUBLE_EQ(r.Lines[7].x1, 40);
    EXPECT_DOUBLE_EQ(r.Lines[7].x2, 41);
    EXPECT_DOUBLE_EQ(r.Lines[10].x1, 23);  // the hole closed back to its first vertex
    EXPECT_DOUBLE_EQ(r.Lines[10].x2, 22);
    // One outline per path.
    const std::vector<std::size_t> firsts = {0, 4, 7, 8};
    // The paths give 4, 3, 1 and 3 lines, so new ones start at 0, 4, 7 and 8. The entity number
    // must change exactly there: a change elsewhere would break an outline apart, a missing one
    // would join two.
    for (std::size_t i = 1; i < r.Lines.size(); ++i) {
        const bool starts = std::find(firsts.begin(), firsts.end(), i) != firsts.end();
        EXPECT_EQ(r.Lines[i].entity != r.Lines[i - 1].entity, starts) << i;
    }
    ASSERT_EQ(r.Arcs.size(), 2u);
    // The half circle from 0 to 180 degrees about (25, 10) starts in the east, bearing 90, and
    // ends in the west, bearing -90.
    EXPECT_DOUBLE_EQ(r.Arcs[0].x, 25);
    ExpectSameAngle(r.Arcs[0].start_angle, M_PI / 2);
    ExpectSameAngle(r.Arcs[0].end_angle, -M_PI / 2);
    // Written clockwise as 270..360: the arc from east to north.
    ExpectSameAngle(r.Arcs[1].start_angle, M_PI / 2);
    // A clockwise edge counts its angles clockwise, so 270 and 360 stand for 90 and 0 degrees in
    // the usual sense. Turned to run counter-clockwise, the arc starts at 0, bearing 90, and ends
    // at 90, bearing 0.
    ExpectSameAngle(r.Arcs[1].end_angle, 0);
}

// A polygon layer exported by GDAL: every ring arrives as a hatch boundary, vertex for vertex.
TEST(DXFFileReader, ReadsPolygonLayerExportedByGdal) {
    // The same polygons are read along two ways, straight from the shapefile and through the
    // exported DXF, and must agree. The test needs the data and an outside program, so it is
    // skipped, not failed, when either is absent or the export doesn't work.
    const std::filesystem::path shp = TestSupport::SharedDir() / "data/public/shapefile/naturalearth_lowres/naturalearth_lowres.shp";
    if (!std::filesystem::exists(shp)) GTEST_SKIP() << "no public shapefile " << shp;
    if (!TestSupport::HaveCommand("ogr2ogr")) GTEST_SKIP() << "ogr2ogr is not installed";
    TestSupport::TempDir dir;
    const std::string dxf = dir.File("countries.dxf");
    const std::string command = "ogr2ogr -f DXF '" + dxf + "' '" + shp.string() + "' >/dev/null 2>&1";
    if (TestSupport::RunCommand(command).exitCode != 0 || !std::filesystem::exists(dxf)) GTEST_SKIP() << "ogr2ogr could not write DXF";

    App::Shapefiles::ShapeFileReader shapes(shp.string(), extents_struct());
    ASSERT_TRUE(shapes.ReadShapes());
    std::vector<App::dxfline_struct> expected;
    for (const auto& polygon : shapes.Polygons) {
        std::vector<std::int32_t> parts(polygon.parts.begin(), polygon.parts.end());
        if (parts.empty()) parts.push_back(0);
        // parts holds the index of each ring's first point, and a ring ends where the next begins
        // or at the last point. With parts 0 and 5 and nine points the rings are 0..4 and 5..8,
        // making 4 + 3 lines and none from point 4 to point 5.
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const std::size_t first = static_cast<std::size_t>(parts[k]);
            const std::size_t end = k + 1 < parts.size() ? static_cast<std::size_t>(parts[k + 1]) : polygon.points.size();
            // A shapefile ring repeats its first point at the end, so joining neighbours already
            // closes it.
            for (std::size_t v = first + 1; v < end; ++v)
                expected.push_back({polygon.points[v - 1].x, polygon.points[v - 1].y, polygon.points[v].x, polygon.points[v].y});
        }
    }
    DXFFileReader r;
    ASSERT_TRUE(r.Read(dxf)) << r.LastError();
    EXPECT_TRUE(r.EntityErrors().empty()) << Joined(r.EntityErrors());
    // ASSERT, because the loop below uses expected's indices on r.Lines. The comparison also
    // relies on both lists having the rings in the same order.
    ASSERT_EQ(r.Lines.size(), expected.size());
    // Every 97th line is compared. A ring lost or out of place shifts the lines behind it, so
    // samples along the list show it.
    for (std::size_t i = 0; i < expected.size(); i += 97) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(r.Lines[i].x1, expected[i].x1, 1e-9);
        EXPECT_NEAR(r.Lines[i].y1, expected[i].y1, 1e-9);
        EXPECT_NEAR(r.Lines[i].x2, expected[i].x2, 1e-9);
        EXPECT_NEAR(r.Lines[i].y2, expected[i].y2, 1e-9);
    }
}

// Integer groups hold whole numbers in their range; anything else costs the entity, with a message,
// and the rest of the drawing is read.
TEST(DXFFileReader, RefusesIntegerGroupsOutOfRange) {
    // lines and texts count the whole drawing, with the good LINE that is put behind each entity.
    // A null message means that the entity must be read without complaint.
    struct Case {
        const char* name;
        std::string entity;
        std::size_t lines, texts;
        const char* message;
    };
    // Follows each tested entity, so a count of 1 means that the entity was dropped and reading
    // went on correctly after it.
    const std::string line = Dxf({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
    // Only the flag varies. With "+1" the square is closed and gives 4 lines, 5 with the one
    // behind it, so a plus sign is accepted in an integer group.
    const auto square = [](const char* flag) {
        return Dxf({{0, "LWPOLYLINE"}, {90, "4"}, {70, flag}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "0"}, {10, "1"}, {20, "1"},
                    {10, "0"}, {20, "1"}});
    };
    // The code is free, so that the same TEXT can carry a bad value in group 72 or in 73.
    const auto text = [](int code, const char* value) {
        return Dxf({{0, "TEXT"}, {10, "1"}, {20, "1"}, {code, value}, {1, "x"}});
    };
    const std::vector<Case> cases = {
        {"LwPolylineFlags", square("1e10"), 1, 0, "group 70 on line 10 holds \"1e10\", which is no whole number from -32768 to 32767"},
        {"LwPolylineFlagsFraction", square("1.5"), 1, 0, "\"1.5\""},
        {"LwPolylineFlagsSigned", square("+1"), 5, 0, nullptr},
        {"TextHorizontal", text(72, "1e10"), 1, 0, "TEXT left out: group 72"},
        {"TextVertical", text(73, "-99999"), 1, 0, "group 73"},
        {"TextWord", text(72, "left"), 1, 0, "\"left\""},
        {"PolylineFlags",
         Dxf({{0, "POLYLINE"}, {70, "1e10"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "VERTEX"}, {10, "1"}, {20, "0"},
              {0, "SEQEND"}}),
         1, 0, "POLYLINE left out"},
        {"VertexFlags",
         Dxf({{0, "POLYLINE"}, {70, "0"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "VERTEX"}, {10, "1"}, {20, "0"}, {70, "1e10"},
              {0, "VERTEX"}, {10, "2"}, {20, "0"}, {0, "SEQEND"}}),
         2, 0, "VERTEX left out"},
        {"InsertColumns", Dxf({{0, "INSERT"}, {2, "B"}, {10, "0"}, {20, "0"}, {70, "1e10"}}), 1, 0, "INSERT left out: group 70"},
        {"HatchEdgeCount",
         Dxf({{0, "HATCH"}, {91, "1"}, {92, "1"}, {93, "1e10"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "5"}, {97, "0"},
              {75, "0"}}),
         1, 0, "HATCH left out: group 93"},
        {"HatchEdgeType",
         Dxf({{0, "HATCH"}, {91, "1"}, {92, "1"}, {93, "2"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "5"}, {72, "1e10"},
              {97, "0"}, {75, "0"}}),
         1, 0, "group 72"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DXFFileReader r = ReadText(Section("ENTITIES", c.entity + line) + Dxf({{0, "EOF"}}));
        EXPECT_EQ(r.Lines.size(), c.lines);
        EXPECT_EQ(r.Texts.size(), c.texts);
        const std::string errors = Joined(r.EntityErrors());
        if (c.message) {
            // Exactly one message: the groups and vertices that belong to a dropped entity must
            // not raise further ones.
            EXPECT_EQ(r.EntityErrors().size(), 1u) << errors;
            EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        } else {
            EXPECT_TRUE(errors.empty()) << errors;
        }
    }
    // A file of nothing but bad entities: a bounded list of messages, the count of the rest.
    std::string many;
    // Without a bound the 500 bad texts would each leave a message.
    for (int i = 0; i < 500; ++i) many += text(72, "1e10");
    const DXFFileReader r = ReadText(Section("ENTITIES", many + line));
    EXPECT_EQ(r.Lines.size(), 1u);
    // The first 100 messages are kept, and one last entry counts the other 400.
    ASSERT_EQ(r.EntityErrors().size(), 101u);
    EXPECT_NE(r.EntityErrors().back().find("400 more"), std::string::npos) << r.EntityErrors().back();
}

}  // namespace

namespace {

// The file passes through a buffer of 1 MiB: a CR LF split between two fills, a line longer than
// the buffer and CR alone as line end all read as the lines they are.
TEST(DXFFileReader, LineEndsAcrossBufferFills) {
    // Must equal the reader's buffer size, or the CR LF below no longer falls on the border
    // between two fills.
    constexpr std::size_t block = 1 << 20;
    const std::string point = "0\r\nPOINT\r\n10\r\n1\r\n20\r\n2\r\n";
    // "999", CR and LF are 5 bytes, and block - 6 letters bring the text to block - 1. So CR is
    // the last byte of the first fill and LF the first of the second. Taken as two line ends, they
    // would add an empty line and shift every pair after it.
    const std::string split = "999\r\n" + std::string(block - 6, 'c') + "\r\n" + point + "0\r\nEOF\r\n";
    // Guards the arithmetic above: with the CR anywhere else the test would pass without testing
    // the split.
    ASSERT_EQ(split[block - 1], '\r');
    // The comment line alone is three buffers long, so it must be gathered over several fills
    // before the POINT behind it is reached.
    const std::string longLine = "999\r\n" + std::string(3 * block, 'c') + "\r\n" + point;
    // The three texts hold the same point (1, 2), so one set of expectations serves them all. The
    // last uses CR alone as line end throughout.
    for (const std::string& text : {split, longLine, std::string("0\rPOINT\r10\r1\r20\r2\r0\rEOF\r")}) {
        const DXFFileReader r = ReadText(text);
        ASSERT_EQ(r.Points.size(), 1u);
        EXPECT_DOUBLE_EQ(r.Points[0].x, 1);
        EXPECT_DOUBLE_EQ(r.Points[0].y, 2);
    }
}

}  // namespace
