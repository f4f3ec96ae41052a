/*
 * Checks the helpers that recognise, read and format SPS records, and the search for the nearest
 * point of a line. Most file tests build records by column, write them to a temporary folder of
 * their own and compare the helper's answer with a table of cases, SCOPED_TRACE naming the case
 * that fails. The nearest-point search is instead compared with a plain scan over generated lines,
 * so there the expected values come from the test's own code.
 */
#include "app/StreamSource.h"
#include "domain/SPSLineData.h"
#include "domain/SPSUtils.h"
#include "SPSTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace Domain::SPS;
using SPSTest::Record;

// Ends each line with a bare line feed, the last one too, where Lines defaults to carriage return
// and line feed.
std::string Join(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}

TEST(SPSRevision, DetectionRules) {
    const std::string h00v21 = Record({{1, "H00 SPS format version num."}, {33, "SPS 2.1;"}});
    const std::string h023 = Record({{1, "H023 Line sequence number"}, {33, "     7"}});
    const std::string s21 = Record({{1, "S"}, {2, "   1001.00"}, {12, "    101.00"}, {24, "1"}, {25, "E1"}});
    const std::string s10 = Record({{1, "S"}, {2, "1001"}, {18, "     101"}, {26, "1"}, {27, "11"}});
    const std::string x21 = "X  1001   8287311  19248.00  27516.001    1  4351  27023.00  18875.00  19743.001";
    // A revision needs either an H00 header that names it or, with no header at all, a data record
    // in the 2.1 layout. Once a header is present the layout is not used as a fallback: "neither"
    // and "H01 first" stay at -1 although s21 follows. A 1.0 layout alone also gives -1. The
    // sequence is found with H023 on line six, while one line earlier leaves it at -1.
    const struct {
        const char* what;
        std::string text;
        int revision, sequence;
        char firstType;
    } cases[] = {
        {"2.1 with H023 on the sixth line", Join({h00v21, "H01", "H02", "H03", "H04", h023, s21}), 2, 7, 'S'},
        {"H023 on the fifth line", Join({h00v21, "H01", "H02", "H03", h023, s21}), 2, -1, 'S'},
        {"SPS001", Join({"H00 SPS format version num.     SPS001,08OCT1990;", s10}), 1, -1, 'S'},
        {"a date holding 2.1 is no revision field", Join({"H00 SPS format version num.     SPS001,12.12.2021;", s10}),
         1, -1, 'S'},
        {"2.1 outside the revision field", Join({Record({{1, "H00 Rev 2.1 SPS format"}, {33, "V1.0"}}), s10}), 1, -1, 'S'},
        {"neither", Join({"H00 SPS format version num.     unknown", s21}), -1, -1, 'S'},
        {"H01 first", Join({"H01 SPS 2.1", s21}), -1, -1, 'S'},
        {"no header, 2.1 layout", Join({"", "C comment", s21}), 2, -1, 'S'},
        {"no header, 1.0 layout", Join({s10}), -1, -1, 'S'},
        {"no header, 2.1 relation", Join({x21}), 2, -1, 'X'},
        {"short data record", Join({"S  1"}), -1, -1, 'S'},
        {"empty", "", -1, -1, 0},
    };
    TestSupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("rev.sps");
        TestSupport::WriteFileBytes(path, c.text);
        // Neither start value is expected in any case, so the detection has to set both results
        // itself, even for an empty file.
        int sequence = 99;
        char firstType = '?';
        EXPECT_EQ(DetectFileRevision(path, sequence, firstType), c.revision);
        EXPECT_EQ(sequence, c.sequence);
        EXPECT_EQ(firstType, c.firstType);
        EXPECT_EQ(GetFileRevision(path), c.revision);
        auto stream = App::CreateStreamSource(path);
        EXPECT_EQ(DetectStreamRevision(stream.get()), c.revision);
        // The stream must be back at its start, so that a caller can go on to read the file from
        // its first record.
        EXPECT_EQ(stream->GetPosition(), 0);
    }
    int sequence = 5;
    char firstType = 0;
    EXPECT_EQ(DetectFileRevision(dir.File("missing.sps"), sequence, firstType), -1);
    // A file that cannot be opened gives sequence 0, unlike the -1 of a readable file without a
    // sequence.
    EXPECT_EQ(sequence, 0);
    EXPECT_EQ(DetectStreamRevision(nullptr), -1);
}

