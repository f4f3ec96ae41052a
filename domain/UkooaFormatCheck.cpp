#include "domain/UkooaFormatCheck.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace Domain {

namespace {

std::string_view Field(std::string_view record, int column, int width) {
    if (column < 1 || width <= 0) return {};
    const auto start = static_cast<std::size_t>(column - 1);
    if (start >= record.size()) return {};
    return record.substr(start, static_cast<std::size_t>(width));
}

char At(std::string_view record, int column) {
    if (column < 1 || static_cast<std::size_t>(column) > record.size()) return '\0';
    return record[static_cast<std::size_t>(column - 1)];
}

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

constexpr double Pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// White space as the C locale has it, whatever locale the process runs in.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The leading number of a text as the C library's atof/atol read it: blanks skipped, a sign, the
// longest numeric prefix; 0 when there is none. Independent of the process locale.
double LeadingReal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double value = 0.0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    if (first == last || *first == '+' || *first == '-') return 0.0;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) return 0.0;
    return negative ? -value : value;
}

long LeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long value = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    if (first == last || *first == '+' || *first == '-') return 0;
    std::from_chars(first, last, value);
    return negative ? -value : value;
}

// "-0" counts as 0: the minus becomes a blank.
std::string WithoutNegativeZero(std::string field, bool isZero) {
    if (isZero)
        for (char& c : field)
            if (c == '-') c = ' ';
    return field;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the field is, character for character, what printing its own value with width and
// decimals gives: blanks, an optional minus, the integer digits without a leading zero (a lone 0
// allowed), and with decimals a point and exactly that many digits. A value of at most 15 digits
// survives the trip through a double unchanged, so such a field certainly matches its print;
// anything else is left to the C library.
bool IsCanonicalPrint(std::string_view field, int width, int decimals, bool withPoint) {
    if (static_cast<int>(field.size()) != width) return false;
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    if (i < field.size() && field[i] == '-') ++i;
    const std::size_t digitsStart = i;
    while (i < field.size() && IsDigit(field[i])) ++i;
    const std::size_t integerDigits = i - digitsStart;
    if (integerDigits == 0 || (integerDigits > 1 && field[digitsStart] == '0')) return false;
    if (withPoint) {
        if (decimals <= 0 || i >= field.size() || field[i] != '.') return false;
        ++i;
        const std::size_t decimalsStart = i;
        while (i < field.size() && IsDigit(field[i])) ++i;
        if (i - decimalsStart != static_cast<std::size_t>(decimals)) return false;
    }
    return i == field.size() && integerDigits + static_cast<std::size_t>(std::max(decimals, 0)) <= 15;
}

// A field of exactly its width in digits only: what "%0<width>d" prints for its value.
bool IsZeroPaddedPrint(std::string_view field, int width) {
    if (static_cast<int>(field.size()) != width || field.empty() || field.size() > 15) return false;
    for (char c : field)
        if (!IsDigit(c)) return false;
    return true;
}

// The value of a field that IsCanonicalPrint (or, without decimals, IsZeroPaddedPrint) accepts, in
// one pass; false for any other field. Its digits, at most 15, are an exact integer, and one division
// by an exact power of ten rounds as reading the text does.
bool PrintedValue(std::string_view field, int width, int decimals, double& value) {
    if (static_cast<int>(field.size()) != width || field.empty()) return false;
    const std::size_t n = field.size();
    std::size_t i = 0;
    while (i < n && field[i] == ' ') ++i;
    const bool negative = i < n && field[i] == '-';
    if (negative) ++i;
    const std::size_t digitsStart = i;
    std::int64_t digits = 0;
    while (i < n && IsDigit(field[i])) digits = digits * 10 + (field[i++] - '0');
    std::size_t count = i - digitsStart;
    if (count == 0 || count > 15) return false;
    // A leading zero is the zero-padded print of an integer field, or no plain print at all.
    if (count > 1 && field[digitsStart] == '0' && (decimals > 0 || digitsStart != 0 || i != n)) return false;
    if (decimals > 0) {
        if (i >= n || field[i] != '.') return false;
        const std::size_t decimalsStart = ++i;
        while (i < n && IsDigit(field[i])) digits = digits * 10 + (field[i++] - '0');
        if (i - decimalsStart != static_cast<std::size_t>(decimals)) return false;
        count += i - decimalsStart;
        if (count > 15) return false;
    }
    if (i != n) return false;
    value = static_cast<double>(digits);
    if (decimals > 0) value /= Pow10[decimals];
    if (negative) value = -value;
    return true;
}

template <class T>
bool MatchesPrinted(const std::string& field, std::string_view format, T value) {
    // Only digits, '.', and the type letter reach the C format: the check's own format texts. A
    // long is printed as a long, so that a value beyond the int range is not misread.
    std::string spec(format);
    if constexpr (std::is_same_v<T, long>) spec.insert(spec.size() - 1, 1, 'l');
    for (const std::string& cformat : {"%" + spec, "%0" + spec}) {
        char buffer[128];
        const int n = std::snprintf(buffer, sizeof buffer, cformat.c_str(), value);
        if (n >= 0 && static_cast<std::size_t>(n) < sizeof buffer && field == buffer) return true;
    }
    return false;
}

bool ExponentFieldValid(std::string_view field) {
    const auto first = field.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    const auto last = field.find_last_not_of(' ');
    const std::string_view t = field.substr(first, last - first + 1);
    const auto dot = t.find('.');
    const auto e = t.find('E');
    if (dot == std::string_view::npos || e == std::string_view::npos || e < dot) return false;
    if (std::string_view("+-0123456789").find(t[0]) == std::string_view::npos) return false;
    for (std::size_t i = 1; i < dot; ++i)
        if (!IsDigit(t[i])) return false;
    for (std::size_t i = dot + 1; i < e; ++i)
        if (!IsDigit(t[i])) return false;
    if (e + 1 >= t.size()) return false;
    if (std::string_view("+-0123456789").find(t[e + 1]) == std::string_view::npos) return false;
    for (std::size_t i = e + 2; i < t.size(); ++i)
        if (!IsDigit(t[i])) return false;
    return true;
}

}  // namespace

