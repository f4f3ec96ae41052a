/*
 * Turns accumulated values into spreads and result records, either from a running sum of squared
 * deviations or by a second pass over the stored values.
 */
#include "app/SeriesStats.h"

#include <algorithm>
#include <cmath>

namespace Utils {

void SeriesStats::Clear() {
    count_ = 0;
    sum_ = runningMean_ = squaredDeviations_ = 0.0;
    min_ = max_ = 0.0;
}

double SeriesStats::ComputeStdDev(bool population) const {
    if (count_ <= 1) return 0.0;
    // The clamp keeps a negative sum out of the square root. For 2, 4 and 6 the sum is 8: sqrt(8 /
    // 3), about 1.63, for a population and sqrt(8 / 2) = 2 for a sample.
    const double d = std::max(0.0, squaredDeviations_);
    return std::sqrt(d / (population ? count_ : count_ - 1));
}

SeriesStatValues SeriesStats::GetValues() const {
    SeriesStatValues v;
    v.Mean = GetMean();
    v.Min = min_;
    v.Max = max_;
    return v;
}

double SeriesStatsAdvanced::ComputeStdDev(bool population) const {
    const std::size_t n = values_.size();
    if (n < 2) return 0.0;
    const double m = GetMean();
    double s = 0.0;
    for (const double v : values_) s += (v - m) * (v - m);
    return std::sqrt(s / static_cast<double>(population ? n : n - 1));
}

SeriesStatValues SeriesStatsAdvanced::GetValues(bool population) const {
    SeriesStatValues v;
    v.HasData = HasData();
    v.Mean = GetMean();
    v.Min = GetMin();
    v.Max = GetMax();
    v.StdDev = ComputeStdDev(population);
    return v;
}

}  // namespace Utils
