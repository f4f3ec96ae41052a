/*
 * Maps latitude and longitude to the New Zealand Map Grid and back through polynomials. Forward
 * turns the latitude difference into a real number by series A, joins the longitude difference to
 * it as the imaginary part and applies the complex series B. Inverse takes starting values from
 * series C and D and refines them by Newton's method on B and A. ReadParameters and then
 * ComputeConstants must run first.
 */
#include "epsg/projections/ProjectionNZMG.h"

#include <cmath>
#include <complex>

namespace Domain::EPSG {

namespace {

using Complex = std::complex<double>;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;

// Entry k multiplies power k + 1, with no constant term, so the origin maps to zero; kB, kC and kD
// follow the same rule.
constexpr double kA[10] = {0.6399175073, -0.1358797613, 0.063294409, -0.02526853, 0.0117879,
                           -0.0055161,   0.0026906,     -0.001333,   0.00067,     -0.00034};
constexpr double kD[9] = {1.5627014243, 0.5185406398, -0.03333098, -0.1052906, -0.0368594,
                          0.007317,     0.0122,       0.00394,     -0.0013};
// Here entry k multiplies power k itself, so kS[0] is the value at the origin.
constexpr double kS[8] = {1.3230946238, -0.8680281742, 0.6629999306, -0.14371346,
                          0.05551665,   -0.00729966,   0.001708,     -0.00021};
const Complex kB[6] = {{0.7557853228, 0.0},         {0.249204646, 0.003371507}, {-0.001541739, 0.04105856},
                       {-0.10162907, 0.01727609},   {-0.26623489, -0.36249218}, {-0.6870983, -1.1651967}};
const Complex kC[6] = {{1.3231270439, 0.0},         {-0.577245789, -0.007809598}, {0.508307513, -0.112208952},
                       {-0.15094762, 0.18200602},   {1.01418179, 1.64497696},     {1.9660549, 2.5127645}};

// sum c[k] z^(k+1), k = 0..5
Complex Series(const Complex* c, Complex z) {
    Complex r = c[5];
    for (int k = 4; k >= 0; --k) r = r * z + c[k];
    return r * z;
}

}  // namespace

NZMG_Projection::NZMG_Projection(const ProjectionDefinition& definition) : Projection(definition) {
    requiredParameterCount_ = 4;
}

std::string NZMG_Projection::GetName() const { return "New Zealand Map Grid"; }

void NZMG_Projection::ReadParameters() {
    lat0_ = Parameter(8801);
    lon0_ = Parameter(8802);
    fe_ = Parameter(8806);
    fn_ = Parameter(8807);
}

void NZMG_Projection::ComputeConstants() { a_ = ellipsoid_.a; }

bool NZMG_Projection::Forward(double lat, double lon, double& easting, double& northing, bool withScale,
                              double& convergence, double& scale) const {
    // One degree north of the origin gives 0.036; Inverse divides by the same factor.
    const double dLat = (lat * kRadToDeg - lat0_ * kRadToDeg) * 0.036;
    double dPsi = kA[9];
    for (int k = 8; k >= 0; --k) dPsi = dPsi * dLat + kA[k];
    dPsi *= dLat;
    const Complex zeta(dPsi, LongitudeFrom(lon, lon0_));
    const Complex z = Series(kB, zeta);
    northing = fn_ + a_ * z.real();
    easting = fe_ + a_ * z.imag();
    if (withScale) {
        // Derivative of series B at zeta: its argument gives the convergence, and its modulus
        // times the series kS gives the scale. At the origin that is 0.7557853228 × 1.3230946238,
        // about 0.99998.
        Complex dz = 6.0 * kB[5];
        for (int k = 4; k >= 0; --k) dz = dz * zeta + double(k + 1) * kB[k];
        dz *= a_;
        double sc = kS[7];
        for (int k = 6; k >= 0; --k) sc = sc * dPsi + kS[k];
        convergence = std::atan(dz.imag() / dz.real());
        scale = std::abs(dz) * sc / a_;
    }
    return true;
}

bool NZMG_Projection::Inverse(double easting, double northing, double& lat, double& lon) const {
    const Complex z((northing - fn_) / a_, (easting - fe_) / a_);
    Complex zeta = Series(kC, z);
    // Newton's method on the series B until it settles: the two rounds that serve New Zealand
    // leave 31 km a thousand kilometres off its coast, where the grid is still faithful.
    constexpr int kMaxRounds = 20;
    for (int round = 0;; ++round) {
        // A NaN never counts as settled, so it ends here too, with lat and lon unwritten.
        if (round == kMaxRounds) return false;
        // Newton's step rearranged: zeta·B'(zeta) − B(zeta) is the sum of k·kB[k]·zeta^(k+1),
        // where the k = 0 term vanishes, so next = (z + that sum)/B'(zeta).
        Complex num = 5.0 * kB[5], den = 6.0 * kB[5];
        for (int k = 4; k >= 1; --k) num = num * zeta + double(k) * kB[k];
        num = z + num * zeta * zeta;
        for (int k = 4; k >= 0; --k) den = den * zeta + double(k + 1) * kB[k];
        const Complex next = num / den;
        const bool settled = std::norm(next - zeta) <= 1e-24;  // a step of 1e-12, without a square root
        zeta = next;
        if (settled) break;
    }
    lon = FoldLongitude(lon0_ + zeta.imag());
    const double x = zeta.real();
    double dLat = kD[8];
    for (int k = 7; k >= 0; --k) dLat = dLat * x + kD[k];
    dLat *= x;
    // The series D only approximates the inverse of the series A: Newton's method on A closes it.
    for (int round = 0; round < 4; ++round) {
        // f is series A with one factor dLat left out, hence f * dLat below; df is the full
        // derivative.
        double f = kA[9], df = 10 * kA[9];
        for (int k = 8; k >= 0; --k) {
            f = f * dLat + kA[k];
            df = df * dLat + (k + 1) * kA[k];
        }
        const double step = (f * dLat - x) / df;
        dLat -= step;
        // Negated so that a NaN step also ends the loop; the isfinite test at the end then reports
        // the failure.
        if (!(std::fabs(step) > 1e-10)) break;
    }
    lat = lat0_ + (dLat / 0.036) * kDegToRad;
    return std::isfinite(lat);
}

// Plain mean of the point scales at both ends and the middle. If one of the three cannot be had,
// the large negative value is returned instead, so callers must test for it.
double NZMG_Projection::GetLineScaleFactor(double e1, double n1, double e2, double n2) const {
    double c = 0, k1 = 0, k2 = 0, km = 0;
    if (!GetConvergenceAndScale(e1, n1, c, k1) || !GetConvergenceAndScale(e2, n2, c, k2) ||
        !GetConvergenceAndScale((e1 + e2) / 2, (n1 + n2) / 2, c, km))
        return -999999999.9;
    return (k1 + k2 + km) / 3;
}

}  // namespace Domain::EPSG
