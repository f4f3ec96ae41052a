/*
 * Turns a text field into a 32-bit integer or a double for fields the inline readers in the header
 * pass on, such as long digit runs and exponents. Both functions skip blanks and a sign, read up
 * to the first character that does not fit, and give 0 without digits. They keep no state between
 * calls.
 */
#include "domain/SPSFields.h"

#include <charconv>

namespace Domain::SPS::Fields::Detail {

std::int32_t ReadInteger(std::string_view field) {
    bool negative = false;
    std::size_t i = SkipBlanksAndSign(field.data(), field.size(), negative);
    std::int64_t value = 0;
    for (; i < field.size() && IsDigit(field[i]); ++i) {
        value = value * 10 + (field[i] - '0');
        // Held at each digit, so the 64-bit value cannot overflow. The limit is one above the
        // positive maximum: "-2147483648" stays whole, while "2147483648" becomes 2147483647
        // below.
        if (value > 2147483648LL)
            value = 2147483648LL;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        value = 2147483647LL;
    return static_cast<std::int32_t>(value);
}

double ReadReal(std::string_view field) {
    bool negative = false;
    const std::size_t i = SkipBlanksAndSign(field.data(), field.size(), negative);
    if (i >= field.size())
        return 0.0;
    const char c = field[i];
    // A digit must come first because from_chars would also accept "inf" and "nan".
    if (!IsDigit(c) && !(c == '.' && i + 1 < field.size() && IsDigit(field[i + 1])))
        return 0.0;
    // Fixed-point fields of up to 15 significant digits are exact as an integer divided by a power
    // of ten (one correctly rounded division); anything else goes to the full conversion.
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    std::size_t j = i;
    for (; j < field.size() && IsDigit(field[j]); ++j) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(field[j] - '0');
        // Leading zeros do not count: "0012.50" gives mantissa 1250, 4 digits and 2 decimals, so
        // 1250 / 100 = 12.5.
        digits += mantissa != 0;
    }
    if (j < field.size() && field[j] == '.')
        for (++j; j < field.size() && IsDigit(field[j]); ++j, ++decimals) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(field[j] - '0');
            digits += mantissa != 0;
        }
    const bool exponent = j < field.size() && (field[j] == 'e' || field[j] == 'E');
    double value = 0.0;
    if (!exponent && digits <= 15 && decimals <= 22) {
        value = static_cast<double>(mantissa) / powers[decimals];
    } else {
        const auto result = std::from_chars(field.data() + i, field.data() + field.size(), value);
        if (result.ec != std::errc())
            return 0.0;
    }
    return negative ? -value : value;
}

}  // namespace Domain::SPS::Fields::Detail
