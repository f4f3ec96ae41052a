#include "reports/PdfDocumentExtras.h"

// Only the std::shared_ptr forms of qpdf's interfaces are used.
#define POINTERHOLDER_TRANSITION 4

#include "app/FileUtils.h"

#include <cstdio>
#include <filesystem>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace App {

namespace {

using QH = QPDFObjectHandle;

// The page's height in points, from its media box.
double PageHeightPoints(QH page) {
    QH box = page.getKey("/MediaBox");
    if (box.isArray() && box.getArrayNItems() == 4) return box.getArrayItem(3).getNumericValue();
    return 842.0;
}

QH Destination(const std::vector<QH>& pages, int page, double top) {
    const int index = page >= 0 && page < static_cast<int>(pages.size()) ? page : 0;
    QH target = pages[static_cast<std::size_t>(index)];
    const double y = PageHeightPoints(target) - top * 72.0;
    return QH::newArray({target, QH::newName("/XYZ"), QH::newNull(), QH::newReal(y, 2), QH::newNull()});
}

void AddOutlines(QPDF& pdf, const std::vector<QH>& pages, const std::vector<PdfOutlineEntry>& entries) {
    if (entries.empty() || pages.empty()) return;
    QH root = pdf.makeIndirectObject(QH::newDictionary());
    root.replaceKey("/Type", QH::newName("/Outlines"));
    std::vector<QH> items;
    for (const PdfOutlineEntry& entry : entries) {
        QH item = pdf.makeIndirectObject(QH::newDictionary());
        item.replaceKey("/Title", QH::newUnicodeString(entry.title));
        item.replaceKey("/Dest", Destination(pages, entry.page, entry.top));
        items.push_back(item);
    }
    // Link each parent's children (the root's children are the top entries) in order.
    auto link = [&](QH parent, int parentIndex) {
        QH previous;
        int count = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].parent != parentIndex) continue;
            QH item = items[i];
            item.replaceKey("/Parent", parent);
            if (count == 0) parent.replaceKey("/First", item);
            else {
                previous.replaceKey("/Next", item);
                item.replaceKey("/Prev", previous);
            }
            previous = item;
            ++count;
        }
        if (count > 0) {
            parent.replaceKey("/Last", previous);
            parent.replaceKey("/Count", QH::newInteger(count));
        }
    };
    link(root, -1);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].parent < 0) link(items[i], static_cast<int>(i));
    pdf.getRoot().replaceKey("/Outlines", root);
}

void AddLinks(QPDF& pdf, const std::vector<QH>& pages, const std::vector<PdfLink>& links) {
    for (const PdfLink& l : links) {
        if (l.page < 0 || l.page >= static_cast<int>(pages.size())) continue;
        QH page = pages[static_cast<std::size_t>(l.page)];
        const double height = PageHeightPoints(page);
        QH action = QH::newDictionary();
        action.replaceKey("/S", QH::newName("/URI"));
        action.replaceKey("/URI", QH::newString(l.uri));
        QH annot = pdf.makeIndirectObject(QH::newDictionary());
        annot.replaceKey("/Type", QH::newName("/Annot"));
        annot.replaceKey("/Subtype", QH::newName("/Link"));
        annot.replaceKey("/Rect", QH::newArray({QH::newReal(l.left * 72, 2), QH::newReal(height - l.bottom * 72, 2),
                                                QH::newReal(l.right * 72, 2), QH::newReal(height - l.top * 72, 2)}));
        annot.replaceKey("/Border", QH::newArray({QH::newInteger(0), QH::newInteger(0), QH::newInteger(0)}));
        annot.replaceKey("/A", action);
        QH annots = page.getKey("/Annots");
        if (!annots.isArray()) {
            annots = QH::newArray();
            page.replaceKey("/Annots", annots);
        }
        annots.appendItem(annot);
    }
}

}  // namespace

bool WritePdfWithExtras(const QByteArray& bytes, const PdfExtras& extras, const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::is_directory(folder, ec)) {
        error = "cannot write " + path + ": the folder " + folder.string() + " does not exist";
        return false;
    }
    std::string output;
    try {
        QPDF pdf;
        pdf.processMemoryFile(path.c_str(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
        const std::vector<QH> pages = pdf.getAllPages();
        AddOutlines(pdf, pages, extras.outlines);
        AddLinks(pdf, pages, extras.links);
        QH root = pdf.getRoot();
        QH viewer = QH::newDictionary();
        viewer.replaceKey("/FitWindow", QH::newBool(true));
        root.replaceKey("/ViewerPreferences", viewer);
        root.replaceKey("/PageLayout", QH::newName("/SinglePage"));
        if (extras.useOutlines) root.replaceKey("/PageMode", QH::newName("/UseOutlines"));
        if (!extras.info.empty()) {
            QH info = pdf.getTrailer().getKey("/Info");
            if (!info.isDictionary()) {
                info = pdf.makeIndirectObject(QH::newDictionary());
                pdf.getTrailer().replaceKey("/Info", info);
            }
            for (const auto& [key, value] : extras.info)
                if (!value.empty()) info.replaceKey("/" + key, QH::newUnicodeString(value));
        }
        // Made in memory and written by the program's own atomic writer: qpdf's file output lets a
        // failed flush on a full disk pass for success.
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.write();
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        output.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    } catch (const std::exception& e) {
        error = "cannot write " + path + ": " + e.what();
        return false;
    }
    return Utils::WriteFileAtomically(path, output, &error);
}

}  // namespace App
