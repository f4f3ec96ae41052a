#include "plot/AxisTicks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string FixedText(double value, int decimals) {
    char buffer[400];  // the widest double in "%.0f" and the most decimals a step is given
    std::snprintf(buffer, sizeof buffer, "%.*f", std::min(decimals, 60), value);
    std::string text = buffer;
    // "-0.0" and "0.0" name one place.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

}  // namespace

std::vector<AxisTick> RoundTicks(double lo, double hi, int n) {
    const double low = std::min(lo, hi);
    const double high = std::max(lo, hi);
    const double span = high - low;
    if (!std::isfinite(low) || !std::isfinite(high) || !(span > 0.0)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", lo);
        return {AxisTick{lo, buffer}};
    }
    n = std::max(n, 1);
    // The step is m * 10^e with m 1, 2 or 5; whole numbers m and e keep the labels exact.
    const double wanted = span / n;
    int e = static_cast<int>(std::floor(std::log10(wanted)));
    int m = 10;
    for (int c : {1, 2, 5})
        if (c * std::pow(10.0, e) >= wanted * (1 - 1e-9)) {
            m = c;
            break;
        }
    if (m == 10) {
        m = 1;
        ++e;
    }
    const int decimals = std::max(0, -e);
    // Values as k * m / 10^-e below one, k * m * 10^e above, so that 0.3 is 3 / 10 and not 3 * 0.1.
    const double unit = std::pow(10.0, std::abs(e));
    const auto valueOf = [&](double k) { return e < 0 ? k * m / unit : k * m * unit; };
    const double step = valueOf(1);
    const double first = std::ceil(low / step - 1e-9);
    const double last = std::floor(high / step + 1e-9);
    std::vector<AxisTick> ticks;
    // Far from zero a step can fall below the values' precision: the count stays bounded and a
    // label is never repeated.
    for (int i = 0; i <= n + 1 && first + i <= last; ++i) {
        const double value = valueOf(first + i);
        AxisTick tick{std::clamp(value, low, high), FixedText(value, decimals)};
        if (ticks.empty() || ticks.back().label != tick.label) ticks.push_back(std::move(tick));
    }
    return ticks;
}

int WholeStep(double span, int n) {
    const double step = std::ceil(std::fabs(span) / std::max(n, 1) - 1e-9);
    return step >= 1.0 && step < 2e9 ? static_cast<int>(step) : 1;
}

std::vector<bool> LabelsThatFit(const std::vector<LabelSpan>& spans, int gap) {
    std::vector<bool> kept(spans.size(), false);
    const LabelSpan* last = nullptr;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const LabelSpan& s = spans[i];
        if (last && s.start < last->start + last->width + gap && last->start < s.start + s.width + gap) continue;
        kept[i] = true;
        last = &s;
    }
    return kept;
}

std::string SpecLimitText(double limit) {
    std::string text = FixedText(limit, 6);
    while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
    return text;
}
