#pragma once
// Cutting and converting fixed-column fields of SPS records. Columns are 1-based; a field past the
// end of the record is empty, and a one-character field past the end is a blank. Numbers are read
// without the process locale.
#include <charconv>
#include <cstdint>
#include <string_view>

namespace Domain::SPS::Fields {

inline std::string_view Cut(std::string_view record, int column, int width) {
    const std::size_t start = static_cast<std::size_t>(column - 1);
    if (column < 1 || width <= 0 || start >= record.size())
        return {};
    return record.substr(start, static_cast<std::size_t>(width));
}

inline char At(std::string_view record, int column) {
    const std::size_t i = static_cast<std::size_t>(column - 1);
    return column >= 1 && i < record.size() ? record[i] : ' ';
}

inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Leading white space, a sign, digits up to the first other character; 0 without digits. Values
// beyond 32 bits are held at the limit.
inline std::int32_t ToInteger(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && IsSpace(field[i]))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+'))
        negative = field[i++] == '-';
    std::int64_t value = 0;
    for (; i < field.size() && IsDigit(field[i]); ++i) {
        value = value * 10 + (field[i] - '0');
        if (value > 2147483648LL)
            value = 2147483648LL;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        value = 2147483647LL;
    return static_cast<std::int32_t>(value);
}

// Leading white space, a sign, digits with a decimal point and an exponent, up to the first
// character that does not fit; 0 without a number. Texts such as "INF" or "NAN" are no numbers.
inline double ToReal(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && IsSpace(field[i]))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+'))
        negative = field[i++] == '-';
    if (i >= field.size())
        return 0.0;
    const char c = field[i];
    if (!IsDigit(c) && !(c == '.' && i + 1 < field.size() && IsDigit(field[i + 1])))
        return 0.0;
    // Fixed-point fields of up to 15 digits are exact as an integer divided by a power of ten (one
    // correctly rounded division); anything else goes to the full conversion.
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    std::size_t j = i;
    for (; j < field.size() && IsDigit(field[j]); ++j) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(field[j] - '0');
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

inline std::int32_t Integer(std::string_view record, int column, int width) {
    return ToInteger(Cut(record, column, width));
}
inline double Real(std::string_view record, int column, int width) { return ToReal(Cut(record, column, width)); }

// Position in "0-9A-Za-z"; 0 for any other character.
inline std::int32_t IndexOfChar(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 36;
    return 0;
}

}  // namespace Domain::SPS::Fields
