#pragma once
// Base of the map projection classes and the safe conversion wrappers the program calls.
//
// Inside a class angles are radians, lengths metres, scales plain ratios, and longitudes are
// counted from the CRS's own prime meridian; the wrappers take and give Greenwich longitudes and
// grid values in metres or in the CRS's axis unit. The convergence handed out is the grid bearing
// of true north (clockwise from grid north to the meridian), the negative of the textbook γ.
// Non-conformal classes hand out the scale along the parallel, except the polyconic, whose
// parallels are true to scale, which hands out the scale along the meridian.
#include "epsg/projections/ProjectionDefinition.h"

#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <string>

namespace Domain::EPSG {

using PC = std::int32_t;

inline constexpr double kPi = std::numbers::pi;

// Which of the three defining values of an ellipsoid was worked out from the other two.
enum class EllipsoidDerived { None, SemiMajorAxis, SemiMinorAxis, InverseFlattening };

// Derived constants of an ellipsoid: the one computation behind the projections and the ellipsoid
// entity alike.
struct ProjectionEllipsoid {
    double a = 0.0;     // semi-major axis, metres
    double b = 0.0;     // semi-minor axis, metres
    double f = 0.0;     // flattening
    double invf = 0.0;  // inverse flattening (0 for a sphere)
    double e = 0.0;
    double e2 = 0.0;
    double ep2 = 0.0;  // second eccentricity squared
    double n = 0.0;    // third flattening
    double e1 = 0.0;   // (1 - sqrt(1 - e2)) / (1 + sqrt(1 - e2))

    double chi[4] = {0, 0, 0, 0};  // conformal to geodetic latitude series, to e^8
    double arc[4] = {0, 0, 0, 0};  // meridian distance series, to e^6
    // e·atanh(e·x) = x·Σ eAtanh[k]·(x²)^k, k < kAtanhTerms, for flattenings of the Earth's kind
    // (e² ≤ 0.01, where the last term left out is below 1e-19); 0 terms means the library call.
    static constexpr int kAtanhTerms = 10;
    double eAtanh[kAtanhTerms] = {};
    int atanhTerms = 0;
    EllipsoidDerived derived = EllipsoidDerived::None;

    // Any two of a, b (metres) and 1/f define it, 0 standing for a value not given; a sphere has
    // equal axes. With all three the axes stand and the flattening is 1/f. False, everything reset,
    // when fewer than two are given or they make no ellipsoid (an axis not positive, b above a).
    bool Compute(double semiMajor, double semiMinor, double inverseFlattening);
    // Geodetic latitude of a conformal latitude.
    double LatitudeFromConformal(double conformal) const;
    // Meridian distance from the equator over a, from the latitude and its sine and cosine (the
    // series to e^6); its derivative by the latitude too when asked.
    double MeridianArc(double lat, double sinLat, double cosLat, double* derivative = nullptr) const;
    // The authalic quantity q (alpha of the conics); needs e > 0.
    double Authalic(double lat) const;
    // Geodetic latitude of a conformal latitude given by its tangent (one arc tangent, no sine).
    double LatitudeFromConformalTan(double conformalTan) const;
    // e·atanh(e·x) and sinh of it, for |x| ≤ 1.
    double EAtanhE(double x) const;
    double SinhEAtanhE(double x) const;
    // The isometric latitude asinh(tan φ) − e·atanh(e·sin φ) from sin and cos of φ.
    double Isometric(double sinLat, double cosLat) const;
    // tan of the conformal latitude from sin and cos of the geodetic one.
    double ConformalTan(double sinLat, double cosLat) const;
    // tan of the geodetic latitude from tan of the conformal one, by Newton's method; NaN when
    // it does not settle.
    double GeodeticTan(double conformalTan) const;
};

// Folds a longitude or longitude difference into [-pi, pi] by one turn at most.
double FoldLongitude(double lon);

// Why GeographicToGridInDomain leaves a point out: the method does not draw it faithfully there,
// or it does but its inverse does not bring the grid point back to the same place.
enum class NotPlaced { Unfaithful, NotInverted };

// A point by its latitude and Greenwich longitude in radians and its grid values in the CRS's units.
struct GridPlace {
    double lat = 0.0;
    double lon = 0.0;
    double easting = 0.0;
    double northing = 0.0;
};

class Projection {
public:
    explicit Projection(const ProjectionDefinition& definition);
    virtual ~Projection();
    Projection(const Projection&) = delete;
    Projection& operator=(const Projection&) = delete;

