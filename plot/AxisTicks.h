#pragma once
// Tick places and labels of a plot axis.
#include <string>
#include <vector>

struct AxisTick {
    double value = 0.0;
    std::string label;
};

// The ticks of a value axis: every multiple of the round step (1, 2 or 5 times a power of ten, the
// smallest giving at most n intervals over lo..hi) that lies inside the range, each labelled with
// as many decimals as the step needs ("0.2" steps one decimal, "0.05" two, "5" none), so that every
// label names a round value where it stands. A range of no width, or one that is not finite, gets
// one tick at lo.
std::vector<AxisTick> RoundTicks(double lo, double hi, int n);

// The whole step that puts at most n intervals over span units (at least 1), so that whole-number
// labels (shot points, "%.0f") fall at even distances without a gap or a repeat.
int WholeStep(double span, int n);

// Where a label lies along its axis, in pixels: from start, width long.
struct LabelSpan {
    int start = 0;
    int width = 0;
};

// Which labels, taken in order along the axis, can be drawn without touching: a label that comes
// within gap pixels of the last one kept is left out (its tick stays), so crowded ticks or ticks
// pressed together across a gap in the data never run their labels into one text. The first label
// is always kept. Works along either direction of the axis.
std::vector<bool> LabelsThatFit(const std::vector<LabelSpan>& spans, int gap);

// The label of a spec limit's line: the decimals the limit has, up to six, at least one ("100.0",
// "4.98"), so that two limits of a plot never read alike.
std::string SpecLimitText(double limit);
