#pragma once
// The eight statistical tests that judge the value series of a QC item's result: failures in total,
// in percent, consecutive, within a window of values or of distance, and absolute averages over a
// window of values, of distance or the whole series. Each appends its test record to the series'
// test results; a window longer than the line is reported in the run's messages.
#include "domain/QCRecords.h"
#include "domain/QCVocabulary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QC {

class QCTests {
public:
    // Per series of the item, its configured tests in order.
    using SeriesTests = std::vector<std::vector<Domain::QCParmList>>;

    // points: the line's QC points, whose distances the distance tests take; errors: the run's
    // messages. Both are observed and must outlive the object.
    QCTests(const std::vector<sps_qc_point_struct>& points, std::vector<std::string>& errors);

    // The result's test records anew: per series its tests in order; a test of an unknown kind is
    // skipped.
    void Run(qc_results_struct& result, const SeriesTests& tests, std::int32_t decimals);

    void TestTotal(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                   std::int32_t decimals);
    void TestPercent(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                     std::int32_t decimals);
    void TestConsecutive(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                         std::int32_t decimals);
    void TestWindowCount(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                         std::int32_t decimals);
    void TestDistanceCount(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                           std::int32_t decimals);
    void TestWindowAbsAverage(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                              std::int32_t decimals);
    void TestDistanceAbsAverage(qc_results_struct& result, std::size_t series,
                                const Domain::QCParmList& test, std::int32_t decimals);
    void TestAbsAverage(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                        std::int32_t decimals);

    // Summed failure weights of the values first..last, both included.
    // With negativeFails a value below 0 fails whatever the limits.
    static double CountWindowFailures(const std::vector<double>& values, std::int64_t first, std::int64_t last,
                                      double min, double max, std::int32_t decimals, std::int32_t itemType,
                                      bool negativeFails = false);
    // The values of the series that have a point: a series longer than its point index list never
    // reads past the list.
    static std::int64_t UsableCount(const qc_results_struct& result, std::size_t series);
    // The value rounded to the decimals lies outside min..max (limits taken in either order).
    static bool OutOfSpec(double value, double min, double max, std::int32_t decimals);
    // A series whose negative values fail every test: the time interval of an attribute item, where
    // a shot timed before the shot preceding it is out of order.
    static bool NegativeFails(const qc_results_struct& result, std::size_t series);
    // The value fails limits min..max: out of spec, or negative where NegativeFails.
    static bool Fails(double value, double min, double max, std::int32_t decimals, bool negativeFails);

private:
    // M, or the whole series with a message when it has fewer than M values.
    std::int64_t WindowLength(const qc_test_result_struct& record, const qc_results_struct& result, std::int64_t n,
                              std::int32_t m);
    double DistanceAt(const qc_results_struct& result, std::size_t position) const;

    const std::vector<sps_qc_point_struct>& points_;
    std::vector<std::string>& errors_;
};

}  // namespace QC
