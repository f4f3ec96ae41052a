// The eight tests on small series, one table per kind, then the spec counts and the fail codes.
#include "qc/QCProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Feeds short series to QC::QCProcess::RunTests and checks what it writes into the result. For
// test kinds 0 to 7, a table of Case rows goes through RunTable, which builds each series with
// MakeResult, runs one test and compares its record. The later tests build their parameters with
// Spec and look at the counts and flags per spec and at the failed points. A new process is made
// for each case, because points and errors gather in it. X is a position without a value.
constexpr double X = NO_VALUE;
using Ranges = std::vector<std::pair<int, int>>;

struct Case {
    const char* label;
    std::vector<double> values;
    std::string min, max, parm1, parm2;
    int decimals = 2;
    int itemType = 0;
    // 1 is a pass and 0 a failure. 3 means fewer values than the window needs, and 4 a line
    // shorter than the distance asked for.
    int result = 1;
    // What it measures depends on the kind: a count for Total, a percentage for Percent, and 0
    // throughout for the plain average.
    double failures = 0.0;
    // First and last index into the series, both included.
    Ranges ranges;
    std::size_t messages = 0;
};

// One series on a line whose points lie every 10 grid units.
qc_results_struct MakeResult(const std::vector<double>& values, int itemType, QC::QCProcess& process) {
    // Adds to process.QCPoints, with index k at distance 10 * k, so the process must be new:
    // points from an earlier series would shift the indexes.
    qc_results_struct result;
    result.qc_type = itemType;
    result.line_name = "1001";
    qc_series_struct series;
    series.values = values;
    result.series.push_back(series);
    for (std::size_t k = 0; k < values.size(); ++k) {
        result.point_indexes.push_back(static_cast<std::int32_t>(k));
        sps_qc_point_struct point;
        point.distance = 10.0 * static_cast<double>(k);
        process.QCPoints.push_back(point);
    }
    return result;
}

void RunTable(int kind, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QC::QCProcess process;
        qc_results_struct result = MakeResult(c.values, c.itemType, process);
        // The order differs from Case: kind, the two parameters, then the limits, the fail code
        // and its switch, off here.
        const Domain::QCParmList test{std::to_string(kind), c.parm1, c.parm2, c.min, c.max, "", "0"};
        process.RunTests(result, {{test}}, c.decimals);
        // Asserted because the record is then read by index.
        ASSERT_EQ(result.test_results.size(), 1u);
        ASSERT_EQ(result.test_results[0].tests.size(), 1u);
        const qc_test_result_struct& record = result.test_results[0].tests[0];
        EXPECT_EQ(record.type, kind);
        EXPECT_EQ(record.result, c.result);
        EXPECT_DOUBLE_EQ(record.num_failures, c.failures);
        Ranges ranges;
        for (const point_idx_range_struct& r : record.ranges) ranges.emplace_back(r.first, r.last);
        EXPECT_EQ(ranges, c.ranges);
        EXPECT_EQ(process.Errors.size(), c.messages);
        // The name depends on the item type as well as on the test's parameters.
        EXPECT_EQ(record.name, Domain::QCTestDescription(test, c.itemType));
    }
}

// Fails only when more than N values (parm1) are out of spec. Reversed limits are swapped: 5 and 1
// become 1 to 5, which leaves only 6 outside. For item type 4 the values themselves are added, so
// 0, 2, 0, 3 gives 5, not 2 positions.
TEST(QCTests, Total) {
    RunTable(0, {
        {"empty", {}, "1", "5", "0", "", 2, 0, 1, 0, {}},
        {"one value in spec", {3}, "1", "5", "0", "", 2, 0, 1, 0, {}},
        {"all without value", {X, X}, "1", "5", "0", "", 2, 0, 1, 0, {}},
        {"all out of spec", {9, 9, 9}, "1", "5", "2", "", 2, 0, 0, 3, {}},
        {"sum equal to N passes", {9, 9}, "1", "5", "2", "", 2, 0, 1, 2, {}},
        {"reversed limits", {1, 3, 5, 6}, "5", "1", "0", "", 2, 0, 0, 1, {}},
        {"2.04 rounds into spec", {2.04}, "0", "2.0", "0", "", 1, 0, 1, 0, {}},
        {"2.06 rounds out of spec", {2.06}, "0", "2.0", "0", "", 1, 0, 0, 1, {}},
        {"missed stations weigh their count", {0, 2, 0, 3}, "0", "0", "4", "", 0, 4, 0, 5, {}},
    });
}

