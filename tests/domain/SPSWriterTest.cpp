/*
 * Checks the writer of SPS records by comparing the bytes it puts on disk with literal text. Free
 * helpers build points, relations, lines and files in memory with fixed values; the fixture saves
 * them into a temporary folder and reads the result back or looks up the reported error in its
 * sink. The tests cover the record layouts of revisions 1.0 and 2.1, the choice between a line's
 * name and its number, refusal of values that a field would cut or round, and the list operations
 * on lines. Expected strings depend on the helpers' constants, so changing one of those changes
 * many tests.
 */
#include "domain/SPSFileData.h"
#include "domain/SPSUtils.h"
#include "SPSTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using Domain::SPS::point_struct;
using Domain::SPS::relation_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;
using SPSTest::Record;

// Fills a point with the values that the golden strings spell out: attributes[1] shows up as 2.0,
// attributes[4] as 150.0, attributes[5] as 5.0 and day 10 as 010. The attributes are resized to
// six before the indexed writes, which would otherwise go past the end of the vector.
point_struct Point(double number, int index, const char* code, const char* time = "12:34:56") {
    point_struct p;
    p.pointNumber = number;
    p.pointIndex = index;
    p.pointCode = code;
    p.attributes.resize(6);
    p.attributes[1] = 2.0;
    p.attributes[4] = 150.0;
    p.attributes[5] = 5.0;
    p.easting = 600000.0;
    p.northing = 6500000.0;
    p.dayOfYear = 10;
    // A text longer than the eight characters of "12:34:56" carries a fraction, which turns on the
    // second argument. "12:34:56.123456" has 15 characters and so keeps its microseconds.
    p.SetTimeText(time, std::string_view(time).size() > 8);
    return p;
}

// The two indexes are the parameters because they decide whether one-digit or two-digit columns
// are needed. The other values are fixed and can be found in the X records below: tape T1, record
// 17, channels 1 to 100, receivers 1001 to 1100.
relation_struct Relation(int srcIndex, int rcvIndex) {
    relation_struct r;
    r.tapeNumber = "T1";
    r.fieldRecord = 17;
    r.recordIncrement = 1;
    r.instrumentCode = '1';
    r.srcPointNumber = 101;
    r.srcPointIndex = srcIndex;
    r.fromChannel = 1;
    r.toChannel = 100;
    r.channelIncrement = 1;
    r.rcvLineName = "RLINE3";
    r.rcvLineNumber = 300;
    r.fromReceiver = 1001;
    r.toReceiver = 1100;
    r.rcvIndex = rcvIndex;
    return r;
}

TLineData Line(char type, const char* name, double number) {
    TLineData line;
    line.recordType = type;
    line.name = name;
    line.lineNumber = number;
    return line;
}

// Wraps one line in a file of the given type and revision. The line comes in by value and is moved
// into the list, so a caller can go on using its own copy for another case.
TFileData File(char type, int revision, TLineData line, bool twoDigit = false) {
    TFileData file;
    file.recType = type;
    file.revision = revision;
    file.parms.twoDigitPointIndex = twoDigit;
    file.lines.push_back(std::move(line));
    return file;
}

class SPSWriter : public ::testing::Test {
protected:
    // Saves without headers and returns the raw bytes, line ends included. The file is taken by
    // non-const reference because saving can change it: an unknown revision becomes 1. A second
    // call in the same test replaces out.sps, so the text has to be taken before the next write.
    std::string Written(TFileData& file) {
        const std::string path = dir.File("out.sps");
        EXPECT_TRUE(file.Save(path, false)) << (sink.errors.empty() ? "" : sink.errors[0]);
        return TestSupport::ReadFileBytes(path);
    }
    // Opens a file with the line name in columns 2 to 11, counted from 1 with the record type in
    // column 1. These are the ten columns in which revision 2.1 records hold the line, so the
    // names read here match what the writer puts there.
    bool Open(TFileData& file, const std::string& path, char type) {
        Domain::SPS::SPSFileData_parms_struct p;
        p.fileName = path;
        p.recordType = type;
        p.openMode = 1;
        p.slineCol = p.rlineCol = 2;
        p.slineLen = p.rlineLen = 10;
        p.seqCol = 2;
        p.seqLen = 4;
        static const std::map<std::string, int> none;
        return file.Open(p, none, nullptr);
    }
    TestSupport::TempDir dir;
    SPSTest::RecordingSink sink;
};

