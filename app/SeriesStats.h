#pragma once
// Accumulators for the statistics of a series of reals, filled one value at a time. NO_VALUE is
// never counted. The spread is kept as the sum of squared deviations from the running mean
// (Welford), so that values with a large common offset, such as northings near 6,000,000 m, keep
// their spread.
#include "app/Definitions.h"

#include <vector>

namespace Utils {

class SeriesStats {
public:
    SeriesStats() { Clear(); }

    void Clear();
    void Add(double value) {
        if (value == NO_VALUE) return;
        if (count_ <= 0) {
            min_ = max_ = value;
        } else {
            if (value < min_) min_ = value;
            if (max_ < value) max_ = value;
        }
        ++count_;
        sum_ += value;
        const double delta = value - runningMean_;
        runningMean_ += delta / count_;
        squaredDeviations_ += delta * (value - runningMean_);
    }
    bool HasData() const { return count_ > 0; }
    int GetCount() const { return count_; }
    double GetMin() const { return min_; }
    double GetMax() const { return max_; }
    double GetMean() const { return count_ > 0 ? sum_ / count_ : 0.0; }
    double GetStdDev() const { return ComputeStdDev(true); }
    // Over n for the population, over n - 1 for a sample; 0 for fewer than two values.
    double ComputeStdDev(bool population) const;
    // Mean, Min and Max only: HasData stays false and StdDev 0 (take GetStdDev for the spread).
    SeriesStatValues GetValues() const;

private:
    int count_ = 0;
    double sum_ = 0.0;
    double runningMean_ = 0.0;
    double squaredDeviations_ = 0.0;
    double min_ = 0.0;
    double max_ = 0.0;
};

// Keeps every value as well, so that the spread is taken about the mean from the values themselves.
class SeriesStatsAdvanced {
public:
    void Add(double value) {
        if (value == NO_VALUE) return;
        stats_.Add(value);
        values_.push_back(value);
    }
    bool HasData() const { return stats_.HasData(); }
    double GetMin() const { return stats_.GetMin(); }
    double GetMax() const { return stats_.GetMax(); }
    double GetMean() const { return stats_.GetMean(); }
    double GetStdDevPopulation() const { return ComputeStdDev(true); }
    double GetStdDevSample() const { return ComputeStdDev(false); }
    double ComputeStdDev(bool population) const;
    SeriesStatValues GetValues(bool population) const;

private:
    std::vector<double> values_;
    SeriesStats stats_;
};

}  // namespace Utils
