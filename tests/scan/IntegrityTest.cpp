/*
 * Exercises the scan checks on small lines built in memory and judges them by the report text they
 * write. The helpers build source, receiver and relation lines. Table-driven cases then look for
 * exact fragments that must or must not appear, while the later tests compare whole reports from
 * two ways of running the same check: points held in another order, relations checked in parts,
 * receiver lines checked in runs. Record numbers in the expected text follow from the positions
 * the helpers assign, so changing a helper's numbering or defaults changes what many cases expect.
 */
#include "scan/Integrity.h"
#include "scan/RelationCheck.h"
#include "scan/ReportText.h"

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "support/PointTime.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Scan;
using Domain::SPS::point_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

namespace {

// Shorthand for one point, an aggregate whose defaults let a case give just what matters. {3} is
// point 3 with index 1, code G1 and no time, and {2, 2} is point 2 with index 2. The field order
// is part of the notation, since the tables initialise by position.
struct P {
    double number;
    int index = 1;
    const char* code = "G1";
    double time = 0.0;
};

// Builds a source or receiver line whose points stand in file order, with posInLine counting from
// 0. The same type goes on the line and on its points.
TLineData Line(char type, const std::string& name, double lineNumber, const std::vector<P>& points, int revision = 1) {
    TLineData line;
    line.recordType = type;
    line.name = name;
    line.lineNumber = lineNumber;
    line.revision = revision;
    for (std::size_t i = 0; i < points.size(); ++i) {
        point_struct p;
        p.recordType = type;
        p.pointNumber = points[i].number;
        p.pointIndex = points[i].index;
        p.pointCode = points[i].code;
        // Zero means that no time is set and the point keeps its default, so a case cannot ask for
        // time 0. A negative value such as -5 does get through, which the negative time case
        // relies on.
        if (points[i].time != 0.0)
            TestSupport::SetTimeOfYear(p, points[i].time);
        p.posInLine = static_cast<int>(i);
        // The offset of 10 keeps the file record apart from the database record in the expected
        // text: the third point has i = 2 and is reported as database record 3, file rec 12.
        p.fileLineNumber = static_cast<int>(i) + 10;
        line.points.push_back(p);
    }
    // front() and back() are undefined on an empty vector, so a line without points keeps its
    // default first and last point. The receiver run test builds such a line.
    if (!points.empty()) {
        line.firstPoint = points.front().number;
        line.lastPoint = points.back().number;
    }
    return line;
}

// Settings with the increment, count and list checks on and every increment at 1. Instrument codes
// are not checked and no killed codes are set here, so a test that needs them adds them to its own
// copy.
integrity_settings AllChecks() {
    integrity_settings s;
    s.CheckTimeIncrement = s.CheckPointIncrement = s.CheckIndexIncrement = s.CheckFirstIndex = true;
    s.CheckLineIncrement = s.CountValidKilledPoints = s.ListIndexRanges = s.ListMissingPoints = true;
    s.SourceIncrement = s.StationIncrement = s.LineIncrement = 1.0;
    s.NumComponents = 1;
    return s;
}

// Plain substring search. Cases put newlines into the text where a fragment must begin or end a
// report line, as in "\n3\n", which would not match a 3 inside a longer number.
bool Has(const ReportText& report, const std::string& text) { return report.Str().find(text) != std::string::npos; }

}  // namespace

