/*
 * Computes the constants of an ellipsoid and handles the epoch, listing, copying and checking of
 * datums and their parts. ComputeConstants converts the axes to metres, lets ProjectionEllipsoid
 * do the calculation and keeps the result until ResetConstants clears it. The epoch methods of
 * Datum choose their field by datum type, so the type must be set before an epoch is read or
 * written. Error collection runs from a datum to its ellipsoid and prime meridian and from those
 * to their units.
 */
#include "epsg/DatumEntities.h"

#include <cmath>

#include "epsg/projections/EPSGNumbers.h"
#include "epsg/projections/Projection.h"

namespace Domain::EPSG {

// Call this after changing an axis, the flattening or the unit, because ComputeConstants otherwise
// returns at once with the old constants. The three table fields keep their values, including one
// that ComputeConstants filled in.
void Ellipsoid::ResetConstants() {
    semi_major_axis_derived = semi_minor_axis_derived = inv_flattening_derived = false;
    constants_computed = false;
    a_metres = b_metres = flattening = inverse_flattening = 0;
    eccentricity = eccentricity_squared = second_eccentricity_squared = e1 = 0;
}

bool Ellipsoid::ComputeConstants() {
    // The unit is tested before the stored result, so without a unit the answer is false even if
    // the constants are already there.
    if (!uom) return false;
    if (constants_computed) return true;
    semi_major_axis_derived = semi_minor_axis_derived = inv_flattening_derived = false;
    // The projections' computation, so that an ellipsoid valid here is valid for a projection.
    ProjectionEllipsoid c;
    // Both axes go in as metres, while the inverse flattening is a ratio and needs no conversion.
    // On failure the constants and table fields keep their values and constants_computed stays
    // false, so the next call tries again.
    if (!c.Compute(uom->ToBaseUnit(semi_major_axis), uom->ToBaseUnit(semi_minor_axis), inv_flattening)) return false;
    a_metres = c.a;
    b_metres = c.b;
    flattening = c.f;
    inverse_flattening = c.invf;
    eccentricity = c.e;
    eccentricity_squared = c.e2;
    second_eccentricity_squared = c.ep2;
    e1 = c.e1;
    // At most one table field is written back, converted to the ellipsoid's own unit. With
    // kilometres, a semi-major axis of 6378.137 and an inverse flattening of 298.257223563 but no
    // semi-minor axis, b_metres becomes about 6356752.314 and semi_minor_axis about 6356.752, and
    // only semi_minor_axis_derived is set.
    switch (c.derived) {
        case EllipsoidDerived::SemiMajorAxis:
            semi_major_axis = uom->FromBaseUnit(c.a);
            semi_major_axis_derived = true;
            break;
        case EllipsoidDerived::SemiMinorAxis:
            semi_minor_axis = uom->FromBaseUnit(c.b);
            semi_minor_axis_derived = true;
            break;
        case EllipsoidDerived::InverseFlattening:
            inv_flattening = c.invf;
            inv_flattening_derived = true;
            break;
        case EllipsoidDerived::None: break;
    }
    // Set last, so that it is true only once the constants and the written-back field are
    // complete.
    constants_computed = true;
    return true;
}

void Ellipsoid::AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const {
    const char* t = "Ellipsoid";
    AddLine(lines, level, t, "code", GetCodeText());
    AddLine(lines, level, t, "name", ellipsoid_name);
    // The axes are listed in the ellipsoid's own unit, not in metres, and a value derived by
    // ComputeConstants shows like a given one.
    AddLine(lines, level, t, "semi major axis", FormatGeneralReal(semi_major_axis));
    AddLine(lines, level, t, "inverse flattening", FormatGeneralReal(inv_flattening));
    AddLine(lines, level, t, "semi minor axis", FormatGeneralReal(semi_minor_axis));
    if (uom) AddLine(lines, level, t, "UOM", uom->GetCodeAndName(","));
}

// The constants travel together with constants_computed and the derived flags, so the target need
// not compute them again. The uom pointer is not assigned, and ComputeConstants on the target
// still returns false while that is null.
void Ellipsoid::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const Ellipsoid*>(&other);
    if (!o) return;
    ellipsoid_code = o->ellipsoid_code;
    ellipsoid_name = o->ellipsoid_name;
    semi_major_axis = o->semi_major_axis;
    uom_code = o->uom_code;
    inv_flattening = o->inv_flattening;
    semi_minor_axis = o->semi_minor_axis;
    ellipsoid_shape = o->ellipsoid_shape;
    semi_major_axis_derived = o->semi_major_axis_derived;
    semi_minor_axis_derived = o->semi_minor_axis_derived;
    inv_flattening_derived = o->inv_flattening_derived;
    constants_computed = o->constants_computed;
    a_metres = o->a_metres;
    b_metres = o->b_metres;
    flattening = o->flattening;
    inverse_flattening = o->inverse_flattening;
    eccentricity = o->eccentricity;
    eccentricity_squared = o->eccentricity_squared;
    second_eccentricity_squared = o->second_eccentricity_squared;
    e1 = o->e1;
}

void Ellipsoid::CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const {
    CollectReference(uom.get(), errors, level + 1);
}

