#include "project/ProjectSession.h"

#include "shapefiles/ShapeSetSwap.h"

#include "app/AppInfo.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "domain/SPSFileData.h"
#include "epsg/CoordRefSys.h"
#include "epsg/db/EPSGModuleData.h"
#include "project/ProjectPaths.h"
#include "project/SPSStoreLoader.h"
#include "project/Settings.h"
#include "project/VelmorProjectFile.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace App {

namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::exists(path, error);
}

// A stored path that hangs off the project file's folder: not rooted, no drive letter.
bool IsRelative(const std::string& stored) {
    if (stored.empty() || stored.front() == '/' || stored.front() == '\\') return false;
    return !(stored.size() >= 2 && stored[1] == ':');
}

// Folders stored relative to the old project file, as absolute paths.
void MakeFoldersAbsolute(proj_parms_struct& p, const std::string& oldProjectFile) {
    for (std::string* folder : {&p.DIR, &p.S_Folder, &p.R_Folder, &p.X_Folder, &p.A_Folder, &p.Report_File})
        if (IsRelative(Utils::Trim(*folder)))
            *folder = fs::path(ResolveProjectPath(oldProjectFile, Utils::Trim(*folder))).lexically_normal().string();
}

std::string FolderOf(const std::string& path) { return Utils::ExtractDirectory(Utils::GetFullPath(path)); }

// The file, then why, without naming the file twice.
std::string ReadFailureText(const VelmorProjectFile& file) {
    std::string why = file.GetErrorText();
    if (why.starts_with(file.GetPath() + ": ")) {
        why.erase(0, file.GetPath().size() + 2);
        if (!why.empty() && why[0] >= 'a' && why[0] <= 'z') why[0] = static_cast<char>(why[0] - 'a' + 'A');
    }
    return "Errors reading project file\n\n    " + file.GetPath() + (why.empty() ? std::string() : "\n\n" + why);
}

}  // namespace

ProjectSession::ProjectSession(OpenProjectState& state, IProjectHost& host, std::string dataFolder)
    : state_(state), host_(host), dataFolder_(std::move(dataFolder)) {}

std::string ProjectSession::GetProjectsFolder() const { return ProjectsFolder(dataFolder_); }

void ProjectSession::SettleGeodeticDatabase(const std::string& projectFile) {
    // Built once DIR and NAME are final, so the database never lands in a folder the project
    // does not use.
    proj_parms_struct resolved = state_.ProjParms;
    resolved.DIR = state_.ResolvedProjectFolder();
    const std::string target = ProjectGeodeticDatabasePath(resolved);
    const std::string old = Utils::ChangeFileExtension(projectFile, "gpf");
    if (!Exists(old) || Exists(target)) return;
    std::error_code error;
    fs::create_directories(ProjectDatabaseFolder(resolved), error);
    if (!error) fs::rename(old, target, error);
    if (error == std::errc::cross_device_link) {
        error.clear();
        if (fs::copy_file(old, target, error)) fs::remove(old, error);
    }
    if (error)
        host_.ShowError("Unable to move the working geodetic database\n\n    " + old + "\n\nto\n\n    " + target +
                        "\n\n" + error.message());
}

void ProjectSession::OpenModuleData() {
    // A project without a folder has no place for its database; none is made in the working folder.
    if (state_.ResolvedProjectFolder().empty()) {
        moduleData_.Release();
        return;
    }
    proj_parms_struct resolved = state_.ProjParms;
    resolved.DIR = state_.ResolvedProjectFolder();
    Settings settings;
    // The project's own code; the application's last one only for a file saved without it, and then
    // the user is told where the CRS came from.
    const bool stored = state_.ProjParms.ProjectCRSCode >= 0;
    const std::int32_t code = stored ? state_.ProjParms.ProjectCRSCode : settings.GetProjectCRSCode();
    if (!moduleData_.Open(ProjectGeodeticDatabasePath(resolved), code, settings.GetDatabasesFolder()))
        host_.ShowError(moduleData_.GetErrorText() + "\n\nThe project has no coordinate reference system.");
    else if (!stored && code != 0 && moduleData_.GetProjectCRSCode() == code)
        host_.SetStatus("No project CRS stored; using EPSG:" + std::to_string(code) + " from the last project");
}

