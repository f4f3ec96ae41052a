/*
 * Converts between typed texts and numbers and decides what a detail window stores or asks,
 * without touching a widget. Texts are trimmed first and then read by from_chars, which ignores
 * the locale; ValueChanged, ConversionText and GetEllipsoidToStore all read numbers through
 * TextToDouble. Unreadable input is not reported but replaced by the caller's default, which these
 * three set to 0.
 */
#include "epsg/gui/DetailRules.h"

#include <charconv>
#include <cmath>

namespace Gui {

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // For a text of blanks only, substr would be called with npos and throw.
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string FloatToText(double value) {
    char buffer[64];
    // to_chars writes no terminator, so the string is cut at result.ptr. The shortest form of a
    // double takes at most 24 characters, well within the buffer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double TextToDouble(const std::string& text, double default_value) {
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return default_value;
    double value = 0;
    const char* first = trimmed.data();
    // from_chars accepts a minus sign but no plus sign.
    if (*first == '+')
        ++first;
    const char* last = trimmed.data() + trimmed.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole text must be a number: "12abc" and "6378137,5" stop early and give the default.
    // The isfinite test is needed because from_chars also reads "inf" and "nan".
    if (error != std::errc() || end != last || !std::isfinite(value))
        return default_value;
    return value;
}

// An empty or unreadable text counts as 0, so it is unchanged against a stored 0 but a change
// against 298.25.
bool ValueChanged(const std::string& text, double stored, double tolerance) {
    return std::fabs(TextToDouble(text, 0) - stored) > tolerance;
}

std::string DeleteQuestionText(const std::string& type_name, int code, const std::vector<std::string>& operations,
                               const std::string& conversion) {
    std::string text = "The " + type_name + " with code " + std::to_string(code) + " will be deleted";
    if (operations.empty() && conversion.empty())
        return text + ", are you sure?";
    text += " together with:\n\n";
    if (!operations.empty()) {
        text += "the operations that start or end at it:\n";
        for (const std::string& op : operations) text += op + "\n";
        text += "\n";
    }
    if (!conversion.empty())
        text += "its conversion, which nothing else uses:\n" + conversion + "\n\n";
    return text + "Are you sure?";
}

std::string ConversionText(const std::string& factor_b, const std::string& factor_c) {
    if (Trim(factor_c).empty())
        return std::string();
    const double b = TextToDouble(factor_b, 0);
    const double c = TextToDouble(factor_c, 0);
    // An unreadable factor also arrives here as 0, so this guards the division too. With B 1 and C
    // 4 the result is "0.25".
    if (b == 0 || c == 0)
        return std::string();
    return FloatToText(b / c);
}

EllipsoidValues GetEllipsoidToStore(const EllipsoidShown& shown, const std::string& semi_major_text,
                                    const std::string& inverse_flattening_text, const std::string& semi_minor_text) {
    EllipsoidValues stored;
    stored.semi_major_axis = TextToDouble(semi_major_text, 0);
    const double inverse_flattening = TextToDouble(inverse_flattening_text, 0);
    const double semi_minor = TextToDouble(semi_minor_text, 0);
    // With a derived 1/f shown as 298.25, leaving that text alone stores 0 and the typed
    // semi-minor axis. Typing 300 instead stores 300 and a semi-minor axis of 0.
    const bool derived_flattening_untouched =
        shown.inverse_flattening_derived && !ValueChanged(inverse_flattening_text, shown.values.inverse_flattening);
    if (derived_flattening_untouched || inverse_flattening == 0) {
        stored.inverse_flattening = 0;
        stored.semi_minor_axis = semi_minor;
    } else {
        stored.inverse_flattening = inverse_flattening;
        stored.semi_minor_axis = 0;
    }
    return stored;
}

bool DatumTypeHasEllipsoid(int type_index) { return type_index == 0 || type_index == 3 || type_index == 4; }

int TextToInt(const std::string& text, int default_value) {
    const std::string trimmed = Trim(text);
    int value = 0;
    const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    // Fractions such as "12.0" and values beyond the range of int also give the default.
    if (trimmed.empty() || result.ec != std::errc() || result.ptr != trimmed.data() + trimmed.size())
        return default_value;
    return value;
}

std::string TrimmedText(const std::string& text) { return Trim(text); }

// With stored {10, 20, 0}, chosen {10, 25, 30} and dimension 2 the result is one change, {2, 20,
// 25}; dimension 3 adds {3, 0, 30}. A chosen 0 is skipped, so clearing an axis is not reported as
// a change.
std::vector<AxisChoice> GetAxisChanges(const std::array<int, 3>& stored, const std::array<int, 3>& chosen,
                                       int dimension) {
    std::vector<AxisChoice> changes;
    for (int order = 1; order <= 3 && order <= dimension; ++order) {
        const auto i = static_cast<std::size_t>(order - 1);
        if (chosen[i] != 0 && chosen[i] != stored[i])
            changes.push_back({order, stored[i], chosen[i]});
    }
    return changes;
}

}  // namespace Gui
