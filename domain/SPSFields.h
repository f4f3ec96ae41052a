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
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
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
    // Blanks first, the white space fields hold. What follows them is mostly a digit or a decimal
    // point, which come after white space and the signs in the character set: no more to look at.
    while (i < n && p[i] == ' ')
        ++i;
    negative = false;
    if (i < n && static_cast<unsigned char>(p[i]) <= static_cast<unsigned char>('-')) {
        while (i < n && IsSpace(p[i]))
            ++i;
        if (i < n && (p[i] == '-' || p[i] == '+'))
            negative = p[i++] == '-';
    }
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

// A field of one or two columns inside the record that holds digits only, or a blank and a digit:
// the usual hour, minute, index or increment, read with a test of each byte instead of the scan
// above, which any other field takes. For the constant columns of a record's fields, the width is
// known when compiling.
VELMOR_FIELD_INLINE bool ReadNarrow(std::string_view record, int column, int width, std::int32_t& value) {
    if (column < 1 || width < 1 || width > 2 || static_cast<std::size_t>(column - 1 + width) > record.size())
        return false;
    const char* p = record.data() + (column - 1);
    const unsigned last = static_cast<unsigned char>(p[width - 1]) - static_cast<unsigned>('0');
    if (width == 1) {
        value = last <= 9 ? static_cast<std::int32_t>(last) : 0;
        return true;
    }
    const unsigned first = static_cast<unsigned char>(p[0]) - static_cast<unsigned>('0');
    if (last > 9 || (first > 9 && p[0] != ' '))
        return false;
    value = static_cast<std::int32_t>((first <= 9 ? 10 * first : 0) + last);
    return true;
}

// A field of three columns inside the record that holds digits only, the usual day of the year:
// combined without the scan, which any other field takes.
VELMOR_FIELD_INLINE bool ReadThreeDigits(std::string_view record, int column, std::int32_t& value) {
    if (column < 1 || static_cast<std::size_t>(column + 2) > record.size())
        return false;
    const char* p = record.data() + (column - 1);
    const unsigned a = static_cast<unsigned char>(p[0]) - static_cast<unsigned>('0');
    const unsigned b = static_cast<unsigned char>(p[1]) - static_cast<unsigned>('0');
    const unsigned c = static_cast<unsigned char>(p[2]) - static_cast<unsigned>('0');
    if ((a > 9) | (b > 9) | (c > 9))
        return false;
    value = static_cast<std::int32_t>(100 * a + 10 * b + c);
    return true;
}

// The field as Cut gives it. A field inside the record is as wide as its columns, which for the
// constant columns of a record's fields is known when compiling: its bounds are tested once.
template <bool Check>
VELMOR_FIELD_INLINE double ReadRealColumns(std::string_view record, int column, int width, bool& whole) {
    if (column >= 1 && width > 0 && static_cast<std::size_t>(column - 1 + width) <= record.size())
        return ReadRealField<Check>({record.data() + (column - 1), static_cast<std::size_t>(width)}, whole);
    return ReadRealField<Check>(Cut(record, column, width), whole);
}

}  // namespace Detail

VELMOR_FIELD_INLINE std::int32_t Integer(std::string_view record, int column, int width) {
    std::int32_t value;
    if (Detail::ReadNarrow(record, column, width, value))
        return value;
    if (width == 3 && Detail::ReadThreeDigits(record, column, value))
        return value;
    return ToInteger(Cut(record, column, width));
}
VELMOR_FIELD_INLINE double Real(std::string_view record, int column, int width) {
    std::int32_t value;
    if (Detail::ReadNarrow(record, column, width, value))
        return static_cast<double>(value);
    bool unused = true;
    return Detail::ReadRealColumns<false>(record, column, width, unused);
}
// Real, clearing `whole` when the field is not a number alone (see HoldsNumber).
VELMOR_FIELD_INLINE double CheckedReal(std::string_view record, int column, int width, bool& whole) {
    return Detail::ReadRealColumns<true>(record, column, width, whole);
}

