/*
 * Answers questions about a coordinate reference system from its kind, and lists, copies and
 * checks its parts. The kind decides which parts matter: a projected CRS needs a base CRS and a
 * projection, a compound one a horizontal and a vertical CRS. Listing and error collection pass
 * the parts on one level deeper. CoordOpEntities.h is included because projection_conv is used
 * here as an Entity, which needs the full CoordOp type.
 */
#include "epsg/CoordRefSys.h"

#include "epsg/CoordOpEntities.h"

namespace Domain::EPSG {

// Kinds 0 and 5 appear in no case, so such a CRS passes only filter 0. An unknown filter value
// matches nothing.
bool CoordRefSys::MatchesKindFilter(int filter) const {
    const int k = coord_ref_sys_kind;
    switch (filter) {
    case 0: return true;
    case 1: return k == 3 || k == 4;
    case 2: return k == 6;
    case 3: return k == 6 || k == 3;
    case 4: return k == 3 || k == 4 || k == 6;
    case 5: return k == 2 || k == 3 || k == 4 || k == 6;
    case 6: return k == 7;
    case 7: return k == 1;
    default: return false;
    }
}

// The pointer is not owning and lasts only as long as something holds the base CRS. It is null for
// other kinds, even if base_crs is set, and for a projected CRS whose base is not resolved.
CoordRefSys* CoordRefSys::GetBaseGeographicCRS() const {
    return IsProjected() ? base_crs.get() : nullptr;
}

double CoordRefSys::GetLinearUnitFactor() const {
    // Each link is tested because parts may be unresolved. With a first axis in feet of 0.3048 m
    // the result is 0.3048.
    if (IsProjected() && coord_sys && coord_sys->axis1 && coord_sys->axis1->uom)
        return coord_sys->axis1->uom->ToBaseUnit(1.0);
    return 1.0;
}

std::string CoordRefSys::GetScopeText() const {
    // A resolved scope wins over crs_scope even when its text is empty.
    return scope ? scope->scope : crs_scope;
}

void CoordRefSys::AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const {
    const char* t = "Coordinate Reference System";
    AddLine(lines, level, t, "code", GetCodeText());
    AddLine(lines, level, t, "name", coord_ref_sys_name);
    AddLine(lines, level, t, "type", CRSKindName(coord_ref_sys_kind));
    AppendReference(area.get(), lines, level + 1);
    AppendReference(extent.get(), lines, level + 1);
    AppendReference(coord_sys.get(), lines, level + 1);
    AppendReference(datum.get(), lines, level + 1);
    // The base CRS gets a single line with its name, at this CRS's own level, instead of a nested
    // listing like the other parts.
    if (base_crs) AddLine(lines, level, t, "base geographic CRS", base_crs->GetName());
    AppendReference(projection_conv.get(), lines, level + 1);
    AppendReference(cmpd_horizcrs.get(), lines, level + 1);
    AppendReference(cmpd_vertcrs.get(), lines, level + 1);
}

// Leaves the target unchanged if other is not a CoordRefSys. Only the row's own values are
// assigned, not the resolved pointers, so codes and pointers can disagree until the parts are
// resolved again.
void CoordRefSys::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const CoordRefSys*>(&other);
    if (!o) return;
    coord_ref_sys_code = o->coord_ref_sys_code;
    coord_ref_sys_name = o->coord_ref_sys_name;
    area_of_use_code = o->area_of_use_code;
    coord_ref_sys_kind = o->coord_ref_sys_kind;
    coord_sys_code = o->coord_sys_code;
    datum_code = o->datum_code;
    base_crs_code = o->base_crs_code;
    projection_conv_code = o->projection_conv_code;
    cmpd_horizcrs_code = o->cmpd_horizcrs_code;
    cmpd_vertcrs_code = o->cmpd_vertcrs_code;
    crs_scope = o->crs_scope;
    show_crs = o->show_crs;
}

void CoordRefSys::CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const {
    // Parts that are not resolved enter the array as null; reporting them as missing is the task
    // of ValidateImpl.
    const Entity* references[] = {area.get(),     extent.get(),          coord_sys.get(),     datum.get(),
                                  base_crs.get(), projection_conv.get(), cmpd_horizcrs.get(), cmpd_vertcrs.get()};
    for (const Entity* r : references) CollectReference(r, errors, level + 1);
}

void CoordRefSys::ValidateImpl() {
    // A compound CRS is excused from having a coordinate system and a datum, a projected one only
    // from having a datum. A projected CRS with no parts at all therefore gets three errors:
    // coordinate system, base CRS and projection.
    if (!IsCompound() && !coord_sys) AddIntegrityError("coordinate system is missing");
    if (!IsProjected() && !IsCompound() && !datum) AddIntegrityError("datum is missing");
    if (IsProjected()) {
        if (!base_crs) AddIntegrityError("base geographic CRS is missing");
        if (!projection_conv) AddIntegrityError("projection is missing");
    }
    if (IsCompound()) {
        if (!cmpd_horizcrs) AddIntegrityError("horizontal CRS is missing");
        if (!cmpd_vertcrs) AddIntegrityError("vertical CRS is missing");
    }
}

}  // namespace Domain::EPSG
