/*
 * Reads and writes numbers as text, cuts and rebuilds strings, and edits character buffers in
 * place. ParseReal and ParseInt hold the number grammars, and the public number readers wrap them,
 * adding a default, the special values or an exception. The splitting functions work on views of
 * the caller's text and copy only the finished pieces, so an output string must not be the storage
 * that the input view points to. Case folding goes through two one-character helpers that change
 * ASCII letters and leave other bytes alone. The functions keep no state between calls.
 */
#include <cmath>
#include "app/StringUtils.h"

#include "app/ConvertError.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace Utils {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The cast matters where char is signed: the bytes of a non-ASCII UTF-8 character would be
// negative there, count as blanks and be trimmed away.
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
char LowerAsciiChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
char UpperAsciiChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

}  // namespace

// The result points into the caller's text and lives no longer than it. The second loop stops at
// b, so a text of blanks only gives an empty view instead of crossing the start.
std::string_view TrimView(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsControlOrBlank(text[b])) ++b;
    while (e > b && IsControlOrBlank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

namespace {

// The number grammar of ToDouble without its NAN/INF fallback. The exponent's digits stop counting
// at 500, so that a run of digits there cannot overflow the reader.
bool ParseReal(std::string_view s, double& out) {
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n && s[i] == ' ') ++i;
    bool negative = false;
    // The sign is read here because std::from_chars takes no leading "+". It is applied at the
    // end, which also keeps the sign of "-0".
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const std::size_t mantissa = i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < n && IsDigit(s[i])) ++i, ++intDigits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(s[i])) ++i, ++fracDigits;
    }
    // Digits on one side of the point are enough, so "5." and ".5" pass while "." and a lone sign
    // fail.
    if (intDigits + fracDigits == 0) return false;
    int exponent = 0;
    bool exponentNegative = false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) exponentNegative = s[i++] == '-';
        std::size_t digits = 0;
        while (i < n && IsDigit(s[i])) {
            // The test comes before the new digit is added, so the exponent can reach 4999 at most
            // and the int cannot overflow.
            if (exponent >= 500) return false;
            exponent = exponent * 10 + (s[i] - '0');
            ++i, ++digits;
        }
        // An "e" with no digits after it makes the whole text invalid; it is not read as the
        // number before the "e".
        if (digits == 0) return false;
    }
    // The end of the number is noted before the trailing blanks are skipped, so that the
    // conversion gets the number alone.
    const std::size_t end = i;
    while (i < n && s[i] == ' ') ++i;
    if (i != n) return false;

    double value = 0.0;
    // The scan above has already fixed the grammar, so the "inf" and "nan" spellings that
    // std::from_chars knows never get here.
    const auto [ptr, ec] = std::from_chars(s.data() + mantissa, s.data() + end, value);
    // The error code is the same for too large and too small, so the size is worked out from the
    // text. The power of ten of the first non-zero digit is added to the exponent: "0.001e-400"
    // gives -3 - 400 = -403 and reads as zero, while "1e400" gives 0 + 400 and is refused.
    if (ec == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is not a usable number.
        int power = 0;
        bool found = false;
        for (std::size_t k = 0; k < intDigits && !found; ++k)
            if (s[mantissa + k] != '0') power = static_cast<int>(intDigits - 1 - k), found = true;
        // Looks behind the point only when the whole part held no non-zero digit. The extra 1 in
        // the index steps over the point.
        for (std::size_t k = 0; k < fracDigits && !found; ++k)
            if (s[mantissa + intDigits + 1 + k] != '0') power = -static_cast<int>(k + 1), found = true;
        if (power + (exponentNegative ? -exponent : exponent) >= 0) return false;
        value = 0.0;
    } else if (ec != std::errc() || ptr != s.data() + end) {
        return false;
    }
    out = negative ? -value : value;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads an optional sign, an optional hexadecimal prefix and then digits up to the very end of the
