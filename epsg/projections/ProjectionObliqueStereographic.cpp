#include "epsg/projections/ProjectionObliqueStereographic.h"

#include <cmath>
#include <numbers>

namespace Domain::EPSG {

namespace {
constexpr double kPi = std::numbers::pi;
}  // namespace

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
}

bool OS_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                            double& convergence, double& scale) const {
    const double s = std::sin(lat);
    const double dL = n_ * LongitudeFrom(lon, lon0_);
    // w = c·(Sa·Sb^e)^n, and sin χ = (w - 1)/(w + 1) = tanh(ln(w)/2), ln(w)/2 = ln(c)/2 + n·ψ with ψ
    // the isometric latitude: one exp in place of three powers, and sound at the poles.
    const double L = halfLogC_ + n_ * std::asinh(ellipsoid_.ConformalTan(s, std::cos(lat)));
    const double sc = std::tanh(L), cc = 1 / std::cosh(L), sc0 = std::sin(chi0_), cc0 = std::cos(chi0_);
    const double B = 1 + sc * sc0 + cc * cc0 * std::cos(dL);
    if (!(B > 1e-12)) return false;  // the antipode of the origin is at infinity
    easting = fe_ + 2 * R_ * k0_ * cc * std::sin(dL) / B;
    northing = fn_ + 2 * R_ * k0_ * (sc * cc0 - cc * sc0 * std::cos(dL)) / B;
    if (withScale) {
        // Stereographic scale on the sphere times the scale of the conformal mapping onto it.
        const double nu = ellipsoid_.a / std::sqrt(1 - ellipsoid_.e2 * s * s);
        scale = 2 * k0_ / B * R_ * n_ * cc / (nu * std::cos(lat));
        convergence = -std::atan2(std::sin(dL) * (sc + sc0), cc0 * cc + (1 + sc * sc0) * std::cos(dL));
    }
    return true;
}

bool OS_Projection::Inverse(double easting, double northing, double& lat, double& lon) const {
    const double x = easting - fe_, y = northing - fn_, rk = R_ * k0_;
    const double g = 2 * rk * std::tan(kPi / 4 - chi0_ / 2);
    const double h = 4 * rk * std::tan(chi0_) + g;
    const double i = std::atan(x / (h + y));
    const double j = std::atan(x / (g - y)) - i;
    const double chi = chi0_ + 2 * std::atan((y - x * std::tan(j / 2)) / (2 * rk));
    lon = lon0_ + (j + 2 * i) / n_;
    // Isometric latitude on the ellipsoid, then the geodetic latitude of it.
    const double psi = (std::atanh(std::sin(chi)) - halfLogC_) / n_;
    const double tau = ellipsoid_.GeodeticTan(std::sinh(psi));
    if (!std::isfinite(tau)) return false;
    lat = std::atan(tau);
    return true;
}

double OS_Projection::GetLineScaleFactor(double e1, double n1, double e2, double n2) const {
    return GeodesicLineScaleFactor(e1, n1, e2, n2);
}

}  // namespace Domain::EPSG
