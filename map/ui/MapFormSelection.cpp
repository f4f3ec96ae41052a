// The map window's reports on the selected points: their information and the comparison of two
// selections.
#include "map/ui/MapForm.h"

#include "gui/DesktopOpen.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "map/MapCompare.h"
#include "map/PointInfo.h"
#include "project/OpenProjectState.h"

// Reports on the selected points in log windows: Map::SelectedPointsReport and Map::RunMapCompare
// produce the texts, and the handlers only decide what to show.
void TMap::InfoBtnClick() {
    const std::vector<std::string> lines = Map::SelectedPointsReport(map_);
    if (lines.size() < 2) return;  // the header alone: nothing selected
    ShowLog("Point Info", lines);
}

// Each call opens a separate window that does not block the map and is released when closed.
void TMap::ShowLog(const char* title, const std::vector<std::string>& lines) {
    auto* log = new TLogView(this);
    log->setWindowTitle(title);
    log->AddLines(lines);
    log->MoveCaretToStart();
    log->SetReleaseOnClose(true);
    log->show();
}

void TMap::CompareBtnClick() {
    Map::CompareOutcome out = Map::RunMapCompare(map_, App::ProjectState().ResolvedProjectFolder());
    // A message replaces the result, as an error or as plain information; the summary and file
    // path are used only without one.
    if (!out.message.empty()) {
        if (out.failed)
            Gui::ShowErrorMessage(out.message);
        else
            Gui::ShowInformationMessage(out.message);
        return;
    }
    ShowLog("Comparison Summary", out.summary);
    if (Gui::ShowInformationMessage("Open result file?", Gui::MB_YESNO) == Gui::IDYES) Gui::OpenWithDesktop(out.csvPath);
}
