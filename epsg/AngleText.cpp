/*
 * Turns decimal degrees into degree, minute and second texts and back. The formatters split the
 * magnitude into whole parts, round, carry, and hand the signed value along so that the printers
 * can choose the letter or sign. The parsers cut the text into fields at blanks and degree, minute
 * and second marks, then add up the fields with their divisors. Texts with the hemisphere in front
 * reuse the trailing forms, with the letter moved before parsing or after printing.
 */
#include "epsg/AngleText.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "epsg/projections/EPSGNumbers.h"

namespace Domain::EPSG {
namespace {

// Zero counts as north or east, since only values below 0 are negative here.
char Hemisphere(double value, int kind) {
    const bool negative = value < 0;
    if (kind == 1) return negative ? 'S' : 'N';
    return negative ? 'W' : 'E';
}

// Only a longitude is brought down: 190 becomes -170 and so prints as W, while exactly 180 stays
// and prints as E.
double LongitudeRange(double value, int kind) {
    return (kind == 2 && value > 180) ? value - 360 : value;
}

// The hemisphere letter, at the end of the formatted text, moves to the front.
std::string HemisphereFirst(const std::string& text) {
    if (text.empty()) return text;
    // "51 30 00.000000 N" becomes "N 51 30 00.000000 "; the blank that stood before the letter is
    // now last and is trimmed below.
    std::string moved = std::string(1, text.back()) + " " + text.substr(0, text.size() - 1);
    const std::size_t b = moved.find_first_not_of(' ');
    const std::size_t e = moved.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : moved.substr(b, e - b + 1);
}

std::vector<std::string> Fields(const std::string& text) {
    std::string cleaned;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The degree sign is two bytes in UTF-8, C2 B0, and both must go; the branch below takes
        // the single byte B0 of Latin-1 texts.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xB0) {
            cleaned += ' ';
            ++i;
        } else if (c == 0xB0 || c == '\'' || c == '"') {
            cleaned += ' ';
        } else {
            cleaned += static_cast<char>(c);
        }
    }
    // Control characters such as tabs and line ends are trimmed at the two ends along with blanks.
    auto trimmed = [](unsigned char c) { return c <= ' '; };
    std::size_t b = 0, e = cleaned.size();
    while (b < e && trimmed(static_cast<unsigned char>(cleaned[b]))) ++b;
    while (e > b && trimmed(static_cast<unsigned char>(cleaned[e - 1]))) --e;
    // Inside the text only the blank separates fields.
    std::vector<std::string> fields;
    std::size_t pos = b;
    while (pos < e) {
        std::size_t end = cleaned.find(' ', pos);
        if (end == std::string::npos || end > e) end = e;
        fields.push_back(cleaned.substr(pos, end - pos));
        pos = end;
        while (pos < e && cleaned[pos] == ' ') ++pos;
    }
    return fields;
}

double Number(const std::string& field) {
    return ReadNumberPrefix(field.c_str());
}

bool IsLetter(const std::string& field) {
    const char c = field.empty() ? '\0' : field[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Only S and W, in either case, negate; another letter leaves the magnitude positive.
double ApplyHemisphere(double magnitude, const std::string& field) {
    const char c = field.empty() ? '\0' : field[0];
    return (c == 'S' || c == 's' || c == 'W' || c == 'w') ? -magnitude : magnitude;
}

// Degrees, then up to number_fields - 1 further numbers (minutes, seconds), then the hemisphere.
// A letter where a number may stand is taken as the hemisphere, so "51 30 S" keeps its south.
double ParseHemisphereForm(const std::string& text, std::size_t number_fields) {
    const std::vector<std::string> fields = Fields(text);
    if (fields.empty()) return 0.0;
    double value = std::fabs(Number(fields[0]));
    // Without a hemisphere letter the sign of the degrees holds ("-2 30" is south or west).
    const bool negative = !fields[0].empty() && fields[0][0] == '-';
    double divisor = 1.0;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        // The letter rules over a minus before the degrees, as value is already a magnitude: "-51
        // N" reads 51.
        if (i >= number_fields || IsLetter(fields[i])) return ApplyHemisphere(value, fields[i]);
        // The divisor grows to 60 for minutes and 3600 for seconds: "51 30 36 S" adds 0.5 and 0.01
        // to 51 and returns -51.51.
        divisor *= 60.0;
        value += Number(fields[i]) / divisor;
    }
    return negative ? -value : value;
}

// The first character moves whatever it is, so the text has to begin with its hemisphere letter.
// "N 51 30" becomes " 51 30 N", and Fields drops the blank in front.
std::string MoveLeadingLetter(const std::string& text) {
    if (text.empty()) return text;
    return text.substr(1) + " " + text[0];
}

}  // namespace

// Takes off a single turn, so the result lies within 360 only for input within 720; 360 itself
// becomes 0.
void WrapDeg(double& degrees) {
    if (degrees >= 360)
        degrees -= 360;
    else if (degrees <= -360)
        degrees += 360;
}

// Seconds go first because their carry can fill the minutes: 9 59 60 becomes 9 60 0 and then 10 0
// 0. Each unit carries once, which is enough for values just rounded up to 60.
void CarryDegMinSec(double& degrees, double& minutes, double& seconds) {
    if (seconds >= 60) {
        seconds -= 60;
        minutes += 1;
    }
    CarryDegMin(degrees, minutes);
}

void CarryDegMin(double& degrees, double& minutes) {
    if (minutes >= 60) {
        minutes -= 60;
        degrees += 1;
    }
    WrapDeg(degrees);
}