// The fields of the previous record a reader read, each in a slot of its own: a field whose columns
// hold the same bytes as in the previous record has the value it had there, and is not read again.
// The records of a line repeat most of their fields (a relation's field record and shot, its source
// line, its receivers, one record for each receiver line). Slots hold what Integer, Real and
// CheckedReal give; a field wider than 32 columns or outside the first Columns columns of records at
// least that long is read every time.
class FieldMemory {
public:
    static constexpr int Columns = 80;
    static constexpr int Slots = 12;

    // The next record, whose fields are read from here on.
    VELMOR_FIELD_INLINE void Next(std::string_view record) {
        ++generation_;
        if (record.size() < std::size_t{Columns}) {
            same_[0] = same_[1] = 0;
            held_ = false;
            return;
        }
        std::uint64_t same[5];
#if defined(__SSE2__)
        for (int k = 0; k < 5; ++k) {
            const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record.data() + 16 * k));
            const __m128i before = _mm_load_si128(reinterpret_cast<const __m128i*>(previous_ + 16 * k));
            same[k] = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(now, before)));
            _mm_store_si128(reinterpret_cast<__m128i*>(previous_ + 16 * k), now);
        }
#else
        for (int k = 0; k < 5; ++k) {
            same[k] = 0;
            for (int j = 0; j < 16; ++j)
                same[k] |= std::uint64_t{record[16 * k + j] == previous_[16 * k + j]} << j;
        }
        std::memcpy(previous_, record.data(), Columns);
#endif
        if (held_) {
            same_[0] = same[0] | same[1] << 16 | same[2] << 32 | same[3] << 48;
            same_[1] = same[4];
        }
        held_ = true;
    }

    VELMOR_FIELD_INLINE std::int32_t Integer(int slot, std::string_view record, int column, int width) {
        Slot& s = slots_[slot];
        if (Stale(s, column, width))
            s.integer = Fields::Integer(record, column, width);
        return s.integer;
    }
    VELMOR_FIELD_INLINE double Real(int slot, std::string_view record, int column, int width) {
        Slot& s = slots_[slot];
        if (Stale(s, column, width))
            s.real = Fields::Real(record, column, width);
        return s.real;
    }
    VELMOR_FIELD_INLINE double CheckedReal(int slot, std::string_view record, int column, int width, bool& whole) {
        Slot& s = slots_[slot];
        if (Stale(s, column, width)) {
            s.whole = true;
            s.real = Fields::CheckedReal(record, column, width, s.whole);
        }
        whole = whole && s.whole;
        return s.real;
    }

private:
    struct Slot {
        std::uint64_t generation = 0;  // of the record the value was read or kept for
        int column = 0;
        int width = 0;
        double real = 0.0;
        std::int32_t integer = 0;
        bool whole = false;
    };

    // The slot holds the field's value from the previous record, whose columns hold the same bytes.
    // For the constant columns of a record's fields, the columns tested are known when compiling.
    VELMOR_FIELD_INLINE bool Kept(const Slot& slot, int column, int width) const {
        const int start = column - 1;
        if (column < 1 || width < 1 || width > 32 || start + width > Columns)
            return false;
        const std::uint64_t all = (std::uint64_t{1} << width) - 1;
        std::uint64_t bits;
        if (start >= 64)
            bits = same_[1] >> (start - 64);
        else if (start + width <= 64)
            bits = same_[0] >> start;
        else
            bits = (same_[0] >> start) | (same_[1] << (64 - start));
        return (bits & all) == all && slot.generation + 1 == generation_ && slot.column == column &&
               slot.width == width;
    }
    // Whether the field must be read again (it is not Kept); the slot holds it for this record then.
    VELMOR_FIELD_INLINE bool Stale(Slot& slot, int column, int width) const {
        const bool kept = Kept(slot, column, width);
        slot.generation = generation_;
        slot.column = column;
        slot.width = width;
        return !kept;
    }

    alignas(16) char previous_[Columns] = {};
    bool held_ = false;  // previous_ holds the previous record
    std::uint64_t same_[2] = {0, 0};  // bit i: column i + 1 equals the previous record's
    std::uint64_t generation_ = 1;
    Slot slots_[Slots];
};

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
