/*
 * Checks how plot axes pick and label their ticks, how a limit is written out, and which labels
 * fit beside each other. The tests are tables of inputs and exact texts: tick labels are joined
 * into one string and label choices into a row of marks, so a missing, extra or misplaced item
 * shows as a text difference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "plot/AxisTicks.h"

namespace {

// Joins the labels with single spaces; no ticks give an empty string.
std::string TickLabels(const std::vector<AxisTick>& ticks) {
    std::string text;
    for (const AxisTick& t : ticks) text += (text.empty() ? "" : " ") + t.label;
    return text;
}

TEST(AxisTicks, RoundStepsInsideTheRangeWithTheDecimalsTheStepNeeds) {
    struct Case {
        const char* what;
        double lo, hi;
        int n;
        const char* labels;
    };
    // The count n is a wish, not a promise: 0 to 1 with n 11 steps by 0.1 and gives 11 ticks, but
    // with n 4 it steps by 0.5 and gives 3. A range without width or with an infinite end still
    // gives one tick.
    const std::vector<Case> cases = {
        {"a flat depth widened by a tenth", 4.5, 5.5, 5, "4.6 4.8 5.0 5.2 5.4"},
        {"an uneven range: the data's 5.000 gets a label", 4.996, 5.050, 6, "5.00 5.01 5.02 5.03 5.04 5.05"},
        {"unit bars in elevenths", 0, 1, 11, "0.0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0"},
        {"unit bars, few ticks", 0, 1, 4, "0.0 0.5 1.0"},
        {"a step of two", 0, 9, 5, "0 2 4 6 8"},
        {"a step of five hundredths", 1.0, 1.2, 4, "1.00 1.05 1.10 1.15 1.20"},
        {"across zero", -1, 1, 4, "-1.0 -0.5 0.0 0.5 1.0"},
        {"below zero, no -0", -0.3, 0.05, 4, "-0.3 -0.2 -0.1 0.0"},
        {"large values", 6000123, 6004877, 5, "6001000 6002000 6003000 6004000"},
        {"tiny values", 0.000012, 0.000047, 4, "0.00002 0.00003 0.00004"},
        {"reversed ends", 1, 0, 2, "0.0 0.5 1.0"},
        {"no width", 5, 5, 4, "5"},
        {"not finite", 0, INFINITY, 4, "0"},
    };
    for (const Case& c : cases) {
        const std::vector<AxisTick> ticks = RoundTicks(c.lo, c.hi, c.n);
        EXPECT_EQ(TickLabels(ticks), c.labels) << c.what;
        // One tick over the count is allowed, as a range has a tick at both ends: 0 to 1 with n 2
        // gives 0.0, 0.5 and 1.0.
        EXPECT_LE(ticks.size(), static_cast<std::size_t>(c.n) + 1) << c.what;
        for (const AxisTick& t : ticks) {
            // Each label stands at the value it names, inside the range.
            EXPECT_NEAR(t.value, std::stod(t.label), 1e-9 * std::max(1.0, std::fabs(t.value))) << c.what;
            if (std::isfinite(c.hi)) {
                EXPECT_GE(t.value, std::min(c.lo, c.hi)) << c.what;
                EXPECT_LE(t.value, std::max(c.lo, c.hi)) << c.what;
            }
        }
    }
}

TEST(AxisTicks, FarFromZeroATinyRangeNeverRepeatsALabel) {
    // Near 1e15 neighbouring doubles lie 0.125 apart, so this range holds only five distinct
    // values although ten ticks are asked for.
    const std::vector<AxisTick> ticks = RoundTicks(1e15, 1e15 + 0.5, 10);
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_NE(ticks[i].label, ticks[i - 1].label);
    EXPECT_LE(ticks.size(), 11u);
}

TEST(AxisTicks, ASpecLimitReadsWithTheDecimalsItHas) {
    // At least one decimal is written and at most six, the last rounded; negative zero loses its
    // sign.
    const std::pair<double, const char*> cases[] = {
        {100.0, "100.0"}, {-100.0, "-100.0"}, {4.98, "4.98"}, {5.02, "5.02"}, {0.0, "0.0"}, {-0.0, "0.0"}, {0.1234567, "0.123457"}};
    for (const auto& [limit, text] : cases) EXPECT_EQ(SpecLimitText(limit), text) << limit;
}

TEST(AxisTicks, LabelsThatWouldTouchTheLastOneKeptAreLeftOut) {
    struct Case {
        const char* what;
        std::vector<LabelSpan> spans;
        int gap;
        const char* kept;  // one mark a label: k kept, - left out
    };
    // Each label is measured against the last one kept, not its neighbour. With widths of 10 and a
    // gap of 4, positions 0, 8 and 14 give "k-k": 8 overlaps the first, while 14 leaves exactly 4
    // and fits.
    const std::vector<Case> cases = {
        {"none", {}, 4, ""},
        {"well apart", {{0, 30}, {60, 30}, {120, 30}}, 4, "kkk"},
        {"two shots either side of a gap in the line", {{0, 30}, {200, 30}, {212, 30}, {400, 30}}, 4, "kk-k"},
        {"a dense axis keeps every other", {{0, 30}, {20, 30}, {40, 30}, {60, 30}, {80, 30}}, 4, "k-k-k"},
        {"one left out does not push the next away", {{0, 10}, {8, 10}, {14, 10}}, 4, "k-k"},
        {"the gap apart is clear, nearer touches", {{0, 10}, {14, 10}, {27, 10}}, 4, "kk-"},
        {"overlapping without a gap", {{0, 10}, {9, 10}, {10, 10}}, 0, "k-k"},
        {"an axis drawn right to left", {{400, 30}, {380, 30}, {300, 30}, {272, 30}}, 4, "k-k-"},
        {"a wide label covers several", {{0, 100}, {30, 20}, {60, 20}, {110, 20}}, 4, "k--k"},
    };
    for (const Case& c : cases) {
        std::string marks;
        // One mark per returned flag, so a result of the wrong length fails too.
        for (bool k : LabelsThatFit(c.spans, c.gap)) marks += k ? 'k' : '-';
        EXPECT_EQ(marks, c.kept) << c.what;
    }
}

}  // namespace
