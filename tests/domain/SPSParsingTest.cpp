/*
 * Checks how SPS point and relation records turn into numbers, texts and times, and how the field
 * readers under them treat odd input. The first tests build fixed-column records, set up a
 * TFileData and compare the parsed structs with tables of expected values. The later ones run
 * ToReal, ToInteger and the column-based readers over tables, seeded random text and runs of byte
 * combinations, and compare them with plain reference readers defined here or with one another.
 * Cases share little state: the parsing tests make a fresh TFileData for each case or
 * configuration, and UpdateColumns() runs after its inputs are set and before relation records are
 * parsed.
 */
#include "domain/SPSFileData.h"
#include "domain/SPSFields.h"
#include "SPSTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <string>

namespace {

using Domain::SPS::point_struct;
using Domain::SPS::relation_struct;
using Domain::SPS::TFileData;
using SPSTest::Record;

// Each pair is a 1-based column and the text that starts there. The two base records differ in
// layout, not just in values: the point number starts at column 18 here and at 12 in rev2Receiver,
// and the index sits at column 26 here but in columns 23 and 24 there.
const std::string rev1Source =
    Record({{1, "S"}, {2, "LINE_001"}, {18, "    7011"}, {26, "1"}, {27, "V1"}, {29, " -50"}, {33, " 2.5"},
            {37, "  12"}, {41, " 8"}, {43, "12.5"}, {47, " 688081.8"}, {56, " 3838302.1"}, {66, "  46.0"},
            {72, "175"}, {75, "120413"}});
const std::string rev2Receiver = Record({{1, "R"}, {2, "    1234.5"}, {12, "    5678.0"}, {25, "G1"}, {27, "  -3"},
                                         {31, " 1.5"}, {41, "  30.5"}, {47, " 454773.4"}, {56, " 3008241.9"},
                                         {66, "  -0.2"}, {72, "177"}, {75, "042821"}});

// Overwrites text.size() characters from a 1-based column and returns the changed copy, so the
// base records stay as they are and calls can be nested. Text that runs past the end lengthens the
// record: nine characters of seconds put at column 79 reach column 87. A column more than one past
// the end makes replace() throw.
std::string With(std::string record, int column, const std::string& text) {
    record.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return record;
}

TEST(SPSParsing, PointRecordsOfBothRevisions) {
    // Days count from 1, so day 100 begins after 99 full days. In the same way, day 175 in the
    // table contributes 174 * 86400 seconds.
    const double day100 = 99 * 86400.0;
    const struct {
        const char* what;
        int revision;
        bool twoDigit, hundredths, micro;
        std::string record;
        // Rejected rows still list values for the other columns, because the fields are expected
        // to be filled in even when the parse returns false. Hour 24 on day 100, for instance,
        // gives false together with a time of year of day100 + 86400 and a time of day of 0.
        bool ok;
        double pointNumber;
        // A single index character counts on from the digits: Z is 35 and a is 36, so case
        // matters. A blank gives 1 for revision 1 and 0 for revision 2. With twoDigit set, columns
        // 23 and 24 are read together, so "12" is twelve.
        int pointIndex;
        // Empty for revision 1; for revision 2 it is the two index columns as written, blanks
        // included, so Z in column 24 gives " Z".
        const char* indexText;
        const char* code;
        double easting, depth, waterDepth;
        int day;
        double seconds;
        const char* timeText;
        // timeOfYear is in seconds and keeps fractions, while timeOfDay is a fraction of a day
        // built from whole seconds. At 23:59:59.9 on day 100 the first is day100 + 86399.9 and the
        // second 86399 / 86400.
        double timeOfYear, timeOfDay;
    } cases[] = {
        {"1.0 source", 1, false, false, false, rev1Source, true, 7011, 1, "", "V1", 688081.8, 2.5, 12.5, 175, 13,
         "12:04:13", 174 * 86400.0 + 43453, 43453 / 86400.0},
        {"1.0 blank index raised to 1, no time", 1, false, false, false,
         With(With(rev1Source, 26, " "), 72, "         "), true, 7011, 1, "", "V1", 688081.8, 2.5, 12.5, 0, 0,
         "00:00:00", 0, 0},
        {"1.0 index character a", 1, false, false, false, With(rev1Source, 26, "a"), true, 7011, 36, "", "V1",
         688081.8, 2.5, 12.5, 175, 13, "12:04:13", 174 * 86400.0 + 43453, 43453 / 86400.0},
        {"2.1 blank index gives 0", 2, false, false, false, rev2Receiver, true, 5678, 0, "  ", "G1", 454773.4, 1.5,
         30.5, 177, 21, "04:28:21", 176 * 86400.0 + 16101, 16101 / 86400.0},
        {"2.1 index character Z", 2, false, false, false, With(rev2Receiver, 24, "Z"), true, 5678, 35, " Z", "G1",
         454773.4, 1.5, 30.5, 177, 21, "04:28:21", 176 * 86400.0 + 16101, 16101 / 86400.0},
        {"2.1 two-digit index", 2, true, false, false, With(rev2Receiver, 23, "12"), true, 5678, 12, "12", "G1",
         454773.4, 1.5, 30.5, 177, 21, "04:28:21", 176 * 86400.0 + 16101, 16101 / 86400.0},
        {"microsecond seconds", 2, false, false, true, With(With(rev2Receiver, 72, "1000102"), 79, "05.123456"), true,
         5678, 0, "  ", "G1", 454773.4, 1.5, 30.5, 100, 5.123456, "01:02:05.123456", day100 + 3725.123456,
         3725 / 86400.0},
        {"59.9 seconds are 59 whole seconds", 2, false, false, true,
         With(With(rev2Receiver, 72, "1002359"), 79, "59.900000"), true, 5678, 0, "  ", "G1", 454773.4, 1.5, 30.5,
         100, 59.9, "23:59:59.900000", day100 + 86399.9, 86399 / 86400.0},
        {"seconds with a huge exponent rejected", 2, false, false, true,
         With(With(rev2Receiver, 72, "1000102"), 79, "9.9e+0300"), false, 5678, 0, "  ", "G1", 454773.4, 1.5, 30.5,
         100, 9.9e300, "01:02:990000000", 9.9e300, 0},
        {"hour 24 rejected", 2, false, false, false, With(rev2Receiver, 72, "100240000"), false, 5678, 0, "  ", "G1",
         454773.4, 1.5, 30.5, 100, 0, "24:00:00", day100 + 86400, 0},
        {"minute 60 rejected", 2, false, false, false, With(rev2Receiver, 72, "100016000"), false, 5678, 0, "  ",
         "G1", 454773.4, 1.5, 30.5, 100, 0, "01:60:00", day100 + 7200, 0},
        {"hundredths coordinates", 2, false, true, false, With(rev2Receiver, 47, "123456789"), true, 5678, 0, "  ",
         "G1", 1234567.89, 1.5, 30.5, 177, 21, "04:28:21", 176 * 86400.0 + 16101, 16101 / 86400.0},
        {"short record", 1, false, false, false, rev1Source.substr(0, 46), true, 7011, 1, "", "V1", 0, 2.5, 12.5, 0, 0,
         "00:00:00", 0, 0},
        {"midnight on day 100 keeps its day", 2, false, false, false, With(rev2Receiver, 72, "100000000"), true, 5678,
         0, "  ", "G1", 454773.4, 1.5, 30.5, 100, 0, "00:00:00", day100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFileData file;
        file.revision = c.revision;
        file.parms.twoDigitPointIndex = c.twoDigit;
        file.hundredthsCoords = c.hundredths;
        point_struct point;
        // Starts at a value no row expects, so a parse that leaves it untouched fails the
        // comparison below, on rejected records too.
        double timeOfDay = -1;
        // A non-fatal check, so a row with an unexpected result still has its fields compared and
        // reported.
        EXPECT_EQ(file.ParsePointRecord(point, c.record, timeOfDay, c.micro), c.ok);
        EXPECT_EQ(point.recordType, c.record[0]);
        EXPECT_DOUBLE_EQ(point.pointNumber, c.pointNumber);
        EXPECT_EQ(point.pointIndex, c.pointIndex);
        EXPECT_EQ(point.indexText.view(), c.indexText);
        EXPECT_EQ(point.pointCode.view(), c.code);
        EXPECT_DOUBLE_EQ(point.easting, c.easting);
        // This one is fatal because the next lines index the attributes; with fewer elements they
        // would read out of bounds.
        ASSERT_EQ(point.attributes.size(), 6u);
        EXPECT_DOUBLE_EQ(point.attributes[1], c.depth);
        EXPECT_DOUBLE_EQ(point.attributes[4], c.waterDepth);
        EXPECT_EQ(point.dayOfYear, c.day);
        EXPECT_NEAR(point.seconds, c.seconds, 1e-9);
        EXPECT_EQ(point.timeText().view(), c.timeText);
        EXPECT_NEAR(point.timeOfYear(), c.timeOfYear, 1e-6);
        EXPECT_DOUBLE_EQ(timeOfDay, c.timeOfDay);
        EXPECT_EQ(point.hasTime, c.day != 0 || c.seconds != 0 || c.timeOfYear != 0);
    }
}

TEST(SPSParsing, StoredAttributesAndExtents) {
    TFileData file;
    file.revision = 1;
    file.sourceDepthFactor = 2.0;
    file.depthTideFactor = 0.5;
    point_struct point;
    double timeOfDay = 0;
    ASSERT_TRUE(file.ParsePointRecord(point, rev1Source, timeOfDay, false));
    // Two factors are at work on the raw fields. The depth 2.5 is multiplied by sourceDepthFactor
    // 2.0 to give 5.0, while 12.5 and 46.0 are multiplied by depthTideFactor 0.5 to give 6.25 and
    // 23.0. The values -50, 12 and 8 come through unscaled.
    const double expected[] = {-50, 5.0, 12, 8, 6.25, 23.0};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(point.attributes[static_cast<std::size_t>(i)], expected[i]) << i;
    EXPECT_DOUBLE_EQ(point.northing, 3838302.1);
    // Parsing a point also widens the extents held in the file. After a single record, its own
    // easting and northing are the limits, so the minimum and maximum checked here equal that
    // point's coordinates.
    EXPECT_DOUBLE_EQ(file.minEasting, 688081.8);
    EXPECT_DOUBLE_EQ(file.maxNorthing, 3838302.1);
}

TEST(SPSParsing, RelationRecordsOfBothRevisions) {
    const std::string rev1 =
        Record({{1, "X"}, {2, "TAPE01"}, {8, " 231"}, {12, "1"}, {13, "V"}, {14, "1001"}, {30, "  7011.5"}, {38, "1"},
                {39, "   1"}, {43, " 282"}, {47, "1"}, {48, "2002"}, {64, "     561"}, {72, "     842"}, {80, "B"}});
    const std::string rev2 = "X  1001   8287311  19248.00  27516.001    1  4351  27023.00  18875.00  19743.001";
    // With two-digit indexes the numbers move one column left to make room. From column 28, "
    // 27516.00" now ends at 36 and "12" fills 37 and 38; from column 70, "07" fills 79 and 80. The
    // 0 left over in column 69 could only add a decimal zero to 18875.00, so that value holds
    // either way.
    const std::string twoDigit = With(With(With(rev2, 28, " 27516.0012"), 60, " 18875.00"), 70, " 19743.0007");
    // Expected indexes follow the same scale as in point records: B in column 80 of the 1.0 record
    // is 11. In the 2.1 record the run "8287311" splits by column into field record 82873,
    // increment 1 and instrument code 1.
    const struct {
        const char* what;
        int revision;
        bool twoDigit;
        std::string record;
        const char* tape;
        int fieldRecord, increment;
        char instrument;
        double srcPoint;
        int srcIndex, fromChannel, toChannel, channelIncrement;
        const char* rcvName;
        double rcvLine, fromReceiver, toReceiver;
        int rcvIndex;
    } cases[] = {
        {"1.0", 1, false, rev1, "TAPE01", 231, 1, 'V', 7011.5, 1, 1, 282, 1,
         "2002            ", 2002, 561, 842, 11},
        {"2.1", 2, false, rev2, "  1001", 82873, 1, '1', 27516, 1, 1, 435, 1, "  27023.00",
         27023, 18875, 19743, 1},
        {"2.1 two-digit indexes", 2, true, twoDigit, "  1001", 82873, 1, '1', 27516, 12, 1, 435,
         1, "  27023.00", 27023, 18875, 19743, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFileData file;
        file.recType = 'X';
        file.revision = c.revision;
        file.parms.twoDigitPointIndex = c.twoDigit;
        file.parms.slineCol = 2;
        file.parms.slineLen = 4;
        file.parms.rlineCol = 2;
        file.parms.rlineLen = 4;
        // The effective columns depend on the record type, the revision and the parms, so this has
        // to follow all the assignments above and come before the parse.
        file.UpdateColumns();
        relation_struct r;
        file.ParseRelationRecord(r, c.record);
        EXPECT_EQ(r.tapeNumber.view(), c.tape);
        EXPECT_EQ(r.fieldRecord, c.fieldRecord);
        EXPECT_EQ(r.recordIncrement, c.increment);
        EXPECT_EQ(r.instrumentCode, c.instrument);
        EXPECT_DOUBLE_EQ(r.srcPointNumber, c.srcPoint);
        EXPECT_EQ(r.srcPointIndex, c.srcIndex);
        EXPECT_EQ(r.fromChannel, c.fromChannel);
        EXPECT_EQ(r.toChannel, c.toChannel);
        EXPECT_EQ(r.channelIncrement, c.channelIncrement);
        EXPECT_EQ(r.rcvLineName.view(), c.rcvName);
        EXPECT_DOUBLE_EQ(r.rcvLineNumber, c.rcvLine);
        EXPECT_DOUBLE_EQ(r.fromReceiver, c.fromReceiver);
        EXPECT_DOUBLE_EQ(r.toReceiver, c.toReceiver);
        EXPECT_EQ(r.rcvIndex, c.rcvIndex);
    }
}

TEST(SPSParsing, EffectiveColumns) {
    // Settings shared by all rows are deliberately awkward, so that the limits show. Source line
    // column 30 with length 8 becomes 18 with length 1, a zero sequence column and length become 2
    // and 2 for a source, and an auxiliary line length of 1 is raised to 2. The receiver line
    // column 3 is one past column 2, which moves the relation's receiver column from 48 to 49 for
    // 1.0 and from 50 to 51 for 2.1 with override.
    const struct {
        const char* what;
        int kind, category;
        char recType;
        int revision;
        bool override;
        int lineCol, lineLen, seqCol, seqLen, xSrcCol, xRcvCol;
    } cases[] = {
        {"source, clamped to column 18 for 1", 0, 0, 'S', 1, false, 18, 1, 2, 2, 0, 0},
        {"receiver", 0, 1, 'R', 1, false, 3, 4, 0, 0, 0, 0},
        {"2.1 takes its fixed columns", 0, 0, 'S', 2, false, 2, 10, 2, 2, 18, 50},
        {"2.1 with override", 0, 0, 'S', 2, true, 18, 1, 2, 2, 0, 0},
        {"kind 1", 1, 0, 'S', 1, false, 5, 6, 1, 1, 0, 0},
        {"auxiliary", 0, 3, 'S', 1, false, 7, 2, 2, 2, 0, 0},
        {"relation 1.0", 0, 2, 'X', 1, false, 1, 1, 1, 1, 29, 49},
        {"relation 2.1 override", 0, 2, 'X', 2, true, 1, 1, 1, 1, 29, 51},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFileData file;
        file.kind = c.kind;
        file.fileCategory = c.category;
        file.recType = c.recType;
        file.revision = c.revision;
        file.parms.overrideV2Cols = c.override;
        file.parms.slineCol = 30;
        file.parms.slineLen = 8;
        file.parms.rlineCol = 3;
        file.parms.rlineLen = 4;
        file.parms.seqCol = 0;
        file.parms.seqLen = 0;
        file.parms.kind1LineCol = 5;
        file.parms.kind1LineLen = 6;
        file.parms.alineCol = 7;
        file.parms.alineLen = 1;
        // The parsed columns are derived once from the settings, so a change to any field above
        // has no effect on the values checked below until this is called.
        file.UpdateColumns();
        EXPECT_EQ(file.lineNumCol, c.lineCol);
        EXPECT_EQ(file.lineNumLen, c.lineLen);
        EXPECT_EQ(file.seqNumCol, c.seqCol);
        EXPECT_EQ(file.seqNumLen, c.seqLen);
        EXPECT_EQ(file.xSrcLineCol, c.xSrcCol);
        EXPECT_EQ(file.xRcvLineCol, c.xRcvCol);
    }
}

TEST(SPSParsing, FixedPointFieldsReadExactly) {
    // The quick path for fixed-point fields must give the correctly rounded value of the full
    // conversion, for every width and number of decimals that SPS fields use and a few beyond.
    std::uint64_t state = 12345;
    // A linear congruential generator that relies on unsigned wrap-around at 64 bits. Callers
    // shift the result right before use, because the low bits of such a generator repeat after
    // very short periods.
    auto next = [&state] { return state = state * 6364136223846793005ULL + 1442695040888963407ULL; };
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + static_cast<int>(next() >> 60);  // 1 to 16
        std::string text;
        for (int d = 0; d < digits; ++d)
            text += static_cast<char>('0' + (next() >> 33) % 10);
        // The extra 1 lets the point land after the last digit as well as before the first, so
        // forms like "12." and ".12" both occur.
        const std::size_t point = (next() >> 40) % (text.size() + 1);
        text.insert(point, ".");
        if (next() >> 63)
            text.insert(0, "-");
        double expected = 0;
        const char* begin = text.c_str() + (text[0] == '-');
        std::from_chars(begin, text.c_str() + text.size(), expected);
        if (text[0] == '-')
            expected = -expected;
        if (text == "." || text == "-.")
            expected = 0;
        // Compares with plain equality rather than a tolerance of a few units in the last place,
        // so one wrong rounding fails. Equality does treat -0 and 0 as the same; ExpectSameReal
        // below is the stricter check.
        ASSERT_EQ(Domain::SPS::Fields::ToReal(text), expected) << text;
    }
    // Both texts have more digits than the random ones above. The first has 24 zeros after the
    // point and then 123, that is 123e-27; the second has 20 digits, more than a double can hold
    // exactly, so it must round as the compiler rounds the literal.
    EXPECT_EQ(Domain::SPS::Fields::ToReal("0.000000000000000000000000123"), 1.23e-25);
    EXPECT_EQ(Domain::SPS::Fields::ToReal("12345678901234567890"), 12345678901234567890.0);
}

// A plain reading of a field, to hold the quick one against: white space, one sign, then what
// std::from_chars takes from a digit (or a point and a digit) on.
std::string_view AfterBlanksAndSign(std::string_view field, bool& negative) {
    std::size_t i = 0;
    while (i < field.size() && std::string_view(" \t\n\v\f\r").find(field[i]) != std::string_view::npos)
        ++i;
    negative = i < field.size() && field[i] == '-';
    if (i < field.size() && (field[i] == '-' || field[i] == '+'))
        ++i;
    return field.substr(i);
}

double ReferenceReal(std::string_view field) {
    bool negative = false;
    const std::string_view rest = AfterBlanksAndSign(field, negative);
    const auto digitAt = [&rest](std::size_t k) { return k < rest.size() && rest[k] >= '0' && rest[k] <= '9'; };
    // std::from_chars would itself accept "inf", "nan" and a further minus sign. Asking for a
    // digit, or a point followed by a digit, turns these into 0 before it is called.
    if (!digitAt(0) && !(!rest.empty() && rest[0] == '.' && digitAt(1)))
        return 0.0;
    double value = 0.0;
    // An out-of-range value gives plain 0 with no sign, so "-1e400" reads as 0.0 and not -0.0. The
    // sign is applied only to a number that was really read, which is why "-0" gives -0.0 but "-"
    // gives 0.0.
    if (std::from_chars(rest.data(), rest.data() + rest.size(), value).ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

// Reads the leading digits as an unsigned magnitude and saturates to 32 bits. The magnitude is
// capped at 2147483648, one more than the largest positive result, so that the lowest negative
// value can be reached: "-2147483649" is capped and then negated to -2147483648, while
// "2147483648" is brought down to 2147483647. Reading stops at a point or exponent, so "1.5e2" is
// 1.
std::int32_t ReferenceInteger(std::string_view field) {
    bool negative = false;
    const std::string_view rest = AfterBlanksAndSign(field, negative);
    std::uint64_t value = 0;
    // An unsigned target makes from_chars refuse a minus sign, so a second sign leaves no digits.
    // On overflow it does not write value, which is why the next step sets the cap from the error
    // code.
    const auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (result.ec == std::errc::result_out_of_range || value > 2147483648ULL)
        value = 2147483648ULL;
    if (result.ptr == rest.data())
        value = 0;
    const std::int64_t signedValue = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(std::min<std::int64_t>(signedValue, 2147483647));
}

std::string_view ReferenceCut(std::string_view record, int column, int width) {
    // The column is tested against 1 before the cast, since 0 or a negative column would wrap to a
    // huge unsigned position. A field that starts inside the record but runs past its end is
    // shortened by substr() rather than dropped.
    if (column < 1 || width <= 0 || static_cast<std::size_t>(column - 1) >= record.size())
        return {};
    return record.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(width));
}

// 32 random bits a call, the same sequence every run.
struct Generator {
    std::uint64_t state;
    std::uint32_t operator()() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Dropping the lower 33 bits leaves the 31 upper bits of the state. Callers take small
        // remainders such as % 2, and the lowest bits of the raw state would merely alternate
        // there.
        return static_cast<std::uint32_t>(state >> 33);
    }
};

// Equal to the last bit, so that -0 and 0 differ.
void ExpectSameReal(double got, double expected, std::string_view field) {
    // A fatal assertion in a helper leaves only the helper, so after a mismatch the calling loop
    // goes on to its next check.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
        << '"' << field << "\" read " << got << ", expected " << expected;
}

TEST(SPSParsing, FieldsReadAsAPlainReadingDoes) {
    using Domain::SPS::Fields::ToInteger;
    using Domain::SPS::Fields::ToReal;
    // Rows worth knowing: "1e400" is 0 as a real, being out of range, but 1 as an integer, since
    // the integer stops at the e. "9007199254740993" is 2^53 + 1 and rounds to the even neighbour
    // ending in 992. The byte \xb9 is written as a separate literal because a following 5 would
    // otherwise be taken into the hex escape.
    const struct {
        const char* field;
        double real;
        std::int32_t integer;
    } table[] = {
        {"", 0.0, 0},
        {"        ", 0.0, 0},
        {"  19248.00", 19248.0, 19248},
        {"   -0.2", -0.2, 0},
        {"  -0", -0.0, 0},
        {"  -0.000", -0.0, 0},
        {"-", 0.0, 0},
        {"  +", 0.0, 0},
        {" -.", 0.0, 0},
        {".", 0.0, 0},
        {".5", 0.5, 0},
        {"-.5", -0.5, 0},
        {"5.", 5.0, 5},
        {"+7", 7.0, 7},
        {"--5", 0.0, 0},
        {"+-5", 0.0, 0},
        {"- 5", 0.0, 0},
        {"\t\v\f\r\n 42", 42.0, 42},
        {"4 2", 4.0, 4},
        {"12,5", 12.0, 12},
        {"1.2.3", 1.2, 1},
        {"5..3", 5.0, 5},
        {"1.5e2", 150.0, 1},
        {"1.5E-2", 0.015, 1},
        {"5e", 5.0, 5},
        {"5e+", 5.0, 5},
        {"5.e3", 5000.0, 5},
        {".e5", 0.0, 0},
        {"e5", 0.0, 0},
        {"1e400", 0.0, 1},
        {"-1e400", 0.0, -1},
        {"1e-400", 0.0, 1},
        {"INF", 0.0, 0},
        {" -inf", 0.0, 0},
        {"NAN", 0.0, 0},
        {"nan(1)", 0.0, 0},
        {"0x1A", 0.0, 0},
        {"123456789012345", 123456789012345.0, 2147483647},
        {"1234567890123456", 1234567890123456.0, 2147483647},
        {"0.000000000000001", 1e-15, 0},
        {"00000000000000000000000001.5", 1.5, 1},
        {"2147483647", 2147483647.0, 2147483647},
        {"2147483648", 2147483648.0, 2147483647},
        {"-2147483648", -2147483648.0, -2147483647 - 1},
        {"-2147483649", -2147483649.0, -2147483647 - 1},
        {"99999999999999999999999", 1e23, 2147483647},
        {"-99999999999999999999999", -1e23, -2147483647 - 1},
        {"000000000000000000000000000007", 7.0, 7},
        {"18446744073709551621", 18446744073709551621.0, 2147483647},
        {"9007199254740993", 9007199254740992.0, 2147483647},
        {"0.1", 0.1, 0},
        {"  688081.8", 688081.8, 688081},
        {"\xb9" "5", 0.0, 0},
        // Whole numbers written with a fraction of zeros, and digit strings near the inline reading's limit.
        {"   5001.00", 5001.0, 5001},
        {"  -5001.00", -5001.0, -5001},
        {"  -0.00", -0.0, 0},
        {"+0.0", 0.0, 0},
        {"0.", 0.0, 0},
        {".000", 0.0, 0},
        {"-.0", -0.0, 0},
        {"000120.000", 120.0, 120},
        {"12.00 ", 12.0, 12},
        {"12.00x", 12.0, 12},
        {"12.000000000000", 12.0, 12},
        {"1.00000000000000", 1.0, 1},
        {"1.000000000000000", 1.0, 1},
        {"999999999999999.", 999999999999999.0, 2147483647},
        {"99999999999999.0", 99999999999999.0, 2147483647},
        {"1001.05", 1001.05, 1001},
        {"1001.50", 1001.5, 1001},
        {"0.01", 0.01, 0},
        {"12.00e1", 120.0, 12},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.field);
        ExpectSameReal(ToReal(c.field), c.real, c.field);
        // The reference readers are held to the same table, so the random comparison further down
        // rests on readings already pinned to fixed values.
        ExpectSameReal(ReferenceReal(c.field), c.real, c.field);
        EXPECT_EQ(ToInteger(c.field), c.integer);
        EXPECT_EQ(ReferenceInteger(c.field), c.integer);
    }

    // Fields of every shape, built from parts and then cut short at random, as a short record cuts
    // its last field.
    Generator next{0x5eed};
    const auto pick = [&next](std::string_view from) { return from[next() % from.size()]; };
    // Appends between 0 and most digits, so a part may be missing altogether and fields without
    // any digit arise too.
    const auto digits = [&](std::string& text, std::uint32_t most) {
        for (std::uint32_t n = next() % (most + 1); n > 0; --n)
            text += static_cast<char>('0' + next() % 10);
    };
    std::string text;
    for (int i = 0; i < 400000; ++i) {
        text.clear();
        // One field in sixteen is a free mix of characters. The others are assembled in the order
        // of a number: blanks, sign, now and then a second sign or a blank, leading zeros, digits,
        // point, decimals, exponent and trailing characters.
        const std::uint32_t shape = next() % 16;
        if (shape == 0) {
            // Anything from the characters that matter.
            for (std::uint32_t n = next() % 14; n > 0; --n)
                text += pick(" \t\v+-.eE0123456789INFAna,x\x80");
        } else {
            for (std::uint32_t n = next() % 6; n > 0; --n)
                text += next() % 8 ? ' ' : pick("\t\n\v\f\r");
            if (next() % 3 == 0)
                text += pick("+-");
            if (next() % 16 == 0)
                text += pick("+- ");
            if (next() % 8 == 0)
                text.append(next() % 20, '0');
            // Mostly up to 8 digits, like real fields, but one time in four up to 22, which can
            // exceed both what a double holds exactly and what 64 bits can count.
            digits(text, next() % 4 ? 8 : 22);
            if (next() % 2)
                text += '.';
            digits(text, next() % 4 ? 7 : 22);
            if (next() % 8 == 0) {
                text += pick("eE");
                if (next() % 2)
                    text += pick("+-");
                digits(text, 4);
            }
            if (next() % 6 == 0)
                for (std::uint32_t n = next() % 4; n > 0; --n)
                    text += pick(" .,+-eExI\t");
        }
        // One field in four is cut to between 0 and 29 characters. The view then ends while the
        // string behind it continues, so a reader that looked past the view's length would pick up
        // extra digits and fail.
        const std::string_view field = std::string_view(text).substr(0, next() % 4 ? text.size() : next() % 30);
        ExpectSameReal(ToReal(field), ReferenceReal(field), field);
        ASSERT_EQ(ToInteger(field), ReferenceInteger(field)) << '"' << field << '"';
    }
}

TEST(SPSParsing, QuickFieldReadingMatchesTheFullOne) {
    // The inline reading against the full one in SPSFields.cpp, on the shapes the inline one takes
    // apart (whole numbers with a fraction of zeros, fractions, signs, blanks about them) and digit
    // strings of every length up to where the inline one hands over.
    using Domain::SPS::Fields::CheckedReal;
    using Domain::SPS::Fields::ToReal;
    using Domain::SPS::Fields::Detail::ReadReal;
    Generator next{0xf1e1d};
    std::string text;
    for (int i = 0; i < 300000; ++i) {
        text.assign(next() % 5, ' ');
        if (next() % 3 == 0)
            text += "+-"[next() % 2];
        const std::uint32_t whole = next() % 17;
        for (std::uint32_t n = 0; n < whole; ++n)
            text += static_cast<char>('0' + (n == 0 && next() % 2 ? 1 + next() % 9 : next() % 10));
        if (next() % 4)
            text += '.';
        // Whole digits number 0 to 16, so the divisor is at least 2 and the two parts together
        // have at most 17 digits. When no point was added, the decimals simply lengthen the whole
        // number.
        const std::uint32_t decimals = next() % (18 - whole);
        const bool zeros = next() % 2;
        for (std::uint32_t n = 0; n < decimals; ++n)
            text += static_cast<char>('0' + (zeros ? 0 : next() % 10));
        text.append(next() % 3 ? 0 : next() % 3, ' ');
        ExpectSameReal(ToReal(text), ReadReal(text), text);
        ExpectSameReal(ToReal(text), ReferenceReal(text), text);
        bool checked = true;
        // The leading X puts the field at column 2, and its width makes it end exactly with the
        // record, so CheckedReal reads the same text as the direct calls.
        const std::string record = "X" + text;
        ExpectSameReal(CheckedReal(record, 2, static_cast<int>(text.size()), checked), ReadReal(text), text);
    }
}

TEST(SPSParsing, FieldsCutFromRecordsOfAnyLength) {
    using namespace Domain::SPS::Fields;
    Generator next{77};
    std::string record;
    for (int i = 0; i < 100000; ++i) {
        record.clear();
        for (std::uint32_t n = next() % 90; n > 0; --n)
            record += " -.0123456789e"[next() % 14];
        // Columns run from -2 to 91 and widths from -2 to 17 against records of 0 to 89
        // characters. That covers fields before the record, past it, across its end, and of zero
        // or negative width.
        const int column = static_cast<int>(next() % 94) - 2;
        const int width = static_cast<int>(next() % 20) - 2;
        const std::string_view cut = ReferenceCut(record, column, width);
        ASSERT_EQ(Cut(record, column, width), cut) << record << " @" << column << "+" << width;
        ExpectSameReal(Real(record, column, width), ReferenceReal(cut), record);
        ASSERT_EQ(Integer(record, column, width), ReferenceInteger(cut)) << record;
        // For a column below 1 this wraps to a huge value, which does no harm because the next
        // line tests the column first. Outside the record At() is expected to give a blank.
        const std::size_t at = static_cast<std::size_t>(column - 1);
        ASSERT_EQ(At(record, column), column >= 1 && at < record.size() ? record[at] : ' ');
    }
}

TEST(SPSParsing, NarrowFieldsReadAsTheScanReadsThem) {
    // Fields of one and two columns take a reading of their own; every pair of bytes, inside the
    // record and cut by its end, must read as the scan of the cut field does.
    using namespace Domain::SPS::Fields;
    std::string record = "X  ";
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            record[1] = static_cast<char>(first);
            record[2] = static_cast<char>(second);
            // With length 2, column 3 lies beyond the record and a two-column field at column 2
            // keeps a single byte. With length 3 both bytes are present, and only the two-column
            // field at column 3 is cut.
            for (const std::size_t length : {3, 2}) {
                const std::string_view cut(record.data(), length);
                for (const int width : {1, 2}) {
                    for (const int column : {2, 3}) {
                        const std::string_view field = Cut(cut, column, width);
                        ExpectSameReal(Real(cut, column, width), ToReal(field), field);
                        ASSERT_EQ(Integer(cut, column, width), ToInteger(field))
                            << first << " " << second << " @" << column << "+" << width << " of " << length;
                    }
                }
            }
        }
    }
}

