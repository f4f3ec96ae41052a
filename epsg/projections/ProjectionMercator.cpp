/*
 * Converts between geographic coordinates in radians and Mercator grid coordinates on the
 * ellipsoid. ReadParameters and then ComputeConstants must run first: they reduce either variant
 * to one equatorial scale factor k0_, so Forward and Inverse use the same formulas for both.
 */
#include "epsg/projections/ProjectionMercator.h"

#include <math.h>

#include <cmath>

namespace Domain::EPSG {

Mercator_Projection::Mercator_Projection(const ProjectionDefinition& definition) : Projection(definition) {
    if (methodCode_ == 9804) {
        variant_ = 1;
        requiredParameterCount_ = 5;
    } else if (methodCode_ == 9805) {
        variant_ = 2;
        requiredParameterCount_ = 4;
    }
}

std::string Mercator_Projection::GetName() const { return "Mercator Variant " + GetVariantText(variant_); }

void Mercator_Projection::ReadParameters() {
    if (variant_ == 1) {
        k0Parameter_ = Parameter(8805);
        lat0_ = Parameter(8801);
    } else {
        lat1_ = Parameter(8823);
    }
    lon0_ = Parameter(8802);
    fe_ = Parameter(8806);
    fn_ = Parameter(8807);
}

void Mercator_Projection::ComputeConstants() {
    if (variant_ == 1) {
        k0_ = k0Parameter_;
    } else {
        const double s = std::sin(std::fabs(lat1_));
        // This ratio makes Forward's scale 1 on the standard parallel; on a sphere, 60° north or
        // south gives k0_ = 0.5.
        k0_ = std::cos(std::fabs(lat1_)) / std::sqrt(1.0 - ellipsoid_.e2 * s * s);
    }
    // The negated test rejects NaN too. A standard parallel at a pole gives about 6e-17 and stops
    // here, since Inverse divides by k0_.
    if (!(k0_ > 1e-9)) {
        SetError(GetDefinition().crsName + "\n\nThe scale factor on the equator is not positive");
        return;
    }
}

bool Mercator_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                                  double& convergence, double& scale) const {
    if (std::fabs(lat) >= kPi / 2) return false;
    double s = 0, c = 0;
    ::sincos(lat, &s, &c);
    const double a = ellipsoid_.a;
    easting = fe_ + a * k0_ * LongitudeFrom(lon, lon0_);
    northing = fn_ + a * k0_ * ellipsoid_.Isometric(s, c);
    if (withScale) {
        convergence = 0.0;
        scale = k0_ * std::sqrt(1.0 - ellipsoid_.e2 * s * s) / c;
    }
    return true;
}

bool Mercator_Projection::Inverse(double easting, double northing, double& lat, double& lon) const {
    const double a = ellipsoid_.a;
    // t falls as the northing grows: at northing fn_ it is 1, so chi is 0, the equator.
    const double t = std::exp((fn_ - northing) / (a * k0_));
    const double chi = kPi / 2 - 2.0 * std::atan(t);
    lat = ellipsoid_.LatitudeFromConformal(chi);
    lon = FoldLongitude((easting - fe_) / (a * k0_) + lon0_);
    return true;
}

}  // namespace Domain::EPSG
