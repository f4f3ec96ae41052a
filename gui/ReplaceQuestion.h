#pragma once
// The one question asked before a file that exists is replaced by a file the program writes. A
// file of the open project is named as the project's, so that the user knows what is at stake: its
// edits not saved yet, and what else the new content will lack.
#include <string>

namespace Gui {

// True when nothing is at the path, or the user answered Yes; No leaves the file as it is. `lost`:
// what the file holds that its replacement will not, told as it stands (empty: nothing).
bool MayReplaceFile(const std::string& path, const std::string& lost = {});

}  // namespace Gui
