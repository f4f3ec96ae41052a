/*
 * Checks the checker of SPS survey files, whose records keep each value in fixed columns. Helpers
 * build 80-character records and overwrite single fields; Check writes them to a temporary file
 * and runs CheckSPSFormat on it, and Ranges cuts that report down to the faulty columns, so that
 * tables can pair a record with its expected ranges. Header lines are mostly given to
 * CheckHeaderLine directly, without a file. The last test compares a check in pieces on several
 * threads with a single pass over the same file.
 */
#include "scan/FormatCheck.h"

#include "domain/UkooaFormatCheck.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Scan;

namespace {

// Well-formed 80-character records.
const std::string S21 = "S    100.00    200.00  1G1   0  12   0 5  12.5 500000.0 6000000.0  10.0123102030";
// The same values in the columns of revision 1: the point index stands in column 26 and not in 24,
// and the fields up to the uphole time move by two, while the columns from the easting on agree.
const std::string S10 = "S             100     2001G1   0  12   0 5  12 500000.0 6000000.0  10.0123102030";
// Channels 1 to 10 go with receivers 400.00 to 409.00, ten of each, so the record agrees in itself
// as well as in its columns.
const std::string X21 = "XTAPE01       111    100.00    200.001    1   101    300.00    400.00    409.001";
const std::string X10 = "XTAPE01   111             100     2001   1  101             300     400     4091";

// Columns count from 1, as in the reported ranges, hence the - 1. The text overwrites as many
// characters as it has, so a record keeps its length as long as the text ends within it: Put(S21,
// 24, "0") changes the index alone.
std::string Put(std::string record, int column, const std::string& text) {
    record.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return record;
}

// Pads with blanks to 80 characters and cuts anything longer, so that a header case cannot fail by
// its length.
std::string Header(const std::string& id, const std::string& rest = "") {
    std::string line = id + rest;
    line.resize(80, ' ');
    return line;
}

// Takes the list by value: the same header can be extended with different records without growing
// from call to call.
std::vector<std::string> Concat(std::vector<std::string> lines, const std::string& last) {
    lines.push_back(last);
    return lines;
}

// Options as first made leave the attribute fields unchecked; the case "attributes off" shows a
// broken easting and day passing with them. Tests of data columns therefore start from here.
format_check_options AllAttributes() {
    format_check_options options;
    options.Attributes.fill(true);
    return options;
}

// Runs the checker over a real file with CR LF line ends and returns its report. An entry may hold
// line breaks of its own, with the violation first and the refused record after it.
std::vector<std::string> Check(int revision, const std::vector<std::string>& records, const format_check_options& options,
                               bool header = true, bool data = true) {
    TestSupport::TempDir dir;
    std::string bytes;
    for (const auto& r : records) bytes += r + "\r\n";
    TestSupport::WriteFileBytes(dir.File("f.sps"), bytes);
    std::vector<std::string> lines;
    EXPECT_TRUE(CheckSPSFormat(revision, dir.File("f.sps"), header, data, options, lines));
    // The report is empty when the file has no data record to check, and erasing from an empty
    // list is undefined, hence the test before it.
    if (!lines.empty()) lines.erase(lines.begin());  // the "FORMAT CHECKING" line names the temp path
    return lines;
}

// The field-error text of one data record checked alone (no header check).
std::string Ranges(int revision, const std::string& record, const format_check_options& options) {
    // With the header check on, a single record would also be answered by "No header in file".
    const auto lines = Check(revision, {record}, options, false, true);
    for (const auto& l : lines) {
        // The prefix is 28 characters long, so the text kept starts with the blank before the
        // first bracket, as in " [24,24]". It ends before the line break that separates the ranges
        // from the record.
        if (l.rfind("FORMAT VIOLATION: line 1 col", 0) == 0) return l.substr(28, l.find('\n') - 28);
        if (l.find("characters") != std::string::npos) return "length";
    }
    // Neither columns nor length were complained of: the record passed.
    return "";
}

}  // namespace

