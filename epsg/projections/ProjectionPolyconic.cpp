#include "epsg/projections/ProjectionPolyconic.h"

#include <math.h>

#include <cmath>

namespace Domain::EPSG {

namespace {
constexpr int kMaxRounds = 50;
}

AmPoly_Projection::AmPoly_Projection(const ProjectionDefinition& definition) : Projection(definition) {
    requiredParameterCount_ = 4;
}

std::string AmPoly_Projection::GetName() const { return "American Polyconic"; }

void AmPoly_Projection::ReadParameters() {
    lat0_ = Parameter(8801);
    lon0_ = Parameter(8802);
    fe_ = Parameter(8806);
    fn_ = Parameter(8807);
}

void AmPoly_Projection::ComputeConstants() {
    M0_ = ellipsoid_.a * ellipsoid_.MeridianArc(lat0_, std::sin(lat0_), std::cos(lat0_));
}

bool AmPoly_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                                double& convergence, double& scale) const {
    const double a = ellipsoid_.a, e2 = ellipsoid_.e2;
    const double dlon = LongitudeFrom(lon, lon0_);
    double s = 0, c = 0;
    ::sincos(lat, &s, &c);
    if (lat == 0.0) {
        easting = fe_ + a * dlon;
        northing = fn_ - M0_;
    } else {
        double sL = 0, cL = 0;
        ::sincos(dlon * s, &sL, &cL);
        const double nuCot = a / std::sqrt(1 - e2 * s * s) * c / s;
        easting = fe_ + nuCot * sL;
        northing = fn_ + a * ellipsoid_.MeridianArc(lat, s, c) - M0_ + nuCot * (1 - cL);
    }
    if (withScale) {
        double k = 0;
        if (!NumericDistortion(lat, lon, convergence, scale, k)) return false;
    }
    return true;
}

bool AmPoly_Projection::Inverse(double easting, double northing, double& lat, double& lon) const {
    const double a = ellipsoid_.a, e2 = ellipsoid_.e2;
    if (northing - fn_ == -M0_) {
        lat = 0.0;
        lon = FoldLongitude(lon0_ + (easting - fe_) / a);
        return true;
    }
    const double A = (northing - fn_ + M0_) / a;
    const double x = (easting - fe_) / a;
    const double B = A * A + x * x;
    double phi = A, C = 0;
    for (int round = 0; round < kMaxRounds; ++round) {
        double s = 0, c = 0, Mp = 0;
        ::sincos(phi, &s, &c);
        const double Mn = ellipsoid_.MeridianArc(phi, s, c, &Mp);
        C = std::sqrt(1 - e2 * s * s) * s / c;
        const double s2 = 2 * s * c;
        const double next = phi - (A * (C * Mn + 1) - Mn - C * (Mn * Mn + B) / 2) /
                                      (e2 * s2 * (Mn * Mn + B - 2 * A * Mn) * C / 4 + (A - Mn) * (C * Mp - 2 / s2) - Mp);
        if (!std::isfinite(next)) return false;
        // Newton's method: a step of 1e-10 leaves the next iterate within 1e-19.
        const bool settled = std::fabs(next - phi) <= 1e-10;
        phi = next;
        if (settled) {
            double sn = 0, cn = 0;
            ::sincos(phi, &sn, &cn);
            C = std::sqrt(1 - e2 * sn * sn) * sn / cn;
            lat = phi;
            lon = FoldLongitude(lon0_ + std::asin(x * C) / sn);
            return true;
        }
    }
    return false;
}

double AmPoly_Projection::GetLineScaleFactor(double e1, double n1, double e2, double n2) const {
    return GeodesicLineScaleFactor(e1, n1, e2, n2);
}

}  // namespace Domain::EPSG
