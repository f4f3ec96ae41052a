/*
 * Classifies operation parameters by code, formats their values, and lists, copies and checks
 * parameters, methods and operations. The listing of an operation walks its method's parameters
 * beside its own values and lets each parameter format the value, since the parameter code decides
 * between file reference, fixed decimals and general number. The copy functions take over codes,
 * texts and numbers only; linked objects such as the method, the CRSs and the steps of the target
 * stay as they were.
 */
#include "epsg/CoordOpEntities.h"

#include "epsg/CoordRefSys.h"
#include "epsg/projections/EPSGNumbers.h"
#include "epsg/EPSGPaths.h"
#include "epsg/MethodCatalogue.h"

namespace Domain::EPSG {
namespace {

// Both ends belong to the range.
bool InRange(int code, int low, int high) {
    return code >= low && code <= high;
}

}  // namespace

bool CoordOpParm::IsLatitude() const {
    return IsLatitudeParameter(parameter_code);
}

bool CoordOpParm::IsLongitude() const {
    return IsLongitudeParameter(parameter_code);
}

bool CoordOpParm::IsEasting() const {
    const int c = parameter_code;
    // Each of these codes has its northing partner one higher in IsNorthing, so a new pair must be
    // added in both places.
    return c == 8735 || c == 8806 || c == 8816 || c == 8826;
}

bool CoordOpParm::IsNorthing() const {
    const int c = parameter_code;
    return c == 8736 || c == 8807 || c == 8817 || c == 8827;
}

bool CoordOpParm::IsEvaluationPointOrdinate() const {
    return InRange(parameter_code, 8617, 8622) || parameter_code == 8667;
}

bool CoordOpParm::IsFileParameter() const {
    const int c = parameter_code;
    // A code listed here makes FormatValue show the file reference and ignore the number, so a
    // numeric parameter must not be added.
    return c == 1024 || c == 1025 || InRange(c, 8656, 8658) || c == 8661 || c == 8662 ||
           InRange(c, 8664, 8666) || c == 8727 || c == 8732;
}

int CoordOpParm::GetDefaultUOMCode() const {
    return GetDefaultParameterUOMCode(parameter_code);
}

// The result 0 means that no fixed count is set, not that the value is shown without decimals;
// FormatValue then uses the general format.
int CoordOpParm::GetDisplayDecimals() const {
    const int c = parameter_code;
    if (IsLatitude() || IsLongitude()) return 8;
    if (IsEasting() || IsNorthing()) return 1;
    // Code 8611 lies between the two ranges and gets seven decimals on the next line, so the
    // ranges cannot be merged.
    if (InRange(c, 8605, 8610) || InRange(c, 8614, 8616)) return 3;
    if (c == 8611) return 7;
    if (c == 8738 || c == 8739) return 1;
    return 0;
}

std::string CoordOpParm::FormatValue(const CoordOpParmVal* value) const {
    // The operation listing may pass a null value, which gives an empty text.
    if (!value) return std::string();
    if (IsFileParameter()) return value->param_value_file_ref;
    const int d = GetDisplayDecimals();
    // For code 8806, an easting, the count is 1, so 500000 is shown as 500000.0.
    if (d > 0) return FormatFixed(value->parameter_value, d);
    return FormatGeneralReal(value->parameter_value);
}

void CoordOpParm::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const CoordOpParm*>(&other);
    if (!o) return;
    parameter_code = o->parameter_code;
    parameter_name = o->parameter_name;
    description = o->description;
    param_sign_reversal = o->param_sign_reversal;
}

std::string CoordOpParmVal::GetValueText() const {
    // Here the filled reference decides, not the parameter code as in FormatValue. A file
    // parameter with an empty reference therefore gives its number here but an empty text there.
    return param_value_file_ref.empty() ? FormatGeneralReal(parameter_value) : param_value_file_ref;
}

void CoordOpParmVal::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const CoordOpParmVal*>(&other);
    if (!o) return;
    parameter_code = o->parameter_code;
    coord_op_code = o->coord_op_code;
    coord_op_method_code = o->coord_op_method_code;
    parameter_value = o->parameter_value;
    param_value_file_ref = o->param_value_file_ref;
    // Only the unit's code is taken over; the linked uom object is not changed.
    uom_code = o->uom_code;
    param_sign_reversal = o->param_sign_reversal;
}

bool CoordOpMethod::IsBinGrid() const {
    return IsBinGridMethod(coord_op_method_code);
}

void CoordOpMethod::AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const {
    const char* t = "Coordinate Operation Method";
    AddLine(lines, level, t, "code", GetCodeText());
    AddLine(lines, level, t, "name", coord_op_method_name);
    AddLine(lines, level, t, "is reversible", reverse_op ? "Yes" : "No");
    // Counts the parameters linked to this object, so a method without links lists 0.
    AddLine(lines, level, t, "number of parameters", std::to_string(parameters.size()));
}

