#include "epsg/projections/ProjectionLambertAzimuthal.h"

#include <cmath>
#include <numbers>

namespace Domain::EPSG {

namespace {
constexpr double kPi = std::numbers::pi;
}

Lambert_Az_EA_Projection::Lambert_Az_EA_Projection(const ProjectionDefinition& definition)
    : Projection(definition) {
    requiredParameterCount_ = 4;
}

std::string Lambert_Az_EA_Projection::GetName() const { return "Lambert Azimuthal Equal Area"; }

void Lambert_Az_EA_Projection::ReadParameters() {
    lat0_ = Parameter(8801);
    lon0_ = Parameter(8802);
    fe_ = Parameter(8806);
    fn_ = Parameter(8807);
}

void Lambert_Az_EA_Projection::ComputeConstants() {
    const ProjectionDefinition& d = GetDefinition();
    const double e = ellipsoid_.e, e2 = ellipsoid_.e2, a = ellipsoid_.a;
    if (e == 0.0) {
        SetError(d.crsName + "\n\nLambert Azimuthal Equal Area needs an ellipsoid, not a sphere");
        return;
    }
    if (std::fabs(std::fabs(lat0_) - kPi / 2) < 1e-10) {
        SetError(d.crsName + "\n\nThe polar aspect of Lambert Azimuthal Equal Area is not supported");
        return;
    }
    qP_ = (1 - e2) * (1 / (1 - e2) - std::log((1 - e) / (1 + e)) / (2 * e));
    beta0_ = std::asin(ellipsoid_.Authalic(lat0_) / qP_);
    Rq_ = a * std::sqrt(qP_ / 2);
    const double s0 = std::sin(lat0_);
    D_ = a * (std::cos(lat0_) / std::sqrt(1 - e2 * s0 * s0)) / (Rq_ * std::cos(beta0_));
}

bool Lambert_Az_EA_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                                       double& convergence, double& scale) const {
    const double ratio = ellipsoid_.Authalic(lat) / qP_;
    const double beta = std::asin(std::fmax(-1.0, std::fmin(1.0, ratio)));
    const double dlon = LongitudeFrom(lon, lon0_);
    const double sb = std::sin(beta), cb = std::cos(beta), sb0 = std::sin(beta0_), cb0 = std::cos(beta0_);
    const double denominator = 1 + sb0 * sb + cb0 * cb * std::cos(dlon);
    if (!(denominator > 1e-12)) return false;  // the antipode of the origin is at infinity
    const double B = Rq_ * std::sqrt(2 / denominator);
    easting = fe_ + B * D_ * cb * std::sin(dlon);
    northing = fn_ + (B / D_) * (cb0 * sb - sb0 * cb * std::cos(dlon));
    if (withScale) {
        double h = 0;
        if (!NumericDistortion(lat, lon, convergence, h, scale)) return false;
    }
    return true;
}

bool Lambert_Az_EA_Projection::Inverse(double easting, double northing, double& lat, double& lon) const {
    const double x = easting - fe_, y = northing - fn_;
    const double rho = std::hypot(x / D_, D_ * y);
    if (rho == 0.0) {
        lat = lat0_;
        lon = lon0_;
        return true;
    }
    if (rho > 2 * Rq_) return false;
    const double C = 2 * std::asin(rho / (2 * Rq_));
    const double sb0 = std::sin(beta0_), cb0 = std::cos(beta0_), sC = std::sin(C), cC = std::cos(C);
    const double arg = cC * sb0 + D_ * y * sC * cb0 / rho;
    lat = LatitudeFromAuthalic(qP_ * std::fmax(-1.0, std::fmin(1.0, arg)), qP_);
    lon = lon0_ + std::atan2(x * sC, D_ * rho * cb0 * cC - D_ * D_ * y * sb0 * sC);
    return true;
}

double Lambert_Az_EA_Projection::GetLineScaleFactor(double e1, double n1, double e2, double n2) const {
    return GeodesicLineScaleFactor(e1, n1, e2, n2);
}

}  // namespace Domain::EPSG
