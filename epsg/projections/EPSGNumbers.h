#pragma once
// Number reading and writing of the entity model, independent of the user's locale.
#include <string>

namespace Domain::EPSG {

// Shortest decimal text of at most 15 significant digits, '.' separator, exponent form only when the
// decimal exponent is below -5 or reaches 15 ("1.5E-7", "1E15").
std::string FormatGeneralReal(double value);
// Fixed decimals ("%.*f" in the C locale).
std::string FormatFixed(double value, int decimals);
// Halves go up, also for negative values.
double RoundTo(double value, int decimals);
// Decimals of the general real text of the value rounded to 12 decimals.
int CountDecimals(double value);
// The whole text (blanks around it allowed) as a real, else the fallback.
double TextToDouble(const std::string& text, double fallback);
// The longest decimal number at the start of text after leading white space; 0 when none.
double ReadNumberPrefix(const char* text);

}  // namespace Domain::EPSG
