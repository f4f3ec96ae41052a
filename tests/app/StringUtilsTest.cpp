/*
 * Checks the text helpers in Utils against tables of inputs and exact results: reading numbers,
 * splitting, padding and replacing text, and editing char buffers in place. The tables are walked
 * row by row, and the row's input goes into the failure message so that a broken row can be picked
 * out. The two number tables stand at file level because they run twice, once in the locale the
 * process has and once in a locale with a decimal comma. Output arguments are often preset with
 * values no row expects from a write, which shows whether a helper wrote them, cleared them or
 * left them alone.
 */
#include "app/ConvertError.h"
#include "app/StringUtils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Both defaults are values that no row expects as a parsed number, so a fallback cannot be
// mistaken for a successful read. Keep it so when adding rows.
constexpr double kDefault = -12345.0;
constexpr std::int32_t kIntDefault = -777;
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct RealCase {
    const char* text;
    double expected;
};

// Leading blanks are skipped and "  1.5  " passes, yet "inf " is refused, and tabs are refused on
// either side. Range errors are not symmetric: "1e-999" is too small and becomes 0, while "1e999"
// is too large and gives the default, not infinity.
const RealCase kRealCases[] = {
    {"  1.5  ", 1.5},     {"1.5", 1.5},          {"-2.25", -2.25},      {"+.5", 0.5},
    {"-.5", -0.5},        {"5.", 5.0},           {".5", 0.5},           {"1e3", 1000.0},
    {"1E-2", 0.01},       {"2.5e+2", 250.0},     {"007", 7.0},          {"1e-999", 0.0},
    {"6543210.123", 6543210.123},                {"1.7976931348623157e308", 1.7976931348623157e308},
    {"nan", kNan},        {" NaN", kNan},        {"INF", kInf},         {" inf", kInf},
    {"+Inf", kInf},       {"-inf", -kInf},
    // Not numbers: the caller's default.
    {"", kDefault},       {" ", kDefault},       {".", kDefault},       {"-", kDefault},
    {"+-1", kDefault},    {"1,5", kDefault},     {"1,000.5", kDefault}, {"1 000", kDefault},
    {"\t1", kDefault},    {"1\t", kDefault},     {"1e", kDefault},      {"e5", kDefault},
    {"1e+", kDefault},    {"1.2.3", kDefault},   {"0x10", kDefault},    {"inf ", kDefault},
    {"nanx", kDefault},   {"- 1", kDefault},     {"1e5000", kDefault},  {"1e999", kDefault},
    {"1.5x", kDefault},
};

struct IntCase {
    const char* text;
    std::int32_t expected;
};

// Hexadecimal may begin with $, 0x or a bare x and is read as a 32-bit pattern, so $FFFFFFFF is -1
// and $80000000 is INT32_MIN. The limit is on the value, not on the digit count: $000000001 has
// nine digits and passes, $100000000 needs 33 bits and gives the default. Decimals must fit the
// signed range. A blank is accepted in front but not behind, unlike with the reals.
const IntCase kIntCases[] = {
    {"42", 42},           {" 42", 42},           {"-0", 0},             {"+7", 7},
    {"0", 0},             {"000123", 123},       {"0x1F", 31},          {"0X1f", 31},
    {"$1f", 31},          {"x1F", 31},           {"X1F", 31},           {"-$10", -16},
    {"+0x10", 16},        {"$FFFFFFFF", -1},     {"$80000000", INT32_MIN},
    {"$000000001", 1},    {"2147483647", INT32_MAX},                    {"-2147483648", INT32_MIN},
    {"", kIntDefault},    {" ", kIntDefault},    {"42 ", kIntDefault},  {"4 2", kIntDefault},
    {"- 4", kIntDefault}, {"-", kIntDefault},    {"0x", kIntDefault},   {"$", kIntDefault},
    {"$100000000", kIntDefault},                 {"2147483648", kIntDefault},
    {"-2147483649", kIntDefault},                {"99999999999999999999", kIntDefault},
    {"1.0", kIntDefault}, {"\t1", kIntDefault},  {"0x1G", kIntDefault}, {"1e3", kIntDefault},
};

// NaN is unequal even to itself, so it needs its own check. All other values, infinities included,
// must match exactly, because a parser that rounds correctly yields the same double as the
// compiler's literal.
void ExpectSameDouble(double actual, double expected, const char* text) {
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << "'" << text << "'";
    else
        EXPECT_EQ(actual, expected) << "'" << text << "'";
}