TEST(SPSParsing, ThreeColumnFieldsReadAsTheScanReadsThem) {
    // A field of three digits, the day of a point record, is combined without the scan; any other
    // three bytes, and a field the record's end cuts, must read as the scan of the cut field does.
    using namespace Domain::SPS::Fields;
    // The explicit length keeps the NUL byte, where a view made from the literal alone would stop.
    // The characters / and : are the neighbours of 0 and 9 in ASCII, so a digit test that is off
    // by one at either end shows up.
    const std::string_view bytes(" \t+-./059:e\0\x80\xff", 14);
    std::string record = "X   ";
    for (const char a : bytes)
        for (const char b : bytes)
            for (const char c : bytes) {
                record[1] = a;
                record[2] = b;
                record[3] = c;
                for (const std::size_t length : {4, 3, 2}) {
                    const std::string_view cut(record.data(), length);
                    // Column 1 starts on the X, so the field begins with a non-digit whatever
                    // follows. Column 2 covers the three varied bytes, whole at length 4 and cut
                    // at lengths 3 and 2.
                    for (const int column : {1, 2}) {
                        const std::string_view field = Cut(cut, column, 3);
                        ASSERT_EQ(Integer(cut, column, 3), ToInteger(field))
                            << int{a} << " " << int{b} << " " << int{c} << " @" << column << " of " << length;
                        ExpectSameReal(Real(cut, column, 3), ToReal(field), field);
                    }
                }
            }
}