std::vector<std::string> ProjectSession::HoldersOf(const Domain::EPSG::EPSG_DB& db, Domain::EPSG::EntityType type,
                                                  int code) const {
    const Domain::EPSG::EPSG_ModuleData* epsg = moduleData_.GetEPSGModuleData();
    if (!epsg || &db != moduleData_.GetWorkingDB() || type != Domain::EPSG::EntityType::CoordRefSys || code == 0)
        return {};
    const bool held = code == epsg->GetProjectCRSCode() ||
                      (epsg->GetBaseGeographicCRS() && epsg->GetBaseGeographicCRS()->GetCode() == code);
    if (!held) return {};
    return {"Project: " + state_.ProjParms.NAME + " - " + state_.ProjectFilePath};
}

bool ProjectSession::OpenProject(const std::string& givenPath) {
    openFailure_.clear();
    std::string path = givenPath;
    if (path.empty()) path = Settings().GetCurrentProject();
    if (path.empty()) return false;
    path = Utils::GetFullPath(path);
    proj_parms_struct read;
    VelmorProjectFile file(path);
    if (!file.Load(read)) {
        openFailure_ = ReadFailureText(file);
        return false;
    }

    state_.ProjParms = std::move(read);
    state_.ProjectFilePath = path;
    Settings().SetCurrentProject(path);
    proj_parms_struct& p = state_.ProjParms;
    if (p.DIR.empty()) p.DIR = p.S_Folder;
    if (p.DIR.empty()) p.DIR = p.R_Folder;
    if (p.NAME.empty()) {
        const std::string folder = state_.ResolvedProjectFolder();
        p.NAME = Utils::ExtractFileBaseName(folder.empty() ? path : folder);
    }
    SettleGeodeticDatabase(path);
    // Shapefile sets a killed export left half swapped, and staging whose writer is gone.
    if (const std::string folder = state_.ResolvedProjectFolder(); !folder.empty())
        for (const char* sub : PROJECT_SUBFOLDERS)
            App::Shapefiles::ShapeSetSwap::RecoverFolder(Utils::CombinePath(folder, sub), 3600);
    OpenModuleData();
    state_.TakeDrawingColours();
    state_.RebuildRevisionMap();
    // The walks over the slots stop at the listed counts, so they count the files the project can
    // hold in memory: those on disk.
    for (int kind = 0; kind < SPS_FILE_KIND_COUNT; ++kind)
        if (!state_.DataLoaded) state_.ListedFileCount(kind) = static_cast<std::int32_t>(ListedFilesOnDisk(state_, kind).size());
    ReadFileHeaders();
    if (editor_) editor_->ShowProject(state_.ProjParms);
    return true;
}

bool ProjectSession::ReadFileHeaders() { return ReadFileHeaders(state_); }

bool ProjectSession::ReadFileHeaders(const OpenProjectState& shown, const OpenProjectState* held) {
    headers_ = {};
    return App::ReadFileHeaders(shown, host_, headers_, held);
}

void ProjectSession::ClearStore() {
    for (int kind = 0; kind <= KIND_INTERSECTION; ++kind) {
        OpenProjectState::FileSlots& slots = state_.Files(kind);
        for (std::size_t i = 0; i < slots.Size(); ++i)
            if (Domain::SPS::TFileData* slot = slots.Find(i)) slot->Clear();
        state_.ListedFileCount(kind) = 0;
        if (kind < SPS_FILE_KIND_COUNT) state_.LoadedFileCount[static_cast<std::size_t>(kind)] = 0;
    }
    state_.SourcePointCount = state_.ReceiverPointCount = 0;
    state_.DataLoaded = false;
}

bool ProjectSession::OpenProjectFile(const std::string& path) {
    proj_parms_struct probe;
    VelmorProjectFile file(Utils::GetFullPath(path));
    if (path.empty() || !file.Load(probe)) {
        host_.ShowWarning(ReadFailureText(file));
        return false;
    }
    ClearStore();
    if (!OpenProject(path)) {
        host_.ShowWarning(openFailure_);
        return false;
    }
    return true;
}

bool ProjectSession::WriteProject(const proj_parms_struct& parms, const std::string& path) {
    VelmorProjectFile file(path);
    if (file.Save(parms)) return true;
    host_.ShowError("Unable to write project parms\n\n" + file.GetErrorText());
    return false;
}

bool ProjectSession::SaveProject() {
    if (editor_) editor_->CollectProject(state_.ProjParms);
    return WriteCurrentProject();
}

