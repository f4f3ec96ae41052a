/*
 * Keeps errors and warnings as two separate lists in arrival order, which can be joined, appended
 * to or moved between collectors.
 */
#include "app/ModuleErrorHandler.h"

namespace App {

std::string ModuleErrorHandler::GetErrorText() const {
    std::string text;
    for (const std::string& e : errors_) {
        text += e;
        text += '\n';
    }
    return text;
}

void ModuleErrorHandler::AppendErrors(const std::vector<std::string>& messages) {
    // A vector may not insert its own range into itself, so TakeMessages passes copies.
    errors_.insert(errors_.end(), messages.begin(), messages.end());
}

void ModuleErrorHandler::AppendWarnings(const std::vector<std::string>& messages) {
    warnings_.insert(warnings_.end(), messages.begin(), messages.end());
}

void ModuleErrorHandler::Clear() {
    errors_.clear();
    warnings_.clear();
}

void ModuleErrorHandler::TakeMessages(ModuleErrorHandler& other, bool clearOther) {
    // Copies first: the other collector may be this one.
    const std::vector<std::string> errors = other.errors_;
    const std::vector<std::string> warnings = other.warnings_;
    AppendErrors(errors);
    AppendWarnings(warnings);
    // If other is this collector, this empties it, appended messages included.
    if (clearOther) other.Clear();
}

}  // namespace App