// text. On failure out is left as it was.
bool ParseInt(std::string_view s, std::int32_t& out) {
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n && s[i] == ' ') ++i;
    if (i == n) return false;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
    if (i == n) return false;

    bool hex = false;
    // A lone "x" or "$" is prefix enough, whereas a leading "0" counts as one only with an "x"
    // behind it, so "010" is decimal ten.
    if (s[i] == '$' || s[i] == 'x' || s[i] == 'X') {
        hex = true;
        ++i;
    } else if (s[i] == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // A prefix without digits, such as "0x", is no number.
    if (i == n) return false;

    if (hex) {
        std::uint32_t v = 0;
        for (; i < n; ++i) {
            const int d = HexDigit(s[i]);
            // Once the top four bits are in use, another digit would push them out. Leading zeros
            // leave v at 0, so they don't count towards the eight digits that fit.
            if (d < 0 || (v >> 28) != 0) return false;
            v = (v << 4) | static_cast<std::uint32_t>(d);
        }
        // Negating as unsigned wraps without undefined behaviour, so "-$1" gives -1.
        out = static_cast<std::int32_t>(negative ? 0u - v : v);
        return true;
    }
    std::uint64_t v = 0;
    for (; i < n; ++i) {
        if (!IsDigit(s[i])) return false;
        v = v * 10 + static_cast<std::uint64_t>(s[i] - '0');
        // Checked after each digit, so v stays far below the 64-bit limit however long the text
        // is. The bound is one above the largest int32 because -2147483648 is valid; the positive
        // case is narrowed further down.
        if (v > 2147483648ull) return false;
    }
    if (negative) {
        // Negated in 64 bits, since 2147483648 has no positive int32 form.
        out = static_cast<std::int32_t>(-static_cast<std::int64_t>(v));
        return true;
    }
    if (v > 2147483647ull) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAsciiChar(a[i]) != LowerAsciiChar(b[i])) return false;
    return true;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& ch : out) ch = LowerAsciiChar(ch);
    return out;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& ch : out) ch = UpperAsciiChar(ch);
    return out;
}

bool TryParseDouble(std::string_view text, double& value) { return ParseReal(text, value); }

// The special words are tried only after the normal grammar has failed. When neither fits, value
// keeps what it held.
bool TryParseReal(std::string_view text, double& value) {
    if (ParseReal(text, value)) return true;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::string_view rest = text.substr(i);
    if (EqualsNoCase(rest, "NAN"))
        value = std::numeric_limits<double>::quiet_NaN();
    else if (EqualsNoCase(rest, "INF") || EqualsNoCase(rest, "+INF"))
        value = std::numeric_limits<double>::infinity();
    else if (EqualsNoCase(rest, "-INF"))
        value = -std::numeric_limits<double>::infinity();
    else
        return false;
    return true;
}

// Prints the value in scientific form, turns that into a plain row of digits with a known point
// position, and rounds the row by hand. Negative decimals count as 0.
std::string FormatFixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Rounded half away from zero on 18 significant digits, as the number texts have always been.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 17);
    if (ec != std::errc()) return std::string();
    const std::string text(buffer, end);
    const bool negative = text[0] == '-';
    const std::size_t mantissa = negative ? 1 : 0;
    const std::size_t e = text.find('e');
    // Drops the point, so that 123.45, printed as 1.2345...e+02, becomes the row "12345..." with
    // intDigits = 2 + 1 = 3.
    std::string digits = text.substr(mantissa, 1) + text.substr(mantissa + 2, e - mantissa - 2);
    int intDigits = std::stoi(text.substr(e + 1)) + 1;
    // Values below 1 get leading zeros until one digit stands before the point: 0.05 has exponent
    // -2, so intDigits is -1, two zeros are put in front and the row reads "005...".
    if (intDigits < 1) {
        digits.insert(0, static_cast<std::size_t>(1 - intDigits), '0');
        intDigits = 1;
    }
    std::size_t keep = static_cast<std::size_t>(intDigits + decimals);
    // Makes sure the digit behind the last kept one exists, because it decides the rounding.
    if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        // Carries through trailing nines. For 9.96 with one decimal the kept "99" becomes "00",
        // the carry runs off the front, a "1" is inserted and intDigits grows to 2, which gives
        // "10.0".
        std::size_t i = keep;
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(0, 1, '1');
            ++intDigits;
        } else {
            ++digits[i - 1];
        }
    }
    std::string whole = digits.substr(0, static_cast<std::size_t>(intDigits));
    const std::size_t nonZero = whole.find_first_not_of('0');
    whole = nonZero == std::string::npos ? std::string("0") : whole.substr(nonZero);
    std::string out = whole;
    if (decimals > 0) out += "." + digits.substr(static_cast<std::size_t>(intDigits));
    // A negative value that rounds to zero shows no sign.
    if (negative && out.find_first_not_of("0.") != std::string::npos) out.insert(0, 1, '-');
    return out;
}


