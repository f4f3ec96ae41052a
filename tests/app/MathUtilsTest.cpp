/*
 * Checks the numeric helpers of Utils against results worked out by hand, mostly through small
 * tables whose rows pair an input with its expected value. Comparison is exact where the result
 * must be the very double a literal names, and within a tolerance where rounding can't be avoided.
 * The fitting and elimination tests share a fixture that routes the routines' messages into a
 * vector, so a test can tell which failures show one. The last tests let math errors surface as
 * exceptions and compare their whole text.
 */
#include "app/Definitions.h"
#include "app/MathError.h"
#include "app/MathUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Halves go toward plus infinity, not away from zero: 2.5 gives 3 but -2.5 gives -2. The extreme
// rows guard the scaling by a power of ten: 1e300 times 1e12 would overflow, and 10 to the 400th
// doesn't fit a double, so these calls must give the value itself or 0.
TEST(Rounding, HalvesGoUpAndSignsAndMultiples) {
    const struct {
        double x;
        int n;
        double expected;
    } cases[] = {
        {2.5, 0, 3},           {-2.5, 0, -2},          {-0.4, 0, 0},         {1234.5678, -2, 1200},
        {1234.5678, 2, 1234.57}, {-1234.5678, 2, -1234.57}, {0.125, 2, 0.13}, {59.9999995, 6, 60},
        {1e300, 12, 1e300},    {7, 0, 7},              {123.0, -400, 0},     {-2.5, 400, -2.5},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::RoundTo(c.x, c.n), c.expected) << c.x << " @" << c.n;
    // Negative zero compares equal to 0, so the table row for -0.4 can't tell them apart; the sign
    // bit can.
    EXPECT_FALSE(std::signbit(Utils::RoundTo(-0.4, 0)));
    EXPECT_EQ(Utils::RoundDownTo(1.99, 1), 1.9);
    // Rounding down is a floor, not a cut of digits: -1.01 moves away from zero to -1.1.
    EXPECT_EQ(Utils::RoundDownTo(-1.01, 1), -1.1);

    // The result is the next multiple at or above the value, so -7 goes up to -5 and 10 stays put.
    // A step of zero or less returns the value unchanged.
    const struct {
        double v, step, expected;
    } multiples[] = {{7, 5, 10}, {-7, 5, -5}, {10, 5, 10}, {7, -5, 7}, {7, 0, 7}, {0.25, 0.5, 0.5}};
    for (const auto& m : multiples) EXPECT_EQ(Utils::RoundUpToMultiple(m.v, m.step), m.expected) << m.v;
}

