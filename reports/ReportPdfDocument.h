#pragma once
// A PDF document drawn with QPainter, written by the program itself: the pages as Qt's PDF engine
// draws them (the same paths, colours, pens, pictures and glyphs at the same places), with the fonts,
// their subsets and the pictures a QC run's reports share prepared once for the process instead of
// once for each document, and the outlines, links and document properties written with the pages.
// It draws what reports draw: strokes with solid opaque pens, solid fills, opaque pictures and text
// in TrueType fonts, under any affine transform and without clipping. Anything else (a gradient, a
// pattern, transparency, a clip, a font it cannot embed) leaves the document incomplete, and its
// caller draws it again through Qt's PDF engine.
#include <QPageLayout>
#include <QPaintDevice>
#include <memory>
#include <string>

#include "reports/PdfDocumentExtras.h"

class QPaintEngine;

namespace App {

class ReportPdfEngine;

class ReportPdfDocument : public QPaintDevice {
public:
    // Pixels per inch of the page canvas.
    explicit ReportPdfDocument(int resolution);
    ~ReportPdfDocument() override;
    ReportPdfDocument(const ReportPdfDocument&) = delete;
    ReportPdfDocument& operator=(const ReportPdfDocument&) = delete;

    // The page's paper and orientation, for the page in hand (while it is empty) and those after it.
    void SetPageLayout(const QPageLayout& layout);
    // Ends the page in hand and begins the next.
    void NewPage();
    // False once something was drawn that this document cannot write as Qt's engine would.
    bool Complete() const;
    // The reason it is not complete.
    std::string Incompleteness() const;
    // The whole file: the pages drawn (the painter must have ended), then the extras.
    std::string Finish(const PdfExtras& extras);

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int resolution_;
    QPageLayout layout_;
    std::unique_ptr<ReportPdfEngine> engine_;
};

}  // namespace App
