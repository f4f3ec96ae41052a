/*
 * Checks the rules behind the detail windows as plain functions, without a database or a window:
 * reading and writing numbers as text, telling an edit from a rounding difference, and choosing
 * which ellipsoid parameters and axes a save stores. Most cases sit in tables whose label or typed
 * text is printed on failure, so a new rule can be covered by adding a row.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "epsg/gui/DetailRules.h"

using namespace Gui;

// A difference of 4e-10 is no change but one of 1e-5 is, so a value that lost its last digits in
// display does not count as edited. Blank or unreadable text compares as 0: "abc" is unchanged
// against 0 and changed against 1.
TEST(DetailRules, ChangeTolerances) {
    struct Case {
        const char* typed;
        double stored;
        bool changed;
    } cases[] = {
        {"12.5", 12.5, false},
        {"12.5000000004", 12.5, false},
        {"12.50001", 12.5, true},
        {" 12.5 ", 12.5, false},
        {"", 0, false},
        {"abc", 0, false},
        {"abc", 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueChanged(c.typed, c.stored), c.changed) << c.typed;
    // The third argument replaces the default tolerance: at 1e-6, a difference of 5e-7 passes as
    // unchanged and one of 2e-6 does not.
    EXPECT_FALSE(ValueChanged("6378137.0000005", 6378137.0, 1e-6));
    EXPECT_TRUE(ValueChanged("6378137.000002", 6378137.0, 1e-6));
}

TEST(DetailRules, NumbersIgnoreTheLocale) {
    // With a null argument setlocale only reports the current locale. Its result may be
    // overwritten by the next call, hence the copy into a string.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string kept = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(FloatToText(0.3048), "0.3048");
    EXPECT_DOUBLE_EQ(TextToDouble("0.3048", 0), 0.3048);
    // A comma is not a decimal point even under a German locale. The whole text is rejected and
    // the fallback -1 returned, not the 0 in front of the comma.
    EXPECT_EQ(TextToDouble("0,3048", -1), -1);
    // The locale belongs to the whole process, so later tests would otherwise inherit it.
    std::setlocale(LC_NUMERIC, kept.c_str());
}

// The first number is divided by the second, so 1 and 0.3048 give about 3.28084. A blank or zero
// on either side gives empty text.
TEST(DetailRules, ConversionText) {
    EXPECT_EQ(ConversionText("1", "0.3048"), FloatToText(1 / 0.3048));
    EXPECT_EQ(ConversionText("1", ""), "");
    EXPECT_EQ(ConversionText("0", "1"), "");
    EXPECT_EQ(ConversionText("1", "0"), "");
}

// An ellipsoid given by its axes stays so when saved unchanged; typing a flattening makes it a/1f.
TEST(DetailRules, EllipsoidDefinitionIsKept) {
    // Values are in the order a, 1/f, b. The derived flag marks the one that was calculated for
    // display and is not part of the definition.
    EllipsoidShown by_axes;  // Airy 1830 as a and b
    by_axes.values = {6377563.396, 299.3249646, 6356256.909};
    by_axes.inverse_flattening_derived = true;
    EllipsoidShown by_flattening;  // WGS 84 as a and 1/f
    by_flattening.values = {6378137.0, 298.257223563, 6356752.314245};
    by_flattening.semi_minor_axis_derived = true;
    struct Case {
        const char* what;
        EllipsoidShown shown;
        const char *a, *invf, *b;
        EllipsoidValues expected;
    } cases[] = {
        {"a/b unchanged", by_axes, "6377563.396", "299.3249646", "6356256.909", {6377563.396, 0, 6356256.909}},
        {"a/b with a new b", by_axes, "6377563.396", "299.3249646", "6356257", {6377563.396, 0, 6356257}},
        {"a/b given a flattening", by_axes, "6377563.396", "299.5", "6356256.909", {6377563.396, 299.5, 0}},
        {"a/1f unchanged", by_flattening, "6378137", "298.257223563", "6356752.314245", {6378137, 298.257223563, 0}},
        {"all three typed", by_flattening, "6378137", "298.3", "6356000", {6378137, 298.3, 0}},
        {"a sphere", EllipsoidShown{{6371000, 0, 6371000}, false, false}, "6371000", "", "6371000", {6371000, 0, 6371000}},
    };
    // A 0 in the expected values means the parameter is not stored. For axes a and b, typing 299.5
    // over the derived 299.3249646 makes the flattening win and b become 0, while a new b alone
    // keeps the a/b form. If both are typed, the flattening wins. A sphere has a blank flattening
    // and so keeps b.
    for (const Case& c : cases) {
        const EllipsoidValues v = GetEllipsoidToStore(c.shown, c.a, c.invf, c.b);
        EXPECT_DOUBLE_EQ(v.semi_major_axis, c.expected.semi_major_axis) << c.what;
        EXPECT_DOUBLE_EQ(v.inverse_flattening, c.expected.inverse_flattening) << c.what;
        EXPECT_DOUBLE_EQ(v.semi_minor_axis, c.expected.semi_minor_axis) << c.what;
    }
}

// Each expected change is position counted from 1, old code, new code: {1, 2, 0} to {1, 42, 0}
// gives {2, 2, 42}. An old code of 0 means the position was empty. A chosen 0 never removes a
// stored axis, and with dimension 2 a third choice of 7 is dropped.
TEST(DetailRules, WhichAxesASystemsSaveStores) {
    struct Case {
        const char* what;
        std::array<int, 3> stored, chosen;
        int dimension;
        std::vector<AxisChoice> expected;
    } cases[] = {
        {"unchanged", {1, 2, 0}, {1, 2, 0}, 2, {}},
        {"second axis swapped", {1, 2, 0}, {1, 42, 0}, 2, {{2, 2, 42}}},
        {"a new third axis", {114, 0, 0}, {114, 1, 2}, 3, {{2, 0, 1}, {3, 0, 2}}},
        {"beyond the dimension ignored", {1, 2, 0}, {1, 2, 7}, 2, {}},
        {"an empty list changes nothing", {1, 2, 0}, {0, 2, 0}, 2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAxisChanges(c.stored, c.chosen, c.dimension), c.expected) << c.what;
}

// The second argument comes back when the text is not wholly an integer, so "2.5" gives -1 and is
// not cut to 2. Surrounding blanks are allowed.
TEST(DetailRules, IntegerTexts) {
    EXPECT_EQ(TextToInt(" 3 ", 0), 3);
    EXPECT_EQ(TextToInt("two", 0), 0);
    EXPECT_EQ(TextToInt("2.5", -1), -1);
    EXPECT_EQ(TextToInt("", 7), 7);
    EXPECT_EQ(TrimmedText("  north "), "north");
}
