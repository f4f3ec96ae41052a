// The File menu: opening, creating, editing and saving projects.
#include "main/MainForm.h"

#include "app/PathUtils.h"
#include "gui/BusyCursor.h"
#include "gui/DesktopOpen.h"
#include "gui/DialogUtils.h"
#include "gui/ListDialog.h"
#include "gui/MessageBoxes.h"
#include "gui/ReplaceQuestion.h"
#include "database/ui/DatabaseForm.h"
#include "epsg/db/EPSGModuleData.h"
#include "main/ProjectDialog.h"
#include "main/UtilRun.h"
#include "map/GraphicsFile.h"
#include "map/ui/MapForm.h"
#include "project/OpenProjectState.h"
#include "project/ProjectCoordConverter.h"
#include "project/ProjectPaths.h"
#include "project/SPSStoreLoader.h"
#include "project/Settings.h"
#include "project/ui/SetupForm.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QStatusBar>
#include <QStatusBar>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace {

constexpr const char* PROJECT_FILTER = "Project Files (*.prj)|*.prj";

bool IsFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

bool TMain::OpenProject(const std::string& path) {
    Gui::BusyCursor busy;
    if (!session_->OpenProject(path)) return false;
    ShowProjectName(App::ProjectState().ProjParms.NAME);
    // A project without a CRS keeps none rather than one picked for it.
    ShowProjectCRSStatus(session_->GetModuleData().GetProjectCRSCode());
    return true;
}

std::string TMain::OpenProjectFailure() const {
    return session_->OpenFailure().empty() ? std::string("Errors reading project file") : session_->OpenFailure();
}

std::map<std::string, std::string> TMain::ShowRefusedGraphics() {
    std::map<std::string, std::string> refused;
    const App::OpenProjectState& state = App::ProjectState();
    const App::ProjectCRS crs = ProjectCRS();
    for (const file_data_struct& g : state.ProjParms.Graphics_Files) {
        const std::string path = App::ResolveProjectPath(state.ProjectFilePath, g.FileName);
        if (!g.Visible || !std::filesystem::is_regular_file(path)) continue;
        App::ProjectCoordConverter converter(crs);
        std::string why = App::GraphicsFile::CoordinateSystemRefusal(path, converter);
        if (!why.empty()) refused[g.FileName] = std::move(why);
    }
    if (SetupForm) SetupForm->ShowGraphicsNotDrawn(refused);
    return refused;
}

void TMain::ShowProjectCRSStatus(int code) {
    std::string notice = "No project CRS is set";
    if (code != 0) {
        const Domain::EPSG::EPSG_ModuleData* epsg = session_->GetModuleData().GetEPSGModuleData();
        notice = epsg ? epsg->GetMethodNotImplementedText() : std::string();
    }
    if (!notice.empty())
        SetStatus(notice);
    else if (!crsNotice_.empty() && statusBar()->currentMessage() == QString::fromStdString(crsNotice_))
        SetStatus("");
    crsNotice_ = notice;
}

bool TMain::LoadDatabase() {
    StopReplay();
    // What the last stopped read said is not put back once this read is over.
    const bool lastStopped = !loadStopNote_.empty();
    if (lastStopped && statusBar()->currentMessage().startsWith(QString::fromStdString(loadStopNote_)))
        statusBar()->clearMessage();
    loadStopNote_.clear();
    bool ok = false;
    // The window stays painted and can be closed while a large survey loads; what could change the
    // store meanwhile is held off.
    const auto load = [&] {
        UtilRun run(*this, std::string());
        loadRun_ = &run;
        loadPercent_ = -1;
        App::SPSStoreLoader loader(App::ProjectState(), *this, &session_->GetModuleData());
        loader.SetEditsGivenUp(editsGivenUp_);
        ok = loader.LoadDatabase();
        loadStopNote_ = loader.StopNote();
        loadRun_ = nullptr;
    };
    if (RunningWork().empty())
        RunLongWork("Loading the survey", load);
    else
        load();
    // After the run, which puts back the status it found.
    if (!loadStopNote_.empty()) SetStatus(loadStopNote_);
    WatchLoadedFiles();
    UpdateDatabaseCounts(true);
    ListStoreLinesAgain();
    // The records shown follow the counts: those of the files a stopped read kept, and all of them
    // again once a read goes through.
    if (lastStopped || !loadStopNote_.empty()) ReadShownFileHeaders();
    // The open tree shows the store as it is now, whose files may have moved: grid edits waiting for
    // Save Line stay over their line, as the load kept it.
    if (DatabaseForm && DatabaseForm->isVisible()) DatabaseForm->RefreshContents(true);
    FillSetupStationLists();
    return ok;
}

