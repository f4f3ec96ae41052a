/*
 * Lays a report out on PDF pages from calls that write lines, pictures, links and outline entries.
 * Places are kept in inches and become device pixels when drawn; space_left, the height still free
 * in the body, falls as lines are written, and a paragraph that finds too little of it starts a
 * new page. One painter draws on either the program's own document or Qt's writer into a memory
 * buffer. Header and footer are drawn when a page is left, from a snapshot of their texts.
 * BeginDocument has to come before any drawing and SaveDocument once, at the end, when the links
 * and outlines gathered in extras are added.
 */
#include "reports/PdfReportWriter.h"

#include "gui/canvas/Canvas.h"
#include "gui/canvas/ShownText.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPageLayout>
#include <QPageSize>
#include <QTextDocument>
#include <QTextLayout>
#include <array>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "app/Definitions.h"
#include "app/MathUtils.h"
#include "app/VectorUtils.h"
#include "reports/ReportFonts.h"

namespace App {

namespace {

QString Q(const std::string& text) { return Gui::ShownText(text); }

// Codes outside 0 to 3 give A4, in step with SetPaperSize and PageInches, which use 4 for it.
QPageSize::PageSizeId PaperOf(std::int32_t code) {
    switch (code) {
    case 0: return QPageSize::A0;
    case 1: return QPageSize::A1;
    case 2: return QPageSize::A2;
    case 3: return QPageSize::A3;
    default: return QPageSize::A4;
    }
}

// A rich-text file's plain text: control words, their groups of fonts, colours and document
// information, and braces go; \par and \line end lines.
std::vector<std::string> RichTextLines(const std::string& rtf) {
    // Starts with one empty line, so that lines.back() is there from the first character on.
    std::vector<std::string> lines(1);
    // skipDepth is the depth of the group being left out, or -1. Groups inside it stay out too,
    // because only the brace at that same depth ends the skipping.
    int depth = 0, skipDepth = -1;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            continue;
        }
        if (c == '}') {
            // Compared before depth goes down, since the depth was noted with the group's own
            // brace counted. In {\rtf1{\fonttbl{\f0 Arial;}}Hi\par} skipping starts at depth 2,
            // lasts through the inner group and ends before Hi, and the result is the single line
            // Hi.
            if (depth == skipDepth) skipDepth = -1;
            --depth;
            continue;
        }
        if (c == '\\') {
            std::size_t j = i + 1;
            if (j < rtf.size() && !std::isalpha(static_cast<unsigned char>(rtf[j]))) {
                if (skipDepth < 0 && rtf[j] != '*' && rtf[j] != '\'' && rtf[j] != '\n' && rtf[j] != '\r')
                    lines.back() += rtf[j];
                if (rtf[j] == '*') skipDepth = depth;
                if (rtf[j] == '\'') j += 2;
                i = j;
                continue;
            }
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
            const std::string word = rtf.substr(i + 1, j - i - 1);
            while (j < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf[j])) || rtf[j] == '-')) ++j;
            // One space after a control word ends the word and is not text: "\par Next" starts the
            // new line with "Next".
            if (j < rtf.size() && rtf[j] == ' ') ++j;
            if (skipDepth < 0 && (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info"))
                skipDepth = depth;
            if (skipDepth < 0 && (word == "par" || word == "line")) lines.emplace_back();
            if (skipDepth < 0 && word == "tab") lines.back() += '\t';
            // The loop adds one again, so reading goes on at the first character not yet used.
            i = j - 1;
            continue;
        }
        // Line ends in the file itself mean nothing in rich text; only \par and \line break lines.
        if (c == '\r' || c == '\n' || skipDepth >= 0) continue;
        lines.back() += c;
    }
    // A text that ends with \par leaves an empty line behind it, which is dropped. Empty input
    // gives no lines at all.
    if (lines.back().empty()) lines.pop_back();
    return lines;
}

}  // namespace

