/*
 * Checks the rules behind the report plots on small hand-made inputs, without drawing a plot. The
 * tests cover titles, the sizing and clearing of a plot's arrays, and the way values become axis
 * ranges, number formats, ticks, line steps and shortened polylines. For ranges, StatsOf() loads
 * values into a PlotTestData, and the statistics of its one series go on to the range functions.
 */
#include <gtest/gtest.h>

#include "app/Definitions.h"
#include "reports/ReportPlotData.h"
#include "reports/ReportPlotDefinitions.h"
#include "reports/ReportPlotterRules.h"

using namespace App;

namespace {

// Build() has nothing to do because the tests fill the arrays themselves. The destructor counts
// through a pointer the caller owns, which must outlive the object; null turns counting off.
class PlotTestData : public ReportPlotData {
public:
    explicit PlotTestData(int* destroyed = nullptr) : ReportPlotData(Domain::ShotEventsUsed()), destroyed(destroyed) {}
    ~PlotTestData() override {
        if (destroyed) ++*destroyed;
    }
    bool Build() override { return true; }
    int* destroyed;
};

// An empty status list marks each value usable. The series is added before Allocate(), which makes
// no more value arrays than there are series; y_values[0] would not exist otherwise.
SeriesStatValues StatsOf(std::vector<double> values, std::vector<std::int32_t> status = {}) {
    PlotTestData data;
    data.AddSeries(0, "m", false);
    data.Allocate(1, static_cast<std::int32_t>(values.size()), false);
    data.y_values[0] = values;
    data.point_status = status.empty() ? std::vector<std::int32_t>(values.size(), STATUS_USABLE) : status;
    return UsableSeriesStats(data, 0, false);
}

}  // namespace

TEST(ReportPlotDefinitions, TitlesAndQueries) {
    PlotReportParms parms;
    parms.name = "Line";
    EXPECT_EQ(parms.GetTitle(), "Line   ") << "blanks stand for the empty parts";
    parms.compare_index = 0;
    EXPECT_FALSE(parms.HasCompare()) << "no compare name";
    parms.compare_name = "Prev";
    parms.series_text = " Raw";
    parms.compare_series_text = " Proc";
    // With equal kinds one series text serves both plots and compare_series_text is left out; with
    // kinds 2 and 3 each name is followed by its own text.
    parms.plot_kind = 2;
    parms.compare_kind = 2;
    EXPECT_EQ(parms.GetTitle(), "Line - Prev  Raw ") << "same kind: compare text before the series";
    parms.compare_kind = 3;
    EXPECT_EQ(parms.GetTitle(), "Line  Raw - Prev  Proc ");
    parms.compare_index = -1;
    EXPECT_FALSE(parms.HasCompare());

    PlotReportParms roc;
    roc.name = "A";
    roc.plot_mode = MODE_ROC;
    roc.mode_suffix = PlotModeSuffix(MODE_ROC);
    EXPECT_EQ(roc.GetTitle(), "A    <ROC>") << "ROC is there already";
    roc.plot_mode = MODE_DELTA;
    roc.mode_suffix.clear();
    roc.name = "Delta A";
    EXPECT_EQ(roc.GetTitle(), "Delta A   ");
    roc.plot_mode = MODE_ACC;
    EXPECT_EQ(roc.GetTitle(), "Delta A    ACC");

    PlotReportParms distance;
    distance.plot_kind = PLOT_DISTANCE;
    distance.SetSeries(2);
    EXPECT_FALSE(distance.IsDistancePlot());
    distance.SetSeries(0);
    EXPECT_TRUE(distance.IsDistancePlot());
    EXPECT_TRUE(distance.IsAcrossOffsetPlot());
    distance.plot_mode = MODE_ROC;
    EXPECT_FALSE(distance.IsAcrossOffsetPlot());

    EXPECT_EQ(PlotSeriesCount(10), 11);
    EXPECT_EQ(PlotSeriesName(10, 10), " Speed");
    EXPECT_EQ(PlotSeriesName(3, 9), " Grid") << "names beyond the count";
    EXPECT_EQ(PlotSeriesName(15, 0), "");
    // Attribute and comparison plots use series numbers up to 10: each has a colour of its own.
    EXPECT_EQ(PlotSeriesColour(0), 0x808000u);
    EXPECT_EQ(PlotSeriesColour(8), 0x808080u);
    EXPECT_NE(PlotSeriesColour(9), PlotSeriesColour(10));
    EXPECT_NE(PlotSeriesColour(9), PlotSeriesColour(0));
    EXPECT_EQ(PlotSeriesColour(11), PlotSeriesColour(0)) << "numbers past the table wrap";
    EXPECT_EQ(PlotHighlightColour(0), 0x0000FFu);
}

