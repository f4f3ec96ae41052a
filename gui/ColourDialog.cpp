/*
 * Asks the installed modal responder for a colour, or Qt's own colour dialog when there is none,
 * and overwrites the caller's colour only after a confirmed choice.
 */
#include "gui/ColourDialog.h"

#include "gui/ModalResponder.h"
#include "gui/canvas/Canvas.h"

#include <QColorDialog>

#include <cstdio>

namespace Gui {

bool ExecuteColourDialog(std::uint32_t& colour, const std::string& title) {
    if (HasModalResponder()) {
        ModalQuestion question;
        question.Kind = ModalKind::Colour;
        question.Title = title;
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", colour);
        question.Fields = {text};
        const ModalAnswer answer = AskModalResponder(question);
        if (answer.Result != 1 || answer.Values.empty()) return false;
        // The mask clears the top byte, so an answer of 0x12345678 is stored as 0x00345678.
        colour = static_cast<std::uint32_t>(answer.Values[0]) & 0x00FFFFFFu;
        return true;
    }
    const QColor chosen = QColorDialog::getColor(ToQColor(colour), nullptr, QString::fromStdString(title));
    if (!chosen.isValid()) return false;
    colour = FromQColor(chosen);
    return true;
}

}  // namespace Gui
