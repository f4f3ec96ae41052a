#include "epsg/projections/ProjectionLambertAzimuthal.h"

#include <math.h>

#include <cmath>
#include <numbers>

namespace Domain::EPSG {

namespace {
constexpr double kPi = std::numbers::pi;

// Σ c[k]·sin 2(k+1)x by Clenshaw's recurrence: one sincos for all the terms.
template <int N>
double SineSeries(const double (&c)[N], double x) {
    double s2 = 0, c2 = 0;
    ::sincos(2 * x, &s2, &c2);
    const double a2 = 2 * c2;
    double y1 = 0, y2 = 0;
    for (int k = N - 1; k >= 0; --k) {
        const double y0 = a2 * y1 - y2 + c[k];
        y2 = y1;
        y1 = y0;
    }
    return s2 * y1;
}

// The coefficients of an odd, π-periodic function symmetric about π/2, from its values at
// jπ/(2M), j = 1..M−1: exact for terms below M, and the ellipsoid's terms fall by e² each.
template <int N, typename F>
void FitSineSeries(double (&c)[N], F f) {
    constexpr int M = 2 * N;
    double values[M] = {};
    for (int j = 1; j < M; ++j) values[j] = f(j * kPi / (2 * M));
    for (int k = 0; k < N; ++k) {
        double sum = 0;
        for (int j = 1; j < M; ++j) sum += values[j] * std::sin(2 * (k + 1) * j * kPi / (2 * M));
        c[k] = 2.0 * sum / M;
    }
}
}  // namespace

Lambert_Az_EA_Projection::Lambert_Az_EA_Projection(const ProjectionDefinition& definition)
    : Projection(definition) {
    requiredParameterCount_ = 4;
}

std::string Lambert_Az_EA_Projection::GetName() const { return "Lambert Azimuthal Equal Area"; }

void Lambert_Az_EA_Projection::ReadParameters() {
    lat0_ = Parameter(8801);
    lon0_ = Parameter(8802);
    fe_ = Parameter(8806);
    fn_ = Parameter(8807);
}

double Lambert_Az_EA_Projection::AuthalicFromPole(double s, double c) const {
    // With t = 1 − s = c²/(1 + s):
    // qP − q = t(1 + e²s)/(1 − e²s²) + (1 − e²)/e · atanh(e·t/(1 − e²s)).
    const double e = ellipsoid_.e, e2 = ellipsoid_.e2;
    const double t = c * c / (1 + s);
    return t * (1 + e2 * s) / (1 - e2 * s * s) + (1 - e2) / e * std::atanh(e * t / (1 - e2 * s));
}

void Lambert_Az_EA_Projection::AuthalicSinCos(double lat, double& sinBeta, double& cosBeta) const {
    const double s = std::fabs(std::sin(lat)), c = std::cos(lat);
    const double fromPole = AuthalicFromPole(s, c);  // qP − |q|
    const double q = qP_ - fromPole;
    sinBeta = std::copysign(std::fmin(1.0, q / qP_), lat);
    cosBeta = std::sqrt(std::fmax(0.0, fromPole * (qP_ + q))) / qP_;
}

double Lambert_Az_EA_Projection::GeodeticLatitude(double sinBeta, double cosBeta) const {
    const double e2 = ellipsoid_.e2, e4 = e2 * e2, e6 = e4 * e2;
    const double beta = std::atan2(std::fabs(sinBeta), cosBeta);
    if (cosBeta <= 0.0) return std::copysign(kPi / 2, sinBeta);
    // The series start, then Newton's method on qP − q(φ) against its value at β, which keeps
    // its precision at the pole where q itself would not.
    const double target = qP_ * cosBeta * cosBeta / (1 + std::fabs(sinBeta));
    double lat = beta + (e2 / 3 + 31 * e4 / 180 + 517 * e6 / 5040) * std::sin(2 * beta) +
                 (23 * e4 / 360 + 251 * e6 / 3780) * std::sin(4 * beta) + (761 * e6 / 45360) * std::sin(6 * beta);
    lat = std::fmin(lat, kPi / 2);
    for (int round = 0; round < 4; ++round) {
        const double s = std::sin(lat), c = std::cos(lat);
        if (!(c > 0.0)) break;
        const double w = 1 - e2 * s * s;
        const double step = (AuthalicFromPole(s, c) - target) * w * w / (2 * (1 - e2) * c);
        lat = std::fmin(lat + step, kPi / 2);
        if (std::fabs(step) < 1e-15) break;
    }
    return std::copysign(lat, sinBeta);
}

void Lambert_Az_EA_Projection::ComputeConstants() {
    const ProjectionDefinition& d = GetDefinition();
    const double e = ellipsoid_.e, e2 = ellipsoid_.e2, a = ellipsoid_.a;
    if (e == 0.0) {
        SetError(d.crsName + "\n\nLambert Azimuthal Equal Area needs an ellipsoid, not a sphere");
        return;
    }
    qP_ = (1 - e2) * (1 / (1 - e2) - std::log((1 - e) / (1 + e)) / (2 * e));
    Rq_ = a * std::sqrt(qP_ / 2);
    FitSineSeries(toAuthalic_, [this](double lat) {
        double sb = 0, cb = 0;
        AuthalicSinCos(lat, sb, cb);
        return std::atan2(sb, cb) - lat;
    });
    FitSineSeries(fromAuthalic_, [this](double beta) { return GeodeticLatitude(std::sin(beta), std::cos(beta)) - beta; });
    if (std::fabs(std::fabs(lat0_) - kPi / 2) < 1e-10) {
        pole_ = lat0_ > 0 ? 1 : -1;
        sinBeta0_ = pole_;
        cosBeta0_ = 0;
        D_ = 1;
        return;
    }
    pole_ = 0;
    AuthalicSinCos(lat0_, sinBeta0_, cosBeta0_);
    const double s0 = std::sin(lat0_);
    D_ = a * (std::cos(lat0_) / std::sqrt(1 - e2 * s0 * s0)) / (Rq_ * cosBeta0_);
}

bool Lambert_Az_EA_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                                       double& convergence, double& scale) const {
    const double dlon = LongitudeFrom(lon, lon0_);
    double sl = 0, cl = 0;
    ::sincos(dlon, &sl, &cl);
    double sb = 0, cb = 0;
    const double beta = lat + SineSeries(toAuthalic_, lat);
    if (pole_ != 0) {
        // ρ = a·(qP ∓ q)^0.5 = 2·Rq·sin(π/4 ∓ β/2), the distance from the pole on the grid.
        const double rho = 2 * Rq_ * std::sin(kPi / 4 - pole_ * beta / 2);
        easting = fe_ + rho * sl;
        northing = fn_ - pole_ * rho * cl;
    } else {
        ::sincos(beta, &sb, &cb);
        const double denominator = 1 + sinBeta0_ * sb + cosBeta0_ * cb * cl;
        if (!(denominator > 1e-12)) return false;  // the antipode of the origin is at infinity
        const double B = Rq_ * std::sqrt(2 / denominator);
        easting = fe_ + B * D_ * cb * sl;
        northing = fn_ + (B / D_) * (cosBeta0_ * sb - sinBeta0_ * cb * cl);
    }
    if (withScale) {
        double h = 0;
        if (!NumericDistortion(lat, lon, convergence, h, scale)) return false;
    }
    return true;
}