TEST_F(SPSWriter, GoldenRecordsOfEveryLayout) {
    struct Case {
        const char* what;
        TFileData file;
        std::string expected;
    };
    // The precise flag belongs to the line, not to the point: a point with microseconds has them
    // written in the golden case where its line has preciseSeconds set as well.
    auto source = [](const char* name, double number, point_struct p, bool precise = false) {
        TLineData line = Line('S', name, number);
        line.preciseSeconds = precise;
        line.points.push_back(p);
        return line;
    };
    // Revision 2.1 line fields hold numbers: the lines are named by them.
    auto relations = [](int srcIndex, int rcvIndex, bool rev1 = false) {
        TLineData line = Line('X', rev1 ? "LINE7" : "245.5", 245.5);
        line.relations.push_back(Relation(srcIndex, rcvIndex));
        if (!rev1) line.relations.back().rcvLineName = "300";
        return line;
    };
    // This receiver fills columns that the source cases leave at zero. The value 12345.6 needs
    // seven characters where the field has six, so the record is expected to hold 12346: the
    // decimal is given up before the value is refused.
    point_struct receiver = Point(101, 12, "G1");
    receiver.attributes[0] = 12;
    receiver.attributes[3] = 7;
    receiver.attributes[4] = 12345.6;
    // A zero in attributes[1] is still written, as 0.0, while a zero in attributes[4] leaves its
    // columns blank. The expected string tells the two apart, and the fraction of the time follows
    // after the six time digits.
    point_struct deep = Point(101, 1, "E1", "12:34:56.123456");
    deep.attributes[1] = 0;
    deep.attributes[4] = 0;
    TLineData rcvLine = Line('R', "245.5", 245.5);
    rcvLine.points.push_back(receiver);
    // With a two-digit index the point number keeps one decimal instead of two, which frees a
    // column. In the X records 101.00 with index 1 reads "101.001", and 101.0 with index 12 reads
    // "101.012", so both have the same length and the later columns do not move.
    Case cases[] = {
        {"S 2.1", File('S', 2, source("245.5", 245.5, Point(101, 1, "E1"))),
         "S    245.50    101.00  1E1     2.0   0   150.0 600000.0 6500000.0   5.0010123456\r\n"},
        {"S 1.0", File('S', 1, source("LINE7", 245.5, Point(101, 1, "E1"))),
         "SLINE7                1011E1     2.0   0   150 600000.0 6500000.0   5.0010123456\r\n"},
        {"S 2.1 microseconds, zero depths", File('S', 2, source("245.5", 245.5, deep, true)),
         "S    245.50    101.00  1E1     0.0   0         600000.0 6500000.0   5.0010123456.123456\r\n"},
        {"R 2.1 two-digit index", File('R', 2, rcvLine, true),
         "R    245.50    101.0  12G1  12 2.0   0 7 12346 600000.0 6500000.0   5.0010123456\r\n"},
        {"X 2.1", File('X', 2, relations(1, 1)),
         "XT1          1711    245.50    101.001    1  1001    300.00   1001.00   1100.001\r\n"},
        {"X 2.1 two-digit index", File('X', 2, relations(12, 34), true),
         "XT1          1711    245.50    101.012    1  1001    300.00   1001.0    1100.034\r\n"},
        {"X 1.0", File('X', 1, relations(1, 1, true)),
         "XT1      1711LINE7                1011   1 1001RLINE3              1001    11001\r\n"},
    };
    for (Case& c : cases) {
        EXPECT_EQ(Written(c.file), c.expected) << c.what;
    }
}

