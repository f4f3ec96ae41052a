// The QC points and range of a line, the killed and missed station items, and "SpecFailures.csv".
#include "qc/QCProcess.h"

#include "domain/SPSLineData.h"
#include "qc/QCItems.h"
#include "qc/QCSpecFailures.h"
#include "tests/support/TestSupport.h"
#include "support/PointTime.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Domain::SPS::TLineData;

// Each point lies 3 east and 4 north of the one before, a step of 5 grid units, or 10 m at the
// factor of 2. Points beyond the end of the codes list get G1.
TLineData StationLine(char type, const std::vector<double>& numbers, const std::vector<std::string>& codes = {}) {
    TLineData line;
    line.name = "2001";
    line.recordType = type;
    line.gridUnitFactor = 2.0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        Domain::SPS::point_struct p;
        p.pointNumber = numbers[i];
        p.pointIndex = 1;
        p.easting = 100.0 + 3.0 * static_cast<double>(i);
        p.northing = 200.0 + 4.0 * static_cast<double>(i);
        p.pointCode = i < codes.size() ? codes[i] : "G1";
        line.points.push_back(p);
    }
    // The range is taken from the first and last points as held, not from the lowest and highest
    // numbers. The check for an empty list is needed because front and back are undefined on one.
    line.qcFirstPoint = numbers.empty() ? 0 : numbers.front();
    line.qcLastPoint = numbers.empty() ? 0 : numbers.back();
    return line;
}

// The items write into the first series, so it must exist before they are called.
qc_results_struct OneSeries(int type) {
    qc_results_struct result;
    result.qc_type = type;
    result.series.emplace_back();
    return result;
}

TEST(QCLine, PointsAndRange) {
    TLineData line = StationLine('S', {101, 102, 103});
    line.qcFirstPoint = 103;
    line.qcLastPoint = 102;  // reversed bounds
    // The process is built empty and its steps are called one at a time, so the points and the
    // marks can be checked without running any item.
    QC::QCProcess process;
    process.Line = &line;
    process.CopyPoints();
    process.MarkQCRange();
    ASSERT_EQ(process.QCPoints.size(), 3u);
    EXPECT_EQ(process.QCPoints[0].distance, 0);
    // Distance adds up along the line: two steps of 5 grid units, each times 2.
    EXPECT_DOUBLE_EQ(process.QCPoints[2].distance, 20);  // 10 m at factor 2
    EXPECT_EQ(process.QCPoints[1].idx, 1);
    EXPECT_EQ(process.QCPoints[1].code, "G1");
    EXPECT_TRUE(line.lineMark);
    // The bounds 103 and 102 are taken as 102 to 103 whatever their order, so 101 alone stays
    // unmarked.
    EXPECT_FALSE(line.points[0].compareMark);
    EXPECT_TRUE(line.points[1].compareMark);
    EXPECT_TRUE(line.points[2].compareMark);
}

// Shots 101 to 220 in time order, one of them timed before the shot before it.
TEST(QCLine, ATimeReversedShotKeepsTheWholeLineChecked) {
    struct ReversalCase {
        const char* label;
        double reversed;  // the shot moved in time order
        bool toFront;     // before every other shot, or after
        bool descending;  // the line shot from 220 down to 101
        double first, last;
    };
    const std::vector<ReversalCase> cases = {
        {"shot timed before the first", 141, true, false, 101, 220},
        {"shot timed after the last", 180, false, false, 101, 220},
        {"descending line", 180, true, true, 220, 101},
    };
    for (const ReversalCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<double> numbers;
        for (int k = 0; k < 120; ++k) numbers.push_back(c.descending ? 220 - k : 101 + k);
        // The reversed shot is one of the 120 numbers, so the search finds it; it is then put back
        // at one end, as a wrong time would place it.
        numbers.erase(std::find(numbers.begin(), numbers.end(), c.reversed));
        numbers.insert(c.toFront ? numbers.begin() : numbers.end(), c.reversed);
        // The line starts with a range that is too narrow. With 141 moved to the front it reads
        // 141 to 220, which would leave out shots 101 to 140, so MarkQCRange has to widen it to
        // 101 to 220.
        TLineData line = StationLine('S', numbers);
        QC::QCProcess process;
        process.Line = &line;
        process.Project.SpInc = 1;
        process.CopyPoints();
        process.MarkQCRange();
        EXPECT_EQ(std::count_if(line.points.begin(), line.points.end(), [](const auto& p) { return p.compareMark; }),
                  120);
        // The direction of the line is kept when the range is widened: the descending line goes
        // from 180 to 101 back to 220 to 101.
        EXPECT_EQ(line.qcFirstPoint, c.first);
        EXPECT_EQ(line.qcLastPoint, c.last);
        qc_results_struct result = OneSeries(4);
        ASSERT_TRUE(QC::QCItems(process).MissedStationsItem({"4", "1"}, {}, result));
        ASSERT_EQ(result.series[0].values.size(), 120u);
        // As held, 140 is followed by 142, which looks like a missed shot. The sum of 0 shows that
        // a shot held out of its place is not counted as missing.
        EXPECT_EQ(std::accumulate(result.series[0].values.begin(), result.series[0].values.end(), 0.0), 0.0);
    }

    // A range narrowed in the QC window stays as it was set.
    TLineData line = StationLine('S', {141, 101, 102, 103, 104});
    // These bounds are not the end points as held, 141 and 104, so they count as a choice and are
    // not widened. 141 and 101 fall outside them and stay unmarked.
    line.qcFirstPoint = 102;
    line.qcLastPoint = 104;
    QC::QCProcess process;
    process.Line = &line;
    process.MarkQCRange();
    EXPECT_EQ(line.qcFirstPoint, 102);
    EXPECT_EQ(line.qcLastPoint, 104);
    std::vector<bool> marks;
    for (const auto& p : line.points) marks.push_back(p.compareMark);
    EXPECT_EQ(marks, (std::vector<bool>{false, false, true, true, true}));
}

