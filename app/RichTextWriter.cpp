#include "app/RichTextWriter.h"

#include <algorithm>
#include <cmath>

namespace Utils {

namespace {

constexpr double TwipsPerInch = 1440.0;

// Decodes one UTF-8 character at text[i], moving i past it; a byte that begins no well-formed
// sequence reads as the Latin-1 character of its value.
char32_t NextCharacter(std::string_view text, std::size_t& i) {
    const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    const std::size_t extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 && lead < 0xF0 ? 2 : lead >= 0xC0 && lead < 0xE0 ? 1 : 0;
    char32_t value = lead & (0x7F >> (extra == 0 ? 0 : extra + 1));
    bool wellFormed = extra > 0 && i + extra < text.size();
    for (std::size_t k = 1; wellFormed && k <= extra; ++k) {
        wellFormed = (byte(i + k) & 0xC0) == 0x80;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if (!wellFormed) {
        ++i;
        return lead;
    }
    i += extra + 1;
    return value;
}

void AppendUnicode(std::string& out, char32_t c) {
    // RTF's \u takes a signed 16-bit value; characters beyond take a surrogate pair.
    const auto unit = [&out](unsigned value) {
        out += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(value))) + '?';
    };
    if (c < 0x10000) {
        unit(static_cast<unsigned>(c));
    } else {
        const char32_t v = c - 0x10000;
        unit(0xD800 + static_cast<unsigned>(v >> 10));
        unit(0xDC00 + static_cast<unsigned>(v & 0x3FF));
    }
}

// A font name as a font table holds it: the characters that end or open groups are left out, and
// those outside ASCII are escaped as in the text, since the table is read in the document's code page.
std::string TableName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const char32_t c = NextCharacter(name, i);
        if (c >= 0x80)
            AppendUnicode(out, c);
        else if (c >= 0x20 && c != ';' && c != '{' && c != '}' && c != '\\')
            out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

RichTextWriter::RichTextWriter() {
    fonts_.emplace_back("Liberation Sans", false);
    colours_.push_back(0);
}

void RichTextWriter::SetFont(const std::string& name, bool fixedPitch) {
    const std::string clean = TableName(name);
    auto found = std::find_if(fonts_.begin(), fonts_.end(), [&clean](const auto& font) { return font.first == clean; });
    if (found == fonts_.end()) found = fonts_.insert(fonts_.end(), {clean, fixedPitch});
    wanted_.font = static_cast<int>(found - fonts_.begin());
}

void RichTextWriter::SetSize(double points) {
    wanted_.halfPoints = std::max(1, static_cast<int>(std::lround(points * 2.0)));
}

void RichTextWriter::SetBold(bool bold) { wanted_.bold = bold; }

void RichTextWriter::SetItalic(bool italic) { wanted_.italic = italic; }

void RichTextWriter::SetUnderline(bool underline) { wanted_.underline = underline; }

void RichTextWriter::SetColour(std::uint32_t colour) {
    colour &= 0xFFFFFF;
    auto found = std::find(colours_.begin(), colours_.end(), colour);
    if (found == colours_.end()) found = colours_.insert(colours_.end(), colour);
    wanted_.colour = static_cast<int>(found - colours_.begin());
}

void RichTextWriter::SetTabStops(const std::vector<double>& inches) {
    tabTwips_.clear();
    for (const double at : inches) tabTwips_.push_back(static_cast<int>(std::lround(at * TwipsPerInch)));
    std::sort(tabTwips_.begin(), tabTwips_.end());
}

void RichTextWriter::StartParagraph() {
    if (inParagraph_) return;
    // Each paragraph states its whole format: a reader needs no state from the one before.
    body_ += "\\pard\\plain";
    for (const int at : tabTwips_) body_ += "\\tx" + std::to_string(at);
    // The last control word's delimiter: text that follows in the default format is not read as
    // part of it (letters as its name, digits as its value, a blank as the delimiter itself).
    body_ += ' ';
    written_ = Format{};
    written_.halfPoints = 24;  // \plain's size
    inParagraph_ = true;
    ApplyFormat();
}

void RichTextWriter::ApplyFormat() {
    if (wanted_ == written_) return;
    std::string words;
    if (wanted_.font != written_.font) words += "\\f" + std::to_string(wanted_.font);
    if (wanted_.halfPoints != written_.halfPoints) words += "\\fs" + std::to_string(wanted_.halfPoints);
    if (wanted_.bold != written_.bold) words += wanted_.bold ? "\\b" : "\\b0";
    if (wanted_.italic != written_.italic) words += wanted_.italic ? "\\i" : "\\i0";
    if (wanted_.underline != written_.underline) words += wanted_.underline ? "\\ul" : "\\ulnone";
    if (wanted_.colour != written_.colour) words += "\\cf" + std::to_string(wanted_.colour);
    body_ += words + ' ';
    written_ = wanted_;
}

void RichTextWriter::Write(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\r') {
            ++i;
            continue;
        }
        if (text[i] == '\n') {
            EndParagraph();
            ++i;
            continue;
        }
        StartParagraph();
        ApplyFormat();
        const char32_t c = NextCharacter(text, i);
        if (c == '\t')
            body_ += "\\tab ";
        else if (c == '\\' || c == '{' || c == '}')
            body_ += '\\', body_ += static_cast<char>(c);
        else if (c < 0x20)
            body_ += ' ';
        else if (c < 0x80)
            body_ += static_cast<char>(c);
        else
            AppendUnicode(body_, c);
    }
}

void RichTextWriter::EndParagraph() {
    StartParagraph();
    body_ += "\\par\r\n";
    inParagraph_ = false;
}

std::string RichTextWriter::Document() {
    // The last paragraph needs no mark of its end: without one, text read back ends as it did.
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\r\n{\\fonttbl";
    for (std::size_t f = 0; f < fonts_.size(); ++f)
        out += "{\\f" + std::to_string(f) + (fonts_[f].second ? "\\fmodern\\fprq1 " : "\\fswiss\\fprq2 ") +
               fonts_[f].first + ";}";
    out += "}\r\n{\\colortbl";
    for (const std::uint32_t colour : colours_)
        out += "\\red" + std::to_string(colour & 0xFF) + "\\green" + std::to_string((colour >> 8) & 0xFF) + "\\blue" +
               std::to_string((colour >> 16) & 0xFF) + ';';
    out += "}\r\n" + body_ + "}\r\n";
    return out;
}

}  // namespace Utils
