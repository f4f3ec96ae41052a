/*
 * Writes small shapefile sets into a temporary folder, sometimes overwrites bytes of the .shp or
 * .shx, and checks what ShapeFileReader makes of them. ReadShapes fills one vector for the kind of
 * shape in the file and, beside it, ShapeRecords, which gives the record number of each stored
 * shape. Attribute reads take such a record number, not a position in the vector, so several tests
 * follow a shape through ShapeRecords to its name. ConvertVertices edits what ReadShapes has
 * stored and is therefore called after it. Table access does not depend on ReadShapes and is also
 * tested alone.
 */
#include "shapefiles/ShapeFileReader.h"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>
#include <shapefil.h>

#include "ShapeFixtures.h"
#include "support/TestSupport.h"

using App::Shapefiles::ShapeFileReader;
using ShapeFixtures::NO_LIMIT;
using ShapeFixtures::Shape;
using ShapeFixtures::Vertex;

namespace {

// Two rings (or two polyline parts) with distinct z and m on every vertex.
Shape TwoPartShape(double offset)
{
    // The parts start at vertices 0 and 4, and each part ends on the point it began with, so the
    // same data serves as polyline parts and as closed rings. The first runs clockwise and the
    // second counterclockwise. The offset moves x only, which lets a test tell two shapes apart; m
    // is z + 10, so swapped z and m would show.
    return {{0, 4},
            {{offset + 0, 0, 1, 11}, {offset + 0, 10, 2, 12}, {offset + 10, 10, 3, 13}, {offset + 0, 0, 4, 14},
             {offset + 2, 2, 5, 15}, {offset + 3, 2, 6, 16}, {offset + 3, 3, 7, 17}, {offset + 2, 2, 8, 18}}};
}

// The part list stays empty because a point has no parts. A Shape without any vertices, written {}
// in the tests, becomes a null shape in the file.
Shape Single(double x, double y, double z, double m) { return {{}, {{x, y, z, m}}}; }

// Copies the part starts into a plain vector so that they compare with a literal list. It is a
// template because polylines and polygons are passed to it.
template <class S>
std::vector<std::int32_t> PartStarts(const S& shape)
{
    return {shape.parts.begin(), shape.parts.end()};
}

// Compares exactly, without a tolerance, since a shapefile stores coordinates as binary doubles.
// Where the file type carries no z or m, the reader has to deliver 0, whatever the source vertex
// says.
template <class S>
void ExpectVertices(const S& shape, const Shape& source, bool hasZ, bool hasM, const std::string& label)
{
    // Stops before the loop can index past the shorter list. ASSERT leaves only this helper; the
    // calling test goes on.
    ASSERT_EQ(shape.points.size(), source.vertices.size()) << label;
    for (size_t i = 0; i < source.vertices.size(); ++i) {
        EXPECT_EQ(shape.points[i].x, source.vertices[i].x) << label << " vertex " << i;
        EXPECT_EQ(shape.points[i].y, source.vertices[i].y) << label << " vertex " << i;
        EXPECT_EQ(shape.points[i].z, hasZ ? source.vertices[i].z : 0.0) << label << " vertex " << i;
        EXPECT_EQ(shape.points[i].m, hasM ? source.vertices[i].m : 0.0) << label << " vertex " << i;
    }
}

// Every shape type in its plain, Z and M form, each file holding a shape, a null shape and a shape:
// the kind's vector gets the two shapes with their parts, coordinates and the attributes of their
// own records.
TEST(ShapeFileReader, ReadsEveryKindAndFormWithAttributesOfTheShapesOwnRecord)
{
    // Type is the code in the shapefile header: the plain code, plus 10 for the Z form and plus 20
    // for the M form, so polygon is 5, 15 and 25. A Z form carries m as well, which is why its
    // rows set both flags. Kind picks the vector that must be filled: 1 points, 2 polylines, 3
    // polygons, 4 multipoints.
    const struct {
        int type;
        int kind;
        bool z, m;
    } cases[] = {{1, 1, false, false},  {11, 1, true, true},  {21, 1, false, true},  {3, 2, false, false},
                 {13, 2, true, true},   {23, 2, false, true}, {5, 3, false, false},  {15, 3, true, true},
                 {25, 3, false, true},  {8, 4, false, false}, {18, 4, true, true},   {28, 4, false, true}};
    TestSupport::TempDir dir;
    for (const auto& c : cases) {
        const std::string label = "type " + std::to_string(c.type);
        const std::string base = dir.File("t" + std::to_string(c.type));
        std::vector<Shape> shapes;
        if (c.kind == 1) {
            shapes = {Single(1, 2, 3, 4), {}, Single(5, 6, 7, 8)};
        } else {
            shapes = {TwoPartShape(0), {}, TwoPartShape(100)};
            // Multipoints have vertices but no parts, so the starts taken over from TwoPartShape
            // are removed before writing.
            if (c.kind == 4)
                for (Shape& s : shapes)
                    s.parts.clear();
        }
        ShapeFixtures::WriteSet(base, c.type, shapes);

        ShapeFileReader reader(base + ".shp", NO_LIMIT);
        ASSERT_TRUE(reader.ReadShapes()) << label;
        // The answer must follow the file type: true for the Z and M forms, false for the plain
        // one.
        EXPECT_EQ(reader.HasZOrMValues(), c.z || c.m) << label;
        EXPECT_EQ(reader.Points.empty(), c.kind != 1) << label;
        EXPECT_EQ(reader.Polylines.empty(), c.kind != 2) << label;
        EXPECT_EQ(reader.Polygons.empty(), c.kind != 3) << label;
        EXPECT_EQ(reader.Multipoints.empty(), c.kind != 4) << label;

        // Record 1 is the null shape, so the two stored shapes belong to records 0 and 2. Points
        // and polygons end there; the polyline and multipoint branches add a -1 for their empty
        // last entry.
        std::vector<std::int32_t> records = {0, 2};
        if (c.kind == 1) {
            ASSERT_EQ(reader.Points.size(), 2u) << label;
            EXPECT_EQ(reader.Points[1].x, 5.0);
            EXPECT_EQ(reader.Points[1].z, c.z ? 7.0 : 0.0) << label;
            EXPECT_EQ(reader.Points[1].m, c.m ? 8.0 : 0.0) << label;
        } else if (c.kind == 3) {
            ASSERT_EQ(reader.Polygons.size(), 2u) << label;
            EXPECT_EQ(PartStarts(reader.Polygons[1]), (std::vector<std::int32_t>{0, 4})) << label;
            ExpectVertices(reader.Polygons[1], shapes[2], c.z, c.m, label);
        } else if (c.kind == 2) {
            // Null shapes leave an empty entry at the end rather than a gap.
            ASSERT_EQ(reader.Polylines.size(), 3u) << label;
            EXPECT_EQ(PartStarts(reader.Polylines[0]), (std::vector<std::int32_t>{0, 4})) << label;
            ExpectVertices(reader.Polylines[1], shapes[2], c.z, c.m, label);
            EXPECT_TRUE(reader.Polylines[2].points.empty() && reader.Polylines[2].parts.empty()) << label;
            // The empty entry belongs to no record. With -1 the list becomes {0, 2, -1} and stays
            // as long as Polylines.
            records.push_back(-1);
        } else {
            ASSERT_EQ(reader.Multipoints.size(), 3u) << label;
            EXPECT_TRUE(reader.Multipoints[0].parts.empty()) << label;
            ExpectVertices(reader.Multipoints[1], shapes[2], c.z, c.m, label);
            records.push_back(-1);
        }
        EXPECT_EQ(reader.ShapeRecords, records) << label;

        std::string name;
        double value = 0;
        // ShapeRecords[1] is 2, so the second shape must give "rec2" and 2.5. Using the vector
        // position 1 as record number would read the null shape's row instead.
        ASSERT_TRUE(reader.ReadStringAttribute(reader.ShapeRecords[1], 0, name)) << label;
        ASSERT_TRUE(reader.ReadDoubleAttribute(reader.ShapeRecords[1], 1, value)) << label;
        EXPECT_EQ(name, "rec2") << label;
        EXPECT_EQ(value, 2.5) << label;
    }
}

// A polygon that only touches the limit counts as inside. Dropped and null shapes leave no entry,
// so the record numbers in ShapeRecords become the one link to the attributes.
TEST(ShapeFileReader, AreaOfInterestDropsOnlyPolygonsOutsideAndAttributesStayWithTheirShape)
{
    TestSupport::TempDir dir;
    const std::string base = dir.File("areas");
    // Takes both x values before the y values, and repeats the lower left corner at the end to
    // close the ring.
    auto box = [](double x0, double x1, double y0, double y1) {
        return Shape{{0}, {{x0, y0, 0, 0}, {x0, y1, 0, 0}, {x1, y1, 0, 0}, {x1, y0, 0, 0}, {x0, y0, 0, 0}}};
    };
    // Against limits of 0 to 10 in x and y: record 0 begins at x = 10 and touches the edge, record
    // 1 begins at 10.5 and is outside, record 2 is null, record 3 lies inside, and record 4 ends
    // at x = -1 and is outside.
    ShapeFixtures::WriteSet(base, 5, {box(10, 20, 5, 6), box(10.5, 20, 5, 6), {}, box(1, 2, 1, 2), box(-5, -1, 0, 5)});

    ShapeFileReader limited(base + ".shp", extents_struct(0, 10, 0, 10));
    ASSERT_TRUE(limited.ReadShapes());
    ASSERT_EQ(limited.Polygons.size(), 2u);  // the one touching the edge and the one inside
    EXPECT_EQ(limited.Polygons[1].points[0].x, 1.0);
    EXPECT_EQ(limited.ShapeRecords, (std::vector<std::int32_t>{0, 3}));
    std::string name;
    ASSERT_TRUE(limited.ReadStringAttribute(limited.ShapeRecords[1], 0, name));
    EXPECT_EQ(name, "rec3");

    // Without a limit the four real polygons all arrive; the null record 2 is still missing from
    // the numbers.
    ShapeFileReader all(base + ".shp", NO_LIMIT);
    ASSERT_TRUE(all.ReadShapes());
    EXPECT_EQ(all.Polygons.size(), 4u);
    EXPECT_EQ(all.ShapeRecords, (std::vector<std::int32_t>{0, 1, 3, 4}));
}

// A small set whose shape file header claims about 4 GB (bytes 24-27, in 16-bit words) is refused,
// naming the file, before anything is sized from the claim; the same set with its true length reads.
TEST(ShapeFileReader, HeaderClaimingMoreThanTheFileHoldsIsRefused)
{
    TestSupport::TempDir dir;
    const std::string base = dir.File("claims");
    ShapeFixtures::WriteSet(base, 3, {TwoPartShape(0), TwoPartShape(10)});
    const std::string shp = TestSupport::ReadFileBytes(base + ".shp");
    // Makes sure that the length claimed below is far beyond what the file really holds.
    ASSERT_LT(shp.size(), 1000u);
    {
        // Reading the untouched file first shows that a later refusal comes from the changed
        // length alone. The block ends this reader before the file is overwritten.
        ShapeFileReader reader(base + ".shp", NO_LIMIT);
        ASSERT_TRUE(reader.ReadShapes());
        EXPECT_EQ(reader.Polylines.size(), 2u);
    }
    std::string claims = shp;
    // The length is big-endian, so 7F FF FF FF gives 2147483647 words, the largest signed 32-bit
    // value. Doubled to bytes that is 4294967294, the number in the expected message, which no
    // longer fits a signed 32-bit integer.
    for (size_t i = 24; i < 28; ++i)
        claims[i] = static_cast<char>(i == 24 ? 0x7F : 0xFF);
    TestSupport::WriteFileBytes(base + ".shp", claims);
    ShapeFileReader reader(base + ".shp", NO_LIMIT);
    EXPECT_FALSE(reader.ReadShapes());
    ASSERT_TRUE(reader.HasErrors());
    EXPECT_EQ(reader.GetErrors()[0], base + ".shp: the header of the shape file gives a length of 4294967294 bytes, but the file holds " +
                                         std::to_string(shp.size()) + "; the file is damaged or incomplete");
    EXPECT_TRUE(reader.Polylines.empty());
}

// A conversion that refuses some vertices leaves them out: lines are broken there, a ring that lost
// any becomes open pieces after the whole rings (joined around its closing vertex where that was
// kept), a lone vertex makes no line, and a refused point goes with its record.
TEST(ShapeFileReader, VerticesAConversionRefusesAreLeftOutAndTheLineBrokenThere)
{
    using XY = std::vector<std::pair<double, double>>;
    // Refused lists the source coordinates the callback turns down; parts and points are the
    // expected result. OpenParts is the index of the first part that is no longer a closed ring: 0
    // means that no whole ring is left, 1 that part 0 is whole. Polylines have no such value and
    // use SIZE_MAX.
    struct Case {
        const char* what;
        int type;
        Shape shape;
        XY refused;
        std::vector<std::int32_t> parts;
        XY points;
        size_t openParts;
    };
    const Shape line{{0}, {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}}};
    const Shape ring{{0}, {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}}};
    Shape twoRings = ring;
    // The second ring starts at vertex 5, right after the five vertices of the first, and is the
    // same square moved by 5 in x.
    twoRings.parts.push_back(5);
    for (const Vertex& v : ring.vertices)
        twoRings.vertices.push_back({v.x + 5, v.y, 0, 0});
    // For the joined ring, refusing (1,1) leaves (0,0),(0,1) before the gap and (1,0),(0,0) after
    // it. Both pieces meet in the closing vertex, so they become one piece (1,0),(0,0),(0,1) that
    // holds (0,0) once. Refusing (0,1) and (1,0) leaves only single vertices, hence no part. With
    // two rings, refusing (6,1) keeps the first ring at 0 to 4 and puts the open piece
    // (6,0),(5,0),(5,1) at 5.
    const Case cases[] = {
        {"line broken in the middle", 3, line, {{2, 0}}, {0, 2}, {{0, 0}, {1, 0}, {3, 0}, {4, 0}}, SIZE_MAX},
        {"line losing its start", 3, line, {{0, 0}}, {0}, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, SIZE_MAX},
        {"lone vertices make no line", 3, line, {{1, 0}, {3, 0}}, {}, {}, SIZE_MAX},
        {"ring joined around its closing vertex", 5, ring, {{1, 1}}, {0}, {{1, 0}, {0, 0}, {0, 1}}, 0},
        {"ring losing its closing vertex", 5, ring, {{0, 0}}, {0}, {{0, 1}, {1, 1}, {1, 0}}, 0},
        {"lone closing vertex between two gaps", 5, ring, {{0, 1}, {1, 0}}, {}, {}, 0},
        {"whole ring first, the piece after it", 5, twoRings, {{6, 1}}, {0, 5},
         {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {6, 0}, {5, 0}, {5, 1}}, 1},
    };
    for (const Case& c : cases) {
        TestSupport::TempDir dir;
        const std::string base = dir.File("set");
        // The same shape is written twice, so the second one also shows that shortening the first
        // does not disturb its neighbour.
        ShapeFixtures::WriteSet(base, c.type, {c.shape, c.shape});
        ShapeFileReader reader(base + ".shp", NO_LIMIT);
        ASSERT_TRUE(reader.ReadShapes()) << c.what;
        size_t refused = 0;
        // The callback returns false to refuse a vertex. The result is compared with the refusals
        // counted here, not with a fixed number, so the test does not settle how often a ring's
        // repeated closing vertex is passed in.
        const size_t leftOut = reader.ConvertVertices([&](double& x, double& y) {
            const bool refuse = std::find(c.refused.begin(), c.refused.end(), std::pair(x, y)) != c.refused.end();
            refused += refuse;
            return !refuse;
        });
        EXPECT_EQ(leftOut, refused) << c.what;
        for (size_t k = 0; k < 2; ++k) {
            XY points;
            std::vector<std::int32_t> parts;
            // Keeps this value for polylines, matching the SIZE_MAX in their cases.
            size_t openParts = SIZE_MAX;
            if (c.type == 3) {
                ASSERT_EQ(reader.Polylines.size(), 2u);
                for (const auto& p : reader.Polylines[k].points) points.emplace_back(p.x, p.y);
                parts = PartStarts(reader.Polylines[k]);
            } else {
                ASSERT_EQ(reader.Polygons.size(), 2u);
                for (const auto& p : reader.Polygons[k].points) points.emplace_back(p.x, p.y);
                parts = PartStarts(reader.Polygons[k]);
                openParts = reader.Polygons[k].openParts;
            }
            EXPECT_EQ(points, c.points) << c.what << ", shape " << k;
            EXPECT_EQ(parts, c.parts) << c.what << ", shape " << k;
            EXPECT_EQ(openParts, c.openParts) << c.what << ", shape " << k;
        }
    }

    TestSupport::TempDir dir;
    const std::string base = dir.File("points");
    ShapeFixtures::WriteSet(base, 1, {Single(1, 1, 0, 0), Single(2, 2, 0, 0), Single(3, 3, 0, 0)});
    ShapeFileReader points(base + ".shp", NO_LIMIT);
    ASSERT_TRUE(points.ReadShapes());
    // The callback changes coordinates through its references, so the kept point 3,3 ends as 3,13.
    // The point with x = 2 is refused, and its entry in ShapeRecords has to go too, leaving {0,
    // 2}.
    EXPECT_EQ(points.ConvertVertices([](double& x, double& y) {
        y += 10;
        return x != 2;
    }), 1u);
    ASSERT_EQ(points.Points.size(), 2u);
    EXPECT_EQ(points.Points[1].y, 13);
    EXPECT_EQ(points.ShapeRecords, (std::vector<std::int32_t>{0, 2})) << "each point keeps its own record";
}

