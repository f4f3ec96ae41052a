// The comparison item: the line against the line of the same number in another data set.
#include "qc/QCProcess.h"

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "project/OpenProjectState.h"
#include "qc/QCItems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Domain::SPS::TLineData;

TLineData NorthLineOfCount(const std::string& file, double east, std::size_t count) {
    TLineData line;
    line.name = "10";
    line.filePath = file;
    line.lineNumber = 10;
    line.recordType = 'R';
    line.gridUnitFactor = 1.0;
    for (std::size_t i = 0; i < count; ++i) {
        Domain::SPS::point_struct p;
        p.recordType = 'R';
        p.pointNumber = 101.0 + static_cast<double>(i);
        p.pointIndex = 1;
        p.easting = east;
        p.northing = 10.0 * static_cast<double>(i);
        p.pointCode = "G1";
        p.hasTime = true;
        line.points.push_back(p);
    }
    // The QC range covers the whole line: a count of 3 gives 101 to 103. Tests that need points
    // outside it narrow the range afterwards.
    line.qcFirstPoint = 101;
    line.qcLastPoint = 100.0 + static_cast<double>(count);
    return line;
}

// The caller supplies the series and CompareItem fills in their values, so the result must already
// hold series 0 and 1 before the call.
qc_results_struct TwoSeries() {
    qc_results_struct result;
    result.qc_type = 1;
    for (int type : {0, 1}) {
        qc_series_struct series;
        series.type = type;
        result.series.push_back(series);
    }
    return result;
}

TEST(QCCompareItem, ValuesOnTheQCPointsAndMatchedLineUntouched) {
    TLineData line = NorthLineOfCount("/data/A.r", 3, 3);
    // Only 102 and 103 remain, so two values of 3 are expected, at positions 1 and 2 of the line's
    // points.
    line.qcFirstPoint = 102;  // the first point lies outside the QC range
    const TLineData matched = NorthLineOfCount("/data/B.r", 0, 3);
    QC::QCProcess process;
    process.Line = &line;
    process.CopyPoints();
    process.MarkQCRange();
    qc_results_struct result = TwoSeries();
    const Domain::QCParmList item{"1", "1", "01____________", "", "", "1", "1", "0", "2", "", "0", "", ""};
    // The limits are 0 to 2. Both separations are 3, so both points fail and the test result is 0.
    const Domain::QCParmList test{"0", "0", "", "0", "2", "C", "1"};
    ASSERT_TRUE(QC::QCItems(process).CompareItem(matched, item, {{test}, {}}, result));
    EXPECT_EQ(result.series[0].values, (std::vector<double>{3, 3}));
    ASSERT_EQ(result.series[1].values.size(), 2u);
    EXPECT_NEAR(result.series[1].values[0], 3, 1e-9);
    EXPECT_EQ(result.point_indexes, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(result.compare.compare_file, "/data/B.r");
    // Every point of the helper has pointIndex 1. The pair is therefore 1, 1, although the matched
    // points at the same northings stand at positions 1 and 2.
    EXPECT_EQ(result.compare.compare_point_indexes, (std::vector<std::int32_t>{1, 1}));
    EXPECT_EQ(result.failed_points.size(), 2u);
    EXPECT_EQ(result.test_results[0].tests[0].result, 0);
    EXPECT_FALSE(matched.lineMark);
    EXPECT_FALSE(matched.points[0].compareMark);
}

TEST(QCCompareItem, OwnLineIsRefusedAndLeavesItsFlags) {
    App::OpenProjectState& state = App::ProjectState();
    state.AllocateSlots();
    Domain::SPS::TFileData& file = state.Files(App::KIND_SOURCE)[0];
    file.loaded = true;
    file.lines = {NorthLineOfCount("/data/A.s", 0, 2), NorthLineOfCount("/data/C.s", 5, 2)};
    file.lines[0].recordType = 'S';
    // Taken after the vector is assigned, because the assignment would invalidate an earlier
    // reference into it.
    TLineData& line = file.lines[0];
    line.qcFirstPoint = line.qcLastPoint = 101;
    QC::QCProcess process;
    process.Line = &line;
    process.CopyPoints();
    process.MarkQCRange();
    const std::vector<TLineData*> found = process.FindMatchingLines(0);
    // Both lines have number 10, so the search also returns the line being checked, here as the
    // first entry.
    ASSERT_EQ(found.size(), 2u);
    qc_results_struct own = TwoSeries();
    const Domain::QCParmList item{"1", "1", "0", "", "", "0", "0", "0", "2", "", "0", "0.0", "0"};
    EXPECT_FALSE(QC::QCItems(process).CompareItem(*found[0], item, {}, own));
    // The line's points outside its QC range stay out for the items after this one.
    EXPECT_FALSE(line.points[1].compareMark);
    qc_results_struct other = TwoSeries();
    EXPECT_TRUE(QC::QCItems(process).CompareItem(*found[1], item, {}, other));
    // Only 101 is in the QC range, and the other line lies 5 to the east, hence a single value.
    EXPECT_EQ(other.series[0].values, std::vector<double>{5});
    EXPECT_EQ(process.FindMatchingLines(2).size(), 0u);
    EXPECT_EQ(process.FindMatchingLines(7).size(), 0u);
    state.FreeSlots();
}

// The decimal comma in "1,5" makes the item fail with one entry in Errors. The same field is empty
// in the first test and "0.0" in the second, and both of those are accepted.
TEST(QCCompareItem, OffsetThatIsNotANumberFailsTheItem) {
    TLineData line = NorthLineOfCount("/data/A.r", 3, 2);
    const TLineData matched = NorthLineOfCount("/data/B.r", 0, 2);
    QC::QCProcess process;
    process.Line = &line;
    qc_results_struct result = TwoSeries();
    EXPECT_FALSE(QC::QCItems(process).CompareItem(matched, {"1", "1", "0", "", "", "1", "1", "0", "2", "", "0", "1,5", ""}, {},
                                     result));
    EXPECT_EQ(process.Errors.size(), 1u);
}

}  // namespace
