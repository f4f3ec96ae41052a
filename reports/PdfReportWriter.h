#pragma once
// The PDF implementation of the report writer. Pages are drawn with QPainter, on the program's own PDF
// document or on a QPdfWriter into memory; the writer keeps its own account of the space left on the
// page, draws the page furniture when a page is finished, and at the save adds bookmarks and links
// and writes the file in one piece.
#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <map>
#include <memory>

#include "gui/canvas/Canvas.h"
#include "reports/PdfDocumentExtras.h"
#include "reports/ReportPdfDocument.h"
#include "reports/ReportWriter.h"
#include "reports/ReportWriterFactory.h"

namespace App {

class PdfReportWriter : public ReportWriter {
public:
    // Pixels per inch of the page canvas and of pictures.
    static constexpr int SOURCE_DPI = 300;

    explicit PdfReportWriter(const std::string& outputFile, PdfWriting writing = PdfWriting::Own);
    ~PdfReportWriter() override;

    void SetDocumentInfo(const std::string& author, const std::string& keywords, const std::string& subject,
                         const std::string& title) override;
    bool BeginDocument() override;
    bool SaveDocument() override;
    std::int32_t InchesToPixels(double inches) override;
    double PixelsToInches(std::int32_t pixels) override;
    void SetPaperSize(std::int32_t code) override;
    void SectionBreak() override;
    void NewPage(std::int32_t mode) override;
    void SetOrientation(std::int32_t orientation) override { this->orientation = orientation; }
    double GetPageWidth() override;
    double GetPageHeight() override;
    double GetTextWidth(const std::string& text) override;
    void WriteText(const std::string& text) override;
    void WriteHTMLText(const std::string& text) override;
    void WriteLink(const std::string& before, const std::string& linkText, const std::string& after,
                   const std::string& uri) override;
    void WriteParagraph(const std::string& text) override;
    void NewLine() override;
    std::int32_t GetLinesLeft() override;
    double StyleLineHeight(const std::string& style) override;
    bool WriteTextFile(const std::string& path) override;
    bool WriteRichTextFile(const std::string& path) override;
    bool IsAvailable() override { return true; }
    void DrawImageFile(const std::string& path, double scale, std::int32_t alignment, bool advance) override;
    void DrawBitmap(const QImage& bitmap, double scale, std::int32_t alignment, bool advance) override;
    Gui::Canvas* GetCanvas() override { return canvas.get(); }
    void MoveToPixel(std::int32_t pixels) override;
    double BodyTop() override;
    void DrawRectangle(double x1, double y1, double x2, double y2) override;
    void ApplyStyleFont(const std::string& name) override;
    void AddOutlineEntry(const std::string& text, std::int32_t level) override;
    bool WantsGeneralWriter() const override { return wants_general_writer; }

    // Pages begun so far (1 after BeginDocument).
    int PageCount() const { return page_count; }
    double SpaceLeft() const { return space_left; }
    double LineHeight() const;

protected:
    // Height from the current line to the bottom of the body, in inches.
    double space_left = 0;
    double page_start_space = 0;

private:
    struct Snapshot {
        std::string header_left, header_centre, header_line2, header_line3, footer_left, footer_right;
        double x[7] = {};  // the six texts and the page number
    };

    // The paper in inches as the orientation turns it.
    QSizeF PageInches() const;
    double BodyHeight() const;
    double BodyWidth() const;
    double CurrentY() const { return BodyHeight() - space_left; }
    bool PageEmpty() const { return space_left == page_start_space; }
    double AlignedX(const std::string& text, const std::string& style, std::int32_t alignment);
    void TakeFurnitureSnapshot();
    void ApplyPageLayout();
    void StartPageBody();
    void DrawFurniture();
    void DrawTextAt(double bandX, double bandY, const std::string& text);
    void EndLine();
    void AdvanceTo(double target);
    void PlaceBitmap(const QImage& bitmap, double scale, std::int32_t alignment, bool advance);
    QFont FontOf(const Style& style);
    struct FontMeasures {
        double height = 0, ascent = 0;  // pixels
        std::string key;
    };
    // The measures of a style's font (f, made by FontOf).
    const FontMeasures& MeasuresOf(const Style& style, const QFont& f);
    QColor ColourOf(const Style& style);
    // A style's font as the page draws it, with its measures and colour, as the style now stands.
    struct StyleFont {
        Style style;
        QFont font;
        FontMeasures measures;
        QColor colour;
    };
    const StyleFont& StyleFontOf(const std::string& style);
    double TextWidthIn(const QFont& font, const std::string& text) const;

    // The program's own document, or Qt's writer into memory; the device either of them draws on.
    std::unique_ptr<ReportPdfDocument> own;
    QByteArray bytes;
    QBuffer stream;
    std::unique_ptr<QPdfWriter> pdf;
    QPaintDevice* device = nullptr;
    // The own document's engine, which draws single lines of text itself.
    Gui::DirectTextEngine* direct = nullptr;
    bool wants_general_writer = false;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<Gui::Canvas> canvas;
    QFont font;
    // Of the font: its line height in inches, its ascent in pixels and its key.
    double line_height = 0.0;
    double font_ascent = 0.0;
    std::string font_key;
    QColor font_colour;
    std::int32_t orientation = 0;
    std::int32_t paper_size = 4;
    bool line_open = false;
    bool began = false;
    bool saved = false;
    Snapshot snapshot;
    bool snapshot_pending = true;
    int last_top_outline = -1;
    int page_count = 0;
    PdfExtras extras;
    // Widths of the texts AlignedX placed, by their style's font and the text: every page places the
    // same furniture.
    std::map<std::string, double> aligned_widths;
    std::map<std::string, StyleFont> style_fonts;
    // The texts DrawTextAt drew, laid out, by font and text.
    std::map<std::string, std::unique_ptr<QTextLayout>> placed_texts;
    std::string doc_title, doc_author, doc_subject, doc_keywords;
};

}  // namespace App
