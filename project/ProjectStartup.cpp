/*
 * Prepares the project files at start-up: one routine clears stray projects out of the working
 * folder, the other makes sure the current-project setting names a file and picks the project to
 * open. They share no state. A failed move becomes a line of the returned report and a failed
 * default project an error at the host, so neither stops the start.
 */
#include "project/ProjectStartup.h"

#include "app/PathUtils.h"
#include "project/ProjectPaths.h"
#include "project/Settings.h"
#include "project/VelmorProjectFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace App {

namespace fs = std::filesystem;

namespace {

bool IsFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

bool SameFile(const fs::path& a, const std::string& b) {
    // Compares the files themselves, not the spelling, so a relative path or a link to the same
    // file matches. A failed comparison counts as different.
    std::error_code error;
    return !b.empty() && fs::equivalent(a, b, error);
}

}  // namespace

std::vector<std::string> TidyWorkingFolder(const std::string& workingFolder, const std::string& keepPath) {
    std::vector<std::string> lines;
    const fs::path projects = fs::path(workingFolder) / "Project";
    std::error_code error;
    // Collected before anything moves, because renaming entries during the walk could change what
    // the iterator still sees.
    std::vector<fs::path> found;
    // Only project files: a shapefile's ".prj" stays beside its shapefile.
    for (fs::directory_iterator it(workingFolder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".prj" && it->is_regular_file(error) &&
            VelmorProjectFile::NotAProjectReason(it->path().string()).empty())
            found.push_back(it->path());
    // Directory order is unspecified; sorting gives the report a steady order.
    std::sort(found.begin(), found.end());
    found.erase(std::remove_if(found.begin(), found.end(), [&](const fs::path& file) { return SameFile(file, keepPath); }),
                found.end());
    // A start in a folder without stray projects leaves that folder as it is.
    if (!found.empty()) fs::create_directories(projects, error);
    for (const fs::path& file : found) {
        const fs::path target = projects / file.filename();
        // A fresh code for each file, so one failure does not mark the next. The existence test
        // comes first because a rename may silently replace the target: with "A.prj" in both
        // places, the stray one stays put and is reported.
        std::error_code moveError;
        if (fs::exists(target, moveError))
            moveError = std::make_error_code(std::errc::file_exists);
        else
            fs::rename(file, target, moveError);
        if (moveError)
            lines.push_back("Unable to move file " + file.string() + " to " + projects.string() + "/: " +
                            moveError.message());
        else
            lines.push_back("Moved file " + file.string() + " to " + projects.string() + "/");
    }
    return lines;
}

std::string ChooseStartupProject(const std::string& dataFolder, const std::vector<std::string>& arguments,
                                 IProjectHost& host) {
    Settings settings;
    if (!IsFile(settings.GetCurrentProject())) {
        const std::string path = DefaultProjectPath(dataFolder);
        // Stored even when the file cannot be written afterwards. A default project already there
        // is kept, not overwritten.
        settings.SetCurrentProject(path);
        std::string error;
        if (!IsFile(path) && !CreateDefaultProject(path, &error))
            host.ShowError("Unable to write project parms\n\n    " + path + "\n\n" + error);
    }
    if (arguments.empty()) return std::string();
    if (IsFile(arguments.front())) return Utils::GetFullPath(arguments.front());
    return std::string();
}

}  // namespace App
