#pragma once
// Rules of the detail windows that need no window: number texts, change tolerances and the
// conversion text of a unit.
#include <string>

namespace Gui {

// The shortest text that reads back as the same number ("." as separator, locale ignored).
std::string FloatToText(double value);
// A typed number text; the default when it is not a number.
double TextToDouble(const std::string& text, double default_value);
// A typed value counts as a change only beyond the tolerance.
inline constexpr double CHANGE_TOLERANCE = 1e-9;
bool ValueChanged(const std::string& text, double stored, double tolerance = CHANGE_TOLERANCE);
// B / C of a unit's factors, empty when C is empty or B is 0 (or C reads as 0).
std::string ConversionText(const std::string& factor_b, const std::string& factor_c);

}  // namespace Gui
