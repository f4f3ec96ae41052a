/*
 * Maps latitude and longitude onto an equal-area cone and back. ReadParameters fills the angles
 * and offsets; ComputeConstants then reduces them to the cone constant n_, C_, the false origin's
 * radius rhoF_ and the pole's authalic value alphaPole_, so it has to run second. Forward and
 * Inverse work from those stored results, and ScaleAxes takes its scale from Forward.
 */
#include "epsg/projections/ProjectionAlbers.h"

#include <cmath>

namespace Domain::EPSG {

Albers_EA_Projection::Albers_EA_Projection(const ProjectionDefinition& definition) : Projection(definition) {
    requiredParameterCount_ = 6;
}

std::string Albers_EA_Projection::GetName() const { return "Albers Equal Area"; }

void Albers_EA_Projection::ReadParameters() {
    latF_ = Parameter(8821);
    lonF_ = Parameter(8822);
    lat1_ = Parameter(8823);
    lat2_ = Parameter(8824);
    ef_ = Parameter(8826);
    nf_ = Parameter(8827);
}

void Albers_EA_Projection::ComputeConstants() {
    const ProjectionDefinition& d = GetDefinition();
    // The closed form for alphaPole_ below divides by e, so a sphere has to be turned away before
    // it.
    if (ellipsoid_.e == 0.0) {
        SetError(d.crsName + "\n\nAlbers Equal Area needs an ellipsoid, not a sphere");
        return;
    }
    const double e2 = ellipsoid_.e2;
    const double s1 = std::sin(lat1_), s2 = std::sin(lat2_);
    const double m1 = std::cos(lat1_) / std::sqrt(1 - e2 * s1 * s1);
    const double m2 = std::cos(lat2_) / std::sqrt(1 - e2 * s2 * s2);
    const double a1 = ellipsoid_.Authalic(lat1_), a2 = ellipsoid_.Authalic(lat2_);
    // Equal standard parallels: the tangent cone, the limit of the secant one.
    n_ = lat1_ == lat2_ ? s1 : (m1 * m1 - m2 * m2) / (a2 - a1);
    // The negated comparison also catches NaN. Parallels at 30° and -30° give m1 equal to m2,
    // hence n_ = 0 and infinite radii.
    if (!(std::fabs(n_) > 1e-12) || !std::isfinite(n_)) {
        SetError(d.crsName + "\n\nThe standard parallels make the cone constant 0");
        return;
    }
    // C_ - n_ * Authalic(lat) comes to m² on both standard parallels, which makes the scale 1
    // there. On a southern cone n_ is negative, and rhoF_ and Forward's rho are negative with it.
    C_ = m1 * m1 + n_ * a1;
    rhoF_ = ellipsoid_.a * std::sqrt(C_ - n_ * ellipsoid_.Authalic(latF_)) / n_;
    const double e = ellipsoid_.e;
    alphaPole_ = 1 - (1 - e2) / (2 * e) * std::log((1 - e) / (1 + e));
}

bool Albers_EA_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                                   double& convergence, double& scale) const {
    const double root = std::sqrt(C_ - n_ * ellipsoid_.Authalic(lat));
    const double rho = ellipsoid_.a * root / n_;
    const double theta = n_ * LongitudeFrom(lon, lonF_);
    easting = ef_ + rho * std::sin(theta);
    northing = nf_ + rhoF_ - rho * std::cos(theta);
    if (withScale) {
        const double s = std::sin(lat);
        scale = root / (std::cos(lat) / std::sqrt(1 - ellipsoid_.e2 * s * s));
        convergence = -theta;
    }
    return true;
}

bool Albers_EA_Projection::ScaleAxes(double lat, double lon, double& largest, double& smallest) const {
    // Equal-area, with the meridians crossing the parallels at right angles: the scale along the
    // meridian is the inverse of the one along the parallel, and the two are the largest and the
    // smallest.
    const double offPole = std::fmax(-kPi / 2 + kDifferenceStep, std::fmin(kPi / 2 - kDifferenceStep, lat));
    double e = 0, n = 0, convergence = 0, k = 0;
    if (!Forward(offPole, lon, e, n, true, convergence, k) || !(k > 0) || !std::isfinite(k)) return false;
    // k = 1.25 and k = 0.8 both give the pair 1.25 and 0.8.
    largest = std::fmax(k, 1 / k);
    smallest = std::fmin(k, 1 / k);
    return true;
}

bool Albers_EA_Projection::Inverse(double easting, double northing, double& lat, double& lon) const {
    const double a = ellipsoid_.a;
    const double x = easting - ef_, y = rhoF_ - (northing - nf_);
    const double sgn = n_ < 0 ? -1.0 : 1.0;
    // A negative n_ makes rho negative, which would turn the angle by half a circle; changing both
    // signs undoes that.
    const double theta = std::atan2(sgn * x, sgn * y);
    const double rho2 = x * x + y * y;
    const double alpha = (C_ - rho2 * n_ * n_ / (a * a)) / n_;
    const double ratio = alpha / alphaPole_;
    // Beyond the pole's authalic value no latitude exists. The small margin lets a pole through
    // when rounding puts it just over 1.
    if (std::fabs(ratio) > 1.0 + 1e-12) return false;
    lat = LatitudeFromAuthalic(alpha, alphaPole_);
    lon = lonF_ + theta / n_;
    return true;
}

double Albers_EA_Projection::GetLineScaleFactor(double e1, double n1, double e2, double n2) const {
    return GeodesicLineScaleFactor(e1, n1, e2, n2);
}

}  // namespace Domain::EPSG
