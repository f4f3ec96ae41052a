#pragma once
// Opening documents, folders and web or mail links with the desktop's own programs.
#include <functional>
#include <string>

namespace Gui {

using DesktopOpener = std::function<bool(const std::string& target)>;

// Tests install a recorder; an empty opener puts the desktop back.
void SetDesktopOpener(DesktopOpener opener);
// Starts the desktop's opener on the target (no shell); false when it could not be started.
bool OpenWithDesktop(const std::string& target);

}  // namespace Gui