// Checks the unit alone. Whether the axes and flattening fit together shows only in the result of
// ComputeConstants.
void Ellipsoid::ValidateImpl() {
    if (!uom) AddIntegrityError("UOM is missing");
}

void PrimeMeridian::AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const {
    const char* t = "Prime Meridian";
    AddLine(lines, level, t, "code", GetCodeText());
    AddLine(lines, level, t, "name", prime_meridian_name);
    // The longitude is listed in the meridian's own unit, which the UOM line names if it is
    // resolved.
    AddLine(lines, level, t, "longitude", FormatGeneralReal(greenwich_longitude));
    if (uom) AddLine(lines, level, t, "UOM", uom->GetCodeAndName(","));
}

// Assigns the unit's code but not the unit object, so the target keeps the uom it had.
void PrimeMeridian::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const PrimeMeridian*>(&other);
    if (!o) return;
    prime_meridian_code = o->prime_meridian_code;
    prime_meridian_name = o->prime_meridian_name;
    greenwich_longitude = o->greenwich_longitude;
    uom_code = o->uom_code;
}

void PrimeMeridian::CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const {
    CollectReference(uom.get(), errors, level + 1);
}

void PrimeMeridian::ValidateImpl() {
    if (!uom) AddIntegrityError("UOM is missing");
}

std::string Datum::GetEpochText(bool complete_date) const {
    // A dynamic datum gives its epoch as a number, and complete_date has no effect on it.
    if (IsDynamic()) return FormatGeneralReal(frame_reference_epoch);
    // The realization epoch is used only when there is no publication date.
    std::string text = publication_date.empty() ? realization_epoch : publication_date;
    if (complete_date) {
        // The length tells how much of the date is there: "2005" becomes "2005-01-01" and
        // "2005-06" becomes "2005-06-01". Text of other lengths, including empty text, stays as it
        // is.
        if (text.size() == 4)
            text += "-01-01";
        else if (text.size() == 7)
            text += "-01";
    }
    return text;
}

// Writes the field that GetEpochText reads first. For a datum that is not dynamic,
// realization_epoch is left alone, so setting an empty text makes that older value show again.
void Datum::SetEpochText(const std::string& text) {
    if (IsDynamic())
        frame_reference_epoch = TextToDouble(text, 0.0);
    else
        publication_date = text;
}

// The counterpart of SetEpochText for a number. A datum that is not dynamic stores it as text in
// publication_date, where GetEpochText then finds it.
void Datum::SetEpoch(double epoch) {
    if (IsDynamic())
        frame_reference_epoch = epoch;
    else
        publication_date = FormatGeneralReal(epoch);
}

void Datum::AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const {
    AddLine(lines, level, "Datum", "code", GetCodeText());
    AddLine(lines, level, "Datum", "name", datum_name);
    AddLine(lines, level, "Datum", "type", DatumTypeName(datum_type));
    AppendReference(area.get(), lines, level + 1);
    AppendReference(extent.get(), lines, level + 1);
    AppendReference(ellipsoid.get(), lines, level + 1);
    AppendReference(prime_meridian.get(), lines, level + 1);
}

// Both the epoch fields and the type are assigned, so GetEpochText gives the same text on the
// target. The ellipsoid, prime meridian, area, extent and scope objects are not assigned, only the
// codes that stand for them.
void Datum::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const Datum*>(&other);
    if (!o) return;
    datum_code = o->datum_code;
    datum_name = o->datum_name;
    datum_type = o->datum_type;
    origin_description = o->origin_description;
    realization_epoch = o->realization_epoch;
    ellipsoid_code = o->ellipsoid_code;
    prime_meridian_code = o->prime_meridian_code;
    area_of_use_code = o->area_of_use_code;
    datum_scope = o->datum_scope;
    conventional_rs_code = o->conventional_rs_code;
    publication_date = o->publication_date;
    frame_reference_epoch = o->frame_reference_epoch;
    realization_method_code = o->realization_method_code;
    anchor_epoch = o->anchor_epoch;
}

void Datum::CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const {
    CollectReference(area.get(), errors, level + 1);
    CollectReference(extent.get(), errors, level + 1);
    CollectReference(ellipsoid.get(), errors, level + 1);
    CollectReference(prime_meridian.get(), errors, level + 1);
}

void Datum::ValidateImpl() {
    // Only type 0 must have an ellipsoid and a prime meridian; other types, ensembles and dynamic
    // datums among them, pass without a check.
    if (!IsGeodetic()) return;
    if (!ellipsoid) AddIntegrityError("ellipsoid is missing");
    if (!prime_meridian) AddIntegrityError("prime meridian is missing");
}

// Lists both codes, since the datum code alone does not tell which ensemble the membership belongs
// to.
void DatumEnsembleMember::AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const {
    const char* t = "Datum Ensemble Member";
    AddLine(lines, level, t, "datum ensemble code", std::to_string(datum_ensemble_code));
    AddLine(lines, level, t, "datum code", std::to_string(datum_code));
    AddLine(lines, level, t, "datum sequence", std::to_string(datum_sequence));
}

void DatumEnsembleMember::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const DatumEnsembleMember*>(&other);
    if (!o) return;
    datum_ensemble_code = o->datum_ensemble_code;
    datum_code = o->datum_code;
    datum_sequence = o->datum_sequence;
}

}  // namespace Domain::EPSG
