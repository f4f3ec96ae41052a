/*
 * Plain numeric functions over doubles and caller-owned arrays, most of them independent of each
 * other. LFit builds weighted normal equations and hands them to GaussJordan, which solves them in
 * place; both report failures through ShowMessage, whose handler pointer is the one piece of
 * shared mutable state. The inverse-distance functions run ComputeDistance and then ComputeWeight
 * on each sample in range and keep the results in the caller's points. Rounding goes through a
 * power-of-ten scale, and the angle functions share the argument order of Bearing.
 */
#include "app/MathUtils.h"

#include "app/Definitions.h"
#include "app/MathError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

void weighted_point_struct::ComputeDistance(double targetX, double targetY) {
    const double dx = X - targetX, dy = Y - targetY;
    Distance = std::sqrt(dx * dx + dy * dy);
}

// Reads the Distance stored by ComputeDistance, so that must run first. A distance of 2 gives
// 0.25; the fixed value at 0 avoids dividing by zero.
void weighted_point_struct::ComputeWeight() { Weight = Distance == 0.0 ? 10000.0 : 1.0 / Distance / Distance; }

namespace Utils {

namespace {

// Null means standard error.
NumericsMessageHandler messageHandler = nullptr;

void ShowMessage(const std::string& message) {
    if (messageHandler)
        messageHandler(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

// Exact powers of ten where a double holds them, the nearest double for the negative ones.
double PowerOfTen(int n) {
    static constexpr double positive[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    static constexpr double negative[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,
                                          1e-8,  1e-9,  1e-10, 1e-11, 1e-12, 1e-13, 1e-14, 1e-15,
                                          1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};
    // 1e22 is the largest power of ten a double holds exactly, so the tables stop there.
    if (n >= 0 && n <= 22) return positive[n];
    if (n < 0 && n >= -22) return negative[-n];
    // Can come out as 0 or infinity for extreme n, which the rounding functions test for.
    return std::pow(10.0, n);
}

}  // namespace

int Sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

bool IsBetween(double value, double bound1, double bound2) {
    return (bound1 <= value && value <= bound2) || (bound2 <= value && value <= bound1);
}

// Scales, rounds to a whole number and scales back: 1250 with -2 decimals becomes 12.5, then 13,
// then 1300.
double RoundTo(double x, int decimals) {
    const double e = PowerOfTen(decimals);
    // Beyond the range of the scale there is nothing left to round, or nothing left at all.
    if (e == 0.0) return 0.0;
    const double y = x * e;
    // An overflowing product, or an x that is NaN or infinite, gives x back. Adding 0.0 turns -0.0
    // into 0.0, here and in the final result.
    if (!std::isfinite(y)) return x + 0.0;
    const double f = std::floor(y);
    // Testing the fraction avoids floor(y + 0.5), where the addition itself can round the largest
    // double below 0.5 up to 1.
    const double r = y - f < 0.5 ? f : std::ceil(y);
    return r / e + 0.0;
}

// Rounds towards minus infinity, not towards zero: -1.25 to one decimal gives -1.3.
double RoundDownTo(double x, int decimals) {
    const double e = PowerOfTen(decimals);
    if (e == 0.0) return 0.0;
    const double y = x * e;
    if (!std::isfinite(y)) return x + 0.0;
    return std::floor(y) / e + 0.0;
}

double RoundUpToMultiple(double value, double step) {
    // Written as a negation so that a NaN step also returns the value unchanged.
    if (!(step > 0)) return value;
    // fmod takes the sign of value, hence two cases: with step 5, 7 leaves 2 and goes up to 10,
    // while -7 leaves -2 and goes up to -5.
    const double r = std::fmod(value, step);
    if (r > 0) return value + (step - r);
    if (r < 0) return value - r;
    return value;
}

// Where the cosine is exactly 0 the result is 0 instead of an infinity; Cot treats a zero tangent
// the same way.
double Sec(double x) {
    const double c = std::cos(x);
    return c == 0.0 ? 0.0 : 1.0 / c;
}

double Cot(double x) {
    const double t = std::tan(x);
    return t == 0.0 ? 0.0 : 1.0 / t;
}

double Asinh(double x) { return CheckedLog(x + std::sqrt(x * x + 1.0)); }

double Atanh(double x) {
    // Handled first because the formula divides by x. For 0.5 it gives ln(3 / 1) / 2, about 0.549;
    // beyond ±1 the logarithm's argument is negative, which CheckedLog reports.
    if (x == 0.0) return 0.0;
    return CheckedLog((1.0 / x + 1.0) / (1.0 / x - 1.0)) / 2.0;
}

double Bearing(double dx, double dy) {
    // The east component comes first, which turns the angle to run from north: (1, 0) gives π/2. A
    // dy of -0.0 also skips atan2, so a zero vector gives 0 and not π.
    if (dy != 0.0) return std::atan2(dx, dy);
    if (dx > 0) return PI / 2;
    if (dx < 0) return -PI / 2;
    return 0.0;
}

void UnwrapAngleToPrevious(double& value, double previous, double period) {
    value = CheckedFmod(value, period);
    // The remainder keeps the sign of value, so a negative one needs a period added to reach the
    // range.
    if (value < 0) value += period;
    if (previous == NO_VALUE) return;
    // With period 360 and previous 350, a value of 370 folds to 10; the gap of 340 exceeds 270, so
    // it becomes 370 again. At most one period is added or removed.
    if (value - previous > 0.75 * period)
        value -= period;
    else if (previous - value > 0.75 * period)
        value += period;
}

double Interpolate(double y1, double y2, double x1, double x2, double x) {
    // Equal abscissas would divide by zero, so y1 is returned. An x outside the two points
    // extrapolates along the same line.
    if (x1 == x2) return y1;
    return y1 + (x - x1) * (y2 - y1) / (x2 - x1);
}

void LineThroughPoints(double x1, double y1, double x2, double y2, double& slope, double& intercept) {
    const double dx = x2 - x1;
    // A vertical pair has no slope; it yields slope 0 and intercept y2, a horizontal line through
    // the second point.
    slope = dx == 0.0 ? 0.0 : (y2 - y1) / dx;
    intercept = y2 - slope * x2;
}

double EvaluatePolynomial(double x, const double* c, int n) {
    if (n < 1) return 0.0;
    // With c = {1, 2, 3} and x = 2, r goes 3, 8, 17.
    double r = c[n - 1];
    for (int i = n - 2; i >= 0; --i) r = r * x + c[i];
    return r;
}

// Matches BasisFunction, so it can be passed to LFit directly.
void PolynomialBasis(double x, double* p, int n) {
    if (n < 1) return;
    p[0] = 1.0;
    for (int i = 1; i < n; ++i) p[i] = x * p[i - 1];
}

// The comparison is strict: a tolerance of 0 is false even for equal values, and NaN is never
// equal.
bool EqualWithin(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }

bool AlmostEqual(double a, double b) { return std::fabs(a - b) < 1e-9; }

int CountDecimals(double x) {
    const double r = RoundTo(x, 12);
    if (!std::isfinite(r) || r == 0.0) return 0;
    // Counted on the 15 significant digits, so "1.5E-7" has the 8 decimals of 0.00000015.
    char buffer[64];
    // Precision 14 gives one digit before the point and 14 after it. The text is far shorter than
    // the buffer, leaving room for the terminator.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, r, std::chars_format::scientific, 14);
    *result.ptr = '\0';
    const char* point = std::strchr(buffer, '.');
    const char* e = std::strchr(buffer, 'e');
    if (!e) return 0;
    int fraction = point ? static_cast<int>(e - point - 1) : 0;
    while (fraction > 0 && point[fraction] == '0') --fraction;
    // The exponent shifts the point: 1.5e-07 has 1 + 7 = 8 decimals, while 1.5e+03 gives 1 - 3 and
    // is raised to 0.
    return std::max(0, fraction - std::atoi(e + 1));
}

double* ComplexAdd(double* out, const double* a, const double* b) {
    // Both parts are computed before either is stored, because out may be one of the operands.
    const double re = a[0] + b[0], im = a[1] + b[1];
    out[0] = re;
    out[1] = im;
    return out;
}

double* ComplexMultiply(double* out, const double* a, const double* b) {
    const double re = a[0] * b[0] - a[1] * b[1];
    const double im = a[0] * b[1] + b[0] * a[1];
    out[0] = re;
    out[1] = im;
    return out;
}

double* ComplexDivide(double* out, const double* a, const double* b) {
    // Multiplies by the conjugate of b over its squared magnitude: (1+2i)/(1+i) has d = 2 and
    // inverse 0.5-0.5i, giving 1.5+0.5i.
    const double d = b[0] * b[0] + b[1] * b[1];
    const double inverse[2] = {b[0] / d, -b[1] / d};
    return ComplexMultiply(out, a, inverse);
}

double* ComplexScale(double* out, const double* a, double factor) {
    out[0] = a[0] * factor;
    out[1] = factor * a[1];
    return out;
}

void SetNumericsMessageHandler(NumericsMessageHandler handler) { messageHandler = handler; }

bool LFit(const double* x, const double* y, const double* sig, int ndat, double* a, const int* ia, int ma,
          double** covar, double* /*chisq*/, BasisFunction funcs, bool quiet) {
    // The system has one row per fitted coefficient; held ones take no row or column, so covar
    // needs room for mfit × mfit only.
    const int mfit = static_cast<int>(std::count_if(ia, ia + std::max(ma, 0), [](int f) { return f != 0; }));
    if (mfit == 0) {
        if (!quiet) ShowMessage("No parameters to be fitted in routine lfit");
        return false;
    }
    for (int j = 0; j < mfit; ++j) std::fill(covar[j], covar[j] + mfit, 0.0);
    std::vector<long double> betaValues(static_cast<std::size_t>(mfit), 0.0L);
    // GaussJordan takes its right-hand side as row pointers; each row here is a single element of
    // betaValues.
    std::vector<long double*> beta(static_cast<std::size_t>(mfit));
    for (int j = 0; j < mfit; ++j) beta[static_cast<std::size_t>(j)] = &betaValues[static_cast<std::size_t>(j)];

    // Day-based times near 45,000 need the full double: a float keeps them to minutes only.
    std::vector<double> f(static_cast<std::size_t>(ma));
    for (int i = 0; i < ndat; ++i) {
        funcs(x[i], f.data(), ma);
        double ym = y[i];
        // A held coefficient's share is known, so it is taken off y before fitting the rest.
        if (mfit < ma)
            for (int k = 0; k < ma; ++k)
                if (ia[k] == 0) ym -= a[k] * f[static_cast<std::size_t>(k)];
        const double w = 1.0 / sig[i] / sig[i];
        int j = -1;
        // j and k are packed indices that skip held coefficients: with ia = {1, 0, 1}, l = 2 fills
        // row 1, columns 0 and 1. Only the lower triangle is summed.
        for (int l = 0; l < ma; ++l) {
            if (ia[l] == 0) continue;
            ++j;
            const double wt = f[static_cast<std::size_t>(l)] * w;
            int k = -1;
            for (int m = 0; m <= l; ++m)
                if (ia[m] != 0) covar[j][++k] += wt * f[static_cast<std::size_t>(m)];
            betaValues[static_cast<std::size_t>(j)] += ym * wt;
        }
    }
    // The solver searches and updates the full matrix, so the symmetric upper half must be filled
    // in first.
    for (int j = 1; j < mfit; ++j)
        for (int k = 0; k < j; ++k) covar[k][j] = covar[j][k];

    // On failure a keeps its old coefficients, but covar has already been overwritten.
    if (!GaussJordan(covar, mfit, beta.data(), 1, quiet)) return false;
    int j = -1;
    for (int l = 0; l < ma; ++l)
        if (ia[l] != 0) a[l] = static_cast<double>(betaValues[static_cast<std::size_t>(++j)]);
    return true;
}

// Each pass picks the largest remaining element as pivot and clears its column in every other row.
// A singular matrix leaves a and b partly reduced.
bool GaussJordan(double** a, int n, long double** b, int m, bool quiet) {
    if (n <= 0) return true;
    const auto size = static_cast<std::size_t>(n);
    std::vector<int> indxc(size), indxr(size), ipiv(size, 0);
    const auto singular = [quiet] {
        if (!quiet) ShowMessage("Singular matrix");
        return false;
    };
    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        int irow = 0, icol = 0;
        for (int j = 0; j < n; ++j) {
            if (ipiv[static_cast<std::size_t>(j)] == 1) continue;
            for (int k = 0; k < n; ++k) {
                const int p = ipiv[static_cast<std::size_t>(k)];
                if (p == 0) {
                    // With big starting at 0, >= still selects an unused row and column when only
                    // zeros remain; the pivot test below then reports it.
                    if (std::fabs(a[j][k]) >= big) {
                        big = std::fabs(a[j][k]);
                        irow = j;
                        icol = k;
                    }
                } else if (p > 1) {
                    return singular();
                }
            }
        }
        ++ipiv[static_cast<std::size_t>(icol)];
        // Moves the pivot onto the diagonal. b must follow the row swap to stay matched to its
        // equations.
        if (irow != icol) {
            for (int l = 0; l < n; ++l) std::swap(a[irow][l], a[icol][l]);
            for (int l = 0; l < m; ++l) std::swap(b[irow][l], b[icol][l]);
        }
        indxr[static_cast<std::size_t>(i)] = irow;
        indxc[static_cast<std::size_t>(i)] = icol;
        if (a[icol][icol] == 0.0) return singular();
        const double inverse = 1.0 / a[icol][icol];
        // Storing 1 before scaling leaves 1/pivot here, so the inverse grows in the space of a: a
        // 1×1 matrix {4} becomes {0.25}. Zeroing a[r][icol] below serves the same purpose.
        a[icol][icol] = 1.0;
        for (int l = 0; l < n; ++l) a[icol][l] *= inverse;
        for (int l = 0; l < m; ++l) b[icol][l] *= inverse;
        for (int r = 0; r < n; ++r) {
            if (r == icol) continue;
            const double d = a[r][icol];
            a[r][icol] = 0.0;
            for (int l = 0; l < n; ++l) a[r][l] -= a[icol][l] * d;
            for (int l = 0; l < m; ++l) b[r][l] -= b[icol][l] * d;
        }
    }
    // The row swaps left the inverse's columns permuted; undoing them in reverse order restores
    // the original numbering.
    for (int l = n - 1; l >= 0; --l) {
        const int r = indxr[static_cast<std::size_t>(l)], c = indxc[static_cast<std::size_t>(l)];
        if (r != c)
            for (int k = 0; k < n; ++k) std::swap(a[k][r], a[k][c]);
    }
    return true;
}

bool InterpolateInverseDistance(std::vector<weighted_point_struct>& points, double radius,
                                weighted_point_struct& target) {
    return InterpolateInverseDistanceRange(points, radius, 0, points.size(), target);
}

bool InterpolateInverseDistanceRange(std::vector<weighted_point_struct>& points, double radius, std::size_t first,
                                     std::size_t end, weighted_point_struct& target) {
    target.Value = 0.0;
    double weightSum = 0.0, exactSum = 0.0;
    int used = 0, exact = 0;
    // An end past the vector is cut back; an empty range uses no point and returns false.
    end = std::min(end, points.size());
    for (std::size_t i = first; i < end; ++i) {
        weighted_point_struct& p = points[i];
        p.ComputeDistance(target.X, target.Y);
        if (p.Distance > radius) continue;
        p.ComputeWeight();
        if (p.Distance == 0.0) {
            exactSum += p.Value;
            ++exact;
        }
        // Values 10 and 20 at distances 1 and 2 give (10 + 5) / 1.25 = 12.
        target.Value += p.Value * p.Weight;
        weightSum += p.Weight;
        ++used;
    }
    // Also keeps the division below from being 0/0.
    if (used == 0) return false;
    // A sample on the target is the answer; a finite weight would let distant ones pull it away.
    target.Value = exact > 0 ? exactSum / exact : target.Value / weightSum;
    return true;
}

void AddPolarVectors(double magnitude1, double direction1, double magnitude2, double direction2,
                     double& magnitude, double& direction) {
    const double c1 = magnitude1 * std::cos(direction1), s1 = magnitude1 * std::sin(direction1);
    const double c2 = magnitude2 * std::cos(direction2), s2 = magnitude2 * std::sin(direction2);
    // Cosine is the north part and sine the east part, hence Bearing(ds, dc). Unit vectors at 0
    // and π/2 give magnitude √2 and direction 3π/4.
    const double dc = c2 - c1, ds = s2 - s1;
    magnitude = std::sqrt(dc * dc + ds * ds);
    direction = Bearing(ds, dc);
}

}  // namespace Utils