TEST(QCStations, MissedStations) {
    struct MissedCase {
        const char* label;
        char type;
        std::vector<double> numbers;
        double first, last;
        double increment;
        bool ok;
        std::vector<double> values;
        std::vector<std::int32_t> indexes;
    };
    // The value is the number of steps since the previous point less one, and not below zero: 101
    // to 104 at increment 1 gives 3 - 1 = 2. A repeated point would give -1 and a half step -0.5;
    // both become 0. In the case starting at 100, that point is outside the range, so the indexes
    // begin at 1 and 105 counts 4 - 1 = 3.
    const std::vector<MissedCase> cases = {
        {"consecutive", 'S', {101, 102}, 101, 102, 1, true, {0, 0}, {0, 1}},
        {"two missed", 'S', {101, 104}, 101, 104, 1, true, {0, 2}, {0, 1}},
        {"repeated point never subtracts", 'S', {101, 101, 103}, 101, 103, 1, true, {0, 0, 1}, {0, 1, 2}},
        {"half steps never subtract", 'R', {100, 101, 102}, 100, 102, 2, true, {0, 0, 0}, {0, 1, 2}},
        {"gap to a point outside the range", 'S', {100, 101, 105}, 101, 105, 1, true, {0, 3}, {1, 2}},
        {"empty line", 'S', {}, 0, 0, 1, true, {}, {}},
        {"increment 0 refused", 'S', {101, 104}, 101, 104, 0, false, {}, {}},
        {"other record type", 'X', {101, 104}, 101, 104, 1, false, {}, {}},
    };
    for (const MissedCase& c : cases) {
        SCOPED_TRACE(c.label);
        TLineData line = StationLine(c.type, c.numbers);
        line.qcFirstPoint = c.first;
        line.qcLastPoint = c.last;
        QC::QCProcess process;
        process.Line = &line;
        // The increment of the other record type is set to 99, so using the wrong one would change
        // the counts.
        process.Project.SpInc = c.type == 'S' ? c.increment : 99;
        process.Project.RxInc = c.type == 'R' ? c.increment : 99;
        process.CopyPoints();
        process.MarkQCRange();
        qc_results_struct result = OneSeries(4);
        EXPECT_EQ(QC::QCItems(process).MissedStationsItem({"4", "1"}, {{{"0", "4", "", "0", "0", "", "0"}}}, result), c.ok);
        EXPECT_EQ(result.series[0].values, c.values);
        EXPECT_EQ(result.point_indexes, c.indexes);
        // Only the zero increment leaves a message; the unknown record type is refused without
        // one.
        EXPECT_EQ(process.Errors.size(), c.increment == 0 ? 1u : 0u);
        // A refused item gets no test results, while an empty line is accepted and still gets one.
        EXPECT_EQ(result.test_results.size(), c.ok ? 1u : 0u);
    }
}

