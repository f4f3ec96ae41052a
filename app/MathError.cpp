/*
 * Turns invalid arguments of log and fmod into exceptions that name the error type, the function
 * and both arguments. The checked functions test their input first and pass a bad one through
 * ReportMathError to HandleMathError, which throws for each type TypeName knows. The proposed
 * result is returned only for a type without a name.
 */
#include "app/MathError.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Utils {

namespace {

// General format with 15 significant digits: fixed while the value has at most 15 integer digits
// and is at least 0.00001, else "1.5E-7"; "." whatever the locale.
std::string FormatGeneral15(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    if (v == 0.0) return "0";
    char buffer[64];
    // One leading digit and 14 decimals make 15 significant digits. The exponent is read after
    // rounding, so 999999999999999.9 becomes 1E15.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 14);
    const std::string text(buffer, result.ptr);
    const bool negative = text[0] == '-';
    const std::size_t e = text.find('e');
    std::string digits = text.substr(negative ? 1 : 0, 1) + text.substr(negative ? 3 : 2, e - (negative ? 3 : 2));
    const int exponent = std::atoi(text.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            const auto integerDigits = static_cast<std::size_t>(exponent + 1);
            if (digits.size() <= integerDigits) {
                out += digits + std::string(integerDigits - digits.size(), '0');
            } else {
                // For 1234.5 the digits are "12345" and the exponent is 3, so four digits go
                // before the point.
                out += digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
            }
        } else {
            // For 0.00015 the digits are "15" and the exponent is -4, so three zeros follow the
            // point.
            out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "E" + std::to_string(exponent);
    }
    return out;
}

const char* TypeName(int type) {
    switch (type) {
    case MATH_DOMAIN: return "DOMAIN";
    case MATH_SING: return "SING";
    case MATH_OVERFLOW: return "OVERFLOW";
    case MATH_UNDERFLOW: return "UNDERFLOW";
    case MATH_TLOSS: return "TLOSS";
    default: return nullptr;
    }
}

}  // namespace

int HandleMathError(MathErrorRecord& error) {
    const char* name = TypeName(error.Type);
    if (!name) return 0;
    // CheckedLog(-1) gives "Math error type DOMAIN: log; -1, 0". A null name becomes empty text,
    // since a null pointer must not be appended to a string.
    throw X_EMathError(std::string("Math error type ") + name + ": " + (error.Name ? error.Name : "") + "; " +
                       FormatGeneral15(error.Arg1) + ", " + FormatGeneral15(error.Arg2));
}

double ReportMathError(int type, const char* name, double arg1, double arg2, double proposed) {
    MathErrorRecord record{type, name, arg1, arg2, proposed};
    HandleMathError(record);
    return record.RetVal;
}

double CheckedLog(double x) {
    // NaN fails both comparisons and passes through std::log as NaN; -0.0 counts as zero.
    if (x < 0) return ReportMathError(MATH_DOMAIN, "log", x, 0, std::numeric_limits<double>::quiet_NaN());
    if (x == 0) return ReportMathError(MATH_SING, "log", x, 0, -std::numeric_limits<double>::infinity());
    return std::log(x);
}

double CheckedFmod(double x, double y) {
    if (y == 0 || std::isinf(x))
        return ReportMathError(MATH_DOMAIN, "fmod", x, y, std::numeric_limits<double>::quiet_NaN());
    return std::fmod(x, y);
}

}  // namespace Utils
