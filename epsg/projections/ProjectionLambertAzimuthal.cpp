#include "epsg/projections/ProjectionLambertAzimuthal.h"

#include <math.h>

#include <cmath>

namespace Domain::EPSG {

namespace {

// Σ c[k]·sin 2(k+1)x by Clenshaw's recurrence, from sin x and cos x: no trigonometry of its own.
template <int N>
double SineSeries(const double (&c)[N], double sinX, double cosX) {
    const double s2 = 2 * sinX * cosX, a2 = 2 * (cosX - sinX) * (cosX + sinX);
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
    // qP − q = t(1 + e²s)/(1 − e²s²) + (1 − e²)/e · atanh(e·t/(1 − e²s)), the last term by the
    // ellipsoid's atanh series, (1 − e²)/e² · e·atanh(e·u).
    const double e2 = ellipsoid_.e2;
    const double t = c * c / (1 + s);
    return t * (1 + e2 * s) / (1 - e2 * s * s) + (1 - e2) / e2 * ellipsoid_.EAtanhE(t / (1 - e2 * s));
}

void Lambert_Az_EA_Projection::AuthalicSinCos(double sinLat, double cosLat, double& sinBeta, double& cosBeta) const {
    const double fromPole = AuthalicFromPole(std::fabs(sinLat), cosLat);  // qP − |q|
    const double q = qP_ - fromPole;
    sinBeta = std::copysign(std::fmin(1.0, q / qP_), sinLat);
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
    FitSineSeries(fromAuthalic_, [this](double beta) { return GeodeticLatitude(std::sin(beta), std::cos(beta)) - beta; });
    if (std::fabs(std::fabs(lat0_) - kPi / 2) < 1e-10) {
        pole_ = lat0_ > 0 ? 1 : -1;
        sinBeta0_ = pole_;
        cosBeta0_ = 0;
        D_ = 1;
        return;
    }
    pole_ = 0;
    const double s0 = std::sin(lat0_);
    AuthalicSinCos(s0, std::cos(lat0_), sinBeta0_, cosBeta0_);
    D_ = a * (std::cos(lat0_) / std::sqrt(1 - e2 * s0 * s0)) / (Rq_ * cosBeta0_);
}

bool Lambert_Az_EA_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                                       double& convergence, double& scale) const {
    const double dlon = LongitudeFrom(lon, lon0_);
    double sl = 0, cl = 0;
    ::sincos(dlon, &sl, &cl);
    double s = 0, c = 0, sb = 0, cb = 0;
    ::sincos(lat, &s, &c);
    if (pole_ != 0) {
        // ρ = a·(qP ∓ q)^0.5, the distance from the pole on the grid, with qP − |q| taken as it
        // stands so that it keeps its digits near the pole.
        const double fromPole = AuthalicFromPole(std::fabs(s), c);
        const double rho = ellipsoid_.a * std::sqrt(std::fmax(0.0, pole_ * s >= 0 ? fromPole : 2 * qP_ - fromPole));
        easting = fe_ + rho * sl;
        northing = fn_ - pole_ * rho * cl;
    } else {
        AuthalicSinCos(s, c, sb, cb);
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
        // With h = sin(π/4 ∓ β/2): sin β = ±(1 − 2h²) and cos β = 2h·sqrt(1 − h²).
        const double h = rho / (2 * Rq_);
        const double beta = pole_ * (kPi / 2 - 2 * std::asin(h));
        lat = beta + SineSeries(fromAuthalic_, pole_ * (1 - 2 * h * h), 2 * h * std::sqrt((1 - h) * (1 + h)));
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
    const double across = std::hypot(north, east), length = std::sqrt(sb * sb + across * across);
    lat = std::atan2(sb, across) + SineSeries(fromAuthalic_, sb / length, across / length);
    lon = lon0_ + std::atan2(east, north);
    return true;
}

double Lambert_Az_EA_Projection::GetLineScaleFactor(double e1, double n1, double e2, double n2) const {
    return GeodesicLineScaleFactor(e1, n1, e2, n2);
}

}  // namespace Domain::EPSG
