#pragma once
// Lambert azimuthal equal-area (9820), after EPSG Guidance Note 7-2: the oblique aspect, and the
// north and south polar aspects (origin on a pole), where the oblique constant D is indeterminate.
//
// Near the poles the authalic quantity q tends to qP quadratically, so β = asin(q/qP) and its
// inverse lose half their digits there (tens of millimetres a few centimetres from the pole).
// The forward therefore takes sin β and cos β (or the polar distance) straight from qP − q formed
// without cancellation, its atanh by the ellipsoid's series; the inverse goes from β to φ by a
// Fourier series in sin 2kβ, which holds its precision everywhere and needs no trigonometry beyond
// sin β and cos β. Its coefficients are worked out for the ellipsoid when the projection is built,
// by a discrete sine transform of the exact relation (Newton's method on qP − q).
// Convergence and the scale along the parallel come from the derivatives of the forward.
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

protected:
    bool Conformal() const override { return false; }

private:
    // qP − q(|φ|) without cancellation near the pole.
    double AuthalicFromPole(double sinLat, double cosLat) const;
    // sin β and cos β of a geodetic latitude.
    void AuthalicSinCos(double sinLat, double cosLat, double& sinBeta, double& cosBeta) const;
    // The geodetic latitude of an authalic one given by its sine and cosine, by Newton's method.
    double GeodeticLatitude(double sinBeta, double cosBeta) const;

    static constexpr int kTerms = 8;
    double fromAuthalic_[kTerms] = {};  // φ − β = Σ fromAuthalic_[k]·sin 2(k+1)β

    double lat0_ = 0, lon0_ = 0, fe_ = 0, fn_ = 0;
    double qP_ = 0, sinBeta0_ = 0, cosBeta0_ = 1, Rq_ = 0, D_ = 0;
    int pole_ = 0;  // +1 north polar aspect, -1 south polar aspect, 0 oblique
};

}  // namespace Domain::EPSG
