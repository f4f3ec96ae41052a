#include "epsg/projections/ProjectionPolyconic.h"

#include <math.h>

#include <algorithm>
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
    // The point lies on the circle of the parallel φ where f(φ) = d − C·(d² + x²)/2 is 0, with
    // d = A − M(φ): the textbook's A·(C·M + 1) − M − C·(M² + B)/2 expanded, which near a pole, where
    // C grows without bound, subtracts terms of 1e8 to leave one of 1e-8 and misses the pole by
    // 13 cm. In the derivative the first term divides by C: multiplied by it, as some print it, the
    // step points the wrong way once C passes 2, and the iterates run off from 30 degrees north 80
    // east of the central meridian.
    const auto onParallel = [&](double phi, double* slope) {
        double s = 0, c = 0, Mp = 0;
        ::sincos(phi, &s, &c);
        const double Mn = ellipsoid_.MeridianArc(phi, s, c, &Mp);
        const double C = std::sqrt(1 - e2 * s * s) * s / c;
        const double s2 = 2 * s * c, d = A - Mn, r2 = d * d + x * x;
        if (slope) *slope = e2 * s2 * r2 / (4 * C) + d * (C * Mp - 2 / s2) - Mp;
        return d - C * r2 / 2;
    };
    // The longitude of the point on the circle of the parallel φ, from the arc's sine x·C and its
    // cosine 1 − d·C (the arc sine alone takes it back into a quarter turn, which near the poles it
    // passes); false beyond half a turn from the meridian, where the circle is no parallel's.
    const auto along = [&](double phi, double& at) {
        if (!(std::fabs(phi) <= kPi / 2)) return false;
        double s = 0, c = 0;
        ::sincos(phi, &s, &c);
        const double C = std::sqrt(1 - e2 * s * s) * s / c, d = A - ellipsoid_.MeridianArc(phi, s, c);
        const double fromMeridian = std::atan2(x * C, 1 - d * C) / s;
        if (!(std::fabs(fromMeridian) <= kPi)) return false;
        at = FoldLongitude(lon0_ + fromMeridian);
        return true;
    };
    // Newton's method from A. Away from the poles a step of 1e-10 leaves the next iterate within
    // 1e-19; near them, where the steps shrink by halves, within 1e-10.
    double phi = A;
    for (int round = 0; round < kMaxRounds; ++round) {
        double slope = 0;
        const double next = phi - onParallel(phi, &slope) / slope;
        if (!std::isfinite(next)) break;
        const bool settled = std::fabs(next - phi) <= 1e-10;
        phi = next;
        if (!settled) continue;
        if (!along(phi, lon)) break;
        lat = phi;
        return true;
    }
    // Far off the meridian Newton's method runs off, or settles on a circle beyond a pole or one
    // that meets the point more than half a turn along. The parallels through the point lie where
    // f changes sign between whole degrees of latitude (it runs from +∞ at the south pole to −∞ at
    // the north); the degrees are searched outwards from A, the nearer of the two next in turn
    // first, each change narrowed down by Newton's steps, by halves where a step would leave the
    // degree, and the first parallel that meets the point within half a turn is taken.
    constexpr int kDegrees = 180;
    constexpr double kDegree = kPi / kDegrees, edge = kPi / 2 - 1e-12;
    const double start = std::fmax(-edge, std::fmin(edge, A));
    const auto bound = [&](int k) { return k <= 0 ? -edge : k >= kDegrees ? edge : -kPi / 2 + k * kDegree; };
    const auto root = [&](double lo, double hi, double fLo) {
        double phi = (lo + hi) / 2;
        for (int round = 0; round < 100 && hi - lo > 1e-15; ++round) {
            double slope = 0;
            const double f = onParallel(phi, &slope);
            if (f == 0.0) return phi;
            if ((f > 0) == (fLo > 0)) lo = phi;
            else hi = phi;
            const double next = phi - f / slope;
            const bool inside = next > lo && next < hi;
            if (inside && std::fabs(next - phi) <= 1e-15) return next;
            phi = inside ? next : (lo + hi) / 2;
        }
        return phi;
    };
    const int first = std::min(kDegrees - 1, static_cast<int>((start + kPi / 2) / kDegree));
    int up = first, down = first - 1;  // the next degrees to search northwards and southwards
    double fUp = onParallel(bound(first), nullptr), fDown = fUp;
    while (up < kDegrees || down >= 0) {
        const double upGap = up < kDegrees ? bound(up) - start : HUGE_VAL;
        const double downGap = down >= 0 ? start - bound(down + 1) : HUGE_VAL;
        const bool north = upGap <= downGap;
        const int k = north ? up : down;
        const double fLower = north ? fUp : onParallel(bound(k), nullptr);
        const double fUpper = north ? onParallel(bound(k + 1), nullptr) : fDown;
        if (north) {
            fUp = fUpper;
            ++up;
        } else {
            fDown = fLower;
            --down;
        }
        if (!std::isfinite(fLower) || !std::isfinite(fUpper) || (fLower > 0) == (fUpper > 0)) continue;
        const double phi = root(bound(k), bound(k + 1), fLower);
        if (along(phi, lon)) {
            lat = phi;
            return true;
        }
    }
    return false;
}

double AmPoly_Projection::GetLineScaleFactor(double e1, double n1, double e2, double n2) const {
    return GeodesicLineScaleFactor(e1, n1, e2, n2);
}

}  // namespace Domain::EPSG
