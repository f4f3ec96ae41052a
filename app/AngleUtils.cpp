#include "app/AngleUtils.h"

#include "app/Definitions.h"
#include "app/StringUtils.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Utils {

namespace {

constexpr double TWO_PI = 2 * PI;

// The leading integer of a field, as atol reads it.
long LeadingInteger(const char* s) { return std::strtol(s, nullptr, 10); }

// The leading real of a field, as atof reads it but always with ".".
double LeadingReal(const char* s) {
    while (IsCWhite(*s)) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    if (!((*s >= '0' && *s <= '9') || *s == '.')) return 0.0;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(s, s + std::strlen(s), value);
    if (ec != std::errc()) return 0.0;
    return negative ? -value : value;
}

// The text's 8-bit form, one byte per character, so that a degree sign takes one column as it does
// in the survey files. Characters beyond Latin-1 become "?"; a text that is not UTF-8 is taken as
// it stands.
std::string EightBitForm(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t length = c >= 0xF8 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > text.size()) return text;
        std::uint32_t code = c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return text;
            code = (code << 6) | (next & 0x3F);
        }
        out += code <= 0xFF ? static_cast<char>(code) : '?';
        i += length;
    }
    return out;
}

}  // namespace

double DMSIntToDegrees(int degrees, int minutes, double seconds, char hemisphere) {
    return DMSToDegrees(degrees, minutes, seconds, hemisphere);
}

double DMSToDegrees(double degrees, double minutes, double seconds, char hemisphere) {
    const double value = degrees + minutes / 60.0 + seconds / 3600.0;
    const char h = static_cast<char>(std::toupper(static_cast<unsigned char>(hemisphere)));
    return h == 'S' || h == 'W' ? -value : value;
}

double ParseDMSText(const char* text) {
    if (!text) return 0.0;
    char field[8];
    SubStrAnsi(text, 1, 3, field, sizeof field);
    const long degrees = LeadingInteger(field);
    SubStrAnsi(text, 6, 2, field, sizeof field);
    const long minutes = LeadingInteger(field);
    SubStrAnsi(text, 10, 7, field, sizeof field);
    const double seconds = LeadingReal(field);
    const char hemisphere = strnlen(text, 17) >= 17 ? text[16] : ' ';
    return DMSIntToDegrees(static_cast<int>(degrees), static_cast<int>(minutes), seconds, hemisphere);
}

double ParseDMSTextToDegrees(const std::string& text) { return ParseDMSText(EightBitForm(text).c_str()); }

double ParseDMSTextToRadians(const std::string& text) { return ParseDMSTextToDegrees(text) * DEG_TO_RAD; }

double NormalizeAngle(double angle) {
    // fmod is exact, so angles one turn out come back exactly as one step of 2π would give them.
    double r = std::fmod(angle, TWO_PI);
    if (r < 0) r += TWO_PI;
    if (r >= TWO_PI) r -= TWO_PI;
    return r;
}

void NormalizeAngleSigned(double& angle) {
    // Far-out (or infinite) angles would take the loops below forever.
    if (std::fabs(angle) > 64 * PI) angle = std::fmod(angle, TWO_PI);
    while (angle < -PI) angle += TWO_PI;
    while (angle > PI) angle -= TWO_PI;
}

double AngleDifference(double a, double b) {
    double d = std::fmod(std::fabs(a - b), TWO_PI);
    if (d > PI) d = TWO_PI - d;
    return d;
}

bool AngleIsBetween(double angle, double from, double to) {
    NormalizeAngleSigned(angle);
    NormalizeAngleSigned(from);
    NormalizeAngleSigned(to);
    if (from > angle) {
        from -= TWO_PI;
        to -= TWO_PI;
    }
    if (to < from) to += TWO_PI;
    return angle > from && angle < to;
}

bool AngleIsClockwiseOf(double a, double b) {
    double d = std::fmod(a - b, TWO_PI);
    if (d < -PI)
        d += TWO_PI;
    else if (d > PI)
        d -= TWO_PI;
    return d > 0;
}

bool AngleIsAnticlockwiseOf(double a, double b) { return !AngleIsClockwiseOf(a, b) && a != b; }

}  // namespace Utils
