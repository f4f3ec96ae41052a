/*
 * Turns text into numbers and back, and calendar fields into day-based date-times and back, with
 * results that don't depend on the locale. The parsers check the whole text by hand and write
 * their output only on success. The date functions meet in a count of days: DaysFromCivil and
 * CivilFromDays count from 1970-01-01, and kDayZero moves that count to the 1899-12-30 base.
 * LocalDateTimeFromUnix goes through EncodeDateTime, so it keeps the same field limits.
 */
#include "app/FileTextHelpers.h"

#include <charconv>
#include <cmath>
#include <ctime>

namespace Utils::FileText {

namespace {

// Only A to Z change. Bytes from 128 up pass through, so UTF-8 text keeps its length and its other
// letters.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    const char l = Lower(c);
    if (l >= 'a' && l <= 'f') return l - 'a' + 10;
    return -1;
}

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // January and February count as the last months of the year before, which puts the leap day at
    // the very end of the counted year.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to get the floor: -1
    // gives era -1 and year 399 within it.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // March is month 0 here, and (153 * month + 2) / 5 gives the days before it: 31 for April, 61
    // for May.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same 400-year eras of 146097 days and years that start in
// March.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections take out the leap days before dividing by 365. Day 1460, the leap day
    // closing the first four years, gives 1459 / 365 = 3 and so stays in year 3.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// 1899-12-30, day 0 of the day-based date-times.
const std::int64_t kDayZero = DaysFromCivil(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

// The month must be 1 to 12, as it indexes the table. EncodeDateTime tests the month before it
// calls this.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

}  // namespace

// Codes are compared as unsigned, or bytes from 128 up would count as negative where char is
// signed and be cut off. Text of blanks alone gives an empty string.
std::string Trim(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
    return std::string(text.substr(first, last - first));
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Lower(c);
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool ParseInt(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) return false;
    bool negative = false;
    // Either sign is stepped over, but only '-' sets the flag.
    if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
    const std::string_view rest = text.substr(i);
    std::size_t hexStart = 0;
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) hexStart = 1;
    else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) hexStart = 2;
    if (hexStart > 0) {
        if (rest.size() == hexStart) return false;
        std::uint32_t bits = 0;
        for (std::size_t k = hexStart; k < rest.size(); ++k) {
            const int digit = HexDigit(rest[k]);
            // Tested before the shift: once the top four bits are in use, another digit would push
            // them out. "$FFFFFFFF" passes, a ninth significant digit fails, and leading zeros
            // cost nothing.
            if (digit < 0 || bits > 0x0FFFFFFFu) return false;
            bits = (bits << 4) | static_cast<std::uint32_t>(digit);
        }
        // Hexadecimal text is a bit pattern, so "$FFFFFFFF" reads as -1, while decimal text beyond
        // 2147483647 is refused.
        const auto v = static_cast<std::int32_t>(bits);
        // Negated as unsigned, because negating the lowest 32-bit integer as signed would
        // overflow.
        value = negative ? static_cast<std::int32_t>(0u - bits) : v;
        return true;
    }
    if (rest.empty()) return false;
    std::int64_t magnitude = 0;
    for (const char c : rest) {
        if (!IsDigit(c)) return false;
        magnitude = magnitude * 10 + (c - '0');
        // Checking after each digit keeps long texts from overflowing the 64-bit sum. 2147483648
        // is let through here because it is valid after a minus sign; the test after the loop
        // refuses it without one.
        if (magnitude > 2147483648LL) return false;
    }
    if (!negative && magnitude > 2147483647LL) return false;
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

// The form is checked first and the conversion left to from_chars. Blanks may also follow a number
// here, which ParseInt refuses.
bool ParseDouble(std::string_view text, double& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::string_view body = text.substr(i);
    std::size_t k = 0;
    bool negative = false;
    // The sign is taken off here because from_chars does not accept a leading '+'.
    if (k < body.size() && (body[k] == '+' || body[k] == '-')) negative = body[k++] == '-';
    const std::size_t numberStart = k;
    std::size_t digits = 0;
    while (k < body.size() && IsDigit(body[k])) ++k, ++digits;
    if (k < body.size() && body[k] == '.') {
        ++k;
        while (k < body.size() && IsDigit(body[k])) ++k, ++digits;
    }
    // Digits on either side of the point are enough, so "5." and ".5" pass and "." alone fails.
    bool valid = digits > 0;
    if (valid && k < body.size() && (body[k] == 'e' || body[k] == 'E')) {
        ++k;
        if (k < body.size() && (body[k] == '+' || body[k] == '-')) ++k;
        std::size_t expDigits = 0;
        while (k < body.size() && IsDigit(body[k])) ++k, ++expDigits;
        valid = expDigits > 0;
    }
    const std::size_t numberEnd = k;
    while (k < body.size() && body[k] == ' ') ++k;
    if (valid && k == body.size()) {
        double v = 0.0;
        const char* first = body.data() + numberStart;
        const auto [ptr, ec] = std::from_chars(first, body.data() + numberEnd, v, std::chars_format::general);
        // A number outside the range of a double, such as "1e999", sets ec and is refused rather
        // than turned into infinity.
        if (ec == std::errc() && ptr == body.data() + numberEnd) {
            value = negative ? -v : v;
            return true;
        }
        return false;
    }
    // The words must match the whole remaining text, so a blank after "nan" or a sign before it
    // makes the parse fail.
    const std::string word = LowerAscii(body);
    if (word == "nan") value = std::nan("");
    else if (word == "inf" || word == "+inf") value = HUGE_VAL;
    else if (word == "-inf") value = -HUGE_VAL;
    else return false;
    return true;
}

