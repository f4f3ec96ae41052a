#pragma once
// Numeric helpers: rounding, tolerant comparison, bearings, interpolation, a linear least-squares
// fit with its Gauss-Jordan solver, complex arithmetic and inverse-distance weighting. Angles are
// radians; a bearing is measured clockwise from grid north.
#include <cstddef>
#include <string>
#include <vector>

// One sample of an inverse-distance interpolation; distance and weight are working values.
struct weighted_point_struct {
    double X = 0.0;
    double Y = 0.0;
    double Value = 0.0;
    double Distance = 0.0;
    double Weight = 0.0;

    weighted_point_struct() = default;
    weighted_point_struct(double x, double y, double value) : X(x), Y(y), Value(value) {}
    void ComputeDistance(double targetX, double targetY);
    // 1/d², or 10000 at distance 0.
    void ComputeWeight();
};

namespace Utils {

int Sign(double x);
// Bounds included, in either order.
bool IsBetween(double value, double bound1, double bound2);
// Halves go up for both signs (2.5 → 3, -2.5 → -2); negative decimals round to tens, hundreds...
double RoundTo(double x, int decimals);
double RoundDownTo(double x, int decimals);
// Towards +infinity to a multiple of step; a step of 0 or less leaves the value alone.
double RoundUpToMultiple(double value, double step);
double Sec(double x);
double Cot(double x);
double Asinh(double x);
double Atanh(double x);
// atan2(dx, dy), with the dy = 0 cases fixed at ±π/2 and 0.
double Bearing(double dx, double dy);
// Folds value into [0, period), then within three quarters of a period of previous (unless
// previous is NO_VALUE), so a series of directions does not jump by a whole turn.
void UnwrapAngleToPrevious(double& value, double previous, double period);
double Interpolate(double y1, double y2, double x1, double x2, double x);
void LineThroughPoints(double x1, double y1, double x2, double y2, double& slope, double& intercept);
// Horner over c[0..n-1], c[0] the constant term.
double EvaluatePolynomial(double x, const double* c, int n);
// p[i] = x^i: the basis of a polynomial fit.
void PolynomialBasis(double x, double* p, int n);
bool EqualWithin(double a, double b, double tolerance);
bool AlmostEqual(double a, double b);
// Decimals of the value as printed with 15 significant digits (after rounding to 12 decimals).
int CountDecimals(double x);

// A complex number is two doubles, real part first. out may be a or b.
double* ComplexAdd(double* out, const double* a, const double* b);
double* ComplexMultiply(double* out, const double* a, const double* b);
double* ComplexDivide(double* out, const double* a, const double* b);
double* ComplexScale(double* out, const double* a, double factor);

// Where the fit and the solver report a failure when not quiet; the window kit installs a message
// box, and without one the text goes to standard error.
using NumericsMessageHandler = void (*)(const std::string& message);
void SetNumericsMessageHandler(NumericsMessageHandler handler);

using BasisFunction = void (*)(double x, double* values, int count);
// Linear least squares y ≈ Σ a[k]·F[k](x) over ndat points; coefficients with ia[k] = 0 are held.
// On success covar[0..mfit-1][0..mfit-1] is the inverse normal matrix of the fitted coefficients.
// chisq is not computed.
bool LFit(const double* x, const double* y, const double* sig, int ndat, double* a, const int* ia, int ma,
          double** covar, double* chisq, BasisFunction funcs, bool quiet);
// Full-pivoting elimination: a (n×n) becomes its inverse, b (n×m) the solutions.
bool GaussJordan(double** a, int n, long double** b, int m, bool quiet);

// Inverse-distance weighting of the points within radius of the target (a point at distance 0
// gives its own value); false, target value 0, when none lies within it.
bool InterpolateInverseDistance(std::vector<weighted_point_struct>& points, double radius,
                                weighted_point_struct& target);
bool InterpolateInverseDistanceRange(std::vector<weighted_point_struct>& points, double radius, std::size_t first,
                                     std::size_t end, weighted_point_struct& target);
// The second vector minus the first, directions as bearings.
void AddPolarVectors(double magnitude1, double direction1, double magnitude2, double direction2,
                     double& magnitude, double& direction);

}  // namespace Utils
