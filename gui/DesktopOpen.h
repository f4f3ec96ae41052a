#pragma once
// Opening documents, folders and web or mail links with the desktop's own programs.
#include <string>

namespace Gui {

// Hands the target to the desktop's opener (Utils::ShellOpen); when that fails, an error box names the
// target and says why. False on failure.
bool OpenWithDesktop(const std::string& target);

}  // namespace Gui