// Record 1's index entry points far past the end of the file: the library gives no object.
TEST(ShapeFileReader, UnreadableRecordIsSkippedWithAWarning)
{
    TestSupport::TempDir dir;
    const std::string base = dir.File("broken");
    ShapeFixtures::WriteSet(base, 3, {TwoPartShape(0), TwoPartShape(10), TwoPartShape(20)});
    std::string shx = TestSupport::ReadFileBytes(base + ".shx");
    // An .shx file has a 100-byte header and then 8 bytes for each record: a 4-byte offset and a
    // 4-byte length, both big-endian and in 16-bit words.
    ASSERT_GE(shx.size(), 100u + 3 * 8);
    // Bytes 108 to 111 are the offset of record 1; its length and the other entries stay as
    // written.
    for (size_t i = 0; i < 4; ++i)
        shx[100 + 8 + i] = static_cast<char>(i == 0 ? 0x7F : 0xFF);
    TestSupport::WriteFileBytes(base + ".shx", shx);

    ShapeFileReader reader(base + ".shp", NO_LIMIT);
    // The set has no .prj, which gives a warning of its own. Clearing it leaves just the warning
    // about the record to be counted.
    reader.ClearWarnings();
    ASSERT_TRUE(reader.ReadShapes());
    EXPECT_FALSE(reader.HasErrors());
    ASSERT_EQ(reader.GetWarnings().size(), 1u);
    EXPECT_EQ(reader.GetWarnings()[0], base + ".shp\n\nShape record 1 cannot be read and was skipped");
    // A skipped record is handled like a null shape: the later shape moves up and an empty entry
    // with record -1 closes the list.
    EXPECT_EQ(reader.ShapeRecords, (std::vector<std::int32_t>{0, 2, -1}));
    EXPECT_EQ(reader.Polylines[1].points[0].x, 20.0);
}

