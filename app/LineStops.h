#pragma once
// Where a line of a text buffer stops, for the line reader (app/DataSource.h).
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace App::LineStops {

// The first line end (LF or CR) or zero byte in [from, to), or `to`: one pass over the line. A
// record's line is looked at 64 bytes at a time, with one comparison for every byte up to CR; the
// few others among them that a text holds (a tab, a form feed) are passed one by one.
inline const char* FindLineStop(const char* from, const char* to) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    // Unsigned bytes no greater than CR equal their minimum with it.
    const auto low = [cr](const char* at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_cmpeq_epi8(_mm_min_epu8(bytes, cr), bytes);
    };
    // The first line end or zero byte among the bytes of `mask` (bit i for at[i]), or null.
    const auto stop = [](const char* at, std::uint64_t mask) -> const char* {
        for (; mask != 0; mask &= mask - 1) {
            const char* c = at + __builtin_ctzll(mask);
            if (*c == '\n' || *c == '\r' || *c == '\0')
                return c;
        }
        return nullptr;
    };
    const auto bits = [](__m128i hits) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)));
    };
    for (; to - from >= 64; from += 64) {
        const __m128i a = low(from), b = low(from + 16), c = low(from + 32), d = low(from + 48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0)
            continue;
        if (const char* at = stop(from, bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48))
            return at;
    }
    for (; to - from >= 16; from += 16)
        if (const char* at = stop(from, bits(low(from))))
            return at;
#endif
    for (; from < to; ++from)
        if (*from == '\n' || *from == '\r' || *from == '\0')
            break;
    return from;
}

// The first line end (LF or CR) in [from, to), or `to`.
inline const char* FindLineEnd(const char* from, const char* to) {
    const char* lf = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
    const char* stop = lf ? lf : to;
    if (const void* cr = std::memchr(from, '\r', static_cast<std::size_t>(stop - from)))
        stop = static_cast<const char*>(cr);
    return stop;
}

}  // namespace App::LineStops