// The share is taken over all positions, with or without a value: 2 of 10 is 20, where the 8 real
// values alone would give 25. Exactly the limit still passes.
TEST(QCTests, Percent) {
    RunTable(1, {
        {"empty", {}, "1", "5", "0", "", 2, 0, 1, 0, {}},
        {"no-value positions count", {1, 9, 2, X, 3, 9, X, 4, 5, 1}, "1", "5", "20", "", 2, 0, 1, 20, {}},
        {"just over the limit", {1, 9, 2, X, 3, 9, X, 4, 5, 1}, "1", "5", "19.9", "", 2, 0, 0, 20, {}},
        {"one value out of spec", {9}, "1", "5", "50", "", 2, 0, 0, 100, {}},
        {"all out of spec", {9, 9}, "1", "5", "100", "", 2, 0, 1, 100, {}},
    });
}

// A run fails when it is longer than N. A position without a value neither ends the run nor
// counts: 9, X, 9, 9 spans indexes 3 to 6 but counts 3. For item type 4 a run weighs its values,
// so the largest here is 3 and stays within 4.
TEST(QCTests, Consecutive) {
    RunTable(2, {
        {"empty", {}, "0", "1", "2", "", 2, 0, 1, 0, {}},
        {"run of three", {0, 0, 0, 9, 9, 9, 0}, "0", "1", "2", "", 2, 0, 0, 3, {{3, 5}}},
        {"no value does not break a run", {0, 0, 0, 9, X, 9, 9, 0}, "0", "1", "2", "", 2, 0, 0, 3, {{3, 6}}},
        {"run at the end", {0, 0, 9, 9, 9}, "0", "1", "2", "", 2, 0, 0, 3, {{2, 4}}},
        {"runs within N", {9, 9, 0, 9}, "0", "1", "2", "", 2, 0, 1, 2, {}},
        {"all out of spec", {9, 9, 9}, "0", "1", "2", "", 2, 0, 0, 3, {{0, 2}}},
        {"one value", {9}, "0", "1", "0", "", 2, 0, 0, 1, {{0, 0}}},
        {"missed stations", {0, 2, 0, 3}, "0", "0", "4", "", 0, 4, 1, 3, {}},
    });
}

// parm1 is the number allowed and parm2 the window length M. In 9, 0, 0, 9, 9, 0 the four windows
// of three hold 1, 1, 2 and 2 values out of spec, so with one allowed the last two fail. With
// fewer than M values the result is 3 with a message, though the values out of spec are still
// counted.
TEST(QCTests, CountInWindowOfValues) {
    RunTable(3, {
        {"fewer values than M", {0, 0, 9, 0, 0, 0, 0}, "0", "1", "0", "10", 2, 0, 3, 1, {{0, 6}}, 1},
        {"empty", {}, "0", "1", "0", "3", 2, 0, 3, 0, {}, 1},
        {"two failing windows", {9, 0, 0, 9, 9, 0}, "0", "1", "1", "3", 2, 0, 0, 2, {{2, 4}, {3, 5}}},
        {"one value", {9}, "0", "1", "0", "1", 2, 0, 0, 1, {{0, 0}}},
        {"all out of spec", {9, 9, 9}, "0", "1", "1", "2", 2, 0, 0, 2, {{0, 1}, {1, 2}}},
        {"in spec", {0, 1, 0, 1}, "0", "1", "0", "2", 2, 0, 1, 0, {}},
    });
}

// The window closes at the first point at or beyond the distance: from 0 with 15 units it takes
// indexes 0 to 2. Near the end it is cut at the last value and still judged, hence the range 3 to
// 4. The failure figure is the highest count in a window, as 2 with a single range shows.
TEST(QCTests, CountOverDistance) {
    RunTable(4, {
        {"window ends beyond D", {9, 0, 9, 0, 0}, "0", "1", "1", "15", 2, 0, 0, 2, {{0, 2}}},
        {"tail windows run to the last value", {0, 0, 0, 9, 9}, "0", "1", "1", "15", 2, 0, 0, 2,
         {{2, 4}, {3, 4}}},
        {"empty", {}, "0", "1", "0", "15", 2, 0, 1, 0, {}},
        {"one value", {9}, "0", "1", "0", "5", 2, 0, 0, 1, {{0, 0}}},
    });
}