// Every index entry points at the last, largest record: the shapes hold more vertices than the file
// has room for, so the vertex storage outgrows what the file's size foretold, and every shape still
// views its own vertices.
TEST(ShapeFileReader, IndexNamingOneRecordManyTimesGivesEachShapeItsVertices)
{
    TestSupport::TempDir dir;
    const std::string base = dir.File("repeated");
    // Forty vertices against two in each of the other records. Read three times, that makes 120
    // vertices, while the file holds only 44.
    Shape big{{0}, {}};
    for (int i = 0; i < 40; ++i)
        big.vertices.push_back({static_cast<double>(i), 2.0 * i, 0, 0});
    ShapeFixtures::WriteSet(base, 3, {{{0}, {{1, 1, 0, 0}, {2, 2, 0, 0}}}, {{0}, {{3, 3, 0, 0}, {4, 4, 0, 0}}}, big});
    std::string shx = TestSupport::ReadFileBytes(base + ".shx");
    ASSERT_EQ(shx.size(), 100u + 3 * 8);
    // Copies the whole 8-byte entry of record 2, offset and length, over those of records 0 and 1.
    for (size_t entry = 0; entry < 2; ++entry)
        for (size_t i = 0; i < 8; ++i)
            shx[100 + entry * 8 + i] = shx[100 + 2 * 8 + i];
    TestSupport::WriteFileBytes(base + ".shx", shx);

    ShapeFileReader reader(base + ".shp", NO_LIMIT);
    ASSERT_TRUE(reader.ReadShapes());
    ASSERT_EQ(reader.Polylines.size(), 3u);
    // Checked only after everything is read: if growing the storage left earlier shapes viewing
    // the old memory, shapes 0 and 1 would show it.
    for (size_t k = 0; k < 3; ++k) {
        ExpectVertices(reader.Polylines[k], big, false, false, "shape " + std::to_string(k));
        EXPECT_EQ(PartStarts(reader.Polylines[k]), (std::vector<std::int32_t>{0}));
    }
}

