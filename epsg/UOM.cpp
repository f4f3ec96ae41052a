#include "epsg/UOM.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <system_error>

#include "epsg/AngleText.h"
#include "epsg/projections/EPSGNumbers.h"

namespace Domain::EPSG {
namespace {

constexpr double D2R = 0.017453292519943295;
constexpr double R2D = 57.29577951308232;

bool IsDecimalDegreeCode(int code) {
    return code == 9107 || code == 9108 || (code >= 9115 && code <= 9120);
}

// Sexagesimal forms are split on the magnitude and signed at the end, so negative angles carry
// exactly as positive ones do (a negative value never shows 60 seconds or 60 minutes).
struct Sexagesimal {
    double sign, degrees, minutes, seconds;
};

Sexagesimal SplitDegrees(double decimal_degrees) {
    const double x = RoundTo(decimal_degrees, 9);
    const double a = std::fabs(x);
    Sexagesimal r{x < 0 ? -1.0 : 1.0, std::trunc(a), 0, 0};
    const double m = RoundTo(a - r.degrees, 9) * 60;
    r.minutes = std::trunc(m);
    r.seconds = RoundTo(m - r.minutes, 7) * 60;
    if (r.seconds >= 60) {
        r.seconds = 0;
        r.minutes += 1;
    }
    if (r.minutes >= 60) {
        r.minutes = 0;
        r.degrees += 1;
    }
    return r;
}

// The digits of a sexagesimal value are decoded as the decimal text they were written as (the
// shortest text of the double): degrees, minutes and seconds in integers, the decimal seconds
// kept as digits, so that the one rounding is that of the total seconds and the one conversion
// to radians follows. Splitting the double itself would lose up to 0.15 mm in its last digits.
// minutesAt: where the two minute digits begin, counted in fraction digits from the point
// (0 for DDD.MMSSsss, 2 for DDDMM.SSsss, whose minutes stand before the point).
double SexagesimalToRadians(double magnitude, int minutesAt) {
    if (!std::isfinite(magnitude)) return magnitude;
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed);
    if (written.ec != std::errc()) return magnitude * D2R;
    std::string whole(text, written.ptr), fraction;
    if (const std::size_t point = whole.find('.'); point != std::string::npos) {
        fraction = whole.substr(point + 1);
        whole.resize(point);
    }
    // Bring the minutes after the point in both layouts: DDDMM.SS -> DDD.MMSS.
    if (minutesAt == 2) {
        if (whole.size() < 3) whole.insert(0, 3 - whole.size(), '0');
        fraction = whole.substr(whole.size() - 2) + fraction;
        whole.resize(whole.size() - 2);
    }
    if (fraction.size() < 4) fraction.append(4 - fraction.size(), '0');
    const auto digits = [](const std::string& s) {
        std::uint64_t n = 0;
        for (char c : s) n = n * 10 + static_cast<std::uint64_t>(c - '0');
        return n;
    };
    // Degrees beyond what the total fits in are no angle anyone writes: the plain product will do.
    if (whole.size() > 12) return magnitude * D2R;
    const std::uint64_t seconds = (digits(whole) * 60 + digits(fraction.substr(0, 2))) * 60 + digits(fraction.substr(2, 2));
    std::string total = std::to_string(seconds);
    if (fraction.size() > 4) total += "." + fraction.substr(4);
    double arcSeconds = 0;
    std::from_chars(total.data(), total.data() + total.size(), arcSeconds);
    return arcSeconds * (std::numbers::pi / 648000);
}

}  // namespace

double UOM::ToBaseUnit(double v) const {
    if (IsDecimalDegreeCode(uom_code)) return v * D2R;
    const double sign = v < 0 ? -1.0 : 1.0;
    const double a = std::fabs(v);
    switch (uom_code) {
    case 9110: return sign * SexagesimalToRadians(a, 0);
    case 9121: return sign * SexagesimalToRadians(a, 2);
    case 9111: {
        const double d = std::trunc(a);
        const double m = RoundTo(a - d, 9) * 100;
        return sign * (m / 60 + d) * D2R;
    }
    case 9203:
        return v;
    default:
        return factor_c == 0 ? 0.0 : v * factor_b / factor_c;
    }
}

