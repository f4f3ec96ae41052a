#include "epsg/UOM.h"

#include <algorithm>
#include <cmath>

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

}  // namespace

double UOM::ToBaseUnit(double v) const {
    if (IsDecimalDegreeCode(uom_code)) return v * D2R;
    const double sign = v < 0 ? -1.0 : 1.0;
    const double a = std::fabs(v);
    switch (uom_code) {
    case 9110: {
        const double d = std::trunc(a);
        const double m = RoundTo((a - d) * 100, 9);
        const double mi = std::trunc(m);
        const double s = RoundTo(m - mi, 7) * 100;
        return sign * (mi / 60 + d + s / 3600) * D2R;
    }
    case 9111: {
        const double d = std::trunc(a);
        const double m = RoundTo(a - d, 9) * 100;
        return sign * (m / 60 + d) * D2R;
    }
    case 9121: {
        const double w = std::trunc(a);
        const double f = RoundTo(a - w, 9);
        const double q = RoundTo(w / 100, 9);
        const double d = std::trunc(q);
        const double mi = RoundTo(q - d, 9) * 100;
        const double s = f * 100;
        return sign * (mi / 60 + d + s / 3600) * D2R;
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