TEST_F(SPSWriter, LineLabelAndRevisionRules) {
    // keepLinename writes the name in 10 columns, without the blanks of a 16-column name.
    TLineData line = Line('S', "ABCDEFGHIJKL", 245.5);
    line.points.push_back(Point(101, 1, "E1"));
    TLineData padded = Line('S', "ABCDEFGHIJ      ", 0);
    padded.points.push_back(Point(101, 1, "E1"));
    TFileData named = File('S', 2, padded);
    named.parms.keepLinename = true;
    // Twelve characters are the record type, the ten columns of the name and the first blank of
    // the point number. That blank shows that the name's own trailing blanks did not push the
    // point number to the right.
    EXPECT_EQ(Written(named).substr(0, 12), "SABCDEFGHIJ ");

    // Without it, lines whose numbers give one text to lines of different names keep their names;
    // the others are written by number. "L1" and "L2" both have line number 0.
    TFileData texts = File('S', 2, Line('S', "L1", 0));
    for (TLineData extra : {Line('S', "L2", 0), Line('S', "12", 12), Line('S', "12.00", 12), Line('S', "7", 7)})
        texts.lines.push_back(extra);
    std::string labels;
    for (TLineData& l : texts.lines) l.points.push_back(Point(101, 1, "E1"));
    const std::string written = Written(texts);
    // Collects the first eleven characters of every record, the type and the line field. Since the
    // last record ends with a line end too, the position finally equals the size and the loop
    // stops.
    for (std::size_t at = 0; at < written.size(); at = written.find("\r\n", at) + 2) labels += written.substr(at, 11) + "|";
    EXPECT_EQ(labels, "S        L1|S        L2|S        12|S     12.00|S      7.00|");

    // Names are told apart as written: names that differ only where their blanks stand are two
    // lines, which a number text would make one.
    TFileData pair = File('S', 2, Line('S', "        Q7", 0));
    pair.lines.push_back(Line('S', "Q7        ", 0));
    for (TLineData& l : pair.lines) l.points.push_back(Point(101, 1, "E1"));
    const std::string pairWritten = Written(pair);
    labels.clear();
    for (std::size_t at = 0; at < pairWritten.size(); at = pairWritten.find("\r\n", at) + 2)
        labels += pairWritten.substr(at, 11) + "|";
    EXPECT_EQ(labels, "S        Q7|SQ7        |");

    // An unknown revision is written as 1.0 and becomes 1.
    TFileData unknown = File('S', -1, line);
    // The name has 12 characters, too many for the ten columns of 2.1. Finding it whole and filled
    // up to 16 columns proves that the 1.0 layout was used.
    EXPECT_EQ(Written(unknown).substr(0, 17), "SABCDEFGHIJKL    ");
    EXPECT_EQ(unknown.revision, 1);

    // Headers are written only with keepHeaders; an H00 record decides the revision, headers
    // without one keep the file's.
    const std::string h00 = Record({{1, "H00 SPS format version num."}, {33, "SPS001"}});
    const std::string path = dir.File("h.sps");
    TLineData numbered = Line('S', "245.5", 245.5);
    numbered.points.push_back(Point(101, 1, "E1"));
    TFileData file = File('S', 2, numbered);
    std::vector<std::string> headers{h00};
    // The H00 record asks for 1.0, but with headers switched off it is neither written nor obeyed,
    // and the revision stays 2. The order of the three writes matters: the last one changes the
    // file's revision to 1 for good, so it has to come after both checks for 2.
    ASSERT_TRUE(file.Write(path, false, headers));
    EXPECT_EQ(TestSupport::ReadFileBytes(path)[0], 'S');
    EXPECT_EQ(file.revision, 2);
    std::vector<std::string> plain{"H26 comment"};
    ASSERT_TRUE(file.Write(path, true, plain));
    EXPECT_EQ(file.revision, 2);
    ASSERT_TRUE(file.Write(path, true, headers));
    EXPECT_EQ(file.revision, 1);
    // The header record is 80 columns wide, and its line end makes 82 bytes.
    EXPECT_EQ(TestSupport::ReadFileBytes(path).substr(0, 82), h00 + "\r\n");
}

