/*
 * Checks the numbers SinglePlot works out before anything is painted: ranges, scales, label
 * formats, statistics, derived curves, row comparisons and colours. Each test builds a PlotFixture
 * or two, sets fields on the plot, its parameters or the view, calls single steps by hand and
 * reads the results from the plot's public fields. Statistics have to be computed before
 * ComputeScale, which takes its y range from them in several modes. Point statuses run through
 * most of it: points below 3 stay out of ranges, means and fits.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/MathUtils.h"
#include "PlotTestSupport.h"

namespace {

// The meaning of ScaleBy depends on the number of series n: 0 to n-1 select one series, n is Fit,
// n+1 min/max, n+2 mean and n+3 nominal. With the two series here Fit is 2; with one series it
// would be 1.
TEST(SinglePlotScale, ScaleModes) {
    // Two series: 0 spans 1..4, 1 spans -2..2; series 1 shown with series 0.
    PlotFixture f({0, 1, 2, 3}, {{1, 2, 3, 4}, {-2, 0, 2, 1}});
    f.SetArea(300, 120);
    f.plot->nominal = 10.0;
    f.parms.Attributes.ShownSeries = {0, 1};
    f.parms.Attributes.ScaleMin = 2.0f;
    f.parms.Attributes.ScaleMax = 2.0f;
    f.parms.Attributes.MeanRange = 1.0f;
    f.parms.Attributes.NominalRange = 3.0f;
    f.parms.ActiveSeries = 0;
    // ComputeScale only reads statistics, so both calls must come first. The visible statistics
    // supply the mean of the active series, (1 + 2 + 3 + 4) / 4 = 2.5, for mode 4.
    f.plot->ComputeAllRangeStats();
    f.plot->ComputeVisibleStats(0);
    struct Case {
        int mode;
        double yMin, yMax;
    };
    const std::vector<Case> cases = {
        {0, 1, 4},      // series 0
        {1, -2, 2},     // series 1
        {2, -2, 4},     // Fit over the shown series
        {3, 1, 3},      // Min/max value 2..2 widened by the 1e-8 rule
        {4, 1.5, 3.5},  // mean 2.5 ± 1
        {5, 7, 13},     // nominal 10 ± 3
        {9, -1, 1},     // no valid range
    };
    for (const Case& c : cases) {
        f.parms.Attributes.ScaleBy = c.mode;
        f.plot->ComputeScale();
        EXPECT_DOUBLE_EQ(f.plot->scale.yMin, c.yMin) << c.mode;
        EXPECT_DOUBLE_EQ(f.plot->scale.yMax, c.yMax) << c.mode;
    }
    // The x scale is 300 pixels over x 0..3. The y scale is left from the last case, 120 pixels
    // over -1..1.
    EXPECT_DOUBLE_EQ(f.plot->scale.xScale, 100.0);
    EXPECT_DOUBLE_EQ(f.plot->scale.yScale, 60.0);
}

// A range without height would leave nothing to divide the plot height by, so equal values are
// spread: 5 gives 4.95..5.05, and all zeros give -1..1. Value bars stand on zero, so the -3 does
// not pull their minimum down and the range is 0..1.
TEST(SinglePlotScale, RangeWideningRules) {
    PlotFixture equal({0, 1, 2}, {{5, 5, 5}});
    equal.plot->ComputeRangeStats(0);
    EXPECT_DOUBLE_EQ(equal.plot->seriesStats[0].Min, 4.95);
    EXPECT_DOUBLE_EQ(equal.plot->seriesStats[0].Max, 5.05);

    PlotFixture zeros({0, 1, 2}, {{0, 0, 0}});
    zeros.plot->ComputeRangeStats(0);
    EXPECT_DOUBLE_EQ(zeros.plot->seriesStats[0].Min, -1.0);
    EXPECT_DOUBLE_EQ(zeros.plot->seriesStats[0].Max, 1.0);

    PlotFixture bars({0, 1, 2}, {{-3, 0, 0}});
    bars.plot->plotType = PLOT_TYPE_VALUE_BARS;
    bars.plot->ComputeRangeStats(0);
    EXPECT_DOUBLE_EQ(bars.plot->seriesStats[0].Min, 0.0);
    EXPECT_DOUBLE_EQ(bars.plot->seriesStats[0].Max, 1.0);

    // Points below status 3 stay out; the range of just under 1e-8 is widened by one each way.
    PlotFixture tiny({0, 1, 2}, {{1.0, 1.0 + 5e-9, 100.0}}, {3, 3, 2});
    tiny.SetArea(100, 100);
    tiny.plot->ComputeRangeStats(0);
    // Written by hand so that ComputeScale meets a range of 5e-9 and has to apply its own rule: 1
    // - 1 = 0 and 1 + 5e-9 + 1 = 2 + 5e-9.
    tiny.plot->seriesStats[0].Min = 1.0;
    tiny.plot->seriesStats[0].Max = 1.0 + 5e-9;
    tiny.parms.Attributes.ScaleBy = 0;
    tiny.plot->ComputeScale();
    EXPECT_NEAR(tiny.plot->scale.yMin, 0.0, 1e-12);
    EXPECT_NEAR(tiny.plot->scale.yMax, 2.0 + 5e-9, 1e-12);
}

TEST(SinglePlotScale, NoValuePointsStretchNeitherStatisticsNorFit) {
    // A trend line without a stored statistic carries NO_VALUE at status 3.
    PlotFixture f({0, 1, 2, 3}, {{4, NO_VALUE, 6, 5}}, {3, 3, 3, 3});
    f.SetArea(300, 120);
    f.plot->ComputeAllRangeStats();
    f.plot->ComputeVisibleStats(0);
    // (4 + 6 + 5) / 3; the NO_VALUE point is left out of the divisor as well as the sum.
    EXPECT_DOUBLE_EQ(f.plot->seriesStats[0].Mean, 5.0);
    EXPECT_DOUBLE_EQ(f.plot->seriesStats[0].Min, 4.0);
    EXPECT_DOUBLE_EQ(f.plot->seriesStats[0].Max, 6.0);
    f.parms.Attributes.ScaleBy = f.plot->seriesCount;  // Fit
    f.plot->ComputeScale();
    EXPECT_DOUBLE_EQ(f.plot->scale.yMin, 4.0);
    EXPECT_DOUBLE_EQ(f.plot->scale.yMax, 6.0);
    // Only no-value points: the empty range of a series without data.
    PlotFixture none({0, 1}, {{NO_VALUE, NO_VALUE}});
    none.plot->ComputeRangeStats(0);
    EXPECT_DOUBLE_EQ(none.plot->seriesStats[0].Min, -1.0);
    EXPECT_DOUBLE_EQ(none.plot->seriesStats[0].Max, 1.0);
}

TEST(SinglePlotScale, ValueFormats) {
    PlotFixture f({0, 1, 2}, {{0, 1, 2}});
    struct Case {
        double yMin, yMax;
        bool valid;
        bool six;
        const char* labels;
        const char* values;
    };
    // Both ends of the range count: -0.002..0 has a maximum of 0 but still gets six decimals, and
    // -50..0.5 gets two because of the -50. An invalid range falls back to one decimal, though
    // 0..5 would otherwise get three. SixDecimals overrides the choice for labels and values
    // alike.
    const std::vector<Case> cases = {
        {0, 0.05, true, false, "%.4lf", "%.6lf"},  {0, 250, true, false, "%.1lf", "%.1lf"},
        {0, 25000, true, false, "%.1lf", "%.1lf"}, {0, 5, true, false, "%.3lf", "%.3lf"},
        {-50, 0.5, true, false, "%.2lf", "%.2lf"}, {0, 0.95, true, false, "%.3lf", "%.3lf"},
        {0, 0, true, false, "%.1lf", "%.1lf"},     {0, 5, false, false, "%.1lf", "%.1lf"},
        {-0.002, 0, true, false, "%.6lf", "%.8lf"}, {0, 250, true, true, "%.6lf", "%.6lf"},
    };
    for (const Case& c : cases) {
        // The range is set directly and ComputeScale is not called, as it would replace these
        // values.
        f.plot->scale.yMin = c.yMin;
        f.plot->scale.yMax = c.yMax;
        f.plot->scale.yRangeValid = c.valid;
        f.parms.SixDecimals = c.six;
        f.plot->ChooseValueFormats();
        EXPECT_EQ(f.plot->yLabelFormat, c.labels) << c.yMin << " " << c.yMax;
        EXPECT_EQ(f.plot->valueFormat, c.values) << c.yMin << " " << c.yMax;
    }
}

TEST(SinglePlotScale, IndexNearXBothDirections) {
    PlotFixture up({0, 10, 20, 30}, {{0, 0, 0, 0}});
    up.plot->xDirection = 1;
    PlotFixture down({30, 20, 10, 0}, {{0, 0, 0, 0}});
    down.plot->xDirection = -1;
    struct Case {
        double x;
        int up, down;
    };
    // x beyond either end gives the nearest end point. A tie goes to the higher index in both
    // directions: 15 gives index 2, which is x 20 in the rising row and x 10 in the falling one.
    const std::vector<Case> cases = {{-5, 0, 3}, {0, 0, 3}, {4, 0, 3}, {6, 1, 2}, {15, 2, 2}, {29, 3, 0}, {99, 3, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(up.plot->IndexNearX(c.x), c.up) << c.x;
        EXPECT_EQ(down.plot->IndexNearX(c.x), c.down) << c.x;
    }
}

// An empty row and a row of one point have no spacing between neighbours and no x range. The bar
// half width then falls back to 5 pixels and the x scale must stay finite. IndexNearX returns 0
// even for the empty row, so a caller has to check the point count before using the index.
TEST(SinglePlotScale, RowsWithoutNeighboursNeitherDivideNorReadPastTheEnd) {
    for (const std::vector<double>& xs : {std::vector<double>{}, std::vector<double>{4.0}}) {
        PlotFixture f(xs, {std::vector<double>(xs.size(), 1.0)});
        f.SetArea(200, 100);
        f.plot->plotType = PLOT_TYPE_VALUE_BARS;
        EXPECT_EQ(f.plot->BarHalfWidth(), 5);
        f.plot->ComputeAllRangeStats();
        f.plot->ComputeVisibleStats(0);
        f.plot->ComputeScale();
        EXPECT_TRUE(std::isfinite(f.plot->scale.xScale));
        EXPECT_EQ(f.plot->IndexNearX(3.0), 0);
    }
}

TEST(SinglePlotStats, VisibleStatsCountUsedPointsAndExcludedEdits) {
    // Starts at -1 so that the test can tell a written count from an untouched one. The view keeps
    // only a raw pointer, so the vector must outlive its use by the plot.
    std::vector<std::int32_t> excluded(1, -1);
    PlotFixture f({0, 1, 2, 3, 4}, {{1, 2, 100, 3, 4}}, {3, 4, 1, 5, 3});
    f.view.ExcludedCounts = excluded.data();
    f.plot->ComputeVisibleStats(0);
    // Statuses 3, 4 and 5 count and status 1 does not: (1 + 2 + 3 + 4) / 4 = 2.5. The plot's own
    // excludedCount and the entry in the view's array are different counts, 1 and 2 here, and
    // cannot stand in for each other.
    EXPECT_DOUBLE_EQ(f.plot->seriesStats[0].Mean, 2.5);
    EXPECT_EQ(f.plot->excludedCount, 1);
    EXPECT_EQ(excluded[0], 2);
    // For the series named here statuses are ignored, so the 100 joins in: 110 / 5 = 22.
    f.plot->allPointsSeries = 0;
    f.plot->ComputeVisibleStats(0);
    EXPECT_DOUBLE_EQ(f.plot->seriesStats[0].Mean, 22.0);
}

TEST(SinglePlotDerived, StatusesAndValues) {
    PlotFixture f({0, 1, 1, 3}, {{0, 2, 5, 9}}, {3, 3, 1, 3});
    f.plot->derivedModes.Delta = true;
    f.plot->ApplyDerivedModes(true);
    // The first point has no predecessor and gets status 0. The others take the lower status of
    // the pair, so the 1 at index 2 also marks index 3.
    EXPECT_EQ(std::vector<std::int32_t>(f.plot->status, f.plot->status + 4), (std::vector<std::int32_t>{0, 3, 1, 1}));
    EXPECT_EQ(std::vector<double>(f.plot->values[0], f.plot->values[0] + 4), (std::vector<double>{0, 2, 3, 4}));

    f.plot->derivedModes = {};
    f.plot->derivedModes.ROC = true;
    f.plot->ApplyDerivedModes(true);
    EXPECT_DOUBLE_EQ(f.plot->values[0][2], 0.0);  // equal x
    // (9 - 5) / (3 - 1) = 2, taken from the original values. Working on the earlier Delta result
    // would give (4 - 3) / 2 = 0.5, so modes must not build on each other's output.
    EXPECT_DOUBLE_EQ(f.plot->values[0][3], 2.0);

    PlotFixture edits({0, 1, 2, 3}, {{0, 1, 4, 9}}, {3, 5, 4, 5});
    edits.plot->derivedModes.Acc = true;
    edits.plot->ApplyDerivedModes(true);
    EXPECT_EQ(edits.plot->status[2], 5);  // 3, 5, 4: smallest 3, so the largest
    EXPECT_EQ(edits.plot->status[3], 4);  // 5, 4, 5: smallest 4
    // The slopes 1 and 3 on either side of x 1 differ by 2. The status rule therefore spans three
    // points, the point itself and the two before it.
    EXPECT_DOUBLE_EQ(edits.plot->values[0][2], 2.0);

    edits.plot->derivedModes = {};
    edits.plot->ApplyDerivedModes(true);
    // values holds pointers, so this compares addresses: with no mode set the plot refers to the
    // original arrays again, not to a copy with equal numbers.
    EXPECT_EQ(edits.plot->values, edits.plot->valuesOriginal);
}

int g_numericsMessages = 0;
void CountNumericsMessage(const std::string&) { ++g_numericsMessages; }

TEST(SinglePlotDerived, PolynomialDelta) {
    // A cubic of shot-point-like x is fitted away, in double, to near zero at the used points.
    std::vector<double> xs;
    std::vector<double> ys;
    for (int i = 0; i < 40; ++i) {
        const double xv = 1000.0 + 2.5 * i;
        xs.push_back(xv);
        const double t = xv - 1000.0;
        ys.push_back(3.0 - 0.5 * t + 0.02 * t * t - 0.0003 * t * t * t);
    }
    std::vector<std::int32_t> st(xs.size(), 3);
    // Status 2 keeps this point out of the fit, so the loop below does not check its value.
    st[7] = 2;
    PlotFixture f(xs, {ys}, st);
    // Order 5 contains the cubic, so the fit can reproduce it and leave only rounding error. With
    // x near 1000 the high powers are large, which is why the tolerance is 1e-4.
    f.view.PolyDeltaOrder = 5;
    f.plot->derivedModes.PolyD = true;
    EXPECT_TRUE(f.plot->ComputePolynomialDelta());
    for (int i = 0; i < 40; ++i) {
        if (i == 7) continue;
        EXPECT_NEAR(f.plot->values[0][i], 0.0, 1e-4) << i;
    }
    EXPECT_EQ(f.plot->status[7], 2);

    // Three points, order 0, or no more used points than terms: nothing changes.
    PlotFixture three({0, 1, 2}, {{1, 2, 3}});
    three.plot->derivedModes.PolyD = true;
    EXPECT_FALSE(three.plot->ComputePolynomialDelta());
    EXPECT_EQ(three.plot->values, three.plot->valuesOriginal);
    // Three of the eight points have status 3, too few for the terms of order 5.
    PlotFixture sparse({0, 1, 2, 3, 4, 5, 6, 7}, {{1, 2, 3, 4, 5, 6, 7, 8}}, {3, 3, 2, 2, 2, 2, 3, 2});
    sparse.view.PolyDeltaOrder = 5;
    EXPECT_FALSE(sparse.plot->ComputePolynomialDelta());
    EXPECT_EQ(sparse.plot->values, sparse.plot->valuesOriginal);

    // A singular fit fails quietly: no message, the series unchanged.
    g_numericsMessages = 0;
    Utils::SetNumericsMessageHandler(&CountNumericsMessage);
    // All x are equal, so no unique polynomial exists. The eight used points are enough for order
    // 3, and it is the solving itself that fails.
    PlotFixture singular({5, 5, 5, 5, 5, 5, 5, 5}, {{1, 2, 3, 4, 5, 6, 7, 8}});
    singular.view.PolyDeltaOrder = 3;
    EXPECT_FALSE(singular.plot->ComputePolynomialDelta());
    // The handler is global, so it is removed before the checks; left in place it would go on
    // counting messages from later tests.
    Utils::SetNumericsMessageHandler(nullptr);
    EXPECT_EQ(g_numericsMessages, 0);
    EXPECT_DOUBLE_EQ(singular.plot->values[0][4], 5.0);
}

// The compared row's data as the window holds them.
struct CompareRow {
    CompareRow(std::vector<double> xs_, std::vector<double> vs_, std::vector<std::int32_t> ss_)
        : x(std::move(xs_)), v(std::move(vs_)), s(std::move(ss_)) {}
    std::vector<double> x;
    std::vector<double> v;
    std::vector<std::int32_t> s;
    double* xp = nullptr;
    double* vp = nullptr;
    std::int32_t* sp = nullptr;
    double** vpp = nullptr;
    std::vector<std::int32_t> counts;
    std::vector<double*> xs;
    std::vector<double**> ys;
    std::vector<std::int32_t*> ss;

    // Lays out two rows as the view expects them, row 0 being the fixture's own data and row 1
    // this one, and selects row 1 for comparison. The view gets raw pointers into both objects,
    // and vpp points at the member vp, so neither may be moved, copied over or destroyed before
    // the plot is done with them.
    void Attach(PlotFixture& f) {
        xp = x.data();
        vp = v.data();
        sp = s.data();
        vpp = &vp;
        counts = {static_cast<std::int32_t>(f.x.size()), static_cast<std::int32_t>(x.size())};
        xs = {f.x.data(), xp};
        ys = {f.seriesPointers.data(), vpp};
        ss = {f.status.data(), sp};
        f.view.PlotCount = 2;
        f.view.NumPoints = counts.data();
        f.view.XValues = xs.data();
        f.view.YValues = ys.data();
        f.view.Statuses = ss.data();
        f.plot->comparePlot = 1;
    }
};

TEST(SinglePlotComparison, DifferencesInterpolationAndTail) {
    {  // identical x: plain differences point by point
        PlotFixture f({0, 1, 2, 3, 4}, {{10, 11, 12, 13, 14}});
        CompareRow row{{0, 1, 2, 3, 4}, {1, 1, 2, 2, 3}, {3, 3, 2, 3, 3}};
        row.Attach(f);
        f.plot->BuildComparison();
        EXPECT_EQ(std::vector<double>(f.plot->values[0], f.plot->values[0] + 5), (std::vector<double>{9, 10, 10, 11, 11}));
        // The compared row's status 2 carries over to the difference, since a difference is no
        // better than its weaker point.
        EXPECT_EQ(std::vector<std::int32_t>(f.plot->status, f.plot->status + 5), (std::vector<std::int32_t>{3, 3, 2, 3, 3}));
    }
    {  // starts before the compared row: backward extension; between its points: interpolation
        PlotFixture f({0, 3, 5, 7}, {{0, 0, 0, 0}});
        CompareRow row{{2, 4, 6, 8, 10}, {2, 4, 6, 8, 10}, {3, 3, 3, 3, 3}};
        row.Attach(f);
        f.plot->BuildComparison();
        // The own values are all 0, so each result is the negated value of the compared row at
        // that x.
        EXPECT_DOUBLE_EQ(f.plot->values[0][0], 0.0);   // line y = x extended back to 0
        EXPECT_DOUBLE_EQ(f.plot->values[0][1], -3.0);  // interpolated at 3
        EXPECT_DOUBLE_EQ(f.plot->values[0][2], -5.0);
        EXPECT_DOUBLE_EQ(f.plot->values[0][3], -7.0);
        EXPECT_EQ(f.plot->status[3], 3);
    }
    {  // past the compared row's last interval: the difference repeats, the points are not used
        PlotFixture f({0, 1, 2, 3, 4, 5}, {{5, 5, 5, 5, 5, 5}});
        CompareRow row{{0, 1, 2}, {1, 2, 3}, {3, 3, 3}};
        row.Attach(f);
        f.plot->BuildComparison();
        // 5 - 3 = 2 at the last shared x. Extending the line y = x + 1 forward would give 5 - 4 =
        // 1 at x 3; unlike the start, the tail is not extrapolated, and status 0 takes it out of
        // use.
        EXPECT_DOUBLE_EQ(f.plot->values[0][2], 2.0);
        for (int i = 3; i < 6; ++i) {
            EXPECT_DOUBLE_EQ(f.plot->values[0][i], 2.0) << i;
            EXPECT_EQ(f.plot->status[i], 0) << i;
        }
        f.plot->ClearComparison(nullptr, nullptr);
        EXPECT_EQ(f.plot->comparePlot, -1);
        EXPECT_EQ(f.plot->values, f.plot->valuesOriginal);
    }
}

TEST(SinglePlotColours, OverlaysKeyAndHintShareOneRule) {
    EXPECT_EQ(OverlayColour(0, 1), 0x0000FFu);
    EXPECT_EQ(OverlayColour(1, 1), 0x008000u);
    PlotFixture f({0, 1, 2}, {{1, 2, 3}});
    f.plot->overlays = {4, 5};
    // Runs through 2 inclusive, because number 0 comes on top of the two overlays.
    for (int k = 0; k <= 2; ++k) {
        f.plot->overlayNumber = k;
        EXPECT_EQ(f.plot->SeriesColour(0), OverlayColour(k, 2));
    }
}

}  // namespace
