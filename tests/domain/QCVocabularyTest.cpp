/*
 * Pins down the wording and the small decisions of the quality control vocabulary: test
 * descriptions, report lines, item and series names, the empty records made for an item, and the
 * filters that tell whether a line or point concerns it. The tests are mostly tables of inputs
 * with the exact text or answer expected, blanks included. Many inputs are parameter lists
 * addressed by position, which Item builds, so a position has to mean the same to the naming
 * functions and to MakeQCResults and MakeQCSeries.
 */
#include "domain/QCVocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Domain;

// An item parameter list with the given positions set (21 texts, as the configuration keeps them).
QCParmList Item(std::initializer_list<std::pair<int, const char*>> set) {
    // The tests use position 0 for the item type, 2 for the series codes, 3 and 4 for instrument
    // codes, 7 for the result index, 9 for the point indexes and 10 for the by-code switch.
    // Positions not set stay empty, and a position must lie in 0 to 20, as assigning by subscript
    // does not extend the list.
    QCParmList item(21);
    for (const auto& [position, text] : set) item[static_cast<std::size_t>(position)] = text;
    return item;
}

TEST(QCVocabulary, TestDescriptionsOfEveryType) {
    const struct {
        const char* type;
        const char* parm1;
        // Trailing blanks and column widths are part of the expected text. Types 3 and 4 print
        // both parameters, 5 and 6 the first one, and 7 none; the unknown type 8 still gives the
        // limits.
        const char* golden;
    } cases[] = {
        {"0", "5", "Spec: Min:   -2.0  Max:    2.0  Total out of spec for whole dataset must be <=         5  "},
        {"1", "12.5", "Spec: Min:   -2.0  Max:    2.0  Percent out of spec for whole dataset must be <=    12.5"},
        {"2", "5", "Spec: Min:   -2.0  Max:    2.0  No. of consecutive out of spec must be <=              5  "},
        {"3", "5", "Spec: Min:   -2.0  Max:    2.0  No. out of spec in    20 points must be <=             5 "},
        {"4", "5", "Spec: Min:   -2.0  Max:    2.0  No. out of spec over    20gu must be <=                5 "},
        {"5", "5", "Spec: Min:   -2.0  Max:    2.0  Abs. average in     5 points must be within spec.  "},
        {"6", "5", "Spec: Min:   -2.0  Max:    2.0  Abs. average over     5gu must be within spec.  "},
        {"7", "5", "Spec: Min:   -2.0  Max:    2.0  Abs. average for whole dataset must be within spec.  "},
        {"8", "5", "Spec: Min:   -2.0  Max:    2.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QCTestDescription({c.type, c.parm1, "20", "-2", "2", "", "0"}, 0), c.golden) << c.type;
    // For killed (3) and missed (4) stations the limits have no meaning, so 30 blanks, the width
    // of "Spec: Min:   -2.0  Max:    2.0", keep the rest in its column.
    EXPECT_EQ(QCTestDescription({"3", "5", "20", "-2", "2"}, 3),
              std::string(30, ' ') + "  No. killed stns in    20 points must be <=             5 ");
    // A list of just two texts is enough here; the positions after them may be absent.
    EXPECT_EQ(QCTestDescription({"0", "7"}, 4),
              std::string(30, ' ') + "  Total missed stns for whole dataset must be <=         7  ");
    // Numbers wider than their fields widen the text rather than being cut.
    const std::string wide = QCTestDescription({"7", "", "", "-1e300", "0"}, 0);
    // With one decimal -1e300 takes 304 characters: sign, 301 digits, point and decimal. It
    // replaces a field of 6, so the usual 85 characters become 85 - 6 + 304 = 383.
    EXPECT_EQ(wide.size(), 383u);
    EXPECT_EQ(wide.substr(wide.size() - 22), "must be within spec.  ");
}

TEST(QCVocabulary, ReportLinesOfEveryType) {
    // The test name is padded to 40 columns, so that the results line up under each other.
    const std::string t = "T" + std::string(39, ' ');
    const struct {
        int type;
        double failures;
        // 0 to 4 each have their own wording, and 5 lies outside them, which leaves the text after
        // "Result:" blank.
        int result;
        // Type 7 judges an average, so its failure count of 3 is not printed. The unknown type 8
        // gives no line at all, not even the name.
        std::string golden;
    } cases[] = {
        {0, 3, 0, t + "        Failures:     3  Result: FAIL"},
        {1, 12.5, 0, t + "          Failures:  12.5% Result: FAIL"},
        {2, 3, 1, t + " Consec failures:     3  Result: PASS"},
        {3, 3, 2, t + "  Window Failures:     3  Result: INVALID"},
        {4, 3, 3, t + "  Window Failures:     3  Result: WIN > N SAMPLES"},
        {5, 3, 4, t + "        Window Failures:     3  Result: DIST > LINE LEN"},
        {6, 3, 5, t + "           Window Failures:     3  Result: "},
        {7, 3, 1, t + "                              Result: PASS"},
        {8, 3, 1, ""},
    };
    for (const auto& c : cases) {
        qc_test_result_struct test;
        test.name = "T";
        test.type = c.type;
        test.num_failures = c.failures;
        test.result = c.result;
        EXPECT_EQ(QCTestResultText(test), c.golden) << c.type;
    }
}

TEST(QCVocabulary, ItemSeriesAndTitleNames) {
    // Killed stations drop the point index and missed stations drop the instrument as well, even
    // when the list holds them. A type that is no number gives an empty name and is not taken for
    // type 0.
    const struct {
        QCParmList item;
        const char* name;
    } items[] = {
        {Item({{0, "0"}, {3, "V1"}, {9, "1,2"}}), "Attributes - Instr. V1 - Index 1,2"},
        {Item({{0, "0"}}), "Attributes"},
        {Item({{0, "1"}, {9, "3"}}), "Comparison - Index 3"},
        {Item({{0, "2"}, {3, "V1"}, {4, "V2"}}), "Source Separation - Instr. V1 - V2"},
        {Item({{0, "3"}, {3, "G1"}, {9, "4"}}), "Killed Stations - Instr. G1"},
        {Item({{0, "4"}, {3, "G1"}}), "Missed Stations"},
        {Item({{0, "x"}}), ""},
        {{}, ""},
    };
    for (const auto& c : items) EXPECT_EQ(QCItemName(c.item), c.name);

    // A series number has meaning only together with its item: 9 is a time interval for item 0 but
    // a surface elevation for item 1. Items 3 and 4 have a single series and ignore the number,
    // and surface elevation ignores the by-code switch.
    const struct {
        int item, series;
        bool byCode;
        const char* name;
    } series[] = {
        {0, 6, true, "Dist Interval Radial (by code)"}, {0, 9, true, "Time Interval (by code)"},
        {0, 5, true, "Surface Elevation"},               {0, 13, false, "Compare Along"},
        {0, 14, false, ""},                              {1, 9, false, "Surface Elev"},
        {2, 2, false, "Inline"},                         {2, 3, false, ""},
        {3, 42, false, "Killed Stns."},                  {4, -1, false, "Missed Stns."},
        {5, 0, false, ""},
    };
    for (const auto& c : series) EXPECT_EQ(QCSeriesName(c.item, c.series, c.byCode), c.name);

    qc_series_struct speed;
    speed.name = "Speed";
    EXPECT_EQ(QCSeriesLabel(speed), "Speed");
    speed.unit_name = "knots";
    EXPECT_EQ(QCSeriesLabel(speed), "Speed (knots)");

    qc_line_struct line;
    line.name = "1001";
    qc_results_struct result = MakeQCResults(Item({{0, "1"}, {3, "V1"}}));
    result.compare_name = "Final";
    qc_series_struct radial;
    radial.type = 0;
    radial.unit_name = "m";
    EXPECT_EQ(QCLineItemTitle(result, line), "Line 1001 - Comparison - Instr. V1");
    EXPECT_EQ(QCSeriesPlotTitle(result, line, radial), "Line 1001 - Comparison - Instr. V1 - vs. Final - Radial (m)");
    // Changes the type but not the stored item name, so the title below still says "Comparison".
    // It loses "vs. Final" although compare_name is still set, which shows that this part depends
    // on qc_type.
    result.qc_type = 0;
    result.separate_codes = true;
    radial.type = 7;
    radial.unit_name.clear();
    EXPECT_EQ(QCSeriesPlotTitle(result, line, radial), "Line 1001 - Comparison - Instr. V1 - Dist Interval Across (by code)");
    EXPECT_EQ(QCResultSeriesName(result, 8), "Dist Interval Along (by code)");
    // The labels lie in one flat array with two per test type, so type t starts at 2 * t; this is
    // the second label of type 4.
    EXPECT_STREQ(QCTestParmLabels[2 * 4 + 1], "Distance (grid units)");
}

TEST(QCVocabulary, EmptyResultsAndSeriesOfAnItem) {
    // The index list at position 9 shows up in the item name, but point_index stays empty for a
    // source separation. Both instruments are joined into one code.
    const qc_results_struct sep = MakeQCResults(Item({{0, "2"}, {3, "V1"}, {4, "V2"}, {7, "3"}, {9, "5"}}));
    EXPECT_EQ(sep.qc_type, 2);
    EXPECT_EQ(sep.idx, 3);
    EXPECT_EQ(sep.code, "V1-V2");
    EXPECT_EQ(sep.point_index, "");
    EXPECT_EQ(sep.compare_name, "0");
    EXPECT_EQ(sep.item_name, "Source Separation - Instr. V1 - V2 - Index 5");
    const qc_results_struct missed = MakeQCResults(Item({{0, "4"}, {3, "V1"}, {9, "5"}}));
    EXPECT_EQ(missed.code, "");
    EXPECT_EQ(missed.point_index, "");
    const qc_results_struct attr = MakeQCResults(Item({{0, "0"}, {3, "V1"}, {9, "5"}}));
    EXPECT_EQ(attr.code, "V1");
    EXPECT_EQ(attr.point_index, "5");
    EXPECT_TRUE(attr.line_name.empty());
    EXPECT_FALSE(attr.separate_codes);

    // Each character of codes selects one series and slot picks the character. Letters go on after
    // 9, so A is 10 and B is 11; an underscore or a slot past the end gives type -1 with no name
    // or unit.
    const struct {
        const char* itemType;
        const char* codes;
        int slot;
        // Decides the unit of lengths: 1.0 gives metres, 3.0 and 3.04 give feet, and 3.28 leaves
        // the unit empty.
        double factor;
        int type;
        const char* name;
        const char* unit;
    } cases[] = {
        {"0", "03_", 2, 1.0, -1, "", ""},
        {"0", "03_", 1, 1.0, 3, "Uphole Time", "ms"},
        {"0", "03_", 7, 1.0, -1, "", ""},
        {"0", "6", 0, 3.28, 6, "Dist Interval Radial", ""},
        {"0", "7", 0, 3.04, 7, "Dist Interval Across", "ft"},
        {"0", "8", 0, 3.0, 8, "Dist Interval Along", "ft"},
        {"0", "9A", 1, 1.0, 10, "Speed", "knots"},
        {"0", "9B", 0, 1.0, 9, "Time Interval", "s"},
        {"0", "B", 0, 1.0, 11, "Compare Radial", ""},
        {"0", "5", 0, 1.0, 5, "Surface Elevation", "m"},
        {"1", "3", 0, 1.0, 3, "Bearing", "\xC2\xB0"},
        {"1", "7", 0, 1.0, 7, "Uphole Time", "ms"},
        {"1", "1", 0, 1.0, 1, "Crossline", "m"},
        {"1", "9", 0, 1.0, 9, "Surface Elev", "m"},
        {"2", "2", 0, 3.0, 2, "Inline", "ft"},
        {"3", "0", 0, 1.0, 0, "Killed Stns.", ""},
        {"4", "0", 5, 1.0, 0, "Missed Stns.", ""},
    };
    for (const auto& c : cases) {
        const qc_series_struct s = MakeQCSeries(Item({{0, c.itemType}, {2, c.codes}, {7, "4"}}), c.slot, c.factor);
        EXPECT_EQ(s.type, c.type) << c.itemType << " " << c.codes << " " << c.slot;
        EXPECT_EQ(s.name, c.name) << c.itemType << " " << c.codes << " " << c.slot;
        EXPECT_EQ(s.unit_name, c.unit) << c.itemType << " " << c.codes << " " << c.slot;
        // Filled from position 7 even when the slot selects no series.
        EXPECT_EQ(s.result_idx, 4);
        EXPECT_TRUE(s.values.empty());
    }
    EXPECT_EQ(MakeQCSeries(Item({{0, "0"}, {2, "6"}, {10, "1"}}), 0, 1.0).name, "Dist Interval Radial (by code)");
}

std::vector<sps_qc_point_struct> Points(std::initializer_list<std::pair<const char*, int>> codesAndIndexes) {
    std::vector<sps_qc_point_struct> points;
    for (const auto& [code, index] : codesAndIndexes) {
        points.emplace_back();
        points.back().code = code;
        points.back().point_index = index;
    }
    return points;
}

TEST(QCVocabulary, WhetherALineOrAPointConcernsAnItem) {
    const auto v1Only = Points({{"V1", 1}, {"V1", 11}, {"V1", 1}});
    // LineHasInstrumentCodes strikes the codes it finds from this string, so after the call it
    // holds what the line still lacks. That is why the string is set again before later checks.
    std::string codes = "V1,V2";
    EXPECT_FALSE(LineHasInstrumentCodes(codes, v1Only));
    EXPECT_EQ(codes, "V2");
    codes = "V1";
    EXPECT_TRUE(LineHasInstrumentCodes(codes, v1Only));
    codes = "";
    EXPECT_TRUE(LineHasInstrumentCodes(codes, {}));
    codes = "V1";
    EXPECT_FALSE(LineHasInstrumentCodes(codes, Points({{"V1", 1}, {"V2", 1}})));  // one point is not enough
    EXPECT_FALSE(LineHasInstrumentCodes(codes, Points({{"", 1}, {"", 1}})));
    // The points of one code need not be neighbours: V1 stands first and last here.
    codes = "V1,V2";
    EXPECT_TRUE(LineHasInstrumentCodes(codes, Points({{"V1", 1}, {"V2", 1}, {"V2", 1}, {"V1", 1}})));

    // Two matching points are needed in total, not for each index: 1 and 11 once each satisfy "1,
    // 11", while neither is enough alone. An empty list sets no condition, so even a line without
    // points passes.
    const struct {
        const char* indexes;
        std::vector<sps_qc_point_struct> points;
        bool has;
    } lines[] = {
        {"11", Points({{"V1", 1}, {"V1", 11}}), false},  // 1 is not 11
        {"1", Points({{"V1", 1}, {"V1", 11}}), false},
        {"1, 11", Points({{"V1", 1}, {"V1", 11}}), true},
        {"a,b", Points({{"V1", 0}, {"V1", 0}}), false},  // a non-number is no index 0
        {"0", Points({{"V1", 0}, {"V1", 0}}), true},
        {"", {}, true},
        {"2", Points({{"V1", 2}}), false},
    };
    for (const auto& c : lines) EXPECT_EQ(LineHasIndexes(c.indexes, c.points), c.has) << c.indexes;

    // Entries are compared as whole numbers, so 1 is not found in "11,21". A blank list admits any
    // index, but empty entries beside a real one, as in "1,,", do not.
    const struct {
        int index;
        const char* list;
        bool in;
    } indexes[] = {{0, "a,b", false}, {3, "   ", true}, {3, "1, 3 ,5", true}, {1, "11,21", false},
                   {11, "1,11", true}, {0, "", true},  {0, "0", true},      {2, "1,,", false}};
    for (const auto& c : indexes) EXPECT_EQ(IndexInList(c.index, c.list), c.in) << c.index << " in '" << c.list << "'";

    EXPECT_TRUE(CodeInList("V1", " "));
    EXPECT_TRUE(CodeInList("V1", "G1,V1"));
    EXPECT_FALSE(CodeInList("V2", "G1,V1"));
    // Here the list is a run of single characters without commas: the 1 of V1 is in "123", the 4
    // of V4 is not. A bare V is refused by "123" but passes an empty list.
    EXPECT_TRUE(PointCodeCharInList("V1", "123"));
    EXPECT_FALSE(PointCodeCharInList("V4", "123"));
    EXPECT_FALSE(PointCodeCharInList("V", "123"));
    EXPECT_TRUE(PointCodeCharInList("V", ""));

    QCTestParms tests(2);
    tests[1].resize(1);
    // Position 6 is the switch. The X at position 5 does not count by itself, and the second list
    // stops before position 6, which has to read as off.
    tests[1][0] = {{"0", "1", "0", "-1", "1", "X", "0"}, {"1", "1", "0", "-1", "1", "X"}};
    EXPECT_FALSE(FailCodesInUse(tests));
    tests[1][0].push_back({"2", "1", "0", "-1", "1", "X", "1"});
    EXPECT_TRUE(FailCodesInUse(tests));
}

// The reference moves forward by a year when the time is far later than it; the opposite order and
// a gap of one day leave it alone. Row two adds 365 days, 100 + 31536000 = 31536100. In row three
// the time itself lies beyond 365 days, so the year must have 366, which is 31622400 seconds.
TEST(QCVocabulary, ReferenceTimeAcrossAYearEnd) {
    const struct {
        double t, reference, shifted;
    } cases[] = {
        {100, 31449600, 31449600},        {31449600, 100, 31536100},
        {31536000 + 100000, 0, 31622400}, {86400, 0, 0},
    };
    for (const auto& c : cases) {
        // The function changes its second argument in place, so it gets a copy of the constant
        // table value.
        double r = c.reference;
        ShiftTimeAcrossYearEnd(c.t, r);
        EXPECT_EQ(r, c.shifted) << c.t << " " << c.reference;
    }
}

}  // namespace