PdfReportWriter::PdfReportWriter(const std::string& outputFile, PdfWriting writing)
    : ReportWriter(outputFile), stream(&bytes) {
    if (writing == PdfWriting::Own) {
        own = std::make_unique<ReportPdfDocument>(SOURCE_DPI);
        device = own.get();
        extras.info["Creator"] = COMPANY_NAME;
        // Null when the document's engine does not draw text directly; measuring and drawing then
        // go through Qt.
        direct = dynamic_cast<Gui::DirectTextEngine*>(own->paintEngine());
    } else {
        stream.open(QIODevice::WriteOnly);
        pdf = std::make_unique<QPdfWriter>(&stream);
        // Both devices get the same resolution, so inches times SOURCE_DPI are pixels on either.
        pdf->setResolution(SOURCE_DPI);
        pdf->setCreator(Q(COMPANY_NAME));
        device = pdf.get();
    }
    ApplyPageLayout();
    SelectStyle(current_style);
    space_left = page_start_space = BodyHeight();
}

// The canvas was made on the painter and goes first; the painter is then ended while its device
// still exists.
PdfReportWriter::~PdfReportWriter() {
    canvas.reset();
    if (painter && painter->isActive()) painter->end();
}

QSizeF PdfReportWriter::PageInches() const {
    // Asked for at every line; a page size looks its paper up in Qt's tables.
    static const std::array<QSizeF, 5> papers = [] {
        std::array<QSizeF, 5> sizes;
        for (std::int32_t code = 0; code < 5; ++code)
            sizes[static_cast<std::size_t>(code)] = QPageSize(PaperOf(code)).size(QPageSize::Inch);
        return sizes;
    }();
    // Landscape swaps the sides: A4 goes from about 8.27 by 11.69 inches to 11.69 by 8.27.
    const QSizeF size = papers[static_cast<std::size_t>(paper_size >= 0 && paper_size <= 3 ? paper_size : 4)];
    return orientation == 1 ? size.transposed() : size;
}

double PdfReportWriter::GetPageWidth() { return PageInches().width(); }

double PdfReportWriter::GetPageHeight() { return PageInches().height(); }

double PdfReportWriter::BodyHeight() const { return PageInches().height() - top_margin - bottom_margin; }

double PdfReportWriter::BodyWidth() const { return PageInches().width() - left_margin - right_margin; }

