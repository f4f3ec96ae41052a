#include "epsg/manager/ProjectedCRSIdentifier.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "db/SQLiteWrapper.h"
#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGDaoCRS.h"
#include "epsg/db/EPSG_DB.h"
#include "epsg/db/ProjectionFromCRS.h"
#include "epsg/projections/Projection.h"
#include "shapefiles/GeodeticSummary.h"

namespace Domain::EPSG {

namespace {

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }  // false for NaN

bool ReadNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end;
}

// A parameter the text writes in its angular unit, its linear unit or as a ratio.
enum class Kind { Angle, Length, Ratio };

Kind KindOf(std::int32_t uom_code) {
    if (uom_code == 9102) return Kind::Angle;
    if (uom_code == 9001) return Kind::Length;
    return Kind::Ratio;
}

}  // namespace

bool PrjMatchesDefinition(const Domain::ProjectionSummary& prj, double radiansPerUnit,
                          const ProjectionDefinition& definition) {
    if (!prj.has_projection || prj.projection_method.code == 0 || prj.projection_method.code != definition.methodCode)
        return false;
    ProjectionEllipsoid ellipsoid;
    if (!ellipsoid.Compute(definition.semiMajorAxis, definition.semiMinorAxis, definition.inverseFlattening) ||
        !Near(prj.spheroid.semi_major_axis, ellipsoid.a, 0.01) || !Near(prj.spheroid.inverse_flattening, ellipsoid.invf, 1e-6))
        return false;
    if (!Near(prj.prime_meridian.longitude * radiansPerUnit, definition.primeMeridian, 1e-9)) return false;
    const double unit = definition.axisUnitToMetres > 0.0 ? definition.axisUnitToMetres : 1.0;
    if (!Near(prj.linear_unit_factor / unit, 1.0, 1e-9)) return false;
    for (const ProjectionParameterValue& wanted : definition.parameters) {
        const Domain::ParmSummary* given = nullptr;
        for (const Domain::ParmSummary& p : prj.parameters)
            if (p.parameter.code == wanted.code) given = &p;
        double value = 0.0;
        if (!given || !ReadNumber(given->value, value)) return false;
        switch (KindOf(given->uom_code)) {
            case Kind::Angle:
                if (!Near(value * radiansPerUnit, wanted.value, 1e-9)) return false;
                break;
            case Kind::Length:
                if (!Near(value * prj.linear_unit_factor, wanted.value, 1e-3)) return false;
                break;
            case Kind::Ratio:
                if (!Near(value, wanted.value, 1e-10)) return false;
                break;
        }
    }
    return true;
}

std::int32_t IdentifyProjectedPrj(EPSG_DB& db, const Domain::ProjectionSummary& prj, double radiansPerUnit,
                                  std::int32_t baseCode) {
    if (!prj.has_projection || prj.projection_method.code == 0) return 0;
    std::vector<std::int32_t> candidates;
    try {
        auto query = db.GetConnection()->PrepareQuery(
            "select c.coord_ref_sys_code from epsg_coordinatereferencesystem c join epsg_coordoperation o "
            "on o.coord_op_code = c.projection_conv_code where lower(c.coord_ref_sys_kind) = 'projected' and "
            "c.deprecated = 0 and o.coord_op_method_code = ? and (? = 0 or c.base_crs_code = ?)");
        query->BindInt(prj.projection_method.code);
        query->BindInt(baseCode);
        query->BindInt(baseCode);
        // The result stands on its first row; none when there is no row.
        if (auto rows = db.GetConnection()->QueryPrepared(*query)) {
            do candidates.push_back(rows->ColumnInt(0));
            while (rows->Next());
        }
    } catch (const std::exception&) {
        return 0;
    }
    std::int32_t found = 0;
    for (const std::int32_t code : candidates) {
        const auto crs = db.GetCoordRefSysDAO()->Get(code);
        if (!crs || !PrjMatchesDefinition(prj, radiansPerUnit, MakeProjectionDefinition(*crs))) continue;
        if (found != 0) return 0;  // two grids with these values: the text cannot tell them apart
        found = code;
    }
    return found;
}

}  // namespace Domain::EPSG
