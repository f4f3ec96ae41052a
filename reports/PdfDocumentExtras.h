#pragma once
// What a PDF gets after its pages are drawn: the outline tree (bookmarks), link annotations, the
// document properties and the viewer settings, appended to the drawn file as an incremental update
// (or, for a file not in the PDF engine's plain form, added to its objects with qpdf's full rewrite).
#include <QByteArray>
#include <map>
#include <string>
#include <vector>

namespace App {

struct PdfOutlineEntry {
    std::string title;
    int parent = -1;   // index of the level-1 entry this one stands under; -1 for a top entry
    int page = 0;      // 0-based
    double top = 0;    // inches from the page's top edge
};

struct PdfLink {
    int page = 0;
    // Inches from the page's top-left corner.
    double left = 0, top = 0, right = 0, bottom = 0;
    std::string uri;
};

struct PdfExtras {
    std::vector<PdfOutlineEntry> outlines;
    std::vector<PdfLink> links;
    bool useOutlines = false;  // the viewer opens with the outline pane
    // Document properties by their PDF names ("Title", "Author", "Subject", "Keywords", "Creator").
    std::map<std::string, std::string> info;
};

// Writes `pdf` with the extras to `path` through a temporary file beside it, renamed into place
// only when complete; false and the reason in `error` otherwise.
bool WritePdfWithExtras(const QByteArray& pdf, const PdfExtras& extras, const std::string& path, std::string& error);

}  // namespace App