bool TMain::SaveProject() { return session_->SaveProject(); }

void TMain::ApplyColumnParmsToLoadedFiles() { App::SPSStoreLoader(App::ProjectState(), *this).ApplyColumnParmsToLoadedFiles(); }

void TMain::SetupOKBtnClick() {
    std::set<std::string> listedBefore;
    for (const file_data_struct& g : App::ProjectState().ProjParms.Graphics_Files) listedBefore.insert(g.FileName);
    SaveProject();
    if (!OpenProject(std::string())) ShowWarning(OpenProjectFailure());
    // Apply goes on whatever the load answers: the user sees what did load.
    LoadDatabase();
    ApplyColumnParmsToLoadedFiles();
    // The map's own check of the listed graphics, whether or not the map is open: the open map
    // warns as it draws, a closed one here, of the files just added.
    const bool mapShown = MapForm && MapForm->isVisible();
    std::string text;
    for (const auto& [name, why] : ShowRefusedGraphics())
        if (!mapShown && !listedBefore.count(name))
            text += App::ResolveProjectPath(App::ProjectState().ProjectFilePath, name) + "\n\n" + why + "\n\n";
    if (!text.empty()) ShowWarning("Some background graphics will not be drawn:\n\n" + text);
    if (mapShown) MapBtnClick();
    if (DatabaseForm && DatabaseForm->isVisible()) DatabaseBtnClick();
}

void TMain::SetupCancelBtnClick() {
    if (!OpenProject(std::string())) ShowWarning(OpenProjectFailure());
}

bool TMain::OpenProjectFile(const std::string& path) {
    if (!IsFile(path)) return OfferRecentProjects(path);
    // A window that refuses to close (work running, edits kept) keeps the project and its data.
    if (!CloseOtherForms()) return false;
    {
        Gui::BusyCursor busy;
        StopReplay();
        if (!session_->OpenProjectFile(path)) return false;
    }
    // Another project's survey and graphics (or the same project's, read anew).
    if (MapForm) MapForm->ClearSurvey();
    ShowProjectName(App::ProjectState().ProjParms.NAME);
    recentMenu_->AddFile(Settings().GetCurrentProject());
    UpdateDatabaseCounts(false);
    ReportMissingListedFiles();
    LoadDatabase();
    return true;
}

void TMain::ReportMissingListedFiles() {
    const std::string text = App::MissingFilesMessage(App::ListedFilesMissing(App::ProjectState()));
    if (!text.empty()) ShowWarning(text);
}

namespace {

// Entries are full paths; a bare name (from an older list) is a project of the projects folder.
std::string RecentEntryPath(const std::string& entry, const std::string& projectsFolder) {
    return entry.find('/') == std::string::npos ? App::ProjectFilePath(projectsFolder, entry) : entry;
}

}  // namespace

bool TMain::OpenRecentProject(const std::string& entry) {
    return OpenProjectFile(RecentEntryPath(entry, session_->GetProjectsFolder()));
}

bool TMain::OfferRecentProjects(const std::string& missing) {
    const std::string chosen = ChooseRecentInstead(missing, false);
    if (!chosen.empty()) OpenProjectFile(chosen);
    return false;
}

