/*
 * Writes small SPS texts to a temporary folder, reads them through TFileData and checks the lines,
 * points, relations, extents, order and messages that come out. Records are built column by
 * column, then cut or overwritten at known columns, so an expected message can name the exact file
 * lines at fault. Messages gather in a sink that lives as long as the test, so checks of exact
 * warnings clear it between reads. Several tests open a second file with the same object, which
 * must carry nothing over from the first. Others cover archive members, creating files, reloading,
 * progress and cancelling.
 */
#include "app/ZipArchive.h"
#include "domain/SPSFileData.h"
#include "domain/SPSReadHooks.h"
#include "domain/SPSReadStaging.h"
#include "SPSTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Domain::SPS::SPSFileData_parms_struct;
using Domain::SPS::TFileData;
using SPSTest::Lines;
using SPSTest::Record;

// The text at column 33 states the revision, so a file headed by this record is read without a
// resolver or a remembered answer.
const std::string H00v21 = Record({{1, "H00 SPS format version num."}, {33, "SPS 2.1, JAN2006"}});

// A revision 2.1 source record, 80 columns.
std::string Source21(double line, double point, int day, int hhmmss, double easting = 600000.0,
                     double waterDepth = 10.0) {
    char east[32];
    // The easting has nine columns. With a decimal 123456789 would take eleven and push the
    // northing, day and time out of place; from 1e7 on it is therefore written whole, while
    // 9999999.0 still just fits.
    std::snprintf(east, sizeof east, easting >= 1e7 ? "%9.0f" : "%9.1f", easting);
    char text[128];
    std::snprintf(text, sizeof text, "S%10.2f%10.2f  1E1%4d%4.1f%4d%2d%6.1f%9s%10.1f%6.1f%3d%06d", line, point, 0, 2.0,
                  0, 0, waterDepth, east, 6500000.0, 5.0, day, hhmmss);
    return text;
}

std::string Relation21(double line, double point, int index, double rcvLine, double from, double to) {
    char text[128];
    std::snprintf(text, sizeof text, "X%6d%8d11%10.2f%10.2f%1d%5d%5d1%10.2f%10.2f%10.2f1", 1, 1, line, point, index,
                  1, 100, rcvLine, from, to);
    return text;
}

// Mode 1 reads an existing file and mode 2 creates one; type 0 has Open find the type. The line
// name is set to columns 2 to 11, the width that Source21 writes.
SPSFileData_parms_struct Parms(const std::string& path, char type = 'S', int mode = 1) {
    SPSFileData_parms_struct p;
    p.fileName = path;
    p.recordType = type;
    p.openMode = mode;
    p.slineCol = p.rlineCol = 2;
    p.slineLen = p.rlineLen = 10;
    p.seqCol = 2;
    p.seqLen = 4;
    return p;
}

// With no remembered revisions and no place for an answer for all files, the revision comes from
// the H00 record or, for texts without one, from the FakeResolver that the test sets up.
bool OpenFile(TFileData& file, const std::string& path, char type = 'S') {
    static const std::map<std::string, int> noRevisions;
    return file.Open(Parms(path, type), noRevisions, nullptr);
}

// GoogleTest builds a new fixture for each test, so each starts with its own folder and an empty
// sink. Inside one test both are shared by its cases.
class SPSReading : public ::testing::Test {
protected:
    // Writing a name again replaces the file, which lets the loops below use one name for all
    // their cases.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir.File(name);
        TestSupport::WriteFileBytes(path, bytes);
        return path;
    }
    // The warnings since the last call, which it clears.
    void ExpectWarnings(const std::vector<std::string>& expected) {
        // Comparing the whole list also catches a warning too many. It is cleared afterwards
        // because the next case of a loop compares against its own warnings alone.
        EXPECT_EQ(sink.warnings, expected);
        sink.warnings.clear();
    }
    TestSupport::TempDir dir;
    SPSTest::RecordingSink sink;
};

TEST_F(SPSReading, HeaderFactorsApplyOnlyToLaterRecords) {
    // The three points carry the same raw fields and differ in the headers before them. The second
    // easting becomes 123456789 * 0.01 = 1234567.89, and the third point also has its depth
    // scaled, 10 * 0.3048 = 3.048. The first keeps its raw values, since a header does not reach
    // back.
    const std::string path =
        Write("factors.sps", Lines({H00v21, Source21(1001, 101, 10, 100000, 123456789, 10.0),
                                   Record({{1, "H201 Map grid units"}, {33, "0.01"}}),
                                   Source21(1001, 102, 10, 100010, 123456789, 10.0),
                                   Record({{1, "H26 Depth/tide units"}, {25, "0.3048"}}),
                                   Source21(1001, 103, 10, 100020, 123456789, 10.0)}));
    TFileData file;
    ASSERT_TRUE(OpenFile(file, path));
    ASSERT_EQ(file.lines.size(), 1u);
    const auto& points = file.lines[0].points;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[0].easting, 123456789.0);
    EXPECT_DOUBLE_EQ(points[1].easting, 1234567.89);
    EXPECT_DOUBLE_EQ(points[2].easting, 1234567.89);
    EXPECT_DOUBLE_EQ(points[1].attributes[4], 10.0);
    EXPECT_DOUBLE_EQ(points[2].attributes[4], 10.0 * 0.3048);
    EXPECT_DOUBLE_EQ(points[2].attributes[5], 5.0 * 0.3048);
    EXPECT_EQ(file.headerLines.size(), 3u);
    // The extent is taken from the values as they were scaled on reading, so the unscaled first
    // point stays the largest.
    EXPECT_DOUBLE_EQ(file.maxEasting, 123456789.0);

    // The same object reading another file starts from clean extents and factors.
    const std::string plain = Write("plain.sps", Lines({H00v21, Source21(1001, 101, 10, 100000, 500.0, 10.0)}));
    // Were the 0.01 of the first file still in force, this easting would read 5 instead of 500;
    // were its extent kept, the maximum would stay at 123456789.
    ASSERT_TRUE(OpenFile(file, plain));
    EXPECT_FALSE(file.hundredthsCoords);
    EXPECT_DOUBLE_EQ(file.depthTideFactor, 1.0);
    EXPECT_DOUBLE_EQ(file.maxEasting, 500.0);
    EXPECT_DOUBLE_EQ(file.lines[0].points[0].easting, 500.0);
}

TEST_F(SPSReading, YearEndAndLeapDayOrder) {
    // In file order 1, 365, 2, 366: acquisition order is 365, 366, 1, 2.
    const std::string path =
        Write("yearend.sps", Lines({H00v21, Source21(7, 11, 1, 1000), Source21(7, 12, 365, 230000),
                                   Source21(7, 13, 2, 10000), Source21(7, 14, 366, 120000),
                                   Source21(7, 15, 365, 220000)}));
    TFileData file;
    ASSERT_TRUE(OpenFile(file, path));
    ASSERT_EQ(file.lines.size(), 1u);
    const auto& line = file.lines[0];
    std::vector<int> days;
    for (const auto& p : line.points)
        days.push_back(p.dayOfYear);
    EXPECT_EQ(days, (std::vector<int>{365, 365, 366, 1, 2}));
    // Point 15 comes last in the file, but its 22:00 on day 365 precedes the 23:00 of point 12.
    // The full order is 15, 12, 14, 11, 13, so the first and last point follow the sorted line and
    // not the smallest and largest number.
    EXPECT_DOUBLE_EQ(line.points[0].pointNumber, 15);
    EXPECT_DOUBLE_EQ(line.firstPoint, 15);
    EXPECT_DOUBLE_EQ(line.lastPoint, 13);
    EXPECT_TRUE(line.sorted);
    EXPECT_EQ(line.firstDay, 1);  // the range keeps days of year, not acquisition order
    EXPECT_EQ(line.lastDay, 366);
}