bool Lambert_Az_EA_Projection::Inverse(double easting, double northing, double& lat, double& lon) const {
    const double x = easting - fe_, y = northing - fn_;
    const double rho = std::hypot(x / D_, D_ * y);
    if (rho == 0.0) {
        lat = lat0_;
        lon = lon0_;
        return true;
    }
    if (rho > 2 * Rq_) return false;
    if (pole_ != 0) {
        // ρ = 2·Rq·sin(π/4 ∓ β/2), and the meridian points away from the pole.
        const double beta = pole_ * (kPi / 2 - 2 * std::asin(rho / (2 * Rq_)));
        lat = beta + SineSeries(fromAuthalic_, beta);
        lon = lon0_ + std::atan2(x, -pole_ * y);
        return true;
    }
    // The point lies at the angle C from the origin on the authalic sphere, in the azimuth whose
    // cosine and sine are D·y/ρ and x/(D·ρ).
    const double sinHalfC = rho / (2 * Rq_);
    const double sC = 2 * sinHalfC * std::sqrt((1 - sinHalfC) * (1 + sinHalfC));
    const double cC = 1 - 2 * sinHalfC * sinHalfC;
    const double cosAz = D_ * y / rho, sinAz = x / (D_ * rho);
    const double sb = cC * sinBeta0_ + sC * cosBeta0_ * cosAz;
    const double north = cC * cosBeta0_ - sC * sinBeta0_ * cosAz, east = sC * sinAz;
    const double beta = std::atan2(sb, std::hypot(north, east));
    lat = beta + SineSeries(fromAuthalic_, beta);
    lon = lon0_ + std::atan2(east, north);
    return true;
}

double Lambert_Az_EA_Projection::GetLineScaleFactor(double e1, double n1, double e2, double n2) const {
    return GeodesicLineScaleFactor(e1, n1, e2, n2);
}

}  // namespace Domain::EPSG
