/*
 * Implements naming, listing, copying and checking for coordinate systems and their axes. A
 * coordinate system passes listing and error collection on to its three axis slots, and an axis
 * passes error collection on to its name object and unit. An axis has no name text of its own, so
 * reading or setting its name goes through the shared CoordAxisName.
 */
#include "epsg/CoordSysEntities.h"

namespace Domain::EPSG {

// Each CopyFields here first checks the type: the pointer form of dynamic_cast yields null for
// another entity type, and the target then stays as it was.
void CoordAxisName::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const CoordAxisName*>(&other);
    if (!o) return;
    coord_axis_name_code = o->coord_axis_name_code;
    coord_axis_name = o->coord_axis_name;
    description = o->description;
}

std::string CoordAxis::GetNameImpl() const {
    // An axis whose name object is not resolved has an empty name.
    return axis_name ? axis_name->GetName() : std::string();
}

void CoordAxis::SetNameImpl(const std::string& name) {
    // Without a name object the new name is dropped silently. With one, coord_axis_name_code stays
    // the same, since only the text changes.
    if (axis_name) axis_name->SetName(name);
}

void CoordAxis::AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const {
    // Joins four parts with spaces, for example "E Easting east metre". Without a unit the text
    // ends in a space.
    AddLine(lines, level, "Coordinate Axis", "description",
            coord_axis_abbreviation + " " + GetName() + " " + coord_axis_orientation + " " +
                (uom ? uom->GetName() : std::string()));
}

// The axis name and unit objects are not assigned, only their codes. A fresh target therefore
// still has an empty name after this call, until axis_name is set.
void CoordAxis::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const CoordAxis*>(&other);
    if (!o) return;
    coord_axis_code = o->coord_axis_code;
    coord_sys_code = o->coord_sys_code;
    coord_axis_name_code = o->coord_axis_name_code;
    coord_axis_orientation = o->coord_axis_orientation;
    coord_axis_abbreviation = o->coord_axis_abbreviation;
    uom_code = o->uom_code;
    coord_axis_order = o->coord_axis_order;
}

void CoordAxis::CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const {
    CollectReference(axis_name.get(), errors, level + 1);
    CollectReference(uom.get(), errors, level + 1);
}

void CoordAxis::ValidateImpl() {
    if (!axis_name) AddIntegrityError("coordinate axis name is missing");
    if (!uom) AddIntegrityError("uom is missing");
}

void CoordSys::AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const {
    AddLine(lines, level, "Coordinate System", "code", GetCodeText());
    AddLine(lines, level, "Coordinate System", "type", CoordSysTypeName(coord_sys_type));
    AddLine(lines, level, "Coordinate System", "dimension", std::to_string(dimension));
    AppendReference(axis1.get(), lines, level + 1);
    AppendReference(axis2.get(), lines, level + 1);
    AppendReference(axis3.get(), lines, level + 1);
}

void CoordSys::CopyFields(const Entity& other) {
    const auto* o = dynamic_cast<const CoordSys*>(&other);
    if (!o) return;
    coord_sys_code = o->coord_sys_code;
    coord_sys_name = o->coord_sys_name;
    coord_sys_type = o->coord_sys_type;
    dimension = o->dimension;
}

void CoordSys::CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const {
    CollectReference(axis1.get(), errors, level + 1);
    CollectReference(axis2.get(), errors, level + 1);
    CollectReference(axis3.get(), errors, level + 1);
}

// Demands only as many axes as the dimension needs. With dimension 2 and only axis1 set, the one
// error is for axis 2; dimension 0 demands none, and an axis beyond the dimension is not reported.
void CoordSys::ValidateImpl() {
    if (dimension > 0 && !axis1) AddIntegrityError("axis 1 is missing");
    if (dimension > 1 && !axis2) AddIntegrityError("axis 2 is missing");
    if (dimension >= 3 && !axis3) AddIntegrityError("axis 3 is missing");
}

}  // namespace Domain::EPSG
