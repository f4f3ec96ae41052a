/*
 * Compares two accumulators on the same input: SeriesStats, asked for its spread through GetStdDev
 * and ComputeStdDev, and SeriesStatsAdvanced, which names its population and sample forms. The
 * tests cover precision at large offsets, series that are empty or hold missing values, and the
 * records both types hand out.
 */
#include "app/SeriesStats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SeriesStats, KnownSeriesKeepsItsSpreadAtLargeOffsets) {
    // The mean is 5 and the squared deviations add up to 32, so the population deviation is
    // sqrt(32 / 8) = 2 and the sample form divides by 7.
    const double series[] = {2, 4, 4, 4, 5, 5, 7, 9};
    // Northings: the sum of squares of values near 6e6 leaves no digits for a spread of 2.
    for (const double offset : {0.0, 6e6, 6000000.123, -6000000.987, 1e9 + 0.5}) {
        Utils::SeriesStats running;
        Utils::SeriesStatsAdvanced kept;
        for (const double v : series) {
            running.Add(v + offset);
            kept.Add(v + offset);
        }
        // The tolerance grows with the offset, since doubles lie further apart there: 7e-8 at 6e6,
        // about 1e-5 at 1e9.
        const double tolerance = 1e-8 * (1 + std::fabs(offset) / 1e6);
        EXPECT_EQ(running.GetCount(), 8) << offset;
        EXPECT_NEAR(running.GetMean(), 5 + offset, tolerance) << offset;
        EXPECT_EQ(running.GetMin(), 2 + offset) << offset;
        EXPECT_EQ(running.GetMax(), 9 + offset) << offset;
        EXPECT_NEAR(running.GetStdDev(), 2, tolerance) << offset;
        EXPECT_NEAR(running.ComputeStdDev(false), std::sqrt(32.0 / 7), tolerance) << offset;
        EXPECT_NEAR(kept.GetStdDevPopulation(), 2, tolerance) << offset;
        EXPECT_NEAR(kept.GetStdDevSample(), std::sqrt(32.0 / 7), tolerance) << offset;
        EXPECT_NEAR(kept.GetMean(), 5 + offset, tolerance) << offset;
    }
}

TEST(SeriesStats, EmptyMissingSingleAndNegativeSeries) {
    Utils::SeriesStats empty;
    Utils::SeriesStatsAdvanced emptyKept;
    EXPECT_FALSE(empty.HasData());
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_EQ(empty.GetMean(), 0);
    EXPECT_EQ(empty.GetMin(), 0);
    EXPECT_EQ(empty.GetMax(), 0);
    EXPECT_EQ(empty.GetStdDev(), 0);
    EXPECT_FALSE(emptyKept.HasData());
    EXPECT_EQ(emptyKept.GetStdDevSample(), 0);

    Utils::SeriesStats s;
    Utils::SeriesStatsAdvanced k;
    // NO_VALUE is skipped, not counted: alone it leaves the series empty, and between 1 and 3 it
    // leaves a count of 2 and a mean of 2.
    s.Add(NO_VALUE);
    k.Add(NO_VALUE);
    EXPECT_FALSE(s.HasData());
    EXPECT_FALSE(k.HasData());
    for (const double v : {1.0, NO_VALUE, 3.0}) {
        s.Add(v);
        k.Add(v);
    }
    EXPECT_EQ(s.GetCount(), 2);
    EXPECT_EQ(s.GetMean(), 2);
    EXPECT_EQ(k.GetMean(), 2);
    EXPECT_EQ(k.GetStdDevPopulation(), 1);

    s.Clear();
    EXPECT_FALSE(s.HasData());
    s.Add(5);
    EXPECT_EQ(s.GetMin(), 5);
    EXPECT_EQ(s.GetMax(), 5);
    EXPECT_EQ(s.GetMean(), 5);
    EXPECT_EQ(s.GetStdDev(), 0);

    // The first value sets both extremes, so 0 never enters them.
    s.Clear();
    s.Add(-3);
    s.Add(-1);
    EXPECT_EQ(s.GetMin(), -3);
    EXPECT_EQ(s.GetMax(), -1);
}

TEST(SeriesStats, ValueRecords) {
    Utils::SeriesStats s;
    Utils::SeriesStatsAdvanced k;
    for (const double v : {1.0, 2.0, 3.0}) {
        s.Add(v);
        k.Add(v);
    }
    const SeriesStatValues plain = s.GetValues();
    // The plain record fills mean and extremes but leaves HasData false and StdDev 0; callers must
    // ask the accumulator itself for those.
    EXPECT_FALSE(plain.HasData);
    EXPECT_EQ(plain.Mean, 2);
    EXPECT_EQ(plain.Min, 1);
    EXPECT_EQ(plain.Max, 3);
    EXPECT_EQ(plain.StdDev, 0);

    // The argument selects the divisor: squared deviations of 2 over 3 values for true, over 2 for
    // false, which gives 1.
    const SeriesStatValues population = k.GetValues(true);
    EXPECT_TRUE(population.HasData);
    EXPECT_EQ(population.Mean, 2);
    EXPECT_EQ(population.Min, 1);
    EXPECT_EQ(population.Max, 3);
    EXPECT_NEAR(population.StdDev, std::sqrt(2.0 / 3), 1e-15);
    EXPECT_NEAR(k.GetValues(false).StdDev, 1, 1e-15);
}

}  // namespace
