/*
 * Checks the column tests for fixed-width survey records: printed number formats, ranges, texts,
 * times, angles and grid coordinates. Each test lays a field into a blank 80-column record, runs a
 * check on a UkooaFormatCheck object and compares errorFlag and errorText. Failed fields add marks
 * such as " [5,7]", first and last column counted from 1, and the object keeps them from call to
 * call. A test therefore clears the text or takes a new object before it expects a single mark.
 */
#include "domain/UkooaFormatCheck.h"

#include <gtest/gtest.h>

namespace {

using Domain::UkooaFormatCheck;

// The field placed at column 5 of an 80-column record.
std::string At5(const std::string& field) {
    // Column 5 is index 4. The replacement overwrites as many blanks as the field is long, so the
    // record stays at 80 and a field shorter than its format is followed by blanks: "12" under
    // "4d" is read as "12  " and refused.
    std::string record(80, ' ');
    record.replace(4, field.size(), field);
    return record;
}

TEST(UkooaFormatCheck, FormatsAcceptExactlyTheirOwnPrintedForm) {
    const struct {
        const char* format;
        const char* field;
        bool ok;
    } cases[] = {
        {"6.1f", "  12.3", true},     {"6.1f", "0012.3", true},     {"6.1f", " 12.30", false},
        {"6.1f", "12.3  ", false},    {"6.1f", "  -0.0", true},     {"6.1f", " -12.3", true},
        {"6.1f", "   1.5", true},     {"6.1f", "  12,3", false},    {"3d", "  7", true},
        {"3d", "007", true},          {"3d", " -0", true},          {"3d", " 7 ", false},
        {"3d", " +7", false},         {"3d", "-12", true},          {"2d", "  ", false},
        {"9.3e", "1.234E+05", true},  {"9.3e", "1.234e+05", false}, {"9.3e", "12345.678", false},
        {"9.3e", "-1.234E-05", true}, {"9.3e", "1.234.E+5", false}, {"4x", "abcd", true},
        {"5.2f", "01.50", true},      {"5.2f", "-1.50", true},      {"5.2f", " 1.5 ", false},
        {"5.2f", "-0.00", true},      {"4d", "0012", true},         {"4d", "-012", true},
        {"4d", "+012", false},        {"4d", "12", false},          {"9.3e", "+1.234E05", true},
        {"9.3e", ".1234E+05", false}, {"9.3e", "1.234E+0x", false}, {"9.3e", "1.234E", false},
        // Beyond the int range, and beyond what a double holds to the last decimal.
        {"10d", "4000000000", true},  {"10d", "-400000000", true},  {"12.3f", "-1234567.891", true},
        {"19.2f", "1234567890123456.78", false},                    {"19.2f", "1234567890123456.75", true},
    };
    for (const auto& c : cases) {
        UkooaFormatCheck check(true);
        check.CheckFormat(At5(c.field), 5, c.format);
        EXPECT_EQ(!check.errorFlag, c.ok) << c.format << " '" << c.field << "'";
        if (!c.ok) {
            // atoi stops at the first character that is no digit, so "19.2f" gives 19 and "10d"
            // gives 10. A refused "6.1f" field at column 5 must be marked as [5,10].
            const int width = std::atoi(c.format);
            EXPECT_EQ(check.errorText, " [5," + std::to_string(4 + width) + "]") << c.format << " '" << c.field << "'";
        }
    }
}

// Clearing errorText leaves errorFlag set, so the calls that share one object are judged by their
// text alone.
TEST(UkooaFormatCheck, RangesOptionalFieldsAndNumericText) {
    UkooaFormatCheck check(true);
    check.CheckNumber(At5("24"), 5, "2d", 0, 23);
    EXPECT_EQ(check.errorText, " [5,6]");  // one mark: the format test is skipped
    check.errorText.clear();
    check.CheckNumber(At5("  "), 5, "2d", 0, 23);
    EXPECT_EQ(check.errorText, " [5,6]");  // blank reads 0, which prints " 0"
    check.errorText.clear();
    check.CheckOptionalNumber(At5("   "), 5, "3d", 0, 10);
    EXPECT_EQ(check.errorText, "");
    check.CheckOptionalNumber(At5("  x"), 5, "3d", 0, 10);
    EXPECT_EQ(check.errorText, " [5,7]");

    const struct {
        const char* field;
        bool ok;
    } numeric[] = {{"-12.5", true}, {"12", true},   {"-", true},     {"1.2.3", false},
                   {"+12", false},  {"1-2", false}, {"     ", false}, {"  3.5", true}};
    for (const auto& c : numeric) {
        UkooaFormatCheck n(true);
        n.CheckNumeric(At5(c.field), 5, 5);
        EXPECT_EQ(!n.errorFlag, c.ok) << c.field;
    }
    // Both calls write into one object, so the single mark shows that 99.5 was refused and the
    // four blanks of the optional field were passed over.
    UkooaFormatCheck range(true);
    range.CheckNumericRange(At5("99.5"), 5, 4, 0, 90);
    range.CheckOptionalNumericRange(At5("    "), 5, 4, 1, 2);
    EXPECT_EQ(range.errorText, " [5,8]");
}

TEST(UkooaFormatCheck, TextsTimesPositionsAndTheMarkLimit) {
    // The constructor argument decides whether letter case counts: with false "h26" passes for
    // "H26", with true it is marked.
    UkooaFormatCheck loose(false), strict(true);
    loose.CheckText(At5("h26"), 5, "H26");
    strict.CheckText(At5("h26"), 5, "H26");
    EXPECT_FALSE(loose.errorFlag);
    EXPECT_EQ(strict.errorText, " [5,7]");
    strict.errorText.clear();
    strict.CheckText("H2", 1, "H26");  // a short record is checked with what it has
    // The mark spans the expected text, three columns, not the two the record has.
    EXPECT_EQ(strict.errorText, " [1,3]");

    std::string record(80, ' ');
    record.replace(74, 6, "235960");
    UkooaFormatCheck time(true);
    time.CheckTime(record, 75, "2d");
    EXPECT_EQ(time.errorText, " [79,80]");  // seconds 60 are out of 0-59.9999999
    // Seven characters replace six, so the seconds are now "599" in three columns, which pass as
    // 59.9.
    record.replace(74, 6, "2359599");
    UkooaFormatCheck tenths(true);
    tenths.CheckTime(record + "    ", 75, "3d");
    EXPECT_FALSE(tenths.errorFlag);

    // Degrees take columns 5-7, minutes 8-9, seconds 10-15 and the hemisphere letter 16; each part
    // is marked by itself.
    UkooaFormatCheck latlong(true);
    latlong.CheckLatLong(At5("05130 0.000N"), 5, "NS");
    EXPECT_EQ(latlong.errorText, "");
    latlong.CheckLatLong(At5("05130  .000S"), 5, "NS");
    EXPECT_EQ(latlong.errorText, " [10,15]");
    // 181 degrees are beyond the limit for east and west, while the minutes and seconds after them
    // are in order.
    UkooaFormatCheck far(true);
    far.CheckLatLong(At5("18100 0.000E"), 5, "EW");
    EXPECT_EQ(far.errorText, " [5,7]");
    UkooaFormatCheck hemi(true);
    hemi.CheckLatLong(At5("0513000.000X"), 5, "NS");
    EXPECT_EQ(hemi.errorText, " [16,16]");
    UkooaFormatCheck grid(true);
    // The number fills columns 5-15, so the letter wanted as E is in column 16.
    grid.CheckGridCoordinate(At5("  612345.12N"), 5, 'E');
    EXPECT_EQ(grid.errorText, " [16,16]");

    UkooaFormatCheck many(true);
    // A hundred marks of eight characters would come to 800; the text is held to its limit and the
    // flag still reports the failure.
    for (int i = 0; i < 100; ++i) many.CheckChar('x', 10, 'y');
    EXPECT_LE(many.errorText.size(), UkooaFormatCheck::MaxErrorText);
    EXPECT_TRUE(many.errorFlag);

    EXPECT_TRUE(UkooaFormatCheck::HasSemicolon("abc;  "));
    EXPECT_TRUE(UkooaFormatCheck::HasSemicolon(";abc"));
    EXPECT_FALSE(UkooaFormatCheck::HasSemicolon("abc"));
}

TEST(P190Records, EndAndPositionRecordsAreRecognised) {
    EXPECT_TRUE(Domain::P190::IsEndOfFile("eof"));
    EXPECT_TRUE(Domain::P190::IsPositionRecord("S1234"));
    EXPECT_FALSE(Domain::P190::IsPositionRecord("H0100"));
}

}  // namespace
