/*
 * Describes one coordinate reference system, with coord_ref_sys_kind deciding which of its parts
 * apply. Codes are stored next to shared pointers to the parts they name, and the pointers stay
 * null until someone resolves them. The kind tests steer validation as well as the base CRS and
 * unit lookups, so the kind has to be set before these are used.
 */
#pragma once
// Coordinate reference system: a row of epsg_coordinatereferencesystem with its resolved parts.
#include <memory>
#include <string>

#include "epsg/AreaEntities.h"
#include "epsg/CoordSysEntities.h"
#include "epsg/DatumEntities.h"
#include "epsg/Entity.h"

namespace Domain::EPSG {

// Only declared, because epsg/CoordOpEntities.h in turn refers to CoordRefSys. A source file that
// looks into projection_conv must include that header.
class CoordOp;

class CoordRefSys : public Entity {
public:
    CoordRefSys() : Entity(EntityType::CoordRefSys) {}

    bool IsProjected() const { return coord_ref_sys_kind == 6; }
    bool IsGeographic() const { return coord_ref_sys_kind == 3 || coord_ref_sys_kind == 4; }
    // Kind 0 is also the default, so a new object counts as compound until its kind is set.
    bool IsCompound() const { return coord_ref_sys_kind == 0; }
    bool IsEngineering() const { return coord_ref_sys_kind == 1; }
    // The kind filter of the CRS selection lists (0 all, 1 geographic, 2 projected, ...).
    bool MatchesKindFilter(int filter) const;
    CoordRefSys* GetBaseGeographicCRS() const;
    // Metres per unit of a projected CRS's first axis; 1.0 when that is not known.
    double GetLinearUnitFactor() const;
    std::string GetScopeText() const;

    int coord_ref_sys_code = 0;
    std::string coord_ref_sys_name;
    int area_of_use_code = 0;
    int coord_ref_sys_kind = 0;
    int coord_sys_code = 0;
    int datum_code = 0;
    int base_crs_code = 0;
    int projection_conv_code = 0;
    int cmpd_horizcrs_code = 0;
    int cmpd_vertcrs_code = 0;
    std::string crs_scope;
    bool show_crs = true;
    AreaPtr area;
    ExtentPtr extent;
    CoordSysPtr coord_sys;
    DatumPtr datum;
    ScopePtr scope;
    // These links may lead to further CRS objects, which have parts of their own. Ownership is
    // shared, so one base CRS can serve several projected ones.
    std::shared_ptr<CoordRefSys> base_crs;
    std::shared_ptr<CoordOp> projection_conv;
    std::shared_ptr<CoordRefSys> cmpd_horizcrs;
    std::shared_ptr<CoordRefSys> cmpd_vertcrs;

protected:
    int GetCodeImpl() const override { return coord_ref_sys_code; }
    void SetCodeImpl(int code) override { coord_ref_sys_code = code; }
    std::string GetNameImpl() const override { return coord_ref_sys_name; }
    void SetNameImpl(const std::string& name) override { coord_ref_sys_name = name; }
    void AppendPropertiesImpl(std::vector<std::string>& lines, unsigned level) const override;
    void CopyFields(const Entity& other) override;
    void CollectReferencedErrors(std::vector<IntegrityError>& errors, int level) const override;
    void ValidateImpl() override;
};

using CoordRefSysPtr = std::shared_ptr<CoordRefSys>;

}  // namespace Domain::EPSG
