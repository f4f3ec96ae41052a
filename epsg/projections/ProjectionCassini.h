#pragma once
// Cassini-Soldner (9806) with the series of EPSG Guidance Note 7-2. The forward series defines the
// grid; the series inverse is polished against it so that round trips close. Convergence and the
// scale along the parallel come from the derivatives of the forward series.
#include "epsg/projections/Projection.h"

namespace Domain::EPSG {

class CS_Projection : public Projection {
public:
    explicit CS_Projection(const ProjectionDefinition& definition);
    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    bool Forward(double lat, double lon, double& easting, double& northing, bool withScale, double& convergence,
                 double& scale) const override;
    bool Inverse(double easting, double northing, double& lat, double& lon) const override;
    double GetLineScaleFactor(double e1, double n1, double e2, double n2) const override;
    double GetLatitudeOfOrigin() const override { return lat0_; }
    double GetLongitudeOfOrigin() const override { return lon0_; }

protected:
    bool Conformal() const override { return false; }
    bool ApproximateInverse(double easting, double northing, double& lat, double& lon) const override;

private:
    double lat0_ = 0, lon0_ = 0, fe_ = 0, fn_ = 0, M0_ = 0;
};

}  // namespace Domain::EPSG