TEST_F(SPSWriter, RoundTripUndoesReadingFactors) {
    // The headers give factors that reading applies to the stored digits, and writing has to take
    // them out again to get the same bytes. The easting columns hold 123456789, which with the
    // grid factor 0.01 becomes 1234567.89; a depth of 150.0 with the factor 0.3048 becomes 45.72
    // in memory.
    const std::string original =
        Record({{1, "H00 SPS format version num."}, {33, "SPS 2.1, JAN2006"}}) + "\r\n" +
        Record({{1, "H201 Map grid units"}, {33, "0.01"}}) + "\r\n" +
        Record({{1, "H26 Depth/tide units"}, {25, "0.3048"}}) + "\r\n" +
        Record({{1, "H26 Source depth units"}, {25, "0.5"}}) + "\r\n" +
        "S    245.50    101.00  1E1     2.5   0    10.0123456789  65000012   5.0010123456\r\n"
        "S    245.50    102.00  1E1     3.0   0   150.0123456801  65000025  -2.5010123506\r\n";
    const std::string path = dir.File("in.sps");
    TestSupport::WriteFileBytes(path, original);
    TFileData file;
    ASSERT_TRUE(Open(file, path, 'S'));
    ASSERT_EQ(file.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(file.lines[0].points[0].easting, 1234567.89);
    EXPECT_DOUBLE_EQ(file.lines[0].points[1].attributes[4], 150.0 * 0.3048);

    const std::string copy = dir.File("copy.sps");
    // The headers must be kept here. Without them the copy would hold scaled digits but no
    // factors, and opening it again would give other coordinates and depths.
    ASSERT_TRUE(file.Save(copy, true));
    EXPECT_EQ(TestSupport::ReadFileBytes(copy), original);
    TFileData again;
    ASSERT_TRUE(Open(again, copy, 'S'));
    // Compares with exact equality, not within a tolerance: equal digits and equal factors must
    // lead to the same doubles, so repeated saving cannot let the values drift.
    for (std::size_t i = 0; i < 2; ++i) {
        const point_struct& a = file.lines[0].points[i];
        const point_struct& b = again.lines[0].points[i];
        EXPECT_EQ(a.easting, b.easting);
        EXPECT_EQ(a.northing, b.northing);
        EXPECT_TRUE(a.attributes == b.attributes);
    }
}

TEST_F(SPSWriter, FailedWriteKeepsTheOriginal) {
    const std::string path = dir.File("keep.sps");
    const std::string original = "S    245.50    101.00  1E1     2.0   0   150.0 600000.0 6500000.0   5.0010123456\r\n";
    TestSupport::WriteFileBytes(path, original);
    TFileData file;
    ASSERT_TRUE(Open(file, path, 'S'));
    // The added line has no points and therefore adds no record. It makes the file differ from the
    // one on disk, so that the unsaved flag has something to lose in a failed save.
    file.AddLine(Line('S', "L9", 1), true);

    // The target's folder is a regular file.
    EXPECT_FALSE(file.Save(path + "/under.sps", false));
    EXPECT_TRUE(file.unsaved);
    EXPECT_EQ(TestSupport::ReadFileBytes(path), original);

    // A value too wide for its columns stops the save before the original is replaced.
    file.lines[0].points[0].dayOfYear = 1000;
    // Day 1000 needs four digits where the field has three. The error has to name the line and the
    // point as well as the value, so that a user can find the record among thousands.
    EXPECT_FALSE(file.Save("", false));
    EXPECT_EQ(TestSupport::ReadFileBytes(path), original);
    EXPECT_TRUE(file.unsaved);
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_NE(sink.errors.back().find("line 245.50, point 101: day of year \"1000\""), std::string::npos)
        << sink.errors.back();
}

// Each case goes one character beyond a field: 17 characters for a 16-column name, 9 digits for an
// 8-column point number, 11 characters for the 10-column line field of 2.1, and index 12 where one
// column is available. Such values are refused instead of being cut or shifting the columns after
// them.
TEST_F(SPSWriter, TooWideValuesAreRefused) {
    struct Case {
        const char* what;
        TFileData file;
        const char* message;
    };
    TLineData longName = Line('S', "ABCDEFGHIJKLMNOPQ", 1);
    longName.points.push_back(Point(101, 1, "E1"));
    TLineData bigPoint = Line('S', "L1", 1);
    bigPoint.points.push_back(Point(123456789, 1, "E1"));
    TLineData bigLine = Line('S', "12345678901", 12345678901.0);
    bigLine.points.push_back(Point(101, 1, "E1"));
    // Index 12 is legal in itself, as the golden records show. It is refused because this file is
    // built without twoDigitPointIndex, which leaves a single column for it.
    TLineData twoDigit = Line('X', "1", 1);
    twoDigit.relations.push_back(Relation(12, 1));
    twoDigit.relations.back().rcvLineName = "300";
    TFileData kept = File('S', 2, longName);
    kept.parms.keepLinename = true;
    Case cases[] = {
        {"name of 17 characters", File('S', 1, longName), "line name \"ABCDEFGHIJKLMNOPQ\""},
        {"point number of 9 digits", File('S', 1, bigPoint), "point number \"123456789\""},
        {"line number of 11 digits", File('S', 2, bigLine), "line name \"12345678901\" does not fit its 10 columns"},
        {"name of 17 characters kept in 2.1", std::move(kept), "line name \"ABCDEFGHIJKLMNOPQ\" does not fit its 10 columns"},
        {"two-digit index in one column", File('X', 2, twoDigit), "shot point 101: source point index \"12\""},
    };
    for (Case& c : cases) {
        const std::string path = dir.File("wide.sps");
        EXPECT_FALSE(c.file.Save(path, false)) << c.what;
        ASSERT_FALSE(sink.errors.empty()) << c.what;
        // The sink gathers errors over all the cases, so the newest one belongs to the current
        // case. The check for an empty list comes first because back() on an empty vector is
        // undefined.
        EXPECT_NE(sink.errors.back().find(c.message), std::string::npos) << c.what << ": " << sink.errors.back();
    }
}

TEST_F(SPSWriter, NumbersTheFieldsWouldRoundAreRefusedByName) {
    struct Case {
        const char* what;
        TFileData file;
        std::vector<std::string> messages;
    };
    // Halves round to the even neighbour in these messages: 151.5 and 152.5 would both become 152,
    // the number of a point that is already in the line. Three different points would then read as
    // one, which is why the save is refused.
    TLineData halves = Line('S', "L1", 1);
    for (double number : {151.0, 151.5, 152.0, 152.5})
        halves.points.push_back(Point(number, 1, "E1"));
    TLineData thousandths = Line('S', "L1", 0);
    thousandths.points.push_back(Point(101.125, 1, "E1"));
    // 101.25 fits the two decimals of an ordinary 2.1 file. The two-digit index leaves one
    // decimal, so the same number would turn into 101.2 here.
    TLineData quarters = Line('R', "245.5", 245.5);
    quarters.points.push_back(Point(101.25, 12, "G1"));
    // The number 245.125 does not fit two decimals, so the name would have to carry it. "L1" reads
    // as 0, and with neither form holding the number the save fails.
    TLineData label = Line('S', "L1", 245.125);
    label.points.push_back(Point(101, 1, "E1"));
    TLineData shots = Line('X', "LINE7", 245.5);
    for (int i = 0; i < 3; ++i)
        shots.relations.push_back(Relation(1, 1));
    // The two bad values sit in different relations, so the report has to go on after the first.
    // The second message names shot point 101, because relation 2 keeps its source point and has a
    // wrong receiver only.
    shots.relations[1].srcPointNumber = 151.5;
    shots.relations[2].toReceiver = 1100.5;
    Case cases[] = {
        {"half points in 1.0",
         File('S', 1, halves),
         {"line L1, point 151.5: point number 151.5 would be written as 152",
          "line L1, point 152.5: point number 152.5 would be written as 152"}},
        {"three decimals in 2.1", File('S', 2, thousandths), {"line L1, point 101.125: point number 101.125 would be written as 101.12"}},
        {"hundredths in a two-digit file", File('R', 2, quarters, true),
         {"point 101.25: point number 101.25 would be written as 101.2"}},
        {"line number that its text name does not hold", File('S', 2, label),
         {"line L1: line name \"L1\" would be read as line number 0, not 245.125"}},
        {"half shot and receiver in 1.0",
         File('X', 1, shots),
         {"line LINE7, shot point 151.5: source point 151.5 would be written as 152",
          "line LINE7, shot point 101: to receiver 1100.5 would be written as 1100"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the sink allows the count below to be exact: one save gives one error, however
        // many records it lists. The path is shared by the cases, so a file left behind by one of
        // them would also fail the next.
        sink.errors.clear();
        const std::string path = dir.File("rounded.sps");
        EXPECT_FALSE(c.file.Save(path, false));
        EXPECT_FALSE(std::filesystem::exists(path));
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0].rfind("Cannot write " + path + "\n\n", 0), 0u) << sink.errors[0];
        for (const std::string& message : c.messages)
            EXPECT_NE(sink.errors[0].find(message), std::string::npos) << sink.errors[0];
    }

    // Whole numbers in 1.0 and two decimals in 2.1 are written as before.
    TLineData whole = Line('S', "L1", 245.5);
    whole.points.push_back(Point(151, 1, "E1"));
    whole.points.push_back(Point(152, 1, "E1"));
    TFileData rev1 = File('S', 1, whole);
    // In 1.0 the point number starts after the type and the 16 columns of the name, at offset 17,
    // and takes 8 columns. In 2.1 it starts at offset 11, after a 10-column line field, and takes
    // 10.
    EXPECT_EQ(Written(rev1).substr(17, 8), "     151");
    TFileData rev2 = File('S', 2, Line('S', "L1", 0));
    rev2.lines[0].points.push_back(Point(101.37, 1, "E1"));
    EXPECT_EQ(Written(rev2).substr(11, 10), "    101.37");

    // A line number that the number form would round is written as the name that holds it.
    TFileData third = File('S', 2, Line('S', "   245.125", 245.125));
    third.lines[0].points.push_back(Point(101, 1, "E1"));
    EXPECT_EQ(Written(third).substr(0, 11), "S   245.125");
}

TEST_F(SPSWriter, LineListOperations) {
    TFileData file;
    file.recType = 'S';
    for (int i = 0; i < 5; ++i) {
        TLineData line = Line('S', ("L" + std::to_string(i)).c_str(), i);
        line.points.push_back(Point(100 + i, 1, "E1"));
        line.deleteMark = i == 1 || i == 3;
        file.AddLine(line, false);
    }
    file.DeleteMarkedLines();
    ASSERT_EQ(file.lines.size(), 3u);
    EXPECT_EQ(file.lines[1].name, "L2");
    EXPECT_TRUE(file.unsaved);

    TLineData more = Line('S', "L2", 2);
    more.points.push_back(Point(50, 1, "E1"));
    // With false as the second argument, a line whose name is already in the list gives its points
    // to that line. They go to the end without sorting: point 50 comes after point 102. With true,
    // the same line is added as a fourth one.
    file.AddLine(more, false);
    ASSERT_EQ(file.lines.size(), 3u);
    ASSERT_EQ(file.lines[1].points.size(), 2u);
    EXPECT_EQ(file.lines[1].points[1].pointNumber, 50);
    file.AddLine(more, true);
    EXPECT_EQ(file.lines.size(), 4u);
}

// Lines dropped on a file by the hundred: each a new line or added to the first line of its name, a
// line of the drop itself included, as AddLine gives them one by one.
TEST_F(SPSWriter, AddLinesGivesWhatAddLineGivesLineByLine) {
    TFileData file;
    file.recType = 'S';
    for (int i = 0; i < 200; ++i) {
        TLineData line = Line('S', ("L" + std::to_string(i)).c_str(), i);
        line.points.push_back(Point(i, 1, "E1"));
        file.lines.push_back(line);
    }
    TLineData second = Line('S', "L5", 5);  // a second line of a name: it never takes records
    second.points.push_back(Point(999, 1, "E1"));
    file.lines.push_back(second);
    // The lines were pushed straight into the list, so their owner is set by hand here. The check
    // after the drop expects this pointer in old and new lines alike.
    for (TLineData& line : file.lines) line.owner = &file;
    std::vector<TLineData> dropped;
    for (int i = 100; i < 300; ++i) {
        dropped.push_back(Line('S', ("L" + std::to_string(i)).c_str(), i));
        dropped.back().points.push_back(Point(1000 + i, 1, "E1"));
    }
    // Two names that need care: L5 occurs twice in the file, at index 5 and index 200, and L250 is
    // created by this same drop before more points for it arrive.
    for (const auto& [name, number] : {std::pair{"L5", 2000.0}, std::pair{"L250", 3000.0}}) {
        dropped.push_back(Line('S', name, 0));
        dropped.back().points.push_back(Point(number, 1, "E1"));
    }
    std::vector<const TLineData*> pointers;
    // The addresses are taken once the vector is complete, since a later push_back could move its
    // elements and leave the pointers dangling.
    for (const TLineData& line : dropped) pointers.push_back(&line);

    TFileData oneByOne = file;
    for (const TLineData* line : pointers) oneByOne.AddLine(*line, false);
    file.AddLines(pointers);
    // 200 lines and the second L5 make 201. Of the 200 names from L100 to L299, half exist already
    // and half are new, which gives 301. New lines follow the second L5, so L250 stands at index
    // 251.
    ASSERT_EQ(file.lines.size(), 301u);
    ASSERT_EQ(file.lines.size(), oneByOne.lines.size());
    const auto numbers = [](const TLineData& line) {
        std::vector<double> out;
        for (const auto& p : line.points) out.push_back(p.pointNumber);
        return out;
    };
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        EXPECT_EQ(file.lines[i].name, oneByOne.lines[i].name) << i;
        EXPECT_EQ(numbers(file.lines[i]), numbers(oneByOne.lines[i])) << i;
        EXPECT_EQ(file.lines[i].owner, &file) << i;
    }
    EXPECT_EQ(numbers(file.lines[5]), (std::vector<double>{5, 2000}));
    EXPECT_EQ(numbers(file.lines[150]), (std::vector<double>{150, 1150}));
    EXPECT_EQ(numbers(file.lines[200]), (std::vector<double>{999}));
    EXPECT_EQ(file.lines[251].name, "L250");
    EXPECT_EQ(numbers(file.lines[251]), (std::vector<double>{1250, 3000}));
    EXPECT_TRUE(file.unsaved);
}

