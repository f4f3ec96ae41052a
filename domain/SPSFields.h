#pragma once
// Cutting and converting fixed-column fields of SPS records. Columns are 1-based; a field past the
// end of the record is empty, and a one-character field past the end is a blank. Numbers are read
// without the process locale.
//
// A survey reads tens of millions of fields, so the common shapes (blanks, a sign, up to 15
// digits with or without a decimal point) are read inline; any other field goes to the full
// reading in SPSFields.cpp, which gives the same value for the common shapes too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__) && defined(__SIZEOF_INT128__)
#include <emmintrin.h>
#define VELMOR_QUICK_FIELDS 1
#else
#define VELMOR_QUICK_FIELDS 0
#endif

// The quick paths run for every field of every record: inlined, they cost no call.
#if defined(__GNUC__)
#define VELMOR_FIELD_INLINE [[gnu::always_inline]] inline
#else
#define VELMOR_FIELD_INLINE inline
#endif

namespace Domain::SPS::Fields {

VELMOR_FIELD_INLINE std::string_view Cut(std::string_view record, int column, int width) {
    const std::size_t start = static_cast<std::size_t>(column - 1);
    if (column < 1 || width <= 0 || start >= record.size())
        return {};
    const std::size_t room = record.size() - start;
    const std::size_t length = static_cast<std::size_t>(width);
    return {record.data() + start, length < room ? length : room};
}

inline char At(std::string_view record, int column) {
    const std::size_t i = static_cast<std::size_t>(column - 1);
    return column >= 1 && i < record.size() ? record[i] : ' ';
}

inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

namespace Detail {

// The full readings, for fields outside the quick paths below.
std::int32_t ReadInteger(std::string_view field);
double ReadReal(std::string_view field);

// Leading white space and a sign; the position after them.
VELMOR_FIELD_INLINE std::size_t SkipBlanksAndSign(const char* p, std::size_t n, bool& negative) {
    std::size_t i = 0;
    while (i < n && IsSpace(p[i]))
        ++i;
    negative = false;
    if (i < n && (p[i] == '-' || p[i] == '+'))
        negative = p[i++] == '-';
    return i;
}

// Digits from i on, added to value; the position of the first other character.
VELMOR_FIELD_INLINE std::size_t ScanDigits(const char* p, std::size_t i, std::size_t n, std::uint64_t& value) {
    for (; i < n; ++i) {
        const unsigned d = static_cast<unsigned char>(p[i]) - static_cast<unsigned>('0');
        if (d > 9)
            break;
        value = value * 10 + d;
    }
    return i;
}

inline constexpr double ExactPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace Detail

// Leading white space, a sign, digits up to the first other character; 0 without digits. Values
// beyond 32 bits are held at the limit.
VELMOR_FIELD_INLINE std::int32_t ToInteger(std::string_view field) {
    const char* p = field.data();
    const std::size_t n = field.size();
    bool negative = false;
    const std::size_t start = Detail::SkipBlanksAndSign(p, n, negative);
    std::uint64_t value = 0;
    const std::size_t end = Detail::ScanDigits(p, start, n, value);
    // Up to 18 digits cannot overflow; held at the limit afterwards, as digit by digit.
    if (end - start > 18)
        return Detail::ReadInteger(field);
    std::int64_t held = value > 2147483648ULL ? 2147483648LL : static_cast<std::int64_t>(value);
    if (negative)
        held = -held;
    return static_cast<std::int32_t>(held > 2147483647LL ? 2147483647LL : held);
}

// The field holds one number and nothing else but blanks: a sign, digits with a decimal point, an
// exponent. What makes a line a record before its fields are converted (ToReal reads "12AB" as 12).
VELMOR_FIELD_INLINE bool HoldsNumber(std::string_view field) {
    const char* p = field.data();
    const std::size_t n = field.size();
    bool negative = false;
    std::size_t i = Detail::SkipBlanksAndSign(p, n, negative);
    std::size_t digits = 0;
    for (; i < n && IsDigit(p[i]); ++i)
        ++digits;
    if (i < n && p[i] == '.')
        for (++i; i < n && IsDigit(p[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (p[j] == '-' || p[j] == '+'))
            ++j;
        if (j >= n || !IsDigit(p[j]))
            return false;
        for (i = j; i < n && IsDigit(p[i]); ++i) {
        }
    }
    while (i < n && IsSpace(p[i]))
        ++i;
    return i == n;
}

namespace Detail {

// ToReal; with Check, whole is cleared unless the field holds a number and blanks only, at the
// cost of a look at what follows the number.
template <bool Check>
VELMOR_FIELD_INLINE double ReadRealField(std::string_view field, bool& whole) {
    const char* p = field.data();
    const std::size_t n = field.size();
    bool negative = false;
    const std::size_t start = SkipBlanksAndSign(p, n, negative);
    std::uint64_t mantissa = 0;
    std::size_t end = ScanDigits(p, start, n, mantissa);
    std::size_t digits = end - start;
    std::size_t decimals = 0;
    if (end < n && p[end] == '.') {
        const std::size_t first = end + 1;
        end = ScanDigits(p, first, n, mantissa);
        decimals = end - first;
        digits += decimals;
    }
    // Neither a digit before the point nor one right after it: no number, whatever follows.
    if (digits == 0) {
        if constexpr (Check)
            whole = false;
        return 0.0;
    }
    if (digits > 15 || (end < n && (p[end] == 'e' || p[end] == 'E'))) {
        if constexpr (Check)
            whole = whole && HoldsNumber(field);
        return ReadReal(field);
    }
    if constexpr (Check) {
        while (end < n && IsSpace(p[end]))
            ++end;
        whole = whole && end == n;
    }
    const double value = static_cast<double>(static_cast<std::int64_t>(mantissa)) / ExactPowersOfTen[decimals];
    return negative ? -value : value;
}

}  // namespace Detail

// Leading white space, a sign, digits with a decimal point and an exponent, up to the first
// character that does not fit; 0 without a number. Texts such as "INF" or "NAN" are no numbers.
// A fixed-point number of up to 15 digits is an exact integer divided by an exact power of ten:
// one correctly rounded division.
VELMOR_FIELD_INLINE double ToReal(std::string_view field) {
    bool unused = true;
    return Detail::ReadRealField<false>(field, unused);
}

namespace Detail {

// A field read straight from its record's bytes: the digits of a number as an integer, and how many
// of them follow its decimal point.
struct QuickNumber {
    std::uint64_t mantissa = 0;
    int decimals = 0;
    bool negative = false;
};

// Whether QuickRead takes a field: Taken with the number in `number`, Blank when the field holds
// nothing but blanks, Other for any other shape, which the readings
// above take.
enum class QuickShape { Taken, Blank, Other };

// The machine reads fields straight from their records' bytes.
inline constexpr bool QuickFields = VELMOR_QUICK_FIELDS != 0;

// The columns are a field QuickRead may take and is quicker for: 6 to 16 of them (a loop over a
// narrower field costs less), ending at column 16 or later. For the constant columns of a record's
// fields this is known when compiling.
VELMOR_FIELD_INLINE bool QuickFits(int column, int width) {
    return QuickFields && column >= 1 && width >= 6 && width <= 16 && column - 1 + width >= 16;
}

// Integer, Real and CheckedReal of the fields QuickRead might have taken but did not, out of line:
// a record's reading then stays small enough for the processor to hold its code.
std::int32_t OtherInteger(std::string_view record, int column, int width);
double OtherReal(std::string_view record, int column, int width);
double OtherCheckedReal(std::string_view record, int column, int width, bool& whole);

#if VELMOR_QUICK_FIELDS

// Bytes from the 16th on are 0xFF: 16 of them loaded from `16 - k` mark the bytes from k on.
alignas(16) inline constexpr unsigned char FromByte[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The field of up to 16 columns that ends at column 16 or later, inside the record, as blanks, then
// a minus sign, then up to 15 digits with at most one decimal point among them (with `point`), up
// to its last column: the shape nearly every numeric field of a survey has. The 16 record bytes
// that end with the field are classified at once and its digits turned into their number in a few
// vector steps, with no loop over its bytes. Any other field (a plus sign, blanks after the number,
// an exponent, a field cut short by the record's end) is Other.
VELMOR_FIELD_INLINE QuickShape QuickRead(std::string_view record, int column, int width, bool point,
                                         QuickNumber& number) {
    const std::size_t end = static_cast<std::size_t>(column - 1) + static_cast<std::size_t>(width);
    if (column < 1 || width < 1 || width > 16 || end < 16 || end > record.size())
        return QuickShape::Other;
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record.data() + end - 16));
    // Bit i of each mask tells of byte i of the 16, the field being the last `width` of them.
    const auto mask = [](__m128i m) { return static_cast<std::uint32_t>(_mm_movemask_epi8(m)); };
    const auto is = [&bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const std::uint32_t field = (0xFFFFu << (16 - width)) & 0xFFFFu;
    const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    const std::uint32_t filled = field & ~mask(is(' '));
    if (filled == 0)
        return QuickShape::Blank;
    // The number: from the first byte that is not a blank to the field's end.
    const std::uint32_t lead = filled & (0u - filled);
    const std::uint32_t body = 0x10000u - lead;
    const std::uint32_t digits = mask(isDigit) & body;
    const std::uint32_t sign = mask(is('-')) & lead;
    const std::uint32_t dot = point ? mask(is('.')) & body : 0;
    if (((body & ~(digits | dot | sign)) | (dot & (dot - 1))) != 0 || digits == 0 || digits == 0xFFFFu)
        return QuickShape::Other;
    // The digit values alone, those before the point moved up one byte over it, so that the digits
    // stand together and end with byte 15.
    const __m128i inField =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(FromByte + static_cast<unsigned>(width)));
    __m128i v = _mm_and_si128(_mm_and_si128(values, isDigit), inField);
    const unsigned atPoint = dot != 0 ? static_cast<unsigned>(__builtin_ctz(dot)) : 0;
    if (point) {
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(FromByte + 16 - atPoint));
        v = _mm_or_si128(_mm_and_si128(after, v), _mm_slli_si128(_mm_andnot_si128(after, v), 1));
    }
    // Pairs, fours, eights of digits: byte 2i is the higher digit of pair i.
    const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(v, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                                        _mm_srli_epi16(v, 8));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
    const std::uint64_t both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
    number.mantissa = (both & 0xFFFFFFFFULL) * 100000000ULL + (both >> 32);
    number.decimals = dot != 0 ? static_cast<int>(15 - atPoint) : 0;
    number.negative = sign != 0;
    return QuickShape::Taken;
}

#else

VELMOR_FIELD_INLINE QuickShape QuickRead(std::string_view, int, int, bool, QuickNumber&) { return QuickShape::Other; }

#endif

// The value of a number QuickRead took, as the readings above give it.
VELMOR_FIELD_INLINE double QuickValue(const QuickNumber& number) {
    const double value = static_cast<double>(static_cast<std::int64_t>(number.mantissa)) /
                         ExactPowersOfTen[number.decimals];
    return number.negative ? -value : value;
}

}  // namespace Detail

VELMOR_FIELD_INLINE std::int32_t Integer(std::string_view record, int column, int width) {
    // One column: a digit or nothing.
    if (width == 1) {
        const char c = At(record, column);
        return IsDigit(c) ? c - '0' : 0;
    }
    if (!Detail::QuickFits(column, width))
        return ToInteger(Cut(record, column, width));
    Detail::QuickNumber number;
    switch (Detail::QuickRead(record, column, width, false, number)) {
    case Detail::QuickShape::Taken: {
        // Held at the limits as ToInteger holds them.
        std::int64_t held = number.mantissa > 2147483648ULL ? 2147483648LL : static_cast<std::int64_t>(number.mantissa);
        if (number.negative)
            held = -held;
        return static_cast<std::int32_t>(held > 2147483647LL ? 2147483647LL : held);
    }
    case Detail::QuickShape::Blank:
        return 0;
    case Detail::QuickShape::Other:
        break;
    }
    return Detail::OtherInteger(record, column, width);
}
VELMOR_FIELD_INLINE double Real(std::string_view record, int column, int width) {
    if (!Detail::QuickFits(column, width))
        return ToReal(Cut(record, column, width));
    Detail::QuickNumber number;
    switch (Detail::QuickRead(record, column, width, true, number)) {
    case Detail::QuickShape::Taken:
        return Detail::QuickValue(number);
    case Detail::QuickShape::Blank:
        return 0.0;
    case Detail::QuickShape::Other:
        break;
    }
    return Detail::OtherReal(record, column, width);
}
// Real, clearing `whole` when the field is not a number alone (see HoldsNumber).
VELMOR_FIELD_INLINE double CheckedReal(std::string_view record, int column, int width, bool& whole) {
    if (!Detail::QuickFits(column, width))
        return Detail::ReadRealField<true>(Cut(record, column, width), whole);
    Detail::QuickNumber number;
    switch (Detail::QuickRead(record, column, width, true, number)) {
    case Detail::QuickShape::Taken:
        return Detail::QuickValue(number);
    case Detail::QuickShape::Blank:
        whole = false;
        return 0.0;
    case Detail::QuickShape::Other:
        break;
    }
    return Detail::OtherCheckedReal(record, column, width, whole);
}

// Position in "0-9A-Za-z"; 0 for any other character.
inline std::int32_t IndexOfChar(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 36;
    return 0;
}

}  // namespace Domain::SPS::Fields

#undef VELMOR_FIELD_INLINE
#undef VELMOR_QUICK_FIELDS