TEST(Integrity, SourceAndReceiverCases) {
    // A station of several records repeats its number, which the missing-points list counts as an exception.
    integrity_settings noMissing = AllChecks();
    noMissing.ListMissingPoints = false;
    // Copied after the missing-points list was switched off, so the three-component settings leave
    // it off too. Swapping these steps would bring back the exceptions for repeated stations.
    integrity_settings three = noMissing;
    three.NumComponents = 3;
    integrity_settings killed = AllChecks();
    killed.KilledCodes = {"KX"};
    integrity_settings codes = AllChecks();
    codes.CheckInstrumentCodes = true;
    codes.SourceCodes = codes.ReceiverCodes = {"G1"};

    // One row of the table. The record type of the first line decides which check runs for the
    // whole row, so lines must not be empty and must not mix sources with receivers.
    struct Case {
        const char* name;
        std::vector<TLineData> lines;  // one file
        integrity_settings settings;
        // Each of these must occur, in no particular order. In the index ranges case, points 1 to
        // 10 have index 1 and points 5 and 6 come again with index 2, which gives counts of 10 and
        // 2 and the ranges 1 - 10 and 5 - 6.
        std::vector<std::string> present;
        // None of these may occur. They pin down which record gets the blame: for shots 1, 2, 2, 3
        // the second 2 is database record 3, and "database record 2," must be absent so that the
        // first 2 is not reported as well.
        std::vector<std::string> absent;
    };
    // In the time reversal case the times 10, 30, 20, 40 run up the line, so shot 3 alone is
    // reported, against shot 2, and shot 4 passes. The mirrored times 40, 20, 30, 10 give the same
    // result down the line. From shot 1 to shot 20003 the missing numbers are 2 to 20002, that is
    // 20002 - 2 + 1 = 20001 values, and they must come out as one range instead of one line for
    // each number.
    const Case cases[] = {
        {"missing shot", {Line('S', "L1", 1, {{1}, {2}, {3}, {5}})}, AllChecks(), {"Missing shots:\n4\n"}, {"No exceptions"}},
        {"duplicate point",
         {Line('S', "L1", 1, {{1}, {2}, {2}, {3}})},
         AllChecks(),
         {"Exception: duplicate shot, database record 3, file rec 12, source line L1, shot 2.00, index 1\n"},
         {"Missing", "No exceptions", "database record 2,"}},
        {"a shot again with another index is no duplicate",
         {Line('S', "L1", 1, {{1}, {2}, {2, 2}, {3}})},
         noMissing,
         {"No exceptions found\n"},
         {}},
        {"time reversal up the line",
         {Line('S', "L1", 1, {{1, 1, "G1", 10}, {2, 1, "G1", 30}, {3, 1, "G1", 20}, {4, 1, "G1", 40}})},
         AllChecks(),
         {"Exception: time reversal, database record 3, file rec 12, source line L1, shot 3.00, index 1, previous shot "
          "2.00\n"},
         {"No exceptions", "shot 2.00, index 1, previous", "shot 4.00, index 1, previous"}},
        {"time reversal down the line",
         {Line('S', "L1", 1, {{1, 1, "G1", 40}, {2, 1, "G1", 20}, {3, 1, "G1", 30}, {4, 1, "G1", 10}})},
         AllChecks(),
         {"Exception: time reversal, database record 3, file rec 12, source line L1, shot 3.00, index 1, previous shot "
          "2.00\n"},
         {"shot 2.00, index 1, previous", "shot 4.00, index 1, previous"}},
        {"a line shot downwards in order",
         {Line('S', "L1", 1, {{1, 1, "G1", 40}, {2, 1, "G1", 30}, {3, 2, "G1", 50}, {3, 1, "G1", 20}})},
         noMissing,
         {"No exceptions found\n"},
         {}},
        {"huge gap one range", {Line('S', "L1", 1, {{1}, {20003}}, 1)}, AllChecks(), {"Missing shots:\n2 - 20002, 20001 values\n"},
         {"\n3\n"}},
        {"time order", {Line('S', "L1", 1, {{1, 1, "G1", 10}, {2, 1, "G1", 20}})}, AllChecks(), {"No exceptions found\n"}, {}},
        {"negative time",
         {Line('S', "L1", 1, {{1, 1, "G1", -5}})},
         AllChecks(),
         {"Exception: time increment, database record 1, file rec 10, source line L1, shot 1.00, index 1\n"},
         {}},
        {"header and counts 2.1",
         {Line('S', "L1", 1, {{101}, {102}}, 2)},
         AllChecks(),
         {"\nSource line L1\nSP 101.00 to 102.00\nTotal number of shots:  2\nNumber of valid shots:  2\nNumber of killed shots: 0\n"},
         {}},
        {"killed", {Line('S', "L1", 1, {{101, 1, "KX"}, {102}})}, killed, {"Number of killed shots: 1\nKilled shots:\n101-1\n"}, {}},
        {"killed 2.1", {Line('S', "L1", 1, {{101, 1, "KX"}}, 2)}, killed, {"Killed shots:\n101.00-1\n"}, {}},
        {"index ranges",
         {Line('S', "L1", 1, {{1}, {2}, {3}, {4}, {5}, {5, 2}, {6}, {6, 2}, {7}, {8}, {9}, {10}})},
         AllChecks(),
         {"Number of shots with index 1: 10\nNumber of shots with index 2: 2\nIndex 1: shot 1 - 10\nIndex 2: shot 5 - 6\n"},
         {}},
        {"index 0 and above 99 counted without overflow",
         {Line('S', "L1", 1, {{1, 0}, {2, 150}})},
         AllChecks(),
         {"Total number of shots:  2"},
         {}},
        {"code not in header",
         {Line('S', "L1", 1, {{1, 1, "ZZ"}})},
         codes,
         {"Exception: code not in header, database record 1, file rec 10, source line L1, shot 1.00, code ZZ\n"},
         {}},
        {"receiver first index",
         {Line('R', "R1", 1, {{101, 2}})},
         AllChecks(),
         {"Exception: receiver index increment, database record 1, file rec 10, receiver line R1, station 101.00, index 2\n"},
         {}},
        {"receiver number increment",
         {Line('R', "R1", 1, {{101}, {103}})},
         AllChecks(),
         {"Exception: receiver number increment, database record 2, file rec 11, receiver line R1, station 103.00\n"},
         {}},
        {"same station next index, one component",
         {Line('R', "R1", 1, {{101, 1}, {101, 2}, {102, 1}})},
         noMissing,
         {"No exceptions found\n"},
         {}},
        {"three components",
         {Line('R', "R1", 1, {{101, 1, "X1"}, {101, 1, "Y1"}, {101, 1, "Z1"}, {102, 1, "X1"}, {102, 1, "Y1"}, {102, 1, "Z1"}})},
         three,
         {"No exceptions found\n"},
         {}},
        {"duplicate station",
         {Line('R', "R1", 1, {{101}, {102}, {102}, {103}})},
         noMissing,
         {"Exception: duplicate station, database record 3, file rec 12, receiver line R1, station 102.00, index 1\n"},
         {"database record 2,"}},
        {"three components repeated code",
         {Line('R', "R1", 1, {{101, 1, "X1"}, {101, 1, "X1"}, {101, 1, "Z1"}})},
         three,
         {"Exception: receiver instrument code repeated, database record 2, file rec 11, receiver line R1, station 101.00, code X1\n"},
         {}},
        {"line increment",
         {Line('R', "R1", 1, {{101}}), Line('R', "R2", 2, {{101}}), Line('R', "R4", 4, {{101}})},
         AllChecks(),
         {"Exception: line number increment, receiver line R4\n"},
         {"receiver line R1\n", "receiver line R2\n"}},
    };
    for (const Case& c : cases) {
        TFileData file;
        // A copy, because the table is const while the checks get lines they can modify. The order
        // test at the end of the loop looks at this copy.
        file.lines = c.lines;
        ReportText report;
        if (c.lines.front().recordType == 'S') {
            // Source lines are checked one by one, while receivers go in as a whole file because
            // the line increment compares a line with the one before it.
            for (auto& line : file.lines) CheckSourceLine(line, c.settings, report);
        } else {
            CheckReceiverFile(file, c.settings, report);
        }
        for (const auto& text : c.present) EXPECT_TRUE(Has(report, text)) << c.name << "\n" << report.Str();
        for (const auto& text : c.absent) EXPECT_FALSE(Has(report, text)) << c.name << "\n" << report.Str();
        // Every line is left in file order.
        for (const auto& line : file.lines)
            for (std::size_t i = 0; i < line.points.size(); ++i) EXPECT_EQ(line.points[i].posInLine, static_cast<int>(i)) << c.name;
    }
}