// Each set of options adds a single switch to lax, so a different result for the same record can
// be put down to that switch.
TEST(FormatCheck, DataRecordColumns) {
    format_check_options lax = AllAttributes();
    format_check_options strict = lax;
    strict.Strict = true;
    format_check_options noAttributes;
    format_check_options twoDigit = lax;
    twoDigit.TwoDigitPointIndex = true;
    format_check_options micro = lax;
    micro.MicrosecondTime = true;
    format_check_options lineFormat = lax;
    lineFormat.LineNumberFormat = true;

    struct Case {
        const char* name;
        int revision;
        std::string record;
        format_check_options options;
        std::string expected;
    };
    // Blanks out the static, depth, datum, uphole, water and elevation fields. Lax accepts all
    // six; strict refuses depth, datum and elevation, the three ranges its case expects.
    const std::string blanks21 = Put(Put(Put(Put(Put(Put(S21, 27, "    "), 31, "    "), 35, "    "), 39, "  "), 41,
                                         "      "),
                                     66, "      ");
    // The same six fields in the columns of revision 1.
    const std::string blanks10 = Put(Put(Put(Put(Put(Put(S10, 29, "    "), 33, "    "), 37, "    "), 41, "  "), 43,
                                         "    "),
                                     66, "      ");
    // Moves the point fields one column to the left to make room for two-digit indices. Read with
    // one-digit indices, columns 28-37 become "    200.01" and 70-79 "    409.01", which are still
    // good numbers. Columns 60-69 end in a blank, so that range alone is reported with the switch
    // off.
    const std::string X2 =
        Put(Put(Put(Put(Put(X21, 28, "    200.0"), 37, "12"), 60, "    300.0 "), 70, "    409.0"), 79, "12");
    // S21 ends with day 123 and time 10:20:30 in columns 72 to 80, so day 367 and minute 60 are
    // each one past the last value allowed. Faults in several fields are listed by column,
    // whatever order they were put in. With microseconds on, an S record needs 87 characters,
    // while an R record still passes with 80.
    const Case cases[] = {
        {"good 2.1", 2, S21, lax, ""},
        {"good 1.0", 1, S10, lax, ""},
        {"good X 2.1", 2, X21, lax, ""},
        {"good X 1.0", 1, X10, lax, ""},
        {"index 2.1", 2, Put(S21, 24, "0"), lax, " [24,24]"},
        {"index 1.0", 1, Put(S10, 26, "A"), lax, " [26,26]"},
        {"two-digit index", 2, Put(S21, 23, "10"), twoDigit, ""},
        {"two-digit index off", 2, Put(S21, 23, "10"), lax, " [24,24]"},
        {"static 2.1", 2, Put(S21, 27, "1000"), lax, " [27,30]"},
        {"static 1.0", 1, Put(S10, 29, "  1 "), lax, " [29,32]"},
        {"depth 2.1", 2, Put(S21, 31, "1a  "), lax, " [31,34]"},
        {"depth 1.0", 1, Put(S10, 33, "-1  "), lax, " [33,36]"},
        {"datum 2.1", 2, Put(S21, 35, " 1.0"), lax, " [35,38]"},
        {"uphole 1.0", 1, Put(S10, 41, "5 "), lax, " [41,42]"},
        {"water 2.1 wide", 2, Put(S21, 41, "9999.9"), lax, ""},
        {"water 1.0", 1, Put(S10, 43, "1000"), lax, " [43,46]"},
        {"easting", 2, Put(S21, 47, "500000.00"), lax, " [47,55]"},
        {"northing", 1, Put(S10, 56, "6000000   "), lax, " [56,65]"},
        {"elevation", 2, Put(S21, 66, " 10.5 "), lax, " [66,71]"},
        {"day and time", 2, Put(Put(S21, 72, "367"), 77, "60"), lax, " [72,74] [77,78]"},
        {"two fields in order", 1, Put(Put(S10, 72, "000"), 47, "   x    "), lax, " [47,55] [72,74]"},
        {"attributes off", 2, Put(Put(S21, 47, "xxxxxxxxx"), 72, "000"), noAttributes, ""},
        {"blanks lax 2.1", 2, blanks21, lax, ""},
        {"blanks lax 1.0", 1, blanks10, lax, ""},
        {"blanks strict 2.1", 2, blanks21, strict, " [31,34] [35,38] [66,71]"},
        {"blanks strict 1.0", 1, blanks10, strict, " [33,36] [37,40] [66,71]"},
        {"blank easting fails lax", 2, Put(S21, 47, "         "), lax, " [47,55]"},
        {"R never 87", 2, S21 + ".000000", lax, "length"},
        {"S 87 needs microseconds", 2, "S" + S21.substr(1) + ".000000", lax, "length"},
        {"S 87 with microseconds", 2, S21 + ".000001", micro, ""},
        {"S 80 with microseconds", 2, S21, micro, "length"},
        {"bad microseconds 2.1", 2, S21 + ".12345x", micro, " [82,87]"},
        {"R 80 with microseconds", 2, "R" + S21.substr(1), micro, ""},
        {"line number f10.2", 2, Put(S21, 2, "       100"), lineFormat, " [2,11]"},
        {"X record number 1.0", 1, Put(X10, 8, "  -1"), lax, " [8,11]"},
        {"X channels 1.0", 1, Put(X10, 39, "   0"), lax, " [39,42]"},
        {"X receiver index 1.0", 1, Put(X10, 80, "0"), lax, " [80,80]"},
        {"X record number 2.1", 2, Put(X21, 8, "16777217"), lax, " [8,15]"},
        {"X line 2.1", 2, Put(X21, 18, "    100.0 "), lax, " [18,27]"},
        {"X to channel 2.1", 2, Put(X21, 44, "  1.0"), lax, " [44,48]"},
        {"X receivers 2.1", 2, Put(X21, 70, "   409.0 "), lax, " [70,79]"},
        {"X two-digit index", 2, X2, twoDigit, ""},
        {"X two-digit index off", 2, X2, lax, " [60,69]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Ranges(c.revision, c.record, c.options), c.expected) << c.name;
}

TEST(FormatCheck, HeaderRules) {
    format_check_options lax;
    format_check_options strict;
    strict.Strict = true;
    struct Case {
        const char* name;
        int revision;
        std::string line;
        // A reference, so the options must outlive the table; lax and strict are locals of this
        // test and do.
        const format_check_options& options;
        std::string expected;
    };
    // The value fields are exact to the column. In the first H12 case columns 57-68 hold "
    // 6378137 " and 69-80 end in a blank, so both fail; the good line has the numbers flush right.
    // In H14 the third value has two decimals where three are needed, which gives [49,56].
    // Descriptions matter under strict alone.
    const Case cases[] = {
        {"description lax", 2, Header("H01 description of survey area  "), lax, ""},
        {"description strict", 2, Header("H01 description of survey area  "), strict, " [4,32]"},
        {"description strict good", 2, Header("H02 Date of survey              "), strict, ""},
        {"H12", 1, Put(Header("H12"), 57, "    6378137 298.2572236"), lax, " [57,68] [69,80]"},
        {"H12 good", 1, Put(Header("H12"), 57, " 6378137.000 298.2572236"), lax, ""},
        {"H14", 2, Put(Header("H14"), 33, "   1.000   2.000   3.00  0.000 0.000 0.000 0.000"), lax, " [49,56]"},
        {"H201", 2, Put(Header("H201"), 33, "    1.00000000"), lax, ""},
        {"H201 bad", 2, Put(Header("H201"), 33, "    1.0000000 "), lax, " [33,46]"},
        {"H210 blank second", 2, Put(Header("H210"), 33, " 5230 0.000N"), lax, ""},
        {"H210 second", 2, Put(Header("H210"), 33, " 5230 0.000N 5230 0.000E"), lax, " [56,56]"},
        {"H220 lower lax", 2, Put(Header("H220"), 33, "  3 0 0.000e"), lax, ""},
        {"H220 lower strict", 2, Put(Header("H220Long. of central meridian   "), 33, "  3 0 0.000e"), strict,
         " [44,44]"},
        {"H232", 2, Put(Header("H232"), 33, "   500000.0E  6000000.0E"), lax, " [56,56]"},
        {"H241", 2, Put(Header("H241"), 33, "0.999600000 "), lax, " [33,44]"},
        {"H242", 2, Put(Header("H242"), 33, "      52.00X       3.00E"), lax, " [44,44]"},
        {"H257", 2, Put(Header("H257"), 33, " 4530 0.0000"), lax, ""},
        {"H258", 2, Put(Header("H258"), 33, "X4530 0.000E"), lax, " [33,33]"},
        {"H259", 2, Put(Header("H259"), 33, " 45x3 0.0000"), lax, " [36,37]"},
        {"H26", 2, Header("H26x"), lax, " [4,4]"},
        {"H30 2.1", 2, Put(Header("H30"), 79, "xx"), lax, " [79,80]"},
        {"H30 1.0", 1, Put(Header("H30"), 79, "xx"), lax, ""},
        {"H609 strict", 2, Header("H609Spare"), strict, ""},
        {"H619 strict", 2, Header("H619Spare"), strict, ""},
        {"H412 strict", 2, Header("H412Spare"), strict, " [5,32]"},
        {"H4 bad number", 2, Header("H4x1"), lax, " [2,4]"},
        {"H990", 2, Put(Header("H990"), 41, "  1 "), lax, " [41,44]"},
        {"H991", 2, Put(Header("H991"), 49, "0001"), lax, ""},
        {"H023 in 1.0", 1, Header("H023 xxx"), strict, ""},
        {"H02 with non-blank col 4", 2, Header("H02x"), strict, ""},
    };
    for (const Case& c : cases) {
        // A fresh checker and a fresh list of mandatory records for each case, as the error text
        // is gathered in the one and the records met are noted in the other.
        Domain::UkooaFormatCheck check(c.options.Strict);
        auto mandatory = MandatoryHeaderRecords(c.revision);
        CheckHeaderLine(c.line, c.revision, check, mandatory, c.options);
        EXPECT_EQ(check.errorText, c.expected) << c.name;
    }
}

TEST(FormatCheck, MandatoryRecordsAndSemicolons) {
    std::vector<std::string> header;
    // Made from the list of mandatory records itself, so it stays complete when that list changes.
    // The positions 14, 16 and 23 below depend on the list's order, though, and must go on meeting
    // H12, H14 and H201.
    for (const auto& [id, met] : MandatoryHeaderRecords(1)) header.push_back(Header(id, ";"));
    // The records with value fields need well-formed values.
    header[14] = Put(Header("H12;"), 57, " 6378137.000 298.2572236");
    header[16] = Put(Header("H14;"), 33, "   1.000   2.000   3.000 0.000 0.000 0.000 0.000");
    header[23] = Put(Header("H201;"), 33, "    1.00000000");
    const format_check_options lax = AllAttributes();
    // With every record found, one empty entry is left of the report. The same header under
    // revision 2 lacks H023, and that alone is named.
    EXPECT_EQ(Check(1, Concat(header, S10), lax), (std::vector<std::string>{""}));
    EXPECT_EQ(Check(2, Concat(header, S21), lax), (std::vector<std::string>{"\nThe following mandatory records were not found:\nH023", ""}));

    // A mandatory record after the first data record is not found; no header at all is said so.
    std::vector<std::string> late = {Header("H00", ";"), S21, Header("H01", ";")};
    // H00 stands before the data and counts as found. H01 comes after it and is missing from the
    // header, so the list begins with H01.
    auto lines = Check(2, late, lax);
    ASSERT_FALSE(lines.empty());
    // The entry has several lines, and the text after its last line break is the list of names.
    EXPECT_EQ(lines[0].substr(lines[0].rfind('\n') + 1), "H01, H02, H021, H022, H023, H03, H04, H05, H06, H07, H08, "
                                                          "H09, H10, H11, H12, H13, H14, H15, H16, H17, H18, H19, "
                                                          "H20, H201");
    EXPECT_EQ(Check(2, {S21}, lax), (std::vector<std::string>{"No header in file"}));
    EXPECT_TRUE(Check(2, header, lax).empty());  // no data record: no report

    format_check_options semicolon = lax;
    semicolon.Semicolon = true;
    // H00 and H30 both lack the semicolon, but H00 alone is reported, while header[14] has one. No
    // data record follows, so the missing mandatory records are not listed.
    const auto noSemi = Check(2, {Header("H00"), header[14], Header("H30")}, semicolon, true, false);
    EXPECT_EQ(noSemi, (std::vector<std::string>{"FORMAT VIOLATION: line 1 no semi-colon\n" + Header("H00")}));
}

TEST(FormatCheck, FileLevelRules) {
    const format_check_options lax = AllAttributes();
    // Header checked, data not: checking ends at the first data record.
    const auto headerOnly = Check(2, {Header("H26x"), S21, Header("H26x")}, lax, true, false);
    // Three entries leave no place for a second violation: the last H26x comes after a data record
    // and is not looked at.
    ASSERT_EQ(headerOnly.size(), 3u);
    EXPECT_EQ(headerOnly[0], "FORMAT VIOLATION: line 1 col [4,4]\n" + Header("H26x"));
    EXPECT_EQ(headerOnly[2], "");
    // Header lines are read but not checked when only data records are.
    EXPECT_TRUE(Check(2, {Header("H26x"), "H short"}, lax, false, true).empty());
    // An empty line is reported by length only; a long line is checked in pieces of 87.
    EXPECT_EQ(Check(2, {""}, lax, false, true),
              (std::vector<std::string>{"FORMAT VIOLATION: line 1 has 0 characters", ""}));
    // The record is 80 + 20 + 1 = 101 characters long and is taken as 87 and 14. Each piece counts
    // as a line of its own in the numbering, so whatever follows a long line has a higher number
    // than in the file.
    const auto pieces = Check(2, {S21 + std::string(20, ' ') + "X"}, lax, false, true);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], "FORMAT VIOLATION: line 1 has 87 characters");
    EXPECT_EQ(pieces[2], "FORMAT VIOLATION: line 2 has 14 characters");
    // Line number format: reported once, at the first failing record.
    format_check_options lineFormat = lax;
    lineFormat.LineNumberFormat = true;
    const std::string intLine = Put(S21, 2, "       100");
    // Both records have the same fault. The two entries hold the general remark and the first
    // record; the second record is not reported again.
    const auto once = Check(2, {intLine, intLine}, lineFormat, false, true);
    ASSERT_EQ(once.size(), 2u);
    EXPECT_EQ(once[0], "Line number format is not f10.2");
    EXPECT_EQ(once[1], "FORMAT VIOLATION: line 1 col [2,11]\n" + intLine);
    // 1000 counted exceptions end the file, with nothing after the suspension line.
    std::vector<std::string> bad(1200, Put(S21, 24, "0"));
    const auto suspended = Check(2, bad, lax, false, true);
    // 1000 violations and the line that ends the check. Index 999 is the thousandth violation, and
    // the remaining 200 records leave no trace.
    ASSERT_EQ(suspended.size(), 1001u);
    EXPECT_EQ(suspended.back(), "\nFormat checking suspended after 1000 exceptions found");
    EXPECT_EQ(suspended[999].substr(0, 33), "FORMAT VIOLATION: line 1000 col [");
}

