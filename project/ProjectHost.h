#pragma once
// What opening, loading and saving a project need of the user: messages, a yes/no question, the
// status line and read progress. The main window lends its message boxes and progress bar; tests
// lend a recorder. Nothing here pumps events.
#include "domain/SPSReadHooks.h"

#include <cstdint>
#include <string>

namespace Domain::SPS {
class TFileData;
}

namespace App {

class IProjectHost : public Domain::SPS::IReadProgress {
public:
    virtual void ShowError(const std::string& message) = 0;
    virtual void ShowWarning(const std::string& message) = 0;
    // A warning with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& question) = 0;
    virtual void SetStatus(const std::string& text) = 0;
    // Bytes the reads of one kind will go through; the reads then report per file.
    virtual void SetProgressTotal(std::int64_t bytes) = 0;
    // True once the user stopped the load (a read's progress answered false for it): no further
    // file is read.
    virtual bool LoadStopped() const { return false; }
    // Whether a window holds edits of the loaded file not stored in it yet: they are the file's
    // unsaved edits too when it would be read again.
    virtual bool HoldsWindowEdits(const Domain::SPS::TFileData&) const { return false; }
    // The file is read again next: a window gives up what it holds of the lines it had.
    virtual void DropWindowEdits(const Domain::SPS::TFileData&) {}
};

}  // namespace App