// Here parm1 is the window length. Absolute values are taken before averaging: 0.5 and -2 give
// 1.25, which is above 1, while the plain average of -0.75 would be within limits once its sign
// was dropped. A window holding no value is skipped, since an average of 0 would fall below 0.1.
TEST(QCTests, AbsAverageInWindowOfValues) {
    RunTable(5, {
        {"fewer values than M", {0.5, 0.5, 0.5}, "0", "1", "10", "", 2, 0, 3, 0, {}, 1},
        {"empty", {}, "0", "1", "2", "", 2, 0, 3, 0, {}, 1},
        {"signs do not cancel", {0.5, -2, -2, 0.5}, "0", "1", "2", "", 2, 0, 0, 3, {{0, 1}, {1, 2}, {2, 3}}},
        {"windows without values passed over", {X, X, 0.5}, "0.1", "1", "2", "", 2, 0, 1, 0, {}},
        {"reversed limits", {0.5, -2, -2, 0.5}, "1", "0", "2", "", 2, 0, 0, 3, {{0, 1}, {1, 2}, {2, 3}}},
        {"one value", {3}, "0", "1", "1", "", 2, 0, 0, 1, {{0, 0}}},
    });
}

// Unlike the count over distance, the window stays within the distance. From index 0 with 15 units
// it reaches index 1, whose 2 is over the limit; including the start's 0 would average 1 and pass.
// Two points span 10 units, too short for 100, which gives result 4 and a message.
TEST(QCTests, AbsAverageOverDistance) {
    RunTable(6, {
        {"start value left out, tail not judged", {0, 2, 2, 0, 0}, "0", "1", "15", "", 2, 0, 0, 2,
         {{0, 1}, {1, 2}}},
        {"D beyond the line", {5, 5}, "0", "1", "100", "", 2, 0, 4, 0, {}, 1},
        {"empty with a distance", {}, "0", "1", "10", "", 2, 0, 4, 0, {}, 1},
        {"empty without a distance", {}, "0", "1", "0", "", 2, 0, 1, 0, {}},
        {"in spec", {0, 1, 1, 0, 0}, "0", "1", "15", "", 2, 0, 1, 0, {}},
    });
}

// The sum of absolute values is divided by the number of positions: 1, 1, X, X gives 0.5, below
// 0.6, though the two real values average 1. The average is rounded to the decimals before it is
// judged, so 2.04 passes as 2.0.
TEST(QCTests, AbsAverage) {
    RunTable(7, {
        {"empty", {}, "1", "2", "", "", 2, 0, 1, 0, {}},
        {"all without value", {X, X}, "1", "2", "", "", 2, 0, 0, 0, {}},
        {"signs do not cancel", {1, -3}, "0", "1", "", "", 2, 0, 0, 0, {}},
        {"divides by every position", {1, 1, X, X}, "0.6", "1", "", "", 2, 0, 0, 0, {}},
        {"rounded average", {2.04}, "0", "2.0", "", "", 1, 0, 1, 0, {}},
        {"one value in spec", {-0.5}, "0", "1", "", "", 2, 0, 1, 0, {}},
    });
}

TEST(QCTests, MessagesNameTestAndLine) {
    QC::QCProcess process;
    qc_results_struct result = MakeResult({1, 2}, 0, process);
    const Domain::QCParmList window{"3", "0", "10", "0", "1", "", "0"};
    const Domain::QCParmList distance{"6", "100", "", "0", "1", "", "0"};
    process.RunTests(result, {{window, distance}}, 2);
    // Two points are too few for a window of 10, and their 10 grid units too short for 100, so
    // each test leaves one message, in the order of the tests.
    ASSERT_EQ(process.Errors.size(), 2u);
    EXPECT_EQ(process.Errors[0], "Test " + Domain::QCTestDescription(window, 0) + " line 1001 has less than 10 points");
    EXPECT_EQ(process.Errors[1],
              "Test " + Domain::QCTestDescription(distance, 0) + " line 1001 is shorter than 100 grid units");
}

TEST(QCTests, UnknownKindLeavesNoRecordAndSeriesBeyondPointsIsNotRead) {
    QC::QCProcess process;
    qc_results_struct result = MakeResult({9, 9, 9}, 0, process);
    // The last value has no point.
    result.point_indexes.pop_back();
    const Domain::QCParmList unknown{"9", "0", "", "0", "1", "F", "0"};
    const Domain::QCParmList total{"0", "0", "", "0", "1", "F", "1"};
    process.RunTests(result, {{unknown, total}}, 2);
    ASSERT_EQ(result.test_results[0].tests.size(), 1u);
    EXPECT_EQ(result.test_results[0].tests[0].type, 0);
    EXPECT_DOUBLE_EQ(result.test_results[0].tests[0].num_failures, 2);
    EXPECT_EQ(result.failed_points.size(), 2u);
    // Both tests have the limits 0 to 1, which make one spec, even though the unknown kind left no
    // record.
    ASSERT_EQ(result.series[0].specs.size(), 1u);
    EXPECT_EQ(result.series[0].specs[0].Tag, 2);
}

