#pragma once
// Every modal question of the program (message boxes, file dialogs, the small dialogs) is put to
// the responder first when one is installed, so that tests answer it and read back what was asked.
// Without a responder the real window runs.
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QDialog;

namespace Gui {

enum class ModalKind { MessageBox, OpenFile, SaveFile, PickFolder, SpsRevision, About, Range, List, Prompt,
                       DropdownList, Options, Colour };

struct ModalQuestion {
    ModalKind Kind = ModalKind::MessageBox;
    std::string Title;
    std::string Text;
    // Message boxes: the buttons shown ("OK", "Yes", ...); lists: the entries.
    std::vector<std::string> Buttons;
    // Message boxes: "Information", "Warning", "Error" or empty.
    std::string Icon;
    // File dialogs: the folder they start in, the file name proposed and the filter.
    std::string Folder;
    std::string FileName;
    std::string Filter;
    // Dialog fields as shown (range: from and to texts and labels; SPS revision: the file name).
    std::vector<std::string> Fields;
};

struct ModalAnswer {
    // Message boxes: the code of the button (1 OK, 2 Cancel, 4 Retry, 6 Yes, 7 No); dialogs: 1 for
    // OK, 2 for Cancel.
    int Result = 1;
    // File dialogs: the chosen path.
    std::string Path;
    // Range: from, to; SPS revision: revision, do-not-ask (0 or 1); list: the chosen index;
    // prompt: check state (0 or 1), combo index; colour: the colour as 0x00BBGGRR; options: the
    // update-check index, "Run at startup" (0 or 1).
    std::vector<int> Values;
    // Prompt: the texts typed into its first and second edit.
    std::vector<std::string> Texts = {};
};

using ModalResponder = std::function<ModalAnswer(const ModalQuestion&)>;

// Installs the responder (none: the real windows run) and returns the one it replaces.
ModalResponder SetModalResponder(ModalResponder responder);
bool HasModalResponder();
// Calls the responder; only valid when HasModalResponder().
ModalAnswer AskModalResponder(const ModalQuestion& question);

// Runs a dialog modally, or hands the question to the responder and lets apply() put its answer
// into the dialog's controls. Returns 1 when the dialog was accepted, 2 otherwise.
int RunModalDialog(QDialog& dialog, const ModalQuestion& question,
                   const std::function<void(const ModalAnswer&)>& apply);

// Installs itself as responder for its lifetime (then puts back the one it replaced): records each question and hands out the queued
// answers in order (a default answer once they run out).
class ScopedModalRecorder {
public:
    ScopedModalRecorder();
    ~ScopedModalRecorder();
    ScopedModalRecorder(const ScopedModalRecorder&) = delete;
    ScopedModalRecorder& operator=(const ScopedModalRecorder&) = delete;

    void Queue(ModalAnswer answer) { answers_.push_back(std::move(answer)); }
    void QueueResult(int result) { Queue(ModalAnswer{result, {}, {}}); }
    const std::vector<ModalQuestion>& Asked() const { return asked_; }
    // The last question asked; an empty one when none was, so that the test's expectations on it fail.
    const ModalQuestion& Last() const;

private:
    ModalResponder previous_;
    std::deque<ModalAnswer> answers_;
    std::vector<ModalQuestion> asked_;
};

}  // namespace Gui
