#pragma once
// Projection definitions built in code for the projection tests.
#include "epsg/projections/ProjectionDefinition.h"

#include <initializer_list>
#include <utility>

namespace ProjectionTesting {

// The GRS 1980 ellipsoid.
inline constexpr double kGrs80A = 6378137.0, kGrs80Invf = 298.257222101;

// Angles of the angular parameter codes in degrees, the rest in metres or unity; an inverse
// flattening of 0 makes a sphere of radius a.
Domain::EPSG::ProjectionDefinition MakeDefinition(int method, double a, double invf,
                                                  std::initializer_list<std::pair<int, double>> parameters,
                                                  double primeMeridianDeg);

}  // namespace ProjectionTesting