TEST(SmallHelpers, SignsRangesComparisonsAndGuardedDivisions) {
    EXPECT_EQ(Utils::Sign(-3), -1);
    EXPECT_EQ(Utils::Sign(0), 0);
    EXPECT_EQ(Utils::Sign(1e-300), 1);
    // The limits may come in either order, and a value equal to a limit counts as inside.
    EXPECT_TRUE(Utils::IsBetween(5, 10, 0));
    EXPECT_TRUE(Utils::IsBetween(10, 10, 0));
    EXPECT_FALSE(Utils::IsBetween(-1, 10, 0));
    EXPECT_TRUE(Utils::AlmostEqual(1, 1 + 1e-10));
    EXPECT_FALSE(Utils::AlmostEqual(1, 1 + 1e-8));
    EXPECT_TRUE(Utils::EqualWithin(1, 1.4, 0.5));
    // The tolerance itself is excluded. 1.5 - 1 is exactly 0.5 in binary, so this hits the
    // boundary and not a rounded neighbour.
    EXPECT_FALSE(Utils::EqualWithin(1, 1.5, 0.5));

    // An interval without width yields the first value instead of a division by zero.
    EXPECT_EQ(Utils::Interpolate(10, 20, 1, 1, 5), 10);
    EXPECT_EQ(Utils::Interpolate(10, 20, 0, 2, 1), 15);
    double slope = -1, intercept = -1;
    Utils::LineThroughPoints(1, 2, 3, 6, slope, intercept);
    EXPECT_EQ(slope, 2);
    EXPECT_EQ(intercept, 0);
    // Points with the same x have no finite slope; both outputs are still set, to 0 and to the
    // second point's y.
    Utils::LineThroughPoints(3, 2, 3, 6, slope, intercept);
    EXPECT_EQ(slope, 0);
    EXPECT_EQ(intercept, 6);

    EXPECT_NEAR(Utils::Sec(PI / 3), 2, 1e-12);
    EXPECT_EQ(Utils::Cot(0), 0);
    EXPECT_NEAR(Utils::Cot(PI / 4), 1, 1e-12);
    EXPECT_NEAR(Utils::Asinh(1), std::asinh(1.0), 1e-15);
    EXPECT_NEAR(Utils::Atanh(0.5), std::atanh(0.5), 1e-15);
    EXPECT_EQ(Utils::Atanh(0), 0);

    const double c[] = {1, -2, 3};
    // Coefficients run from the constant term upward: 1 - 2 * 2 + 3 * 4 = 9.
    EXPECT_EQ(Utils::EvaluatePolynomial(2, c, 3), 9);
    double p[4];
    Utils::PolynomialBasis(3, p, 4);
    EXPECT_EQ(p[3], 27);
}

