/*
 * Projects onto a conformal cone fixed by either one standard parallel with a scale factor or two
 * standard parallels. ReadParameters fills one of the two sets of fields according to variant_,
 * and ComputeConstants reduces either set to n_, aF_, rF_, e0_ and n0_. Forward and Inverse then
 * share one set of formulas and look at variant_ only to choose the central longitude.
 */
#include "epsg/projections/ProjectionLambert.h"

#include <math.h>

#include <cmath>

namespace Domain::EPSG {

Lambert_Projection::Lambert_Projection(const ProjectionDefinition& definition) : Projection(definition) {
    // Variant 4 has one standard parallel and five parameters, variant 5 has two parallels and
    // six.
    if (methodCode_ == 9801) {
        variant_ = 4;
        requiredParameterCount_ = 5;
    } else if (methodCode_ == 9802) {
        variant_ = 5;
        requiredParameterCount_ = 6;
    }
}

std::string Lambert_Projection::GetName() const {
    return "Lambert Conic Conformal Projection " + GetVariantText(variant_);
}

void Lambert_Projection::ReadParameters() {
    if (variant_ == 4) {
        lat0_ = Parameter(8801);
        lon0_ = Parameter(8802);
        k0_ = Parameter(8805);
        fe_ = Parameter(8806);
        fn_ = Parameter(8807);
    } else {
        lat1_ = Parameter(8823);
        lat2_ = Parameter(8824);
        latF_ = Parameter(8821);
        lonF_ = Parameter(8822);
        ef_ = Parameter(8826);
        nf_ = Parameter(8827);
    }
}

// The radius of the parallel at lat, divided by the semi-major axis.
double Lambert_Projection::M(double lat) const {
    const double s = std::sin(lat);
    return std::cos(lat) / std::sqrt(1.0 - ellipsoid_.e2 * s * s);
}

// Equals exp(-psi) for the isometric latitude psi: 1 at the equator, falling towards 0 at the
// north pole and growing without bound towards the south pole.
double Lambert_Projection::T(double lat) const {
    const double e = ellipsoid_.e, s = std::sin(lat);
    return std::tan(kPi / 4 - lat / 2) / std::pow((1.0 - e * s) / (1.0 + e * s), e / 2);
}

void Lambert_Projection::ComputeConstants() {
    const ProjectionDefinition& d = GetDefinition();
    double tF = 0;
    if (variant_ == 4) {
        n_ = std::sin(lat0_);
        // On the equator the cone opens into a cylinder, and F_ would divide by 0.
        if (n_ == 0.0) {
            SetError(d.crsName + "\n\nThe latitude of natural origin makes the cone constant 0");
            return;
        }
        F_ = k0_ * M(lat0_) / (n_ * std::pow(T(lat0_), n_));
        tF = T(lat0_);
        e0_ = fe_;
        n0_ = fn_;
    } else {
        const double lt1 = std::log(T(lat1_)), lt2 = std::log(T(lat2_));
        // Equal parallels would make the quotient below 0/0.
        if (lat1_ == lat2_) {
            // Equal standard parallels: the tangent cone of that parallel.
            n_ = std::sin(lat1_);
        } else {
            n_ = (std::log(M(lat1_)) - std::log(M(lat2_))) / (lt1 - lt2);
        }
        // Also true for NaN. Parallels at 30° and -30° have the same M and so give 0.
        if (!(std::fabs(n_) > 1e-12) || !std::isfinite(n_)) {
            SetError(d.crsName + "\n\nThe standard parallels make the cone constant 0");
            return;
        }
        // Both standard parallels are true to scale, so no extra factor applies. F_ could be taken
        // from lat2_ just as well, since n_ was chosen to make the two agree.
        k0_ = 1.0;
        F_ = M(lat1_) / (n_ * std::pow(T(lat1_), n_));
        tF = T(latF_);
        e0_ = ef_;
        n0_ = nf_;
    }
    // F_ takes the sign of n_, so radii are negative on a southern cone. Inverse uses s_ to
    // restore the sign that hypot loses.
    s_ = n_ >= 0 ? 1.0 : -1.0;
    aF_ = ellipsoid_.a * F_;
    rF_ = aF_ * std::pow(tF, n_);
}

bool Lambert_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                                 double& convergence, double& scale) const {
    // t^n = exp(−n·ψ) with the isometric latitude ψ = asinh(tan φ) − e·atanh(e·sin φ): one
    // exponential where t and its power would take two powers and a tangent.
    double s = 0, c = 0;
    ::sincos(lat, &s, &c);
    const double psi = ellipsoid_.Isometric(s, c);
    const double r = aF_ * std::exp(-n_ * psi);
    const double dlon = LongitudeFrom(lon, variant_ == 4 ? lon0_ : lonF_);
    const double theta = n_ * dlon;
    double st = 0, ct = 0;
    ::sincos(theta, &st, &ct);
    easting = e0_ + r * st;
    northing = n0_ + rF_ - r * ct;
    if (withScale) {
        // At lat0_ in variant 4, r * n_ / a is k0_ * M(lat0_), so the scale there comes to k0_.
        scale = r * n_ / (ellipsoid_.a * M(lat));
        convergence = -theta;
    }
    return true;
}

bool Lambert_Projection::Inverse(double easting, double northing, double& lat, double& lon) const {
    const double x = easting - e0_, y = northing - n0_;
    const double r = s_ * std::hypot(x, rF_ - y);
    // r and aF_ share a sign, so the base is not negative. At the apex r = 0: a positive n_ gives
    // t = 0 and chi = 90°, a negative one gives infinite t and chi = -90°.
    const double t = std::pow(r / aF_, 1.0 / n_);
    const double chi = kPi / 2 - 2.0 * std::atan(t);
    lat = ellipsoid_.LatitudeFromConformal(chi);
    // Both arguments change sign with the cone constant, so theta' keeps its quadrant.
    const double theta = std::atan2(s_ * x, s_ * (rF_ - y));
    lon = FoldLongitude(theta / n_ + (variant_ == 4 ? lon0_ : lonF_));
    return true;
}

}  // namespace Domain::EPSG
