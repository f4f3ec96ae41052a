/*
 * Runs the configured tests over each series of a result and records a verdict, usually a failure
 * figure and, for run and window tests, the position ranges that failed. Run makes one empty
 * test_results entry per series and picks a method by the test's parameter 0; the method starts
 * from a passing record, changes it on failure and appends it to that entry. Positions index both
 * the values and point_indexes, and the latter lead to points_ when a distance is needed. Counting
 * tests judge single values through Fails, averaging tests judge mean magnitudes through
 * OutOfSpec.
 */
#include "qc/QCTests.h"

#include "app/MathUtils.h"
#include "qc/QCParms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace QC {

namespace {

// What one value adds to a failure count. A missed-stations value is itself a number of stations,
// so 3.0 adds 3 whatever the limits are; in other items a value adds 1 or 0.
double FailureWeight(double value, double min, double max, std::int32_t decimals, std::int32_t itemType,
                     bool negativeFails) {
    if (itemType == ItemMissedStations) return std::trunc(value);
    return QCTests::Fails(value, min, max, decimals, negativeFails) ? 1.0 : 0.0;
}

// Records start as passed, so a test method writes the result only when something is wrong.
// Parameters 3 and 4 are the limits for every kind of test, while 1 and 2 change their meaning
// with the kind and are read by the methods.
qc_test_result_struct MakeRecord(const qc_results_struct& result, const Domain::QCParmList& test,
                                 std::int32_t kind) {
    qc_test_result_struct record;
    record.name = Domain::QCTestDescription(test, result.qc_type);
    record.type = kind;
    record.min = ParmReal(test, 3);
    record.max = ParmReal(test, 4);
    record.result = TestPass;
    return record;
}

std::string WholeNumberText(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
}

}  // namespace

QCTests::QCTests(const std::vector<sps_qc_point_struct>& points, std::vector<std::string>& errors)
    : points_(points), errors_(errors) {}

// Only a position with both a value and a point index can be judged: 10 values with 8 indexes give
// 8. The series index is not checked, so it must be valid.
std::int64_t QCTests::UsableCount(const qc_results_struct& result, std::size_t series) {
    return static_cast<std::int64_t>(std::min(result.series[series].values.size(), result.point_indexes.size()));
}

// Rounds before comparing, so an excess that disappears at the configured precision does not fail.
bool QCTests::OutOfSpec(double value, double min, double max, std::int32_t decimals) {
    return !Utils::IsBetween(Utils::RoundTo(value, decimals), min, max);
}

// Applies to one kind of series within attribute items; a series index out of range gives false.
bool QCTests::NegativeFails(const qc_results_struct& result, std::size_t series) {
    return result.qc_type == ItemAttributes && series < result.series.size() &&
           result.series[series].type == TimeIntervalSeries;
}

// The sign is tested on the unrounded value and apart from the limits: with negativeFails and
// limits -5 to 5, a value of -2 fails, and so does a tiny negative that would round to zero.
bool QCTests::Fails(double value, double min, double max, std::int32_t decimals, bool negativeFails) {
    return (negativeFails && value < 0.0) || OutOfSpec(value, min, max, decimals);
}

// Goes from position to point index to point; an index outside either list gives 0.0 instead of an
// access past the end.
double QCTests::DistanceAt(const qc_results_struct& result, std::size_t position) const {
    if (position >= result.point_indexes.size()) return 0.0;
    const std::int32_t index = result.point_indexes[position];
    if (index < 0 || static_cast<std::size_t>(index) >= points_.size()) return 0.0;
    return points_[static_cast<std::size_t>(index)].distance;
}

// Shortens the window to the whole line when the line has fewer than m positions, and says so in
// the errors. With n = 6 and m = 10 one window of 6 is still scanned. A zero or negative m comes
// back unchanged, which is why the callers check for a window above 0.
std::int64_t QCTests::WindowLength(const qc_test_result_struct& record, const qc_results_struct& result,
                                   std::int64_t n, std::int32_t m) {
    if (n >= m) return m;
    errors_.push_back("Test " + record.name + " line " + result.line_name + " has less than " + std::to_string(m) +
                     " points");
    return n;
}

