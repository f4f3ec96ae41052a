#pragma once
// New Zealand Map Grid (9811): the complex polynomials of the method with its fixed coefficients.
// The latitude of the inverse is polished by Newton's method on the forward series so that round
// trips close.
#include "epsg/projections/Projection.h"

namespace Domain::EPSG {

class NZMG_Projection : public Projection {
public:
    explicit NZMG_Projection(const ProjectionDefinition& definition);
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
    // Conformal only as far as its series in the latitude stand for the isometric latitude: a few
    // thousand kilometres off the islands its point scale no longer bounds the lengths.
    bool Conformal() const override { return false; }

private:
    double lat0_ = 0, lon0_ = 0, fe_ = 0, fn_ = 0, a_ = 0;
};

}  // namespace Domain::EPSG
