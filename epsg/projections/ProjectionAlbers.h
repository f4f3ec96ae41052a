#pragma once
// Albers equal-area conic (9822) after EPSG Guidance Note 7-2. The point scale is the scale along
// the parallel; meridians are the cone's radii, so the convergence is the cone angle.
#include "epsg/projections/Projection.h"

namespace Domain::EPSG {

class Albers_EA_Projection : public Projection {
public:
    explicit Albers_EA_Projection(const ProjectionDefinition& definition);
    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    bool Forward(double lat, double lon, double& easting, double& northing, bool withScale, double& convergence,
                 double& scale) const override;
    bool Inverse(double easting, double northing, double& lat, double& lon) const override;
    double GetLineScaleFactor(double e1, double n1, double e2, double n2) const override;
    double GetLatitudeOfOrigin() const override { return latF_; }
    double GetLongitudeOfOrigin() const override { return lonF_; }

protected:
    bool Conformal() const override { return false; }
    bool ScaleAxes(double lat, double lon, double& largest, double& smallest) const override;

private:
    double latF_ = 0, lonF_ = 0, lat1_ = 0, lat2_ = 0, ef_ = 0, nf_ = 0;
    double n_ = 0, C_ = 0, rhoF_ = 0, alphaPole_ = 0;
};

}  // namespace Domain::EPSG