UkooaFormatCheck::UkooaFormatCheck(bool strictCompare) : strict(strictCompare) {}

void UkooaFormatCheck::Mark(int first, int last) {
    errorFlag = true;
    const std::string mark = " [" + std::to_string(first) + "," + std::to_string(last) + "]";
    if (errorText.size() + mark.size() <= MaxErrorText) errorText += mark;
}

bool UkooaFormatCheck::IsBlank(std::string_view field) const {
    return field.find_first_not_of(' ') == std::string_view::npos;
}

void UkooaFormatCheck::CheckText(std::string_view record, int column, std::string_view expected) {
    const std::string_view field = Field(record, column, static_cast<int>(expected.size()));
    bool ok = field.size() == expected.size();
    for (std::size_t i = 0; ok && i < expected.size(); ++i)
        ok = strict ? field[i] == expected[i] : Upper(field[i]) == Upper(expected[i]);
    if (!ok) Mark(column, column + static_cast<int>(expected.size()) - 1);
}

void UkooaFormatCheck::CheckTextString(const std::string& record, const std::string& expected, int column) {
    CheckText(record, column, expected);
}

void UkooaFormatCheck::CheckChar(char c, int column, char expected) {
    const bool ok = strict ? c == expected : Upper(c) == Upper(expected);
    if (!ok) Mark(column, column);
}

void UkooaFormatCheck::CheckCharIn(char c, int column, std::string_view allowed) {
    bool ok = false;
    if (c != '\0')
        for (char a : allowed) ok = ok || (strict ? c == a : Upper(c) == Upper(a));
    if (!ok) Mark(column, column);
}

void UkooaFormatCheck::CheckFormat(std::string_view record, int column, const NumberFormat& format) {
    const int width = format.width;
    const std::string_view text = Field(record, column, width);
    const char kind = format.kind;
    // Most fields are their value's plain print without a minus, which nothing below changes.
    if (format.safe && text.find('-') == std::string_view::npos) {
        if (kind == 'd' && (IsCanonicalPrint(text, width, 0, false) || IsZeroPaddedPrint(text, width))) return;
        if (kind == 'f' && At(record, column + width - format.decimals - 1) == '.' &&
            IsCanonicalPrint(text, width, format.decimals, true))
            return;
    }
    const std::string field(text);
    bool ok = true;
    if (!format.safe) {
        ok = kind != 'd' && kind != 'f' && kind != 'e';
    } else if (kind == 'd') {
        const long v = LeadingInteger(field);
        const std::string f = WithoutNegativeZero(field, v == 0);
        ok = IsCanonicalPrint(f, width, 0, false) || IsZeroPaddedPrint(f, width) ||
             MatchesPrinted(f, format.text, LeadingInteger(f));
    } else if (kind == 'f') {
        const double x = LeadingReal(field);
        const std::string f = WithoutNegativeZero(field, x == 0.0);
        const int decimals = format.decimals;
        const int pointColumn = column + width - decimals - 1;
        ok = At(record, pointColumn) == '.' &&
             (IsCanonicalPrint(f, width, decimals, true) || MatchesPrinted(f, format.text, LeadingReal(f)));
    } else if (kind == 'e') {
        ok = ExponentFieldValid(field);
    }
    if (!ok) Mark(column, column + width - 1);
}

