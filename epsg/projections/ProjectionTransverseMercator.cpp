#include "epsg/projections/ProjectionTransverseMercator.h"

#include <math.h>

#include <cmath>

namespace Domain::EPSG {

TM_Projection::TM_Projection(const ProjectionDefinition& definition) : Projection(definition) {
    requiredParameterCount_ = 5;
}

std::string TM_Projection::GetName() const { return "Transverse Mercator"; }

bool TM_Projection::InDomain(double, double lon) const { return std::fabs(LongitudeFrom(lon, lon0_)) <= kPi / 2; }

void TM_Projection::ReadParameters() {
    lat0_ = Parameter(8801);
    lon0_ = Parameter(8802);
    k0_ = Parameter(8805);
    fe_ = Parameter(8806);
    fn_ = Parameter(8807);
}

void TM_Projection::ComputeConstants() {
    // A sphere (1/f = 0) is the limit n = 0 of the series.
    const double f = ellipsoid_.invf == 0.0 ? 0.0 : 1.0 / ellipsoid_.invf;
    const double n = f / (2.0 - f), n2 = n * n, n3 = n2 * n, n4 = n3 * n;
    B_ = ellipsoid_.a / (1.0 + n) * (1.0 + n2 / 4.0 + n4 / 64.0);
    h_[0] = n / 2.0 - 2.0 / 3.0 * n2 + 5.0 / 16.0 * n3 + 41.0 / 180.0 * n4;
    h_[1] = 13.0 / 48.0 * n2 - 3.0 / 5.0 * n3 + 557.0 / 1440.0 * n4;
    h_[2] = 61.0 / 240.0 * n3 - 103.0 / 140.0 * n4;
    h_[3] = 49561.0 / 161280.0 * n4;
    hInv_[0] = n / 2.0 - 2.0 / 3.0 * n2 + 37.0 / 96.0 * n3 - 1.0 / 360.0 * n4;
    hInv_[1] = 1.0 / 48.0 * n2 + 1.0 / 15.0 * n3 - 437.0 / 1440.0 * n4;
    hInv_[2] = 17.0 / 480.0 * n3 - 37.0 / 840.0 * n4;
    hInv_[3] = 4397.0 / 161280.0 * n4;
    if (lat0_ == 0.0) {
        M0_ = 0.0;
    } else if (std::fabs(lat0_ - kPi / 2) < 1e-12) {
        M0_ = B_ * kPi / 2;
    } else if (std::fabs(lat0_ + kPi / 2) < 1e-12) {
        M0_ = -B_ * kPi / 2;
    } else {
        // The conformal latitude of the origin through the series; atan2 keeps it sound up to the pole.
        const double xi0 = std::atan(std::sinh(ellipsoid_.Isometric(std::sin(lat0_), std::cos(lat0_))));
        double xi = xi0;
        for (int j = 0; j < 4; ++j) xi += h_[j] * std::sin(2.0 * (j + 1) * xi0);
        M0_ = B_ * xi;
    }
}

namespace {

// Clenshaw sum of c[j]·sin(2(j+1)z) over the complex z = xi + i·eta, from sin 2xi, cos 2xi,
// sinh 2eta and cosh 2eta: the Krüger series with no trigonometry of its own. Writes the real and
// imaginary parts.
void KruegerSum(const double c[4], double s2, double c2, double sh2, double ch2, double& re, double& im) {
    // a = 2·cos(2z)
    const double ar = 2 * c2 * ch2, ai = -2 * s2 * sh2;
    double y1r = 0, y1i = 0, y2r = 0, y2i = 0;
    for (int j = 3; j >= 0; --j) {
        const double y0r = ar * y1r - ai * y1i - y2r + c[j];
        const double y0i = ar * y1i + ai * y1r - y2i;
        y2r = y1r;
        y2i = y1i;
        y1r = y0r;
        y1i = y0i;
    }
    // times sin(2z)
    const double sr = s2 * ch2, si = c2 * sh2;
    re = sr * y1r - si * y1i;
    im = sr * y1i + si * y1r;
}

}  // namespace

bool TM_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                            double& convergence, double& scale) const {
    const double dlon = LongitudeFrom(lon, lon0_);
    double sinLat = 0, cosLat = 0;
    ::sincos(lat, &sinLat, &cosLat);
    const double tauP = ellipsoid_.ConformalTan(sinLat, cosLat);
    double sl = 0, cl = 0;
    ::sincos(dlon, &sl, &cl);
    // The Gauss-Schreiber point (xi', eta') on the conformal sphere: sin xi' = tau'/r,
    // cos xi' = cos(dlon)/r, sinh eta' = sin(dlon)/r and cosh eta' = sqrt(1 + tau'²)/r, so the
    // doubled angles of the series need no further trigonometry.
    const double tau2 = tauP * tauP, r2 = tau2 + cl * cl, r = std::sqrt(r2);
    const double xiP = std::atan2(tauP, cl);
    const double etaP = std::asinh(sl / r);
    const double s2 = 2 * tauP * cl / r2, c2 = (cl * cl - tau2) / r2;
    const double sh2 = 2 * sl * std::sqrt(1 + tau2) / r2, ch2 = 1 + 2 * sl * sl / r2;
    double dXi = 0, dEta = 0;
    KruegerSum(h_, s2, c2, sh2, ch2, dXi, dEta);
    easting = fe_ + sign_ * k0_ * B_ * (etaP + dEta);
    northing = fn_ + sign_ * k0_ * (B_ * (xiP + dXi) - M0_);
    if (withScale) {
        // Spherical convergence and scale on the conformal sphere, then the rotation and stretch
        // of the series, dz/dζ' = p - iq.
        double p = 1.0, q = 0.0;
        for (int j = 0; j < 4; ++j) {
            const double m = 2.0 * (j + 1);
            p += m * h_[j] * std::cos(m * xiP) * std::cosh(m * etaP);
            q += m * h_[j] * std::sin(m * xiP) * std::sinh(m * etaP);
        }
        const double gammaP = std::atan2(tauP * sl, std::sqrt(1.0 + tauP * tauP) * cl);
        const double kP = std::sqrt(1.0 - ellipsoid_.e2 * sinLat * sinLat) / (cosLat * r);
        convergence = -(gammaP + std::atan2(q, p));
        scale = k0_ * B_ / ellipsoid_.a * kP * std::hypot(p, q);
        if (std::fabs(lat) == kPi / 2) convergence = -dlon * (lat > 0 ? 1.0 : -1.0);
    }
    return true;
}

