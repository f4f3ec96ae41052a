/*
 * Builds the warning shown before a file is overwritten, adding paragraphs for a file of the open
 * project, for its unsaved edits and for content the replacement lacks. Unsaved edits are looked
 * for both in the loaded file and, through the installed check, in a window.
 */
#include "gui/ReplaceQuestion.h"

#include "app/PathUtils.h"
#include "domain/SPSFileData.h"
#include "gui/MessageBoxes.h"
#include "project/OpenProjectState.h"

#include <filesystem>

namespace Gui {

namespace {

WindowEditsCheck& WindowEdits() {
    static WindowEditsCheck check;
    return check;
}

}  // namespace

void SetWindowEditsCheck(WindowEditsCheck check) { WindowEdits() = std::move(check); }

// With no check installed the answer is false; calling the empty function would throw.
bool HoldsWindowEdits(const Domain::SPS::TFileData& file) { return WindowEdits() && WindowEdits()(file); }

bool HoldsUnsavedEdits(const std::string& path) {
    const Domain::SPS::TFileData* loaded = App::ProjectState().LoadedFile(path);
    // The map and Save Line edit the loaded file itself; the grid holds its edits until Save Line.
    return loaded && (loaded->HoldsUnsavedEdits() || HoldsWindowEdits(*loaded));
}

bool MayReplaceFile(const std::string& path, const std::string& lost) {
    std::error_code error;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing and is asked about.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return true;
    const App::OpenProjectState& state = App::ProjectState();
    std::string text = "File " + path + " already exists";
    if (state.HoldsFile(path)) {
        const std::string name =
            state.ProjParms.NAME.empty() ? Utils::ExtractFileBaseName(state.ProjectFilePath) : state.ProjParms.NAME;
        text = "File " + path + " is a file of the open project " + name +
               "\n\nReplacing it changes the project's data; the project reads it again";
        if (HoldsUnsavedEdits(path))
            text += "\n\nIts edits in the database window or on the map are not saved: Yes discards them";
    }
    if (!lost.empty()) text += "\n\n" + lost;
    // Only Yes allows the replacement; Esc and the close box give Cancel and so count as No.
    return ShowWarningMessage(text + "\n\nReplace it?", MB_YESNO) == IDYES;
}

}  // namespace Gui
