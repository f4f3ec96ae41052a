#pragma once
// What a PDF gets after its pages are drawn: the outline tree (bookmarks), link annotations, the
// document properties and the viewer settings, appended to the drawn file as an incremental update
// (or, for a file not in the PDF engine's plain form, added to its objects with qpdf's full rewrite).
#include <QByteArray>
#include <functional>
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

// A page as the extras point at it: its object number and its height in points.
struct PdfPageRef {
    long number = 0;
    double height = 0;
};

// The outline tree of the entries as objects handed to add(number, text), numbered from next on
// (next moves past them): the root, then the entries. Returns the root's number.
long AddPdfOutlines(const std::vector<PdfOutlineEntry>& entries, const std::vector<PdfPageRef>& pages, long& next,
                    const std::function<void(long, const std::string&)>& add);
// The link annotation object of a link on a page of that height (points).
std::string PdfLinkAnnotation(const PdfLink& link, double pageHeight);
// A text string (UTF-8 in) as a PDF writes any text: UTF-16BE with its byte-order mark, in hexadecimal.
std::string PdfTextString(const std::string& utf8);

// Writes a finished PDF file to `path` through a temporary file beside it, renamed into place only
// when complete; false and the reason in `error` otherwise.
bool WriteFinishedPdf(const std::string& pdf, const std::string& path, std::string& error);

// Writes `pdf` with the extras to `path` through a temporary file beside it, renamed into place
// only when complete; false and the reason in `error` otherwise.
bool WritePdfWithExtras(const QByteArray& pdf, const PdfExtras& extras, const std::string& path, std::string& error);

}  // namespace App
