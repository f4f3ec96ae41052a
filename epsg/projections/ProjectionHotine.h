#pragma once
// Hotine oblique Mercator, variant A (9812, false origin at the natural origin) and B (9815, false
// origin at the projection centre), after EPSG Guidance Note 7-2.
#include "epsg/projections/Projection.h"

namespace Domain::EPSG {

class OM_Projection : public Projection {
public:
    explicit OM_Projection(const ProjectionDefinition& definition);
    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    bool Forward(double lat, double lon, double& easting, double& northing, bool withScale, double& convergence,
                 double& scale) const override;
    bool Inverse(double easting, double northing, double& lat, double& lon) const override;
    double GetLineScaleFactor(double e1, double n1, double e2, double n2) const override;
    double GetLatitudeOfOrigin() const override { return latC_; }
    double GetLongitudeOfOrigin() const override { return lonC_; }

private:
    bool Skew(double lat, double lon, double& u, double& v, double& scale) const;
    bool CentreLineRunsEastWest() const;

    double latC_ = 0, lonC_ = 0, alphaC_ = 0, gammaC_ = 0, kC_ = 0, fe_ = 0, fn_ = 0, ec_ = 0, nc_ = 0;
    double B_ = 0, A_ = 0, H_ = 0, gamma0_ = 0, lon0_ = 0, uc_ = 0;
    double logH_ = 0, sinGamma0_ = 0, cosGamma0_ = 0, sinGammaC_ = 0, cosGammaC_ = 0;
};

}  // namespace Domain::EPSG
