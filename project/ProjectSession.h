#pragma once
// Opening, saving, creating and renaming the open project: the work behind the main window's File
// menu and start-up, over the process-wide open-project state and the installation's settings. The
// window adds only the dialogs, the recent-projects menu and the labels.
#include "epsg/manager/EntityHolders.h"
#include "project/FileHeaders.h"
#include "project/ModuleData.h"
#include "project/OpenProjectState.h"
#include "project/ProjectEditor.h"
#include "project/ProjectHost.h"

#include <string>
#include <vector>

namespace App {

class ProjectSession : public Domain::EPSG::EntityHolders {
public:
    // dataFolder (the user's data folder) holds the "Project" folder of New and Edit.
    ProjectSession(OpenProjectState& state, IProjectHost& host, std::string dataFolder);

    std::string GetProjectsFolder() const;
    // The editor that shows each opened project and whose values each save collects; none: the
    // open project is written as it stands.
    void SetEditor(IProjectEditor* editor) { editor_ = editor; }

    // Makes the project file the open project (an empty path: the current-project setting). False,
    // with nothing changed, when there is no path or the file cannot be read as a project. The
    // loaded SPS data is left alone; the headers of the listed files are read.
    bool OpenProject(const std::string& path);
    // After OpenProject failed on a file: the warning naming it and why (empty when there was no
    // path).
    const std::string& OpenFailure() const { return openFailure_; }
    // Another project from the File menu or the recent list: the loaded data is cleared and the
    // file opened. A file that cannot be read is reported and leaves the open project as it was.
    bool OpenProjectFile(const std::string& path);
    // The editor's values into the open project, then the project written to the file of the
    // current-project setting, when that is the file the open project was read from (or is not
    // there): any other file is left as it is, with an error.
    bool SaveProject();
    // The open project under another file: named after it, made the current project and written.
    // Relative folders are made absolute when the new file lies elsewhere, so both files name the
    // same project folder.
    bool SaveProjectAs(const std::string& path);
    // A project from the values of the project dialog (name, folder, start date): every other value
    // is the default, nothing of the open project is carried over and the loaded data is cleared.
    // Written to "<projects folder>/<name>.prj", made current and opened. False when it cannot be
    // written; the open project then stays as it was.
    bool NewProject(const proj_parms_struct& dialog);
    // The open project with the dialog's name, folder and start date, written to
    // "<projects folder>/<name>.prj"; the current-project setting stays.
    bool EditProject(const proj_parms_struct& dialog);

    // The open project's geodetic working database and CRS, opened with each project.
    Domain::ModuleData& GetModuleData() { return moduleData_; }

    // The open project holds its CRS and that CRS's base geographic CRS in its working database: the
    // line names the project and its file.
    std::vector<std::string> HoldersOf(const Domain::EPSG::EPSG_DB& db, Domain::EPSG::EntityType type,
                                       int code) const override;

    // Empties every slot of the store and the intersection store; DataLoaded becomes false.
    void ClearStore();

    // The last file written by New or Edit.
    const std::string& GetProjectPath() const { return projectPath_; }
    const file_headers& GetHeaders() const { return headers_; }
    // Reads the headers again (the Scan and the Setup window's format page ask for them).
    bool ReadFileHeaders();
    // From the lists and folders of another state (what the Setup window shows, not yet applied);
    // with `held`, only of the files it holds whole (App::ReadFileHeaders).
    bool ReadFileHeaders(const OpenProjectState& shown, const OpenProjectState* held = nullptr);

private:
    bool WriteProject(const proj_parms_struct& parms, const std::string& path);
    // The open project as it stands to the current-project file; replaceAgreed: the user agreed to
    // replace the file there, whatever it is.
    bool WriteCurrentProject(bool replaceAgreed = false);
    void SettleGeodeticDatabase(const std::string& projectFile);
    void OpenModuleData();

    OpenProjectState& state_;
    IProjectHost& host_;
    IProjectEditor* editor_ = nullptr;
    std::string dataFolder_;
    std::string projectPath_;
    std::string openFailure_;
    file_headers headers_;
    Domain::ModuleData moduleData_;
};

// For the length of a scope, the folders and the report file of the open project as paths of this
// system (relative ones taken from the project file's folder), for code that opens them as they
// stand. Afterwards each member that still holds its resolved path gets its stored text back, so a
// save writes what the file held; a member changed meanwhile keeps the new value.
class ResolvedProjectPaths {
public:
    explicit ResolvedProjectPaths(OpenProjectState& state);
    ~ResolvedProjectPaths();
    ResolvedProjectPaths(const ResolvedProjectPaths&) = delete;
    ResolvedProjectPaths& operator=(const ResolvedProjectPaths&) = delete;

private:
    struct Kept {
        std::string* member;
        std::string stored;
        std::string resolved;
    };
    std::vector<Kept> kept_;
};

}  // namespace App
