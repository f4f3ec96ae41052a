/*
 * Passes a target to the desktop's opener and turns a failure into an error box and a false
 * result.
 */
#include "gui/DesktopOpen.h"

#include "app/SystemUtils.h"
#include "gui/MessageBoxes.h"

namespace Gui {

bool OpenWithDesktop(const std::string& target) {
    const Utils::ShellOpenResult result = Utils::ShellOpen(target, std::string());
    if (result.Succeeded()) return true;
    ShowErrorMessage("Unable to open:\n\n    " + target + "\n\n" + result.Reason, MB_OK);
    return false;
}

}  // namespace Gui