// Degrees, minutes and seconds are magnitudes; value serves only for the sign. In the signed form
// 0 degrees times -1 is negative zero, which prints as "-00", so the sign of -0.5 is not lost.
std::string PrintDegMinSec(double degrees, double minutes, double seconds, double value, int kind) {
    char buf[128];
    if (kind == 1)
        std::snprintf(buf, sizeof buf, "%02.0f %02.0f %09.6f %c", degrees, minutes, seconds, Hemisphere(value, kind));
    else if (kind == 2)
        std::snprintf(buf, sizeof buf, "%03.0f %02.0f %09.6f %c", degrees, minutes, seconds, Hemisphere(value, kind));
    else
        std::snprintf(buf, sizeof buf, "%03.0f %02.0f %09.6f", degrees * (value < 0 ? -1.0 : 1.0), minutes, seconds);
    return buf;
}

std::string PrintDegMin(double degrees, double minutes, double value, int kind) {
    char buf[128];
    if (kind == 1)
        std::snprintf(buf, sizeof buf, "%02.0f %09.6f %c", degrees, minutes, Hemisphere(value, kind));
    else if (kind == 2)
        std::snprintf(buf, sizeof buf, "%03.0f %09.6f %c", degrees, minutes, Hemisphere(value, kind));
    else
        std::snprintf(buf, sizeof buf, "%03.0f %09.6f", degrees * (value < 0 ? -1.0 : 1.0), minutes);
    return buf;
}

// The widths count the point and eight decimals, leaving two digits for a latitude and three for a
// longitude. The signed form has one place more for the minus: -5.5 gives "-005.50000000".
std::string PrintDeg(double degrees, double value, int kind) {
    char buf[128];
    if (kind == 1)
        std::snprintf(buf, sizeof buf, "%011.8f %c", degrees, Hemisphere(value, kind));
    else if (kind == 2)
        std::snprintf(buf, sizeof buf, "%012.8f %c", degrees, Hemisphere(value, kind));
    else
        std::snprintf(buf, sizeof buf, "%013.8f", degrees * (value < 0 ? -1.0 : 1.0));
    return buf;
}

std::string FormatDegMinSec(double value, int kind) {
    const double v = LongitudeRange(value, kind);
    const double a = std::fabs(v);
    double d = std::trunc(a);
    // Rounding removes the binary noise of the subtraction: 10.1 - 10 comes out just below 0.1 and
    // would truncate to 5 minutes instead of 6.
    const double f = RoundTo(a - d, 9);
    double m = std::trunc(f * 60);
    double s = RoundTo(RoundTo(f * 60 - m, 7) * 60, 7);
    // For 9.9999999999 the fraction rounds to 1, giving 60 minutes and 0 seconds; the carry turns
    // this into 10 00 00.
    CarryDegMinSec(d, m, s);
    // The letter must come from v, not value, since the range step may have changed the sign.
    return PrintDegMinSec(d, m, s, v, kind);
}

std::string FormatSignedDegMinSec(double value) {
    return FormatDegMinSec(value, 0);
}

std::string FormatDegMin(double value, int kind) {
    const double v = LongitudeRange(value, kind);
    const double a = std::fabs(v);
    double d = std::trunc(a);
    const double f = RoundTo(a - d, 9);
    // Rounded on to the printed six decimals before the carry: 59.9999999 would print as "60.000000".
    double m = RoundTo(RoundTo(f * 60, 7), 6);
    CarryDegMin(d, m);
    return PrintDegMin(d, m, v, kind);
}

std::string FormatSignedDegMin(double value) {
    return FormatDegMin(value, 0);
}

std::string FormatDegHemisphere(double value, int kind) {
    const double v = LongitudeRange(value, kind);
    double d = RoundTo(std::fabs(v), 7);
    // Has to follow the rounding, which can itself reach a full turn: 359.99999999 with kind 0
    // rounds to 360 and prints as 0.
    WrapDeg(d);
    return PrintDeg(d, v, kind);
}

std::string FormatHemisphereDegMinSec(double value, int kind) {
    return HemisphereFirst(FormatDegMinSec(value, kind));
}

std::string FormatHemisphereDegMin(double value, int kind) {
    return HemisphereFirst(FormatDegMin(value, kind));
}

std::string FormatHemisphereDeg(double value, int kind) {
    return HemisphereFirst(FormatDegHemisphere(value, kind));
}

double ParseSignedDegMinSec(const std::string& text) {
    const std::vector<std::string> fields = Fields(text);
    if (fields.empty()) return 0.0;
    double value = Number(fields[0]);
    // The sign of the degrees (also of "-0") rules the minutes and seconds.
    const bool negative = std::signbit(value);
    if (fields.size() > 1) value += (negative ? -1.0 : 1.0) * Number(fields[1]) / 60.0;
    // The sign is taken from the running sum, which keeps negative zero: "-0 0 36" gives -0.01.
    // Fields after the third are not read.
    if (fields.size() > 2) value += (std::signbit(value) ? -1.0 : 1.0) * Number(fields[2]) / 3600.0;
    return value;
}

// A third field, if present, still counts as seconds.
double ParseSignedDegMin(const std::string& text) {
    return ParseSignedDegMinSec(text);
}

double ParseDegMinSecHemisphere(const std::string& text) {
    return ParseHemisphereForm(text, 3);
}

double ParseDegMinHemisphere(const std::string& text) {
    return ParseHemisphereForm(text, 2);
}

double ParseDegHemisphere(const std::string& text) {
    return ParseHemisphereForm(text, 1);
}

double ParseHemisphereDegMinSec(const std::string& text) {
    return ParseDegMinSecHemisphere(MoveLeadingLetter(text));
}

double ParseHemisphereDegMin(const std::string& text) {
    return ParseDegMinHemisphere(MoveLeadingLetter(text));
}

double ParseHemisphereDeg(const std::string& text) {
    return ParseDegHemisphere(MoveLeadingLetter(text));
}

}  // namespace Domain::EPSG