TEST(SPSParsing, RelationRecordsReadInARowAsAlone) {
    // A reader's relation records keep the fields that repeat from one record to the next; each
    // record, changed from the one before in a few columns or cut short, must read as it does alone.
    Generator next{0x7e1a};
    for (const int revision : {1, 2}) {
        for (const bool twoDigit : {false, true}) {
            TFileData file;
            file.recType = 'X';
            file.revision = revision;
            file.parms.twoDigitPointIndex = twoDigit;
            file.parms.slineCol = 2;
            file.parms.slineLen = 4;
            file.parms.rlineCol = 2;
            file.parms.rlineLen = 4;
            file.UpdateColumns();
            // Holds what is carried from one record to the next. It is created anew with each
            // file, so kept fields are never reused under another revision or index width.
            TFileData::RelationTexts texts;
            std::string record = "X  1001   8287311  19248.00  27516.001    1  4351  27023.00  18875.00  19743.001";
            for (int i = 0; i < 20000; ++i) {
                std::string changed = record;
                // Positions 1 to 79 leave the X alone and are always in range, as record is
                // replaced only by texts of 80 characters or more. With at most three changes a
                // record, many fields repeat, which is what exercises the kept ones; zero changes
                // repeats the whole record.
                for (std::uint32_t n = next() % 4; n > 0; --n)
                    changed[1 + next() % 79] = " 0123456789.-+eX\t"[next() % 17];
                if (next() % 16 == 0)
                    changed.resize(next() % 90, '7');
                // A short record is read, and the next one changed from the record before it.
                if (changed.size() >= 80)
                    record = changed;
                SCOPED_TRACE(changed);
                relation_struct inRow, alone;
                // Now and then read without the check, which reads some fields another way.
                const bool check = next() % 4 != 0;
                // Both flags start true and stay so when the check is off, since a null pointer is
                // passed then. The comparison below therefore holds in either mode.
                bool numbersInRow = true, numbersAlone = true;
                file.ParseRelationRecord(inRow, changed, check ? &numbersInRow : nullptr, &texts);
                // Without the texts argument nothing is carried over, so this reading serves as
                // the baseline for the one above.
                file.ParseRelationRecord(alone, changed, check ? &numbersAlone : nullptr);
                ASSERT_EQ(numbersInRow, numbersAlone);
                ExpectSameReal(inRow.srcPointNumber, alone.srcPointNumber, changed);
                ExpectSameReal(inRow.rcvLineNumber, alone.rcvLineNumber, changed);
                ExpectSameReal(inRow.fromReceiver, alone.fromReceiver, changed);
                ExpectSameReal(inRow.toReceiver, alone.toReceiver, changed);
                ASSERT_EQ(inRow.fieldRecord, alone.fieldRecord);
                ASSERT_EQ(inRow.fromChannel, alone.fromChannel);
                ASSERT_EQ(inRow.toChannel, alone.toChannel);
                ASSERT_EQ(inRow.recordIncrement, alone.recordIncrement);
                ASSERT_EQ(inRow.srcPointIndex, alone.srcPointIndex);
                ASSERT_EQ(inRow.channelIncrement, alone.channelIncrement);
                ASSERT_EQ(inRow.rcvIndex, alone.rcvIndex);
                ASSERT_EQ(inRow.instrumentCode, alone.instrumentCode);
                ASSERT_TRUE(inRow.tapeNumber == alone.tapeNumber);
                ASSERT_TRUE(inRow.rcvLineName == alone.rcvLineName);
            }
        }
    }
}

TEST(SPSParsing, NumbersIgnoreTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the string setlocale() returns may be overwritten by the next call
    // to it.
    const std::string saved = previous ? previous : "C";
    // The second locale is tried only if the first is not installed. A failed setlocale() changes
    // nothing, so skipping here needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no comma locale installed";
    using Domain::SPS::Fields::ToReal;
    // A conversion that followed the locale would expect a comma and stop at the point, giving
    // 454773. The "12,5" line below checks the reverse, that the comma does not become a decimal
    // sign. These checks are non-fatal so that the restore at the end is always reached.
    EXPECT_DOUBLE_EQ(ToReal(" 454773.4"), 454773.4);
    EXPECT_DOUBLE_EQ(ToReal("  -0.25xyz"), -0.25);
    EXPECT_DOUBLE_EQ(ToReal("+.5"), 0.5);
    EXPECT_DOUBLE_EQ(ToReal("1.5e2"), 150.0);
    EXPECT_DOUBLE_EQ(ToReal(" INF"), 0.0);
    EXPECT_DOUBLE_EQ(ToReal("12,5"), 12.0);
    EXPECT_DOUBLE_EQ(ToReal("   "), 0.0);
    // The locale belongs to the whole process, so leaving it changed would affect tests that run
    // later.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
