#pragma once
// The one question asked before a file that exists is replaced by a file the program writes. A
// file of the open project is named as the project's, so that the user knows what is at stake: its
// edits not saved yet, and what else the new content will lack.
#include <functional>
#include <string>

namespace Domain::SPS {
class TFileData;
}

namespace Gui {

// Whether a window holds edits of the loaded file that are not in it yet (the database window's
// grid edits waiting for Save Line); the main window sets it.
using WindowEditsCheck = std::function<bool(const Domain::SPS::TFileData& file)>;
void SetWindowEditsCheck(WindowEditsCheck check);
bool HoldsWindowEdits(const Domain::SPS::TFileData& file);
// The file at the path is loaded and holds edits its disk lacks, in the store or in a window.
bool HoldsUnsavedEdits(const std::string& path);

// True when nothing is at the path, or the user answered Yes; No leaves the file as it is. `lost`:
// what the file holds that its replacement will not, told as it stands (empty: nothing).
bool MayReplaceFile(const std::string& path, const std::string& lost = {});

}  // namespace Gui
