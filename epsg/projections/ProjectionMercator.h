#pragma once
// Mercator, variant A (9804, scale on the equator given) and B (9805, standard parallel given),
// after EPSG Guidance Note 7-2. The poles have no image and are refused.
#include "epsg/projections/Projection.h"

namespace Domain::EPSG {

class Mercator_Projection : public Projection {
public:
    explicit Mercator_Projection(const ProjectionDefinition& definition);
    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    bool Forward(double lat, double lon, double& easting, double& northing, bool withScale, double& convergence,
                 double& scale) const override;
    bool Inverse(double easting, double northing, double& lat, double& lon) const override;
    double GetLatitudeOfOrigin() const override { return lat0_; }
    double GetLongitudeOfOrigin() const override { return lon0_; }

private:
    double lat0_ = 0, lon0_ = 0, k0Parameter_ = 0, fe_ = 0, fn_ = 0, lat1_ = 0;
    double k0_ = 0;
};

}  // namespace Domain::EPSG