void UkooaFormatCheck::CheckNumber(std::string_view record, int column, const NumberFormat& format, double minimum,
                                   double maximum) {
    const int width = format.width;
    const std::string_view field = Field(record, column, width);
    // A field in its plain printed form passes the format check; only its value is left to compare.
    const char kind = format.kind;
    if ((kind == 'd' || kind == 'f') && format.safe) {
        const int decimals = kind == 'f' ? format.decimals : 0;
        double value = 0.0;
        if ((kind == 'd' || (decimals > 0 && decimals <= 15)) && PrintedValue(field, width, decimals, value)) {
            if (value < minimum || value > maximum) Mark(column, column + width - 1);
            return;
        }
    }
    const double value = LeadingReal(field);
    if (value < minimum || value > maximum) {
        Mark(column, column + width - 1);
        return;
    }
    CheckFormat(record, column, format);
}

void UkooaFormatCheck::CheckOptionalNumber(std::string_view record, int column, const NumberFormat& format,
                                           double minimum, double maximum) {
    if (IsBlank(Field(record, column, format.width))) return;
    CheckNumber(record, column, format, minimum, maximum);
}

void UkooaFormatCheck::CheckNumeric(std::string_view record, int column, int width) {
    std::string_view field = Field(record, column, width);
    const auto first = field.find_first_not_of(' ');
    bool ok = first != std::string_view::npos;
    if (ok) {
        field = field.substr(first, field.find_last_not_of(' ') - first + 1);
        int dots = 0;
        for (std::size_t i = 0; ok && i < field.size(); ++i) {
            const char c = field[i];
            if (c == '.')
                ok = ++dots <= 1;
            else if (c == '-')
                ok = i == 0;
            else
                ok = IsDigit(c);
        }
    }
    if (!ok) Mark(column, column + width - 1);
}

void UkooaFormatCheck::CheckNumericRange(std::string_view record, int column, int width, double minimum,
                                         double maximum) {
    const double value = LeadingReal(Field(record, column, width));
    if (value < minimum || value > maximum) {
        Mark(column, column + width - 1);
        return;
    }
    CheckNumeric(record, column, width);
}

void UkooaFormatCheck::CheckOptionalNumericRange(std::string_view record, int column, int width, double minimum,
                                                 double maximum) {
    if (IsBlank(Field(record, column, width))) return;
    CheckNumericRange(record, column, width, minimum, maximum);
}

void UkooaFormatCheck::CheckTime(std::string_view record, int column, std::string_view secondsFormat) {
    CheckNumber(record, column, "2d", 0, 23);
    CheckNumber(record, column + 2, "2d", 0, 59);
    if (!secondsFormat.empty() && secondsFormat.back() == 'd' && NumberFormat(secondsFormat).width > 2)
        CheckNumber(record, column + 4, "3d", 0, 599);  // tenths of seconds without a point
    else
        CheckNumber(record, column + 4, secondsFormat, 0, 59.9999999);
}

void UkooaFormatCheck::CheckLatLong(std::string_view record, int column, std::string_view hemispheres) {
    CheckNumber(record, column, "3d", 0, 180);
    CheckNumber(record, column + 3, "2d", 0, 59);
    CheckNumber(record, column + 5, "6.3f", 0, 59.999);
    CheckCharIn(At(record, column + 11), column + 11, hemispheres);
}

void UkooaFormatCheck::CheckGridCoordinate(std::string_view record, int column, char axis) {
    CheckNumeric(record, column, 11);
    CheckChar(At(record, column + 11), column + 11, axis);
}

bool UkooaFormatCheck::HasSemicolon(std::string_view text) { return text.find(';') != std::string_view::npos; }

namespace P190 {

bool IsPositionRecord(std::string_view record) {
    return !record.empty() && PositionRecordTypes.find(record[0]) != std::string_view::npos;
}

bool IsEndOfFile(std::string_view record) {
    return record.size() >= 3 && Upper(record[0]) == 'E' && Upper(record[1]) == 'O' && Upper(record[2]) == 'F';
}

}  // namespace P190

}  // namespace Domain
