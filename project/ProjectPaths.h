#pragma once
// Where a project's files lie. The routines here only join texts; none checks or creates anything,
// except CreateDefaultProject, which says so.
#include "app/UserFolders.h"
#include "project/ProjectParms.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace App {

// folder + "/" + name + ".prj".
std::string ProjectFilePath(const std::string& folder, const std::string& name);
// DIR + "/Database".
std::string ProjectDatabaseFolder(const proj_parms_struct& parms);
// The project's working geodetic database: ProjectDatabaseFolder + "/" + NAME + ".gpf".
std::string ProjectGeodeticDatabasePath(const proj_parms_struct& parms);

// A path as stored in a project file, usable here: "\" becomes "/", and a relative path is taken
// from the folder of the project file. A path with a drive letter is absolute where it was written,
// so it is never joined to the project folder.
std::string ResolveProjectPath(const std::string& projectFilePath, const std::string& storedPath);

std::string DefaultProjectPath(const std::string& dataFolder);
inline constexpr const char* DEFAULT_PROJECT_NAME = "Default";
// Writes the default project ("Default", today's date as dd/mm/yyyy, the running version) to the
// path, creating its folder. False when it cannot be written.
bool CreateDefaultProject(const std::string& path, std::string* errorText = nullptr);

// The sub-folders of a project folder, in the order they are made.
inline constexpr const char* PROJECT_SUBFOLDERS[] = {"Configs", "SPSFiles", "Database", "Reports"};

// Revision codes of SPS files by name: 1 revision 1.0, 2 revision 2.1, anything else not forced.
using FileRevisionMapType = std::map<std::string, std::int32_t>;
using FileRevisionDetector = std::function<std::int32_t(const std::string& fileName)>;
// The remembered revision when it is 1 or 2; else what the detector (by default the SPS model's own
// detection: -1 when not recognised or not readable) finds in the file, which is not remembered. A
// name not yet in the map is entered with 0.
std::int32_t GetCachedFileRevision(FileRevisionMapType& map, const std::string& fileName,
                                   const FileRevisionDetector& detect = {});

}  // namespace App