TEST(ReportPlotData, AllocateClearAndChildren) {
    PlotTestData data;
    data.AddSeries(1, "a", true);
    data.AddSeries(2, "b", false);
    data.Allocate(2, 0, false);
    EXPECT_EQ(data.y_values.size(), 2u);
    EXPECT_EQ(data.PointCount(), 0);

    data.AddSeries(3, "c", false);
    // Series 3 goes because two are asked for. Of the two that stay, "a" was added with a status
    // list of its own and "b" without.
    data.Allocate(2, 5, true);
    EXPECT_EQ(data.SeriesCount(), 2) << "series beyond the count go";
    EXPECT_EQ(data.series[0].status, std::vector<std::int32_t>(5, 0));
    EXPECT_TRUE(data.series[1].status.empty());
    EXPECT_EQ(data.extra_values1.size(), 5u);
    EXPECT_EQ(data.y_values[1], std::vector<double>(5, 0.0));

    // More series asked for than added: the values stay within the series there are.
    data.Allocate(4, 3, false);
    EXPECT_EQ(data.y_values.size(), 2u);

    int destroyed = 0;
    data.children.push_back(std::make_unique<PlotTestData>(&destroyed));
    // Clear() destroys the children and drops the values but keeps the series definitions.
    data.Clear();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(data.SeriesCount(), 2);
    EXPECT_EQ(data.series[1].name, "b");
    EXPECT_TRUE(data.y_values.empty());
    EXPECT_EQ(data.PointCount(), 0);
}

TEST(ReportPlotterRules, RangesAndFormats) {
    // A flat series would give a range of no height, so it is opened by a tenth of its value each
    // way: 5 becomes 4.5 to 5.5. Zero has no tenth and gets -1 to 1. Narrow ranges need more
    // decimals, and the axis then shows one more than the legend.
    struct Case {
        std::vector<double> values;
        double yMin, yMax;
        int axisDecimals, legendDecimals;
    } cases[] = {
        {{5, 5, 5}, 4.5, 5.5, 1, 1},
        {{0, 0, 0}, -1, 1, 1, 1},
        {{1.0, 1.2}, 1.0, 1.2, 2, 1},
        {{0, 100}, 0, 100, 1, 1},
        {{-3, -3}, -3.3, -2.7, 1, 1},
        {{0.001, 0.003}, 0.001, 0.003, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values.front());
        const SeriesStatValues stats = StatsOf(c.values);
        auto [low, high] = SeriesRangeOf(plot_y_scale_struct{}, stats);
        FinishYRange(low, high, MODE_VALUES);
        EXPECT_NEAR(low, c.yMin, 1e-12);
        EXPECT_NEAR(high, c.yMax, 1e-12);
        const PlotFormats formats = MakePlotFormats(low, high);
        EXPECT_EQ(formats.axis_decimals, c.axisDecimals);
        EXPECT_EQ(formats.legend_decimals, c.legendDecimals);
        EXPECT_EQ(formats.axis, "%." + std::to_string(c.axisDecimals) + "lf");
    }
    double low = 3, high = 7;
    FinishYRange(low, high, MODE_BARS_UNIT);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 1);

    plot_y_scale_struct centred;
    centred.mode = 3;
    centred.centre = 10;
    centred.half_range = 2;
    // Mode 3 uses the given centre, 10 - 2 to 10 + 2; mode 2 below takes 1.5 from the data
    // instead. The brackets round the pair stop the macro from splitting it at the comma.
    EXPECT_EQ(SeriesRangeOf(centred, StatsOf({1, 2})), (std::pair{8.0, 12.0}));
    centred.mode = 2;
    EXPECT_EQ(SeriesRangeOf(centred, StatsOf({1, 2})), (std::pair{-0.5, 3.5}));

    // Unusable points and missing values are left out of the statistics.
    const SeriesStatValues some = StatsOf({1, 50, NO_VALUE, 3}, {3, 2, 3, 3});
    EXPECT_EQ(some.Min, 1);
    EXPECT_EQ(some.Max, 3);
    EXPECT_FALSE(StatsOf({NO_VALUE}).HasData);
}

