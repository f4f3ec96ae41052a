#pragma once
// Reals to canvas pixels. A world point far off the visible area (a coordinate far from the
// window, or a deep zoom) must not overflow the integer conversion, so pixels are clamped to a
// range the painter still handles before they are truncated or rounded.
#include <cmath>
#include <cstdint>

namespace Map {

inline constexpr double PIXEL_LIMIT = 4.0e6;

inline double ClampPixel(double v) {
    if (std::isnan(v)) return -PIXEL_LIMIT;
    if (v > PIXEL_LIMIT) return PIXEL_LIMIT;
    if (v < -PIXEL_LIMIT) return -PIXEL_LIMIT;
    return v;
}
// Toward zero.
inline std::int32_t TruncPixel(double v) { return static_cast<std::int32_t>(ClampPixel(v)); }
// Halves and above go up.
inline std::int32_t RoundPixel(double v) { return static_cast<std::int32_t>(std::floor(ClampPixel(v) + 0.5)); }

}  // namespace Map
