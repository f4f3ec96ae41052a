#include "epsg/projections/ProjectionPolyconic.h"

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

double AmPoly_Projection::M(double lat) const {
    return c1_ * lat - c2_ * std::sin(2 * lat) + c3_ * std::sin(4 * lat) - c4_ * std::sin(6 * lat);
}

double AmPoly_Projection::MPrime(double lat) const {
    return c1_ - 2 * c2_ * std::cos(2 * lat) + 4 * c3_ * std::cos(4 * lat) - 6 * c4_ * std::cos(6 * lat);
}

void AmPoly_Projection::ComputeConstants() {
    const double e2 = ellipsoid_.e2, e4 = e2 * e2, e6 = e4 * e2;
    c1_ = 1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256;
    c2_ = 3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024;
    c3_ = 15 * e4 / 256 + 45 * e6 / 1024;
    c4_ = 35 * e6 / 3072;
    M0_ = ellipsoid_.a * M(lat0_);
}

bool AmPoly_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                                double& convergence, double& scale) const {
    const double a = ellipsoid_.a, e2 = ellipsoid_.e2;
    const double dlon = LongitudeFrom(lon, lon0_), s = std::sin(lat);
    if (lat == 0.0) {
        easting = fe_ + a * dlon;
        northing = fn_ - M0_;
    } else {
        const double L = dlon * s;
        const double nuCot = a / std::sqrt(1 - e2 * s * s) / std::tan(lat);
        easting = fe_ + nuCot * std::sin(L);
        northing = fn_ + a * M(lat) - M0_ + nuCot * (1 - std::cos(L));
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
        const double s = std::sin(phi);
        const double Mn = M(phi), Mp = MPrime(phi);
        C = std::sqrt(1 - e2 * s * s) * std::tan(phi);
        const double s2 = std::sin(2 * phi);
        const double next = phi - (A * (C * Mn + 1) - Mn - C * (Mn * Mn + B) / 2) /
                                      (e2 * s2 * (Mn * Mn + B - 2 * A * Mn) * C / 4 + (A - Mn) * (C * Mp - 2 / s2) - Mp);
        if (!std::isfinite(next)) return false;
        // Newton's method: a step of 1e-10 leaves the next iterate within 1e-19.
        const bool settled = std::fabs(next - phi) <= 1e-10;
        phi = next;
        if (settled) {
            const double sn = std::sin(phi);
            C = std::sqrt(1 - e2 * sn * sn) * std::tan(phi);
            lat = phi;
            lon = FoldLongitude(lon0_ + std::asin(x * C) / std::sin(phi));
            return true;
        }
    }
    return false;
}

double AmPoly_Projection::GetLineScaleFactor(double e1, double n1, double e2, double n2) const {
    return GeodesicLineScaleFactor(e1, n1, e2, n2);
}

}  // namespace Domain::EPSG
