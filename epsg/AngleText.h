#pragma once
// Texts of the degree-minute-second angle units. Values are decimal degrees. The angle kind is 1 for
// a latitude (N/S, two-digit degrees), 2 for a longitude (E/W, three-digit degrees, values above 180
// brought down by 360), anything else for a signed angle without hemisphere.
#include <string>

namespace Domain::EPSG {

// The carries of the formatters: 60 seconds to a minute, 60 minutes to a degree, then 360 degrees.
void CarryDegMinSec(double& degrees, double& minutes, double& seconds);
void CarryDegMin(double& degrees, double& minutes);
void WrapDeg(double& degrees);
// Print whole parts (degrees, minutes) and the remainder; value gives the hemisphere or sign.
std::string PrintDegMinSec(double degrees, double minutes, double seconds, double value, int kind);
std::string PrintDegMin(double degrees, double minutes, double value, int kind);
std::string PrintDeg(double degrees, double value, int kind);

std::string FormatDegMinSec(double value, int kind);
std::string FormatSignedDegMinSec(double value);
std::string FormatDegMin(double value, int kind);
std::string FormatSignedDegMin(double value);
std::string FormatDegHemisphere(double value, int kind);
std::string FormatHemisphereDegMinSec(double value, int kind);
std::string FormatHemisphereDegMin(double value, int kind);
std::string FormatHemisphereDeg(double value, int kind);

// Parsers accept degree signs, apostrophes and double quotes as blanks; a text without a number reads 0.
double ParseDegMinSecHemisphere(const std::string& text);
double ParseSignedDegMinSec(const std::string& text);
double ParseSignedDegMin(const std::string& text);
double ParseDegMinHemisphere(const std::string& text);
double ParseDegHemisphere(const std::string& text);
double ParseHemisphereDegMinSec(const std::string& text);
double ParseHemisphereDegMin(const std::string& text);
double ParseHemisphereDeg(const std::string& text);

}  // namespace Domain::EPSG