// Both ends are inclusive and are clamped to the values, so an empty series, passed as 0 to -1,
// counts nothing. Positions with NO_VALUE are passed over.
double QCTests::CountWindowFailures(const std::vector<double>& values, std::int64_t first, std::int64_t last,
                                    double min, double max, std::int32_t decimals, std::int32_t itemType,
                                    bool negativeFails) {
    double count = 0.0;
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, static_cast<std::int64_t>(values.size()) - 1);
    for (std::int64_t k = first; k <= last; ++k) {
        const double value = values[static_cast<std::size_t>(k)];
        if (value == NO_VALUE) continue;
        count += FailureWeight(value, min, max, decimals, itemType, negativeFails);
    }
    return count;
}

// Parameter 1 is the number of failures still allowed: at 3, three failures pass and a fourth
// fails. For missed stations the figure compared is the sum of the stations, not the number of
// positions.
void QCTests::TestTotal(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                        std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 0);
    const std::int32_t n = ParmInt(test, 1);
    record.parm1 = n;
    record.num_failures = CountWindowFailures(result.series[series].values, 0, UsableCount(result, series) - 1,
                                              record.min, record.max, decimals, result.qc_type,
                                              NegativeFails(result, series));
    record.result = n >= record.num_failures ? TestPass : TestFail;
    result.test_results[series].tests.push_back(std::move(record));
}

// Parameter 1 is the highest percentage allowed, taken over the usable positions, including those
// with NO_VALUE: 2 failures in 50 positions give 4.0, which passes at 4 and fails at 3.
void QCTests::TestPercent(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                          std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 1);
    const double p = ParmReal(test, 1);
    record.parm1 = p;
    const std::int64_t n = UsableCount(result, series);
    const double sum = CountWindowFailures(result.series[series].values, 0, n - 1, record.min, record.max,
                                           decimals, result.qc_type, NegativeFails(result, series));
    // An empty series has nothing to divide by and counts as 0 percent.
    record.num_failures = n > 0 ? sum * 100.0 / static_cast<double>(n) : 0.0;
    record.result = p >= record.num_failures ? TestPass : TestFail;
    result.test_results[series].tests.push_back(std::move(record));
}

// Finds the longest unbroken run of failures, parameter 1 being the longest allowed. With a limit
// of 2 and failures at positions 4, 5 and 6, the run reaches 3, the test fails and the range 4 to
// 6 is stored.
void QCTests::TestConsecutive(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                              std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 2);
    const std::int32_t limit = ParmInt(test, 1);
    record.parm1 = limit;
    const std::vector<double>& values = result.series[series].values;
    const std::int64_t n = UsableCount(result, series);
    const bool missed = result.qc_type == ItemMissedStations;
    const bool negativeFails = NegativeFails(result, series);
    double run = 0.0;
    double longest = 0.0;
    point_idx_range_struct open;
    bool isOpen = false;
    for (std::int64_t k = 0; k < n; ++k) {
        const double value = values[static_cast<std::size_t>(k)];
        // A position without a value neither extends nor ends a run, so failures on both sides of
        // it join into one.
        if (value == NO_VALUE) continue;
        if (missed) {
            // A missed-stations value is the run itself: the stations missed at that point.
            run = std::trunc(value);
        } else if (Fails(value, record.min, record.max, decimals, negativeFails)) {
            run += 1.0;
            if (!isOpen) {
                open.first = static_cast<std::int32_t>(k);
                isOpen = true;
            }
            open.last = static_cast<std::int32_t>(k);
        } else {
            // A range is complete only once a passing value follows it. It has to be stored before
            // run is reset, since the run's length decides whether it is kept.
            if (isOpen && run > limit) record.ranges.push_back(open);
            isOpen = false;
            run = 0.0;
        }
        if (run > limit) record.result = TestFail;
        longest = std::max(longest, run);
    }
    // A run that lasts to the end of the line meets no passing value and would lose its range
    // without this. Missed stations never open a range, so they store none.
    if (isOpen && run > limit) record.ranges.push_back(open);
    record.num_failures = longest;
    result.test_results[series].tests.push_back(std::move(record));
}