// The table's code page decides how its bytes read: UTF-8 as it stands, less a character the
// field's width cut; any other code page, or none, as UTF-8 when the bytes are valid UTF-8 and
// else as Latin-1.
TEST(ShapeFileReader, TextsReadByTheCodePageOfTheTable)
{
    // The cut characters are C3, the first of two bytes, and E2 82, the first two of three; both
    // are dropped from a UTF-8 table. Under the other code pages EF before "n" is not valid UTF-8,
    // so it reads as Latin-1 and becomes C3 AF. A lone C3 at the end is likewise kept there, as C3
    // 83.
    const struct {
        const char* codePage;  // for the library's table creation
        const char* stored;    // the bytes of a field of width 5
        const char* read;
    } cases[] = {
        {"UTF-8", "L\xC3\xAFne", "L\xC3\xAFne"},
        {"UTF-8", "Lin\xC3\xAF", "Lin\xC3\xAF"},
        {"UTF-8", "Line\xC3", "Line"},
        {"UTF-8", "Lin\xE2\x82", "Lin"},
        {"LDID/87", "L\xEFne", "L\xC3\xAFne"},
        {"LDID/87", "L\xC3\xAFne", "L\xC3\xAFne"},
        {"1252", "Lin\xC3", "Lin\xC3\x83"},
    };
    TestSupport::TempDir dir;
    int n = 0;
    for (const auto& c : cases) {
        const std::string base = dir.File("cp" + std::to_string(n++));
        // The last argument leaves out the fixture's own table, so the one created below can name
        // its code page.
        ShapeFixtures::WriteSet(base, 1, {Single(1, 1, 0, 0)}, false);
        DBFHandle dbf = DBFCreateEx((base + ".dbf").c_str(), c.codePage);
        ASSERT_NE(dbf, nullptr);
        DBFAddField(dbf, "NAME", FTString, 5, 0);
        DBFWriteStringAttribute(dbf, 0, 0, c.stored);
        // Closing writes the table out; the reader must not open it earlier.
        DBFClose(dbf);
        ShapeFileReader reader(base + ".shp", NO_LIMIT);
        std::string text;
        ASSERT_TRUE(reader.ReadStringAttribute(0, 0, text));
        EXPECT_EQ(text, c.read) << c.codePage << " " << c.stored;
    }
}

