#pragma once
// American polyconic (9818), ellipsoidal form; the inverse latitude by Newton-Raphson, and far off
// the meridian, where that runs off, by a search of the parallels through the point. The point
// scale is the scale along the meridian (every parallel is true to scale).
#include "epsg/projections/Projection.h"

namespace Domain::EPSG {

class AmPoly_Projection : public Projection {
public:
    explicit AmPoly_Projection(const ProjectionDefinition& definition);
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

private:

    double lat0_ = 0, lon0_ = 0, fe_ = 0, fn_ = 0;
    double M0_ = 0;
};

}  // namespace Domain::EPSG