// Angles start at the positive y axis and grow toward positive x, so (1, 0) lies at PI / 2.
// Straight back is PI rather than -PI, and a zero vector gives 0.
TEST(Bearings, QuadrantsAxesAndUnwrapping) {
    const struct {
        double dx, dy, expected;
    } cases[] = {{1, 0, PI / 2}, {-1, 0, -PI / 2}, {0, 0, 0}, {0, -1, PI}, {1, 1, PI / 4}, {-1, -1, -3 * PI / 4}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Utils::Bearing(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;

    // The value shifts by whole periods until it is nearest to the previous one: 5 after 355
    // becomes 365, and 355 after 5 becomes -5. Without a previous value it is brought to at least
    // 0 and below the period, as with 370 to 10 and -90 to 270.
    const struct {
        double value, previous, period, expected;
    } unwrap[] = {{5, 355, 360, 365},   {355, 5, 360, -5},     {370, NO_VALUE, 360, 10},
                  {100, 10, 360, 100},  {-90, NO_VALUE, 360, 270}, {7, 0.5, 2 * PI, 7 - 2 * PI}};
    for (const auto& u : unwrap) {
        double v = u.value;
        Utils::UnwrapAngleToPrevious(v, u.previous, u.period);
        EXPECT_NEAR(v, u.expected, 1e-12) << u.value << " after " << u.previous;
    }

    double magnitude = 0, direction = 0;
    Utils::AddPolarVectors(1, 0, 1, PI / 2, magnitude, direction);
    EXPECT_DOUBLE_EQ(magnitude, std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(direction, 3 * PI / 4);
}

// Digits are counted after rounding to 12 decimals, so the noise in 0.1 + 0.2 vanishes and leaves
// 1, while 1e-13 counts none and 2 / 3 stops at 12.
TEST(CountDecimals, DecimalsOfTheValueAsPrinted) {
    const struct {
        double x;
        int decimals;
    } cases[] = {{1.25, 2}, {100, 0},     {0.1 + 0.2, 1}, {1e-13, 0},  {1.5e-7, 8}, {-0.001, 3},
                 {0, 0},    {1.5e20, 0},  {123456.789, 3}, {1e-12, 12}, {2.0 / 3, 12}};
    for (const auto& c : cases) EXPECT_EQ(Utils::CountDecimals(c.x), c.decimals) << c.x;
}

TEST(Complex, ArithmeticAllowsTheOutputToAlias) {
    double a[2] = {1, 2};
    const double b[2] = {3, -1};
    double out[2];
    Utils::ComplexMultiply(out, a, b);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 5);
    // Output and dividend are the same array here, so both parts must be computed before either is
    // stored. (5 + 5i) / (3 - i) leads back to 1 + 2i, the first factor of the product above.
    Utils::ComplexDivide(out, out, b);
    EXPECT_NEAR(out[0], 1, 1e-15);
    EXPECT_NEAR(out[1], 2, 1e-15);
    Utils::ComplexAdd(a, a, b);
    EXPECT_EQ(a[0], 4);
    EXPECT_EQ(a[1], 1);
    Utils::ComplexScale(a, a, 0.5);
    EXPECT_EQ(a[0], 2);
    EXPECT_EQ(a[1], 0.5);
}

// Shared by the fixture's tests, so SetUp empties it; otherwise messages of an earlier test would
// be compared too.
std::vector<std::string> shownMessages;
void RecordMessage(const std::string& message) { shownMessages.push_back(message); }

struct FitFixture : ::testing::Test {
    void SetUp() override {
        shownMessages.clear();
        Utils::SetNumericsMessageHandler(RecordMessage);
    }
    // The handler is global state in Utils, so it is taken out again before tests outside the
    // fixture run.
    void TearDown() override { Utils::SetNumericsMessageHandler(nullptr); }
};

// Gives every coefficient the same basis value, which makes the columns of the normal matrix equal
// and the matrix singular.
void TwinBasis(double, double* p, int n) {
    for (int i = 0; i < n; ++i) p[i] = 1.0;
}

TEST_F(FitFixture, StraightLineHeldCoefficientsAndFailures) {
    const double x[] = {0, 1, 2}, y[] = {1, 3, 5}, sig[] = {1, 1, 1};
    double row0[2], row1[2];
    // The covariance matrix is passed as row pointers; the caller owns the rows, and later calls
    // overwrite them.
    double* covar[] = {row0, row1};
    double a[2] = {0, 0};
    int ia[2] = {1, 1};
    ASSERT_TRUE(Utils::LFit(x, y, sig, 3, a, ia, 2, covar, nullptr, Utils::PolynomialBasis, false));
    EXPECT_NEAR(a[0], 1, 1e-12);
    EXPECT_NEAR(a[1], 2, 1e-12);
    // The inverse of the normal matrix [[3, 3], [3, 5]].
    EXPECT_NEAR(covar[0][0], 5.0 / 6, 1e-12);
    EXPECT_NEAR(covar[0][1], -0.5, 1e-12);
    EXPECT_NEAR(covar[1][1], 0.5, 1e-12);

    // Intercept held at 0: the slope alone fits Σxy / Σx² = 13 / 5.
    double held[2] = {0, 0};
    // A zero in this array holds the coefficient at the value it came in with, and only the others
    // are fitted.
    int onlySlope[2] = {0, 1};
    ASSERT_TRUE(Utils::LFit(x, y, sig, 3, held, onlySlope, 2, covar, nullptr, Utils::PolynomialBasis, true));
    EXPECT_EQ(held[0], 0);
    EXPECT_NEAR(held[1], 13.0 / 5, 1e-12);
    EXPECT_TRUE(shownMessages.empty());

    int none[2] = {0, 0};
    // This message is shown although the last argument is false; the expected list below depends
    // on it.
    EXPECT_FALSE(Utils::LFit(x, y, sig, 3, a, none, 2, covar, nullptr, Utils::PolynomialBasis, false));
    double same[2] = {7, 8};
    // A failed fit must leave the caller's coefficients as they were, hence the recognisable 7 and
    // 8.
    EXPECT_FALSE(Utils::LFit(x, y, sig, 3, same, ia, 2, covar, nullptr, TwinBasis, false));
    EXPECT_EQ(same[0], 7);
    EXPECT_EQ(same[1], 8);
    // Repeats the singular fit with just the last argument changed. The two singular calls add one
    // message between them, so that flag decides whether a singular matrix is reported.
    EXPECT_FALSE(Utils::LFit(x, y, sig, 3, same, ia, 2, covar, nullptr, TwinBasis, true));
    EXPECT_EQ(shownMessages, (std::vector<std::string>{"No parameters to be fitted in routine lfit", "Singular matrix"}));
}

TEST_F(FitFixture, DayBasedTimesKeepTheirMinutes) {
    // Hourly samples of one day near day 45,000: a float holds these times to about 6 minutes only.
    std::vector<double> x, y, sig;
    for (int i = 0; i < 24; ++i) {
        x.push_back(45000.0 + i / 24.0);
        // Two units per hour are 48 per day, so the intercept at day 0 is 3 - 48 * 45000 =
        // -2159997. Evaluating the line cancels numbers of that size, which is why the fitted
        // values are checked and not the coefficients.
        y.push_back(3.0 + 2.0 * i);
        sig.push_back(1.0);
    }
    double rows[2][2];
    double* covar[] = {rows[0], rows[1]};
    double a[2] = {0, 0};
    int ia[2] = {1, 1};
    ASSERT_TRUE(Utils::LFit(x.data(), y.data(), sig.data(), 24, a, ia, 2, covar, nullptr, Utils::PolynomialBasis, true));
    for (int i = 0; i < 24; i += 7) {
        const double c[] = {a[0], a[1]};
        EXPECT_NEAR(Utils::EvaluatePolynomial(x[static_cast<std::size_t>(i)], c, 2), 3.0 + 2.0 * i, 1e-3) << i;
    }
}

TEST_F(FitFixture, GaussJordanInvertsWithPivoting) {
    // The leading 0 can't serve as a pivot, so elimination must swap rows or columns first. The
    // right side belongs to the solution 1, 2, 3: the first row gives 2 * 2 + 3 = 7.
    double r0[] = {0, 2, 1}, r1[] = {1, 1, 0}, r2[] = {2, 0, 3};
    double* a[] = {r0, r1, r2};
    long double b0[] = {7}, b1[] = {3}, b2[] = {11};
    long double* b[] = {b0, b1, b2};
    ASSERT_TRUE(Utils::GaussJordan(a, 3, b, 1, true));
    // The solution of the system, and the inverse times the original is the identity.
    EXPECT_NEAR(static_cast<double>(b0[0]), 1, 1e-12);
    EXPECT_NEAR(static_cast<double>(b1[0]), 2, 1e-12);
    EXPECT_NEAR(static_cast<double>(b2[0]), 3, 1e-12);
    // The call replaced the matrix with its inverse and the right side with the solution, so the
    // product needs a fresh copy of the input.
    const double original[3][3] = {{0, 2, 1}, {1, 1, 0}, {2, 0, 3}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += a[i][k] * original[k][j];
            EXPECT_NEAR(s, i == j ? 1 : 0, 1e-12) << i << "," << j;
        }
}

TEST(InverseDistance, WeightsRadiusAndExactHits) {
    // Weights are 1 / d²: 1 for the first point and 0.25 for the second, so the mean is (10 + 5) /
    // 1.25 = 12. The call also writes distance and weight back into the points.
    std::vector<weighted_point_struct> points = {{1, 0, 10}, {0, 2, 20}};
    weighted_point_struct target(0, 0, -1);
    ASSERT_TRUE(Utils::InterpolateInverseDistance(points, 5, target));
    EXPECT_DOUBLE_EQ(target.Value, 12);
    EXPECT_EQ(points[1].Distance, 2);
    EXPECT_EQ(points[1].Weight, 0.25);
    // A point exactly at the radius takes part.
    ASSERT_TRUE(Utils::InterpolateInverseDistance(points, 1, target));
    EXPECT_EQ(target.Value, 10);
    EXPECT_FALSE(Utils::InterpolateInverseDistance(points, 0.5, target));
    EXPECT_EQ(target.Value, 0);

    // A sample on the target gives its own value however close the others are.
    std::vector<weighted_point_struct> hit = {{0.005, 0, 100}, {0, 0, 7}, {0, 0.005, 100}};
    ASSERT_TRUE(Utils::InterpolateInverseDistance(hit, 5, target));
    EXPECT_EQ(target.Value, 7);
    EXPECT_EQ(hit[1].Weight, 10000);
    // The range form looks only at first <= index < end.
    ASSERT_TRUE(Utils::InterpolateInverseDistanceRange(hit, 5, 2, 3, target));
    EXPECT_EQ(target.Value, 100);
    EXPECT_FALSE(Utils::InterpolateInverseDistanceRange(hit, 5, 3, 10, target));
}

TEST(MathErrorHook, TypesOneToFiveThrowWithTheirNames) {
    const struct {
        int type;
        const char* message;
    } cases[] = {
        {1, "Math error type DOMAIN: log; -1.5, 0"},
        {2, "Math error type SING: log; 0, 0"},
        {3, "Math error type OVERFLOW: exp; 1000, 0"},
        {4, "Math error type UNDERFLOW: exp; -1000, 0"},
        {5, "Math error type TLOSS: sin; 1E300, 0.00001"},
    };
    // Runs parallel to the cases and the names: the same index picks the type, the function and
    // its two arguments.
    const double args[][2] = {{-1.5, 0}, {0, 0}, {1000, 0}, {-1000, 0}, {1e300, 0.00001}};
    const char* names[] = {"log", "log", "exp", "exp", "sin"};
    for (int i = 0; i < 5; ++i) {
        Utils::MathErrorRecord record{cases[i].type, names[i], args[i][0], args[i][1], 0};
        try {
            Utils::HandleMathError(record);
            ADD_FAILURE() << "type " << cases[i].type << " did not throw";
        } catch (const Utils::X_EMathError& e) {
            EXPECT_STREQ(e.what(), cases[i].message);
        }
    }
    // Type 6 doesn't throw. The handler then returns 0, and the reporting form hands back its last
    // argument as the result.
    Utils::MathErrorRecord partial{6, "pow", 1, 2, 3};
    EXPECT_EQ(Utils::HandleMathError(partial), 0);
    EXPECT_EQ(Utils::ReportMathError(6, "pow", 1, 2, 3), 3);
}

TEST(MathErrorHook, CheckedFunctionsReportDomainAndPoles) {
    // Turns the outcome into text, so a call that raises nothing shows up as a plain mismatch with
    // "no error".
    const auto message = [](auto f) {
        try {
            f();
        } catch (const Utils::EMathError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([] { Utils::CheckedLog(0); }), "Math error type SING: log; 0, 0");
    EXPECT_EQ(message([] { Utils::CheckedLog(-0.000001); }), "Math error type DOMAIN: log; -1E-6, 0");
    EXPECT_EQ(message([] { Utils::ReportMathError(Utils::MATH_DOMAIN, "pow", -8, 1.0 / 3, 0); }),
              "Math error type DOMAIN: pow; -8, 0.333333333333333");
    // Atanh takes the logarithm of (1 + x) / (1 - x), which is 3 / -1 for 2, so the error names
    // log and -3 instead of the caller's argument.
    EXPECT_EQ(message([] { Utils::Atanh(2); }), "Math error type DOMAIN: log; -3, 0");
    // A period of 0 reaches the checked fmod as its divisor and is reported there.
    EXPECT_EQ(message([] {
                  double v = 5;
                  Utils::UnwrapAngleToPrevious(v, 0, 0);
              }),
              "Math error type DOMAIN: fmod; 5, 0");
    EXPECT_EQ(Utils::CheckedFmod(7, 4), 3);
    EXPECT_EQ(message([] { Utils::CheckedLog(123456789012345678.0); }), "no error");
}

}  // namespace