// On a crossline the point numbers are line numbers, so the step is RlineInc: from 1010 to 1040 is
// three steps of 10, two lines missed. Counting with RxInc at 1 would give 29.
TEST(QCStations, CrosslinesCountLinesByTheLineIncrement) {
    TLineData crossline = StationLine('R', {1000, 1010, 1040});
    crossline.name = "RXline-5001";
    crossline.fileCategory = 3;
    crossline.qcFirstPoint = 1000;
    crossline.qcLastPoint = 1040;
    QC::QCProcess process;
    process.Line = &crossline;
    process.Project.RxInc = 1;
    process.Project.RlineInc = 10;
    process.CopyPoints();
    process.MarkQCRange();
    qc_results_struct result = OneSeries(4);
    ASSERT_TRUE(QC::QCItems(process).MissedStationsItem({"4", "1"}, {}, result));
    EXPECT_EQ(result.series[0].values, (std::vector<double>{0, 0, 2}));

    // Source line numbers have no increment in the project: said so, not blamed on the point increment.
    crossline.name = "SXline-5001";
    crossline.fileCategory = 2;
    crossline.recordType = 'S';
    // The point increment is valid here, so the refusal can come only from the lack of a line
    // increment. The process sees the edits above because it holds a pointer to the line.
    process.Project.SpInc = 1;
    qc_results_struct source = OneSeries(4);
    EXPECT_FALSE(QC::QCItems(process).MissedStationsItem({"4", "1"}, {}, source));
    EXPECT_EQ(process.Errors,
              std::vector<std::string>{
                  "Error processing line SXline-5001: Missed Stations - the project has no source line increment"});
}

TEST(QCStations, KilledStations) {
    TLineData line = StationLine('R', {1, 2, 3, 4, 5}, {"K1", "V1", "G2", "G1", "V1"});
    // This point has the code V1, which is not a killed code; its index of 3 alone makes it
    // killed.
    line.points[4].pointIndex = 3;
    QC::QCProcess process;
    process.Line = &line;
    process.Project.KilledCodes = {"K1"};
    process.Project.KilledIndexes = {3};
    process.CopyPoints();
    process.MarkQCRange();
    qc_results_struct result = OneSeries(3);
    ASSERT_TRUE(QC::QCItems(process).KilledStationsItem({"3", "1", "0", "V1"}, {{{"0", "0", "", "0", "0", "K", "1"}}}, result));
    // K1 is killed through its code character; G2 has another character; G1 is not a V1 point.
    EXPECT_EQ(result.series[0].values, (std::vector<double>{1, 0, 1}));
    EXPECT_EQ(result.point_indexes, (std::vector<std::int32_t>{0, 1, 4}));
    // Two of the three points looked at are killed: the K1 by its code and the last one by its
    // index.
    EXPECT_EQ(result.series[0].num_missed, 2);
    EXPECT_EQ(result.code, "V1");
    // The test asks for code K with limits of 0 to 0, yet killed stations are not entered as
    // failed points.
    EXPECT_TRUE(result.failed_points.empty());
}

TEST(QCSpecFailureFile, RowsAppendUnderOneHeader) {
    TestSupport::TempDir dir;
    const std::string folder = dir.File("Reports/SpecFailures");
    qc_results_struct attribute = OneSeries(0);
    attribute.line_name = "2001";
    // The comma forces quotes around the field and the quotes inside it are doubled, as CSV
    // readers expect.
    attribute.item_name = "Depth, \"deep\"";
    attribute.series[0].name = "Point Depth";
    // Each entry is minimum, maximum and number of failures. The middle one has none and gets no
    // row.
    attribute.series[0].specs = {{0.25, 9.75, 3}, {0, 10, 0}, {-1, 1, 1}};
    attribute.test_results.resize(1);
    qc_results_struct killed = OneSeries(3);
    // This result has four failures and a test result, but the expected file holds no row for it.
    killed.series[0].specs = {{0, 0, 4}};
    killed.test_results.resize(1);
    // A series without test results is not reported.
    qc_results_struct untested = OneSeries(0);
    untested.series[0].specs = {{0, 1, 2}};

    QC::QCProcess process;
    ASSERT_TRUE(QC::WriteSpecFailures(folder, {attribute, killed, untested}, process.Errors));
    // The second call adds its rows to the existing file and does not repeat the header.
    ASSERT_TRUE(QC::WriteSpecFailures(folder, {attribute}, process.Errors));
    const std::string row1 = "2001,\"Depth, \"\"deep\"\"\",Point Depth,0.25,9.75,3\r\n";
    const std::string row2 = "2001,\"Depth, \"\"deep\"\"\",Point Depth,-1,1,1\r\n";
    EXPECT_EQ(TestSupport::ReadFileBytes(folder + "/SpecFailures.csv"),
              "Line,QC Item,Series,Min,Max,N_Failures\r\n" + row1 + row2 + row1 + row2);
    EXPECT_TRUE(process.Errors.empty());
}

