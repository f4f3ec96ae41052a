/*
 * Builds the paths of a project's files from its folder, name and stored texts, writes the default
 * project and tells the revision of an SPS file. The path builders rest on one another: a change
 * to the project file or database folder rule also moves the default project or the geodetic
 * database. No state is kept here; the revision map belongs to the caller.
 */
#include "project/ProjectPaths.h"

#include "app/AppInfo.h"
#include "app/DateUtils.h"
#include "app/PathUtils.h"
#include "domain/SPSUtils.h"
#include "project/VelmorProjectFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sys/stat.h>

namespace App {

namespace {

bool HasDriveLetter(const std::string& path) {
    // The cast matters: isalpha is undefined for a negative char, such as a byte of a UTF-8 name.
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

}  // namespace

std::string ProjectFilePath(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".prj";
}

std::string ProjectDatabaseFolder(const proj_parms_struct& parms) { return parms.DIR + "/Database"; }

std::string ProjectGeodeticDatabasePath(const proj_parms_struct& parms) {
    return ProjectDatabaseFolder(parms) + "/" + parms.NAME + ".gpf";
}

std::string ResolveProjectPath(const std::string& projectFilePath, const std::string& storedPath) {
    std::string path = storedPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    // Tested after the replacement, so "\Data" counts as rooted and "C:\Data" comes back as
    // "C:/Data". An empty text stays empty instead of turning into the project's folder.
    if (path.empty() || path.front() == '/' || HasDriveLetter(path)) return path;
    return Utils::CombinePath(Utils::ExtractDirectory(Utils::GetFullPath(projectFilePath)), path);
}

std::string DefaultProjectPath(const std::string& dataFolder) {
    return ProjectFilePath(ProjectsFolder(dataFolder), DEFAULT_PROJECT_NAME);
}

bool CreateDefaultProject(const std::string& path, std::string* errorText) {
    int year = 0, month = 0, day = 0;
    Utils::DecodeDate(Utils::LocalNow(), year, month, day);
    char today[16];
    std::snprintf(today, sizeof today, "%02d/%02d/%04d", day, month, year);
    VelmorProjectFile file(path);
    if (file.CreateDefault(Utils::GetVersionNumber(), DEFAULT_PROJECT_NAME, today)) return true;
    if (errorText) *errorText = file.GetErrorText();
    return false;
}

std::int32_t GetCachedFileRevision(FileRevisionMapType& map, const std::string& fileName,
                                   const FileRevisionDetector& detect) {
    // try_emplace leaves an existing entry alone, so a forced code survives.
    const std::int32_t stored = map.try_emplace(fileName, 0).first->second;
    if (stored == 1 || stored == 2) return stored;
    return detect ? detect(fileName) : Domain::SPS::GetFileRevision(fileName);
}

}  // namespace App
