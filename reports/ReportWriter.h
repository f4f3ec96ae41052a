#pragma once
// The document writer through which every PDF report is written: named text styles, page margins,
// page furniture (logo, header and footer texts, page number), paragraph indents, the horizontal
// writing position and document outlines, and the operations a document engine carries out.
// Lengths are inches, font sizes points, colours Windows colour values (0x00BBGGRR), pixels those
// of the writer's image resolution.
#include <QImage>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Gui {
class Canvas;
}

namespace App {

struct Style {
    std::string font_name;
    std::int32_t size = 10;
    bool bold = false;
    bool italic = false;
    std::uint32_t colour = 0;
    // Kept with the style (1..4 for titles, headings, header and footer); nothing reads it.
    std::int32_t level = 0;

    bool operator==(const Style&) const = default;
};

Style DefaultStyle();

class ReportWriter {
public:
    explicit ReportWriter(const std::string& outputFile);
    virtual ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    void SetStyle(const std::string& name, const std::string& fontName, std::int32_t size, bool bold, bool italic,
                  std::uint32_t colour, std::int32_t level);
    // An absent name is added with the default style first.
    Style GetStyle(const std::string& name);
    void SelectStyle(const std::string& name);
    const std::string& CurrentStyle() const { return current_style; }
    bool HasStyle(const std::string& name) const { return styles.count(name) != 0; }

    void EnableOutlines() { outlines_enabled = true; }
    bool OutlinesEnabled() const { return outlines_enabled; }
    void AddOutline(const std::string& text, std::int32_t level);

    void SetTopMargin(double inches) { top_margin = inches; }
    void SetLeftMargin(double inches) { left_margin = inches; }
    void SetRightMargin(double inches) { right_margin = inches; }
    void SetBottomMargin(double inches) { bottom_margin = inches; }
    double GetTopMargin() const { return top_margin; }
    // Inches from the top of the page to where drawing clears the page header: at least the top
    // margin, more when the header band reaches below it.
    virtual double BodyTop() { return top_margin; }
    double GetLeftMargin() const { return left_margin; }
    double GetRightMargin() const { return right_margin; }
    double GetBottomMargin() const { return bottom_margin; }

    void SetHeaderImage(const QImage& image);
    bool HasHeaderImage() const { return has_header_image; }
    void SetHeaderLeft(const std::string& style, const std::string& text);
    void SetHeaderCentre(const std::string& style, const std::string& text);
    void SetHeaderLine2(const std::string& text) { header_line2 = text; }
    void SetHeaderLine3(const std::string& text) { header_line3 = text; }
    void SetFooterLeft(const std::string& style, const std::string& text);
    void SetFooterRight(const std::string& style, const std::string& text);
    // place: 0 none, 1 header, 2 footer; alignment: 0 left, 1 centred, 2 right.
    void SetPageNumber(const std::string& style, std::int32_t place, std::int32_t alignment);
    void SetPositionX(double inches) { x_position = inches; }
    double GetPositionX() const { return x_position; }
    const std::string& OutputFile() const { return output_file; }

    virtual void SetDocumentInfo(const std::string& author, const std::string& keywords, const std::string& subject,
                                 const std::string& title) = 0;
    // Starts the document with its first page open; false (and the reason in LastError) when the
    // document cannot be started.
    virtual bool BeginDocument() = 0;
    // Ends the document and writes it to the output file; false when that fails.
    virtual bool SaveDocument() = 0;
    // After a save that failed: the document held something only the general PDF writer draws, and
    // nothing was written; drawn again through that writer, it will be.
    virtual bool WantsGeneralWriter() const { return false; }
    virtual std::int32_t InchesToPixels(double inches) = 0;
    virtual double PixelsToInches(std::int32_t pixels) = 0;
    // 0 A0, 1 A1, 2 A2, 3 A3, anything else A4.
    virtual void SetPaperSize(std::int32_t code);
    virtual void SectionBreak() = 0;
    // 0: a new page only when something was written on this one; otherwise always.
    virtual void NewPage(std::int32_t mode) = 0;
    // 1 landscape, anything else portrait; from the next page on.
    virtual void SetOrientation(std::int32_t orientation) = 0;
    virtual double GetPageWidth() = 0;
    virtual double GetPageHeight() = 0;
    virtual double GetTextWidth(const std::string& text);
    virtual void WriteText(const std::string& text) = 0;
    virtual void WriteHTMLText(const std::string& text);
    virtual void WriteLink(const std::string& before, const std::string& linkText, const std::string& after,
                           const std::string& uri);
    virtual void WriteParagraph(const std::string& text) = 0;
    virtual void WriteParagraphs(const std::vector<std::string>& texts);
    virtual void NewLine() = 0;
    virtual std::int32_t GetLinesLeft() = 0;
    // Inches of one line of a style's font.
    virtual double StyleLineHeight(const std::string& style) = 0;
    virtual void SetIndents(double left, double right);
    virtual void ClearIndents();
    virtual bool WriteTextFile(const std::string& path) = 0;
    virtual bool WriteRichTextFile(const std::string& path) = 0;
    virtual bool IsAvailable() = 0;
    virtual void DrawImageFile(const std::string& path, double scale, std::int32_t alignment, bool advance) = 0;
    virtual void DrawBitmap(const QImage& bitmap, double scale, std::int32_t alignment, bool advance) = 0;
    // A canvas of the current page in image pixels from its top-left corner; null without one.
    virtual Gui::Canvas* GetCanvas() = 0;
    virtual void MoveToPixel(std::int32_t pixels) = 0;
    virtual void DrawRectangle(double x1, double y1, double x2, double y2);
    virtual void ApplyStyleFont(const std::string& name) = 0;
    virtual void AddOutlineEntry(const std::string& text, std::int32_t level) = 0;

    const std::string& LastError() const { return last_error; }

protected:
    void DefineDefaultStyles();
    void SetDefaultFurniture();

    std::string current_style;
    std::string header_left_style, header_centre_style, footer_left_style, footer_right_style, page_number_style;
    double top_margin = 1.0, left_margin = 1.0, right_margin = 1.0, bottom_margin = 1.0;
    std::string header_left, header_centre, header_line2, header_line3, footer_left, footer_right;
    bool has_header_image = false;
    QImage header_image;
    std::int32_t page_number_place = 0;
    std::int32_t page_number_alignment = 0;
    double left_indent = 0, right_indent = 0;
    double x_position = 0;
    bool outlines_enabled = false;
    std::string output_file;
    std::map<std::string, Style> styles;
    std::string last_error;
};

}  // namespace App