// The day counts before the time: B comes first with day 11 although its time is the latest. C and
// A share day 12 and are ordered by 0.05 and 0.1. All lines have the same number, so that cannot
// decide the order.
TEST_F(SPSWriter, SourceLinesSortByDayThenTime) {
    TFileData file;
    file.recType = 'S';
    const struct {
        const char* name;
        int day;
        double time;
    } lines[] = {{"A", 12, 0.1}, {"B", 11, 0.9}, {"C", 12, 0.05}};
    for (const auto& l : lines) {
        TLineData line = Line('S', l.name, 1);
        line.firstDay = l.day;
        line.firstTime = l.time;
        file.lines.push_back(line);
    }
    file.SortLines(1);
    EXPECT_EQ(file.lines[0].name + file.lines[1].name + file.lines[2].name, "BCA");
}

TEST_F(SPSWriter, RelationLineNumbersFromNames) {
    TLineData line = Line('X', "  1234.00", 0);
    // The relation starts with receiver line number 300 and the line with 0. Finding 567 and 1234
    // afterwards shows that both were read anew from the names, leading blanks included.
    relation_struct r = Relation(1, 1);
    r.rcvLineName = "   567.00";
    line.relations.push_back(r);
    TFileData file = File('X', 2, line);
    Domain::SPS::SPSFileData_parms_struct parms;
    parms.slineCol = parms.rlineCol = 2;
    parms.slineLen = parms.rlineLen = 10;
    file.ApplyColumnParms(parms);
    EXPECT_EQ(file.lines[0].lineNumber, 1234);
    EXPECT_EQ(file.lines[0].relations[0].rcvLineNumber, 567);

    // A column before the name's field reads nothing instead of memory before the name.
    parms.overrideV2Cols = true;
    parms.slineCol = 0;
    file.ApplyColumnParms(parms);
    // The number was 1234 after the first call. Zero shows that a column without text resets it
    // instead of leaving the old value.
    EXPECT_EQ(file.lines[0].lineNumber, 0);
}

}  // namespace
