#pragma once
// Text and number conversions shared by the shapefile units. Numbers never depend on the locale.
#include <string>
#include <string_view>

namespace App::Shapefiles {

// The leading part of the text that forms a number, after blanks; 0 when there is none.
// Sets `found` (when given) to whether any number was there, and `finite` to false for "nan",
// "inf" and numbers beyond the range of a double.
double ParseLeadingReal(std::string_view text, bool* found = nullptr, bool* finite = nullptr);
// Shortest text with up to 15 significant digits: fixed notation for magnitudes from 1e-5 with at
// most 15 integer digits, else "1.5E-7" style; zero is "0".
std::string FormatGeneralReal(double value);
// Fixed notation with the given decimals, as C's "%.*f" in the "C" locale.
std::string FormatFixed(double value, int decimals);
// As C's "%.12g" in the "C" locale.
std::string FormatReal12(double value);
// Lower case for ASCII and the Latin-1 letters, in UTF-8.
std::string LowerText(std::string_view text);
// The path with its extension replaced (or added): ext without the dot.
std::string ChangeExtension(const std::string& path, const char* ext);

}  // namespace App::Shapefiles