    virtual std::string GetName() const = 0;
    virtual void ReadParameters() = 0;
    virtual void ComputeConstants() = 0;
    // Latitude and longitude from the CRS's prime meridian to grid metres; false when the point
    // cannot be projected.
    virtual bool Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                         double& convergence, double& scale) const = 0;
    virtual bool Inverse(double easting, double northing, double& lat, double& lon) const = 0;
    // Convergence and point scale at a grid point (metres); false, outputs untouched, on failure.
    virtual bool GetConvergenceAndScale(double easting, double northing, double& convergence,
                                        double& scale) const;
    // Scale factor of the line between two grid points (metres); NO_VALUE when it cannot be had.
    virtual double GetLineScaleFactor(double e1, double n1, double e2, double n2) const;
    virtual double GetLatitudeOfOrigin() const = 0;
    virtual double GetLongitudeOfOrigin() const = 0;
    // True for a method whose own grid values count westwards and southwards, so that a CRS's
    // west and south axes describe them as they stand.
    virtual bool CountsWestAndSouth() const { return false; }

    void Initialise();
    void LoadParameterValues();

    // The wrappers: Greenwich longitudes; every failure, a non-finite result included, is false.
    bool GeographicToGrid(double lat, double lon, double& easting, double& northing) const;
    bool GeographicToGridWithScale(double lat, double lon, double& easting, double& northing,
                                   double& convergence, double& scale) const;
    bool GeographicToGridInCRSUnits(double lat, double lon, double& easting, double& northing) const;
    bool GeographicToGridInCRSUnitsWithScale(double lat, double lon, double& easting, double& northing,
                                             double& convergence, double& scale) const;
    bool GridToGeographic(double easting, double northing, double& lat, double& lon) const;
    bool GridInCRSUnitsToGeographic(double easting, double northing, double& lat, double& lon) const;
    // As GeographicToGridInCRSUnits, for a point the method places faithfully only: inside its
    // domain (InDomain), with lengths in every direction drawn within kScaleLimit of true, and
    // brought back to the same place by the inverse, within kRoundTripMetres on the ellipsoid.
    // Formulas take points far off their domain and put them where they do not belong: a
    // transverse Mercator draws the far side of the globe as huge bands, and its series stray by
    // kilometres from 70 degrees off its meridian; a conic puts the far pole at infinity; a
    // Cassini stretches the meridians far east and west of its own 26 times. Why a point was left
    // out goes to why, when given.
    bool GeographicToGridInDomain(double lat, double lon, double& easting, double& northing,
                                  NotPlaced* why = nullptr) const;
    // Whether the straight edge between two points placed by GeographicToGridInDomain stands for
    // the ground between them: the middle of the edge on the ground is placed faithfully too, and
    // near the middle of the drawn edge. An edge across the projection's cut (the meridian opposite
    // a conic's or a cylinder's own) has its middle drawn at one side of the map, half the drawn
    // edge away from that edge's middle.
    bool EdgeInDomain(const GridPlace& from, const GridPlace& to) const;
    // Less than any drawing of background graphics shows.
    static constexpr double kRoundTripMetres = 1.0;
    // Where a drawing is faithful the largest and the smallest scale at the point (the axes of
    // Tissot's indicatrix) lie in [1 / kScaleLimit, kScaleLimit]: no length is drawn more than
    // twice or less than half its true length. A conformal method's one point scale is both; the
    // others' come from differences of the forward, since the scale along a meridian or a parallel
    // bounds neither (an oblique equal-area grid stretches lengths 18 times across both). Every
    // conic and cylinder reaches the limit well inside the globe; a polar stereographic reaches it
    // near the equator, where its hemisphere ends.
    static constexpr double kScaleLimit = 2.0;