// ReadDBFCounts fetches the counts without keeping the table open, while the first attribute read
// opens it and leaves it open. Before either, FieldCount is 0.
TEST(ShapeFileReader, AttributeTableIsOpenedOnDemandAndMissingFilesFailSoftly)
{
    TestSupport::TempDir dir;
    const std::string base = dir.File("pts");
    ShapeFixtures::WriteSet(base, 1, {Single(1, 1, 0, 0), Single(2, 2, 0, 0)});

    ShapeFileReader counts(base + ".shp", NO_LIMIT);
    EXPECT_EQ(counts.FieldCount(), 0);
    ASSERT_TRUE(counts.ReadDBFCounts());
    EXPECT_EQ(counts.FieldCount(), 2);
    EXPECT_EQ(counts.RecordCount(), 2);
    EXPECT_FALSE(counts.DBFHeldOpen);

    ShapeFileReader held(base + ".shp", NO_LIMIT);
    std::string text;
    ASSERT_TRUE(held.ReadStringAttribute(1, 0, text));
    EXPECT_EQ(text, "rec1");
    EXPECT_TRUE(held.DBFHeldOpen);
    EXPECT_EQ(held.RecordCount(), 2);
    // The old entry shows that GetFieldNames replaces the list and does not append to it.
    std::vector<std::string> names = {"stale"};
    held.GetFieldNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"NAME", "VALUE"}));

    // No ".prj": a warning only, the geometry still reads.
    ASSERT_EQ(held.GetWarnings().size(), 1u);
    EXPECT_EQ(held.GetWarnings()[0], base + ".shp\n\nShape .prj file error: Cannot open prj file");
    // Geometry may be read after attributes; the open table does not get in the way.
    EXPECT_TRUE(held.ReadShapes());
    EXPECT_EQ(held.Points.size(), 2u);

    const std::string bare = dir.File("bare");
    ShapeFixtures::WriteSet(bare, 3, {TwoPartShape(0)}, false);
    ShapeFileReader noTable(bare + ".shp", NO_LIMIT);
    EXPECT_TRUE(noTable.ReadShapes());
    EXPECT_FALSE(noTable.ReadDBFCounts());
    // A failed read must leave the caller's variable as it was, so both start with recognisable
    // values.
    text = "kept";
    double value = 7;
    EXPECT_FALSE(noTable.ReadStringAttribute(0, 0, text));
    EXPECT_FALSE(noTable.ReadDoubleAttribute(0, 1, value));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(value, 7);
    // Unlike the attribute reads, GetFieldNames does change its output when there is no table: the
    // list comes back empty.
    names = {"stale"};
    noTable.GetFieldNames(names);
    EXPECT_TRUE(names.empty());

    // A missing file shows only in the return value of ReadShapes; no error is recorded, so
    // callers cannot rely on HasErrors here.
    ShapeFileReader missing(dir.File("none.shp"), NO_LIMIT);
    EXPECT_FALSE(missing.ReadShapes());
    EXPECT_FALSE(missing.HasErrors());

    // A multipatch file opens but holds no kind the reader stores.
    const std::string patch = dir.File("patch");
    ShapeFixtures::WriteSet(patch, 31, {}, false);
    ShapeFileReader multipatch(patch + ".shp", NO_LIMIT);
    EXPECT_TRUE(multipatch.ReadShapes());
    EXPECT_FALSE(multipatch.HasZOrMValues());
    EXPECT_TRUE(multipatch.Points.empty() && multipatch.Polylines.empty() && multipatch.Polygons.empty() &&
                multipatch.Multipoints.empty());
}

}  // namespace