// Lines of another format, random bytes above all, are shown in the report as readable text, no
// longer than a record, and only so many of them.
TEST(FormatCheck, RefusedLinesAreShownEscapedCutAndCounted) {
    const format_check_options lax = AllAttributes();
    // The seven characters are S, three bytes that cannot be shown, a backslash, o and k. The
    // length counts the bytes as read, not the longer escaped text, and the backslash is not
    // doubled.
    EXPECT_EQ(Check(2, {std::string("S\xe9\x01\x7f\\ok")}, lax, false, true),
              (std::vector<std::string>{"FORMAT VIOLATION: line 1 has 7 characters", "S\\xE9\\x01\\x7F\\ok"}));
    // The byte replaces the first character of the easting, so the whole field is reported, and
    // the escape stands in its place with the record unchanged on both sides.
    EXPECT_EQ(Check(2, {Put(S21, 47, "\xff")}, lax, false, true),
              (std::vector<std::string>{"FORMAT VIOLATION: line 1 col [47,55]\n" + S21.substr(0, 46) + "\\xFF" + S21.substr(47)}));
    // A line longer than a record is shown up to the record's length.
    const std::string longer = X21 + "1234567";
    EXPECT_EQ(Check(2, {longer}, lax, false, true),
              (std::vector<std::string>{"FORMAT VIOLATION: line 1 has 87 characters", X21}));
    // At most 300 per file; the rest are counted at its end.
    std::vector<std::string> broken(350, "X short");
    broken.push_back(X21);
    // Each short line takes two entries, so 300 shown lines make 600, and the closing count of 350
    // - 300 = 50 is entry 601. The three hundredth violation is at index 2 * 299 = 598.
    const auto shown = Check(2, broken, lax, false, true);
    ASSERT_EQ(shown.size(), 601u);
    EXPECT_EQ(shown[598], "FORMAT VIOLATION: line 300 has 7 characters");
    EXPECT_EQ(shown.back(), "FORMAT VIOLATION: 50 more lines of a wrong length not shown");
}