TEST(Integrity, LinesHeldInAnotherOrderAreLeftInFileOrder) {
    // A load may hold a line by number or by time; the checks leave it as the file held it, and
    // report the same whatever order they found it in.
    for (const char type : {'S', 'R'}) {
        TFileData inFileOrder, reordered;
        // Number order is 1, 2, 3, 5, time order is 2, 1, 3, 5 and file order is 3, 1, 2, 5. As
        // all three differ, a line left sorted by number or by time would fail the position test
        // below.
        inFileOrder.lines = {Line(type, "L1", 1, {{3, 1, "G1", 30}, {1, 1, "G1", 10}, {2, 1, "G1", 5}, {5, 1, "G1", 40}})};
        reordered.lines = inFileOrder.lines;
        // Moves the points but not their positions: posInLine now reads 3, 2, 1, 0. The check has
        // just that field to find the file order by.
        std::reverse(reordered.lines.front().points.begin(), reordered.lines.front().points.end());
        ReportText expected, report;
        if (type == 'S') {
            CheckSourceLine(inFileOrder.lines.front(), AllChecks(), expected);
            CheckSourceLine(reordered.lines.front(), AllChecks(), report);
        } else {
            CheckReceiverFile(inFileOrder, AllChecks(), expected);
            CheckReceiverFile(reordered, AllChecks(), report);
        }
        // Compares the whole text, so a changed record number or a different order of exceptions
        // fails too.
        EXPECT_EQ(report.Str(), expected.Str()) << type;
        const auto& points = reordered.lines.front().points;
        for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i].posInLine, static_cast<int>(i)) << type;
    }
}

