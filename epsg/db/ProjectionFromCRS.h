#pragma once
// The projection of a projected CRS entity: the entity chain reduced to the plain definition the
// projection classes work on.
#include <memory>
#include <string>

#include "epsg/projections/Projection.h"
#include "epsg/projections/ProjectionDefinition.h"

namespace Domain::EPSG {

class CoordRefSys;

// What the chain of the CRS holds, in base units; missing links are flagged, never guessed.
ProjectionDefinition MakeProjectionDefinition(const CoordRefSys& crs);

// Null and "Invalid CRS" without a CRS; otherwise as CreateProjection of its definition.
std::unique_ptr<Projection> CreateProjection(const CoordRefSys* crs, std::string& message);

}  // namespace Domain::EPSG
