#pragma once
// Base of the data classes that report failures without throwing: they collect messages here and
// return a success flag; the caller shows the joined text or takes the messages over.
#include <string>
#include <vector>

namespace App {

class ModuleErrorHandler {
public:
    ModuleErrorHandler() = default;

    void AddError(const std::string& message) { errors_.push_back(message); }
    void AddWarning(const std::string& message) { warnings_.push_back(message); }
    bool HasErrors() const { return !errors_.empty(); }
    std::vector<std::string> GetErrors() const { return errors_; }
    std::vector<std::string> GetWarnings() const { return warnings_; }
    // Every error followed by "\n", the last one too.
    std::string GetErrorText() const;
    void AppendErrors(const std::vector<std::string>& messages);
    void AppendWarnings(const std::vector<std::string>& messages);
    void ClearErrors() { errors_.clear(); }
    void ClearWarnings() { warnings_.clear(); }
    void Clear();
    // Appends the other collector's errors and warnings as they were on entry; clears it on request.
    void TakeMessages(ModuleErrorHandler& other, bool clearOther);
    void TakeMessagesFrom(ModuleErrorHandler& other, bool clearOther) { TakeMessages(other, clearOther); }

private:
    std::vector<std::string> errors_;
    std::vector<std::string> warnings_;
};

}  // namespace App