// Slides a window of m positions one step at a time: with n = 10 and m = 4 the starts go from 0 to
// 6. Every window with more than limit failures adds its own range, so ranges can overlap, and
// num_failures keeps the highest of those counts, not their total.
void QCTests::TestWindowCount(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                              std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 3);
    const std::int32_t limit = ParmInt(test, 1);
    const std::int32_t m = ParmInt(test, 2);
    record.parm1 = limit;
    record.parm2 = m;
    const std::int64_t n = UsableCount(result, series);
    const bool tooShort = n < m;
    const std::int64_t window = WindowLength(record, result, n, m);
    if (window > 0) {
        for (std::int64_t i = 0; i < n - window + 1; ++i) {
            const double count = CountWindowFailures(result.series[series].values, i, i + window - 1, record.min,
                                                     record.max, decimals, result.qc_type,
                                                     NegativeFails(result, series));
            if (count > limit) {
                record.num_failures = std::max(record.num_failures, count);
                record.result = TestFail;
                record.ranges.push_back({static_cast<std::int32_t>(i), static_cast<std::int32_t>(i + window - 1)});
            }
        }
    }
    // Set last so that it replaces whatever the shortened window showed; a range found there stays
    // in the record.
    if (tooShort) record.result = TestWindowTooLong;
    result.test_results[series].tests.push_back(std::move(record));
}

// Like TestWindowCount, but the window is measured along the line. With points 25 apart and d =
// 50, the window from position 0 ends at position 3, the first one beyond d at 75, and so holds
// four values.
void QCTests::TestDistanceCount(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                                std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 4);
    const std::int32_t limit = ParmInt(test, 1);
    const double d = ParmReal(test, 2);
    record.parm1 = limit;
    record.parm2 = d;
    const std::int64_t n = UsableCount(result, series);
    for (std::int64_t i = 0; i < n; ++i) {
        // Near the end of the line no position may lie beyond D: the window then runs to the last
        // value, so that failures there are still counted.
        std::int64_t end = n - 1;
        double accumulated = 0.0;
        for (std::int64_t j = i + 1; j < n; ++j) {
            // The steps add up to the distance from position i to position j.
            accumulated += DistanceAt(result, static_cast<std::size_t>(j)) -
                           DistanceAt(result, static_cast<std::size_t>(j - 1));
            if (accumulated > d) {
                end = j;
                break;
            }
        }
        const double count = CountWindowFailures(result.series[series].values, i, end, record.min, record.max,
                                                 decimals, result.qc_type, NegativeFails(result, series));
        if (count > limit) {
            record.num_failures = std::max(record.num_failures, count);
            record.result = TestFail;
            record.ranges.push_back({static_cast<std::int32_t>(i), static_cast<std::int32_t>(end)});
        }
    }
    result.test_results[series].tests.push_back(std::move(record));
}

// Averages magnitudes, so opposite signs do not cancel: 4 and -4 give 4, not 0. Here num_failures
// is the number of failing windows, unlike in TestWindowCount.
void QCTests::TestWindowAbsAverage(qc_results_struct& result, std::size_t series,
                                   const Domain::QCParmList& test, std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 5);
    const std::int32_t m = ParmInt(test, 1);
    record.parm1 = m;
    const std::vector<double>& values = result.series[series].values;
    const std::int64_t n = UsableCount(result, series);
    const bool tooShort = n < m;
    const std::int64_t window = WindowLength(record, result, n, m);
    if (window > 0) {
        for (std::int64_t i = 0; i < n - window + 1; ++i) {
            double sum = 0.0;
            std::int64_t count = 0;
            for (std::int64_t k = i; k < i + window; ++k) {
                const double value = values[static_cast<std::size_t>(k)];
                if (value == NO_VALUE) continue;
                sum += std::fabs(value);
                ++count;
            }
            // A window holding only NO_VALUE has no average; skipping it also avoids a division by
            // zero.
            if (count == 0) continue;
            // OutOfSpec suffices because a mean of magnitudes cannot be negative, so the rule for
            // negative values has nothing to act on.
            if (OutOfSpec(sum / static_cast<double>(count), record.min, record.max, decimals)) {
                record.num_failures += 1.0;
                record.result = TestFail;
                record.ranges.push_back({static_cast<std::int32_t>(i), static_cast<std::int32_t>(i + window - 1)});
            }
        }
    }
    if (tooShort) record.result = TestWindowTooLong;
    result.test_results[series].tests.push_back(std::move(record));
}

