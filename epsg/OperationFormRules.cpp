/*
 * Decides, from plain values and entities alone, what a CRS or operation form shows and what it
 * saves. Typed text is parsed by its unit and compared with the stored value; the text for display
 * is chosen with that same comparison, so that it reads back as unchanged where possible. A unit
 * switch is first classed and then carried out on the text. The functions keep no state between
 * calls.
 */
#include "epsg/OperationFormRules.h"

#include <charconv>
#include <cmath>

#include "epsg/CoordOpEntities.h"
#include "epsg/UOM.h"
#include "epsg/projections/EPSGNumbers.h"

namespace Domain::EPSG {

namespace {

// These follow the order of the CRS kind list and have to change with it.
constexpr int KIND_COMPOUND = 0;
constexpr int KIND_GEOGRAPHIC_2D = 3;
constexpr int KIND_GEOGRAPHIC_3D = 4;
constexpr int KIND_PROJECTED = 6;
constexpr int KIND_VERTICAL = 7;

constexpr int ANGLE_LATITUDE = 1;
constexpr int ANGLE_LONGITUDE = 2;

bool IsDegreeUnit(int code) { return code == 9102 || code == 9122; }

std::string ShortestText(double value) {
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // at most 24 characters, so the buffer cannot run short. It adds no terminating zero, hence
    // the cut at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

int CRSPanelsForKind(int kind_index) {
    if (kind_index == KIND_PROJECTED)
        return CRS_PANEL_PROJECTION | CRS_PANEL_CS;
    if (kind_index == KIND_COMPOUND)
        return CRS_PANEL_COMPOUND;
    return CRS_PANEL_CS | CRS_PANEL_DATUM;
}

int CoordSysFilterForKind(int kind_index) {
    switch (kind_index) {
        case KIND_GEOGRAPHIC_2D: return 22;
        case KIND_GEOGRAPHIC_3D: return 23;
        case KIND_PROJECTED: return 21;
        case KIND_VERTICAL: return 24;
        default: return 0;
    }
}

bool CRSKindListsOperations(int kind_index) { return kind_index != KIND_PROJECTED && kind_index != KIND_COMPOUND; }

double ReadParameterText(const std::string& text, const UOM* unit) {
    return unit ? unit->ParseValue(text) : TextToDouble(text, 0.0);
}

bool ParameterValueMatches(const std::string& text, const UOM* unit, bool file_parameter,
                           const CoordOpParmVal& stored) {
    if (file_parameter)
        return text == stored.param_value_file_ref;
    // A missing unit counts as code 0, so it matches only a value stored with unit code 0.
    const int unit_code = unit ? unit->uom_code : 0;
    if (stored.uom_code != unit_code)
        return false;
    // Without the empty test, a cleared text would equal an empty reference and pass for any
    // stored number.
    if (!stored.param_value_file_ref.empty() && text == stored.param_value_file_ref)
        return true;
    // Eight decimals round by up to 5e-9: 12.123456784 shown as 12.12345678 is off by 4e-9, which
    // 1e-9 would take for an edit.
    const double tolerance = IsDegreeUnit(unit_code) ? 1e-8 : 1e-9;
    return std::fabs(ReadParameterText(text, unit) - stored.parameter_value) < tolerance;
}

std::string ParameterValueText(const CoordOpParmVal& value, const UOM& unit, int angle_kind) {
    const std::string formatted = unit.FormatValue(value.parameter_value, angle_kind);
    if (ParameterValueMatches(formatted, &unit, false, value))
        return formatted;
    // In unit 9201, with six decimals, 0.99987742 becomes 0.999877, off by 4.2e-7, so the shortest
    // text is returned instead. If that does not match either, as when the units differ, the
    // unit's format stays.
    const std::string exact = ShortestText(value.parameter_value);
    return ParameterValueMatches(exact, &unit, false, value) ? exact : formatted;
}

bool StepsUnchanged(const std::vector<int>& shown, const std::vector<int>& stored) {
    return !shown.empty() && shown == stored;
}

int MethodCodeToStore(const CoordOp& op, int selected_method_code) {
    return op.IsConcatenated() ? op.coord_op_method_code : selected_method_code;
}

bool OperationShowsCRSs(const CoordOp& op) {
    return op.coord_op_type != 0 || op.source_crs_code != 0 || op.target_crs_code != 0;
}

UnitSwitch GetUnitSwitch(const CoordOpParm& parameter, const UOM& old_unit, const UOM& new_unit) {
    if (parameter.IsEvaluationPointOrdinate() && (old_unit.IsDMSH() || new_unit.IsDMSH()))
        return UnitSwitch::Refused;
    // Angles are settled before the factor test because UOM converts several angle units by code,
    // without using their factors.
    if (parameter.IsLatitude())
        return UnitSwitch::Latitude;
    if (parameter.IsLongitude())
        return UnitSwitch::Longitude;
    // With a zero factor the conversion through the base unit would turn the value into 0.
    if (old_unit.factor_b == 0 || old_unit.factor_c == 0 || new_unit.factor_b == 0 || new_unit.factor_c == 0)
        return UnitSwitch::Refused;
    return UnitSwitch::Plain;
}

std::string SwitchUnitText(const CoordOpParm& parameter, const UOM& old_unit, const UOM& new_unit,
                           const std::string& text) {
    switch (GetUnitSwitch(parameter, old_unit, new_unit)) {
        case UnitSwitch::Refused: return text;
        case UnitSwitch::Latitude: return old_unit.ConvertText(new_unit, text, ANGLE_LATITUDE);
        case UnitSwitch::Longitude: return old_unit.ConvertText(new_unit, text, ANGLE_LONGITUDE);
        case UnitSwitch::Plain: break;
    }
    return old_unit.ConvertText(new_unit, text, 0);
}

bool ScopeNeedsQuestion(bool has_scope, bool text_changed, int other_users) {
    return has_scope && text_changed && other_users > 0;
}

ScopeWrite GetScopeWrite(bool has_scope, bool text_changed, int other_users, bool change_for_all) {
    // A usage always names a scope row, an empty one included.
    if (!has_scope)
        return ScopeWrite::CreateNew;
    if (!text_changed)
        return ScopeWrite::Keep;
    if (other_users == 0)
        return ScopeWrite::UpdateOwn;
    // If three other objects share the row, a refusal gives this object a new row and leaves
    // theirs as it was.
    return change_for_all ? ScopeWrite::UpdateShared : ScopeWrite::CreateNew;
}

}  // namespace Domain::EPSG
