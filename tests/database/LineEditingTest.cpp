/*
 * Runs the import of values into a line's points, and the checking, replacing and deleting of
 * instrument codes, on small lines built in memory. TimedLine makes a line, ImportToLine changes
 * its points from a set of ImportRecords, and Statics reads the first attribute of the points back
 * for one comparison. A test that looks at a file's unsaved flag sets the line's owner first,
 * because TimedLine gives the line none.
 */
#include "database/LineEditing.h"
#include "domain/SPSFileData.h"
#include "support/PointTime.h"

#include <gtest/gtest.h>

namespace {

using namespace Database;
using Domain::SPS::point_struct;
using Domain::SPS::TLineData;

// Each pair is a point number and a time. The first attribute starts at 10, so in the import tests
// a 10 in the result marks a point the import left alone. The attributes get their size before one
// is written by index.
TLineData TimedLine(std::vector<std::pair<double, double>> numbersAndTimes) {
    TLineData line;
    line.recordType = 'S';
    line.name = "5001";
    for (const auto& [number, time] : numbersAndTimes) {
        point_struct p;
        p.recordType = 'S';
        p.pointNumber = number;
        TestSupport::SetTimeOfYear(p, time);
        p.pointCode = "E1";
        p.attributes.resize(6);
        p.attributes[0] = 10;
        line.points.push_back(p);
    }
    return line;
}

std::vector<double> Statics(const TLineData& line) {
    std::vector<double> values;
    for (const auto& p : line.points) values.push_back(p.attributes[0]);
    return values;
}

// The records have no 102, so that point keeps its 10 and is reported, and the search still finds
// 103 and 104 behind the gap. Three of the four points change, which is the count expected in
// changed.
TEST(ImportToLine, ByPointNumberGoesOnPastAMissingRecord) {
    Domain::SPS::TFileData file;
    TLineData line = TimedLine({{101, 0}, {102, 0}, {103, 0}, {104, 0}});
    line.owner = &file;
    const ImportRecords records({{101, 0, 1.5}, {103, 0, 3.5}, {104, 0, 4.5}});
    const ImportOutcome outcome = ImportToLine(line, records, ImportKey::PointNumber, 0, ImportOperation::Replace);
    EXPECT_EQ(Statics(line), (std::vector<double>{1.5, 10, 3.5, 4.5}));
    ASSERT_EQ(outcome.noData.size(), 1u);
    EXPECT_EQ(outcome.noData[0], "Line 5001 point 102.00 no data");
    EXPECT_EQ(outcome.changed, 3);
    EXPECT_TRUE(file.unsaved);
}

// The value is taken in proportion to the time between two records and then added to the 10. Time
// 150 lies halfway between 100 (1.0) and 200 (3.0), which gives 2.0 and a result of 12. Times 50
// and 400 lie outside the records: nothing is extrapolated, and both points are reported without
// data.
TEST(ImportToLine, ByTimeInterpolatesBetweenRecords) {
    TLineData line = TimedLine({{1, 50}, {2, 100}, {3, 150}, {4, 200}, {5, 400}});
    const ImportRecords records({{0, 100, 1.0}, {0, 200, 3.0}, {0, 300, 5.0}});
    const ImportOutcome outcome = ImportToLine(line, records, ImportKey::Time, 0, ImportOperation::Add);
    EXPECT_EQ(Statics(line), (std::vector<double>{10, 11, 12, 13, 10}));
    EXPECT_EQ(outcome.noData.size(), 2u);
}

// The records of one data file go to several lines: each line searches from the first record,
// by number from the record last found (at it or after it), by time from where it stopped, in
// whatever order the file gives the records.
TEST(ImportToLine, SeveralLinesFromOneFile) {
    // Number 101 stands twice with different values, so the result shows which record was used.
    // Line a finds 1.5 for both its 101s, because the search may stay on the record last found.
    // Line b starts at 102, so its 101 is the later record with 3.5, and no 102 follows that one:
    // the last point keeps 10.
    const ImportRecords byNumber({{101, 0, 1.5}, {102, 0, 2.5}, {101, 0, 3.5}});
    TLineData a = TimedLine({{101, 0}, {101, 0}, {102, 0}});
    TLineData b = TimedLine({{102, 0}, {101, 0}, {102, 0}});
    ImportToLine(a, byNumber, ImportKey::PointNumber, 0, ImportOperation::Replace);
    ImportToLine(b, byNumber, ImportKey::PointNumber, 0, ImportOperation::Replace);
    EXPECT_EQ(Statics(a), (std::vector<double>{1.5, 1.5, 2.5}));
    EXPECT_EQ(Statics(b), (std::vector<double>{2.5, 3.5, 10}));

    // The times fall back to 50 after 300 on purpose. Time 250 lies halfway between 200 (3) and
    // 300 (5), which gives 4. Time 360 is met between the neighbouring records 50 (9) and 400 (7),
    // 310 of the 350 seconds along.
    const ImportRecords byTime({{0, 100, 1}, {0, 200, 3}, {0, 300, 5}, {0, 50, 9}, {0, 400, 7}});
    TLineData c = TimedLine({{1, 250}, {2, 60}, {3, 360}});
    TLineData d = TimedLine({{1, 450}, {2, 390}});
    ImportToLine(c, byTime, ImportKey::Time, 0, ImportOperation::Replace);
    const ImportOutcome late = ImportToLine(d, byTime, ImportKey::Time, 0, ImportOperation::Replace);
    ASSERT_EQ(Statics(c).size(), 3u);
    EXPECT_EQ(Statics(c)[0], 4);
    EXPECT_EQ(Statics(c)[1], 10) << "the walk stopped at 200 and steps back to 100 only";
    // From the first record again, the walk passes the earlier 50 and stops at the last record.
    EXPECT_DOUBLE_EQ(Statics(c)[2], 9 - 2 * (310.0 / 350.0));
    ASSERT_EQ(Statics(d).size(), 2u);
    EXPECT_EQ(Statics(d)[0], 10) << "later than every record";
    EXPECT_DOUBLE_EQ(Statics(d)[1], 9 - 2 * (340.0 / 350.0));
    EXPECT_EQ(late.noData.size(), 1u);
}

TEST(ImportToLine, OperationsAndUnchangedValues) {
    const struct {
        ImportOperation op;
        double value;
        // Worked from the starting 10. Dividing by 0 leaves the value as it was, and it is the one
        // case here that ends at 10, which lets the unsaved check compare with 10.
        double expected;
    } cases[] = {{ImportOperation::Replace, 2, 2},   {ImportOperation::Add, 2, 12},     {ImportOperation::Subtract, 2, 8},
                 {ImportOperation::Multiply, 2, 20}, {ImportOperation::Divide, 2, 5},   {ImportOperation::Divide, 0, 10}};
    for (const auto& c : cases) {
        // A new file for each case, so that a flag set by one case cannot show up in the next.
        Domain::SPS::TFileData file;
        TLineData line = TimedLine({{101, 0}});
        line.owner = &file;
        ImportToLine(line, ImportRecords({{101, 0, c.value}}), ImportKey::PointNumber, 0, c.op);
        EXPECT_EQ(line.points[0].attributes[0], c.expected) << static_cast<int>(c.op) << " " << c.value;
        // A file is marked changed only when a value changed.
        EXPECT_EQ(file.unsaved, c.expected != 10) << static_cast<int>(c.op) << " " << c.value;
    }
}

TEST(InstrumentCodes, DialogValidation) {
    const struct {
        int action;
        const char* search;
        std::vector<std::string> lines;
        // An empty refusal means the input is accepted. The search code is demanded for action 0,
        // while actions 1 and 2 pass with an empty one. Four replacement codes are still allowed
        // and five are not.
        const char* refusal;
    } cases[] = {
        {-1, "G1", {"X1"}, "Specify action"},
        {0, "", {"X1"}, "Specify search code"},
        {0, "G#", {}, "Specify replace with code"},
        {1, "", {"X1", "Y1", "Z1", "W1", "V1"}, "Maximum 4 component instrument codes allowed"},
        {0, "G#", {"X1", "Y"}, "Instrument code must be two characters"},
        {1, "", {"XYZ"}, "Instrument code must be two characters"},
        {0, "G#", {"X1", "Y1", "Z1", "W1"}, ""},
        {1, "", {"X1"}, ""},
        {2, "", {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckInstrumentCodes(c.action, c.search, c.lines), c.refusal) << c.action << " " << c.search;
}

TEST(InstrumentCodes, ReplaceAndDelete) {
    Domain::SPS::TFileData file;
    TLineData line = TimedLine({{1, 0}, {2, 0}});
    line.owner = &file;
    line.points[0].pointCode = "G3";
    line.points[1].pointCode = "H3";
    // The # matches whatever second character the point has and carries it into the new codes: G3
    // becomes X3, Y3 and Z3, so one point turns into three. H3 does not match G# and stays.
    ASSERT_TRUE(ProcessInstrumentCodes(line, MakeInstrumentCodeParms(0, "G#", {"X1", "Y1", "Z1"})));
    std::vector<std::string> codes;
    for (const auto& p : line.points) codes.push_back(p.pointCode.str());
    EXPECT_EQ(codes, (std::vector<std::string>{"X3", "Y3", "Z3", "H3"}));
    EXPECT_TRUE(file.unsaved);
    // Action 2 deletes the points with the code. The result tells whether a point matched: no
    // point has Q1, while H3 is found and leaves three of the four points.
    EXPECT_FALSE(ProcessInstrumentCodes(line, MakeInstrumentCodeParms(2, "Q1", {})));
    EXPECT_TRUE(ProcessInstrumentCodes(line, MakeInstrumentCodeParms(2, "H3", {})));
    EXPECT_EQ(line.points.size(), 3u);
}

}  // namespace
