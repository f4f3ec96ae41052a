#pragma once
// The projection of a projected CRS entity: the entity chain reduced to the plain definition the
// projection classes work on.
#include <memory>
#include <string>

#include "epsg/projections/Projection.h"
#include "epsg/projections/ProjectionDefinition.h"

namespace Domain {
struct ProjectionSummary;
}

namespace Domain::EPSG {

class CoordRefSys;

// What the chain of the CRS holds, in base units; missing links are flagged, never guessed.
ProjectionDefinition MakeProjectionDefinition(const CoordRefSys& crs);

// The CRS as a ".prj" text describes it, with its EPSG codes, in the names of GDAL's texts where
// they have one (the EPSG names otherwise): angles in degrees, lengths in the CRS's unit. A
// projected CRS without a base or a geographic one stands alone.
ProjectionSummary MakePrjSummary(const CoordRefSys& crs);

// What is said of a projected CRS whose method the program does not implement; empty for any
// other CRS.
std::string MethodNotImplementedText(const CoordRefSys& crs);

// Null and "Invalid CRS" without a CRS; otherwise as CreateProjection of its definition.
std::unique_ptr<Projection> CreateProjection(const CoordRefSys* crs, std::string& message);

}  // namespace Domain::EPSG
