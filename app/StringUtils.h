#pragma once
// Number reading, field cutting and fixed-width record helpers. Text is UTF-8 and is cut as bytes;
// positions count from 1 unless a function says otherwise. Numbers are read with "." whatever the
// process locale.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Utils {

// --- Numbers ---------------------------------------------------------------------------------

// Blanks (code 32) around the number, sign, digits with "." and an exponent; "NAN", "INF", "+INF"
// and "-INF" in any case. Anything else, tabs and thousands separators included, gives the default.
double ToDouble(std::string_view text, double defaultValue);
// Decimal, or hexadecimal after "$", "x", "X", "0x" or "0X" (32 bits taken as they are, so
// "$FFFFFFFF" is -1). Leading blanks only; anything else gives the default.
std::int32_t ToInt(std::string_view text, std::int32_t defaultValue);
// The same grammars without a default: false for a text that is not a number. TryParseDouble does
// not take the NAN and INF texts.
bool TryParseDouble(std::string_view text, double& value);
bool TryParseInt(std::string_view text, std::int32_t& value);
// TryParseDouble that also takes the NAN and INF texts of ToDouble.
bool TryParseReal(std::string_view text, double& value);
// Fixed decimals with "." (no locale), halves rounded away from zero on 17 significant digits;
// "NAN", "INF" and "-INF" for the special values.
std::string FormatFixed(double value, int decimals);
// The value of the digits that end the text; -1 when the text does not end in a digit.
std::int32_t TrailingNumber(std::string_view text);
// Not empty, digits and "." only, "-" allowed first: a quick filter, not a full number test.
bool IsNumberText(std::string_view text);
// The first run of digits, "." and "-" read as a real; EConvertError when there is none or it is
// not a number.
double ExtractFirstNumber(std::string_view text);
int CharToBase62Digit(char c);

// --- Trimming and splitting ------------------------------------------------------------------

// White space as C's isspace takes it in the "C" locale: blank, tab, line feed, vertical tab,
// form feed and carriage return.
inline bool IsCWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// Removes every character with a code from 0 to 32 at both ends.
std::string Trim(std::string_view text);
std::string_view TrimView(std::string_view text);
// ASCII-only case folding and comparison.
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// One field more than there are delimiters; empty fields are kept.
std::vector<std::string> SplitText(std::string_view text, char delimiter, bool trim);
// Trimmed fields read as integers (0 for a non-number); empty fields are skipped.
std::vector<std::int32_t> SplitToInts(std::string_view text, char delimiter);
// Both parts are always set; without the delimiter the whole text is the first part.
void SplitAtFirst(std::string_view text, std::string& first, std::string& second, char delimiter, bool trim);
// Breaks a long title in two at a delimiter near its middle; false, parts untouched, when it can't.
bool SplitNearMiddle(std::string_view text, int minLength, bool trim, std::string& first, std::string& second);
// Cuts at blanks, or at tabs only when the text holds no blank; empty pieces are kept.
void SplitWordsToStrings(const char* text, std::vector<std::string>& list);
int VectorToStrings(const std::vector<std::string>& texts, std::vector<std::string>& list);

// Offset (from 0) and length of fields first..last of a delimited record. "^t" in the delimiter
// stands for a tab; with colonIsDelimiter a ":" also ends a field. A negative field gives 0, 0.
void FindDelimitedFieldRange(std::string_view record, std::string_view delimiter, bool colonIsDelimiter,
                             int firstField, int lastField, int& start, int& length);
// The fields (runs of equal characters, from 0) of a fixed-width format text that the range
// position..position+width-1 (from 0) touches. An empty format leaves both outputs alone.
void CountFormatFields(std::string_view format, int position, int width, int& firstField, int& lastField);

// --- Changing texts --------------------------------------------------------------------------

void PadOrTruncate(std::string& text, int length);
std::string Abbreviate(std::string_view text, int maxLength, bool ellipsis);
std::string ReplaceText(std::string_view text, std::string_view oldText, std::string_view newText, bool all);
// Each character of the set, in the set's order, replaced everywhere by the replacement.
std::string ReplaceEachChar(std::string_view text, std::string_view characters, std::string_view replacement);
// "1 file", "2 files"; an empty plural is the singular with "s"; an empty singular gives the count.
std::string CountText(int count, const std::string& singular, const std::string& plural);

// --- 8-bit buffers owned by the caller -------------------------------------------------------

// Trims C white space in place; null when the buffer is null or empty on entry.
char* TrimAnsi(char* buffer);
char* StrLowerAnsi(char* buffer);
char* StrUpperAnsi(char* buffer);
// Copies up to count characters from position into destination (destinationSize bytes, room for
// the terminator included), cut at the source's end and at the destination's size. False, with
// the destination emptied, for a position below 1 or more than one past the end, a negative count
// or a missing buffer.
bool SubStrAnsi(const char* source, int position, int count, char* destination, std::size_t destinationSize);
// The same cut of a text; at most 255 characters are taken.
bool SubStringAnsi(std::string_view text, int position, int count, std::string& result);
// Writes source over destination from position on; the destination never grows.
void OverwriteAtAnsi(char* destination, const char* source, int position);

// One replacement in a grid cell for find-and-replace. With wildcard the replacement is a template
// of the whole cell ("?" keeps a character). Otherwise the first occurrence of search at or after
// *from replaces; *from then moves past the inserted text, so a caller that repeats until false
// replaces each occurrence once, left to right, even when the replacement holds the search text.
// An empty search text occurs only at the start of the cell. True when the cell changed.
bool ReplaceInCell(std::string& cell, std::string_view search, std::string_view replacement, bool matchCase,
                   bool wildcard, std::size_t* from = nullptr);

}  // namespace Utils