void QCTests::TestDistanceAbsAverage(qc_results_struct& result, std::size_t series,
                                     const Domain::QCParmList& test, std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 6);
    const double d = ParmReal(test, 1);
    record.parm1 = d;
    const std::vector<double>& values = result.series[series].values;
    const std::int64_t n = UsableCount(result, series);
    // An empty series has no length at all.
    const double lineLength = n > 0 ? DistanceAt(result, static_cast<std::size_t>(n - 1)) : 0.0;
    double used = d;
    // The line's length is the distance of its last usable position. A longer d is reported and
    // replaced for the loop below, but the record still ends as TestDistanceTooLong.
    const bool tooLong = d > lineLength;
    if (tooLong) {
        errors_.push_back("Test " + record.name + " line " + result.line_name + " is shorter than " +
                         WholeNumberText(d) + " grid units");
        used = lineLength;
    }
    for (std::int64_t i = 0; i < n; ++i) {
        double accumulated = 0.0;
        double sum = 0.0;
        std::int64_t count = 0;
        std::int64_t last = -1;
        bool exceeded = false;
        for (std::int64_t j = i + 1; j < n; ++j) {
            accumulated += DistanceAt(result, static_cast<std::size_t>(j)) -
                           DistanceAt(result, static_cast<std::size_t>(j - 1));
            if (accumulated > used) {
                exceeded = true;
                break;
            }
            const double value = values[static_cast<std::size_t>(j)];
            if (value == NO_VALUE) continue;
            sum += std::fabs(value);
            ++count;
            // Keeps the range's end on a position that gave a value, not on a NO_VALUE after it.
            last = j;
        }
        // A stretch is judged only when some position lies beyond it, so the incomplete stretches
        // near the end of the line are left out; TestDistanceCount does judge those.
        if (count == 0 || !exceeded) continue;
        if (OutOfSpec(sum / static_cast<double>(count), record.min, record.max, decimals)) {
            record.num_failures += 1.0;
            record.result = TestFail;
            record.ranges.push_back({static_cast<std::int32_t>(i), static_cast<std::int32_t>(last)});
        }
    }
    if (tooLong) record.result = TestDistanceTooLong;
    result.test_results[series].tests.push_back(std::move(record));
}

// Gives one verdict for the whole series, so a failure shows in the result alone, without a range
// or a failure count.
void QCTests::TestAbsAverage(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                             std::int32_t decimals) {
    qc_test_result_struct record = MakeRecord(result, test, 7);
    const std::vector<double>& values = result.series[series].values;
    const std::int64_t n = UsableCount(result, series);
    // A series without positions has no average and nothing to fail.
    if (n > 0) {
        double sum = 0.0;
        for (std::int64_t k = 0; k < n; ++k) {
            const double value = values[static_cast<std::size_t>(k)];
            if (value != NO_VALUE) sum += std::fabs(value);
        }
        if (OutOfSpec(sum / static_cast<double>(n), record.min, record.max, decimals)) record.result = TestFail;
    }
    result.test_results[series].tests.push_back(std::move(record));
}

void QCTests::Run(qc_results_struct& result, const SeriesTests& tests, std::int32_t decimals) {
    // Drops the records of an earlier run and creates the entries the test methods append to;
    // without it their test_results[series] could lie past the end.
    result.test_results.assign(result.series.size(), qc_test_results_struct{});
    for (std::size_t s = 0; s < result.series.size(); ++s) {
        // A series without tests keeps its empty entry, so test_results[s] still belongs to
        // series[s].
        if (s >= tests.size() || tests[s].empty()) continue;
        for (const Domain::QCParmList& test : tests[s]) {
            switch (ParmInt(test, 0)) {
                case 0: TestTotal(result, s, test, decimals); break;
                case 1: TestPercent(result, s, test, decimals); break;
                case 2: TestConsecutive(result, s, test, decimals); break;
                case 3: TestWindowCount(result, s, test, decimals); break;
                case 4: TestDistanceCount(result, s, test, decimals); break;
                case 5: TestWindowAbsAverage(result, s, test, decimals); break;
                case 6: TestDistanceAbsAverage(result, s, test, decimals); break;
                case 7: TestAbsAverage(result, s, test, decimals); break;
                // An unknown test type leaves no record at all, neither passed nor failed.
                default: break;
            }
        }
    }
}

}  // namespace QC