// The device gets no margins, because the drawing code adds them to each position itself; margins
// here would move everything twice. NewPage calls this again, so a changed paper or orientation
// reaches the device with the next page.
void PdfReportWriter::ApplyPageLayout() {
    const QPageLayout layout(QPageSize(PaperOf(paper_size)),
                             orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    if (own) own->SetPageLayout(layout);
    else pdf->setPageLayout(layout);
}

void PdfReportWriter::SetDocumentInfo(const std::string& author, const std::string& keywords,
                                        const std::string& subject, const std::string& title) {
    // Only collected here and written when the document is saved, so this may be called at any
    // time before that.
    extras.info["Author"] = author;
    extras.info["Keywords"] = keywords;
    extras.info["Subject"] = subject;
    extras.info["Title"] = title;
    extras.info["Creator"] = COMPANY_NAME;
    if (pdf) pdf->setTitle(Q(title));
}

bool PdfReportWriter::BeginDocument() {
    // A second call leaves the running document as it is.
    if (began) return true;
    ApplyPageLayout();
    painter = std::make_unique<QPainter>();
    if (!painter->begin(device)) {
        // With painter null again, the drawing methods return without drawing and a later call can
        // try anew.
        painter.reset();
        last_error = "cannot start the PDF document " + output_file;
        return false;
    }
    began = true;
    page_count = 1;
    canvas = std::make_unique<Gui::Canvas>(*painter);
    // Read once, here: switching outlines on or off later does not change how the viewer opens.
    extras.useOutlines = outlines_enabled;
    // Margins set after construction count from the first page on.
    space_left = page_start_space = BodyHeight();
    SelectStyle(current_style);
    TakeFurnitureSnapshot();
    return true;
}

bool PdfReportWriter::SaveDocument() {
    if (!began || saved) {
        last_error = began ? "the document " + output_file + " was saved already"
                           : "the document " + output_file + " was never begun";
        return false;
    }
    // The last page has no NewPage after it, so its header and footer are drawn here.
    DrawFurniture();
    // The canvas goes before its painter ends, and the painter has to end before the file can be
    // complete.
    canvas.reset();
    painter->end();
    // Set before the writing, so a save that fails cannot be repeated on this writer.
    saved = true;
    if (own) {
        if (!own->Complete()) {
            // The own document met something it does not draw. No file is written, and the flag
            // tells this case apart from a failure to write.
            wants_general_writer = true;
            last_error = "the document " + output_file + " holds " + own->Incompleteness() +
                         ", which only the general PDF writer draws";
            return false;
        }
        return WriteFinishedPdf(own->Finish(extras), output_file, last_error);
    }
    // Qt's writer has put the whole file into bytes by now; the extras are added to it from there.
    stream.close();
    return WritePdfWithExtras(bytes, extras, output_file, last_error);
}

std::int32_t PdfReportWriter::InchesToPixels(double inches) {
    // Cut, not rounded: 123.9 pixels become 123, so a way there and back can lose part of a pixel.
    return static_cast<std::int32_t>(std::trunc(inches * SOURCE_DPI));
}

double PdfReportWriter::PixelsToInches(std::int32_t pixels) { return static_cast<double>(pixels) / SOURCE_DPI; }

// The body's measures follow at once, the device's page only at the next ApplyPageLayout.
void PdfReportWriter::SetPaperSize(std::int32_t code) { paper_size = code >= 0 && code <= 3 ? code : 4; }

double PdfReportWriter::LineHeight() const { return line_height; }

double PdfReportWriter::TextWidthIn(const QFont& f, const std::string& text) const {
    double advance = 0;
    // Both ways measure in device pixels, hence the same division.
    if (direct && direct->TextAdvance(f, Q(text), advance)) return advance / SOURCE_DPI;
    return QFontMetricsF(f, device).horizontalAdvance(Q(text)) / SOURCE_DPI;
}

double PdfReportWriter::GetTextWidth(const std::string& text) { return TextWidthIn(font, text); }

void PdfReportWriter::SectionBreak() {
    if (PageEmpty()) return;
    // Three blank lines are worth it only if more than a line stays free after them: with lines of
    // 0.2 inches, 0.75 inches left are under the 0.8 needed and a new page starts.
    if (4 * LineHeight() >= space_left) {
        NewPage(1);
    } else {
        for (int i = 0; i < 3; ++i) NewLine();
    }
}

// Mode 0 turns the page only if something stands on it, any other mode in any case. Before
// BeginDocument and after SaveDocument no page is turned.
void PdfReportWriter::NewPage(std::int32_t mode) {
    const bool go = mode != 0 || !PageEmpty();
    if (snapshot_pending) {
        // Comes before DrawFurniture, so that the page being left gets the texts as they are now.
        TakeFurnitureSnapshot();
        snapshot_pending = false;
    }
    if (go && began && !saved) {
        // Has to precede the page change and the count: the painter still draws on the old page,
        // and "Page N" is built from page_count.
        DrawFurniture();
        ApplyPageLayout();
        if (own) own->NewPage();
        else pdf->newPage();
        ++page_count;
        line_open = false;
        StartPageBody();
    }
    // Done even when no page was turned: the present place then counts as the start for what is
    // measured from it.
    page_start_space = space_left;
    x_position = 0;
}

void PdfReportWriter::StartPageBody() {
    space_left = page_start_space = BodyHeight();
    TakeFurnitureSnapshot();
}

QFont PdfReportWriter::FontOf(const Style& style) {
    QFont f = ReportFont(style.font_name);
    f.setPointSizeF(style.size);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    return f;
}

QColor PdfReportWriter::ColourOf(const Style& style) {
    const std::uint32_t c = style.colour;
    // The lowest byte is red, then green, then blue: 0xFF8000 gives red 0, green 128 and blue 255.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

const PdfReportWriter::FontMeasures& PdfReportWriter::MeasuresOf(const Style& style, const QFont& f) {
    // For every writer of the thread: each metrics object looks its font up again, and a QC run's
    // reports ask for the same few styles over and over.
    thread_local std::map<std::string, FontMeasures> known;
    // The resolution is part of the key because the measures are in the device's pixels. The zero
    // character keeps a name that ends in digits apart from the size.
    std::string id = style.font_name + '\0' + std::to_string(style.size) + (style.bold ? 'b' : '-') +
                     (style.italic ? 'i' : '-') + std::to_string(device->logicalDpiY());
    auto [at, added] = known.try_emplace(std::move(id));
    if (added) {
        const QFontMetricsF metrics(f, device);
        at->second = FontMeasures{metrics.height(), metrics.ascent(), f.key().toStdString()};
    }
    return at->second;
}

const PdfReportWriter::StyleFont& PdfReportWriter::StyleFontOf(const std::string& name) {
    // A page selects its styles again for each of its texts.
    const Style style = GetStyle(name);
    auto [at, added] = style_fonts.try_emplace(name);
    StyleFont& known = at->second;
    // A style can be changed under the same name, so a kept entry is compared with the present
    // style and rebuilt when they differ.
    if (added || !(known.style == style)) {
        known.style = style;
        known.font = FontOf(style);
        known.measures = MeasuresOf(style, known.font);
        known.colour = ColourOf(style);
    }
    return known;
}

// Sets the fields that measuring and drawing read. The painter is told only while it is active,
// because styles are chosen before the document begins as well.
void PdfReportWriter::ApplyStyleFont(const std::string& name) {
    const StyleFont& chosen = StyleFontOf(name);
    font = chosen.font;
    line_height = chosen.measures.height / SOURCE_DPI;
    font_ascent = chosen.measures.ascent;
    font_key = chosen.measures.key;
    font_colour = chosen.colour;
    if (painter && painter->isActive()) {
        painter->setFont(font);
        painter->setPen(font_colour);
    }
}

double PdfReportWriter::AlignedX(const std::string& text, const std::string& style, std::int32_t alignment) {
    // Measured in the text's own style, so that centred and right-aligned texts sit where they should.
    const Style s = GetStyle(style);
    // Keyed by what decides the width, so two styles that differ only in colour share an entry.
    std::string key = s.font_name + '\0' + std::to_string(s.size) + (s.bold ? 'b' : '-') + (s.italic ? 'i' : '-') + text;
    auto [at, added] = aligned_widths.try_emplace(std::move(key), 0.0);
    if (added) at->second = TextWidthIn(StyleFontOf(style).font, text);
    // Only the width is kept; the place is worked out anew, as margins and paper may change. In a
    // body of 6.5 inches, a text of 2.5 starts at 2 when centred and at 4 when right-aligned.
    const double w = at->second;
    switch (alignment) {
    case 1: return (BodyWidth() - w) / 2;
    case 2: return BodyWidth() - w;
    default: return 0;
    }
}

// Holds the texts with their distances from the left margin, so that texts set while a page is
// being filled do not alter its header and footer, unless snapshot_pending asks for it.
void PdfReportWriter::TakeFurnitureSnapshot() {
    snapshot.header_left = header_left;
    snapshot.header_centre = header_centre;
    snapshot.header_line2 = header_line2;
    snapshot.header_line3 = header_line3;
    snapshot.footer_left = footer_left;
    snapshot.footer_right = footer_right;
    snapshot.x[0] = AlignedX(header_left, header_left_style, 0);
    snapshot.x[1] = AlignedX(header_centre, header_centre_style, 1);
    snapshot.x[2] = AlignedX(header_line2, header_centre_style, 1);
    snapshot.x[3] = AlignedX(header_line3, header_centre_style, 1);
    snapshot.x[4] = AlignedX(footer_left, footer_left_style, 0);
    snapshot.x[5] = AlignedX(footer_right, footer_right_style, 2);
}

// Takes inches from the page's corner, margins included, and does not move the writing position.
void PdfReportWriter::DrawTextAt(double pageX, double pageY, const std::string& text) {
    if (!painter || text.empty()) return;
    // Set for each text because the painter may lag behind the fields: WriteLink, for one, changes
    // font_colour alone.
    painter->setFont(font);
    painter->setPen(font_colour);
    // The top of the line's box at the text's top: its base line a font's ascent below.
    const QString shown = Q(text);
    double ascent = 0, width = 0;
    // A line with characters from another font can have a larger ascent than the style's font.
    // With 40 for the font and 46 for the line, the line's top goes 6 pixels higher and the base
    // lines still agree.
    if (direct && direct->LineMetrics(font, shown, ascent, width)) {
        // The program's own document keeps the texts it shaped for the reports of the run.
        direct->DrawLine(*painter, QPointF(pageX * SOURCE_DPI, pageY * SOURCE_DPI + font_ascent - ascent), font, shown);
        return;
    }
    // Every page draws the same furniture: each text is laid out once for the document.
    std::unique_ptr<QTextLayout>& layout = placed_texts[font_key + '\0' + text];
    // The colour is not part of the key, as the layout is drawn with the painter's present pen.
    if (!layout) layout = Gui::LayOutOneLine(text, font, device);
    if (layout->lineCount() == 0) return;
    const QTextLine line = layout->lineAt(0);
    layout->draw(painter.get(), QPointF(pageX * SOURCE_DPI, pageY * SOURCE_DPI + font_ascent - line.ascent()));
}

void PdfReportWriter::DrawFurniture() {
    if (!painter) return;
    // The styles chosen below replace the writer's current one, which is selected again at the end
    // so that the body goes on as before.
    const std::string remembered = current_style;
    const double left = left_margin;
    // Header band: below the page's top quarter of the top margin.
    const double headerTop = 0.25 * top_margin;
    double offset = 0;
    if (has_header_image && !header_image.isNull()) {
        // Fitted into a square of 0.4 inches and centred there: a picture of 200 by 100 becomes
        // 0.4 by 0.2 and sits 0.1 lower.
        const QSizeF fitted = QSizeF(header_image.size()).scaled(QSizeF(0.4, 0.4), Qt::KeepAspectRatio);
        const QRectF box((left + (0.4 - fitted.width()) / 2) * SOURCE_DPI,
                         (headerTop + (0.4 - fitted.height()) / 2) * SOURCE_DPI, fitted.width() * SOURCE_DPI,
                         fitted.height() * SOURCE_DPI);
        painter->drawImage(box, header_image);
        // Moves only the left header text aside; the centred lines keep their places.
        offset = 0.4;
    }
    SelectStyle(header_left_style);
    DrawTextAt(left + snapshot.x[0] + offset, headerTop, snapshot.header_left);
    SelectStyle(header_centre_style);
    // Taken with the centre style selected, since it spaces the second and third lines below.
    const double h = LineHeight();
    DrawTextAt(left + snapshot.x[1], headerTop, snapshot.header_centre);
    if (!snapshot.header_line2.empty()) DrawTextAt(left + snapshot.x[2], headerTop + h, snapshot.header_line2);
    if (!snapshot.header_line3.empty()) DrawTextAt(left + snapshot.x[3], headerTop + 2 * h, snapshot.header_line3);
    const std::string number = "Page " + std::to_string(page_count);
    if (page_number_place == 1) {
        SelectStyle(page_number_style);
        // Placed now and not from the snapshot, because the number's text changes from page to
        // page.
        DrawTextAt(left + AlignedX(number, page_number_style, page_number_alignment), headerTop, number);
    }
    // Footer band: the 0.75 of the bottom margin below the body; texts sit on its bottom edge.
    const double footerTop = GetPageHeight() - bottom_margin;
    SelectStyle(footer_left_style);
    // Worked out from the left footer's line height and used for all three texts, so they share
    // one top. With a bottom margin of 1 inch and lines of 0.2, that is 0.55 inches below the
    // body.
    const double y = footerTop + 0.75 * bottom_margin - LineHeight();
    DrawTextAt(left + snapshot.x[4], y, snapshot.footer_left);
    SelectStyle(footer_right_style);
    DrawTextAt(left + snapshot.x[5], y, snapshot.footer_right);
    if (page_number_place == 2) {
        SelectStyle(page_number_style);
        DrawTextAt(left + AlignedX(number, page_number_style, page_number_alignment), y, number);
    }
    SelectStyle(remembered);
}

// Neither x_position nor space_left moves: a caller that goes on in the same line adds the width
// itself, as WriteLink does, and EndLine takes the line's height.
void PdfReportWriter::WriteText(const std::string& text) {
    DrawTextAt(left_margin + x_position, top_margin + CurrentY(), text);
    line_open = true;
}

void PdfReportWriter::WriteHTMLText(const std::string& text) {
    if (!painter) return;
    QTextDocument document;
    document.setDefaultFont(font);
    // Without Qt's default margin the text starts exactly where WriteText would start it.
    document.setDocumentMargin(0);
    document.setHtml(Q(text));
    painter->save();
    // The document draws from its own origin, so the painter is moved there; the save and restore
    // around it keep the move from later drawing.
    painter->translate((left_margin + x_position) * SOURCE_DPI, (top_margin + CurrentY()) * SOURCE_DPI);
    // The document lays out in the device's pixels.
    document.documentLayout()->setPaintDevice(device);
    document.drawContents(painter.get());
    painter->restore();
    line_open = true;
}

void PdfReportWriter::WriteLink(const std::string& before, const std::string& linkText, const std::string& after,
                                  const std::string& uri) {
    // The three parts stand on one line from the left margin, each starting where the measured
    // width of the one before ends. Nothing wraps, so the caller has to keep them short enough.
    x_position = 0;
    WriteText(before);
    x_position += GetTextWidth(before);
    const QColor remembered = font_colour;
    // DrawTextAt sets the pen from this field, so changing it is enough to colour the one text.
    font_colour = QColor(0, 0, 255);
    const double linkLeft = x_position;
    WriteText(linkText);
    const double width = GetTextWidth(linkText);
    x_position += width;
    font_colour = remembered;
    const double top = top_margin + CurrentY();
    // The link's area is counted from the page's corner, so the margins are added, and its page
    // from 0, while page_count starts at 1.
    extras.links.push_back(PdfLink{page_count - 1, left_margin + linkLeft, top, left_margin + linkLeft + width,
                                   top + LineHeight(), uri});
    WriteText(after);
}

void PdfReportWriter::EndLine() {
    if (!line_open) return;
    // Cleared first, because AdvanceTo writes blank paragraphs and each of them calls EndLine
    // again; with the flag still set the calls would not end.
    line_open = false;
    AdvanceTo(space_left - LineHeight());
}

// Moves down in whole lines until no more than target is left, and so may pass it by part of a
// line: from 5.0 to 4.5 with lines of 0.2 it stops at 4.4. It does not move up.
void PdfReportWriter::AdvanceTo(double target) {
    const double start = space_left;
    for (int i = 0; i < 1000; ++i) {
        // More space than at the start means that a new page has begun, where the target no longer
        // applies. The limit of 1000 ends the loop when a line height of 0 brings no progress.
        if (space_left <= target || Utils::AlmostEqual(space_left, target) || space_left > start) return;
        WriteParagraph(std::string());
    }
}

void PdfReportWriter::WriteParagraph(const std::string& given) {
    const std::string text = given.empty() ? std::string(" ") : given;
    EndLine();
    const double h = LineHeight();
    // Turned even when exactly one line would fit, so the last line's height at the foot stays
    // free.
    if (space_left <= h) NewPage(1);
    // Before the document begins there is nothing to draw on; only the room is counted.
    if (!painter) {
        space_left -= h;
        return;
    }
    // A blank line takes its room and draws nothing: a page moves on by many of them below its
    // plots, and laying out and embedding a blank for each cost as much as the plots.
    if (given.empty()) {
        if (space_left < h && !PageEmpty()) NewPage(1);
        space_left -= h;
        x_position = 0;
        return;
    }
    QString content = Q(text);
    // A line separator breaks the line within one layout, so a text with line ends stays one
    // paragraph.
    content.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // At least half an inch, so that wide indents cannot leave a width of zero or less.
    const double width = std::max(BodyWidth() - left_indent - right_indent, 0.5) * SOURCE_DPI;
    // The pixel of slack in the test below sends a text that only just fits to the full layout,
    // which decides about breaking it.
    double ascent = 0, natural = 0;
    // A paragraph of one line, well inside the width and without tabs, goes as a line of text drawn
    // directly: the program's own document keeps the texts it shaped for the reports of the run.
    if (direct && !content.contains(QLatin1Char('\t')) && !content.contains(QChar::LineSeparator) &&
        direct->LineMetrics(font, content, ascent, natural) && natural < width - 1.0) {
        painter->setPen(font_colour);
        if (space_left < h && !PageEmpty()) NewPage(1);
        direct->DrawLine(*painter, QPointF((left_margin + left_indent) * SOURCE_DPI, (top_margin + CurrentY()) * SOURCE_DPI),
                         font, content);
        space_left -= h;
        x_position = 0;
        return;
    }
    QTextLayout layout(content, font, device);
    // Kept after the layout, so that drawing the lines does not shape the text again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    // The lines are gathered first and placed later, since a page may turn between two of them.
    std::vector<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // All lines lie at the origin, because drawing gives each its own place on the page.
        line.setPosition(QPointF(0, 0));
        lines.push_back(line);
    }
    layout.endLayout();
    painter->setPen(font_colour);
    for (QTextLine& line : lines) {
        // A paragraph that reaches the bottom goes on at the top of the next page, never past the body.
        if (space_left < h && !PageEmpty()) NewPage(1);
        // Worked out for each line, as space_left has moved and the page may have changed.
        const QPointF at((left_margin + left_indent) * SOURCE_DPI, (top_margin + CurrentY()) * SOURCE_DPI);
        if (!direct || !direct->DrawLaidOutLine(*painter, at, font, line)) line.draw(painter.get(), at);
        // Each line takes the style's height, whatever its own, so the count agrees with
        // GetLinesLeft.
        space_left -= h;
    }
    x_position = 0;
}

void PdfReportWriter::NewLine() {
    // After WriteText this only closes the line; a blank one takes a second call.
    if (line_open) EndLine();
    else WriteParagraph(std::string());
}

std::int32_t PdfReportWriter::GetLinesLeft() {
    const double h = LineHeight();
    // Whole lines only: 0.95 inches with lines of 0.2 give 4. A height of 0 is not divided by.
    return h > 0 ? static_cast<std::int32_t>(std::trunc(space_left / h)) : 0;
}

double PdfReportWriter::StyleLineHeight(const std::string& style) {
    // Measures the style without selecting it, so the current font stays.
    return StyleFontOf(style).measures.height / SOURCE_DPI;
}

bool PdfReportWriter::WriteTextFile(const std::string& path) {
    std::error_code ec;
    // With the error code, a path that cannot be looked up gives false instead of an exception.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::vector<std::string> lines;
    if (!Utils::ReadLinesFromFile(path, lines)) return false;
    for (const std::string& line : lines) WriteParagraph(line);
    return true;
}

bool PdfReportWriter::WriteRichTextFile(const std::string& path) {
    QFile file(Q(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray content = file.readAll();
    // Only the text is taken over; it appears in the current style.
    for (const std::string& line : RichTextLines(content.toStdString())) WriteParagraph(line);
    return true;
}

void PdfReportWriter::DrawImageFile(const std::string& path, double scale, std::int32_t alignment, bool advance) {
    const QImage picture(Q(path));
    // Throws, where the text files above report failure by their result.
    if (picture.isNull()) throw std::runtime_error("cannot read the picture " + path);
    PlaceBitmap(picture, scale, alignment, advance);
}

void PdfReportWriter::DrawBitmap(const QImage& bitmap, double scale, std::int32_t alignment, bool advance) {
    PlaceBitmap(bitmap, scale, alignment, advance);
}

void PdfReportWriter::PlaceBitmap(const QImage& bitmap, double scale, std::int32_t alignment, bool advance) {
    // The scale applies to pixels of the device: 600 pixels at 0.5 cover 300 of them, which are
    // then turned into inches.
    const double w = bitmap.width() * scale / SOURCE_DPI, h = bitmap.height() * scale / SOURCE_DPI;
    double top = CurrentY(), left = 0;
    if (alignment == 1) left = (BodyWidth() - w) / 2;
    else if (alignment == 2) left = BodyWidth() - w;
    top = std::max(top, 0.0);
    // A picture wider than the body gets a negative start when centred or right-aligned; it begins
    // at the left margin instead.
    left = std::max(left, 0.0);
    if (painter)
        painter->drawImage(QRectF((left_margin + left) * SOURCE_DPI, (top_margin + top) * SOURCE_DPI, w * SOURCE_DPI,
                                  h * SOURCE_DPI),
                           bitmap);
    // The target is the space left below the picture: in a body of 9 inches, a picture 3 high that
    // starts at 2 leaves 4.
    if (advance) AdvanceTo(BodyHeight() - top - h);
}

double PdfReportWriter::BodyTop() {
    // The header band as DrawFurniture lays it out: its image, or up to three lines of the centre style.
    const double headerTop = 0.25 * top_margin;
    const double lines = snapshot.header_line3.empty() ? (snapshot.header_line2.empty() ? 1 : 2) : 3;
    // With a top margin of 0.5 and three lines of 0.2, the header ends at 0.125 + 0.6 = 0.725, so
    // the body starts at 0.775. With a margin of 1 it would end at 0.85, and the margin decides.
    double bottom = headerTop + lines * StyleFontOf(header_centre_style).measures.height / SOURCE_DPI;
    if (has_header_image && !header_image.isNull()) bottom = std::max(bottom, headerTop + 0.4);
    // A little air between the header and what is drawn below it.
    return std::max(top_margin, bottom + 0.05);
}

void PdfReportWriter::MoveToPixel(std::int32_t pixels) {
    // Canvas pixels count from the top of the page, the body from the top margin.
    const double target = BodyHeight() - (PixelsToInches(pixels) - top_margin);
    if (target <= LineHeight()) {
        // At the foot of the body: what comes next starts the next page, and only if there is any.
        EndLine();
        // Only lowered, so a place further up does not give room back. With a line or less
        // remaining, the next paragraph turns the page by itself.
        space_left = std::min(space_left, std::max(0.0, target));
        return;
    }
    AdvanceTo(target);
}

void PdfReportWriter::DrawRectangle(double x1, double y1, double x2, double y2) {
    if (!painter) return;
    // Keeps the style's pen and the brush from this drawing's changes.
    painter->save();
    painter->setBrush(Qt::NoBrush);
    // A pen of width 0 draws the thinnest line the device has, whatever the scale. The corners
    // count in inches from the body's corner.
    painter->setPen(QPen(Qt::black, 0));
    painter->drawRect(QRectF(QPointF((left_margin + x1) * SOURCE_DPI, (top_margin + y1) * SOURCE_DPI),
                             QPointF((left_margin + x2) * SOURCE_DPI, (top_margin + y2) * SOURCE_DPI)));
    painter->restore();
}

void PdfReportWriter::AddOutlineEntry(const std::string& text, std::int32_t level) {
    // On an empty page the entry points at the page's top edge, so the header shows too.
    // Otherwise, with a top margin of 1 and 3 inches written, it points 4 inches down.
    const double top = PageEmpty() ? 0.0 : top_margin + (page_start_space - space_left);
    if (level == 1) {
        extras.outlines.push_back(PdfOutlineEntry{text, -1, page_count - 1, top});
        // The place in the list serves as the parent of the level 2 entries that follow. A level 2
        // entry before any level 1 is left out, as are other levels.
        last_top_outline = static_cast<int>(extras.outlines.size()) - 1;
    } else if (level == 2 && last_top_outline >= 0) {
        extras.outlines.push_back(PdfOutlineEntry{text, last_top_outline, page_count - 1, top});
    }
}

}  // namespace App