TEST(Integrity, LinesPutInRecordOrderBeforeTheirChecksReportAsHeld) {
    // The scan puts the lines in record order before their checks, so that the relation check can
    // read them meanwhile: the checks still see the order the lines were held in, down to which of
    // two records of a point comes second.
    for (const char type : {'S', 'R'}) {
        TFileData asHeld, putFirst;
        asHeld.lines = {Line(type, "L1", 1,
                             {{3, 1, "G1", 30},
                              {1, 1, "G1", 10},
                              {2, 1, "G1", 5},
                              {2, 1, "G1", 20},
                              {5, 1, "G1", 40},
                              {4, 1, "G1", 35}})};
        // Rotates by half the line, so the points are held with positions 3, 4, 5, 0, 1, 2. Of the
        // two records of point 2, the one at time 20 (position 3) is now held before the one at
        // time 5 (position 2), the reverse of their file order. That pair makes the report depend
        // on the held order.
        std::rotate(asHeld.lines.front().points.begin(), asHeld.lines.front().points.begin() + 3,
                    asHeld.lines.front().points.end());
        putFirst.lines = asHeld.lines;
        const std::vector<HeldOrder> held = PutInRecordOrder(putFirst);
        // Stops the test here if it fails, because front() below needs an entry. The result has an
        // entry for the single line of the file.
        ASSERT_EQ(held.size(), 1u);
        // Reads the same in both directions, as a rotation by half is its own inverse: held slot 0
        // has position 3, and position 0 was in held slot 3.
        EXPECT_EQ(held.front(), (HeldOrder{3, 4, 5, 0, 1, 2})) << type;
        ReportText expected, report;
        if (type == 'S') {
            CheckSourceLine(asHeld.lines.front(), AllChecks(), expected);
            // The source check takes the held order of its one line. The receiver check below
            // takes the whole vector, because it goes through all lines of the file.
            CheckSourceLine(putFirst.lines.front(), AllChecks(), report, nullptr, nullptr, &held.front());
        } else {
            CheckReceiverFile(asHeld, AllChecks(), expected);
            CheckReceiverFile(putFirst, AllChecks(), report, nullptr, &held);
        }
        // Makes sure the duplicate really is reported. Without it the two reports could agree
        // while saying nothing about which record of point 2 comes second.
        EXPECT_NE(expected.Str().find("Exception: duplicate"), std::string::npos) << type;
        EXPECT_EQ(report.Str(), expected.Str()) << type;
        const auto& points = putFirst.lines.front().points;
        for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i].posInLine, static_cast<int>(i)) << type;
        // A line already in record order still gets an entry, but an empty one, so an empty
        // HeldOrder means that nothing was moved.
        EXPECT_TRUE(PutInRecordOrder(putFirst).front().empty()) << type;
    }
}

