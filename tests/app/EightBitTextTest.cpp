/*
 * Checks how texts of unknown 8-bit encoding are shown as UTF-8 and how typed UTF-8 is turned back
 * into file bytes. A text is classed as ASCII, UTF-8 or Latin-1, and the form of a whole file is
 * the union of the forms of its texts. That form decides which bytes typed text becomes, and text
 * that would not show again as typed is refused with an explanation.
 */
#include "app/EightBitText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Utils::TextForm;

TEST(EightBitText, OnlyWellFormedUtf8IsShownAsUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        bool utf8;
    };
    // The literals are split after a hex escape because the escape takes in every hex digit that
    // follows, so "\x9C5001" would be one oversized character. Overlong forms encode a character
    // in more bytes than needed, as C0 AF does for the slash; ED A0 80 would be U+D800.
    const std::vector<Case> cases = {
        {"ASCII", "S  5001.00", true},
        {"two bytes", "\xC3\x9C" "5001", true},
        {"three bytes", "L\xE0\xA4\x95", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"highest code point", "\xF4\x8F\xBF\xBF", true},
        {"Latin-1 byte", "\xDC" "5001", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut short at the end", "ab\xE0\xA4", false},
        {"lone continuation", "\x80", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utils::IsValidUtf8(c.bytes), c.utf8) << c.what;
        const std::string shown = Utils::EightBitToUtf8(c.bytes);
        EXPECT_TRUE(Utils::IsValidUtf8(shown)) << c.what;
        // One malformed sequence makes the whole text Latin-1, where each byte from 0x80 up turns
        // into two. "ab" with two stray bytes grows from 4 to 6.
        if (c.utf8)
            EXPECT_EQ(shown, c.bytes) << c.what;
        else
            EXPECT_EQ(shown.size(), c.bytes.size() + std::count_if(c.bytes.begin(), c.bytes.end(), [](char b) {
                                        // Where char is signed, such a byte is negative and would
                                        // never reach 0x80 without the cast.
                                        return static_cast<unsigned char>(b) >= 0x80;
                                    })) << c.what;
    }
    EXPECT_EQ(Utils::EightBitToUtf8("\xDC" "5001"), "\xC3\x9C" "5001");
}

TEST(EightBitText, FormsOfTextsAndOfTheirUnion) {
    EXPECT_EQ(Utils::TextFormOf("5001.00"), TextForm::Ascii);
    EXPECT_EQ(Utils::TextFormOf("\xC3\x9C" "5001"), TextForm::Utf8);
    EXPECT_EQ(Utils::TextFormOf("\xDC" "5001"), TextForm::Latin1);
    // ASCII gives way to either other form, and Latin-1 wins over UTF-8 in both orders, since a
    // single Latin-1 text rules out reading the whole as UTF-8.
    EXPECT_EQ(Utils::Joined(TextForm::Ascii, TextForm::Ascii), TextForm::Ascii);
    EXPECT_EQ(Utils::Joined(TextForm::Ascii, TextForm::Utf8), TextForm::Utf8);
    EXPECT_EQ(Utils::Joined(TextForm::Latin1, TextForm::Utf8), TextForm::Latin1);
    EXPECT_EQ(Utils::Joined(TextForm::Utf8, TextForm::Latin1), TextForm::Latin1);
}

// Typed text goes into the bytes that show as it again, or is refused with the characters named.
TEST(EightBitText, TypedTextBecomesBytesThatShowAsItOrIsRefused) {
    struct Case {
        const char* what;
        std::string typed;
        TextForm form;
        std::string bytes;  // empty when refused
        std::vector<std::string> problemWords;
    };
    const std::string devanagari = "L\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7" "1";  // Lक्ष1
    const std::string han = "L\xE4\xB8\xAD" "1";                                      // L中1
    // An ASCII file takes é as the Latin-1 byte E9, not as UTF-8. The last case types the two
    // characters U+00C3 and U+00A9: their Latin-1 bytes C3 A9 are valid UTF-8 and would show as é,
    // so the text is refused.
    const std::vector<Case> cases = {
        {"ASCII anywhere", "S 5001", TextForm::Ascii, "S 5001", {}},
        {"Latin-1 character in an ASCII file", "L\xC3\xA9" "1", TextForm::Ascii, "L\xE9" "1", {}},
        {"Latin-1 character in a Latin-1 file", "L\xC3\xA9" "1", TextForm::Latin1, "L\xE9" "1", {}},
        {"Latin-1 character in a UTF-8 file", "L\xC3\xA9" "1", TextForm::Utf8, "L\xC3\xA9" "1", {}},
        {"Han in a UTF-8 file", han, TextForm::Utf8, han, {}},
        {"Han in an ASCII file", han, TextForm::Ascii, "", {"\xE4\xB8\xAD (U+4E2D)"}},
        {"Devanagari in a Latin-1 file",
         devanagari,
         TextForm::Latin1,
         "",
         {"\xE0\xA4\x95 (U+0915), \xE0\xA5\x8D (U+094D) or \xE0\xA4\xB7 (U+0937)"}},
        {"bytes that read as UTF-8", "\xC3\x83\xC2\xA9", TextForm::Latin1, "", {"shown as \"\xC3\xA9\""}},
    };
    for (const Case& c : cases) {
        // Both outputs start out stale, so a success that fails to set the bytes or clear the
        // problem text is caught.
        std::string bytes = "stale";
        std::string problem = "stale";
        const bool kept = Utils::Utf8ToEightBit(c.typed, c.form, bytes, problem);
        EXPECT_EQ(kept, !c.bytes.empty()) << c.what << ": " << problem;
        if (kept) {
            EXPECT_EQ(bytes, c.bytes) << c.what;
            EXPECT_EQ(Utils::EightBitToUtf8(bytes), c.typed) << c.what;
            EXPECT_TRUE(problem.empty()) << c.what;
        }
        for (const std::string& word : c.problemWords)
            EXPECT_NE(problem.find(word), std::string::npos) << c.what << ": " << problem;
        // Characters must be named as themselves, not replaced by a question mark.
        EXPECT_EQ(problem.find('?'), std::string::npos) << c.what << ": " << problem;
    }
    std::string bytes;
    std::string problem;
    // Ten different characters are typed; the message names eight and counts the other two.
    EXPECT_FALSE(Utils::Utf8ToEightBit("\xE4\xB8\xAD\xE4\xB8\x80\xE4\xB8\x81\xE4\xB8\x82\xE4\xB8\x83\xE4\xB8\x84"
                                       "\xE4\xB8\x85\xE4\xB8\x86\xE4\xB8\x87\xE4\xB8\x88",
                                       TextForm::Ascii, bytes, problem));
    EXPECT_NE(problem.find("and 2 more"), std::string::npos) << problem;
    // A repeated character is named once, so the first and last find meet at the same place.
    EXPECT_FALSE(Utils::Utf8ToEightBit("\xE4\xB8\xAD-\xE4\xB8\xAD", TextForm::Latin1, bytes, problem));
    EXPECT_EQ(problem.find("U+4E2D"), problem.rfind("U+4E2D")) << problem;
}

}  // namespace
