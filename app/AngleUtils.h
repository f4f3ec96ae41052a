#pragma once
// Degrees, minutes and seconds, and comparisons of directions. Angles are radians except the
// degree values of the DMS functions; clockwise is the direction of increasing angle.
#include <string>

namespace Utils {

// d + m/60 + s/3600, negated as a whole for hemisphere 'S' or 'W' (either case); the signs of the
// parts themselves are not looked at.
double DMSIntToDegrees(int degrees, int minutes, double seconds, char hemisphere);
double DMSToDegrees(double degrees, double minutes, double seconds, char hemisphere);
// Fixed columns "DDD  MM  SS.SSSSH": degrees in 1-3, minutes in 6-7, seconds in 10-16, hemisphere
// in 17; a field that is missing or unreadable reads 0, a text shorter than 17 is north or east.
double ParseDMSText(const char* text);
double ParseDMSTextToDegrees(const std::string& text);
double ParseDMSTextToRadians(const std::string& text);

// Into [0, 2π).
double NormalizeAngle(double angle);
// Into [−π, π]; −π and π both stay as they are.
void NormalizeAngleSigned(double& angle);
// The angle between two directions, in [0, π].
double AngleDifference(double a, double b);
// Strictly between from and to, going clockwise from from.
bool AngleIsBetween(double angle, double from, double to);
// a lies more than 0 and up to half a turn clockwise of b.
bool AngleIsClockwiseOf(double a, double b);
bool AngleIsAnticlockwiseOf(double a, double b);

}  // namespace Utils
