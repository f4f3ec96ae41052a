/*
 * Recognises a projected CRS by its numbers instead of its name. A query first narrows the
 * database to undeprecated projected CRSs with a fitting method and base; each candidate is then
 * loaded, turned into a ProjectionDefinition and held against the text's values. The comparison is
 * done in radians and metres, the units of the definition, so the text's values are converted
 * first. It stops at the first difference.
 */
#include "epsg/manager/ProjectedCRSIdentifier.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "app/Definitions.h"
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

// Succeeds only when the whole text is one number: "500000" is read, while "500000 m" or an empty
// text is refused. from_chars ignores the locale, so the decimal sign is always a point.
bool ReadNumber(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end;
}

// A parameter the text writes in its angular unit, its linear unit or as a ratio.
enum class Kind { Angle, Length, Ratio };

// Units other than these two fall through to Ratio, so their values are compared as written,
// without conversion.
Kind KindOf(std::int32_t uom_code) {
    if (uom_code == 9102) return Kind::Angle;
    if (uom_code == 9001) return Kind::Length;
    return Kind::Ratio;
}

}  // namespace

bool PrjMatchesDefinition(const Domain::ProjectionSummary& prj, double radiansPerUnit,
                          const ProjectionDefinition& definition) {
    // ESRI writes every Mercator as variant B, whose standard parallel gives variant A's scale factor.
    const bool mercatorAsB = prj.projection_method.code == 9805 && definition.methodCode == 9804;
    if (!prj.has_projection || prj.projection_method.code == 0 ||
        (prj.projection_method.code != definition.methodCode && !mercatorAsB))
        return false;
    // The spheroid is checked before the parameters because the Mercator case below also needs its
    // e2.
    ProjectionEllipsoid ellipsoid;
    if (!ellipsoid.Compute(definition.semiMajorAxis, definition.semiMinorAxis, definition.inverseFlattening) ||
        !Near(prj.spheroid.semi_major_axis, ellipsoid.a, 0.01) || !Near(prj.spheroid.inverse_flattening, ellipsoid.invf, 1e-6))
        return false;
    // Both dialects give the prime meridian in degrees, whatever the angular unit.
    if (!Near(prj.prime_meridian.longitude * DEG_TO_RAD, definition.primeMeridian, 1e-9)) return false;
    // A definition without a unit factor counts as metres. Comparing the ratio makes the tolerance
    // relative: 0.3048 against the US survey foot, 0.3048006096, is off by about 2e-6 and is
    // refused.
    const double unit = definition.axisUnitToMetres > 0.0 ? definition.axisUnitToMetres : 1.0;
    if (!Near(prj.linear_unit_factor / unit, 1.0, 1e-9)) return false;
    // Gives the last parameter with the code, or null when the text has none. The pointer leads
    // into prj.parameters and is good only as long as prj is.
    const auto find = [&](std::int32_t code) -> const Domain::ParmSummary* {
        const Domain::ParmSummary* given = nullptr;
        for (const Domain::ParmSummary& p : prj.parameters)
            if (p.parameter.code == code) given = &p;
        return given;
    };
    // A missing or unreadable value never fits, so callers may pass the result of find unchecked.
    const auto fits = [&](const Domain::ParmSummary* given, double wanted) {
        double value = 0.0;
        if (!given || !ReadNumber(given->value, value)) return false;
        switch (KindOf(given->uom_code)) {
            case Kind::Angle:
                // ESRI writes azimuths signed: -36.97 for 323.03.
                return Near(FoldLongitude(value * radiansPerUnit - wanted), 0.0, 1e-9);
            case Kind::Length:
                // For a text in feet, 1640416.6667 * 0.3048 gives 500000 m, which fits a false
                // easting of 500000.
                return Near(value * prj.linear_unit_factor, wanted, 1e-3);
            case Kind::Ratio:
                return Near(value, wanted, 1e-10);
        }
        return false;
    };
    const std::int32_t method = definition.methodCode;
    const bool hotine = method == 9812 || method == 9815;
    // A conic's two standard parallels make the same grid in either order, and texts give both.
    const bool conic = method == 9802 || method == 9803 || method == 9822;
    // The definition's parameters lead the loop: each of them must be found in the text, while a
    // parameter that only the text has is not looked at.
    for (const ProjectionParameterValue& wanted : definition.parameters) {
        if (mercatorAsB && wanted.code == 8801) {
            if (!Near(wanted.value, 0.0, 1e-12)) return false;  // variant B's origin is on the equator
            continue;
        }
        if (mercatorAsB && wanted.code == 8805) {
            // Variant A's scale factor is rebuilt from the standard parallel as cos P / sqrt(1 -
            // e2 sin² P). A parallel of 0 gives 1; 42 degrees with an e2 of 0.0066934 gives about
            // 0.74426.
            const Domain::ParmSummary* given = find(8823);
            double parallel = 0.0;
            if (!given || !ReadNumber(given->value, parallel)) return false;
            const double sinP = std::sin(parallel * radiansPerUnit), cosP = std::cos(parallel * radiansPerUnit);
            if (!Near(cosP / std::sqrt(1.0 - ellipsoid.e2 * sinP * sinP), wanted.value, 1e-10)) return false;
            continue;
        }
        const Domain::ParmSummary* given = find(wanted.code);
        // ESRI's oblique Mercators without a rectified-grid angle turn the grid by the azimuth.
        if (!given && hotine && wanted.code == 8814) given = find(8813);
        if (fits(given, wanted.value)) continue;
        // When the definition's first parallel is 49 and the text gives 44 and 49, the test
        // against 8823 fails and the one against 8824 succeeds.
        if (conic && (wanted.code == 8823 || wanted.code == 8824) && fits(find(wanted.code == 8823 ? 8824 : 8823), wanted.value))
            continue;
        return false;
    }
    return true;
}