bool TM_Projection::Inverse(double easting, double northing, double& lat, double& lon) const {
    const double x = sign_ * (easting - fe_), y = sign_ * (northing - fn_);
    const double etaP = x / (B_ * k0_), xiP = (y + k0_ * M0_) / (B_ * k0_);
    double s2 = 0, c2 = 0;
    ::sincos(2 * xiP, &s2, &c2);
    const double ex2 = std::exp(2 * etaP);
    double dXi = 0, dEta = 0;
    KruegerSum(hInv_, s2, c2, (ex2 - 1 / ex2) / 2, (ex2 + 1 / ex2) / 2, dXi, dEta);
    const double xi0 = xiP - dXi, eta0 = etaP - dEta;
    const double ex = std::exp(eta0), sh = (ex - 1 / ex) / 2;
    double s = 0, c = 0;
    ::sincos(xi0, &s, &c);
    if (!std::isfinite(sh)) return false;
    const double tauP = s / std::sqrt(sh * sh + c * c);  // tan of the conformal latitude
    // The conformal latitude series to e^8 leaves about 2e-12 rad (0.01 mm), within the Krüger
    // series' own error, at a third of the cost of Newton's method.
    lat = ellipsoid_.LatitudeFromConformalTan(tauP);
    lon = FoldLongitude(lon0_ + std::atan2(sh, c));
    return true;
}

TM_SO_Projection::TM_SO_Projection(const ProjectionDefinition& definition) : TM_Projection(definition) {
    sign_ = -1.0;
}

std::string TM_SO_Projection::GetName() const { return "Transverse Mercator South Oriented"; }

}  // namespace Domain::EPSG