void RunNumberTables() {
    for (const auto& c : kRealCases) ExpectSameDouble(Utils::ToDouble(c.text, kDefault), c.expected, c.text);
    for (const auto& c : kIntCases) EXPECT_EQ(Utils::ToInt(c.text, kIntDefault), c.expected) << "'" << c.text << "'";
}

TEST(NumberText, GrammarOfRealsAndIntegers) { RunNumberTables(); }

TEST(NumberText, SameResultsUnderACommaLocale) {
    // The destructor puts the locale back on each way out, including the early returns made by
    // GTEST_SKIP and a failed ASSERT. Otherwise later tests would run with a decimal comma.
    struct RestoreLocale {
        // The name is copied at once because a later setlocale call may overwrite the string this
        // one returns.
        std::string saved = std::setlocale(LC_ALL, nullptr);
        ~RestoreLocale() { std::setlocale(LC_ALL, saved.c_str()); }
    } restore;
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    // Makes sure the locale really uses a comma; with a point the tables would pass without
    // testing anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    RunNumberTables();
    EXPECT_EQ(Utils::ExtractFirstNumber("depth 12.5 m"), 12.5);
}

TEST(NumberText, TrailingNumbersFiltersAndExtraction) {
    // The digits must reach the end of the text: "L12a" gives -1 although it holds a number.
    // Leading zeros are dropped, so "007" is 7.
    EXPECT_EQ(Utils::TrailingNumber("Line1042"), 1042);
    EXPECT_EQ(Utils::TrailingNumber("007"), 7);
    EXPECT_EQ(Utils::TrailingNumber("L12a"), -1);
    EXPECT_EQ(Utils::TrailingNumber(""), -1);

    for (const char* yes : {"-", ".", "1.2.3", "-12", "0"}) EXPECT_TRUE(Utils::IsNumberText(yes)) << yes;
    for (const char* no : {"", "1-2", "+1", "1e3", " 1"}) EXPECT_FALSE(Utils::IsNumberText(no)) << no;

    EXPECT_EQ(Utils::ExtractFirstNumber("Depth: -12.5m"), -12.5);
    EXPECT_EQ(Utils::ExtractFirstNumber("v8.70 beta"), 8.70);
    // A run that does not convert throws instead of yielding its beginning: "1-2" is not cut down
    // to 1, and a lone minus is no number.
    EXPECT_THROW(Utils::ExtractFirstNumber("no digits"), Utils::EConvertError);
    EXPECT_THROW(Utils::ExtractFirstNumber("range 1-2"), Utils::EConvertError);
    EXPECT_THROW(Utils::ExtractFirstNumber("a - b"), Utils::EConvertError);

    // Digits come first, then capitals from 10, then small letters from 36. Any other character in
    // the table gives 0, the same as '0', so the result alone cannot tell the two apart. '\xE9' is
    // negative where plain char is signed.
    const struct {
        char c;
        int v;
    } digits[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'Z', 35}, {'a', 36}, {'z', 61}, {'-', 0}, {'\xE9', 0}};
    for (const auto& d : digits) EXPECT_EQ(Utils::CharToBase62Digit(d.c), d.v) << d.c;
}