std::string FormatFixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Rounded half away from zero on 18 significant digits, as the number texts have always been.
    char buffer[64];
    // One digit before the point and 17 after give the 18 digits on which the rounding below
    // works, as text.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 17);
    if (ec != std::errc()) return std::string();
    const std::string text(buffer, end);
    const bool negative = text[0] == '-';
    const std::size_t mantissa = negative ? 1 : 0;
    const std::size_t e = text.find('e');
    std::string digits = text.substr(mantissa, 1) + text.substr(mantissa + 2, e - mantissa - 2);
    // The exponent plus one is the number of digits before the point: 1234.5 is 1.2345e+03, which
    // gives 4.
    int intDigits = std::stoi(text.substr(e + 1)) + 1;
    if (intDigits < 1) {
        // Values below 1 get leading zeros so that one digit stands before the point. 0.05 has
        // intDigits -1, gets two zeros and reads as 0 followed by 05.
        digits.insert(0, static_cast<std::size_t>(1 - intDigits), '0');
        intDigits = 1;
    }
    std::size_t keep = static_cast<std::size_t>(intDigits + decimals);
    // The digit after the last one kept must exist, as it decides the rounding; many decimals can
    // ask for more than 18 digits.
    if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        // A carry turns trailing nines into zeros. 9.99 with one decimal keeps "99", which becomes
        // "00", gains a leading 1 and a whole digit, and ends as 10.0.
        std::size_t i = keep;
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(0, 1, '1');
            ++intDigits;
        } else {
            ++digits[i - 1];
        }
    }
    std::string whole = digits.substr(0, static_cast<std::size_t>(intDigits));
    const std::size_t nonZero = whole.find_first_not_of('0');
    whole = nonZero == std::string::npos ? std::string("0") : whole.substr(nonZero);
    std::string out = whole;
    if (decimals > 0) out += "." + digits.substr(static_cast<std::size_t>(intDigits));
    // A negative value that rounds to zero shows no sign.
    if (negative && out.find_first_not_of("0.") != std::string::npos) out.insert(0, 1, '-');
    return out;
}

bool DecodeDateTime(double value, DateTimeFields& f) {
    // The limit keeps the conversion to an integer in range; the exact limit of years 1 to 9999 is
    // tested once the date is known. The fields are meaningful only when the result is true.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return false;
    std::int64_t days = static_cast<std::int64_t>(std::trunc(value));
    // The fraction is taken without its sign, so -1.25 is 06:00 on day -1, the form EncodeDateTime
    // writes.
    auto ms = static_cast<std::int64_t>(std::llround(std::fabs(value - static_cast<double>(days)) * kMsPerDay));
    // Rounding to milliseconds can fill the whole day: 1.9999999999 gives 86400000, which becomes
    // midnight of day 2.
    if (ms >= static_cast<std::int64_t>(kMsPerDay)) {
        ms = 0;
        days += value < 0 ? -1 : 1;
    }
    CivilFromDays(days + kDayZero, f.Year, f.Month, f.Day);
    if (f.Year < 1 || f.Year > 9999) return false;
    f.Hour = static_cast<int>(ms / 3600000);
    f.Minute = static_cast<int>(ms / 60000 % 60);
    f.Second = static_cast<int>(ms / 1000 % 60);
    f.Millisecond = static_cast<int>(ms % 1000);
    return true;
}

bool EncodeDateTime(const DateTimeFields& f, double& value) {
    // The month is tested before DaysInMonth uses it as an index. On failure value is left as it
    // was.
    if (f.Year < 1 || f.Year > 9999 || f.Month < 1 || f.Month > 12 || f.Day < 1 ||
        f.Day > DaysInMonth(f.Year, f.Month) || f.Hour < 0 || f.Hour > 23 || f.Minute < 0 || f.Minute > 59 ||
        f.Second < 0 || f.Second > 59 || f.Millisecond < 0 || f.Millisecond > 999)
        return false;
    const auto days = static_cast<double>(DaysFromCivil(f.Year, f.Month, f.Day) - kDayZero);
    const double time = ((f.Hour * 60.0 + f.Minute) * 60.0 + f.Second + f.Millisecond / 1000.0) / 86400.0;
    // Before day 0 the time of day still counts forward from midnight.
    value = days < 0 ? days - time : days + time;
    return true;
}

double LocalDateTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // localtime_r fills the caller's own struct, so threads don't share a result. A failed
    // conversion gives 0.0, as does a year that EncodeDateTime refuses.
    if (!localtime_r(&t, &local)) return 0.0;
    DateTimeFields f;
    f.Year = local.tm_year + 1900;
    f.Month = local.tm_mon + 1;
    f.Day = local.tm_mday;
    f.Hour = local.tm_hour;
    f.Minute = local.tm_min;
    // A leap second arrives as 60, which EncodeDateTime would refuse, so it is held at 59.
    f.Second = local.tm_sec > 59 ? 59 : local.tm_sec;
    f.Millisecond = static_cast<int>(nanoseconds / 1000000);
    double value = 0.0;
    return EncodeDateTime(f, value) ? value : 0.0;
}

}  // namespace Utils::FileText