TEST(ReportPlotterRules, TicksLinesAndBars) {
    // Three inches at two ticks each give 6, and a width of 10 dots is raised to the minimum of 2.
    // Scatter plots take one per inch across and reuse that count upwards.
    EXPECT_EQ(XTickCount(3 * 96, 96, false), 6) << "two per inch: 7 labels";
    EXPECT_EQ(YTickCount(96, 96, false, 6), 2) << "one inch high: at least 2";
    EXPECT_EQ(XTickCount(10, 96, false), 2);
    EXPECT_EQ(XTickCount(3 * 96, 96, true), 3);
    EXPECT_EQ(YTickCount(96, 96, true, 3), 3) << "scatter plots are square in ticks too";

    const std::vector<double> v(5, 1.0);
    // The step for a point depends on those before it: a single point of status 0 is bridged,
    // while a neighbour without a value cannot be joined to and starts a new line.
    EXPECT_EQ(LineStepAt(1, {3, 3}, {1, 1}), LineStep::Join);
    EXPECT_EQ(LineStepAt(2, {3, 0, 3}, {1, 1, 1}), LineStep::Bridge);
    EXPECT_EQ(LineStepAt(3, {3, 0, 0, 3}, v), LineStep::Start) << "two missing points break the line";
    EXPECT_EQ(LineStepAt(1, {3, 3}, {NO_VALUE, 1}), LineStep::Start);
    EXPECT_EQ(LineStepAt(1, {3, 2}, {1, 1}), LineStep::None);
    EXPECT_EQ(LineStepAt(2, {3, 2, 3}, {1, 1, 1}), LineStep::Start) << "only status 0 is bridged";

    EXPECT_EQ(BarWidth({}), 0);
    // A bar takes half the gap between neighbours, 40 / 2 = 20; a lone bar has no gap and gets 5.
    EXPECT_EQ(BarWidth({10}), 5);
    EXPECT_EQ(BarWidth({0, 10, 20}), 5) << "below 6 gives 5";
    EXPECT_EQ(BarWidth({0, 40, 80}), 20);
}

// The order within a column must survive, or the line would take another path. In column 4 the
// heights 10, 90, 50, 2, 60 lose just 50, which is neither first, last, lowest nor highest. A
// point that fills several roles appears once.
TEST(ReportPlotterRules, PolylinesKeepFirstLowestHighestAndLastOfEachColumn) {
    using P = DevicePoint;
    struct Case {
        std::vector<P> in, out;
    };
    const Case cases[] = {
        {{}, {}},
        {{{1, 5}}, {{1, 5}}},
        {{{1, 5}, {2, 6}, {3, 7}}, {{1, 5}, {2, 6}, {3, 7}}},
        // A spike down and one up inside column 4 both stay, in the order they came.
        {{{3, 0}, {4, 10}, {4, 90}, {4, 50}, {4, 2}, {4, 60}, {5, 1}}, {{3, 0}, {4, 10}, {4, 90}, {4, 2}, {4, 60}, {5, 1}}},
        {{{4, 10}, {4, 1}, {4, 10}}, {{4, 10}, {4, 1}, {4, 10}}},
        {{{7, 3}, {7, 3}, {7, 3}}, {{7, 3}}},
        // A column visited again later is a new run.
        {{{1, 1}, {2, 2}, {1, 3}}, {{1, 1}, {2, 2}, {1, 3}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReduceToDeviceColumns(c.in), c.out);

    std::vector<P> dense;
    // This makes 100 columns of 1000 points, hence the limit of 400. 7919 shares no factor with
    // 500, so each column meets every height from 0 to 499.
    for (int i = 0; i < 100000; ++i) dense.push_back({i / 1000, (i * 7919) % 500});
    EXPECT_LE(ReduceToDeviceColumns(dense).size(), 400u) << "at most four vertices per column";
}

TEST(ReportPlotterRules, ScatterRanges) {
    // The span from -1 to 3 gets 5 % of its length, 0.2, at each end. The span from 0 to 2 first
    // becomes -1 to 3, so both axes have one scale.
    const SeriesStatValues across{true, 0, -1, 3, 0}, up{true, 0, 0, 2, 0};
    const ScatterRanges plain = MakeScatterRanges(across, up, false);
    EXPECT_DOUBLE_EQ(plain.x_min, -1.2);
    EXPECT_DOUBLE_EQ(plain.x_max, 3.2);
    EXPECT_DOUBLE_EQ(plain.y_min, -1.2) << "the shorter span widened to 4 about its centre";
    EXPECT_DOUBLE_EQ(plain.y_max, 3.2);
    // A comparison is symmetric about zero: the largest distance from it, 3, times 1.05 gives
    // 3.15.
    const ScatterRanges compared = MakeScatterRanges(across, up, true);
    EXPECT_DOUBLE_EQ(compared.x_min, -3.15);
    EXPECT_DOUBLE_EQ(compared.y_max, 3.15);
}
