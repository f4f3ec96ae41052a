/*
 * Builds coordinate systems from separate objects: a CoordSys holds up to three CoordAxis objects,
 * and an axis holds its unit and a CoordAxisName. The link exists twice, as a code in the axis
 * (coord_sys_code, coord_axis_name_code, uom_code) and as a shared pointer once resolved. Nothing
 * here keeps the two in step, so code that changes one has to take care of the other.
 */
#pragma once
// Coordinate systems of up to three axes, their axes and the axis names that axes share.
#include <memory>
#include <string>

#include "epsg/Entity.h"
#include "epsg/UOM.h"

namespace Domain::EPSG {

class CoordAxisName : public Entity {
public:
    CoordAxisName() : Entity(EntityType::CoordAxisName) {}

    int coord_axis_name_code = 0;
    std::string coord_axis_name;
    std::string description;

protected:
    int GetCodeImpl() const override { return coord_axis_name_code; }
    void SetCodeImpl(int code) override { coord_axis_name_code = code; }
    std::string GetNameImpl() const override { return coord_axis_name; }
    void SetNameImpl(const std::string& name) override { coord_axis_name = name; }
    // Adds nothing, so the name appears in a listing only as part of its axis's description.
    void AppendPropertiesImpl(std::vector<std::string>&, unsigned) const override {}
    void CopyFields(const Entity& other) override;
};

// Its name is the shared axis name's: renaming an axis renames every axis of that name.
class CoordAxis : public Entity {
public:
    CoordAxis() : Entity(EntityType::CoordAxis) {}

    int coord_axis_code = 0;
    // Names the owning coordinate system by code only; there is no pointer back from an axis to
    // its CoordSys.
    int coord_sys_code = 0;
    int coord_axis_name_code = 0;
    std::string coord_axis_orientation;
    std::string coord_axis_abbreviation;
    int uom_code = 0;
    int coord_axis_order = 0;
    // Null until resolved. GetName then returns an empty text and SetName has no effect.
    std::shared_ptr<CoordAxisName> axis_name;
    UOMPtr uom;

protected:
    int GetCodeImpl() const override { return coord_axis_code; }
    void SetCodeImpl(int code) override { coord_axis_code = code; }
    // Defined in the source file, as both name accessors have to deal with a null axis_name.
    std::string GetNameImpl() const override;
    void SetNameImpl(const std::string& name) override;
    void AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const override;
    void CopyFields(const Entity& other) override;
    void CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const override;
    void ValidateImpl() override;
};

class CoordSys : public Entity {
public:
    CoordSys() : Entity(EntityType::CoordSys) {}

    int coord_sys_code = 0;
    std::string coord_sys_name;
    int coord_sys_type = 0;
    // Decides which axes ValidateImpl demands. At its default of 0 a new coordinate system passes
    // without axes.
    int dimension = 0;
    // The axes of order 1 to 3, resolved as far as the dimension reaches.
    std::shared_ptr<CoordAxis> axis1;
    // The slot stays null for a one-dimensional system, so test it before use.
    std::shared_ptr<CoordAxis> axis2;
    std::shared_ptr<CoordAxis> axis3;

protected:
    int GetCodeImpl() const override { return coord_sys_code; }
    void SetCodeImpl(int code) override { coord_sys_code = code; }
    std::string GetNameImpl() const override { return coord_sys_name; }
    void SetNameImpl(const std::string& name) override { coord_sys_name = name; }
    void AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const override;
    void CopyFields(const Entity& other) override;
    void CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const override;
    void ValidateImpl() override;
};

using CoordAxisNamePtr = std::shared_ptr<CoordAxisName>;
using CoordAxisPtr = std::shared_ptr<CoordAxis>;
using CoordSysPtr = std::shared_ptr<CoordSys>;

}  // namespace Domain::EPSG
