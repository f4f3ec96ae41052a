/*
 * Both writers encode into a memory buffer first and hand the finished bytes to
 * WriteFileAtomically, so a failed encoding or drawing never reaches the target path.
 */
#include "gui/PaintedFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPdfWriter>
#include <QString>

#include "app/FileUtils.h"

namespace Gui {

bool WriteImageFile(const QImage& image, const std::string& path, const std::string& format, std::string* error) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    // The null test comes first, so an empty picture fails with the same message as a format Qt
    // cannot encode.
    if (image.isNull() || !image.save(&buffer, format.c_str())) {
        if (error) *error = "the picture could not be encoded as " + (format.empty() ? std::string("an image") : format);
        return false;
    }
    return Utils::WriteFileAtomically(path, encoded.toStdString(), error);
}

bool WritePdfFile(const std::string& path, const QString& title, const std::function<bool(QPdfWriter&)>& draw,
                  std::string* error) {
    // Drops any older text, so an empty error after false means that draw refused.
    if (error) error->clear();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool drawn = false;
    {
        // The writer finishes the document as it goes.
        QPdfWriter pdf(&buffer);
        pdf.setTitle(title);
        drawn = draw(pdf);
    }
    return drawn && Utils::WriteFileAtomically(path, bytes.toStdString(), error);
}

}  // namespace Gui