bool ProjectSession::WriteCurrentProject(bool replaceAgreed) {
    const std::string path = Settings().GetCurrentProject();
    if (path.empty()) return false;
    // The file the open project was read from, or one the user agreed to replace: the setting may
    // name a file that could not be read as a project (or another program's), which stays whole.
    if (!replaceAgreed && Exists(path) && !Utils::IsSameFile(path, state_.ProjectFilePath)) {
        host_.ShowError("Unable to write project parms\n\n    " + Utils::GetFullPath(path) +
                        "\n\nwas not read as the open project's file; it is left as it is");
        return false;
    }
    state_.ProjParms.Version = Utils::GetVersionNumber();
    // Without module data the code is not known here; the one the settings hold stays.
    if (moduleData_.IsOpen()) {
        state_.ProjParms.ProjectCRSCode = moduleData_.GetProjectCRSCode();
        Settings().SetProjectCRSCode(state_.ProjParms.ProjectCRSCode);
    }
    state_.StoreRevisionMap();
    if (!WriteProject(state_.ProjParms, path)) return false;
    state_.ProjectFilePath = Utils::GetFullPath(path);
    return true;
}

bool ProjectSession::SaveProjectAs(const std::string& givenPath) {
    const std::string path = Utils::GetFullPath(givenPath);
    // The editor's values first, so that the folders made absolute below are the ones written.
    if (editor_) editor_->CollectProject(state_.ProjParms);
    proj_parms_struct saved = state_.ProjParms;
    if (!state_.ProjectFilePath.empty() && FolderOf(state_.ProjectFilePath) != FolderOf(path))
        MakeFoldersAbsolute(state_.ProjParms, state_.ProjectFilePath);
    const std::string previous = Settings().GetCurrentProject();
    state_.ProjParms.NAME = Utils::ExtractFileBaseName(path);
    Settings().SetCurrentProject(path);
    // Save As asked before a file there is replaced.
    if (WriteCurrentProject(true)) {
        if (editor_) editor_->ShowProject(state_.ProjParms);
        return true;
    }
    // The open project keeps its file and name when the new one cannot be written.
    state_.ProjParms = std::move(saved);
    Settings().SetCurrentProject(previous);
    return false;
}

bool ProjectSession::NewProject(const proj_parms_struct& dialog) {
    proj_parms_struct parms;
    VelmorProjectFile::SetDefaults(parms, Utils::GetVersionNumber(), dialog.NAME, dialog.StartDate);
    parms.DIR = dialog.DIR;
    const std::string path = ProjectFilePath(GetProjectsFolder(), dialog.NAME);
    projectPath_ = path;
    if (!WriteProject(parms, path)) return false;
    ClearStore();
    state_.FileRevisionMap.clear();
    Settings().SetCurrentProject(path);
    OpenProject(std::string());
    return true;
}

bool ProjectSession::EditProject(const proj_parms_struct& dialog) {
    proj_parms_struct parms = state_.ProjParms;
    parms.NAME = dialog.NAME;
    parms.DIR = dialog.DIR;
    parms.StartDate = dialog.StartDate;
    const std::string path = ProjectFilePath(GetProjectsFolder(), dialog.NAME);
    projectPath_ = path;
    state_.StoreRevisionMap();
    parms.Format_List = state_.ProjParms.Format_List;
    if (!WriteProject(parms, path)) return false;
    state_.ProjParms = std::move(parms);
    return true;
}

ResolvedProjectPaths::ResolvedProjectPaths(OpenProjectState& state) {
    proj_parms_struct& p = state.ProjParms;
    std::string resolved[] = {state.ResolvedProjectFolder(),
                              state.ResolvedFolder(KIND_SOURCE),
                              state.ResolvedFolder(KIND_RECEIVER),
                              state.ResolvedFolder(KIND_RELATION),
                              state.ResolvedFolder(KIND_AUXILIARY),
                              p.Report_File.empty() ? std::string() : ResolveProjectPath(state.ProjectFilePath, p.Report_File)};
    std::string* members[] = {&p.DIR, &p.S_Folder, &p.R_Folder, &p.X_Folder, &p.A_Folder, &p.Report_File};
    for (std::size_t i = 0; i < std::size(members); ++i) {
        kept_.push_back({members[i], *members[i], resolved[i]});
        *members[i] = resolved[i];
    }
}

ResolvedProjectPaths::~ResolvedProjectPaths() {
    for (const Kept& k : kept_)
        if (*k.member == k.resolved) *k.member = k.stored;
}

}  // namespace App
