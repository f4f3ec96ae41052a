#pragma once
// Polar stereographic, variants A (9810), B (9829) and C (9830), after EPSG Guidance Note 7-2.
#include "epsg/projections/Projection.h"

namespace Domain::EPSG {

class PS_Projection : public Projection {
public:
    explicit PS_Projection(const ProjectionDefinition& definition);
    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    bool Forward(double lat, double lon, double& easting, double& northing, bool withScale, double& convergence,
                 double& scale) const override;
    bool Inverse(double easting, double northing, double& lat, double& lon) const override;
    double GetLineScaleFactor(double e1, double n1, double e2, double n2) const override;
    // The pole of the projection's hemisphere for variants B and C.
    double GetLatitudeOfOrigin() const override;
    double GetLongitudeOfOrigin() const override { return originLon_; }

protected:
    // The other hemisphere goes out to ever larger circles round the pole: not the grid's.
    bool InDomain(double lat, double lon) const override;

private:
    double lat0_ = 0, lon0_ = 0, k0Parameter_ = 0, fe_ = 0, fn_ = 0;
    double latF_ = 0, lonOrigin_ = 0, ef_ = 0, nf_ = 0;
    bool south_ = false;
    double originLon_ = 0, falseE_ = 0, falseN_ = 0, k0_ = 0;
    double tF_ = 0, mF_ = 0, rhoF_ = 0, root_ = 0;
};

}  // namespace Domain::EPSG
