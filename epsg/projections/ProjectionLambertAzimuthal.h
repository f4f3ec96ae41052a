#pragma once
// Lambert azimuthal equal-area (9820), oblique aspect, after EPSG Guidance Note 7-2. The polar
// aspect has no oblique constants and is refused. Convergence and the scale along the parallel
// come from the derivatives of the forward.
#include "epsg/projections/Projection.h"

namespace Domain::EPSG {

class Lambert_Az_EA_Projection : public Projection {
public:
    explicit Lambert_Az_EA_Projection(const ProjectionDefinition& definition);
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
    double lat0_ = 0, lon0_ = 0, fe_ = 0, fn_ = 0;
    double qP_ = 0, beta0_ = 0, Rq_ = 0, D_ = 0;
};

}  // namespace Domain::EPSG