bool TryParseInt(std::string_view text, std::int32_t& value) { return ParseInt(text, value); }

// The local value has no start value; it is read only when the parse succeeded and has set it.
double ToDouble(std::string_view text, double defaultValue) {
    double value;
    return TryParseReal(text, value) ? value : defaultValue;
}

std::int32_t ToInt(std::string_view text, std::int32_t defaultValue) {
    std::int32_t value;
    return ParseInt(text, value) ? value : defaultValue;
}

// A sign is not part of the number, so "a-12" gives 12. Digits too large for an int32 give -1 as
// well.
std::int32_t TrailingNumber(std::string_view text) {
    std::size_t i = text.size();
    while (i > 0 && IsDigit(text[i - 1])) --i;
    if (i == text.size()) return -1;
    return ToInt(text.substr(i), -1);
}

// Says nothing about how often a point occurs, so "1.2.3" passes.
bool IsNumberText(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!(IsDigit(c) || c == '.' || (c == '-' && i == 0))) return false;
    }
    return true;
}

// The run has no exponent letter, so "2e5" gives 2. A minus inside the run belongs to it, which
// makes "10-20" an error and not 10. The error message quotes the run, or the whole text when
// there is no run.
double ExtractFirstNumber(std::string_view text) {
    const auto inRun = [](char c) { return IsDigit(c) || c == '.' || c == '-'; };
    std::size_t b = 0;
    while (b < text.size() && !inRun(text[b])) ++b;
    std::size_t e = b;
    while (e < text.size() && inRun(text[e])) ++e;
    const std::string_view run = text.substr(b, e - b);
    double value;
    if (run.empty() || !ParseReal(run, value))
        throw EConvertError("'" + std::string(run.empty() ? text : run) + "' is not a valid floating point value");
    return value;
}

// Digits give 0 to 9, capitals 10 to 35 and small letters 36 to 61. Any other character gives 0,
// just as "0" does, so a caller who must tell them apart has to check first.
int CharToBase62Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 36;
    return 0;
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

// An empty text gives one empty field. A delimiter at the end leaves start equal to the size,
// which substr accepts, so "a," gives "a" and an empty field.
std::vector<std::string> SplitText(std::string_view text, char delimiter, bool trim) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(delimiter, start);
        const std::string_view field = text.substr(start, at == std::string_view::npos ? at : at - start);
        fields.emplace_back(trim ? TrimView(field) : field);
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return fields;
}

// Because empty fields are dropped, positions in the result may not match those in the text: "1,
// ,x,3" gives 1, 0, 3.
std::vector<std::int32_t> SplitToInts(std::string_view text, char delimiter) {
    std::vector<std::int32_t> values;
    for (const std::string& field : SplitText(text, delimiter, true))
        if (!field.empty()) values.push_back(ToInt(field, 0));
    return values;
}

