/*
 * Checks, by exact comparison, how doubles are rounded, have their decimals counted and are
 * written as text, and how text is read back, with a fallback where the whole text must be a
 * number and a leading-part reading where it need not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "epsg/projections/EPSGNumbers.h"

using namespace Domain::EPSG;

TEST(EPSGNumbersTest, GeneralRealText) {
    // Text keeps at most 15 significant digits: 0.1 + 0.2 is stored slightly above 0.3 yet prints
    // as 0.3.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {6378137, "6378137"},
        {298.257223563, "298.257223563"},
        {0.1 + 0.2, "0.3"},
        {-0.5, "-0.5"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {-1.5e-7, "-1.5E-7"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456789.0, "1.23456789012346E18"},
        {9.9999999999999999, "10"},
        {2010.5, "2010.5"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatGeneralReal(value), text) << value;
}

TEST(EPSGNumbersTest, RoundingAndReading) {
    EXPECT_EQ(RoundTo(2.5, 0), 3.0);
    EXPECT_EQ(RoundTo(-2.5, 0), -2.0) << "halves go up, also below zero";
    EXPECT_EQ(RoundTo(1.23456789, 3), 1.235);
    EXPECT_EQ(CountDecimals(0.123456), 6);
    EXPECT_EQ(CountDecimals(12.0), 0);
    EXPECT_EQ(CountDecimals(1.0 / 3.0), 12);
    EXPECT_EQ(FormatFixed(500000, 1), "500000.0");
    EXPECT_EQ(FormatFixed(-1.23456786, 7), "-1.2345679");

    EXPECT_EQ(TextToDouble(" 12.5 ", -1), 12.5);
    EXPECT_EQ(TextToDouble("+3", -1), 3.0);
    EXPECT_EQ(TextToDouble("12,5", -1), -1.0) << "only '.' separates decimals";
    EXPECT_EQ(TextToDouble("12.5x", -1), -1.0);
    EXPECT_EQ(TextToDouble("", -1), -1.0);
    EXPECT_EQ(ReadNumberPrefix("  51.5N"), 51.5);
    EXPECT_EQ(ReadNumberPrefix("-0"), 0.0);
    // Negative zero equals zero in the comparison above, so only the sign bit shows that the minus
    // survived.
    EXPECT_TRUE(std::signbit(ReadNumberPrefix("-0")));
    EXPECT_EQ(ReadNumberPrefix("S"), 0.0);
    EXPECT_EQ(ReadNumberPrefix("--5"), 0.0);
}
