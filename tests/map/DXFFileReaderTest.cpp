/*
 * Checks DXFFileReader by writing DXF text to a scratch file, reading it and looking at the
 * Points, Lines, Circles, Arcs and Texts it fills. Most of the work is in a table of small
 * drawings built with Dxf from pairs of group code and value; DxfSnippet runs once per row,
 * comparing the five counts first and then calling the row's own check on coordinates or text.
 * Separate tests cover files that are refused, a second read into the same reader, and public
 * sample drawings with known counts, which are skipped when their folder is absent.
 */
#include "map/DXFFileReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "MapTestUtils.h"
#include "support/TestSupport.h"

using App::DXFFileReader;
using MapTest::Dxf;

namespace {

struct DxfCase {
    // Becomes the test's name through the generator at the instantiation, so it must be unique and
    // hold only letters, digits and underscores.
    const char* name;
    std::string text;
    size_t points, lines, circles, arcs, texts;
    // May be null when the counts say enough. It may index the lists freely, as it is called only
    // after the counts have matched.
    std::function<void(const DXFFileReader&)> check;
};

const std::string LONG_TEXT(300, 'x');

// Each row gives the name, the file text, then the expected points, lines, circles, arcs and texts
// in that order. Polylines count as segments: four vertices make 4 lines when closed and 3 when
// open. Some rows rest on their counts alone: in NamesInAnyCase the POINT after " eof" must not be
// read, so 0 points are expected, and in BlockDefinitionsNotDrawn the LINE inside the block adds
// nothing, not even through its INSERT, which leaves 1 line.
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
             // The closing segment, made because bit 1 of group 70 is set: it runs from the last
             // vertex (0, 10) back to the first (0, 0).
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
             // The last segment goes from (2, 2) back to the first vertex (1, 1). The polyline is
             // closed by its own 70 of 1, which the 70 of 0 on each vertex must not overwrite.
             EXPECT_DOUBLE_EQ(r.Lines[2].x2, 1);
             EXPECT_DOUBLE_EQ(r.Lines[2].y2, 1);
         }},
        {"Arc0To90",
         Dxf({{0, "ARC"}, {10, "5"}, {20, "6"}, {40, "2"}, {50, "0"}, {51, "90"}, {0, "EOF"}}),
         0, 0, 0, 1, 0,
         [](const DXFFileReader& r) {
             // The file's 0 to 90 degrees is expected as π/2 to 0 radians, so start_angle is not
             // simply group 50 converted. Code that draws from these fields has to keep to this
             // order.
             EXPECT_NEAR(r.Arcs[0].start_angle, M_PI / 2, 1e-12);
             EXPECT_NEAR(r.Arcs[0].end_angle, 0.0, 1e-12);
             EXPECT_DOUBLE_EQ(r.Arcs[0].radius, 2);
         }},
        {"TextWithoutGroupsTakesDefaults",
         Dxf({{0, "TEXT"}, {10, "1"}, {20, "2"}, {40, "3"}, {50, "30"}, {72, "1"}, {73, "2"}, {11, "4"}, {21, "5"},
              {1, "first"}, {0, "TEXT"}, {10, "7"}, {20, "8"}, {0, "EOF"}}),
         0, 0, 0, 0, 2,
         [](const DXFFileReader& r) {
             // The second text gives only its position, so nothing may leak from the first, which
             // set height 3, rotation 30, both justifications and an alignment point. Without
             // groups 11 and 21 the alignment point falls back to the insertion point (7, 8).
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
             // Comparing the whole text shows a cut, and the point after it shows whether the rest
             // of a long line was taken for the next group.
             EXPECT_EQ(r.Texts[0].text, LONG_TEXT);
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
        {"BlockDefinitionsNotDrawn",
         Dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B1"}, {10, "0"}, {20, "0"},
              {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}, {0, "ENDBLK"}, {0, "ENDSEC"},
              {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "B1"}, {10, "100"}, {20, "100"},
              {0, "LINE"}, {10, "5"}, {20, "5"}, {11, "6"}, {21, "6"}, {0, "ENDSEC"}, {0, "EOF"}}),
         0, 1, 0, 0, 0,
         [](const DXFFileReader& r) { EXPECT_DOUBLE_EQ(r.Lines[0].x1, 5); }},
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
             // The lone byte E9 followed by a space is not valid UTF-8, so this text is taken as
             // 8-bit and E9 becomes é in UTF-8; %%d turns into the degree sign and \U+00B1 into ±.
             EXPECT_EQ(r.Texts[1].text, "caf\xC3\xA9 45\xC2\xB0 \xC2\xB1");  // 8-bit text and escapes
         }},
        {"CircleSeenFromBelowIsMirrored",
         Dxf({{0, "CIRCLE"}, {10, "5"}, {20, "1"}, {40, "1"}, {210, "0"}, {220, "0"}, {230, "-1"}, {0, "EOF"}}),
         0, 0, 1, 0, 0, [](const DXFFileReader& r) { EXPECT_DOUBLE_EQ(r.Circles[0].x, -5); }},
        {"EmptyFile", "", 0, 0, 0, 0, 0, nullptr},
    };
}