// --- Spec failures and fail codes -------------------------------------------------------------

Domain::QCParmList Spec(const char* min, const char* max, const char* code = "", const char* use = "0") {
    // A Total test that allows 100 values out of spec, so it passes on these short series. Spec
    // counts and fail codes must therefore come from the values and not from the test's verdict.
    return {"0", "100", "", min, max, code, use};
}

TEST(QCSpecFailures, DistinctSpecsCountsAndFlags) {
    struct SpecCase {
        const char* label;
        std::vector<Domain::QCParmList> tests;
        std::vector<double> values;
        int decimals;
        std::vector<int> counts;
        // One inner list per spec, one flag per position. A position without a value is flagged
        // true and is not counted as out of spec.
        std::vector<std::vector<bool>> flags;
    };
    const std::vector<SpecCase> cases = {
        {"same spec twice counts once", {Spec("0", "10"), Spec("0", "10")}, {5, 11, X}, 2, {1}, {{true, false, true}}},
        {"two specs", {Spec("0", "10"), Spec("-5", "5")}, {7, 0}, 2, {0, 1}, {{true, true}, {false, true}}},
        {"reversed limits swapped", {Spec("5", "1")}, {3, 6, X}, 2, {1}, {{true, false, true}}},
        {"rounded to the decimals", {Spec("0", "2.0")}, {2.04, 2.06}, 1, {1}, {{true, false}}},
    };
    for (const SpecCase& c : cases) {
        SCOPED_TRACE(c.label);
        QC::QCProcess process;
        qc_results_struct result = MakeResult(c.values, 0, process);
        process.RunTests(result, {c.tests}, c.decimals);
        const qc_series_struct& series = result.series[0];
        ASSERT_EQ(series.specs.size(), c.counts.size());
        for (std::size_t i = 0; i < c.counts.size(); ++i) EXPECT_EQ(series.specs[i].Tag, c.counts[i]);
        // With 7 and 0, the limits 0 to 10 accept both, while -5 to 5 rejects the 7, which gives
        // {true, true} and {false, true}.
        EXPECT_EQ(series.spec_flags, c.flags);
    }
}

TEST(QCFailCodes, FailedPointsPerOutOfSpecValue) {
    struct CodeCase {
        const char* label;
        int itemType;
        std::vector<Domain::QCParmList> tests;
        std::vector<double> values;
        std::vector<std::pair<int, char>> points;
    };
    // Points are listed test by test, so one point may appear twice: 5 breaks both limits and is
    // marked A, then B. A position without a value gets no mark.
    const std::vector<CodeCase> cases = {
        {"passing test still marks its points", 0, {Spec("0", "1", "K", "1")}, {0, 5, X, 7}, {{11, 'K'}, {13, 'K'}}},
        {"reversed limits accepted", 0, {Spec("5", "1", "K", "1")}, {3, 6}, {{11, 'K'}}},
        {"code switched off", 0, {Spec("0", "1", "K", "0")}, {5}, {}},
        {"empty code", 0, {Spec("0", "1", "", "1")}, {5}, {}},
        {"tests in order", 0, {Spec("0", "1", "A", "1"), Spec("0", "4", "B", "1")}, {5, 2},
         {{10, 'A'}, {11, 'A'}, {10, 'B'}}},
        {"killed stations never", 3, {Spec("0", "0", "K", "1")}, {1, 1}, {}},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.label);
        QC::QCProcess process;
        qc_results_struct result = MakeResult(c.values, c.itemType, process);
        // Shifted so that index and position differ: the 5 at position 1 must be reported as point
        // 11, which shows the number comes from point_indexes.
        for (std::int32_t& index : result.point_indexes) index += 10;
        process.RunTests(result, {c.tests}, 2);
        std::vector<std::pair<int, char>> points;
        for (const failed_point_struct& p : result.failed_points) {
            points.emplace_back(p.point_idx, p.fail_code);
            EXPECT_EQ(p.old_code, 0);
        }
        EXPECT_EQ(points, c.points);
    }
}

// Item type 3 gets no failed points even with its code switched on, but the two values outside 0
// to 0 are still counted for the spec.
TEST(QCFailCodes, KilledStationsStillGetSpecCounts) {
    QC::QCProcess process;
    qc_results_struct result = MakeResult({1, 0, 1}, 3, process);
    process.RunTests(result, {{Spec("0", "0", "K", "1")}}, 0);
    ASSERT_EQ(result.series[0].specs.size(), 1u);
    EXPECT_EQ(result.series[0].specs[0].Tag, 2);
    EXPECT_TRUE(result.failed_points.empty());
}

}  // namespace
