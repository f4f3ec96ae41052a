#pragma once
// Small text, number and calendar helpers shared by the INI store and the file utilities. They follow
// the rules of the string and date utilities and are meant to give way to those once they exist.
#include <cstdint>
#include <string>
#include <string_view>

namespace Utils::FileText {

// Without the characters of codes 0 to 32 at either end.
std::string Trim(std::string_view text);
std::string LowerAscii(std::string_view text);
bool EqualNoCase(std::string_view a, std::string_view b);

// Integer text: blanks before, a sign, decimal digits or hexadecimal after "$", "x" or "0x"; false when
// the text is not one 32-bit integer.
bool ParseInt(std::string_view text, std::int32_t& value);
// Real text with "." whatever the locale; exponent, "NAN" and "INF" accepted; false otherwise.
bool ParseDouble(std::string_view text, double& value);
// Fixed decimals with "." (no locale), halves rounded away from zero.
std::string FormatFixed(double value, int decimals);

// Calendar fields of a day-based date-time (days since 1899-12-30, fraction = time of day).
struct DateTimeFields {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};
bool DecodeDateTime(double value, DateTimeFields& fields);
bool EncodeDateTime(const DateTimeFields& fields, double& value);
// Seconds since the epoch as a local day-based date-time.
double LocalDateTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);

}  // namespace Utils::FileText
