#pragma once
// Tick places and labels of a plot axis.
#include <functional>
#include <string>
#include <vector>

struct AxisTick {
    double value = 0.0;
    std::string label;
};

// n even steps from lo to hi. Each tick moves to the value its label names (at() gives both), ticks
// that land outside lo..hi go, and a label met before is not repeated: a zoomed axis then names each
// value once, where it lies, instead of "5 5 6 6" at the even steps.
std::vector<AxisTick> DistinctTicks(double lo, double hi, int n, const std::function<AxisTick(double)>& at);

// The whole step that puts at most n intervals over span units (at least 1), so that whole-number
// labels (shot points, "%.0f") fall at even distances without a gap or a repeat.
int WholeStep(double span, int n);
