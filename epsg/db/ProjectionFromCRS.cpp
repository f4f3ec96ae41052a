#include "epsg/db/ProjectionFromCRS.h"

#include "app/Definitions.h"
#include "app/StringUtils.h"
#include "epsg/CoordOpEntities.h"
#include "epsg/CoordRefSys.h"

namespace Domain::EPSG {

namespace {

double InBaseUnit(const UOMPtr& uom, double value) { return uom ? uom->ToBaseUnit(value) : value; }

}  // namespace

ProjectionDefinition MakeProjectionDefinition(const CoordRefSys& crs) {
    ProjectionDefinition d;
    d.crsCode = crs.GetCode();
    d.crsName = crs.GetName();
    d.isProjected = crs.IsProjected();

    const CoordOp* conversion = crs.projection_conv.get();
    d.hasConversion = conversion != nullptr;
    d.hasMethod = conversion && conversion->method;
    if (conversion) {
        d.conversionName = conversion->coord_op_name;
        if (conversion->method) {
            d.methodCode = conversion->method->coord_op_method_code;
            d.methodName = conversion->method->coord_op_method_name;
        }
        for (const CoordOpParmValPtr& value : conversion->parameter_values) {
            if (!value || !value->param_value_file_ref.empty()) continue;
            d.parameters.push_back({value->parameter_code, InBaseUnit(value->uom, value->parameter_value)});
        }
    }

    const CoordRefSys* base = crs.base_crs.get();
    const Datum* datum = base ? base->datum.get() : nullptr;
    d.hasBaseCRS = base != nullptr;
    d.hasDatum = datum != nullptr;
    d.hasEllipsoid = datum && datum->ellipsoid;
    d.hasPrimeMeridian = datum && datum->prime_meridian;
    if (d.hasEllipsoid) {
        const Ellipsoid& e = *datum->ellipsoid;
        d.semiMajorAxis = InBaseUnit(e.uom, e.semi_major_axis);
        d.semiMinorAxis = InBaseUnit(e.uom, e.semi_minor_axis);
        d.inverseFlattening = e.inv_flattening;
    }
    if (d.hasPrimeMeridian) {
        const PrimeMeridian& pm = *datum->prime_meridian;
        // A meridian without a unit is taken in degrees, the dataset's usual unit.
        d.primeMeridian = pm.uom ? pm.uom->ToBaseUnit(pm.greenwich_longitude) : pm.greenwich_longitude * DEG_TO_RAD;
    }

    const CoordSys* cs = crs.coord_sys.get();
    if (cs && cs->axis1 && cs->axis1->uom) d.axisUnitToMetres = cs->axis1->uom->ToBaseUnit(1.0);
    if (cs) {
        for (const CoordAxis* axis : {cs->axis1.get(), cs->axis2.get()}) {
            if (!axis) continue;
            // Plain directions only: the polar grids' "North along 90°E" and the like are the
            // methods' own business.
            if (Utils::EqualsNoCase(axis->coord_axis_orientation, "west")) d.westAxis = true;
            else if (Utils::EqualsNoCase(axis->coord_axis_orientation, "south")) d.southAxis = true;
        }
    }
    return d;
}

std::unique_ptr<Projection> CreateProjection(const CoordRefSys* crs, std::string& message) {
    if (!crs) {
        message = "Invalid CRS";
        return nullptr;
    }
    const ProjectionDefinition definition = MakeProjectionDefinition(*crs);
    return CreateProjection(&definition, message);
}

}  // namespace Domain::EPSG
