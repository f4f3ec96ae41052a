#include "gui/ReplaceQuestion.h"

#include "app/PathUtils.h"
#include "gui/MessageBoxes.h"
#include "project/OpenProjectState.h"

#include <filesystem>

namespace Gui {

bool MayReplaceFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return true;
    const App::OpenProjectState& state = App::ProjectState();
    std::string text = "File " + path + " already exists";
    if (state.HoldsFile(path)) {
        const std::string name =
            state.ProjParms.NAME.empty() ? Utils::ExtractFileBaseName(state.ProjectFilePath) : state.ProjParms.NAME;
        text = "File " + path + " is a file of the open project " + name +
               "\n\nReplacing it changes the project's data; the project reads it again";
    }
    return ShowWarningMessage(text + "\n\nReplace it?", MB_YESNO) == IDYES;
}

}  // namespace Gui
