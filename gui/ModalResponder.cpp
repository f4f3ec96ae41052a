/*
 * Keeps one program-wide responder and sends modal questions to it instead of running a window.
 * ScopedModalRecorder swaps itself in and restores the previous one at its end, so nested
 * recorders must end in reverse order.
 */
#include "gui/ModalResponder.h"

#include <QDialog>
#include <utility>

namespace Gui {

namespace {

// Built on first use, so installing a responder does not depend on the order in which static
// objects start.
ModalResponder& Responder() {
    static ModalResponder responder;
    return responder;
}

}  // namespace

ModalResponder SetModalResponder(ModalResponder responder) { return std::exchange(Responder(), std::move(responder)); }

bool HasModalResponder() { return static_cast<bool>(Responder()); }

// An empty std::function throws when called, hence the precondition.
ModalAnswer AskModalResponder(const ModalQuestion& question) { return Responder()(question); }

int RunModalDialog(QDialog& dialog, const ModalQuestion& question,
                   const std::function<void(const ModalAnswer&)>& apply) {
    if (!HasModalResponder()) return dialog.exec() == QDialog::Accepted ? 1 : 2;
    const ModalAnswer answer = AskModalResponder(question);
    if (apply) apply(answer);
    return answer.Result == 1 ? 1 : 2;
}

ScopedModalRecorder::ScopedModalRecorder() {
    // The lambda holds this, so the recorder must stay at its address while installed.
    previous_ = SetModalResponder([this](const ModalQuestion& question) {
        asked_.push_back(question);
        if (answers_.empty()) return ModalAnswer{};
        ModalAnswer answer = std::move(answers_.front());
        answers_.pop_front();
        return answer;
    });
}

ScopedModalRecorder::~ScopedModalRecorder() { SetModalResponder(std::move(previous_)); }

const ModalQuestion& ScopedModalRecorder::Last() const {
    static const ModalQuestion none;
    return asked_.empty() ? none : asked_.back();
}

}  // namespace Gui
