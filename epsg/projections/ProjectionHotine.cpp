#include "epsg/projections/ProjectionHotine.h"

#include <math.h>

#include <cmath>

namespace Domain::EPSG {

namespace {

double Sign(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

// An azimuth stored in degrees, minutes and seconds need not come to pi/2 to the last bit.
constexpr double kRightAngleCosine = 1e-12;

}  // namespace

OM_Projection::OM_Projection(const ProjectionDefinition& definition) : Projection(definition) {
    if (methodCode_ == 9812) variant_ = 1;
    else if (methodCode_ == 9815) variant_ = 2;
    requiredParameterCount_ = 7;
}

std::string OM_Projection::GetName() const { return "Hotine Oblique Mercator Variant " + GetVariantText(variant_); }

void OM_Projection::ReadParameters() {
    latC_ = Parameter(8811);
    lonC_ = Parameter(8812);
    alphaC_ = Parameter(8813);
    gammaC_ = Parameter(8814);
    kC_ = Parameter(8815);
    fe_ = Parameter(8806);
    fn_ = Parameter(8807);
    ec_ = Parameter(8816);
    nc_ = Parameter(8817);
}

void OM_Projection::ComputeConstants() {
    const double e = ellipsoid_.e, e2 = ellipsoid_.e2, a = ellipsoid_.a;
    const double sc = std::sin(latC_), cc = std::cos(latC_);
    B_ = std::sqrt(1 + e2 * cc * cc * cc * cc / (1 - e2));
    A_ = a * B_ * kC_ * std::sqrt(1 - e2) / (1 - e2 * sc * sc);
    const double t0 = std::tan(kPi / 4 - latC_ / 2) / std::pow((1 - e * sc) / (1 + e * sc), e / 2);
    const double D = B_ * std::sqrt(1 - e2) / (cc * std::sqrt(1 - e2 * sc * sc));
    const double D2 = D * D >= 1 ? D * D : 1.0;
    const double F = D + std::sqrt(D2 - 1) * Sign(latC_);
    H_ = F * std::pow(t0, B_);
    const double G = (F - 1 / F) / 2;
    gamma0_ = std::asin(std::sin(alphaC_) / D);
    logH_ = std::log(H_);
    ::sincos(gamma0_, &sinGamma0_, &cosGamma0_);
    ::sincos(gammaC_, &sinGammaC_, &cosGammaC_);
    if (CentreLineRunsEastWest()) {
        // The centre is the centre line's northernmost (southernmost) point, a quarter turn of the
        // aposphere from the natural origin. G·tan(γ0) is then ±1, where asin would turn its last
        // bit of rounding into centimetres, so the quarter turn is taken as it is.
        lon0_ = lonC_ - Sign(G * std::tan(gamma0_)) * (kPi / 2) / B_;
        uc_ = A_ * (lonC_ - lon0_);
    } else {
        lon0_ = lonC_ - std::asin(G * std::tan(gamma0_)) / B_;
        uc_ = (A_ / B_) * std::atan(std::sqrt(D2 - 1) / std::cos(alphaC_)) * Sign(latC_);
    }
}

bool OM_Projection::CentreLineRunsEastWest() const { return std::fabs(std::cos(alphaC_)) < kRightAngleCosine; }

// The unrotated skew coordinates, u before the variant B shift, and the point scale factor.
bool OM_Projection::Skew(double lat, double lon, double& u, double& v, double& scale) const {
    const double dlon = LongitudeFrom(lon, lon0_);
    if (std::fabs(lat) == kPi / 2) {
        v = (A_ / B_) * std::log(std::tan(gamma0_ / 2 + kPi / 4));
        u = A_ * lat / B_;
        scale = 1.0;
        return true;
    }
    double s = 0, c = 0, V = 0, cB = 0;
    ::sincos(lat, &s, &c);
    ::sincos(B_ * dlon, &V, &cB);
    // Q = H/t^B with t = exp(-psi), psi the isometric latitude: one exponential for two powers.
    const double Q = std::exp(logH_ + B_ * ellipsoid_.Isometric(s, c));
    const double S = (Q - 1 / Q) / 2, T = (Q + 1 / Q) / 2;
    const double U = (-V * cosGamma0_ + S * sinGamma0_) / T;
    if (std::fabs(U) >= 1.0 - 1e-12) return false;  // the poles of the centre line are at infinity
    v = A_ * std::log((1 - U) / (1 + U)) / (2 * B_);
    // The quadrant matters: points beyond a quarter turn from the natural origin (east of the centre
    // when the centre line runs east-west) have cB < 0.
    u = A_ * std::atan2(S * cosGamma0_ + V * sinGamma0_, cB) / B_;
    // The ellipsoid's parallel to the aposphere's, A/(T·nu·cos(lat)), times the oblique Mercator
    // scale on the aposphere, 1/sqrt(1 - U²). The textbook cos(B·u/A)/cos(B·dlon) is the same
    // quotient, but 0/0 on the centre's meridian when the centre line runs east-west.
    scale = A_ * std::sqrt(1 - ellipsoid_.e2 * s * s) / (ellipsoid_.a * c * T * std::sqrt(1 - U * U));
    return true;
}

bool OM_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                            double& convergence, double& scale) const {
    double u = 0, v = 0, k = 0;
    if (!Skew(lat, lon, u, v, k)) return false;
    const double cg = cosGammaC_, sg = sinGammaC_;
    if (variant_ == 1) {
        easting = v * cg + u * sg + fe_;
        northing = u * cg - v * sg + fn_;
    } else {
        const double uShift = u - std::fabs(uc_) * Sign(latC_);
        easting = v * cg + uShift * sg + ec_;
        northing = uShift * cg - v * sg + nc_;
    }
    if (withScale) {
        scale = k;
        double h = 0, parallel = 0;
        if (!NumericDistortion(lat, lon, convergence, h, parallel)) return false;
    }
    return true;
}

bool OM_Projection::Inverse(double easting, double northing, double& lat, double& lon) const {
    const double e0 = variant_ == 1 ? fe_ : ec_, n0 = variant_ == 1 ? fn_ : nc_;
    const double cg = cosGammaC_, sg = sinGammaC_;
    const double v = (easting - e0) * cg - (northing - n0) * sg;
    double u = (northing - n0) * cg + (easting - e0) * sg;
    if (variant_ == 2) u += std::fabs(uc_) * Sign(latC_);
    const double Q = std::exp(-B_ * v / A_);
    double V = 0, cBu = 0;
    ::sincos(B_ * u / A_, &V, &cBu);
    const double S = (Q - 1 / Q) / 2, T = (Q + 1 / Q) / 2;
    const double U = (V * cosGamma0_ + S * sinGamma0_) / T;
    if (std::fabs(U) == 1.0) {
        lat = U * kPi / 2;
        lon = lon0_;
        return true;
    }
    const double t = std::pow(H_ / std::sqrt((1 + U) / (1 - U)), 1 / B_);
    const double chi = kPi / 2 - 2 * std::atan(t);
    lat = ellipsoid_.LatitudeFromConformal(chi);
    lon = FoldLongitude(lon0_ - std::atan2(S * cosGamma0_ - V * sinGamma0_, cBu) / B_);
    return true;
}

double OM_Projection::GetLineScaleFactor(double e1, double n1, double e2, double n2) const {
    // Grid distance and geodesic alike in metres, whatever the CRS's axis unit.
    return GeodesicLineScaleFactor(e1, n1, e2, n2);
}

}  // namespace Domain::EPSG