TEST_F(SPSReading, RecordsOfEveryLineEnd) {
    const std::string full = Source21(5, 1, 10, 100000);
    // 71 columns end just before the day, so this record has neither day nor time and must still
    // be read as a point.
    const std::string untimed = Source21(5, 2, 0, 0).substr(0, 71);  // trailing blanks trimmed
    // A line may end in LF, CR LF or a lone CR, and the last one may have no line end. The
    // 79-character record lacks just the last digit of its time. The bare text EOF, comments and
    // blank lines add no points.
    const struct {
        const char* what;
        std::string bytes;
        std::size_t points;
    } cases[] = {
        {"short untimed last record without line end", H00v21 + "\n" + full + "\n" + untimed, 2},
        {"79-character last record", H00v21 + "\n" + full + "\n" + full.substr(0, 79), 2},
        {"CR LF records then EOF", Lines({H00v21, full, full}) + "EOF", 2},
        {"80 characters without line end", H00v21 + "\r" + full + "\r" + full, 2},
        {"blank lines and comments", Lines({H00v21, "", "C comment", full, "   ", ""}, "\n"), 1},
        {"header records only", Lines({H00v21, "H26 nothing else"}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFileData file;
        ASSERT_TRUE(OpenFile(file, Write("ends.sps", c.bytes)));
        std::size_t points = 0;
        for (const auto& line : file.lines)
            points += line.points.size();
        EXPECT_EQ(points, c.points);
    }
}

TEST_F(SPSReading, RecordsCutBeforeTheirCoordinatesAreReported) {
    const std::string full = Source21(5, 1, 10, 100000);
    const std::string other = Source21(5, 2, 10, 100010);
    // The limit is column 65, where the northing ends. Cut at 64 the northing still looks like a
    // number, "6500000.", yet the record is refused, because a missing last digit can't be told
    // from a complete value. Cut at 68 both coordinates are whole and the record counts.
    const struct {
        const char* what;
        std::string bytes;
        std::size_t points;
        const char* warning;
    } cases[] = {
        {"last record cut in its easting", H00v21 + "\n" + full + "\n" + other + "\n" + full.substr(0, 50), 2,
         ": 1 record too short to hold its coordinates not read (line 4)"},
        {"last record cut in its northing", H00v21 + "\n" + full + "\n" + other.substr(0, 64), 1,
         ": 1 record too short to hold its coordinates not read (line 3)"},
        {"short records among full ones", Lines({H00v21, full.substr(0, 30), full, "S", other}), 2,
         ": 2 records too short to hold their coordinates not read (lines 2 and 4)"},
        {"last record cut after its northing", H00v21 + "\n" + full + "\n" + other.substr(0, 68), 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("cut.sps", c.bytes);
        TFileData file;
        ASSERT_TRUE(OpenFile(file, path));
        std::size_t points = 0;
        for (const auto& line : file.lines)
            for (const auto& point : line.points) {
                ++points;
                // Checking each kept point shows that a cut record did not slip in with a
                // shortened coordinate while the count happened to agree.
                EXPECT_DOUBLE_EQ(point.easting, 600000.0);
                EXPECT_DOUBLE_EQ(point.northing, 6500000.0);
            }
        EXPECT_EQ(points, c.points);
        // An empty text in the table means that no warning is expected, not a warning consisting
        // of the path alone.
        ExpectWarnings(*c.warning ? std::vector<std::string>{path + c.warning} : std::vector<std::string>{});
    }
}

// A record with `text` over its columns from `column` on.
std::string Spoilt(std::string record, int column, const std::string& text) {
    // Columns count from 1 and string positions from 0. As many characters go out as come in, so
    // the later fields stay in place: an "x" at column 50 damages the easting in 47 to 55 and
    // nothing else.
    return record.replace(static_cast<std::size_t>(column - 1), text.size(), text);
}

TEST_F(SPSReading, FilesWithoutRecordsOfTheirTypeSayWhy) {
    const std::string source = Source21(5, 1, 10, 100000);
    const std::string relation = Relation21(100, 101, 1, 200, 1, 50);
    // When no record is read, one summary gives the reasons and names at most ten lines: 12
    // ignored lines give ten numbers and "2 more". Blank lines, headers and the closing EOF don't
    // count as ignored. The reasons don't follow the file's order: the C comment before the NUL
    // byte stands first in its file but last in the message.
    const struct {
        const char* what;
        char type;
        std::string bytes;
        const char* warning;
    } cases[] = {
        {"records indented by a blank", 'S', Lines({H00v21, " " + source, " " + source, "EOF"}),
         ": no source or receiver records read; 2 lines ignored (2 begin with a blank; lines 2 and 3)"},
        {"relations opened as receivers", 'R', Lines({H00v21, relation, "C comment", "   "}),
         ": no source or receiver records read; 2 lines ignored (1 is an X record, 1 begins with another "
         "character; lines 2 and 3)"},
        {"points opened as relations", 'X', Lines({H00v21, source, "\t" + relation, source}),
         ": no relation records read; 3 lines ignored (2 are S records, 1 begins with a blank; lines 2, 3 and 4)"},
        {"header records only", 'S', Lines({H00v21, "H26 nothing else"}), ""},
        // The line reader ends a line's text at a NUL byte, which leaves the record short.
        {"records holding a NUL byte or a control character", 'S',
         Lines({H00v21, "C comment", Spoilt(source, 30, std::string(1, '\0')), Spoilt(source, 50, "\x07"),
                source.substr(0, 40)}),
         ": no source or receiver records read; 4 lines ignored (2 hold NUL bytes or control characters, 1 is too "
         "short to hold its coordinates, 1 begins with another character; lines 2, 3, 4 and 5)"},
        {"the first lines of many named", 'X', Lines({H00v21, "C", "C", "C", "C", "C", "C", "C", "C", "C", "C", "C",
                                                      Spoilt(relation, 30, "o")}),
         ": no relation records read; 12 lines ignored (1 does not read as a record, 11 begin with another "
         "character; lines 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 and 2 more)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("empty.sps", c.bytes);
        TFileData file;
        // Finding no record of the given type is no failure: Open returns true with no lines, and
        // the warning carries the reason. With type 0 a file of headers fails instead, as a later
        // test shows.
        ASSERT_TRUE(OpenFile(file, path, c.type));
        EXPECT_TRUE(file.lines.empty());
        ExpectWarnings(*c.warning ? std::vector<std::string>{path + c.warning} : std::vector<std::string>{});
    }
}

// Bytes of no text file, from a seeded generator; each line begun with `letter` when it is not 0.
std::string Noise(unsigned seed, char letter, int lines) {
    // The standard fixes the output of mt19937 for a given seed, so each run reads the same bytes
    // and the expected counts hold.
    std::mt19937 random(seed);
    std::string text;
    for (int l = 0; l < lines; ++l) {
        if (letter)
            text += letter;
        // Each line is filled to 99 bytes and its line feed makes 100, so the remainder starts
        // again at 0 for the next one. A leading letter is one of the 99.
        while (text.size() % 100 != 99) {
            const char c = static_cast<char>(random() & 0xff);
            // A line end among the random bytes would split a line and spoil the count of ignored
            // lines that the test expects.
            if (c != '\n' && c != '\r')
                text += c;
        }
        text += '\n';
    }
    return text;
}

std::size_t RecordCount(const TFileData& file) {
    std::size_t count = 0;
    for (const auto& line : file.lines)
        count += static_cast<std::size_t>(line.RecordCount());
    return count;
}

TEST_F(SPSReading, RandomBytesGiveNoRecordAndAMessage) {
    for (const char type : {'S', 'R', 'X'})
        for (const int revision : {1, 2}) {
            SCOPED_TRACE(std::string(1, type) + " revision " + std::to_string(revision));
            // Noise has no H00 record to state a revision, so the resolver supplies it and both
            // layouts get tried.
            SPSTest::FakeResolver resolver(revision);
            const char* kind = type == 'X' ? "relation" : "source or receiver";
            // Every line begun with the letter of the type read.
            const std::string lettered = Write("lettered.bin", Noise(7, type, 20));
            TFileData file;
            ASSERT_TRUE(OpenFile(file, lettered, type));
            EXPECT_EQ(RecordCount(file), 0u);
            ASSERT_EQ(sink.warnings.size(), 1u);
            // Noise holds NUL bytes and control characters, which say more than the fields.
            EXPECT_EQ(sink.warnings[0], lettered + ": no " + kind +
                                            " records read; 20 lines ignored (20 hold NUL bytes or control characters; "
                                            "lines 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 10 more)");
            sink.warnings.clear();
            // Plain noise: whatever its lines begin with, nothing becomes a record.
            const std::string plain = Write("plain.bin", Noise(11, 0, 200));
            // The first byte of a plain noise line decides why it is ignored, so the counts are
            // left open and just the start of the message is compared.
            ASSERT_TRUE(OpenFile(file, plain, type));
            EXPECT_EQ(RecordCount(file), 0u);
            ASSERT_EQ(sink.warnings.size(), 1u);
            EXPECT_TRUE(sink.warnings[0].starts_with(plain + ": no " + kind + " records read; ")) << sink.warnings[0];
            sink.warnings.clear();
        }
}

TEST_F(SPSReading, RecordsWhoseFieldsAreNoNumbersAreRefused) {
    const std::string good = Source21(5, 1, 10, 100000);
    const std::string relation = Relation21(100, 101, 1, 200, 1, 50);
    // The revision 1.0 layout differs in the fields before the coordinates: the point number takes
    // columns 18 to 25 and the index column 26. Easting and northing start at 47 and 56 as in
    // revision 2.1.
    const std::string rev1 = Record({{1, "S"}, {2, "LINE_001"}, {18, "     701"}, {26, "1"}, {47, " 688081.8"},
                                     {56, " 3838302.1"}});
    const std::string H00v10 = Record({{1, "H00 SPS format version num."}, {33, "SPS001"}});
    const std::string points = ": 1 record not read: its line name is blank or its point number or coordinates are "
                               "not numbers (line ";
    const std::string control = ": 1 record not read: it holds a NUL byte or a control character (line ";
    const struct {
        const char* what;
        char type;
        std::vector<std::string> lines;
        std::size_t records;
        std::vector<std::string> warnings;
    } cases[] = {
        {"letters in the easting, the northing and the point", 'S',
         {H00v21, good, Spoilt(good, 50, "x"), Spoilt(good, 60, "O"), Spoilt(good, 14, "1-1"),
          Source21(5, 2, 10, 100010), Spoilt(Source21(7, 1, 10, 100000), 48, "--")},
         2,
         {": 4 records not read: their line names are blank or their point numbers or coordinates are not numbers "
          "(lines 3, 4, 5 and 7)"}},
        {"blank coordinates", 'R', {H00v21, good, Spoilt(good, 47, std::string(19, ' '))}, 1, {points + "3)"}},
        {"numbers with blanks, signs, decimals and exponents", 'S',
         {H00v21, Spoilt(good, 47, "-6.0E+05 "), Spoilt(good, 12, "  +101    ")}, 2, {}},
        {"revision 1.0 line names: a control character, only blanks", 'S',
         {H00v10, rev1, Spoilt(rev1, 2, "\x01"), Spoilt(rev1, 2, std::string(16, ' '))}, 1,
         {control + "3)", points + "4)"}},
        {"revision 2.1 line names: a control character, only blanks", 'S',
         {H00v21, good, Spoilt(good, 6, "\x1b"), Spoilt(good, 2, std::string(10, ' '))}, 1,
         {control + "3)", points + "4)"}},
        {"relation numbers and receiver line names", 'X',
         {H00v21, relation, Spoilt(relation, 30, "o"), Spoilt(relation, 75, "?"), relation.substr(0, 60),
          Spoilt(Relation21(300, 1, 1, 200, 1, 50), 55, "\x7f"), Spoilt(relation, 50, std::string(10, ' '))},
         1,
         {": 1 record not read: it holds a NUL byte or a control character (line 6)",
          ": 4 records not read: line names are blank or their point numbers or receivers are not numbers (lines 3, "
          "4, 5 and 7)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("refused.sps", Lines(c.lines));
        TFileData file;
        ASSERT_TRUE(OpenFile(file, path, c.type));
        EXPECT_EQ(RecordCount(file), c.records);
        // A refused record makes no line of its own and widens no extent.
        EXPECT_EQ(file.lines.size(), 1u);
        // This applies to point files that had a record refused. Blank coordinates taken as 0
        // would pull the minimum below 600000. The case of signs and exponents refuses nothing and
        // is left out, because its easting of -6.0E+05 is a valid value and does widen the extent.
        if (c.type != 'X' && c.records < c.lines.size() - 1) {
            EXPECT_GE(file.minEasting, 600000.0);
        }
        std::vector<std::string> expected;
        for (const std::string& warning : c.warnings)
            expected.push_back(path + warning);
        ExpectWarnings(expected);
    }
}

TEST_F(SPSReading, LinesTakenUpAgainAreSortedAndSummarised) {
    const std::string path =
        Write("aba.rps", Lines({H00v21, Source21(10, 103, 5, 120000), Source21(10, 104, 5, 120100),
                               Source21(20, 201, 5, 130000), Source21(10, 101, 5, 140000),
                               Source21(10, 102, 5, 140100)}));
    TFileData file;
    ASSERT_TRUE(OpenFile(file, path, 'R'));
    ASSERT_EQ(file.lines.size(), 2u);
    const auto& a = file.lines[0];
    EXPECT_DOUBLE_EQ(a.lineNumber, 10);
    ASSERT_EQ(a.points.size(), 4u);
    EXPECT_DOUBLE_EQ(a.points[0].pointNumber, 101);
    EXPECT_DOUBLE_EQ(a.points[3].pointNumber, 104);
    EXPECT_EQ(a.points[0].posInLine, 2);
    EXPECT_EQ(a.points[0].fileLineNumber, 5);
    EXPECT_DOUBLE_EQ(a.qcFirstPoint, 101);
    EXPECT_DOUBLE_EQ(a.qcLastPoint, 104);
    // The latest time is 14:01:00 of point 102, held as a fraction of a day: 14 hours over 24 plus
    // 60 seconds over 86400.
    EXPECT_DOUBLE_EQ(a.lastTime, 14 / 24.0 + 60 / 86400.0);
    EXPECT_DOUBLE_EQ(file.lines[1].qcFirstPoint, 201);
    EXPECT_DOUBLE_EQ(file.minLineNumber, 10);
    EXPECT_DOUBLE_EQ(file.maxLineNumber, 20);
    EXPECT_TRUE(file.linesSorted);
}

// However a file's lines come, every record keeps its line, order, place and file line, and every
// line takes just the room of its records: lines in runs after a long header (which makes the first
// guess of the room far too small), a line taken up again at the end, lines one record at a time in
// turn from the start, runs longer than the reader stages at once (a few long lines), alone or taken
// up again; in a plain file and in an archive member; with a refused record that would have started
// a line of its own. A run longer than the stage in a plain file gets its room from a look ahead,
// which may leave it an eighth more: also when the look ahead falls short (records that get shorter
// in the run, by less and by more than the stage holds) or takes in another line (a short run of
// another line that the looks step over).
// Source lines in turn are in order while each record is no earlier than the one before in its own
// line, whatever the other line's records between them say.
TEST_F(SPSReading, SourceLinesInTurnAreOrderedByTheirOwnTimes) {
    const std::string path =
        Write("turns.sps", Lines({H00v21, Source21(10, 101, 5, 10000), Source21(20, 201, 5, 3000),
                                  Source21(10, 102, 5, 40000), Source21(20, 202, 5, 13000),
                                  Source21(10, 103, 5, 20000), Source21(20, 203, 5, 50000)}));
    TFileData file;
    ASSERT_TRUE(OpenFile(file, path));
    ASSERT_EQ(file.lines.size(), 2u);
    const auto numbers = [](const auto& line) {
        std::vector<double> points;
        for (const auto& p : line.points)
            points.push_back(p.pointNumber);
        return points;
    };
    // Source lines by their first time: line 20 first.
    EXPECT_EQ(numbers(file.lines[0]), (std::vector<double>{201, 202, 203}));
    EXPECT_EQ(numbers(file.lines[1]), (std::vector<double>{101, 103, 102}));
}

TEST_F(SPSReading, LinesInRunsOrInTurnKeepEveryRecordInJustItsRoom) {
    using Layout = std::vector<std::pair<int, int>>;  // (line, records) runs; line 0: lines 20-22 in turn
    const struct {
        const char* what;
        Layout runs;
        int padded = 0;  // the first records of the file written 200 bytes long
        bool zippedToo = true;
        // A line whose run is shorter than the runs of one length before it, which gave it their room.
        int roomier = 0;
        std::size_t roomOfRunsBefore = 0;
    } layouts[] = {
        {"runs after a long header", {{10, 5}, {40, 4000}, {99, -1}, {50, 3000}}},
        {"a line taken up again at the end", {{10, 5}, {20, 3000}, {30, 3000}, {99, -1}, {10, 50}}},
        {"lines in turn from the start", {{0, 3000}, {99, -1}, {40, 4000}, {10, 5}}},
        {"long runs", {{10, 5}, {40, 30000}, {99, -1}, {50, 16000}, {60, 3}}},
        {"a long run taken up again", {{40, 20000}, {10, 5}, {40, 9000}, {99, -1}, {50, 20}}},
        {"a long run whose records get shorter", {{40, 30000}, {50, 5}}, 8000, false},
        {"a long run with a short one of another line inside", {{40, 27000}, {45, 10000}, {40, 3500}}, 0, false},
        {"runs of one length, then of others", {{10, 300}, {20, 300}, {30, 200}, {40, 250}, {50, 300}}, 0, true, 30, 300},
        {"runs of one length and a line that is not one", {{10, 300}, {20, 300}, {99, -1}, {40, 250}, {50, 300}}},
    };
    // The stage size is read from the reader's own template for the record type, so the room
    // allowed below follows when that size changes.
    const auto stageOf = [](char type) {
        return type == 'R' ? Domain::SPS::Reading::RunStage<Domain::SPS::point_struct, Domain::SPS::PointList>::StageRecords
                           : Domain::SPS::Reading::RunStage<Domain::SPS::relation_struct,
                                                            Domain::SPS::RelationList>::StageRecords;
    };
    for (const auto& layout : layouts)
        for (const char type : {'R', 'X'})
            for (const bool zipped : {false, true}) {
                if (zipped && !layout.zippedToo)
                    continue;
                SCOPED_TRACE(std::string(layout.what) + " " + type + (zipped ? " zipped" : ""));
                std::vector<std::string> text{H00v21};
                for (int i = 0; i < 3000; ++i)
                    text.push_back("H26 " + std::to_string(i));
                // Expected (point number, file line) per line, in file order.
                std::map<int, std::vector<std::pair<int, int>>> expected;
                std::map<int, std::size_t> longestRun;
                int written = 0;
                // Points are numbered on from 1 within their line, also across runs, so receivers
                // are in order as written and the file order can be compared directly. After the
                // push the size of `text` is the record's file line, counted from 1.
                const auto add = [&](int line) {
                    const int point = static_cast<int>(expected[line].size()) + 1;
                    text.push_back(type == 'R' ? Source21(line, point, 0, 0) : Relation21(line, point, 1, 500, 1, 50));
                    // Trailing blanks make the first records 200 bytes long without changing a
                    // field. A guess of the record count from their length then falls short once
                    // records of 80 columns follow.
                    if (written++ < layout.padded)
                        text.back().resize(200, ' ');
                    expected[line].push_back({point, static_cast<int>(text.size())});
                };
                for (const auto& [line, records] : layout.runs) {
                    if (records < 0) {
                        // A new line, but its numbers are not numbers: no line of its own.
                        text.push_back(type == 'R' ? Spoilt(Source21(line, 1, 0, 0), 50, "x")
                                                   : Spoilt(Relation21(line, 1, 1, 500, 1, 50), 30, "o"));
                        continue;
                    }
                    for (int i = 0; i < records; ++i)
                        add(line == 0 ? 20 + i % 3 : line);
                    // For lines in turn this is filed under 0, not under 20 to 22. Looking those
                    // up later gives 0, which suits them: their runs are single records, so they
                    // must get exactly their room.
                    longestRun[line] = std::max<std::size_t>(longestRun[line], static_cast<std::size_t>(records));
                }
                std::string path = Write("layout.sps", Lines(text));
                if (zipped) {
                    // The same text is read a second time as an archive member. No extra room from
                    // a look ahead is allowed there, so even a long run has to fit exactly.
                    ASSERT_TRUE(App::WriteZipArchiveOfFile(nullptr, dir.File("layout.zip"), path, "layout.sps", 0));
                    path = App::MakeArchiveMemberSpec(dir.File("layout.zip"), "layout.sps");
                }
                TFileData file;
                ASSERT_TRUE(OpenFile(file, path, type));
                // Refused records leave a warning, which other tests compare; here it would just
                // pile up over the layouts.
                sink.warnings.clear();
                ASSERT_EQ(file.lines.size(), expected.size());
                for (const auto& line : file.lines) {
                    const auto& want = expected[static_cast<int>(line.lineNumber)];
                    ASSERT_EQ(line.RecordCount(), want.size()) << line.lineNumber;
                    const std::size_t room = type == 'R' ? line.points.capacity() : line.relations.capacity();
                    const bool lookedAhead = !zipped && longestRun[static_cast<int>(line.lineNumber)] > stageOf(type);
                    const bool roomier = static_cast<int>(line.lineNumber) == layout.roomier;
                    EXPECT_GE(room, want.size()) << line.lineNumber;
                    EXPECT_LE(room, roomier ? layout.roomOfRunsBefore
                                            : want.size() + (lookedAhead ? want.size() / 8 + 16 : 0))
                        << line.lineNumber;
                    for (std::size_t i = 0; i < want.size(); ++i) {
                        const double point = type == 'R' ? line.points[i].pointNumber : line.relations[i].srcPointNumber;
                        const int fileLine = type == 'R' ? line.points[i].fileLineNumber : line.relations[i].fileLineNumber;
                        ASSERT_EQ(point, want[i].first) << line.lineNumber << " #" << i;
                        ASSERT_EQ(fileLine, want[i].second) << line.lineNumber << " #" << i;
                        if (type == 'R') {
                            ASSERT_EQ(line.points[i].posInLine, static_cast<int>(i)) << line.lineNumber << " #" << i;
                        }
                    }
                }
                // The room left beyond a line's records (given back to the system where a look ahead
                // mapped it) stays the line's: merging more records of the line fills it without a
                // move, and the records read stay as they were.
                for (std::size_t l = 0; l < file.lines.size(); ++l) {
                    // The room is asked for again after the merge, through the index and not
                    // through a saved vector, so that it tells what the line holds then.
                    const auto room = [&] {
                        return type == 'R' ? file.lines[l].points.capacity() : file.lines[l].relations.capacity();
                    };
                    const std::size_t count = static_cast<std::size_t>(file.lines[l].RecordCount());
                    const std::size_t before = room();
                    if (before == count)
                        continue;
                    // The line's own first records serve as the ones to merge, cut to the free
                    // room so that they fill it exactly. The list of the other type is empty and
                    // stays so.
                    Domain::SPS::TLineData more = file.lines[l];
                    more.points.resize(std::min(more.points.size(), before - count));
                    more.relations.resize(std::min(more.relations.size(), before - count));
                    // The check below expects the merged records behind the old ones in the order
                    // given, without a sort.
                    file.AddLine(more, false);
                    const Domain::SPS::TLineData& merged = file.lines[l];
                    ASSERT_EQ(room(), before) << merged.lineNumber;
                    const auto& want = expected[static_cast<int>(merged.lineNumber)];
                    for (std::size_t i = 0; i < before; ++i) {
                        // Merged records repeat the line from its start. With 200 records in a
                        // room of 300, number 250 must equal number 50.
                        const std::size_t read = i < count ? i : i - count;
                        const double point = type == 'R' ? merged.points[i].pointNumber : merged.relations[i].srcPointNumber;
                        ASSERT_EQ(point, want[read].first) << merged.lineNumber << " #" << i;
                    }
                }
            }
}

// The code bearings of every line read, whose points the reader notes as it keeps them, are those
// of a pass over the line's points: code characters mixed on a line, a line taken up again, records
// skipped for their time (the last of a code character among them), a blank code, and lines that
// come out of order and are sorted.
TEST_F(SPSReading, CodeBearingsOfEveryLineAreThoseOfItsPoints) {
    // Each point somewhere else, so that every pair of points has a bearing of its own.
    int placed = 0;
    const auto coded = [&placed](std::string record, char code) {
        char northing[16];
        // The square modulo 11 makes the northings jump about instead of growing evenly: placing 3
        // gives 37 * 9 + 3 = 336 above the base, placing 4 gives 37 * 5 + 4 = 189. Points in a
        // straight row would share one bearing and hide a mix-up.
        std::snprintf(northing, sizeof northing, "%10.1f", 6500000.0 + 37.0 * (placed * placed % 11) + placed);
        ++placed;
        // Position 55 is column 56, where the ten columns of the northing start; position 25 is
        // column 26, the second character of the code, so '2' turns E1 into E2.
        record.replace(55, 10, northing);
        record[25] = code;
        return record;
    };
    std::vector<std::string> text{H00v21};
    // Line 10 in order, then line 20 with its points out of order, then line 10 again.
    for (int i = 0; i < 12; ++i)
        text.push_back(coded(Source21(10, 100 + i, 5, 100000 + 100 * i, 600000.0 + 25.0 * i * i), "1213"[i % 4]));
    // 25:00:00 is no time of day. The easting of 900000 lies far from the other points, so a
    // bearing that still used this record would differ clearly.
    text.push_back(coded(Source21(10, 120, 5, 250000, 900000.0), '3'));  // an impossible time, skipped
    const double eastings[] = {610000.0, 610300.0, 609800.0, 610500.0, 610100.0, 609600.0};
    // Numbers and times both run backwards, from 205 at 11:05 to 200 at 11:00, so the line needs a
    // sort whether it is read as sources or as receivers.
    for (int i = 0; i < 6; ++i)
        text.push_back(coded(Source21(20, 200 + (5 - i), 5, 110000 + 100 * (5 - i), eastings[i]), "78"[i % 2]));
    std::string blankCode = coded(Source21(10, 130, 5, 120000, 640000.0), ' ');
    // `coded` blanks just the second character of the code; here both columns, 25 and 26, become
    // blank.
    blankCode.replace(24, 2, "  ");
    text.push_back(blankCode);
    for (int i = 0; i < 4; ++i)
        text.push_back(coded(Source21(10, 140 + i, 5, 121000 + 100 * i, 650000.0 + 10.0 * i), "21"[i % 2]));
    const std::string path = Write("codes.sps", Lines(text));
    for (const char type : {'S', 'R'}) {
        SCOPED_TRACE(type);
        TFileData file;
        ASSERT_TRUE(OpenFile(file, path, type));
        sink.warnings.clear();
        ASSERT_EQ(file.lines.size(), 2u);
        for (const auto& line : file.lines) {
            // The reference is a new line holding nothing but the points read, with its bearings
            // computed in one pass over them.
            Domain::SPS::TLineData pass;
            pass.points = line.points;
            pass.ComputeCodeBearings();
            // Two empty results would compare equal, so there must be bearings to compare first.
            EXPECT_GE(line.codeBearings.size(), 2u) << line.lineNumber;
            EXPECT_EQ(line.codeBearings, pass.codeBearings) << line.lineNumber;
        }
    }
}

TEST_F(SPSReading, ReceiverOrderChecksIndexes) {
    std::string equalIndex2 = Source21(1, 102, 0, 0);
    // Position 23 is column 24, the index. The point number stays 102, so the index alone puts the
    // last record, with index 1, before this one.
    equalIndex2[23] = '2';
    const std::string path =
        Write("order.rps", Lines({H00v21, Source21(1, 101, 0, 0), Source21(1, 102, 0, 0), equalIndex2,
                                 Source21(1, 102, 0, 0)}));
    TFileData file;
    ASSERT_TRUE(OpenFile(file, path, 'R'));
    const auto& points = file.lines[0].points;
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[3].pointIndex, 2);  // sorted after the out-of-order record
    EXPECT_EQ(file.lines[0].firstDay, 0);
    EXPECT_EQ(file.lines[0].lastTime, 0.0);
}

// One record out of order is found wherever it lies in its line: among the first records, where a
// long run outgrows the reader's staging and moves on into its line's own room, and at the first
// record of a line taken up again. Sources are in order by time, receivers by point number.
TEST_F(SPSReading, ARecordOutOfOrderIsFoundWhereverItLies) {
    constexpr int stage = static_cast<int>(
        Domain::SPS::Reading::RunStage<Domain::SPS::point_struct, Domain::SPS::PointList>::StageRecords);
    // The 40 records beyond the stage leave room for a swap past its end: the last one tried
    // exchanges records stage + 5 and stage + 6.
    const int records = stage + 40;
    // Counts on from 10:00:00 with carries: second 75 gives 36075, which is 10 hours, 1 minute and
    // 15 seconds, written 100115. Adding 75 to 100000 would give an impossible time, and the
    // record would be skipped.
    const auto hhmmss = [](int second) {
        const int clock = 36000 + second;
        return clock / 3600 * 10000 + clock / 60 % 60 * 100 + clock % 60;
    };
    for (const char type : {'S', 'R'})
        for (const int swapped : {-1, 0, stage - 2, stage - 1, stage, stage + 5}) {
            SCOPED_TRACE(std::string(1, type) + " records " + std::to_string(swapped) + " and after swapped");
            std::vector<int> order(static_cast<std::size_t>(records));
            for (int i = 0; i < records; ++i)
                order[static_cast<std::size_t>(i)] = i;
            if (swapped >= 0)
                std::swap(order[static_cast<std::size_t>(swapped)], order[static_cast<std::size_t>(swapped) + 1]);
            std::vector<std::string> text{H00v21};
            for (const int i : order)
                text.push_back(Source21(7, 1000 + i, 20, hhmmss(i)));
            TFileData file;
            ASSERT_TRUE(OpenFile(file, Write("order.sps", Lines(text)), type));
            ASSERT_EQ(file.lines.size(), 1u);
            const auto& points = file.lines[0].points;
            ASSERT_EQ(points.size(), order.size());
            for (int i = 0; i < records; ++i)
                ASSERT_EQ(points[static_cast<std::size_t>(i)].pointNumber, 1000 + i) << "#" << i;
        }
    // Line 10 taken up again after line 20 with a record before the last one it had.
    for (const char type : {'S', 'R'}) {
        SCOPED_TRACE(type);
        TFileData file;
        ASSERT_TRUE(OpenFile(file,
                             Write("again.sps", Lines({H00v21, Source21(10, 1, 20, 100000), Source21(10, 3, 20, 100300),
                                                       Source21(20, 1, 20, 100400), Source21(10, 2, 20, 100200),
                                                       Source21(10, 4, 20, 100500)})),
                             type));
        ASSERT_EQ(file.lines.size(), 2u);
        const auto& line = file.lines[0].lineNumber == 10 ? file.lines[0] : file.lines[1];
        ASSERT_EQ(line.points.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(line.points[i].pointNumber, static_cast<double>(i + 1)) << "#" << i;
    }
}

TEST_F(SPSReading, ImpossibleTimesAreCountedAndReported) {
    const std::string path = Write("times.sps", Lines({H00v21, Source21(3, 1, 10, 100000), Source21(3, 2, 10, 250000),
                                                      Source21(3, 3, 10, 106000), Source21(3, 4, 10, 100100)}));
    TFileData file;
    ASSERT_TRUE(OpenFile(file, path));
    EXPECT_EQ(file.lines[0].points.size(), 2u);
    EXPECT_EQ(file.skippedRecords, 2);
    EXPECT_EQ(file.firstSkippedLine, 3);
    ASSERT_EQ(sink.warnings.size(), 1u);
    EXPECT_NE(sink.warnings[0].find(path), std::string::npos);
    EXPECT_NE(sink.warnings[0].find("2 records"), std::string::npos);
    EXPECT_NE(sink.warnings[0].find("line 3"), std::string::npos);
}

TEST_F(SPSReading, MicrosecondFlagComesFromTheFirstRecord) {
    // The fraction stands behind column 80, after the regular time field.
    const std::string precise = Source21(3, 1, 10, 100000) + ".250000";
    const std::string plain = Source21(3, 2, 10, 100001) + ".500000";
    TFileData file;
    ASSERT_TRUE(OpenFile(file, Write("micro.sps", Lines({H00v21, precise, plain}))));
    EXPECT_TRUE(file.lines[0].preciseSeconds);
    EXPECT_DOUBLE_EQ(file.lines[0].points[1].seconds, 1.5);
    EXPECT_EQ(file.lines[0].points[1].timeText().view(), "10:00:01.500000");
    ASSERT_TRUE(OpenFile(file, Write("plain.sps", Lines({H00v21, Source21(3, 1, 10, 100000), plain}))));
    // The first record has no fraction, so the .500000 of the second is left out: 1.0 second
    // instead of the 1.5 read above. The order of the records thus decides the precision of the
    // whole line.
    EXPECT_FALSE(file.lines[0].preciseSeconds);
    EXPECT_DOUBLE_EQ(file.lines[0].points[1].seconds, 1.0);
}

// The Scan names records by their place in the line: after a deletion the places are counted
// again in file order, as a read of the saved file would count them.
TEST_F(SPSReading, PlacesInTheLineAreCountedAgainAfterADeletion) {
    const std::string relation = Relation21(100, 101, 1, 200, 1, 50);
    const std::string path = Write("places.x01", Lines({H00v21, relation, Spoilt(relation, 17, "2"), relation,
                                                         Spoilt(relation, 17, "2"), relation}));
    TFileData relations;
    ASSERT_TRUE(OpenFile(relations, path, 'X'));
    ASSERT_EQ(relations.lines.size(), 1u);
    Domain::SPS::TLineData& x = relations.lines[0];
    ASSERT_TRUE(x.DeleteByCode("2"));
    ASSERT_EQ(x.relations.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(x.relations[i].fileLineNumber, static_cast<std::int32_t>(2 * i + 2));
    // Receivers out of number order are sorted when read; their places keep the file's order.
    const std::string receivers = Write("places.r01", Lines({H00v21, Source21(5, 104, 1, 100000),
                                                              Spoilt(Source21(5, 101, 1, 100000), 25, "V2"),
                                                              Source21(5, 103, 1, 100000), Source21(5, 102, 1, 100000)}));
    TFileData points;
    ASSERT_TRUE(OpenFile(points, receivers, 'R'));
    Domain::SPS::TLineData& r = points.lines[0];
    ASSERT_TRUE(r.DeleteByCode("V2"));
    std::vector<std::pair<double, std::int32_t>> placed;
    for (const auto& p : r.points)
        placed.emplace_back(p.pointNumber, p.posInLine);
    // Read places were 104 at 0, 101 at 1, 103 at 2 and 102 at 3. Without 101 the later two move
    // up by one, while the points themselves stay sorted by number.
    EXPECT_EQ(placed, (std::vector<std::pair<double, std::int32_t>>{{102, 2}, {103, 1}, {104, 0}}));
}

TEST_F(SPSReading, RelationLinesCountShots) {
    const std::string h023 = Record({{1, "H023 Line sequence number"}, {33, "7"}});
    const std::string path = Write(
        "shots.xps",
        Lines({H00v21, "H01", "H02", "H03", "H04", h023, Relation21(100, 101, 1, 200, 1, 50),
               Relation21(100, 101, 1, 201, 1, 50), Relation21(100, 102, 1, 200, 1, 50),
               Relation21(100, 101, 1, 200, 1, 50), Relation21(100, 151.5, 1, 200, 1, 50),
               Relation21(100, 151.5, 1, 201, 1, 50), Source21(100, 1, 0, 0), Relation21(300, 1, 1, 200, 1, 50)}));
    TFileData file;
    ASSERT_TRUE(OpenFile(file, path, 'X'));
    ASSERT_EQ(file.lines.size(), 2u);
    EXPECT_EQ(file.lines[0].relations.size(), 6u);
    // A shot starts where the source point changes from one record to the next: 101, 102, 101
    // again and 151.5 make four. Relations to another receiver line of the same shot add none, and
    // the return to 101 counts anew.
    EXPECT_EQ(file.lines[0].shotCount, 4);
    EXPECT_EQ(file.lines[0].sequence, 7);
    EXPECT_DOUBLE_EQ(file.lines[0].lineNumber, 100);
    EXPECT_EQ(file.lines[1].shotCount, 1);
    EXPECT_EQ(file.lines[1].relations[0].fileLineNumber, 14);
    EXPECT_EQ(file.headerLines.size(), 6u);
}

TEST_F(SPSReading, RevisionSettledByMemoryOrByAsking) {
    // Revision 1.0 layout, no header: the file does not say.
    const std::string rev1 = Record({{1, "S"}, {2, "L1"}, {18, "     101"}, {26, "1"}, {47, "    500.0"}, {56, " 6500000.0"}});
    const std::string a = Write("a.sps", Lines({rev1}));
    const std::string b = Write("b.sps", Lines({rev1}));
    // The resolver gives revision 1 and an answer for all files. That answer is stored in
    // `forAll`, so opening the second file asks nothing and `asked` holds the first path alone.
    SPSTest::FakeResolver resolver(1, 1);
    int forAll = -1;
    TFileData first, second;
    const std::map<std::string, int> none;
    ASSERT_TRUE(first.Open(Parms(a), none, &forAll));
    EXPECT_EQ(first.revision, 1);
    EXPECT_EQ(forAll, 1);
    ASSERT_TRUE(second.Open(Parms(b), none, &forAll));
    EXPECT_EQ(second.revision, 1);
    EXPECT_EQ(resolver.asked, std::vector<std::string>{a});
    EXPECT_DOUBLE_EQ(first.lines[0].points[0].pointNumber, 101);

    // Back at -1 there is no answer for all, which leaves the map of remembered paths. It is
    // looked up by the full path: the 2 kept for a.sps must not reach b.sps.
    forAll = -1;
    TFileData remembered;
    ASSERT_TRUE(remembered.Open(Parms(b), {{a, 2}, {b, 1}}, &forAll));
    EXPECT_EQ(remembered.revision, 1);
    EXPECT_EQ(resolver.asked.size(), 1u);
    TFileData asked;
    ASSERT_TRUE(asked.Open(Parms(b), {{a, 2}}, &forAll));
    EXPECT_EQ(resolver.asked.size(), 2u);
    // The answer is noted under the file's path, so a caller can hand the map to a later Open and
    // spare the question.
    EXPECT_EQ(asked.revisionMap.at(b), 1);
}

TEST_F(SPSReading, OpenFindsTypeAndReportsFailures) {
    const std::string x = Write("relations.dat", Lines({H00v21, Relation21(100, 101, 1, 200, 1, 50)}));
    const std::string headers = Write("headers.dat", Lines({H00v21, "H26 only comments", "C and this"}));
    TFileData file;
    SPSFileData_parms_struct p = Parms(x, 0);
    // Without a folder the directory is taken from the path in fileName. The extension .dat says
    // nothing about the type, so X has to come from the records.
    p.folder = "";
    ASSERT_TRUE(file.Open(p, {}, nullptr));
    EXPECT_EQ(file.recType, 'X');
    EXPECT_EQ(file.fileType, 2);
    EXPECT_EQ(file.dirName, dir.Path().string());
    EXPECT_EQ(file.name, "relations.dat");
    EXPECT_EQ(file.lines.size(), 1u);
    EXPECT_TRUE(file.loaded);
    EXPECT_GT(file.searchRec.Size, 0);

    // A type can't be found in headers and comments alone, so this is an error. The same kind of
    // file opens with no lines when the caller names the type.
    EXPECT_FALSE(file.Open(Parms(headers, 0), {}, nullptr));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0], "file " + headers + "\n\ndoes not contain valid record type (S, R or X)");
    EXPECT_FALSE(file.Open(Parms(dir.File("missing.sps"), 0), {}, nullptr));
    ASSERT_EQ(sink.errors.size(), 2u);
    EXPECT_EQ(sink.errors[1].rfind("Cannot open " + dir.File("missing.sps"), 0), 0u);
    EXPECT_FALSE(file.Open(Parms(dir.File("missing.sps"), 'S'), {}, nullptr));
    EXPECT_EQ(sink.errors.size(), 3u);
    // A folder gives the reason whether the type is found from the file or given.
    for (char type : {'\0', 'S', 'X'}) {
        // On Linux a folder can be opened for reading and fails when it is read, with "Is a
        // directory". The message must carry that reason on both ways in, finding the type and
        // reading the records.
        EXPECT_FALSE(file.Open(Parms(dir.Path().string(), type), {}, nullptr));
        ASSERT_FALSE(sink.errors.empty());
        EXPECT_EQ(sink.errors.back().rfind("Cannot open " + dir.Path().string(), 0), 0u) << sink.errors.back();
        EXPECT_NE(sink.errors.back().find("Is a directory"), std::string::npos) << sink.errors.back();
    }

    // Modes other than read and create are refused, even for a file that would read well, and
    // leave no lines behind.
    for (int mode : {0, 3}) {
        TFileData other;
        EXPECT_FALSE(other.Open(Parms(x, 'X', mode), {}, nullptr));
        EXPECT_TRUE(other.lines.empty());
    }
}

TEST_F(SPSReading, OpensAMemberOfAnArchive) {
    Write("member.sps", Lines({H00v21, Source21(1, 1, 1, 10000), Source21(1, 2, 1, 10001)}));
    ASSERT_TRUE(App::WriteZipArchiveOfFile(nullptr, dir.File("survey.zip"), dir.File("member.sps"), "member.sps", 0));
    TFileData file;
    ASSERT_TRUE(file.Open(Parms(App::MakeArchiveMemberSpec(dir.File("survey.zip"), "member.sps"), 0), {}, nullptr));
    // For a member the directory is the folder of the archive, and the name joins archive and
    // member. The type is found inside the member, as type 0 is passed.
    EXPECT_EQ(file.dirName, dir.Path().string());
    EXPECT_EQ(file.name, "survey.zip > member.sps");
    EXPECT_EQ(file.recType, 'S');
    ASSERT_EQ(file.lines.size(), 1u);
    EXPECT_EQ(file.lines[0].points.size(), 2u);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(SPSReading, ClearOpenAndReload) {
    const std::string x = Write("r.xps", Lines({H00v21, Relation21(100, 101, 1, 200, 1, 50)}));
    const std::string s = Write("s.sps", Lines({H00v21, Source21(1, 1, 1, 10000), Source21(2, 1, 1, 10000)}));
    TFileData file;
    ASSERT_TRUE(OpenFile(file, x, 0));
    // Clear drops the lines but keeps what Reload needs: the path and the type X that was found,
    // without which the relations could not be read back as such.
    file.Clear();
    EXPECT_FALSE(file.loaded);
    EXPECT_TRUE(file.lines.empty());
    // A cleared relation file reads again as relations.
    ASSERT_TRUE(file.Reload(nullptr));
    ASSERT_EQ(file.lines.size(), 1u);
    EXPECT_EQ(file.lines[0].relations.size(), 1u);
    EXPECT_TRUE(file.loaded);

    file.Clear();
    ASSERT_TRUE(OpenFile(file, s));
    EXPECT_EQ(file.lines.size(), 2u);
    EXPECT_TRUE(file.lines[0].relations.empty());

    // The file changes on disk behind the object's back. Reload has to read it anew and find one
    // line where there were two.
    TestSupport::WriteFileBytes(s, Lines({H00v21, Source21(1, 1, 1, 10000)}));
    ASSERT_TRUE(file.Reload(nullptr));
    EXPECT_EQ(file.lines.size(), 1u);
    // When the file is gone, Reload fails and the object must not go on claiming to be loaded.
    std::filesystem::remove(s);
    EXPECT_FALSE(file.Reload(nullptr));
    EXPECT_FALSE(file.loaded);
}

TEST_F(SPSReading, CreateModeNamesNewFiles) {
    // Both names are taken, so the new file has to become "New File_2", and the old ones keep
    // their bytes.
    TestSupport::WriteFileBytes(dir.File("New File"), "old");
    TestSupport::WriteFileBytes(dir.File("New File_1"), "old");
    SPSFileData_parms_struct p = Parms("New File", 'S', 2);
    p.folder = dir.Path().string();
    TFileData file;
    // Planted to show that creating a file clears the headers left from an earlier one.
    file.headerLines = {"H26 of an earlier file"};
    ASSERT_TRUE(file.Open(p, {}, nullptr));
    EXPECT_EQ(file.name, "New File_2");
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("New File_2")), "");
    // A new file has no records to tell a revision, and -1 marks it as not settled.
    EXPECT_EQ(file.revision, -1);
    EXPECT_TRUE(file.readOk);
    EXPECT_TRUE(file.headerLines.empty());

    // With overwrite set the name is used as it stands, and the old content is emptied instead of
    // a number being added.
    p.overwrite = true;
    TFileData replaced;
    ASSERT_TRUE(replaced.Open(p, {}, nullptr));
    EXPECT_EQ(replaced.name, "New File");
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("New File")), "");

    p.folder = dir.File("New File_1");  // a file, not a folder
    TFileData failed;
    EXPECT_FALSE(failed.Open(p, {}, nullptr));
}

TEST_F(SPSReading, ProgressAndCancel) {
    std::vector<std::string> records = {H00v21};
    for (int i = 0; i < 2500; ++i)
        records.push_back(Source21(1, i, 1, 10000));
    const std::string path = Write("long.sps", Lines(records));
    struct FakeProgress : Domain::SPS::IReadProgress {
        bool Progress(std::int64_t done, std::int64_t total) override {
            calls.push_back(done);
            this->total = total;
            // Returning false stops the read. The limit of 100 is not reached by the two calls of
            // the first read; a limit of 1 stops at the first call, since 1 < 1 is false.
            return calls.size() < stopAfter;
        }
        std::vector<std::int64_t> calls;
        std::int64_t total = 0;
        std::size_t stopAfter = 100;
    } progress;
    SPSFileData_parms_struct p = Parms(path);
    p.progress = &progress;
    TFileData file;
    ASSERT_TRUE(file.Open(p, {}, nullptr));
    EXPECT_EQ(progress.calls.size(), 2u);
    EXPECT_EQ(progress.total, static_cast<std::int64_t>(std::filesystem::file_size(path)));
    // The second call comes after 2000 lines of 82 bytes, 80 columns plus CR LF, so 164000 bytes
    // are done. The rest of the 2501 lines brings no further call.
    EXPECT_EQ(progress.calls[1], 2000 * 82);
    EXPECT_EQ(file.lines[0].points.size(), 2500u);

    progress.stopAfter = 1;
    progress.calls.clear();
    // The object still held the 2500 points of the read before. A cancelled read must leave it
    // empty and not loaded, and it is no error, so nothing is reported.
    EXPECT_FALSE(file.Open(p, {}, nullptr));
    EXPECT_FALSE(file.loaded);
    EXPECT_TRUE(file.lines.empty());
    EXPECT_TRUE(sink.errors.empty());
}

TEST(SPSFiles, SerialsAndFirstShotOrder) {
    TFileData a, b;
    // Serials are given out as objects are built, so no other TFileData may come between these
    // two.
    EXPECT_EQ(b.serial, a.serial + 1);
    // On the same day the times decide, with -1, 0 or 1.
    a.firstDay = b.firstDay = 4;
    a.firstTime = 0.2;
    b.firstTime = 0.9;
    EXPECT_EQ(Domain::SPS::CompareFilesByFirstShot(a, b), -1);
    EXPECT_EQ(Domain::SPS::CompareFilesByFirstShot(b, a), 1);
    b.firstTime = 0.2;
    EXPECT_EQ(Domain::SPS::CompareFilesByFirstShot(a, b), 0);
    a.firstDay = 5;
    b.firstDay = 3;
    // Different days decide before the times and give their difference, 5 - 3 = 2, so a caller
    // should go by the sign of the result and not compare it with 1.
    EXPECT_EQ(Domain::SPS::CompareFilesByFirstShot(a, b), 2);
}

}  // namespace
