/*
 * Decodes bytes for display by their length, so the text needs no terminating zero.
 */
#include "gui/canvas/ShownText.h"

#include "app/EightBitText.h"

namespace Gui {

QString ShownText(std::string_view text) {
    const auto size = static_cast<qsizetype>(text.size());
    return Utils::IsValidUtf8(text) ? QString::fromUtf8(text.data(), size) : QString::fromLatin1(text.data(), size);
}

}  // namespace Gui