    void SetError(const std::string& text);
    bool IsInError() const { return inError_; }
    std::string GetErrorMessage() const { return errorText_; }
    static std::string GetVariantText(std::int32_t variant);

    std::int32_t GetMethodCode() const { return methodCode_; }
    std::int32_t GetVariant() const { return variant_; }
    const ProjectionEllipsoid& GetEllipsoid() const { return ellipsoid_; }
    const ProjectionDefinition& GetDefinition() const { return definition_; }

protected:
    // The longitude from a method's own meridian, in [-pi, pi]: longitudes come in that range, so
    // without the fold a point across the antimeridian from the meridian would be a turn away.
    static double LongitudeFrom(double lon, double meridian) { return FoldLongitude(lon - meridian); }
    // Insert-on-miss read of a loaded parameter value.
    double Parameter(PC code) { return parameters_[code]; }
    // Convergence (grid bearing of true north), meridian scale h and parallel scale k from
    // central differences of Forward: for classes whose closed forms are unwieldy.
    bool NumericDistortion(double lat, double lon, double& convergence, double& meridianScale,
                           double& parallelScale) const;
    // Whether the method keeps angles, so that its point scale is the scale in every direction.
    virtual bool Conformal() const { return true; }
    // Steps of Forward's differences, about 60 m, where truncation and rounding errors both stay
    // near 1e-11 relative; points are taken that far off a pole.
    static constexpr double kDifferenceStep = 1e-5;
    // The largest and the smallest scale at the point (its longitude from the CRS's prime meridian)
    // of a method that is not conformal, from GroundDerivatives unless the method has them closed.
    virtual bool ScaleAxes(double lat, double lon, double& largest, double& smallest) const;
    // Whether the point (its longitude from the CRS's prime meridian) lies in the method's domain:
    // every point the formulas take, unless a method says otherwise.
    virtual bool InDomain(double /*lat*/, double /*lon*/) const { return true; }
    // The series inverse of a class whose inverse is polished by RefineInverse.
    virtual bool ApproximateInverse(double, double, double&, double&) const { return false; }
    // Polishes ApproximateInverse so that Forward of the result meets (easting, northing).
    bool RefineInverse(double easting, double northing, double& lat, double& lon) const;
    // Geodetic latitude of the authalic quantity q (q = qP at the pole): the series, polished by Newton.
    double LatitudeFromAuthalic(double q, double qP) const;
    // Grid distance over the geodesic distance between the two points' positions.
    double GeodesicLineScaleFactor(double e1, double n1, double e2, double n2) const;
    // Simpson's rule over the point scales at the ends and the midpoint.
    double SimpsonLineScaleFactor(double e1, double n1, double e2, double n2) const;

    std::int32_t requiredParameterCount_ = 0;
    std::map<PC, double> parameters_;
    ProjectionEllipsoid ellipsoid_;
    std::int32_t variant_ = 0;
    std::int32_t methodCode_ = 0;

private:
    // Grid metres per ground metre northwards and eastwards at the point, from central differences
    // of Forward over kDifferenceStep.
    bool GroundDerivatives(double lat, double lon, double north[2], double east[2]) const;
    bool ForwardChecked(double lat, double lon, double& easting, double& northing, bool withScale,
                        double& convergence, double& scale) const;
    bool InverseChecked(double easting, double northing, double& lat, double& lon) const;

    ProjectionDefinition definition_;
    // -1 where the CRS's axis points against the method's own direction.
    double eastingSign_ = 1.0;
    double northingSign_ = 1.0;
    bool inError_ = false;
    std::string errorText_;
};

// Whether a projection class serves the EPSG conversion method.
bool IsMethodImplemented(std::int32_t methodCode);
// What is said of a CRS whose method no projection class serves.
std::string MethodNotImplementedText(std::int32_t crsCode, const std::string& methodName, std::int32_t methodCode);

// Builds, checks and initialises the projection of a projected CRS; null and a message on failure
// (the message is left alone on success).
std::unique_ptr<Projection> CreateProjection(const ProjectionDefinition* definition, std::string& message);

}  // namespace Domain::EPSG
