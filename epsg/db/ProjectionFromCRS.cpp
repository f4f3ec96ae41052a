/*
 * Reduces a CRS entity and the entities it points to into plain structures: the definition that
 * projections are created from, and the summary of the same CRS as a ".prj" text describes it.
 * MakeProjectionDefinition follows the chain from the CRS to its conversion, base CRS, datum and
 * axes, bringing values into base units. MakePrjSummary takes the linear unit from that
 * definition, then turns base units back into degrees and the CRS's own length unit.
 * CreateProjection starts from a CRS pointer that may be null.
 */
#include "epsg/db/ProjectionFromCRS.h"

#include "app/Definitions.h"
#include "app/StringUtils.h"
#include "epsg/CoordOpEntities.h"
#include "epsg/CoordRefSys.h"
#include "shapefiles/GeodeticSummary.h"
#include "shapefiles/PrjNames.h"
#include "shapefiles/ShapeText.h"

namespace Domain::EPSG {

namespace {

// A value without a unit passes through unchanged, so it is taken as being in base units already.
double InBaseUnit(const UOMPtr& uom, double value) { return uom ? uom->ToBaseUnit(value) : value; }

}  // namespace

// The links are tested before they are followed, so a partly loaded CRS gives a partly filled
// definition: fields behind a missing link keep their defaults, and the has flags tell the two
// cases apart.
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
            // A parameter given by a file reference has no number to convert, so it is left out
            // together with null entries; the others keep their order.
            if (!value || !value->param_value_file_ref.empty()) continue;
            d.parameters.push_back({value->parameter_code, InBaseUnit(value->uom, value->parameter_value)});
        }
    }

    // The datum is looked up on the base CRS alone. A CRS without a base therefore ends with no
    // datum, ellipsoid or prime meridian here, even if it holds a datum itself.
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
    // Converting 1.0 yields the factor itself: 0.3048 for an axis in feet of 0.3048 m. The first
    // axis speaks for the whole system.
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

ProjectionSummary MakePrjSummary(const CoordRefSys& crs) {
    ProjectionSummary s;
    // Without a base the CRS itself fills the geographic part and the function returns before the
    // projection part.
    const bool projected = crs.IsProjected() && crs.base_crs;
    const CoordRefSys& geographic = projected ? *crs.base_crs : crs;
    s.has_geographic = true;
    s.geographic_crs = {geographic.coord_ref_sys_code, geographic.coord_ref_sys_name};
    if (const Datum* datum = geographic.datum.get()) {
        s.datum = {datum->datum_code, datum->datum_name};
        if (const Ellipsoid* e = datum->ellipsoid.get()) {
            ProjectionEllipsoid computed;
            computed.Compute(InBaseUnit(e->uom, e->semi_major_axis), InBaseUnit(e->uom, e->semi_minor_axis),
                             e->inv_flattening);
            s.spheroid = {{e->ellipsoid_code, e->ellipsoid_name}, computed.a, computed.invf};
        }
        if (const PrimeMeridian* pm = datum->prime_meridian.get()) {
            // Going through radians brings any angular unit to degrees: 2.5969213 grads come out
            // as 2.33722917.
            const double radians =
                pm->uom ? pm->uom->ToBaseUnit(pm->greenwich_longitude) : pm->greenwich_longitude * DEG_TO_RAD;
            s.prime_meridian = {{pm->prime_meridian_code, pm->prime_meridian_name}, radians * RAD_TO_DEG};
        }
    }
    if (!projected) return s;
    s.has_projection = true;
    s.projected_crs = {crs.coord_ref_sys_code, crs.coord_ref_sys_name};
    const ProjectionDefinition definition = MakeProjectionDefinition(crs);
    // The lengths below are divided by this factor, so a zero or negative one is replaced by 1,
    // which means metres.
    s.linear_unit_factor = definition.axisUnitToMetres > 0.0 ? definition.axisUnitToMetres : 1.0;
    const CoordOp* conversion = crs.projection_conv.get();
    const CoordOpMethod* method = conversion ? conversion->method.get() : nullptr;
    if (!method) return s;
    const std::int32_t methodCode = method->coord_op_method_code;
    const std::string gdalMethod = App::Shapefiles::PrjDialectMethodName(methodCode, "GDAL");
    s.projection_method = {methodCode, gdalMethod.empty() ? method->coord_op_method_name : gdalMethod};
    for (const CoordOpParmValPtr& value : conversion->parameter_values) {
        if (!value || !value->param_value_file_ref.empty()) continue;
        ParmSummary p;
        p.parameter.code = value->parameter_code;
        p.parameter.name = App::Shapefiles::PrjDialectParameterName(methodCode, value->parameter_code, "GDAL");
        // The method's own parameter list is searched only when the dialect has no name; a code
        // missing from both leaves the name empty.
        if (p.parameter.name.empty())
            for (const auto& known : method->parameters)
                if (known && known->parameter_code == value->parameter_code) p.parameter.name = known->parameter_name;
        double v = InBaseUnit(value->uom, value->parameter_value);
        // In base units now: radians (also from sexagesimal units), metres or unity.
        const UOM* unit = value->uom.get();
        const bool angle = unit && unit->IsAngle(), length = unit && unit->IsLength();
        // A false easting of 500000 m becomes about 1640419.948 when the CRS's axes are in feet of
        // 0.3048 m.
        if (angle) v *= RAD_TO_DEG;
        else if (length) v /= s.linear_unit_factor;
        p.value = App::Shapefiles::FormatGeneralReal(v);
        p.uom_code = angle ? 9102 : length ? 9001 : 9201;
        s.parameters.push_back(std::move(p));
    }
    return s;
}

// Without a method there is nothing to name, so a projected CRS lacking its conversion or method
// gives empty text too.
std::string MethodNotImplementedText(const CoordRefSys& crs) {
    const CoordOp* conversion = crs.IsProjected() ? crs.projection_conv.get() : nullptr;
    const CoordOpMethod* method = conversion ? conversion->method.get() : nullptr;
    if (!method || IsMethodImplemented(method->coord_op_method_code)) return std::string();
    return MethodNotImplementedText(crs.GetCode(), method->coord_op_method_name, method->coord_op_method_code);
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
