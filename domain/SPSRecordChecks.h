#pragma once
// What makes a line of an SPS file a record before its fields are read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace Domain::SPS::Reading {

// The last column of the northing: a point record that ends before it has no position.
constexpr std::size_t CoordinatesEnd = 65;

// A line is taken as a record only when it looks like one: its point number and its coordinates (a
// relation's receivers) hold numbers where its revision puts them, and its line names are names.
// Anything else (a binary file, another format, a broken line) would become a point at a made-up
// place.
//
// A line name, which both revisions write as text (L1001, 1001A, non-ASCII letters): something
// besides blanks and no control characters, of which a binary file is full.
inline bool HoldsNameBytes(std::string_view field) {
    bool control = false;
    bool named = false;
    for (const char c : field) {
        const unsigned char u = static_cast<unsigned char>(c);
        control |= u < 0x20 || u == 0x7f;
        named |= c != ' ';
    }
    return named && !control;
}

// The same for a name field of 8 to 16 bytes, as two words that together cover it, without a
// branch: a relation's receiver line is checked on every record.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline bool HoldsName(std::string_view field) {
    const std::size_t n = field.size();
    if (n < 8 || n > 16)
        return HoldsNameBytes(field);
    std::uint64_t head = 0, tail = 0;
    std::memcpy(&head, field.data(), 8);
    std::memcpy(&tail, field.data() + n - 8, 8);
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = ones * 0x80;
    // A byte below 0x20 in w, or 0x7f; bytes from 0x80 on, which non-ASCII names use, are neither.
    const auto control = [](std::uint64_t w) {
        const std::uint64_t del = w ^ (ones * 0x7f);
        return (((w - ones * 0x20) & ~w) | ((del - ones) & ~del)) & highs;
    };
    constexpr std::uint64_t blanks = ones * 0x20;
    return (control(head) | control(tail)) == 0 && ((head ^ blanks) | (tail ^ blanks)) != 0;
}

inline bool IsPointType(char c) { return c == 'S' || c == 'R'; }

}  // namespace Domain::SPS::Reading