TEST(SPSRevision, StreamDetectionStopsAtLongLines) {
    TestSupport::TempDir dir;
    const std::string path = dir.File("long.sps");
    // The 80-character comment line ends the stream detection without a result, while the
    // detection by path gets past it and recognises the record by its "E1" at column 25.
    TestSupport::WriteFileBytes(path, Join({std::string(80, 'C'), Record({{1, "S"}, {25, "E1"}})}));
    auto stream = App::CreateStreamSource(path);
    EXPECT_EQ(DetectStreamRevision(stream.get()), -1);
    EXPECT_EQ(GetFileRevision(path), 2);
}

TEST(SPSRecordUtils, FileSpan) {
    TestSupport::TempDir dir;
    const std::string a = Record({{1, "S"}, {2, "   1001.00"}, {12, "    101.00"}, {25, "E1"}, {72, "123"}, {75, "010203"}});
    const std::string b = Record({{1, "S"}, {2, "   1001.00"}, {12, "    109.50"}, {25, "E1"}, {72, "124"}, {75, "235959"}});
    const std::string h00 = Record({{1, "H00 SPS format version num."}, {33, "SPS 2.1;"}});
    double first = 0, last = 0;
    std::string firstTime, lastTime;
    // The closing "EOF" line must not be taken for the last record: the span still ends at 109.5.
    TestSupport::WriteFileBytes(dir.File("span.sps"), Join({h00, a, b}) + "EOF\n");
    EXPECT_EQ(ReadFileSpan(dir.File("span.sps"), first, last, firstTime, lastTime), 1);
    EXPECT_DOUBLE_EQ(first, 101);
    EXPECT_DOUBLE_EQ(last, 109.5);
    EXPECT_EQ(firstTime, "123 01:02:03");
    EXPECT_EQ(lastTime, "124 23:59:59");
    // A span needs two point records. One record gives 0, with or without a final line end, and so
    // does a lone header.
    for (const std::string& text : {Join({h00, a}), h00 + "\n" + a, Join({h00})}) {
        TestSupport::WriteFileBytes(dir.File("one.sps"), text);
        EXPECT_EQ(ReadFileSpan(dir.File("one.sps"), first, last, firstTime, lastTime), 0);
    }
    EXPECT_EQ(ReadFileSpan(dir.File("missing.sps"), first, last, firstTime, lastTime), 0);
}

