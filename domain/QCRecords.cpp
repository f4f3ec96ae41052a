/*
 * Empties QC result records for reuse and turns the values held in a result into statistics.
 * ComputeResultStats chooses by item type: a plain count for types 3 and 4, otherwise
 * ComputeSeriesStats, which passes over the values once for sum and extremes and again for the
 * spread around the mean. The statistics are written into the series itself, so its values and the
 * result's qc_type must be set first.
 */
#include "domain/QCRecords.h"

#include <cmath>

void qc_compare_results_struct::Reset() {
    compare_file.clear();
    compare_line.clear();
    compare_point_indexes.clear();
}

void qc_results_struct::Reset() {
    series.clear();
    point_indexes.clear();
    compare.Reset();
    line_name.clear();
    qc_type = 5;
    item_name = "0";
    compare_name = "0";
    code.clear();
    point_index.clear();
    separate_codes = false;
}

namespace {

// NaN or an infinity (a failed computation upstream) would make every statistic NaN.
bool Counts(double v) { return v != NO_VALUE && std::isfinite(v); }

}  // namespace

void ComputeSeriesStats(qc_series_struct& series) {
    std::size_t n = 0;
    double sum = 0.0;
    double min = 0.0;
    double max = 0.0;
    for (double v : series.values) {
        if (!Counts(v))
            continue;
        // The first counted value seeds both extremes, so -5 and -2 give a maximum of -2, not the
        // initial 0.
        if (n == 0 || v < min)
            min = v;
        if (n == 0 || v > max)
            max = v;
        sum += v;
        ++n;
    }
    SeriesStatValues& stats = series.stats;
    if (n == 0) {
        stats.Mean = stats.Min = stats.Max = stats.StdDev = NO_VALUE;
        return;
    }
    const double mean = sum / static_cast<double>(n);
    double squares = 0.0;
    for (double v : series.values)
        if (Counts(v))
            squares += (v - mean) * (v - mean);
    stats.HasData = true;
    stats.Mean = mean;
    stats.Min = min;
    stats.Max = max;
    // Values 2, 4 and 6 have mean 4 and squares 8, giving sqrt(8 / 3), about 1.63.
    stats.StdDev = n < 2 ? 0.0 : std::sqrt(squares / static_cast<double>(n));
}

void ComputeResultStats(qc_results_struct& result) {
    if (result.qc_type == 3 || result.qc_type == 4) {
        if (result.series.empty())
            return;
        qc_series_struct& first = result.series.front();
        double count = 0.0;
        for (double v : first.values)
            if (v > 0)
                count += 1.0;
        first.stats.Mean = first.stats.Min = first.stats.Max = count;
        first.stats.StdDev = 0.0;
        return;
    }
    for (auto& series : result.series)
        ComputeSeriesStats(series);
}
