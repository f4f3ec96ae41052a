#pragma once
// Texts that reports must write whatever fonts the machine has: a letter of every Unicode script Qt
// knows and the characters of no script (marks, bidi and zero-width controls, private use, emoji,
// noncharacters, unassigned code points, controls) and bytes that are no UTF-8 at all. Qt draws a
// letter no font has with a font of its own, which once crashed the report writer.
#include <QChar>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace TextSamples {

struct Sample {
    std::string what;  // "U+0915" or the class
    std::string text;  // UTF-8, or bytes
};

inline std::string Utf8(char32_t c) { return QString::fromUcs4(&c, 1).toStdString(); }

inline std::string CodePoint(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

// The first letter of each script, in the order of the code points; the scripts of no letter give
// their first assigned character.
inline std::vector<Sample> ScriptLetters() {
    std::vector<char32_t> letter(QChar::ScriptCount, 0), other(QChar::ScriptCount, 0);
    for (char32_t c = 0x20; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const QChar::Script script = QChar::script(c);
        if (script <= QChar::Script_Common) continue;
        if (QChar::isLetter(c)) {
            if (letter[script] == 0) letter[script] = c;
        } else if (other[script] == 0 && QChar::category(c) != QChar::Other_NotAssigned) {
            other[script] = c;
        }
    }
    std::vector<Sample> samples;
    for (int s = QChar::Script_Common + 1; s < QChar::ScriptCount; ++s)
        if (const char32_t c = letter[s] ? letter[s] : other[s]) samples.push_back({CodePoint(c), Utf8(c)});
    return samples;
}

// The scripts this machine has no font for, which crashed the writer, and characters of no script.
inline std::vector<Sample> Classes() {
    return {
        {"Syriac", "\u0710"},        {"Thaana", "\u0780"},         {"Devanagari", "\u0915"},
        {"Bengali", "\u0995"},       {"Gurmukhi", "\u0A15"},       {"Gujarati", "\u0A95"},
        {"Oriya", "\u0B15"},         {"Tamil", "\u0B95"},          {"Telugu", "\u0C15"},
        {"Kannada", "\u0C95"},       {"Malayalam", "\u0D15"},      {"Sinhala", "\u0D9A"},
        {"Khmer", "\u1780"},         {"Devanagari conjunct", "\u0915\u094D\u0937"},
        {"Han", "\u6F22"},           {"kana", "\u30AB\u306A"},     {"Hangul", "\uD55C"},
        {"combining mark", "e\u0301"}, {"mark alone", "\u0301"},   {"enclosing mark", "\u20DD"},
        {"right-to-left override", "\u202Eabc\u202C"},             {"isolates", "\u2067x\u2069\u2066y\u2069"},
        {"right-to-left mark", "\u200F"}, {"zero width", "\u200B\u200C\u200D"},
        {"private use", "\uE000"},   {"private use plane", "\U000F0000\U00100000"},
        {"emoji", "\U0001F600"},     {"emoji sequence", "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
        {"flag", "\U0001F1F3\U0001F1F4"}, {"skin tone", "\U0001F44D\U0001F3FD"},
        {"variation selector", "\u2764\uFE0F"}, {"noncharacters", "\uFDD0\uFFFE\uFFFF"},
        {"unassigned", "\u0378\U000E0080"}, {"replacement character", "\uFFFD"},
        {"soft hyphen", "a\u00ADb"}, {"controls", "\x01\x1B\x7F\u0085"}, {"tab and breaks", "a\tb\r\nc\u2028d"},
        {"nul", std::string("a\0b", 3)}, {"invalid bytes", "\xFF\xFE"}, {"overlong", "\xC0\xAF"},
        {"surrogate bytes", "\xED\xA0\x80"}, {"cut sequence", "\xE0\xA4"},
    };
}

}  // namespace TextSamples
