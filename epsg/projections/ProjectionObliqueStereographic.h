#pragma once
// Oblique stereographic (9809): the double projection of EPSG Guidance Note 7-2, the ellipsoid
// first mapped conformally onto a sphere of radius R, the sphere then projected stereographically.
#include "epsg/projections/Projection.h"

namespace Domain::EPSG {

class OS_Projection : public Projection {
public:
    explicit OS_Projection(const ProjectionDefinition& definition);
    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    bool Forward(double lat, double lon, double& easting, double& northing, bool withScale, double& convergence,
                 double& scale) const override;
    bool Inverse(double easting, double northing, double& lat, double& lon) const override;
    double GetLineScaleFactor(double e1, double n1, double e2, double n2) const override;
    double GetLatitudeOfOrigin() const override { return lat0_; }
    double GetLongitudeOfOrigin() const override { return lon0_; }

private:
    double lat0_ = 0, lon0_ = 0, k0_ = 0, fe_ = 0, fn_ = 0;
    double R_ = 0, n_ = 0, c_ = 0, chi0_ = 0, halfLogC_ = 0, sinChi0_ = 0, cosChi0_ = 0;
};

}  // namespace Domain::EPSG