class DxfSnippet : public ::testing::TestWithParam<DxfCase> {};

TEST_P(DxfSnippet, ReadsAsADrawingProgramDraws) {
    const DxfCase& c = GetParam();
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("a.dxf"), c.text);
    DXFFileReader r;
    // This holds for the EmptyFile row too: a file with no content reads successfully and yields
    // nothing.
    ASSERT_TRUE(r.Read(dir.File("a.dxf")));
    EXPECT_EQ(r.Points.size(), c.points);
    EXPECT_EQ(r.Lines.size(), c.lines);
    EXPECT_EQ(r.Circles.size(), c.circles);
    EXPECT_EQ(r.Arcs.size(), c.arcs);
    EXPECT_EQ(r.Texts.size(), c.texts);
    // A wrong count stops here, since the check would otherwise index past the end of a list.
    if (c.check && !::testing::Test::HasFailure()) c.check(r);
}

INSTANTIATE_TEST_SUITE_P(Cases, DxfSnippet, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DXFFileReader, RefusesWhatItCannotRead) {
    TestSupport::TempDir dir;
    DXFFileReader r;
    EXPECT_FALSE(r.Read(dir.File("missing.dxf")));
    EXPECT_NE(r.LastError().find("missing.dxf"), std::string::npos);

    // The length is given because the text holds zero bytes, at the first of which a plain C
    // string would end: 18 characters, CR LF, 1A and three zeros make 24.
    TestSupport::WriteFileBytes(dir.File("bin.dxf"), std::string("AutoCAD Binary DXF\r\n\x1a\0\x00\x00", 24));
    EXPECT_FALSE(r.Read(dir.File("bin.dxf")));
    // Neither the file name nor the heading "Binary DXF" contains this lower-case wording, so it
    // has to come from the reader. It also shows that the error of the missing file has been
    // replaced.
    EXPECT_NE(r.LastError().find("binary DXF"), std::string::npos);
    EXPECT_TRUE(r.Points.empty() && r.Lines.empty());
}

// Read does not clear the lists, so one point read twice gives two. A caller who wants a single
// drawing needs a fresh reader.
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

TEST(DXFFileReader, ReadsPublicSamples) {
    const std::filesystem::path dir = TestSupport::SharedDir() / "data/public/dxf";
    // An absent folder skips the test, while a single absent sample fails it below.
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
    // The ASSERT checks end the whole test at the first sample that is missing or unreadable; a
    // wrong count is reported under its file name and the loop goes on.
    for (const auto& s : samples) {
        SCOPED_TRACE(s.file);
        const auto path = dir / s.file;
        // A sample named here and not there is a fault of the data folder, not a pass.
        ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing";
        // A new reader for each sample, as a shared one would add up the counts of the files
        // before.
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