double UOM::FromBaseUnit(double r) const {
    if (IsDecimalDegreeCode(uom_code)) return r * R2D;
    switch (uom_code) {
    case 9110: {
        const Sexagesimal x = SplitDegrees(r * R2D);
        return x.sign * RoundTo(x.minutes / 100 + x.degrees + x.seconds / 10000, 9);
    }
    case 9111: {
        const double x = RoundTo(r * R2D, 9);
        const double a = std::fabs(x);
        double d = std::trunc(a);
        double m = RoundTo(a - d, 9) * 60;
        if (m >= 60) {
            m = 0;
            d += 1;
        }
        return (x < 0 ? -1.0 : 1.0) * RoundTo(m / 100 + d, 9);
    }
    case 9121: {
        const Sexagesimal x = SplitDegrees(r * R2D);
        return x.sign * RoundTo(x.degrees * 100 + x.minutes + x.seconds / 100, 9);
    }
    case 9203:
        return r;
    default:
        return factor_b == 0 ? 0.0 : r * factor_c / factor_b;
    }
}

double UOM::ConvertTo(const UOM& target, double value) const {
    return target.FromBaseUnit(ToBaseUnit(value));
}

double UOM::ParseValue(const std::string& text) const {
    switch (uom_code) {
    case 9107: return ParseSignedDegMinSec(text);
    case 9108: return ParseDegMinSecHemisphere(text);
    case 9115: return ParseSignedDegMin(text);
    case 9116: return ParseDegHemisphere(text);
    case 9117: return ParseHemisphereDeg(text);
    case 9118: return ParseDegMinHemisphere(text);
    case 9119: return ParseHemisphereDegMin(text);
    case 9120: return ParseHemisphereDegMinSec(text);
    default: return TextToDouble(text, 0.0);
    }
}

std::string UOM::FormatValue(double v, int angle_kind) const {
    switch (uom_code) {
    case 1024: return FormatFixed(v, 3);
    case 9102:
    case 9122: return FormatFixed(v, 8);
    case 9107: return FormatSignedDegMinSec(v);
    case 9115: return FormatSignedDegMin(v);
    case 9108: return FormatDegMinSec(v, angle_kind);
    case 9116: return FormatDegHemisphere(v, angle_kind);
    case 9117: return FormatHemisphereDeg(v, angle_kind);
    case 9118: return FormatDegMin(v, angle_kind);
    case 9119: return FormatHemisphereDegMin(v, angle_kind);
    case 9120: return FormatHemisphereDegMinSec(v, angle_kind);
    case 9201: return FormatFixed(v, 6);
    default: break;
    }
    if (IsLength()) {
        const std::string pattern = GetLengthFormat(v);
        return FormatFixed(v, static_cast<int>(pattern.size() - pattern.find('.') - 1));
    }
    return FormatGeneralReal(RoundTo(v, 9));
}

std::string UOM::GetLengthFormat(double v) const {
    if (factor_c == 0) return "0.000000";
    const double ratio = factor_b / factor_c;
    int n = 0;
    if (ratio > 0 && std::isfinite(ratio)) n = std::min(6, static_cast<int>(std::ceil(std::log10(ratio))));
    const int k = CountDecimals(v);
    if (k > n + 3) n = k - 3;
    return "0.000" + std::string(static_cast<std::size_t>(std::max(n, 0)), '0');
}

std::string UOM::ConvertText(const UOM& target, const std::string& text, int angle_kind) const {
    return target.FormatValue(ConvertTo(target, ParseValue(text)), angle_kind);
}

void UOM::AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const {
    AddLine(lines, level, "UOM", "code", GetCodeText());
    AddLine(lines, level, "UOM", "name", unit_of_meas_name);
}

void UOM::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const UOM*>(&other);
    if (!o) return;
    uom_code = o->uom_code;
    unit_of_meas_name = o->unit_of_meas_name;
    unit_of_meas_type = o->unit_of_meas_type;
    target_uom_code = o->target_uom_code;
    factor_b = o->factor_b;
    factor_c = o->factor_c;
}

void UOM::CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const {
    if (!IsBaseUnit()) CollectReference(target_uom.get(), errors, level + 1);
}

void UOM::ValidateImpl() {
    if (!IsBaseUnit() && !target_uom) AddIntegrityError("target UOM is missing");
}

}  // namespace Domain::EPSG
