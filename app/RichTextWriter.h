#pragma once
// A rich-text (RTF 1.x) document built paragraph by paragraph: fonts, sizes, bold, italic and underlined runs,
// text colours and left tab stops, the styles that the program's reports and logs are written in.
// Text is UTF-8; characters outside ASCII are written as Unicode escapes with a '?' fallback.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Utils {

class RichTextWriter {
public:
    RichTextWriter();

    // The character format of the text that follows. colour: 0x00BBGGRR.
    void SetFont(const std::string& name, bool fixedPitch = false);
    void SetSize(double points);
    void SetBold(bool bold);
    void SetItalic(bool italic);
    void SetUnderline(bool underline);
    void SetColour(std::uint32_t colour);
    // Left tab stops of the paragraphs begun from now on, in inches from the left margin.
    void SetTabStops(const std::vector<double>& inches);

    // Text of the current paragraph: a tab moves to the next tab stop, a line break ends the paragraph.
    void Write(std::string_view text);
    // Ends the current paragraph (an empty one when nothing was written since the last).
    void EndParagraph();

    // The whole document; a paragraph still open stays the last, without a paragraph mark.
    std::string Document();

private:
    struct Format {
        int font = 0;
        int halfPoints = 20;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        int colour = 0;
        bool operator==(const Format&) const = default;
    };
    void StartParagraph();
    void ApplyFormat();

    std::vector<std::pair<std::string, bool>> fonts_;
    std::vector<std::uint32_t> colours_;
    std::vector<int> tabTwips_;
    Format wanted_;
    Format written_;
    bool inParagraph_ = false;
    std::string body_;
};

}  // namespace Utils
