/*
 * Projects by power series around a central meridian: northing is built on the meridian arc,
 * easting on the distance from that meridian. ComputeConstants must follow ReadParameters, since
 * M0_ depends on lat0_, and both directions measure northing from M0_. ApproximateInverse is the
 * closed series, while Inverse goes through RefineInverse for its result.
 */
#include "epsg/projections/ProjectionCassini.h"

#include <math.h>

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

void CS_Projection::ComputeConstants() { M0_ = ellipsoid_.a * ellipsoid_.MeridianArc(lat0_, std::sin(lat0_), std::cos(lat0_)); }

bool CS_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                            double& convergence, double& scale) const {
    const double e2 = ellipsoid_.e2;
    double s = 0, c = 0;
    ::sincos(lat, &s, &c);
    const double t = s / c;
    // A is the longitude difference shrunk by cos(lat). On the central meridian it is 0, so the
    // easting is fe_ and the northing is fn_ plus the arc from lat0_.
    const double A = LongitudeFrom(lon, lon0_) * c, A2 = A * A;
    const double T = t * t, C = e2 * c * c / (1 - e2);
    const double nu = ellipsoid_.a / std::sqrt(1 - e2 * s * s);
    const double X = A - T * A * A2 / 6 - (8 - T + 8 * C) * T * A * A2 * A2 / 120;
    const double Y = ellipsoid_.a * ellipsoid_.MeridianArc(lat, s, c) - M0_ + nu * t * (A2 / 2 + (5 - T + 6 * C) * A2 * A2 / 24);
    easting = fe_ + nu * X;
    northing = fn_ + Y;
    if (withScale) {
        // NumericDistortion yields two scales; the caller gets the second, and h is dropped.
        // Without withScale this step is skipped and Forward cannot fail.
        double h = 0;
        if (!NumericDistortion(lat, lon, convergence, h, scale)) return false;
    }
    return true;
}

bool CS_Projection::ApproximateInverse(double easting, double northing, double& lat, double& lon) const {
    const double e2 = ellipsoid_.e2, e1 = ellipsoid_.e1;
    const double M1 = M0_ + (northing - fn_);
    // Dividing the arc by the series' leading coefficient gives the rectifying latitude, which
    // grows evenly with distance along the meridian.
    const double mu1 = M1 / (ellipsoid_.a * ellipsoid_.arc[0]);
    // The footpoint series in sin 2mu, 4mu, 6mu and 8mu by the addition theorems: one sincos.
    double sm = 0, cm = 0;
    ::sincos(mu1, &sm, &cm);
    // For mu1 = 30°, s2 = 0.866 and c2 = 0.5, then s4 = 0.866 and c4 = -0.5, so s6 = 0.433 - 0.433
    // = 0, as sin 180° should be.
    const double s2 = 2 * sm * cm, c2 = (cm - sm) * (cm + sm), s4 = 2 * s2 * c2, c4 = (c2 - s2) * (c2 + s2);
    const double s6 = s4 * c2 + c4 * s2, s8 = 2 * s4 * c4;
    const double lat1 = mu1 + (3 * e1 / 2 - 27 * e1 * e1 * e1 / 32) * s2 +
                        (21 * e1 * e1 / 16 - 55 * e1 * e1 * e1 * e1 / 32) * s4 + (151 * e1 * e1 * e1 / 96) * s6 +
                        (1097 * e1 * e1 * e1 * e1 / 512) * s8;
    double s1 = 0, cos1 = 0;
    ::sincos(lat1, &s1, &cos1);
    const double w = 1 - e2 * s1 * s1;
    // Radii of curvature at the footpoint: rho1 along the meridian, nu1 across it.
    const double rho1 = ellipsoid_.a * (1 - e2) / (w * std::sqrt(w));
    const double nu1 = ellipsoid_.a / std::sqrt(w);
    const double t1 = s1 / cos1, T1 = t1 * t1;
    // With easting equal to fe_, D is 0 and the point is the footpoint itself, at lat1 and lon0_.
    // Otherwise the latitude is corrected from there towards the equator.
    const double D = (easting - fe_) / nu1, D2 = D * D;
    lat = lat1 - (nu1 * t1 / rho1) * (D2 / 2 - (1 + 3 * T1) * D2 * D2 / 24);
    lon = FoldLongitude(lon0_ + (D - T1 * D * D2 / 3 + (1 + 3 * T1) * T1 * D * D2 * D2 / 15) / cos1);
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
