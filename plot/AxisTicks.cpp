#include "plot/AxisTicks.h"

#include <algorithm>
#include <cmath>

std::vector<AxisTick> DistinctTicks(double lo, double hi, int n, const std::function<AxisTick(double)>& at) {
    std::vector<AxisTick> ticks;
    n = std::max(n, 1);
    const double low = std::min(lo, hi);
    const double high = std::max(lo, hi);
    // Rounding of a value at an edge must not drop the edge's own label.
    const double slack = (high - low) * 1e-9;
    for (int t = 0; t <= n; ++t) {
        AxisTick tick = at(t * (hi - lo) / n + lo);
        if (tick.value < low - slack || tick.value > high + slack) continue;
        const bool seen = std::any_of(ticks.begin(), ticks.end(), [&](const AxisTick& k) { return k.label == tick.label; });
        if (!seen) ticks.push_back(std::move(tick));
    }
    return ticks;
}

int WholeStep(double span, int n) {
    const double step = std::ceil(std::fabs(span) / std::max(n, 1) - 1e-9);
    return step >= 1.0 && step < 2e9 ? static_cast<int>(step) : 1;
}