TEST(Integrity, ReceiverCountsAndZeroStationIncrement) {
    TFileData file;
    file.lines = {Line('R', "R1", 1, {{101}, {102, 1, "KX"}})};
    integrity_settings s = AllChecks();
    s.KilledCodes = {"KX"};
    s.StationIncrement = 0.0;  // must not divide by zero anywhere
    ReportText report;
    const line_counts counts = CheckReceiverFile(file, s, report);
    EXPECT_EQ(counts.records, 2);
    EXPECT_EQ(counts.killed, 1);
}

namespace {

// Builds a relation record whose defaults agree with each other: channels 1 to 2 in steps of 1 are
// two channels, matching stations 101 to 102 at a station increment of 1.
Domain::SPS::relation_struct Rel(double shot, double rcvLine, double from, double to, int fromCh = 1,
                                 int toCh = 2, int inc = 1) {
    Domain::SPS::relation_struct r;
    r.srcPointNumber = shot;
    r.srcPointIndex = 1;
    r.rcvLineName = "R1";
    r.rcvLineNumber = rcvLine;
    r.fromReceiver = from;
    r.toReceiver = to;
    r.fromChannel = fromCh;
    r.toChannel = toCh;
    r.channelIncrement = inc;
    r.rcvIndex = 1;
    return r;
}

// The relation check in one pass.
void CheckInOnePass(const TFileData& file, const std::vector<TFileData*>& sources,
                    const std::vector<TFileData*>& receivers, double stationIncrement, ReportText& report) {
    // Asks for a single part, so part 0 covers the whole file.
    RelationCheck(file, sources, receivers, stationIncrement, 1, 1).CheckPart(0, report);
}

// Builds a relation line. The records come by value so that they can be numbered here without
// touching the caller's list, and they count from 1, which makes file rec equal to database record
// in the expected text.
TLineData XLine(const std::string& name, Domain::SPS::RelationList records, int shots) {
    TLineData line;
    line.recordType = 'X';
    line.name = name;
    line.revision = 2;
    // Given by hand and not counted from the records. The check compares it with the number of
    // records of the shot line, so cases pass the size of that line, 2 for A, unless they want the
    // shot count exception.
    line.shotCount = shots;
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].fileLineNumber = static_cast<int>(i) + 1;
    line.relations = records;
    return line;
}

}  // namespace

