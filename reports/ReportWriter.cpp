/*
 * Holds the state that document writers share and gives simple versions of some operations.
 * Construction loads the style table and the standard header and footer; later setters only store
 * values for the derived writer to use. Choosing a style or adding an outline entry runs through
 * here and ends in a virtual call to the derived writer.
 */
#include "reports/ReportWriter.h"

#include "gui/canvas/Canvas.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QPainter>

#include "app/AppInfo.h"
#include "app/Definitions.h"
#include "reports/ReportTables.h"
#include "reports/ReportWriterDefinitions.h"

namespace App {

namespace {

// The program's logo for report headers: 100 by 94 pixels.
QImage PaintProgramLogo() {
    QImage logo(100, 94, QImage::Format_RGB888);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 70, 140));
    painter.setPen(Qt::NoPen);
    // The inset of 4 pixels is even on all sides: 4 + 92 + 4 = 100 and 4 + 86 + 4 = 94.
    painter.drawRoundedRect(QRectF(4, 4, 92, 86), 12, 12);
    painter.setPen(Qt::white);
    QFont font = Gui::PortableFont("Arial");
    // A size in pixels keeps the letter independent of the image's resolution.
    font.setPixelSize(64);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(4, 4, 92, 86), Qt::AlignCenter, QStringLiteral("V"));
    return logo;
}

// Painted once: every report of a QC run carries it, and its large letter costs a font size of its own.
QImage ProgramLogo() {
    static const QImage logo = PaintProgramLogo();
    // The returned copy shares its pixels with the static image until one of them is changed.
    return logo;
}

}  // namespace

// Only the font name is set here; size 10, plain face and colour 0 come from the initialisers of
// Style.
Style DefaultStyle() {
    Style style;
    style.font_name = DEFAULT_REPORT_FONT;
    return style;
}

// The derived part does not exist yet while this runs, so neither step may reach a pure virtual
// function.
ReportWriter::ReportWriter(const std::string& outputFile) : output_file(outputFile) {
    DefineDefaultStyles();
    SetDefaultFurniture();
}

ReportWriter::~ReportWriter() = default;

void ReportWriter::DefineDefaultStyles() {
    for (const ReportStyleRow& s : ReportStyles())
        SetStyle(std::string(s.name), std::string(s.font), s.size, s.bold, s.italic, s.colour, s.level);
}

void ReportWriter::SetDefaultFurniture() {
    const QImage logo = ProgramLogo();
    // SetHeaderImage raises its flag for whatever image it gets, so a null logo is kept away from
    // it.
    if (!logo.isNull()) SetHeaderImage(logo);
    SetHeaderLeft("Header", " " + Utils::GetProductName() + " " + Utils::GetVersionText());
    SetPageNumber("Header", 1, 2);
    SetFooterLeft("FooterSmall", COMPANY_NAME + " - " + COMPANY_WEB_ADDRESS);
    // This is the time the writer was constructed, not the time the document is saved.
    SetFooterRight("FooterSmall",
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString());
}

void ReportWriter::SetStyle(const std::string& name, const std::string& fontName, std::int32_t size, bool bold,
                            bool italic, std::uint32_t colour, std::int32_t level) {
    styles[name] = Style{fontName, size, bold, italic, colour, level};
}

Style ReportWriter::GetStyle(const std::string& name) {
    auto it = styles.find(name);
    // Looking up an unknown name stores it, so HasStyle is true for it afterwards. The caller gets
    // a copy, which a later SetStyle does not alter.
    if (it == styles.end()) it = styles.emplace(name, DefaultStyle()).first;
    return it->second;
}

void ReportWriter::SelectStyle(const std::string& name) {
    current_style = name;
    // The result is not needed; the call makes sure the name is in the map before the derived
    // writer applies its font.
    GetStyle(name);
    ApplyStyleFont(name);
}

void ReportWriter::AddOutline(const std::string& text, std::int32_t level) {
    // Entries that arrive while outlines are off are dropped, not kept for later, so
    // EnableOutlines has to come first.
    if (outlines_enabled) AddOutlineEntry(text, level);
}

void ReportWriter::SetHeaderImage(const QImage& image) {
    header_image = image;
    has_header_image = true;
}

void ReportWriter::SetHeaderLeft(const std::string& style, const std::string& text) {
    header_left_style = style;
    header_left = text;
}

void ReportWriter::SetHeaderCentre(const std::string& style, const std::string& text) {
    header_centre_style = style;
    header_centre = text;
}

void ReportWriter::SetFooterLeft(const std::string& style, const std::string& text) {
    footer_left_style = style;
    footer_left = text;
}

void ReportWriter::SetFooterRight(const std::string& style, const std::string& text) {
    footer_right_style = style;
    footer_right = text;
}

void ReportWriter::SetPageNumber(const std::string& style, std::int32_t place, std::int32_t alignment) {
    page_number_style = style;
    page_number_place = place;
    page_number_alignment = alignment;
}

void ReportWriter::SetPaperSize(std::int32_t) {}

double ReportWriter::GetTextWidth(const std::string&) { return 10.0; }

void ReportWriter::WriteHTMLText(const std::string& text) { WriteText(text); }

void ReportWriter::WriteLink(const std::string& before, const std::string& linkText, const std::string& after,
                             const std::string& uri) {
    // The target is written out as plain text: "See ", "manual", "for more" and target "u" give
    // "See manual:u, for more".
    WriteText(before + linkText + ":" + uri + ", " + after);
}

void ReportWriter::WriteParagraphs(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) WriteParagraph(text);
}

void ReportWriter::SetIndents(double left, double right) {
    left_indent = left;
    right_indent = right;
}

void ReportWriter::ClearIndents() { left_indent = right_indent = 0; }

void ReportWriter::DrawRectangle(double, double, double, double) {}

}  // namespace App
