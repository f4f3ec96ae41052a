#pragma once
// The texts of survey files are 8-bit bytes. One rule shows them as characters, in every window,
// report and table: as UTF-8 when the bytes are valid UTF-8, else one Latin-1 character a byte. Text
// the user types goes back by the same rule, into the bytes the file's texts are written in, so that
// it is shown as typed again; a character the file has no bytes for is refused, never replaced.
#include <cstdint>
#include <string>
#include <string_view>

namespace Utils {

// Strict: no overlong forms, surrogates or code points past U+10FFFF.
bool IsValidUtf8(std::string_view bytes);
// The characters the bytes show as, in UTF-8.
std::string EightBitToUtf8(std::string_view bytes);
// The code point's UTF-8 bytes after the text.
void AppendUtf8(std::string& text, std::uint32_t point);

// What a file's texts are written in, as their bytes tell.
enum class TextForm { Ascii, Utf8, Latin1 };
TextForm TextFormOf(std::string_view bytes);
// The form of two sets of texts together: Latin-1 when either holds bytes that are not UTF-8,
// else UTF-8 when either holds UTF-8 beyond ASCII.
TextForm Joined(TextForm a, TextForm b);

// The characters of a typed text (UTF-8) beyond ASCII, each once as they come, as "é (U+00E9)";
// empty when it has none.
std::string CharactersBeyondAscii(std::string_view text);

// The bytes of a typed text (UTF-8) in a file of that form: UTF-8 in a UTF-8 file, one byte a
// character in any other. False, with the reason naming the characters, when the file cannot hold
// them or its bytes would be shown as another text.
bool Utf8ToEightBit(std::string_view text, TextForm form, std::string& bytes, std::string& problem);

}  // namespace Utils
