#include "epsg/projections/ProjectionCassini.h"

#include <cmath>

namespace Domain::EPSG {

CS_Projection::CS_Projection(const ProjectionDefinition& definition) : Projection(definition) {
    requiredParameterCount_ = 4;
}

std::string CS_Projection::GetName() const { return "Cassini Soldner"; }

void CS_Projection::ReadParameters() {
    lat0_ = Parameter(8801);
    lon0_ = Parameter(8802);
    fe_ = Parameter(8806);
    fn_ = Parameter(8807);
}

double CS_Projection::M(double lat) const {
    const double e2 = ellipsoid_.e2, e4 = e2 * e2, e6 = e4 * e2;
    return ellipsoid_.a * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * lat -
                           (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * lat) +
                           (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * lat) - (35 * e6 / 3072) * std::sin(6 * lat));
}

void CS_Projection::ComputeConstants() { M0_ = M(lat0_); }

bool CS_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                            double& convergence, double& scale) const {
    const double e2 = ellipsoid_.e2;
    const double c = std::cos(lat), s = std::sin(lat), t = std::tan(lat);
    const double A = LongitudeFrom(lon, lon0_) * c, A2 = A * A;
    const double T = t * t, C = e2 * c * c / (1 - e2);
    const double nu = ellipsoid_.a / std::sqrt(1 - e2 * s * s);
    const double X = A - T * A * A2 / 6 - (8 - T + 8 * C) * T * A * A2 * A2 / 120;
    const double Y = M(lat) - M0_ + nu * t * (A2 / 2 + (5 - T + 6 * C) * A2 * A2 / 24);
    easting = fe_ + nu * X;
    northing = fn_ + Y;
    if (withScale) {
        double h = 0;
        if (!NumericDistortion(lat, lon, convergence, h, scale)) return false;
    }
    return true;
}

bool CS_Projection::ApproximateInverse(double easting, double northing, double& lat, double& lon) const {
    const double e2 = ellipsoid_.e2, e4 = e2 * e2, e6 = e4 * e2, e1 = ellipsoid_.e1;
    const double M1 = M0_ + (northing - fn_);
    const double mu1 = M1 / (ellipsoid_.a * (1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256));
    const double lat1 = mu1 + (3 * e1 / 2 - 27 * e1 * e1 * e1 / 32) * std::sin(2 * mu1) +
                        (21 * e1 * e1 / 16 - 55 * e1 * e1 * e1 * e1 / 32) * std::sin(4 * mu1) +
                        (151 * e1 * e1 * e1 / 96) * std::sin(6 * mu1) +
                        (1097 * e1 * e1 * e1 * e1 / 512) * std::sin(8 * mu1);
    const double s1 = std::sin(lat1), w = 1 - e2 * s1 * s1;
    const double rho1 = ellipsoid_.a * (1 - e2) / (w * std::sqrt(w));
    const double nu1 = ellipsoid_.a / std::sqrt(w);
    const double t1 = std::tan(lat1), T1 = t1 * t1;
    const double D = (easting - fe_) / nu1, D2 = D * D;
    lat = lat1 - (nu1 * t1 / rho1) * (D2 / 2 - (1 + 3 * T1) * D2 * D2 / 24);
    lon = FoldLongitude(lon0_ + (D - T1 * D * D2 / 3 + (1 + 3 * T1) * T1 * D * D2 * D2 / 15) / std::cos(lat1));
    return true;
}

bool CS_Projection::Inverse(double easting, double northing, double& lat, double& lon) const {
    return RefineInverse(easting, northing, lat, lon);
}

double CS_Projection::GetLineScaleFactor(double e1, double n1, double e2, double n2) const {
    // The scale depends on the line's direction here, so it is measured against the geodesic.
    return GeodesicLineScaleFactor(e1, n1, e2, n2);
}

}  // namespace Domain::EPSG