// An empty result means no match, a text without a known projection method, or a failed query; the
// caller cannot tell these apart.
std::vector<std::int32_t> MatchingProjectedCRSs(EPSG_DB& db, const Domain::ProjectionSummary& prj, double radiansPerUnit,
                                                std::int32_t baseCode) {
    std::vector<std::int32_t> found;
    if (!prj.has_projection || prj.projection_method.code == 0) return found;
    std::vector<std::int32_t> candidates;
    try {
        // A baseCode of 0 makes its condition true for every row, which is why it is bound twice.
        // The two method places let a variant B text also reach the variant A definitions; for
        // other methods both hold the same code.
        auto query = db.GetConnection()->PrepareQuery(
            "select c.coord_ref_sys_code from epsg_coordinatereferencesystem c join epsg_coordoperation o "
            "on o.coord_op_code = c.projection_conv_code where lower(c.coord_ref_sys_kind) = 'projected' and "
            "c.deprecated = 0 and o.coord_op_method_code in (?, ?) and (? = 0 or c.base_crs_code = ?) "
            "order by c.coord_ref_sys_code");
        query->BindInt(prj.projection_method.code);
        query->BindInt(prj.projection_method.code == 9805 ? 9804 : prj.projection_method.code);
        query->BindInt(baseCode);
        query->BindInt(baseCode);
        // The result stands on its first row; none when there is no row.
        if (auto rows = db.GetConnection()->QueryPrepared(*query)) {
            do candidates.push_back(rows->ColumnInt(0));
            while (rows->Next());
        }
    } catch (const std::exception&) {
        return found;
    }
    // The codes were gathered first, so the query and its rows are already released when the DAO
    // starts reading entities.
    for (const std::int32_t code : candidates) {
        const auto crs = db.GetCoordRefSysDAO()->Get(code);
        if (crs && PrjMatchesDefinition(prj, radiansPerUnit, MakeProjectionDefinition(*crs))) found.push_back(code);
    }
    return found;
}

}  // namespace Domain::EPSG
