/*
 * Projects latitude and longitude onto a plane around one pole and back. The three variants differ
 * in what fixes the scale and in where the false coordinates apply. ReadParameters fills the
 * inputs, then ComputeConstants picks the hemisphere and derives the shared constants. Forward and
 * Inverse both pass through t, which is 0 at the pole, and the grid radius rho, which is
 * proportional to it.
 */
#include "epsg/projections/ProjectionPolarStereographic.h"

#include <cmath>

namespace Domain::EPSG {

PS_Projection::PS_Projection(const ProjectionDefinition& definition) : Projection(definition) {
    switch (methodCode_) {
        case 9810: variant_ = 1; requiredParameterCount_ = 5; break;
        case 9829: variant_ = 2; requiredParameterCount_ = 4; break;
        case 9830: variant_ = 3; requiredParameterCount_ = 4; break;
        default: break;
    }
}

std::string PS_Projection::GetName() const { return "Polar Stereographic Variant " + GetVariantText(variant_); }

// The equator counts as inside for either hemisphere.
bool PS_Projection::InDomain(double lat, double) const { return south_ ? lat <= 0.0 : lat >= 0.0; }

void PS_Projection::ReadParameters() {
    if (variant_ == 1) {
        lat0_ = Parameter(8801);
        lon0_ = Parameter(8802);
        k0Parameter_ = Parameter(8805);
    } else {
        latF_ = Parameter(8832);
        lonOrigin_ = Parameter(8833);
    }
    if (variant_ == 3) {
        ef_ = Parameter(8826);
        nf_ = Parameter(8827);
    } else {
        fe_ = Parameter(8806);
        fn_ = Parameter(8807);
    }
}

double PS_Projection::GetLatitudeOfOrigin() const {
    if (variant_ == 1) return lat0_;
    return south_ ? -kPi / 2 : kPi / 2;
}

void PS_Projection::ComputeConstants() {
    const double e = ellipsoid_.e;
    // Set before the constants below, which depend on the hemisphere; a latitude of exactly 0
    // counts as north.
    south_ = (variant_ == 1 ? lat0_ : latF_) < 0.0;
    falseE_ = variant_ == 3 ? ef_ : fe_;
    falseN_ = variant_ == 3 ? nf_ : fn_;
    root_ = std::sqrt(std::pow(1 + e, 1 + e) * std::pow(1 - e, 1 - e));
    if (variant_ == 1) {
        k0_ = k0Parameter_;
        originLon_ = lon0_;
    } else {
        originLon_ = lonOrigin_;
        // At a pole mF_ and tF_ both vanish, which would leave k0_ without a meaningful ratio.
        if (std::fabs(latF_) >= kPi / 2) {
            SetError(GetDefinition().crsName + "\n\nThe standard parallel must not be a pole");
            return;
        }
        const double s = std::sin(latF_), Q = (1 + e * s) / (1 - e * s);
        // The southern form equals the northern one at −latF_, because Q turns into its reciprocal
        // when the sine changes sign.
        tF_ = south_ ? std::tan(kPi / 4 + latF_ / 2) / std::pow(Q, e / 2)
                     : std::tan(kPi / 4 - latF_ / 2) * std::pow(Q, e / 2);
        mF_ = std::cos(latF_) / std::sqrt(1 - e * e * s * s);
        // Makes the scale 1 on the standard parallel: there rho = 2·a·k0_·tF_/root_ = a·mF_. On a
        // sphere with latF_ at 60°, mF_ = 0.5 and tF_ = 0.268 give k0_ = 0.933.
        k0_ = mF_ * root_ / (2 * tF_);
        rhoF_ = ellipsoid_.a * mF_;
    }
}

bool PS_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                            double& convergence, double& scale) const {
    const double e = ellipsoid_.e, a = ellipsoid_.a;
    const double dlon = LongitudeFrom(lon, originLon_);
    const double s = std::sin(lat), Q = (1 + e * s) / (1 - e * s);
    const double t = south_ ? std::tan(kPi / 4 + lat / 2) / std::pow(Q, e / 2)
                            : std::tan(kPi / 4 - lat / 2) * std::pow(Q, e / 2);
    // Both forms give the same radius once k0_ is written out as mF_·root_/(2·tF_).
    const double rho = variant_ == 3 ? a * mF_ * t / tF_ : 2 * a * k0_ * t / root_;
    easting = falseE_ + rho * std::sin(dlon);
    const double rc = rho * std::cos(dlon);
    // Variant 3 counts its false northing from the standard parallel, not the pole: on the origin
    // meridian at latF_, rc equals rhoF_ and the northing is nf_ in both hemispheres.
    if (variant_ == 3) northing = south_ ? nf_ - rhoF_ + rc : nf_ + rhoF_ - rc;
    else northing = south_ ? falseN_ + rc : falseN_ - rc;
    if (withScale) {
        const double m = std::cos(lat) / std::sqrt(1 - e * e * s * s);
        // At the pole itself the limit of rho/(a m) is the scale at the pole.
        scale = (std::fabs(lat) == kPi / 2) ? (variant_ == 3 ? mF_ / tF_ * root_ / 2 : k0_) : rho / (a * m);
        convergence = south_ ? dlon : -dlon;
    }
    return true;
}

bool PS_Projection::Inverse(double easting, double northing, double& lat, double& lon) const {
    const double a = ellipsoid_.a;
    const double dx = easting - falseE_;
    double dy = 0;  // towards the pole, measured north (north pole) or south (south pole) of it
    if (variant_ == 3) dy = south_ ? rhoF_ + (northing - nf_) : rhoF_ + nf_ - northing;
    else dy = south_ ? northing - falseN_ : falseN_ - northing;
    const double rho = std::hypot(dx, dy);
    const double t = variant_ == 3 ? rho * tF_ / (a * mF_) : rho * root_ / (2 * a * k0_);
    // t = 0 gives the pole and t = 1 gives 0, the equator.
    const double chi = south_ ? 2 * std::atan(t) - kPi / 2 : kPi / 2 - 2 * std::atan(t);
    lat = ellipsoid_.LatitudeFromConformal(chi);
    // The pole has no longitude of its own, so the origin meridian is returned there.
    lon = FoldLongitude(originLon_ + ((dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dx, dy)));
    return true;
}

double PS_Projection::GetLineScaleFactor(double e1, double n1, double e2, double n2) const {
    return GeodesicLineScaleFactor(e1, n1, e2, n2);
}

}  // namespace Domain::EPSG