// Later delimiters stay in the second part, so "k=a=b" splits into "k" and "a=b". The text must
// not view first, which is written before the second part is copied.
void SplitAtFirst(std::string_view text, std::string& first, std::string& second, char delimiter, bool trim) {
    const std::size_t at = text.find(delimiter);
    std::string_view a = text, b;
    if (at != std::string_view::npos) {
        a = text.substr(0, at);
        b = text.substr(at + 1);
    }
    first = trim ? TrimView(a) : a;
    second = trim ? TrimView(b) : b;
}

// Searches outwards from the middle for the nearest delimiter on each side and cuts behind the
// nearer one, so the delimiter stays at the end of the first part unless trimming removes it. In
// "one two three" the middle is 6 and the blanks at 4 and 8 are equally near; a tie goes right,
// giving "one two " and "three".
bool SplitNearMiddle(std::string_view text, int minLength, bool trim, std::string& first, std::string& second) {
    const auto length = static_cast<std::ptrdiff_t>(text.size());
    if (length < minLength) return false;
    // strchr also matches the terminator of its list, so a zero byte in the text has to be
    // excluded separately.
    const auto isDelimiter = [](char c) { return std::strchr(" .,;-_/\\<>", c) != nullptr && c != '\0'; };
    const std::ptrdiff_t middle = length / 2;
    // Positions count from 1.
    std::ptrdiff_t left = 0, right = 0;
    for (std::ptrdiff_t p = middle; p >= 1; --p)
        if (isDelimiter(text[p - 1])) {
            left = p;
            break;
        }
    // Stops before the last two positions, so a cut found on this side leaves at least two
    // characters for the second part. Zero in left or right means that none was found.
    for (std::ptrdiff_t p = middle + 1; p < length - 1; ++p)
        if (isDelimiter(text[p - 1])) {
            right = p;
            break;
        }
    std::ptrdiff_t at;
    if (left && right)
        at = middle - left < right - middle ? left : right;
    else if (left || right)
        at = left ? left : right;
    else
        return false;
    const std::string_view a = text.substr(0, static_cast<std::size_t>(at));
    const std::string_view b = text.substr(static_cast<std::size_t>(at));
    first = trim ? TrimView(a) : a;
    second = trim ? TrimView(b) : b;
    return true;
}

// The list is cleared first, so text must not point into one of its strings. A null text counts as
// empty and gives one empty piece.
void SplitWordsToStrings(const char* text, std::vector<std::string>& list) {
    list.clear();
    std::string_view rest = text ? text : "";
    for (;;) {
        std::size_t at = rest.find(' ');
        if (at == std::string_view::npos) at = rest.find('\t');
        if (at == std::string_view::npos) {
            list.emplace_back(rest);
            return;
        }
        list.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + 1);
    }
}

int VectorToStrings(const std::vector<std::string>& texts, std::vector<std::string>& list) {
    list.assign(texts.begin(), texts.end());
    return static_cast<int>(list.size());
}

// Collects the offset at which each field ends and derives the range from these. For "a;bc;d" with
// ";" the ends are 1, 4 and 6, so field 1 starts at 1 + 1 = 2 and has length 4 - 2 = 2.
void FindDelimitedFieldRange(std::string_view record, std::string_view delimiter, bool colonIsDelimiter,
                             int firstField, int lastField, int& start, int& length) {
    start = 0;
    length = 0;
    if (record.empty() || firstField < 0 || lastField < 0) return;
    const std::string delim = ReplaceText(delimiter, "^t", "\t", true);

    std::vector<int> boundaries;
    for (std::size_t i = 0; i < record.size(); ++i)
        if (record.compare(i, delim.size(), delim) == 0 || (colonIsDelimiter && record[i] == ':'))
            boundaries.push_back(static_cast<int>(i));
    // The end of the record closes the last field, so there is at least one boundary to index.
    boundaries.push_back(static_cast<int>(record.size()));

    const int last = static_cast<int>(boundaries.size()) - 1;
    // Field numbers past the end are taken as the last field.
    firstField = std::min(firstField, last);
    lastField = std::min(lastField, last);
    start = firstField == 0 ? 0 : boundaries[static_cast<std::size_t>(firstField - 1)] + static_cast<int>(delim.size());
    // A last field before the first would give a negative length; it becomes 0.
    length = std::max(0, boundaries[static_cast<std::size_t>(lastField)] - start);
}

