/*
 * Turns 8-bit file text into UTF-8 for showing and typed UTF-8 back into file bytes. DecodeAt is
 * the one strict decoder; validity tests, character lists and the way back all step through text
 * with it. A text is judged as a whole, so one invalid sequence makes all of it Latin-1. The way
 * back applies the same test to its result, so that accepted bytes show as the text that was
 * typed.
 */
#include "app/EightBitText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace Utils {

namespace {

// The code point of the valid UTF-8 sequence at `at` and its length; 0 bytes for an invalid one.
std::size_t DecodeAt(std::string_view text, std::size_t at, std::uint32_t& point) {
    // The caller must pass a position inside the text. After a return of 0 the point may be half
    // built and must not be used.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(at);
    if (c < 0x80) {
        point = c;
        return 1;
    }
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so neither is
    // accepted as a first byte.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        point = c & 0x1Fu;
        minimum = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        point = c & 0x0Fu;
        minimum = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        point = c & 0x07u;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; testing this first keeps the loop
    // below inside the view.
    if (text.size() - at < length)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
        point = point << 6 | (byte(at + k) & 0x3Fu);
    }
    // The minimum catches overlong forms that the first byte lets through, such as E0 80 80, which
    // would otherwise decode as 0.
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0;
    return length;
}

bool IsAscii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// "क (U+0915), ् (U+094D) or ष (U+0937)": the characters, each once, as they come.
std::string CharacterList(const std::vector<std::uint32_t>& points) {
    constexpr std::size_t Shown = 8;
    std::string text;
    for (std::size_t i = 0; i < points.size() && i < Shown; ++i) {
        // " or " goes before the last character only when all are shown. Ten characters give eight
        // parted by commas, then " and 2 more".
        if (i > 0)
            text += i + 1 == points.size() ? " or " : ", ";
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(points[i]));
        AppendUtf8(text, points[i]);
        text += " (" + std::string(code) + ")";
    }
    if (points.size() > Shown)
        text += " and " + std::to_string(points.size() - Shown) + " more";
    return text;
}

}  // namespace

void AppendUtf8(std::string& out, std::uint32_t point) {
    // The point is not checked here: callers pass single bytes or points that DecodeAt has
    // accepted. 0xE9 takes the two-byte branch and gives C3 A9.
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | point >> 6);
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | point >> 12);
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | point >> 18);
        out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

bool IsValidUtf8(std::string_view bytes) {
    std::uint32_t point = 0;
    // An empty text is valid. The step is the decoded length, so a following byte is never taken
    // for a first one.
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = DecodeAt(bytes, i, point);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string EightBitToUtf8(std::string_view bytes) {
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    // Latin-1 byte values equal their code points, so the lone byte E9 becomes U+00E9. The cast to
    // unsigned char keeps bytes from 0x80 up from turning into huge points.
    for (char c : bytes)
        AppendUtf8(text, static_cast<unsigned char>(c));
    return text;
}

TextForm TextFormOf(std::string_view bytes) {
    // Tested first because ASCII is also valid UTF-8 and would otherwise be reported as Utf8.
    // Empty text counts as Ascii.
    if (IsAscii(bytes))
        return TextForm::Ascii;
    return IsValidUtf8(bytes) ? TextForm::Utf8 : TextForm::Latin1;
}

TextForm Joined(TextForm a, TextForm b) {
    // Latin1 outweighs Utf8, which outweighs Ascii; the order of the arguments does not matter,
    // and Ascii changes nothing when joined to another form.
    if (a == TextForm::Latin1 || b == TextForm::Latin1)
        return TextForm::Latin1;
    return a == TextForm::Utf8 || b == TextForm::Utf8 ? TextForm::Utf8 : TextForm::Ascii;
}

std::string CharactersBeyondAscii(std::string_view text) {
    // The characters as they are shown: valid UTF-8 throughout.
    const std::string shown = EightBitToUtf8(text);
    std::vector<std::uint32_t> points;
    std::uint32_t point = 0;
    // The loop moves on at every step only because shown is valid UTF-8; on other text DecodeAt
    // could return 0 and it would never end.
    for (std::size_t i = 0; i < shown.size();) {
        i += DecodeAt(shown, i, point);
        if (point >= 0x80 && std::find(points.begin(), points.end(), point) == points.end()) points.push_back(point);
    }
    return CharacterList(points);
}

bool Utf8ToEightBit(std::string_view text, TextForm form, std::string& bytes, std::string& problem) {
    problem.clear();
    // In both cases the typed bytes are already the file's bytes. An Ascii file given other
    // characters goes on below and is written as Latin-1.
    if (IsAscii(text) || form == TextForm::Utf8) {
        bytes.assign(text);
        return true;
    }
    bytes.clear();
    std::vector<std::uint32_t> missing;
    std::uint32_t point = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = DecodeAt(text, i, point);
        if (length == 0) {
            // Not text at all: its bytes as they are, which show by the same rule.
            bytes.assign(text);
            return true;
        }
        i += length;
        // Points up to 0xFF fit one byte. Others are gathered rather than refused at once, so the
        // message can name them together; bytes is then incomplete and only of use when the result
        // is true.
        if (point <= 0xFF)
            bytes += static_cast<char>(point);
        else if (std::find(missing.begin(), missing.end(), point) == missing.end())
            missing.push_back(point);
    }
    if (!missing.empty()) {
        problem = "8-bit text holds no " + CharacterList(missing);
        return false;
    }
    // Latin-1 bytes that happen to be UTF-8 ("Ã©") would be shown as other characters.
    if (IsValidUtf8(bytes)) {
        problem = "its 8-bit bytes would be shown as \"" + bytes + "\"";
        return false;
    }
    return true;
}

}  // namespace Utils
