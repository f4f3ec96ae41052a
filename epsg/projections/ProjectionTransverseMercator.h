#pragma once
// Transverse Mercator (9807) and its south-orientated form (9808): the Krüger series in n to the
// fourth order, with convergence and scale taken from the same series rather than from the
// truncated longitude series, which drift by 5e-5 degree at 6 degrees from the central meridian.
#include "epsg/projections/Projection.h"

namespace Domain::EPSG {

class TM_Projection : public Projection {
public:
    explicit TM_Projection(const ProjectionDefinition& definition);
    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    bool Forward(double lat, double lon, double& easting, double& northing, bool withScale, double& convergence,
                 double& scale) const override;
    bool Inverse(double easting, double northing, double& lat, double& lon) const override;
    double GetLatitudeOfOrigin() const override { return lat0_; }
    double GetLongitudeOfOrigin() const override { return lon0_; }

protected:
    // The series hold within a quarter turn of the central meridian; beyond, the far side of the
    // globe would be drawn beside the near side.
    bool InDomain(double lat, double lon) const override;

    double sign_ = 1.0;  // -1 when easting and northing count west and south
    double lat0_ = 0, lon0_ = 0, k0_ = 0, fe_ = 0, fn_ = 0;
    double h_[4] = {0, 0, 0, 0};
    double hInv_[4] = {0, 0, 0, 0};
    double B_ = 0, M0_ = 0;
};

class TM_SO_Projection : public TM_Projection {
public:
    explicit TM_SO_Projection(const ProjectionDefinition& definition);
    std::string GetName() const override;
    bool CountsWestAndSouth() const override { return true; }
};

}  // namespace Domain::EPSG
