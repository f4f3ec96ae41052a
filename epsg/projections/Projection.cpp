#include "epsg/projections/Projection.h"

#include "app/Definitions.h"
#include "epsg/projections/Geodesic.h"

#include <math.h>

#include <cmath>
#include <cstdio>
#include <exception>

namespace Domain::EPSG {

namespace {

bool AllFinite(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

// Clenshaw's sum of c[j]·sin(2(j+1)χ) from sin 2χ and cos 2χ: no further trigonometry.
double ConformalSeries(const double c[4], double s2, double c2) {
    const double a2 = 2 * c2;
    double y1 = 0, y2 = 0;
    for (int j = 3; j >= 0; --j) {
        const double y0 = a2 * y1 - y2 + c[j];
        y2 = y1;
        y1 = y0;
    }
    return s2 * y1;
}

}  // namespace

double FoldLongitude(double lon) {
    if (lon > kPi) return lon - 2.0 * kPi;
    if (lon < -kPi) return lon + 2.0 * kPi;
    return lon;
}

bool ProjectionEllipsoid::Compute(double semiMajor, double semiMinor, double inverseFlattening) {
    *this = ProjectionEllipsoid();
    const int given = (semiMajor != 0.0) + (semiMinor != 0.0) + (inverseFlattening != 0.0);
    if (given < 2) return false;
    a = semiMajor;
    b = semiMinor;
    invf = inverseFlattening;
    if (invf != 0.0) {
        f = 1.0 / invf;
        if (a == 0.0) {
            a = b / (1.0 - f);
            derived = EllipsoidDerived::SemiMajorAxis;
        } else if (b == 0.0) {
            b = a * (1.0 - f);
            derived = EllipsoidDerived::SemiMinorAxis;
        }
    } else {
        f = a == b ? 0.0 : 1.0 - b / a;
        invf = f == 0.0 ? 0.0 : 1.0 / f;
        derived = EllipsoidDerived::InverseFlattening;
    }
    if (!(a > 0.0) || !(b > 0.0) || b > a || !std::isfinite(a) || !std::isfinite(b) || !(f >= 0.0 && f < 1.0)) {
        *this = ProjectionEllipsoid();
        return false;
    }
    e2 = f * (2.0 - f);
    e = std::sqrt(e2);
    ep2 = e2 / (1.0 - e2);
    n = f / (2.0 - f);
    const double root = std::sqrt(1.0 - e2);
    e1 = (1.0 - root) / (1.0 + root);
    const double e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2;
    chi[0] = e2 / 2 + 5 * e4 / 24 + e6 / 12 + 13 * e8 / 360;
    chi[1] = 7 * e4 / 48 + 29 * e6 / 240 + 811 * e8 / 11520;
    chi[2] = 7 * e6 / 120 + 81 * e8 / 1120;
    chi[3] = 4279 * e8 / 161280;
    arc[0] = 1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256;
    arc[1] = 3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024;
    arc[2] = 15 * e4 / 256 + 45 * e6 / 1024;
    arc[3] = 35 * e6 / 3072;
    if (e2 <= 0.01) {
        atanhTerms = kAtanhTerms;
        double power = e2;
        for (int k = 0; k < kAtanhTerms; ++k, power *= e2) eAtanh[k] = power / (2 * k + 1);
    }
    return true;
}

double ProjectionEllipsoid::LatitudeFromConformal(double conformal) const {
    double s2 = 0, c2 = 0;
    ::sincos(2 * conformal, &s2, &c2);
    return conformal + ConformalSeries(chi, s2, c2);
}

double ProjectionEllipsoid::LatitudeFromConformalTan(double conformalTan) const {
    const double t = conformalTan, t2 = t * t;
    if (!(t2 < 1e150)) return LatitudeFromConformal(std::atan(t));
    // sin and cos of 2χ from tan χ, in place of a sincos of the arc tangent.
    return std::atan(t) + ConformalSeries(chi, 2 * t / (1 + t2), (1 - t2) / (1 + t2));
}

double ProjectionEllipsoid::MeridianArc(double lat, double sinLat, double cosLat, double* derivative) const {
    // The double, fourfold and sixfold angles by their addition theorems, not by three sines.
    const double s2 = 2 * sinLat * cosLat, c2 = (cosLat - sinLat) * (cosLat + sinLat);
    const double s4 = 2 * s2 * c2, c4 = (c2 - s2) * (c2 + s2);
    const double s6 = s4 * c2 + c4 * s2;
    if (derivative) *derivative = arc[0] - 2 * arc[1] * c2 + 4 * arc[2] * c4 - 6 * arc[3] * (c4 * c2 - s4 * s2);
    return arc[0] * lat - arc[1] * s2 + arc[2] * s4 - arc[3] * s6;
}

double ProjectionEllipsoid::EAtanhE(double x) const {
    if (atanhTerms == 0) return e == 0.0 ? 0.0 : e * std::atanh(e * x);
    // The odd series of atanh: a dozen multiplications where the library call takes a logarithm.
    const double z = x * x;
    double sum = eAtanh[kAtanhTerms - 1];
    for (int k = kAtanhTerms - 2; k >= 0; --k) sum = sum * z + eAtanh[k];
    return x * sum;
}

double ProjectionEllipsoid::SinhEAtanhE(double x) const {
    const double y = EAtanhE(x), y2 = y * y;
    if (atanhTerms == 0) return std::sinh(y);
    // |y| is below e² ≤ 0.01 here, so sinh's series may end after the y^9 term.
    return y * (1 + y2 / 6 * (1 + y2 / 20 * (1 + y2 / 42 * (1 + y2 / 72))));
}

double ProjectionEllipsoid::Isometric(double sinLat, double cosLat) const {
    return std::asinh(sinLat / cosLat) - EAtanhE(sinLat);
}

double ProjectionEllipsoid::ConformalTan(double sinLat, double cosLat) const {
    // tan(chi) = tan(phi)·sqrt(1 + sigma²) - sigma·sec(phi), sigma = sinh(e·atanh(e·sin(phi))),
    // which keeps its precision up to the poles.
    const double sigma = SinhEAtanhE(sinLat);
    const double t = sinLat / cosLat;
    return t * std::sqrt(1 + sigma * sigma) - sigma * std::sqrt(1 + t * t);
}

double ProjectionEllipsoid::GeodeticTan(double conformalTan) const {
    constexpr int kMaxRounds = 10;
    const double e2m = 1 - e2;
    double t = conformalTan / e2m;
    // Newton's step is quadratic here: once a step is below 1.5e-9 the next would be below 1e-17.
    const double tolerance = 1.5e-9 * std::fmax(1.0, std::fabs(conformalTan));
    for (int round = 0; round < kMaxRounds; ++round) {
        const double h = std::sqrt(1 + t * t);
        const double sigma = SinhEAtanhE(t / h);
        const double tp = t * std::sqrt(1 + sigma * sigma) - sigma * h;
        const double step = (conformalTan - tp) * (1 + e2m * t * t) / (e2m * h * std::sqrt(1 + tp * tp));
        t += step;
        if (!(std::fabs(step) > tolerance)) return std::isfinite(t) ? t : NAN;
    }
    return NAN;
}

double ProjectionEllipsoid::Authalic(double lat) const {
    const double s = std::sin(lat);
    return (1 - e2) * (s / (1 - e2 * s * s) - std::log((1 - e * s) / (1 + e * s)) / (2 * e));
}

Projection::Projection(const ProjectionDefinition& definition) : definition_(definition) {
    const ProjectionDefinition& d = definition_;
    if (!d.hasConversion) SetError("Projection operation undefined");
    else if (!d.hasMethod) SetError(d.crsName + "\n\nMethod undefined");
    else if (!d.hasBaseCRS) SetError(d.crsName + "\n\nBase Geographic CRS undefined");
    else if (!d.hasDatum) SetError(d.crsName + "\n\nDatum undefined");
    else if (!d.hasEllipsoid) SetError(d.crsName + "\n\nEllipsoid undefined");
    else if (!d.hasPrimeMeridian) SetError(d.crsName + "\n\nPrime meridian undefined");
    if (d.hasConversion && d.hasMethod) methodCode_ = d.methodCode;
}

Projection::~Projection() = default;

void Projection::SetError(const std::string& text) {
    inError_ = true;
    errorText_ = text;
}

std::string Projection::GetVariantText(std::int32_t variant) {
    switch (variant) {
        case 1: return "A";
        case 2: return "B";
        case 3: return "C";
        case 4: return "SP1";
        case 5: return "SP2";
        default: return std::string();
    }
}

void Projection::Initialise() {
    const ProjectionDefinition& d = definition_;
    if (!ellipsoid_.Compute(d.semiMajorAxis, d.semiMinorAxis, d.inverseFlattening)) {
        SetError(d.crsName + "\n\nCannot compute Ellipsoid constants");
        return;
    }
    LoadParameterValues();
    if (inError_) return;
    if (!CountsWestAndSouth()) {
        eastingSign_ = d.westAxis ? -1.0 : 1.0;
        northingSign_ = d.southAxis ? -1.0 : 1.0;
    }
    ComputeConstants();
    if (inError_) return;
    // Constants a division by zero or a root of a negative number left unusable show up as a
    // failure at the projection's own origin.
    double e = 0, n = 0, lat = 0, lon = 0, c = 0, k = 0;
    const double lat0 = GetLatitudeOfOrigin(), lon0 = GetLongitudeOfOrigin();
    if (!ForwardChecked(lat0, lon0, e, n, true, c, k) || !InverseChecked(e, n, lat, lon))
        SetError(d.crsName + "\n\nThe projection constants cannot be computed from these parameters");
}

void Projection::LoadParameterValues() {
    const ProjectionDefinition& d = definition_;
    const int found = static_cast<int>(d.parameters.size());
    if (found != requiredParameterCount_) {
        char counts[96];
        std::snprintf(counts, sizeof counts, "\n\nParameters required: %d\nParameters found: %d",
                      static_cast<int>(requiredParameterCount_), found);
        SetError(d.conversionName + "\n" + d.methodName + counts);
        return;
    }
    for (const ProjectionParameterValue& p : d.parameters) parameters_[p.code] = p.value;
    ReadParameters();
}

bool Projection::ForwardChecked(double lat, double lon, double& easting, double& northing, bool withScale,
                                double& convergence, double& scale) const {
    try {
        double e = 0, n = 0, c = 0, k = 0;
        if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > kPi / 2 + 1e-12) return false;
        // 90 degrees in the units a ".prj" gives (0.0174532925199433 radians a degree) lies two
        // steps of the last digit beyond the pole: it is the pole.
        lat = std::fmax(-kPi / 2, std::fmin(kPi / 2, lat));
        if (!Forward(lat, lon, e, n, withScale, c, k) || !AllFinite(e, n)) return false;
        if (withScale && !AllFinite(c, k)) return false;
        easting = eastingSign_ * e;
        northing = northingSign_ * n;
        if (withScale) {
            convergence = c;
            scale = k;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Projection::InverseChecked(double easting, double northing, double& lat, double& lon) const {
    try {
        double la = 0, lo = 0;
        if (!AllFinite(easting, northing)) return false;
        if (!Inverse(eastingSign_ * easting, northingSign_ * northing, la, lo) || !AllFinite(la, lo) || std::fabs(la) > kPi / 2 + 1e-12)
            return false;
        lat = la;
        lon = lo;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Projection::GeographicToGrid(double lat, double lon, double& easting, double& northing) const {
    double c = 0, k = 0;
    return ForwardChecked(lat, FoldLongitude(lon - definition_.primeMeridian), easting, northing, false, c, k);
}

bool Projection::GeographicToGridWithScale(double lat, double lon, double& easting, double& northing,
                                           double& convergence, double& scale) const {
    return ForwardChecked(lat, FoldLongitude(lon - definition_.primeMeridian), easting, northing, true,
                          convergence, scale);
}

bool Projection::GeographicToGridInCRSUnits(double lat, double lon, double& easting, double& northing) const {
    double c = 0, k = 0;
    double e = 0, n = 0;
    if (!ForwardChecked(lat, FoldLongitude(lon - definition_.primeMeridian), e, n, false, c, k)) return false;
    const double unit = definition_.axisUnitToMetres;
    easting = unit > 0.0 ? e / unit : e;
    northing = unit > 0.0 ? n / unit : n;
    return true;
}

bool Projection::GeographicToGridInCRSUnitsWithScale(double lat, double lon, double& easting, double& northing,
                                                     double& convergence, double& scale) const {
    double e = 0, n = 0;
    if (!ForwardChecked(lat, FoldLongitude(lon - definition_.primeMeridian), e, n, true, convergence, scale))
        return false;
    const double unit = definition_.axisUnitToMetres;
    easting = unit > 0.0 ? e / unit : e;
    northing = unit > 0.0 ? n / unit : n;
    return true;
}

bool Projection::GridToGeographic(double easting, double northing, double& lat, double& lon) const {
    double la = 0, lo = 0;
    if (!InverseChecked(easting, northing, la, lo)) return false;
    lat = la;
    lon = FoldLongitude(lo + definition_.primeMeridian);
    return true;
}

bool Projection::GridInCRSUnitsToGeographic(double easting, double northing, double& lat, double& lon) const {
    const double unit = definition_.axisUnitToMetres;
    return GridToGeographic(unit > 0.0 ? easting * unit : easting, unit > 0.0 ? northing * unit : northing, lat,
                            lon);
}

bool Projection::GeographicToGridInDomain(double lat, double lon, double& easting, double& northing,
                                          NotPlaced* why) const {
    const auto leaveOut = [why](NotPlaced reason) {
        if (why) *why = reason;
        return false;
    };
    const double fromMeridian = FoldLongitude(lon - definition_.primeMeridian);
    if (!std::isfinite(lat) || !std::isfinite(fromMeridian) || !InDomain(lat, fromMeridian))
        return leaveOut(NotPlaced::Unfaithful);
    double e = 0, n = 0, backLat = 0, backLon = 0, largest = 0, smallest = 0;
    if (Conformal()) {
        double convergence = 0;
        if (!GeographicToGridInCRSUnitsWithScale(lat, lon, e, n, convergence, largest)) return leaveOut(NotPlaced::Unfaithful);
        // A conic's scale at its apex is infinite, on a point of no size: lengths at a pole are
        // measured just off it, as for the methods that are not conformal.
        const double offPole = std::fmax(-kPi / 2 + kDifferenceStep, std::fmin(kPi / 2 - kDifferenceStep, lat));
        double offE = 0, offN = 0;
        if (offPole != lat && !GeographicToGridWithScale(offPole, lon, offE, offN, convergence, largest))
            return leaveOut(NotPlaced::Unfaithful);
        smallest = largest;
    } else if (!GeographicToGridInCRSUnits(lat, lon, e, n) || !ScaleAxes(lat, fromMeridian, largest, smallest)) {
        return leaveOut(NotPlaced::Unfaithful);
    }
    if (!(largest <= kScaleLimit && smallest * kScaleLimit >= 1.0)) return leaveOut(NotPlaced::Unfaithful);
    if (!GridInCRSUnitsToGeographic(e, n, backLat, backLon)) return leaveOut(NotPlaced::NotInverted);
    const double dLat = backLat - lat, dLon = FoldLongitude(backLon - lon) * std::cos(lat);
    if (!(std::hypot(dLat, dLon) * ellipsoid_.a <= kRoundTripMetres)) return leaveOut(NotPlaced::NotInverted);
    easting = e;
    northing = n;
    return true;
}

bool Projection::EdgeInDomain(const GridPlace& from, const GridPlace& to) const {
    const double lat = (from.lat + to.lat) / 2, lon = FoldLongitude(from.lon + FoldLongitude(to.lon - from.lon) / 2);
    double e = 0, n = 0;
    if (!GeographicToGridInDomain(lat, lon, e, n)) return false;
    const double unit = definition_.axisUnitToMetres > 0.0 ? definition_.axisUnitToMetres : 1.0;
    const double drawn = std::hypot(to.easting - from.easting, to.northing - from.northing);
    const double off = std::hypot(e - (from.easting + to.easting) / 2, n - (from.northing + to.northing) / 2);
    // A third of the edge: a long edge along a parallel bends by less, an edge across a cut by half.
    return off <= drawn / 3 + kRoundTripMetres / unit;
}

bool Projection::GetConvergenceAndScale(double easting, double northing, double& convergence, double& scale) const {
    double lat = 0, lon = 0, e = 0, n = 0;
    if (!GridToGeographic(easting, northing, lat, lon)) return false;
    return GeographicToGridWithScale(lat, lon, e, n, convergence, scale);
}

double Projection::GetLineScaleFactor(double e1, double n1, double e2, double n2) const {
    return SimpsonLineScaleFactor(e1, n1, e2, n2);
}

double Projection::SimpsonLineScaleFactor(double e1, double n1, double e2, double n2) const {
    double c = 0, k1 = 0, k2 = 0, km = 0;
    if (!GetConvergenceAndScale(e1, n1, c, k1) || !GetConvergenceAndScale(e2, n2, c, k2) ||
        !GetConvergenceAndScale((e1 + e2) / 2, (n1 + n2) / 2, c, km))
        return NO_VALUE;
    return 6.0 / (1.0 / k1 + 4.0 / km + 1.0 / k2);
}

double Projection::GeodesicLineScaleFactor(double e1, double n1, double e2, double n2) const {
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
    if (!GridToGeographic(e1, n1, lat1, lon1) || !GridToGeographic(e2, n2, lat2, lon2)) return NO_VALUE;
    double s = 0, az1 = 0, az2 = 0;
    if (!VincentyInverse(ellipsoid_.a, ellipsoid_.f, lat1, lon1, lat2, lon2, s, az1, az2)) return NO_VALUE;
    if (s == 0.0) {
        // A line of no length: its scale is the point scale there.
        double c = 0, k = 0;
        return GetConvergenceAndScale(e1, n1, c, k) ? k : NO_VALUE;
    }
    return std::hypot(e2 - e1, n2 - n1) / s;
}

double Projection::LatitudeFromAuthalic(double q, double qP) const {
    const double e = ellipsoid_.e, e2 = ellipsoid_.e2, e4 = e2 * e2, e6 = e4 * e2;
    const double beta = std::asin(std::fmax(-1.0, std::fmin(1.0, q / qP)));
    double lat = beta + (e2 / 3 + 31 * e4 / 180 + 517 * e6 / 5040) * std::sin(2 * beta) +
                 (23 * e4 / 360 + 251 * e6 / 3780) * std::sin(4 * beta) + (761 * e6 / 45360) * std::sin(6 * beta);
    if (e == 0.0) return lat;
    // The series leaves up to 1e-10 rad; Newton's step on q(lat) closes it away from the poles.
    for (int round = 0; round < 3 && std::fabs(lat) < kPi / 2 - 1e-6; ++round) {
        const double s = std::sin(lat), w = 1 - e2 * s * s;
        const double step = w * w / (2 * std::cos(lat)) *
                            (q / (1 - e2) - s / w + std::log((1 - e * s) / (1 + e * s)) / (2 * e));
        lat += step;
        if (std::fabs(step) < 1e-15) break;
    }
    return lat;
}

bool Projection::GroundDerivatives(double lat, double lon, double north[2], double east[2]) const {
    const double latHi = std::fmin(lat + kDifferenceStep, kPi / 2), latLo = latHi - 2 * kDifferenceStep;
    double eA = 0, nA = 0, eB = 0, nB = 0, eC = 0, nC = 0, eD = 0, nD = 0, c = 0, k = 0;
    if (!Forward(latHi, lon, eA, nA, false, c, k) || !Forward(latLo, lon, eB, nB, false, c, k) ||
        !Forward(lat, lon + kDifferenceStep, eC, nC, false, c, k) || !Forward(lat, lon - kDifferenceStep, eD, nD, false, c, k))
        return false;
    const double s = std::sin(lat), w = 1.0 - ellipsoid_.e2 * s * s;
    const double nu = ellipsoid_.a / std::sqrt(w);
    const double rho = ellipsoid_.a * (1.0 - ellipsoid_.e2) / (w * std::sqrt(w));
    const double alongMeridian = (latHi - latLo) * rho, alongParallel = 2 * kDifferenceStep * nu * std::cos(lat);
    north[0] = (eA - eB) / alongMeridian;
    north[1] = (nA - nB) / alongMeridian;
    east[0] = (eC - eD) / alongParallel;
    east[1] = (nC - nD) / alongParallel;
    return AllFinite(north[0], north[1]) && AllFinite(east[0], east[1]);
}

bool Projection::NumericDistortion(double lat, double lon, double& convergence, double& meridianScale,
                                   double& parallelScale) const {
    double north[2] = {}, east[2] = {};
    if (!GroundDerivatives(lat, lon, north, east)) return false;
    convergence = std::atan2(north[0], north[1]);
    meridianScale = std::hypot(north[0], north[1]);
    parallelScale = std::hypot(east[0], east[1]);
    return true;
}

bool Projection::ScaleAxes(double lat, double lon, double& largest, double& smallest) const {
    // Taken just off a pole, where a step along the parallel moves nothing, and off the cut
    // opposite the origin, where a step across would measure the jump.
    const double offPole = std::fmax(-kPi / 2 + kDifferenceStep, std::fmin(kPi / 2 - kDifferenceStep, lat));
    const double fromOrigin = FoldLongitude(lon - GetLongitudeOfOrigin());
    const double offCut = lon - fromOrigin + std::fmax(-kPi + kDifferenceStep, std::fmin(kPi - kDifferenceStep, fromOrigin));
    double north[2] = {}, east[2] = {};
    if (!GroundDerivatives(offPole, offCut, north, east)) return false;
    // The singular values of the matrix of the two columns: a² + b² is the sum of the squares, a·b
    // the area of the parallelogram the columns span.
    const double squares = north[0] * north[0] + north[1] * north[1] + east[0] * east[0] + east[1] * east[1];
    const double area = std::fabs(north[0] * east[1] - north[1] * east[0]);
    largest = (std::sqrt(squares + 2 * area) + std::sqrt(std::fmax(0.0, squares - 2 * area))) / 2;
    smallest = largest > 0 ? area / largest : 0.0;
    return std::isfinite(largest);
}

bool Projection::RefineInverse(double easting, double northing, double& lat, double& lon) const {
    // Newton's method on Forward from the series inverse, with Forward's own derivatives from
    // differences: the series' error grows with the distance from the origin until, a few thousand
    // kilometres off, its own derivatives no longer point the way. The unknowns are the transverse
    // coordinates about the origin's meridian, u across it and v along it, since latitude and
    // longitude are no coordinates at the poles, which a transverse grid draws like any other
    // point; they are singular only a quarter turn east and west of it on the equator. A step is
    // held to a fraction of a radian so that a poor start is not thrown across the globe.
    constexpr int kMaxRounds = 15;
    constexpr double kStep = 1e-6, kMaxMove = 0.3, kMaxAcross = kPi / 2 - 1e-3;
    const double meridian = GetLongitudeOfOrigin();
    const auto geographic = [meridian](double u, double v, double& la, double& lo) {
        double su = 0, cu = 0, sv = 0, cv = 0;
        ::sincos(u, &su, &cu);
        ::sincos(v, &sv, &cv);
        la = std::atan2(cu * sv, std::hypot(su, cu * cv));  // an arc sine would lose digits near the poles
        lo = FoldLongitude(meridian + std::atan2(su, cu * cv));
    };
    const auto forward = [&](double u, double v, double& e, double& n) {
        double la = 0, lo = 0, c = 0, k = 0;
        geographic(u, v, la, lo);
        return Forward(la, lo, e, n, false, c, k) && AllFinite(e, n);
    };
    double la = 0, lo = 0;
    if (!ApproximateInverse(easting, northing, la, lo) || !AllFinite(la, lo)) return false;
    // Near the origin the series inverse G stands in for the inverse Jacobian at the cost of one
    // forward a round, p <- p + G(target) - G(F(p)), the residual shrinking by the series' own
    // relative error; where it does not shrink a hundredfold a round, Newton's method takes over.
    double pLat = la, pLon = lo, last = HUGE_VAL;
    for (int round = 0; round < 4 && std::fabs(pLat) <= kPi / 2; ++round) {
        double e = 0, n = 0, c = 0, k = 0, gLat = 0, gLon = 0;
        if (!Forward(pLat, pLon, e, n, false, c, k) || !AllFinite(e, n)) break;
        const double residual = std::fmax(std::fabs(e - easting), std::fabs(n - northing));
        if (residual < 1e-7) {
            lat = pLat;
            lon = pLon;
            return true;
        }
        if (!(residual < last / 100) || !ApproximateInverse(e, n, gLat, gLon) || !AllFinite(gLat, gLon)) break;
        last = residual;
        pLat += la - gLat;
        pLon = FoldLongitude(pLon + FoldLongitude(lo - gLon));
    }
    double sl = 0, cl = 0, sd = 0, cd = 0;
    ::sincos(std::fmax(-kPi / 2, std::fmin(kPi / 2, la)), &sl, &cl);
    ::sincos(lo - meridian, &sd, &cd);
    double u = std::fmax(-kMaxAcross, std::fmin(kMaxAcross, std::asin(std::fmax(-1.0, std::fmin(1.0, cl * sd)))));
    double v = std::atan2(sl, cl * cd);
    double uByE = 0, uByN = 0, vByE = 0, vByN = 0;
    for (int round = 0; round < kMaxRounds; ++round) {
        double e = 0, n = 0;
        if (!forward(u, v, e, n)) return false;
        const double dE = e - easting, dN = n - northing;
        if (std::fabs(dE) < 1e-7 && std::fabs(dN) < 1e-7) {
            geographic(u, v, lat, lon);
            return true;
        }
        // Near the answer the derivatives of the last far step serve: Newton's step is then
        // already below a micrometre.
        if (round == 0 || std::fabs(dE) > 1e-3 || std::fabs(dN) > 1e-3) {
            const double hU = u > 0 ? -kStep : kStep;
            double eU = 0, nU = 0, eV = 0, nV = 0;
            if (!forward(u + hU, v, eU, nU) || !forward(u, v + kStep, eV, nV)) return false;
            const double eByU = (eU - e) / hU, nByU = (nU - n) / hU;
            const double eByV = (eV - e) / kStep, nByV = (nV - n) / kStep;
            const double det = eByU * nByV - eByV * nByU;
            if (!(std::fabs(det) > 0) || !std::isfinite(det)) return false;
            uByE = nByV / det;
            uByN = -eByV / det;
            vByE = -nByU / det;
            vByN = eByU / det;
        }
        u -= std::fmax(-kMaxMove, std::fmin(kMaxMove, uByE * dE + uByN * dN));
        v -= std::fmax(-kMaxMove, std::fmin(kMaxMove, vByE * dE + vByN * dN));
        u = std::fmax(-kMaxAcross, std::fmin(kMaxAcross, u));
        if (!AllFinite(u, v)) return false;
    }
    return false;
}

}  // namespace Domain::EPSG