TEST(QCSpecFailureFile, FolderThatCannotBeMadeIsReported) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("plain"), "x");
    QC::QCProcess process;
    // The list of results is empty, so the folder is created, and its failure reported, before
    // there is anything to write.
    EXPECT_FALSE(QC::WriteSpecFailures(dir.File("plain/SpecFailures"), {}, process.Errors));
    ASSERT_EQ(process.Errors.size(), 1u);
    EXPECT_EQ(process.Errors[0], "Cannot create folder " + dir.File("plain/SpecFailures") + ": " + std::strerror(ENOTDIR));
}

}  // namespace

namespace {

// Source A runs north along easting 0, source B along easting 10; shots alternate one second apart.
TLineData TwoSources(const std::vector<std::string>& codes) {
    TLineData line;
    line.name = "3001";
    line.recordType = 'S';
    for (std::size_t i = 0; i < codes.size(); ++i) {
        Domain::SPS::point_struct p;
        p.pointNumber = 1000.0 + static_cast<double>(i);
        p.pointCode = codes[i];
        TestSupport::SetTimeOfYear(p, 5000.0 + static_cast<double>(i));
        p.easting = codes[i] == "B1" ? 10.0 : 0.0;
        // Both sources move 10 north with each shot. At any moment they are therefore side by
        // side, which gives 10 across, 0 along and a radial of 10.
        p.northing = 10.0 * static_cast<double>(i);
        // Marked by hand, because the test calls the item without MarkQCRange.
        p.compareMark = true;
        line.points.push_back(p);
    }
    return line;
}

// The three series stand in the order in which the test reads them: radial, crossline, inline.
qc_results_struct ThreeSeries() {
    qc_results_struct result;
    result.qc_type = 2;
    for (int type = 0; type < 3; ++type) {
        qc_series_struct series;
        series.type = type;
        result.series.push_back(series);
    }
    return result;
}

TEST(QCSourceSeparation, OtherSourceInterpolatedInTime) {
    struct SeparationCase {
        const char* label;
        std::vector<std::string> codes;
        std::vector<double> radial, crossline, inline_;
        std::int32_t status;
    };
    const double X = NO_VALUE;
    // A position for the other source needs two of its shots. In the first case the last shot, at
    // second 5, comes after the final B shot at second 3, so B is carried on from seconds 1 and 3
    // to northing 50. With a single B shot the A shots get no value, while B itself lies between
    // two A shots and gets 10.
    const std::vector<SeparationCase> cases = {
        {"alternating, ends extrapolated", {"A1", "B1", "A1", "B1", "A1", "A1"},
         {10, 10, 10, 10, 10, 10}, {10, 10, 10, 10, 10, 10}, {0, 0, 0, 0, 0, 0}, 0},
        {"one shot of the other source", {"A1", "B1", "A1"}, {X, 10, X}, {X, 10, X}, {X, 0, X}, 0},
        {"second source never seen", {"A1", "A1"}, {}, {}, {}, 1},
    };
    for (const SeparationCase& c : cases) {
        SCOPED_TRACE(c.label);
        TLineData line = TwoSources(c.codes);
        QC::QCProcess process;
        process.Line = &line;
        process.CopyPoints();
        qc_results_struct result = ThreeSeries();
        // The item returns true even when the second source has no shots; that case shows in the
        // line's status of 1 and in the empty series.
        ASSERT_TRUE(QC::QCItems(process).SourceSeparationItem({"2", "1", "012", "A1", "B1", "", "", "", "2"}, {}, result));
        // The sizes must agree before the loop, which reads all three series up to the expected
        // length.
        ASSERT_EQ(result.series[0].values.size(), c.radial.size());
        for (std::size_t k = 0; k < c.radial.size(); ++k) {
            EXPECT_NEAR(result.series[0].values[k], c.radial[k], 1e-9) << k;
            EXPECT_NEAR(result.series[1].values[k], c.crossline[k], 1e-9) << k;
            EXPECT_NEAR(result.series[2].values[k], c.inline_[k], 1e-9) << k;
        }
        EXPECT_EQ(result.point_indexes.size(), c.radial.size());
        EXPECT_EQ(line.qcStatus, c.status);
        // Each series gets its entry even though no tests were passed in.
        EXPECT_EQ(result.test_results.size(), 3u);
    }
}

}  // namespace
