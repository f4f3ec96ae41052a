#include "epsg/projections/ProjectionObliqueStereographic.h"

#include <math.h>

#include <cmath>

namespace Domain::EPSG {

OS_Projection::OS_Projection(const ProjectionDefinition& definition) : Projection(definition) {
    requiredParameterCount_ = 5;
}

std::string OS_Projection::GetName() const { return "Oblique Stereographic"; }

void OS_Projection::ReadParameters() {
    lat0_ = Parameter(8801);
    lon0_ = Parameter(8802);
    k0_ = Parameter(8805);
    fe_ = Parameter(8806);
    fn_ = Parameter(8807);
}

void OS_Projection::ComputeConstants() {
    const double e = ellipsoid_.e, e2 = e * e, a = ellipsoid_.a, s0 = std::sin(lat0_);
    const double rho0 = a * (1 - e2) / std::pow(1 - e2 * s0 * s0, 1.5);
    const double nu0 = a / std::sqrt(1 - e2 * s0 * s0);
    R_ = std::sqrt(rho0 * nu0);
    const double c0 = std::cos(lat0_);
    n_ = std::sqrt(1 + e2 * c0 * c0 * c0 * c0 / (1 - e2));
    const double S1 = (1 + s0) / (1 - s0), S2 = (1 - e * s0) / (1 + e * s0);
    const double w1 = std::pow(S1 * std::pow(S2, e), n_);
    const double sinChi0 = (w1 - 1) / (w1 + 1);
    c_ = (n_ + s0) * (1 - sinChi0) / ((n_ - s0) * (1 + sinChi0));
    const double w2 = c_ * w1;
    chi0_ = std::asin((w2 - 1) / (w2 + 1));
    halfLogC_ = 0.5 * std::log(c_);
    ::sincos(chi0_, &sinChi0_, &cosChi0_);
}

bool OS_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                            double& convergence, double& scale) const {
    double s = 0, c = 0, sdL = 0, cdL = 0;
    ::sincos(lat, &s, &c);
    const double dL = n_ * LongitudeFrom(lon, lon0_);
    ::sincos(dL, &sdL, &cdL);
    // w = c·(Sa·Sb^e)^n, and sin χ = (w - 1)/(w + 1) = tanh(ln(w)/2), ln(w)/2 = ln(c)/2 + n·ψ with ψ
    // the isometric latitude: one exp in place of three powers, and sound at the poles. tanh L and
    // 1/cosh L both come from m = expm1(2L): m/(m + 2) and 2·sqrt(m + 1)/(m + 2).
    const double L = halfLogC_ + n_ * ellipsoid_.Isometric(s, c);
    const double m = std::expm1(2 * L);
    const double sc = std::isfinite(m) ? m / (m + 2) : 1.0, cc = std::isfinite(m) ? 2 * std::sqrt(m + 1) / (m + 2) : 0.0;
    const double sc0 = sinChi0_, cc0 = cosChi0_;
    const double B = 1 + sc * sc0 + cc * cc0 * cdL;
    if (!(B > 1e-12)) return false;  // the antipode of the origin is at infinity
    easting = fe_ + 2 * R_ * k0_ * cc * sdL / B;
    northing = fn_ + 2 * R_ * k0_ * (sc * cc0 - cc * sc0 * cdL) / B;
    if (withScale) {
        // Stereographic scale on the sphere times the scale of the conformal mapping onto it.
        const double nu = ellipsoid_.a / std::sqrt(1 - ellipsoid_.e2 * s * s);
        scale = 2 * k0_ / B * R_ * n_ * cc / (nu * c);
        convergence = -std::atan2(sdL * (sc + sc0), cc0 * cc + (1 + sc * sc0) * cdL);
    }
    return true;
}

bool OS_Projection::Inverse(double easting, double northing, double& lat, double& lon) const {
    const double x = easting - fe_, y = northing - fn_, rk = R_ * k0_;
    const double g = 2 * rk * std::tan(kPi / 4 - chi0_ / 2);
    const double h = 4 * rk * std::tan(chi0_) + g;
    // The angles at the images of the south and the north pole between the central meridian and
    // the point: beyond either pole they pass a quarter turn, which a plain arc tangent folds back.
    const double i = std::atan2(x, h + y);
    const double j = std::atan2(x, g - y) - i;
    const double chi = chi0_ + 2 * std::atan((y - x * std::tan(j / 2)) / (2 * rk));
    lon = lon0_ + (j + 2 * i) / n_;
    // Isometric latitude on the ellipsoid, then the geodetic latitude of it.
    const double psi = (std::atanh(std::sin(chi)) - halfLogC_) / n_;
    if (std::isinf(psi)) {
        lat = std::copysign(kPi / 2, psi);  // a pole
        return true;
    }
    const double tau = ellipsoid_.GeodeticTan(std::sinh(psi));
    if (!std::isfinite(tau)) return false;
    lat = std::atan(tau);
    return true;
}

double OS_Projection::GetLineScaleFactor(double e1, double n1, double e2, double n2) const {
    return GeodesicLineScaleFactor(e1, n1, e2, n2);
}

}  // namespace Domain::EPSG
