/*
 * Converts reals to text and back, keeping no state between calls. FormatGeneralReal is the base:
 * FormatFixed falls back on it, and CountDecimals measures its text once RoundTo has cut the
 * noise. Of the two readers, TextToDouble refuses text that is not a number throughout, while
 * ReadNumberPrefix takes what the start offers.
 */
#include "epsg/projections/EPSGNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Domain::EPSG {

std::string FormatGeneralReal(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Catches negative zero too, which would otherwise come out as "-0".
    if (value == 0.0) return "0";
    char buf[64];
    // Digits and exponent at 15 significant digits, laid out by hand for the exponent limits wanted.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    std::string text = buf;
    const bool negative = text[0] == '-';
    if (negative) text.erase(0, 1);
    const std::size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    // Skips index 1 whatever it holds, because snprintf puts the locale's separator there; 1.5e-7
    // leaves digits "15" and exponent -7.
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    if (exponent < -5 || exponent >= 15) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        // For 0.00012 the exponent is -4 and the digits are "12", so three zeros go between point
        // and digits.
        out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out = digits + std::string(whole - digits.size(), '0');
        } else {
            out = digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return negative ? "-" + out : out;
}

std::string FormatFixed(double value, int decimals) {
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // The largest doubles have 309 digits before the point, so a high decimals count can overrun
    // the buffer.
    if (result.ec != std::errc()) return FormatGeneralReal(value);
    return std::string(buf, result.ptr);
}

double RoundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double x = value * scale;
    const double low = std::floor(x);
    // -2.5 at 0 decimals has floor -3 and a remainder of exactly 0.5, so ceil gives -2.
    return (x - low < 0.5 ? low : std::ceil(x)) / scale;
}

int CountDecimals(double value) {
    const std::string text = FormatGeneralReal(RoundTo(value, 12));
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return 0;
    const std::size_t exp = text.find('E');
    return static_cast<int>((exp == std::string::npos ? text.size() : exp) - point - 1);
}

double TextToDouble(const std::string& text, double fallback) {
    std::size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return fallback;
    const std::size_t e = text.find_last_not_of(" \t\r\n") + 1;
    // from_chars accepts a leading minus but no plus.
    if (text[b] == '+') ++b;
    double value = 0;
    const auto result = std::from_chars(text.data() + b, text.data() + e, value);
    // The end pointer check turns "12m" into the fallback instead of 12.
    if (result.ec != std::errc() || result.ptr != text.data() + e) return fallback;
    return value;
}

// Text must be null-terminated, since strlen bounds the parse; "12.5 m" gives 12.5.
double ReadNumberPrefix(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    if (*text == '+' || *text == '-') return 0.0;  // from_chars would take a second sign
    double value = 0;
    const auto result = std::from_chars(text, text + std::strlen(text), value, std::chars_format::general);
    if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) return 0.0;
    return negative ? -value : value;
}

}  // namespace Domain::EPSG