std::string TMain::ChooseRecentInstead(const std::string& missing, bool startingUp) {
    const std::string full = Utils::GetFullPath(missing);
    const std::string current = Settings().GetCurrentProject();
    std::vector<std::string> offered;
    const auto offer = [&](const std::string& path) {
        if (path != full && IsFile(path) && std::find(offered.begin(), offered.end(), path) == offered.end())
            offered.push_back(path);
    };
    if (startingUp && !current.empty()) offer(Utils::GetFullPath(current));
    for (const std::string& entry : recentMenu_->GetFiles()) {
        const std::string path = Utils::GetFullPath(RecentEntryPath(entry, session_->GetProjectsFolder()));
        if (path != current) offer(path);
    }
    const std::string text = "Unable to find project file:\n\n    " + full;
    if (offered.empty()) {
        ShowWarning(text);
        return std::string();
    }
    if (!AskYesNo(text + "\n\nOpen one of the recent projects instead?")) return std::string();
    TListDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Recent Projects"));
    for (const std::string& path : offered) dialog.ListBox->addItem(QString::fromStdString(path));
    dialog.ListBox->setCurrentRow(0);
    if (dialog.Execute() != 1 || dialog.SelectedIndex < 0) return std::string();
    return offered[static_cast<std::size_t>(dialog.SelectedIndex)];
}

void TMain::MainMenuFileOpenProjectClick() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(Gui::ToNameFilters(PROJECT_FILTER));
    dialog.setProperty("velmorFilter", QString::fromUtf8(PROJECT_FILTER));
    const std::string current = Settings().GetCurrentProject();
    Gui::SetFileDialogFolder(dialog, session_->GetProjectsFolder() + "/", session_->GetProjectsFolder());
    dialog.selectFile(QString::fromStdString(current.empty() ? std::string() : Utils::ExtractFileBaseName(current)));
    std::string chosen;
    if (Gui::RunFileDialog(dialog, chosen)) OpenProjectFile(chosen);
}

void TMain::MainMenuFileSaveProjectAsClick() {
    QFileDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Save Project File"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("prj"));
    // Asked below, for the path written, naming a file of the open project as such.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters(Gui::ToNameFilters(PROJECT_FILTER));
    dialog.setProperty("velmorFilter", QString::fromUtf8(PROJECT_FILTER));
    const std::string current = Settings().GetCurrentProject();
    Gui::SetFileDialogFile(dialog, IsFile(current) ? session_->GetProjectsFolder() + "/" + Utils::ExtractFileName(current)
                                                   : session_->GetProjectsFolder() + "/",
                           session_->GetProjectsFolder());
    std::string chosen;
    if (!Gui::RunFileDialog(dialog, chosen)) return;
    if (Utils::GetFileExtension(chosen).empty()) chosen += ".prj";
    if (!Gui::MayReplaceFile(chosen) || !session_->SaveProjectAs(chosen)) return;
    ShowProjectName(App::ProjectState().ProjParms.NAME);
    recentMenu_->AddFile(Settings().GetCurrentProject());
}

bool TMain::RunProjectDialog(bool isNew) {
    const std::string folder = session_->GetProjectsFolder();
    const App::OpenProjectState& state = App::ProjectState();
    std::unique_ptr<TProjectDialog> dialog =
        isNew ? std::make_unique<TProjectDialog>(this, folder)
              : std::make_unique<TProjectDialog>(this, folder, state.ProjectFilePath, state.ProjParms);
    if (!dialog->Execute()) return false;
    const proj_parms_struct values = dialog->GetProjectParms();
    dialog.reset();
    if (isNew) {
        if (!CloseOtherForms()) return false;
        Gui::BusyCursor busy;
        StopReplay();
        if (!session_->NewProject(values)) return false;
        recentMenu_->AddFile(Settings().GetCurrentProject());
        UpdateDatabaseCounts(false);
    } else if (!session_->EditProject(values)) {
        return false;
    }
    ShowProjectName(App::ProjectState().ProjParms.NAME);
    return true;
}

void TMain::MainMenuFileNewProjectClick() { RunProjectDialog(true); }

void TMain::MainMenuFileEditProjectClick() { RunProjectDialog(false); }

void TMain::MainMenuFileOpenProjectFolderClick() {
    const std::string folder = App::ProjectState().ResolvedProjectFolder();
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        ShowError("The project folder does not exist:\n\n    " + folder);
        return;
    }
    Gui::OpenWithDesktop(folder);
}