// The attributes whose columns a point record fills, in the columns of the file's revision;
// relation records hold none.
TEST(SPSRecordUtils, PointAttributesGiven) {
    TestSupport::TempDir dir;
    const std::string v10 = Record({{1, "H00 SPS format version num."}, {33, "SPS001"}});
    const std::string v21 = Record({{1, "H00 SPS format version num."}, {33, "SPS 2.1;"}});
    const struct {
        const char* what;
        std::string text;
        // The indexes are merged over all records and come in ascending order: in the first case
        // the depth stands in the second record, yet the result is 1, 3, 5. A written "0" counts
        // as given, as the static correction in the second case shows; only blank columns do not.
        std::vector<int> given;
    } cases[] = {
        {"2.1: uphole time, surface elevation, then a depth",
         Join({v21, Record({{1, "S"}, {39, "12"}, {66, "  11.5"}}), Record({{1, "S"}, {31, " 5.0"}})}), {1, 3, 5}},
        {"2.1: static correction and water depth of a receiver", Join({v21, Record({{1, "R"}, {30, "0"}, {46, "7"}})}),
         {0, 4}},
        {"1.0: a static correction in the columns of 2.1's depth", Join({v10, Record({{1, "S"}, {32, "5"}})}), {0}},
        {"1.0: datum and uphole time", Join({v10, Record({{1, "R"}, {40, "1"}, {41, "12"}})}), {2, 3}},
        {"relation records", Join({v21, Record({{1, "X"}, {27, "1234567890"}, {66, "999999"}})}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::WriteFileBytes(dir.File("given.sps"), c.text);
        EXPECT_EQ(PointAttributesGiven(dir.File("given.sps")), c.given);
    }
    EXPECT_TRUE(PointAttributesGiven(dir.File("missing.sps")).empty());
}

TEST(SPSRecordUtils, Records80) {
    TestSupport::TempDir dir;
    const std::string full(80, 'R');
    TestSupport::WriteFileBytes(dir.File("r.txt"), full + "\n\nshort\nEOF\n" + std::string(100, 'L') + "\nend");
    std::FILE* file = std::fopen(dir.File("r.txt").c_str(), "r");
    ASSERT_NE(file, nullptr);
    char record[300];
    EXPECT_EQ(ReadRecord80(record, file), 80);
    EXPECT_EQ(std::string(record), full);
    // The empty line is skipped, the short one padded.
    EXPECT_EQ(ReadRecord80(record, file), 6);
    EXPECT_EQ(std::string(record), "short" + std::string(75, ' '));
    EXPECT_EQ(ReadRecord80(record, file), 80);
    // The result is not the length of the buffer: "EOF" keeps its line end, is not padded and
    // still returns 80, whereas "short" returned 6 with 80 characters in the buffer.
    EXPECT_EQ(std::string(record), "EOF\n");
    EXPECT_EQ(ReadRecord80(record, file), 80);
    EXPECT_EQ(std::string(record), std::string(80, 'L'));
    // The 20 characters beyond column 80 of the long line are dropped, so this call already reads
    // the next line, which has no line end of its own.
    EXPECT_EQ(ReadRecord80(record, file), 80);
    EXPECT_EQ(std::string(record), "end");
    EXPECT_EQ(ReadRecord80(record, file), 0);
    std::fclose(file);

    file = std::fopen(dir.File("r.txt").c_str(), "r");
    EXPECT_EQ(ReadRecord80Piecewise(record, file), 80);
    EXPECT_EQ(ReadRecord80Piecewise(record, file), 6);  // the line end of the first, then the empty line
    std::fclose(file);
}

TEST(SPSRecordUtils, TextsAndIndexes) {
    // The text is ten characters wide, and decimals give way to that width: 12345678.9 with two
    // decimals would take 11, so it keeps one, and 123456789 has room for none. For 1e12 even the
    // digits do not fit, and the ten that remain no longer show the value.
    const struct {
        double value;
        const char* text;
    } numbers[] = {{12345678.9, "12345678.9"}, {123456789, " 123456789"}, {1234.5, "   1234.50"},
                   {-12.5, "    -12.50"},    {1e12, "1000000000"}};
    for (const auto& n : numbers)
        EXPECT_EQ(FormatLineNumber(n.value), n.text) << n.value;

    char text[128];
    char out[128];
    std::memset(text, 'a', 100);
    text[100] = '\0';
    // The count is 4 for "H26 ", 76 for the text and 1 for the line end. The caller's own text is
    // shortened to 76 characters as well, so it must be writable.
    EXPECT_EQ(MakeCommentRecord(text, out), 81);
    EXPECT_EQ(std::string(out), "H26 " + std::string(76, 'a') + "\n");
    EXPECT_EQ(std::strlen(text), 76u);
    text[0] = '\0';
    MakeCommentRecord(text, out);
    EXPECT_EQ(std::string(out), "H26 " + std::string(76, ' ') + "\n");

    // Indexes 0 to 9 map to digits, 10 to 35 to capitals and 36 to 61 to small letters; beyond
    // that comes a blank. In the other direction PointIndexOfChar gives 0 for an unknown
    // character, the same as for '0', and only FindPointIndexOfChar tells the two apart.
    EXPECT_EQ(PointIndexChar(61), 'z');
    EXPECT_EQ(PointIndexChar(62), ' ');
    EXPECT_EQ(PointIndexChar(static_cast<unsigned>(-1)), ' ');
    EXPECT_EQ(PointIndexCharOrBlank(-1), ' ');
    EXPECT_EQ(PointIndexCharOrBlank(10), 'A');
    EXPECT_EQ(PointIndexOfChar('#'), 0);
    EXPECT_EQ(FindPointIndexOfChar('#'), -1);
    EXPECT_EQ(FindPointIndexOfChar('0'), 0);
    EXPECT_EQ(PointIndexOfChar('Z'), 35);
    EXPECT_EQ(PointIndexOfChar('a'), 36);

    EXPECT_EQ(FindText({"A", "b", "b"}, "b"), 1);
    EXPECT_EQ(FindText({"A"}, "a"), -1);
}

TEST(SPSRecordUtils, NearestAndKilledPoints) {
    TLineData line;
    point_struct target;
    EXPECT_EQ(NearestPoints(line).Of(target), -1);
    for (double e : {10.0, 3.0, -3.0, 4.0}) {
        point_struct p;
        p.easting = e;
        line.points.push_back(p);
    }
    EXPECT_EQ(NearestPoints(line).Of(target), 1);  // equal distances keep the earlier point

    point_struct p;
    p.pointCode = "G1";
    p.pointIndex = 3;
    // A match in either list is enough, by point code or by point index; codes are compared with
    // regard to case.
    EXPECT_TRUE(IsKilledPoint({"K1", "G1"}, {}, p));
    EXPECT_FALSE(IsKilledPoint({"g1"}, {1, 2}, p));
    EXPECT_TRUE(IsKilledPoint({}, {1, 3}, p));
}

// The finder gives what a look at every point of the line gives, ties to the earlier point, on lines
// running east, north and slantwise, with repeated positions and points without a position.
TEST(SPSRecordUtils, NearestPointsAsALookAtEveryPoint) {
    const auto lookAtAll = [](const point_struct& target, const TLineData& line) {
        double best = 1e300;
        int index = -1;
        for (std::size_t i = 0; i < line.points.size(); ++i) {
            const double d = std::hypot(line.points[i].easting - target.easting,
                                        line.points[i].northing - target.northing);
            // The strict comparison keeps the earlier of two equal distances. It is also false for
            // a NaN distance, so points without a position are never chosen.
            if (d < best) {
                best = d;
                index = static_cast<int>(i);
            }
        }
        return index;
    };
    struct Shape {
        const char* label;
        double east, north;  // a step along the line
    };
    // A fixed seed makes the lines and targets repeat from run to run. It is carried on from shape
    // to shape, and the unsigned arithmetic may wrap around.
    std::uint32_t seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    for (const Shape& shape : {Shape{"east", 25, 0}, Shape{"north", 0, 25}, Shape{"slantwise", 10, -20},
                               Shape{"on one spot", 0, 0}}) {
        SCOPED_TRACE(shape.label);
        TLineData line;
        for (int i = 0; i < 300; ++i) {
            point_struct p;
            const int k = next(60);  // repeated places along the line, in no order
            p.easting = 1000 + shape.east * k + next(3);
            p.northing = 2000 + shape.north * k + next(3);
            // Hits points 5, 102, 199 and 296.
            if (i % 97 == 5) p.easting = std::nan("");
            line.points.push_back(p);
        }
        const NearestPoints nearest(line);
        for (int q = 0; q < 400; ++q) {
            point_struct target;
            // Gives -10 to 69 while the points lie at steps 0 to 59, so some targets fall beyond
            // either end of the line.
            const int k = next(80) - 10;
            target.easting = 1000 + shape.east * k + next(7) - 3 + 0.5 * next(2);
            target.northing = 2000 + shape.north * k + next(7) - 3;
            // Compares indexes and not distances, so the finder must also settle ties as the scan
            // does.
            ASSERT_EQ(nearest.Of(target), lookAtAll(target, line)) << target.easting << " " << target.northing;
        }
        point_struct nowhere;
        nowhere.northing = std::nan("");
        EXPECT_EQ(nearest.Of(nowhere), -1);
    }
}

}  // namespace
