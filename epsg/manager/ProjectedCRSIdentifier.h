#pragma once
// Finds the EPSG projected CRS a ".prj" text describes when its names do not say: by the method and
// its parameter values, the ellipsoid, the prime meridian and the linear unit.
#include <cstdint>

namespace Domain {
struct ProjectionSummary;
}

namespace Domain::EPSG {

class EPSG_DB;
struct ProjectionDefinition;

// Whether the text's projection is the definition's: the same method code, ellipsoid (axis within
// 1 cm, inverse flattening within 1e-6), prime meridian, linear unit and every parameter value of
// the definition within what the text's printed digits can carry (1e-9 rad, 1 mm, 1e-10).
// radiansPerUnit is the text's angular unit, in which its angles are written.
bool PrjMatchesDefinition(const Domain::ProjectionSummary& prj, double radiansPerUnit,
                          const ProjectionDefinition& definition);

// The code of the one projected CRS of the database that the text matches, among those in use on
// the base geographic CRS when baseCode is not 0; 0 when none or more than one matches, so that a
// code handed out is never another CRS's.
std::int32_t IdentifyProjectedPrj(EPSG_DB& db, const Domain::ProjectionSummary& prj, double radiansPerUnit,
                                  std::int32_t baseCode);

}  // namespace Domain::EPSG
