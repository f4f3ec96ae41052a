#pragma once
// Geodesic helpers of the projections: Vincenty's inverse problem and the reversible-polynomial
// coefficients of the geodetic parameter file mapping.
#include <cstdint>
#include <vector>

namespace Domain::EPSG {

// Distance (metres) and azimuths (radians) between two points on the ellipsoid of semi-major axis
// a (metres) and flattening f. The forward azimuth is in (-pi, pi], the back azimuth (from the
// second point towards the first) in [0, 2pi). Coincident points give 0 for all three. False when
// the iteration does not settle, as it may not for nearly antipodal points, or the input is not
// finite; the outputs are then untouched.
bool VincentyInverse(double a, double f, double lat1, double lon1, double lat2, double lon2,
                     double& distance, double& forwardAzimuth, double& backAzimuth);

// One coefficient of the degree-4 reversible polynomial (unit code 9203, coefficient).
struct PolynomialCoefficient {
    std::int32_t parameterCode = 0;
    double value = 0.0;
    std::int32_t uomCode = 9203;
};

// Appends the thirty coefficients in their fixed order, every one negated when reverse is set.
void AppendPolynomialCoefficients(std::vector<PolynomialCoefficient>& list, bool reverse);

}  // namespace Domain::EPSG
