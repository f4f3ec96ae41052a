#pragma once
// Lambert Conic Conformal, one standard parallel (9801) or two (9802), after EPSG Guidance Note
// 7-2; the inverse latitude comes from the conformal latitude by the four-term series in e.
#include "epsg/projections/Projection.h"

namespace Domain::EPSG {

class Lambert_Projection : public Projection {
public:
    explicit Lambert_Projection(const ProjectionDefinition& definition);
    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    bool Forward(double lat, double lon, double& easting, double& northing, bool withScale, double& convergence,
                 double& scale) const override;
    bool Inverse(double easting, double northing, double& lat, double& lon) const override;
    double GetLatitudeOfOrigin() const override { return variant_ == 4 ? lat0_ : latF_; }
    double GetLongitudeOfOrigin() const override { return variant_ == 4 ? lon0_ : lonF_; }

private:
    double M(double lat) const;
    double T(double lat) const;

    double lat0_ = 0, lon0_ = 0, k0_ = 0, fe_ = 0, fn_ = 0;
    double lat1_ = 0, lat2_ = 0, latF_ = 0, lonF_ = 0, ef_ = 0, nf_ = 0;
    double n_ = 0, F_ = 0, aF_ = 0, rF_ = 0, s_ = 1;
    double e0_ = 0, n0_ = 0;
};

}  // namespace Domain::EPSG
