/*
 * Writes small SPS point files into a temporary folder, exports them to a shapefile and reads that
 * shapefile back, so the checks cover the written result as well as return values and error texts.
 * The Export helper runs this path with a new converter and hands back the m values. Tests that
 * look at attributes open the fixture's one output path themselves, after the export has filled
 * it.
 */
#include "app/Definitions.h"
#include "domain/SPSShapeExport.h"
#include "shapefiles/ShapeFileReader.h"
#include "SPSTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using SPSTest::Lines;
using SPSTest::Record;

// A revision 2.1 point record.
std::string Point21(char type, const char* line, const std::string& number, const char* depth = " 2.5",
                    const char* time = "123456") {
    // The fields abut: a ten-character line name fills columns 2 to 11, the number 12 to 21, the x
    // value 47 to 55 and the y value 56 to 65. A longer text would collide with its neighbour, the
    // later field in the list winning.
    return Record({{1, std::string(1, type)}, {2, line}, {12, number}, {24, "1"}, {25, "G1"}, {31, depth},
                   {47, " 600000.0"}, {56, " 6500000.0"}, {72, "010"}, {75, time}});
}

std::string Point21(char type, const char* line, double point, const char* depth = " 2.5",
                    const char* time = "123456") {
    char number[32];
    std::snprintf(number, sizeof number, "%10.2f", point);
    return Point21(type, line, std::string(number), depth, time);
}

class SPSShapeExport : public ::testing::Test {
protected:
    // The m values (point numbers) of the exported shapes.
    std::vector<double> Export(const std::string& text, int interval, char type, int revision = 2) {
        const std::string input = dir.File("in.sps");
        TestSupport::WriteFileBytes(input, text);
        Domain::SPS::SPSConverter converter;
        // The fatal ASSERT macros cannot be used in a function that returns a value, so after a
        // failure the helper runs on and returns what it could read.
        EXPECT_TRUE(converter.ExportShapefile(revision, input, output, interval, type));
        App::Shapefiles::ShapeFileReader reader(output, extents_struct());
        EXPECT_TRUE(reader.ReadShapes());
        std::vector<double> numbers;
        for (const auto& p : reader.Points)
            numbers.push_back(p.m);
        return numbers;
    }
    TestSupport::TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string output = dir.File("out.shp");
};

TEST_F(SPSShapeExport, ThinningKeepsLineEnds) {
    std::vector<std::string> records{Record({{1, "H00 header"}})};
    for (int p = 101; p <= 125; ++p)
        records.push_back(Point21('R', "      1001", p));
    for (int p = 201; p <= 203; ++p)
        records.push_back(Point21('R', "      1002", p));
    EXPECT_EQ(Export(Lines(records), 10, 'R'), (std::vector<double>{101, 110, 120, 125, 201, 203}));
}

TEST_F(SPSShapeExport, GroupsAndOtherRecordTypes) {
    // Two records of point 110 go together; the "S" record of the receiver file is never written.
    const std::string text = Lines({Point21('R', "      1001", 101), Point21('R', "      1001", 105),
                                    Point21('R', "      1001", 110), Point21('R', "      1001", 110),
                                    Point21('S', "      1001", 111), Point21('R', "      1001", 113),
                                    Point21('R', "      1001", 115)});
    EXPECT_EQ(Export(text, 10, 0), (std::vector<double>{101, 110, 110, 115}));
    EXPECT_EQ(Export(text, 0, 0), (std::vector<double>{101, 105, 110, 110, 113, 115}));
    // Input without point records is no failure: Export still expects success and a readable
    // shapefile, here with no shapes.
    EXPECT_TRUE(Export("", 0, 0).empty());
    EXPECT_TRUE(Export(Lines({Record({{1, "H26 only a comment"}})}), 0, 0).empty());
}

TEST_F(SPSShapeExport, AttributesOfARecord) {
    Export(Lines({Point21('S', "      1001", 101, " 2.5", "123456"), Point21('S', "      1001", 102, " 2.5", "")}),
           0, 'S');
    App::Shapefiles::ShapeFileReader reader(output, extents_struct());
    ASSERT_TRUE(reader.ReadShapes());
    ASSERT_EQ(reader.Points.size(), 2u);
    EXPECT_DOUBLE_EQ(reader.Points[0].z, 2.5);
    EXPECT_DOUBLE_EQ(reader.Points[0].x, 600000.0);
    std::string code, time, blankTime;
    double id = 0.0;
    ASSERT_TRUE(reader.ReadStringAttribute(0, 4, code));
    ASSERT_TRUE(reader.ReadDoubleAttribute(0, 2, id));
    ASSERT_TRUE(reader.ReadStringAttribute(0, 14, time));
    ASSERT_TRUE(reader.ReadStringAttribute(1, 14, blankTime));
    EXPECT_EQ(code, "G1");
    EXPECT_DOUBLE_EQ(id, 101.0);
    EXPECT_EQ(time, "12:34:56");
    EXPECT_EQ(blankTime, "00:00:00");
}

// A point whose values the table cannot hold is named and left out; the others are exported and
// keep their own attributes.
TEST_F(SPSShapeExport, PointsThatCannotBeWrittenAreLeftOutByName) {
    const std::string input = dir.File("in.sps");
    const char* name = "  L\xEFne 1";
    // The second point becomes "1234567890.00", 13 characters for a field of 11; the third has
    // depth 1e10, written as 11 digits for a field of 5.
    TestSupport::WriteFileBytes(input, Lines({Point21('S', name, 101), Point21('S', name, "1234567890"),
                                              Point21('S', name, 103, "1e10"), Point21('S', name, 104)}));
    Domain::SPS::SPSConverter converter;
    // False here means that points were left out; the shapefile is still written.
    EXPECT_FALSE(converter.ExportShapefile(2, input, output, 0, 'S'));
    EXPECT_EQ(converter.GetErrors(),
              (std::vector<std::string>{
                  input + ": line L\xC3\xAFne 1 point 1234567890 was not exported: value \"1234567890.00\" is wider "
                          "than the 11 characters of field \"ID\"",
                  input + ": line L\xC3\xAFne 1 point 103.00 was not exported: value \"10000000000\" is wider "
                          "than the 5 characters of field \"PointDepth\""}));

    App::Shapefiles::ShapeFileReader reader(output, extents_struct());
    ASSERT_TRUE(reader.ReadShapes());
    ASSERT_EQ(reader.Points.size(), 2u);
    EXPECT_EQ(reader.Points[1].m, 104.0);
    double id = 0.0;
    std::string line;
    // Shape 1 must find its own values in row 1; a row kept for a skipped point would shift them.
    ASSERT_TRUE(reader.ReadDoubleAttribute(1, 2, id));
    ASSERT_TRUE(reader.ReadStringAttribute(1, 1, line));
    EXPECT_EQ(id, 104.0);
    EXPECT_EQ(line, "L\xC3\xAFne 1");  // the 8-bit name of the file as UTF-8
}

TEST_F(SPSShapeExport, FailuresAreReported) {
    Domain::SPS::SPSConverter converter;
    EXPECT_FALSE(converter.ExportShapefile(2, dir.File("missing.sps"), output, 0, 'S'));
    const std::string input = dir.File("in.sps");
    // This input is valid, so the failure below comes from the output path.
    TestSupport::WriteFileBytes(input, Lines({Point21('S', "      1001", 101)}));
    // The shapefile's folder is a regular file.
    EXPECT_FALSE(converter.ExportShapefile(2, input, input + "/out.shp", 0, 'S'));
}

}  // namespace