// Every change of character starts a new field. In "AABBC" with position 2 and width 3, the change
// at 2 makes the first field 1 and the change at 4 makes the last field 2.
void CountFormatFields(std::string_view format, int position, int width, int& firstField, int& lastField) {
    if (format.empty()) return;
    const int length = static_cast<int>(format.size());
    // Position and width are fitted to the format first, so the loops below never index past its
    // end. A width of 0 or less makes both fields the same.
    position = std::clamp(position, 0, length - 1);
    if (width > length - position) width = length - position;

    int field = 0;
    for (int i = 1; i <= position; ++i)
        if (format[static_cast<std::size_t>(i)] != format[static_cast<std::size_t>(i - 1)]) ++field;
    firstField = field;
    for (int i = position + 1; i < position + width; ++i)
        if (format[static_cast<std::size_t>(i)] != format[static_cast<std::size_t>(i - 1)]) ++field;
    lastField = field;
}

// Fills up with blanks; a length of 0 or less empties the text.
void PadOrTruncate(std::string& text, int length) {
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0, ' ');
}

// The dots count towards maxLength: "abcdefgh" cut to 6 gives "abc...". With a limit of 3 or less
// there is no room for text beside them, so the text is simply cut.
std::string Abbreviate(std::string_view text, int maxLength, bool ellipsis) {
    if (static_cast<std::ptrdiff_t>(text.size()) <= maxLength) return std::string(text);
    if (maxLength <= 0) return {};
    if (ellipsis && maxLength > 3)
        return std::string(text.substr(0, static_cast<std::size_t>(maxLength - 3))) + "...";
    return std::string(text.substr(0, static_cast<std::size_t>(maxLength)));
}

std::string ReplaceText(std::string_view text, std::string_view oldText, std::string_view newText, bool all) {
    // An empty search text would match at every position without moving start on, and the loop
    // would not end.
    if (oldText.empty()) return std::string(text);
    std::string result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(oldText, start);
        if (at == std::string_view::npos) break;
        result.append(text.substr(start, at - start)).append(newText);
        // Goes on behind the match in the source text, so inserted text is never searched again.
        start = at + oldText.size();
        if (!all) break;
    }
    result.append(text.substr(start));
    return result;
}

// One full pass is made for each character, so a later one also hits text that an earlier pass
// inserted: with the set "ab" and the replacement "bx", "a" becomes "bx" and then "bxx".
std::string ReplaceEachChar(std::string_view text, std::string_view characters, std::string_view replacement) {
    std::string result(text);
    for (const char c : characters) result = ReplaceText(result, std::string_view(&c, 1), replacement, true);
    return result;
}

std::string CountText(int count, const std::string& singular, const std::string& plural) {
    std::string result = std::to_string(count);
    if (singular.empty()) return result;
    result += ' ';
    // Only exactly 1 takes the singular; 0 and negative counts take the plural.
    if (count == 1)
        result += singular;
    else
        result += plural.empty() ? singular + "s" : plural;
    return result;
}

// A buffer holding only white space comes back as an empty text, not as null.
char* TrimAnsi(char* buffer) {
    if (!buffer || !*buffer) return nullptr;
    std::size_t length = std::strlen(buffer);
    std::size_t lead = 0;
    while (lead < length && IsCWhite(buffer[lead])) ++lead;
    while (length > lead && IsCWhite(buffer[length - 1])) --length;
    // The two ranges overlap when there is leading space, which memmove allows and memcpy does
    // not.
    std::memmove(buffer, buffer + lead, length - lead);
    buffer[length - lead] = '\0';
    return buffer;
}