TEST(Integrity, RelationCases) {
    TFileData s1, s2, r1;
    s1.lines = {Line('S', "A", 1, {{1}, {2}}), Line('S', "B", 2, {{1}}), Line('S', "C", 3, {{1}})};
    // E is held out of number order, F in it: the two ways a line's points are searched.
    s2.lines = {Line('S', "D", 4, {{1}}), Line('S', "E", 5, {{9}, {1}, {2}, {3}, {4}, {5}, {6}}),
                Line('S', "F", 6, {{1}, {2}, {3}, {4}, {5}, {6}, {9}})};
    // The second line has number 12 and holds its stations out of number order, so the station
    // search meets both kinds of line too. Station 105 exists only there.
    r1.lines = {Line('R', "R1", 10, {{101}, {102}, {103}}), Line('R', "R2", 12, {{105}, {101}, {103}})};
    std::vector<TFileData*> sources{&s1, &s2}, receivers{&r1};

    struct Case {
        const char* name;
        std::vector<TLineData> lines;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // In the channels case, channels 1 to 5 in steps of 2 give (5 - 1) / 2 + 1 = 3, against (102 -
    // 101) / 1 + 1 = 2 stations. A step of 0 gets an exception of its own instead of a division.
    // In the line sequence case B comes after C, although it stands before C in the file, and is
    // reported at its first record but not its second. D stands first in the second file and still
    // counts as later than C, because the file ranks before the position within it.
    const Case cases[] = {
        {"in order",
         {XLine("A", {Rel(1, 10, 101, 102), Rel(1, 10, 101, 102), Rel(2, 10, 102, 103)}, 2)},
         {"\nRelation line A SP 1.00 to 2.00\nNo exceptions found\n"},
         {"Exception"}},
        {"line sequence",
         {XLine("A", {Rel(1, 10, 101, 102)}, 2), XLine("C", {Rel(1, 10, 101, 102)}, 1),
          XLine("B", {Rel(1, 10, 101, 102), Rel(1, 10, 101, 102)}, 1)},
         {"Exception: line sequence mismatch, database record 1, file rec 1, source line B\n"},
         {"line sequence mismatch, database record 2"}},
        {"later file, lower position",
         {XLine("C", {Rel(1, 10, 101, 102)}, 1), XLine("D", {Rel(1, 10, 101, 102)}, 1)},
         {},
         {"Exception"}},
        {"channels",
         {XLine("A", {Rel(1, 10, 101, 102, 1, 5, 2), Rel(2, 10, 101, 102, 1, 2, 0)}, 2)},
         {"Exception: Database record 1, file rec 1, line A, shot 1.00, number of channels: 3, does not match number "
          "of "
          "receivers: 2\n"
          "Exception: Database record 2, file rec 2, line A, shot 2.00, channel increment is zero\n"},
         {"number of channels: 2, does not match number of receivers: 2\n"}},
        {"shot count",
         {XLine("A", {Rel(1, 10, 101, 102), Rel(2, 10, 102, 103)}, 3)},
         {"Exception: relation line A has 3 unique shot number records, shot line A has 2 records\n"},
         {}},
        {"not found",
         {XLine("Q", {Rel(1, 10, 101, 102)}, 1),
          XLine("A", {Rel(9, 11, 101, 102), Rel(1, 10, 101, 109)}, 2)},
         {"Exception: shot line not found, database record 1, file rec 1, source line Q\n",
          "Exception: shot record not found, database record 1, file rec 1, source line A, shotpoint 9.00, index 1\n",
          "Exception: receiver line not found, database record 1, file rec 1, receiver line R1\n",
          "Exception: station not found, database record 2, file rec 2, To receiver line R1, station 109.00, index "
          "1\n"},
         {}},
        {"far back in a line out of order",
         {XLine("E", {Rel(5, 12, 101, 103), Rel(9, 12, 105, 104), Rel(7, 12, 101, 103)}, 7)},
         {"Exception: SP sequence mismatch, database record 2, file rec 2, source line E, shotpoint 9.00, index 1\n",
          "Exception: shot record not found, database record 3, file rec 3, source line E, shotpoint 7.00, index 1\n",
          "Exception: station not found, database record 2, file rec 2, To receiver line R1, station 104.00, index "
          "1\n"},
         {"shotpoint 5.00", "station 101.00", "station 103.00", "station 105.00"}},
        {"far back in a line in order",
         {XLine("F", {Rel(9, 10, 101, 103), Rel(1, 10, 103, 104), Rel(7, 10, 101, 103)}, 7)},
         {"Exception: SP sequence mismatch, database record 2, file rec 2, source line F, shotpoint 1.00, index 1\n",
          "Exception: shot record not found, database record 3, file rec 3, source line F, shotpoint 7.00, index 1\n",
          "Exception: station not found, database record 2, file rec 2, To receiver line R1, station 104.00, index "
          "1\n"},
         {"shotpoint 9.00", "station 101.00", "station 103.00"}},
        {"SP sequence",
         {XLine("A", {Rel(2, 10, 101, 102), Rel(1, 10, 101, 102)}, 2)},
         {"Exception: SP sequence mismatch, database record 2, file rec 2, source line A, shotpoint 1.00, index 1\n"},
         {}},
    };
    for (const Case& c : cases) {
        TFileData x;
        x.lines = c.lines;
        ReportText report;
        CheckInOnePass(x, sources, receivers, 1.0, report);
        for (const auto& text : c.present) EXPECT_TRUE(Has(report, text)) << c.name << "\n" << report.Str();
        for (const auto& text : c.absent) EXPECT_FALSE(Has(report, text)) << c.name << "\n" << report.Str();
    }
    // A zero station increment skips the channel comparison instead of dividing by it.
    TFileData x;
    // Nine channels against two stations would be a mismatch at a station increment of 1, so the
    // missing text shows that the comparison was left out.
    x.lines = {XLine("A", {Rel(1, 10, 101, 102, 1, 9)}, 2)};
    ReportText report;
    CheckInOnePass(x, sources, receivers, 0.0, report);
    EXPECT_FALSE(Has(report, "number of channels"));
}

// The relation check in parts gives, part after part, the text of one pass, wherever the parts
// meet: after a line on the same shot line (whose point search goes on), after a line not found or
// without records, at a shot line found behind the last (line sequence), at a line in another file
// found at its first place (the point search goes on), and with receiver line numbers shared by two
// files, where the station search depends on the line the last record found.
TEST(Integrity, RelationPartsGiveTheTextOfOnePass) {
    // Line A occurs in both source files, with different points, and E is held out of number
    // order.
    TFileData s1, s2, r1, r2;
    s1.lines = {Line('S', "A", 1, {{1}, {2}, {2}, {3}, {4}}), Line('S', "B", 2, {{1}, {2}}), Line('S', "C", 3, {{1}})};
    s2.lines = {Line('S', "E", 5, {{9}, {1}, {2}, {3}}), Line('S', "D", 4, {{1}, {2}}), Line('S', "A", 7, {{5}})};
    r1.lines = {Line('R', "R10", 10, {{101}, {102}, {103}, {104}}), Line('R', "R12", 12, {{101}, {102}})};
    r2.lines = {Line('R', "R11", 11, {{101}, {102}}), Line('R', "R10", 10, {{201}, {202}})};
    const std::vector<TFileData*> sources{&s1, &s2};

    // Turns pairs of shot number and receiver line number into records that all span stations 101
    // to 102.
    const auto records = [](std::vector<std::pair<double, double>> shots) {
        Domain::SPS::RelationList list;
        for (const auto& [shot, line] : shots) list.push_back(Rel(shot, line, 101, 102));
        return list;
    };
    TFileData x;
    x.lines = {XLine("A", records({{1, 10}, {2, 11}, {4, 10}}), 4),
               XLine("A", records({{2, 10}, {3, 12}}), 4),
               XLine("Q", records({{1, 10}}), 1),
               XLine("Z", {}, 0),
               XLine("C", records({{1, 11}, {1, 10}}), 1),
               XLine("B", records({{2, 10}, {1, 11}, {1, 10}}), 2),
               XLine("E", records({{9, 10}, {1, 11}, {3, 10}}), 4),
               XLine("A", records({{2, 10}, {4, 11}}), 4),
               XLine("D", records({{2, 10}, {1, 10}}), 2),
               XLine("B", records({{1, 12}, {7, 10}}), 2)};

    // Without the second receiver file, number 11 is not found at all. With it, number 10 becomes
    // ambiguous.
    for (const bool shared : {false, true}) {
        std::vector<TFileData*> receivers{&r1};
        if (shared) receivers.push_back(&r2);
        ReportText whole;
        CheckInOnePass(x, sources, receivers, 1.0, whole);
        const std::string expected = whole.Str();
        // Proves that the data triggers each kind of exception, as comparing texts without them
        // would show little. Which receiver exception is expected depends on whether the second
        // file takes part.
        for (const char* fault : {"line sequence mismatch", "SP sequence mismatch", "shot line not found",
                                  "shot record not found", shared ? "station not found" : "receiver line not found"})
            EXPECT_NE(expected.find(fault), std::string::npos) << fault;
        std::size_t mostParts = 0;
        for (std::size_t parts = 2; parts <= 12; ++parts) {
            const RelationCheck check(x, sources, receivers, 1.0, parts, 1);
            // The check may make fewer parts than asked for, so the loop uses Parts() and the
            // largest count is kept for the test after it.
            mostParts = std::max(mostParts, check.Parts());
            // Each part writes to its own report, which lets them run in any order and still be
            // joined by index.
            std::vector<ReportText> texts(check.Parts());
            // Backwards: no part may lean on another having been checked first.
            for (std::size_t p = check.Parts(); p-- > 0;) check.CheckPart(p, texts[p]);
            std::string joined;
            for (const ReportText& t : texts) joined += t.Str();
            EXPECT_EQ(joined, expected) << "shared " << shared << ", parts " << parts;
        }
        // Guards against a check that hardly splits the file, for which the comparisons above
        // would pass without testing many meeting points.
        EXPECT_GE(mostParts, 5u) << "shared " << shared;
    }
}

// Receiver lines checked in runs give the text of the whole file: the line increment goes on from
// the line before a run, also past a line without stations.
TEST(Integrity, ReceiverRunsGiveTheTextOfTheWholeFile) {
    // Builds the file anew for each cut, because the calls below work on the lines in place and a
    // run must not start from what an earlier one left.
    const auto file = [] {
        TFileData f;
        // The line numbers 1, 2, 4, 5, 7 jump at R4 and R7. R1 repeats station 102, and K1 in R2
        // is not among the allowed codes, so exceptions fall on both sides of many cuts.
        f.lines = {Line('R', "R1", 1, {{103}, {101}, {102}, {102}}), Line('R', "R2", 2, {{101, 1, "K1"}, {102}}),
                   Line('R', "R4", 4, {{101}, {103}}), Line('R', "R5", 5, {}), Line('R', "R7", 7, {{102}, {101}})};
        return f;
    };
    integrity_settings s = AllChecks();
    s.CheckInstrumentCodes = true;
    s.ReceiverCodes = {"G1"};
    TFileData wholeFile = file();
    const std::vector<HeldOrder> wholeHeld = PutInRecordOrder(wholeFile);
    ReportText whole;
    const line_counts total = CheckReceiverFile(wholeFile, s, whole, nullptr, &wholeHeld);
    const std::string expected = whole.Str();
    // R7 comes right after the line without stations, and this makes sure that its jump is
    // reported before the runs are compared with the text.
    EXPECT_NE(expected.find("Exception: line number increment, receiver line R7"), std::string::npos);
    // Goes up to and including the number of lines, so the first run is empty at cut 0 and the
    // second at the last cut.
    for (std::size_t cut = 0; cut <= wholeFile.lines.size(); ++cut) {
        TFileData runs = file();
        const std::vector<HeldOrder> held = PutInRecordOrder(runs);
        ReportText first, second;
        // The last two arguments are the first line and the line to stop before. The second call
        // leaves out the end and goes on to the last line, so together they cover each line once.
        const line_counts a = CheckReceiverFile(runs, s, first, nullptr, &held, 0, cut);
        const line_counts b = CheckReceiverFile(runs, s, second, nullptr, &held, cut);
        EXPECT_EQ(first.Str() + second.Str(), expected) << "cut before line " << cut;
        EXPECT_EQ(a.records + b.records, total.records);
    }
}