void CoordOpMethod::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const CoordOpMethod*>(&other);
    if (!o) return;
    coord_op_method_code = o->coord_op_method_code;
    coord_op_method_name = o->coord_op_method_name;
    reverse_op = o->reverse_op;
    formula = o->formula;
    example = o->example;
}

// Filter 4 joins the results of 2 and 3, 0 lets every operation through, and an unknown number
// matches nothing.
bool CoordOp::MatchesTypeFilter(int filter) const {
    switch (filter) {
    case 0: return true;
    case 1: return IsConversion();
    case 2: return IsTransformation();
    case 3: return IsConcatenated();
    case 4: return IsConcatenated() || IsTransformation();
    default: return false;
    }
}

std::string CoordOp::GetScopeText() const {
    // A linked scope row wins over the operation's own text, even when the row's text is empty.
    return scope ? scope->scope : coord_op_scope;
}

void CoordOp::AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const {
    const char* t = "Coordinate Operation";
    AddLine(lines, level, t, "code", GetCodeText());
    AddLine(lines, level, t, "name", coord_op_name);
    AddLine(lines, level, t, "type", CoordOpTypeName(coord_op_type));
    // These lines depend on the linked objects, so a CRS or method known only by its code is left
    // out.
    if (source_crs) AddLine(lines, level, t, "source CRS", source_crs->GetName());
    if (target_crs) AddLine(lines, level, t, "target CRS", target_crs->GetName());
    if (method) AddLine(lines, level, t, "method", method->GetName());
    // The area, extent and steps are listed one level deeper than the operation's own lines.
    AppendReference(area.get(), lines, level + 1);
    AppendReference(extent.get(), lines, level + 1);
    for (const auto& step : steps) AppendReference(step.get(), lines, level + 1);
    // Parameter names and formats come from the method, so without one the values cannot be
    // labelled and are not listed.
    if (!method) return;
    // Values are matched to the method's parameters by position only.
    for (std::size_t i = 0; i < parameter_values.size() && i < method->parameters.size(); ++i) {
        const CoordOpParmVal* value = parameter_values[i].get();
        const CoordOpParm* parm = method->parameters[i].get();
        std::string text;
        // A null value still gets its line, with the code and name but nothing after them.
        if (parm) text = parm->GetCodeText() + " " + parm->GetName() + " " + parm->FormatValue(value);
        // The unit is added only when its object is linked, as in "500000.0 metre".
        if (value && value->uom) text += " " + value->uom->GetName();
        AddLine(lines, level, t, "parameter", text);
    }
}

void CoordOp::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const CoordOp*>(&other);
    if (!o) return;
    coord_op_code = o->coord_op_code;
    coord_op_name = o->coord_op_name;
    coord_op_type = o->coord_op_type;
    source_crs_code = o->source_crs_code;
    target_crs_code = o->target_crs_code;
    coord_tfm_version = o->coord_tfm_version;
    coord_op_variant = o->coord_op_variant;
    area_of_use_code = o->area_of_use_code;
    coord_op_scope = o->coord_op_scope;
    coord_op_accuracy = o->coord_op_accuracy;
    coord_op_method_code = o->coord_op_method_code;
    // The difference units are copied as codes, while the unit objects used by
    // CollectReferencedErrors keep their old links.
    uom_code_source_coord_diff = o->uom_code_source_coord_diff;
    uom_code_target_coord_diff = o->uom_code_target_coord_diff;
    show_operation = o->show_operation;
}

void CoordOp::CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const {
    // Entries are null where nothing is linked, and are handed to CollectReference as they are.
    const Entity* references[] = {source_crs.get(), target_crs.get(), area.get(), extent.get(),
                                  method.get(), uom_source_coord_diff.get(), uom_target_coord_diff.get()};
    for (const Entity* r : references) CollectReference(r, errors, level + 1);
    for (const auto& step : steps) CollectReference(step.get(), errors, level + 1);
}

// Checks the linked objects, not the codes, so a code whose object was not linked is reported as
// missing. A concatenated operation needs no method, as it works through its steps, and only a
// transformation must have both CRSs. The checks do not stop at the first error: a transformation
// with none of the three adds three errors.
void CoordOp::ValidateImpl() {
    if (!IsConcatenated() && !method) AddIntegrityError("coordinate operation method is missing");
    if (IsTransformation()) {
        if (!source_crs) AddIntegrityError("source CRS is missing");
        if (!target_crs) AddIntegrityError("target CRS is missing");
    }
}

}  // namespace Domain::EPSG