char* StrLowerAnsi(char* buffer) {
    if (buffer)
        for (char* p = buffer; *p; ++p) *p = LowerAsciiChar(*p);
    return buffer;
}

char* StrUpperAnsi(char* buffer) {
    if (buffer)
        for (char* p = buffer; *p; ++p) *p = UpperAsciiChar(*p);
    return buffer;
}

// The destination is emptied before the source is read, so the two must not overlap.
bool SubStrAnsi(const char* source, int position, int count, char* destination, std::size_t destinationSize) {
    if (!destination || destinationSize == 0) return false;
    destination[0] = '\0';
    if (!source || position < 1 || count < 0) return false;
    const auto skip = static_cast<std::size_t>(position - 1);
    // Only the part of the source up to the cut's end is looked at.
    const std::size_t length = strnlen(source, skip + static_cast<std::size_t>(count));
    // Equality is allowed: a position just behind the last character gives an empty text and true.
    if (skip > length) return false;
    const std::size_t n = std::min({static_cast<std::size_t>(count), length - skip, destinationSize - 1});
    std::memcpy(destination, source + skip, n);
    destination[n] = '\0';
    return true;
}

// The result is cleared before the text is copied, so the text must not be a view of it.
bool SubStringAnsi(std::string_view text, int position, int count, std::string& result) {
    result.clear();
    if (position < 1 || count < 0) return false;
    const auto skip = static_cast<std::size_t>(position - 1);
    if (skip > text.size()) return false;
    result = text.substr(skip, std::min(static_cast<std::size_t>(count), std::size_t{255}));
    return true;
}

// The length is taken once and bounds the loop, so the terminator stays in place. Writing "XY" at
// position 3 of "abcdef" gives "abXYef".
void OverwriteAtAnsi(char* destination, const char* source, int position) {
    if (!destination || !source || position < 1) return;
    const std::size_t length = std::strlen(destination);
    for (std::size_t i = static_cast<std::size_t>(position - 1); i < length && *source; ++i) destination[i] = *source++;
}

bool ReplaceInCell(std::string& cell, std::string_view search, std::string_view replacement, bool matchCase,
                   bool wildcard, std::size_t* from) {
    // In this mode search and from play no part, and the lengths must agree because characters are
    // compared one to one. Without matchCase a letter differing only in case is left as it stands
    // in the cell.
    if (wildcard) {
        if (replacement.size() != cell.size()) return false;
        bool changed = false;
        for (std::size_t i = 0; i < cell.size(); ++i) {
            const char r = replacement[i];
            if (r == '?' || r == cell[i] || (!matchCase && LowerAsciiChar(r) == LowerAsciiChar(cell[i]))) continue;
            cell[i] = r;
            changed = true;
        }
        return changed;
    }

    const std::size_t start = from ? *from : 0;
    // Ends a repeated call after an empty search, which leaves npos in *from.
    if (start > cell.size()) return false;
    std::size_t at;
    if (search.empty()) {
        at = start == 0 ? 0 : std::string::npos;
    } else if (matchCase) {
        at = cell.find(search, start);
    } else {
        // ASCII folding keeps the length, so a position found in the lowered copy is valid in the
        // cell itself.
        std::string lowerCell(cell), lowerSearch(search);
        for (char& c : lowerCell) c = LowerAsciiChar(c);
        for (char& c : lowerSearch) c = LowerAsciiChar(c);
        at = lowerCell.find(lowerSearch, start);
    }
    if (at == std::string::npos) return false;
    // With "aa", search "a" and replacement "aa", the first call gives "aaa" and *from = 2, the
    // second "aaaa" and *from = 4, and the third finds nothing and returns false.
    cell.replace(at, search.size(), replacement);
    // An empty search text occurs once only, at the start.
    if (from) *from = search.empty() ? std::string::npos : at + replacement.size();
    return true;
}

}  // namespace Utils