TEST(FormatCheck, OpenFailureLeavesListUnchanged) {
    // The entry put in beforehand shows that a failed open neither clears the list nor adds to it;
    // the reason comes through the separate error text.
    std::vector<std::string> lines{"kept"};
    std::string error;
    EXPECT_FALSE(CheckSPSFormat(1, "/nonexistent/x.sps", true, true, {}, lines, &error));
    EXPECT_EQ(error, "Canot open /nonexistent/x.sps");
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
    EXPECT_FALSE(CheckSPSFormat(2, "/nonexistent/x.sps", true, true, {}, lines, &error));
    EXPECT_EQ(error, "Cannot open /nonexistent/x.sps");
}

// A large data file is checked in pieces on several threads; every report line must come out as
// the single pass gives it, whatever falls inside a piece or on its edge.
TEST(FormatCheck, DataFileInPiecesReadsAsOnePass) {
    const std::string bad = Put(X21, 18, "    1x0.00");  // a broken source line number
    // With 110 characters it is read as 87 and 23 and counts as two lines. A piece that starts
    // after it must allow for that to give the right line numbers.
    const std::string longLine = X21 + X21.substr(0, 30);
    const std::string R21 = "R" + S21.substr(1);
    // A line number not in f10.2 is said once per file, the first time; a later piece sees its own
    // first one as the first.
    const std::string badLine = Put(S21, 2, "     100.0");
    const std::string badEasting = Put(S21, 47, " 50000x.0");
    struct file_case {
        const char* name;
        std::function<std::string(int)> line;  // the i-th line, with its end
        int lines;
        // 48 lines of header: with 64 pieces of the file the second starts at the first record.
        int headers;
        const char* file = "f.x01";
    };
    // Each row stresses another thing that a piece cannot know by itself: the line number it
    // starts at, whether the header has ended, whether the remark on line numbers was made, and
    // how many exceptions came before. In the row on the limit every second of 5000 records is
    // bad, 2500 in all, so checking has to stop at 1000 somewhere inside a piece.
    const file_case cases[] = {
        {"clean with a header", [&](int) { return X21 + "\r\n"; }, 3000, 1},
        {"a header longer than a piece, the first records cut and broken",
         [&](int i) { return (i == 1 ? X21.substr(0, 79) : i == 2 ? bad : X21) + "\r\n"; }, 3000, 48},
        {"violations, short and long lines, CR and LF ends",
         [&](int i) {
             // The divisors are primes whose smallest product, 97 * 131 = 12707, is above 4000, so
             // no two faults claim the same line. A lone CR or LF must end a line just as the pair
             // does.
             if (i % 97 == 0) return bad + "\n";
             if (i % 131 == 0) return X21.substr(0, 60) + "\r";
             if (i % 173 == 0) return longLine + "\r\n";
             if (i % 211 == 0) return std::string("\r\n");
             return X21 + "\r\n";
         },
         4000, 1},
        {"no header, other records inside",
         [&](int i) {
             // A header record among the data, far from the start, and source records in a file of
             // relations: a piece that begins near one must treat it as the single pass does.
             if (i == 1700) return Header("H26", "a late header") + "\r\n";
             if (i % 601 == 0) return S21 + "\r\n";
             return (i % 7 == 0 ? bad : X21) + "\r\n";
         },
         4000, 0},
        {"stops after the exception limit", [&](int i) { return (i % 2 ? bad : X21) + "\r\n"; }, 5000, 1},
        {"source records, line numbers not in f10.2 from the middle on",
         [&](int i) { return (i > 1500 && i % 89 == 0 ? badLine : i % 53 == 0 ? badEasting : S21) + "\r\n"; }, 4000,
         1, "f.s01"},
        {"receiver records, the first line number not in f10.2, short lines and sources inside",
         [&](int i) {
             if (i == 3 || i % 409 == 0) return "R" + badLine.substr(1) + "\r\n";
             if (i % 307 == 0) return R21.substr(0, 70) + "\r\n";
             if (i % 601 == 0) return S21 + "\r\n";
             return R21 + "\r\n";
         },
         4000, 1, "f.r01"},
    };
    format_check_options options = AllAttributes();
    options.LineNumberFormat = true;
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        std::string bytes;
        for (int h = 0; h < c.headers; ++h)
            bytes += Header(h == 0 ? "H00" : "H26", h == 0 ? "SPS format version num.     SPS 2.1;" : " comment") + "\r\n";
        for (int i = 1; i <= c.lines; ++i) bytes += c.line(i);
        TestSupport::WriteFileBytes(dir.File(c.file), bytes);
        const auto run = [&](std::int64_t pieceBytes, unsigned threads) {
            std::vector<std::string> lines;
            EXPECT_TRUE(CheckSPSFormatInPieces(2, dir.File(c.file), true, true, options, lines, nullptr, pieceBytes,
                                               threads));
            return lines;
        };
        // A piece size of 2^40 bytes is far larger than the file, so one thread reads it in one
        // go. That report is what the others are compared with.
        const std::vector<std::string> whole = run(std::int64_t{1} << 40, 1);
        // A report of one entry would say little: the comparisons need violations or missing
        // records to agree on.
        ASSERT_GT(whole.size(), 1u);
        // The usual line has 82 bytes, and neither 997 nor 16384 is a multiple of that, so the
        // cuts fall at changing places within lines. With 7 and 64 threads, the pieces may finish
        // in any order.
        for (const std::int64_t pieceBytes : {std::int64_t{997}, std::int64_t{16384}})
            for (const unsigned threads : {7u, 64u})
                EXPECT_EQ(run(pieceBytes, threads), whole) << pieceBytes << " bytes, " << threads << " threads";
    }
}
