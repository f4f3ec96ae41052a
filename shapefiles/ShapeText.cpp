/*
 * Converts between numbers and text with from_chars and to_chars, which ignore the locale, and
 * adjusts letter case and file extensions. The parser adds what from_chars leaves out: leading
 * blanks, a plus sign, and telling overflow from underflow. FormatGeneralReal takes its digits
 * from a scientific rendering and lays them out itself, while the other two formatters pass on
 * what to_chars gives. The functions share no state.
 */
#include "shapefiles/ShapeText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace App::Shapefiles {

double ParseLeadingReal(std::string_view text, bool* found, bool* finite)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    // from_chars does not accept a leading plus.
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // An out-of-range number still counts as found, although the value returned for it is 0.
    const bool ok = ec == std::errc() || ec == std::errc::result_out_of_range;
    if (found)
        *found = ok && end != text.data() + i;
    if (finite) {
        // Out of range is an overflow unless a negative exponent made it an underflow to zero.
        const std::string_view number = text.substr(i, static_cast<size_t>(end - (text.data() + i)));
        const size_t e = number.find_first_of("eE");
        // "1e-400" is finite and becomes 0, while "1e400" is reported as not finite.
        const bool underflow = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        *finite = ec == std::errc() ? std::isfinite(value) : !(ec == std::errc::result_out_of_range && !underflow);
    }
    // "nan" and "inf" parse without error and are returned as such, so a caller that cannot use
    // them has to ask for `finite`.
    return ec == std::errc() ? value : 0.0;
}

std::string FormatGeneralReal(double value)
{
    // Also catches negative zero, which would otherwise get a minus sign.
    if (value == 0.0)
        return "0";
    if (!std::isfinite(value)) {
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, value);
        return std::string(buf, res.ptr);
    }
    // Round to 15 significant digits first, so that the layout is chosen on the rounded value.
    char sci[64];
    // One digit before the point and 14 after it. 0.1 + 0.2 becomes "3.00000000000000e-01" and
    // ends up as "0.3".
    auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 14);
    std::string s(sci, res.ptr);
    const bool negative = s[0] == '-';
    const size_t ePos = s.find('e');
    int exponent = 0;
    std::from_chars(s.data() + ePos + 1 + (s[ePos + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (s[i] != '.')
            digits += s[i];
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    if (std::fabs(value) >= 0.00001 && exponent < 15) {
        if (exponent < 0) {
            out += "0.";
            // For 0.0012 the exponent is -3, so two zeros go between "0." and "12".
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            // 1234.5 has digits "12345" and exponent 3, so four go before the point; 1200 has only
            // "12" and is padded with two zeros.
            const size_t intDigits = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= intDigits) {
                out += digits;
                out.append(intDigits - digits.size(), '0');
            } else {
                out += digits.substr(0, intDigits);
                out += '.';
                out += digits.substr(intDigits);
            }
        }
        return out;
    }
    // 1e15 has exponent 15 and comes out as "1E15", without point or plus sign.
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
    return out;
}

std::string FormatFixed(double value, int decimals)
{
    // The largest double has 309 integer digits; with sign and point that leaves room for 89
    // decimals. Text that does not fit gives an empty string.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    if (res.ec != std::errc())
        return std::string();
    return std::string(buf, res.ptr);
}

std::string FormatReal12(double value)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 12);
    return std::string(buf, res.ptr);
}

std::string LowerText(std::string_view text)
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        // Where char is signed, the comparison with 0xC3 would never hold without this cast.
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00C0..U+00DE except the multiplication sign: the capital Latin-1 letters.
            const unsigned char d = static_cast<unsigned char>(out[i + 1]);
            // "É" is C3 89 and becomes C3 A9, "é"; the length of the text never changes.
            if (d >= 0x80 && d <= 0x9E && d != 0x97)
                out[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return out;
}

std::string ChangeExtension(const std::string& path, const char* ext)
{
    std::filesystem::path p(path);
    p.replace_extension(std::string(".") + ext);
    return p.string();
}

}  // namespace App::Shapefiles
