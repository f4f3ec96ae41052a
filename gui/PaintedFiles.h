#pragma once
// Pictures and PDFs the windows write: made in memory, then written atomically, so that a failed
// write leaves the old file whole and names the system's reason.
#include <functional>
#include <string>

class QImage;
class QPdfWriter;
class QString;

namespace Gui {

// The image encoded as `format` ("PNG", "BMP" …). False with the reason in `error`.
bool WriteImageFile(const QImage& image, const std::string& path, const std::string& format, std::string* error);

// A PDF titled `title`, its pages drawn by `draw`. When `draw` gives false nothing is written and
// `error` stays empty: the drawing tells its own failure. A failed write gives its reason.
bool WritePdfFile(const std::string& path, const QString& title, const std::function<bool(QPdfWriter&)>& draw,
                  std::string* error);

}  // namespace Gui
