#pragma once
// Finds the EPSG projected CRS a ".prj" text describes when its names do not say: by the method and
// its parameter values, the ellipsoid, the prime meridian and the linear unit.
#include <cstdint>
#include <vector>

namespace Domain {
struct ProjectionSummary;
}

namespace Domain::EPSG {

class EPSG_DB;
struct ProjectionDefinition;

// Whether the text's projection is the definition's: the same method code, ellipsoid (axis within
// 1 cm, inverse flattening within 1e-6), prime meridian, linear unit and every parameter value of
// the definition within what the text's printed digits can carry (1e-9 rad, 1 mm, 1e-10), angles a
// turn apart being the same, a conic's standard parallels in either order, and a Mercator (variant
// B) with the standard parallel that makes a variant A's scale factor.
// radiansPerUnit is the text's angular unit, in which its angles are written.
bool PrjMatchesDefinition(const Domain::ProjectionSummary& prj, double radiansPerUnit,
                          const ProjectionDefinition& definition);

// The codes of the projected CRSs of the database that the text matches, among those on the base
// geographic CRS when baseCode is not 0, in code order: two or more when grids share the values,
// which the text then cannot tell apart.
std::vector<std::int32_t> MatchingProjectedCRSs(EPSG_DB& db, const Domain::ProjectionSummary& prj, double radiansPerUnit,
                                                std::int32_t baseCode);

}  // namespace Domain::EPSG
