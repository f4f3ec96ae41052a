#pragma once
// Reals to canvas pixels. A world point far off the visible area (a coordinate far from the
// window, or a deep zoom) must not overflow the integer conversion, so pixels are clamped to a
// range the painter still handles before they are truncated or rounded.
#include <cmath>
#include <cstdint>

namespace Map {

inline constexpr double PIXEL_LIMIT = 4.0e6;

// NaN goes to the lower limit. Two selections, which compile to a max and a min without branches: the
// drawing places millions of points with them.
inline double ClampPixel(double v) {
    v = v > -PIXEL_LIMIT ? v : -PIXEL_LIMIT;
    return v < PIXEL_LIMIT ? v : PIXEL_LIMIT;
}
// Toward zero.
inline std::int32_t TruncPixel(double v) { return static_cast<std::int32_t>(ClampPixel(v)); }
// Halves and above go up.
inline std::int32_t RoundPixel(double v) { return static_cast<std::int32_t>(std::floor(ClampPixel(v) + 0.5)); }

}  // namespace Map