TEST(Splitting, DelimitedFields) {
    using V = std::vector<std::string>;
    // A text with n delimiters gives n + 1 fields, also when they stand at its ends, so "a," has
    // two fields and an empty text has one empty field. Trimming works on each field and takes
    // tabs and line ends as well as blanks; without it the fields keep every byte.
    const struct {
        const char* text;
        bool trim;
        V fields;
    } cases[] = {
        {"a,,b", false, {"a", "", "b"}},
        {"a,", false, {"a", ""}},
        {",a", false, {"", "a"}},
        {"", false, {""}},
        {",", true, {"", ""}},
        {" a , ,b ", true, {"a", "", "b"}},
        {" a , ,b ", false, {" a ", " ", "b "}},
        {" \tplain\r\n", true, {"plain"}},
        {"x\r\ny", false, {"x\r\ny"}},
        {"caf\xC3\xA9,\xC3\xA9t\xC3\xA9", false, {"caf\xC3\xA9", "\xC3\xA9t\xC3\xA9"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::SplitText(c.text, ',', c.trim), c.fields) << "'" << c.text << "'";
    // Splitting at '\n' alone leaves the '\r' of a CRLF in the field, and the closing '\n' adds an
    // empty last field.
    EXPECT_EQ(Utils::SplitText("l1\r\nl2\n", '\n', false), (V{"l1\r", "l2", ""}));

    // Unlike SplitText, empty fields are left out, while a field that is no number, such as "x",
    // counts as 0. The positions in the result therefore need not match the positions in the text.
    // Blanks around a number are allowed.
    EXPECT_EQ(Utils::SplitToInts("1,,x, 3", ','), (std::vector<std::int32_t>{1, 0, 3}));
    EXPECT_EQ(Utils::SplitToInts("$10; 2 ;", ';'), (std::vector<std::int32_t>{16, 2}));

    // The same two strings serve all four calls, so each call must overwrite both. "file.s" has no
    // delimiter, and the second part left from the call before has to become empty.
    std::string a = "old", b = "old";
    Utils::SplitAtFirst("arc.zip>file.s", a, b, '>', false);
    EXPECT_EQ(a + "|" + b, "arc.zip|file.s");
    Utils::SplitAtFirst("file.s", a, b, '>', false);
    EXPECT_EQ(a + "|" + b, "file.s|");
    // Only the first '=' separates; the second stays in the value, and trimming touches just the
    // ends of both parts.
    Utils::SplitAtFirst(" k = v = w ", a, b, '=', true);
    EXPECT_EQ(a + "|" + b, "k|v = w");
    Utils::SplitAtFirst("", a, b, '=', true);
    EXPECT_EQ(a + "|" + b, "|");

    V words;
    // A tab separates only where the text has no blank: "a\tb" gives two pieces, but in "a\tb c"
    // the blank does the splitting and the tab stays inside the first piece.
    const struct {
        const char* text;
        V pieces;
    } wordCases[] = {
        {"a b", {"a", "b"}},        {"a  b", {"a", "", "b"}},    {"a ", {"a", ""}},
        {"", {""}},                 {"a\tb c", {"a\tb", "c"}},   {"a\tb", {"a", "b"}},
    };
    for (const auto& c : wordCases) {
        // The vector is reused without clearing, so a helper that appended instead of replacing
        // would fail from the second row on.
        Utils::SplitWordsToStrings(c.text, words);
        EXPECT_EQ(words, c.pieces) << "'" << c.text << "'";
    }
    EXPECT_EQ(Utils::VectorToStrings({"x", "y"}, words), 2);
    EXPECT_EQ(words, (V{"x", "y"}));
}

TEST(Splitting, NearTheMiddle) {
    // The break character stays at the end of the first part, where trimming removes it if it is a
    // blank. Counted from 1, the middle of ten characters is 5: slashes at 4 and 6 are equally
    // far, so 6 is taken, while with 4 and 7 the left one is nearer.
    const struct {
        const char* text;
        int minLength;
        bool trim;
        bool split;
        const char* first;
        const char* second;
    } cases[] = {
        {"aaaaaaaaaa bbbbb", 10, true, true, "aaaaaaaaaa", "bbbbb"},
        {"aaaaaaaaaa bbbbb", 10, false, true, "aaaaaaaaaa ", "bbbbb"},
        {"aaaaaaaaaaaaaaaa", 10, true, false, "-", "-"},
        {"aa-aaaaaaaaaaaaa", 10, true, true, "aa-", "aaaaaaaaaaaaa"},
        // Equal distance: the right one wins.
        {"aaa/a/aaaa", 1, false, true, "aaa/a/", "aaaa"},
        {"aaa/aa/aaa", 1, false, true, "aaa/", "aa/aaa"},
        // The last two characters are never split at.
        {"aaaaaaaaaaaaa/b", 1, false, false, "-", "-"},
        {"short", 10, false, false, "-", "-"},
    };
    for (const auto& c : cases) {
        // Where no split is made both strings must keep this "-", so a caller can go on using its
        // own values after false.
        std::string first = "-", second = "-";
        EXPECT_EQ(Utils::SplitNearMiddle(c.text, c.minLength, c.trim, first, second), c.split) << c.text;
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(second, c.second) << c.text;
    }
}

TEST(Splitting, DelimitedFieldRanges) {
    // Fields count from 0, and the range runs from the start of the first field to the end of the
    // last, delimiters between them included: 0..2 of "a,bb,ccc" is all 8 characters. A last field
    // past the end is cut back to the final one, a last below the first gives length 0 at the
    // first field's start, and a negative first gives 0 and 0. "^t" stands for a tab, and the flag
    // makes ':' a delimiter too.
    const struct {
        const char* record;
        const char* delimiter;
        bool colon;
        int first, last, start, length;
    } cases[] = {
        {"a,bb,ccc", ",", false, 0, 0, 0, 1},     {"a,bb,ccc", ",", false, 1, 1, 2, 2},
        {"a,bb,ccc", ",", false, 2, 5, 5, 3},     {"a,bb,ccc", ",", false, 2, 1, 5, 0},
        {"a,bb,ccc", ",", false, 0, 2, 0, 8},     {"a,bb,ccc", ",", false, -1, 2, 0, 0},
        {"", ",", false, 0, 0, 0, 0},             {"a\tbb\tc", "^t", false, 1, 1, 2, 2},
        {"12:30,x", ",", true, 1, 1, 3, 2},       {"a;;b;;c", ";;", false, 2, 2, 6, 1},
    };
    for (const auto& c : cases) {
        int start = -9, length = -9;
        Utils::FindDelimitedFieldRange(c.record, c.delimiter, c.colon, c.first, c.last, start, length);
        EXPECT_EQ(start, c.start) << c.record << " " << c.first << ".." << c.last;
        EXPECT_EQ(length, c.length) << c.record << " " << c.first << ".." << c.last;
    }
}

TEST(Splitting, FixedColumnFormatFields) {
    // Each run of one letter is a field, so AAABBBCC has fields 0 to 2 at columns 0, 3 and 6.
    // Position 4 with width 3 covers columns 4 to 6 and so touches fields 1 and 2. A letter that
    // comes back starts a new field, which makes six of ABABAB. Columns past the end count as the
    // last field, and width 0 still names the field at the position.
    const struct {
        const char* format;
        int position, width, first, last;
    } cases[] = {
        {"AAABBBCC", 4, 3, 1, 2}, {"AAABBBCC", 4, 30, 1, 2}, {"AAABBBCC", 0, 1, 0, 0},
        {"AAABBBCC", 0, 8, 0, 2}, {"AAABBBCC", 20, 5, 2, 2}, {"AAABBBCC", 2, 2, 0, 1},
        {"ABABAB", 1, 4, 1, 4},   {"AAABBBCC", 3, 0, 1, 1},
    };
    for (const auto& c : cases) {
        int first = -9, last = -9;
        Utils::CountFormatFields(c.format, c.position, c.width, first, last);
        EXPECT_EQ(first, c.first) << c.format << " " << c.position << "+" << c.width;
        EXPECT_EQ(last, c.last) << c.format << " " << c.position << "+" << c.width;
    }
    // An empty format has no fields to name, and both outputs keep what the caller put in.
    int first = -9, last = -9;
    Utils::CountFormatFields("", 0, 3, first, last);
    EXPECT_EQ(first, -9);
    EXPECT_EQ(last, -9);
}

TEST(ChangingText, PadAbbreviateReplaceCount) {
    std::string s = "abc";
    Utils::PadOrTruncate(s, 5);
    EXPECT_EQ(s, "abc  ");
    Utils::PadOrTruncate(s, 2);
    EXPECT_EQ(s, "ab");
    Utils::PadOrTruncate(s, -1);
    EXPECT_EQ(s, "");

    // The limit includes the dots: 6 leaves three letters and "...". At 3 there is no room for
    // both, so the text is simply cut, and a text that just fits gets no dots.
    EXPECT_EQ(Utils::Abbreviate("abcdefgh", 6, true), "abc...");
    EXPECT_EQ(Utils::Abbreviate("abcdefgh", 6, false), "abcdef");
    EXPECT_EQ(Utils::Abbreviate("abcdefgh", 3, true), "abc");
    EXPECT_EQ(Utils::Abbreviate("abcdefgh", 8, true), "abcdefgh");
    EXPECT_EQ(Utils::Abbreviate("abcdefgh", -1, true), "");

    EXPECT_EQ(Utils::ReplaceText("a.b.c", ".", "::", false), "a::b.c");
    EXPECT_EQ(Utils::ReplaceText("a.b.c", ".", "::", true), "a::b::c");
    // Inserted text is not searched again; otherwise replacing "a" by "aa" would never end.
    EXPECT_EQ(Utils::ReplaceText("aaa", "a", "aa", true), "aaaaaa");
    EXPECT_EQ(Utils::ReplaceText("A.b", "a", "x", true), "A.b");
    EXPECT_EQ(Utils::ReplaceText("abc", "", "x", true), "abc");
    // The set is applied in its order, so "a" produced for "b" is replaced again.
    EXPECT_EQ(Utils::ReplaceEachChar("a/b\\c", "/\\", "_"), "a_b_c");
    EXPECT_EQ(Utils::ReplaceEachChar("ab", "ba", "a"), "aa");
    EXPECT_EQ(Utils::ReplaceEachChar("ab", "ab", "b"), "bb");

    // Only exactly 1 takes the singular; 0 and -1 take the plural. An empty plural means the
    // singular plus "s", and an empty singular leaves the bare number even when a plural is given.
    EXPECT_EQ(Utils::CountText(1, "file", ""), "1 file");
    EXPECT_EQ(Utils::CountText(2, "file", ""), "2 files");
    EXPECT_EQ(Utils::CountText(0, "file", ""), "0 files");
    EXPECT_EQ(Utils::CountText(-1, "file", ""), "-1 files");
    EXPECT_EQ(Utils::CountText(3, "entry", "entries"), "3 entries");
    EXPECT_EQ(Utils::CountText(2, "", "x"), "2");
}

TEST(AnsiBuffers, TrimCaseAndOverwriteInPlace) {
    char a[] = " \t\r\nabc \v\f";
    // Compares pointers, not text: the trimmed text is moved to the front of the caller's buffer.
    // That needs a writable array, never a string literal.
    EXPECT_EQ(Utils::TrimAnsi(a), a);
    EXPECT_STREQ(a, "abc");
    // A buffer of blanks becomes an empty string, but one that is empty from the start gives null,
    // as null itself does. Callers must be ready for null.
    char blanks[] = "   ";
    EXPECT_STREQ(Utils::TrimAnsi(blanks), "");
    char empty[] = "";
    EXPECT_EQ(Utils::TrimAnsi(empty), nullptr);
    EXPECT_EQ(Utils::TrimAnsi(nullptr), nullptr);
    char control[] = "\x01x\x01";
    EXPECT_STREQ(Utils::TrimAnsi(control), "\x01x\x01");

    // Case changes touch ASCII letters only, so the byte \xC9 stays as it is. The second call
    // works on the result of the first, as both write into the buffer.
    char mixed[] = "Ab1\xC9z";
    EXPECT_STREQ(Utils::StrUpperAnsi(mixed), "AB1\xC9Z");
    EXPECT_STREQ(Utils::StrLowerAnsi(mixed), "ab1\xC9z");
    EXPECT_EQ(Utils::UpperAscii("Ab1\xC9z"), "AB1\xC9Z");
    EXPECT_EQ(Utils::LowerAscii("Ab1\xC9Z"), "ab1\xC9z");

    char line[] = "S1000  2000";
    Utils::OverwriteAtAnsi(line, "XY", 2);
    EXPECT_STREQ(line, "SXY00  2000");
    // Positions count from 1. Of the five characters only "123" fits at positions 9 to 11; the
    // text never grows. Positions 12 and 0 lie outside it and change nothing.
    Utils::OverwriteAtAnsi(line, "12345", 9);
    EXPECT_STREQ(line, "SXY00  2123");
    Utils::OverwriteAtAnsi(line, "Q", 12);
    Utils::OverwriteAtAnsi(line, "Q", 0);
    EXPECT_STREQ(line, "SXY00  2123");
}

TEST(AnsiBuffers, CutsNeverPassTheDestination) {
    // Positions count from 1, and one past the end is still valid with an empty cut: 6 succeeds
    // for "ABCDE", 7 fails. A count larger than the rest is shortened without failing.
    const struct {
        const char* source;
        int position, count;
        bool ok;
        const char* cut;
    } cases[] = {
        {"ABCDE", 4, 5, true, "DE"}, {"ABCDE", 6, 2, true, ""}, {"ABCDE", 7, 1, false, ""},
        {"ABCDE", 1, 0, true, ""},   {"ABCDE", 2, 3, true, "BCD"}, {"ABCDE", 1, -1, false, ""},
        {"ABCDE", 0, 2, false, ""},  {"ABCDE", -5, 2, false, ""}, {"", 1, 3, true, ""},
    };
    for (const auto& c : cases) {
        char dest[8];
        // Fills the buffer with no terminator in it, so the comparison passes only if the helper
        // writes one, also when it reports failure.
        std::memset(dest, 'z', sizeof dest);
        EXPECT_EQ(Utils::SubStrAnsi(c.source, c.position, c.count, dest, sizeof dest), c.ok) << c.position;
        EXPECT_STREQ(dest, c.cut) << c.position;
        std::string s = "old";
        EXPECT_EQ(Utils::SubStringAnsi(c.source, c.position, c.count, s), c.ok) << c.position;
        EXPECT_EQ(s, c.cut) << c.position;
    }

    // A cut longer than the destination stops at its size, guard bytes untouched.
    char guarded[6 + 4];
    std::memset(guarded, '#', sizeof guarded);
    EXPECT_TRUE(Utils::SubStrAnsi("0123456789", 1, 10, guarded, 6));
    EXPECT_STREQ(guarded, "01234");
    EXPECT_EQ(std::string(guarded + 6, 4), "####");
    // Even a failed call with a null source ends the destination properly, as long as there is
    // room for the terminator.
    char one[1] = {'x'};
    EXPECT_FALSE(Utils::SubStrAnsi(nullptr, 1, 1, one, sizeof one));
    EXPECT_EQ(one[0], '\0');
    EXPECT_FALSE(Utils::SubStrAnsi("abc", 1, 1, nullptr, 4));

    std::string cut;
    // The string variant also has a ceiling: 300 characters asked for give 255, and the call still
    // reports success.
    EXPECT_TRUE(Utils::SubStringAnsi(std::string(400, 'q'), 1, 300, cut));
    EXPECT_EQ(cut.size(), 255u);
}

TEST(AnsiBuffers, ReplaceInCellEachOccurrenceOnce) {
    const struct {
        const char* cell;
        const char* search;
        const char* replacement;
        bool matchCase;
        bool found;
        const char* once;
        const char* repeated;
    } cases[] = {
        {"abcabc", "b", "X", true, true, "aXcabc", "aXcaXc"},
        {"aBc", "b", "X", true, false, "aBc", "aBc"},
        {"aBcb", "b", "X", false, true, "aXcb", "aXcX"},
        // The replacement holds the search text: still one pass.
        {"a.a", "a", "aa", true, true, "aa.a", "aa.aa"},
        {"xx", "x", "x", true, true, "xx", "xx"},
        {"abc", "", "_", true, true, "_abc", "_abc"},
        {"abc", "", "", true, true, "abc", "abc"},
        {"aaaa", "aa", "", true, true, "aa", ""},
        {"", "x", "y", true, false, "", ""},
    };
    for (const auto& c : cases) {
        std::string once = c.cell;
        EXPECT_EQ(Utils::ReplaceInCell(once, c.search, c.replacement, c.matchCase, false), c.found) << c.cell;
        EXPECT_EQ(once, c.once) << c.cell;

        std::string repeated = c.cell;
        // Carries the place where the next search starts from call to call, behind the text just
        // inserted. In "a.a" the first round gives "aa.a" and the next goes on after "aa", giving
        // "aa.aa". An empty search text matches once, at the front, and then ends the loop.
        std::size_t from = 0;
        // Turns an endless loop into a failed test; no row needs anywhere near ten rounds.
        int rounds = 0;
        while (Utils::ReplaceInCell(repeated, c.search, c.replacement, c.matchCase, false, &from))
            ASSERT_LT(++rounds, 10) << c.cell;
        EXPECT_EQ(repeated, c.repeated) << c.cell;
    }

    const struct {
        const char* cell;
        const char* pattern;
        bool matchCase;
        bool changed;
        const char* result;
    } wild[] = {
        {"L1234", "?99??", true, true, "L9934"},   {"L1234", "L12", true, false, "L1234"},
        {"abc", "ABC", false, false, "abc"},       {"abc", "ABC", true, true, "ABC"},
        {"abc", "???", true, false, "abc"},        {"abc", "aXc", false, true, "aXc"},
    };
    for (const auto& w : wild) {
        std::string cell = w.cell;
        EXPECT_EQ(Utils::ReplaceInCell(cell, "ignored", w.pattern, w.matchCase, true), w.changed) << w.pattern;
        EXPECT_EQ(cell, w.result) << w.pattern;
        // A second pass finds nothing left to change and returns false, so a loop that repeats
        // until false comes to an end.
        EXPECT_FALSE(Utils::ReplaceInCell(cell, "ignored", w.pattern, w.matchCase, true)) << w.pattern;
    }
}

}  // namespace
