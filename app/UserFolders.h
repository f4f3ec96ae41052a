#pragma once
// Where the program keeps what it writes for itself, and where it finds what it ships with. Writable
// files live only in the user's folders (XDG base directories); the program's own folder is read-only.
#include <string>
#include <vector>

namespace Utils {

// The name of the program's folders under the user's configuration and data folders.
inline constexpr const char* USER_FOLDER_NAME = "velmor";

// $HOME; the account's entry only when $HOME is unset or empty; empty when neither is known.
std::string GetHomeFolder();
// $XDG_CONFIG_HOME when absolute, else <home>/.config; empty without a home folder.
std::string GetConfigHome();
// $XDG_DATA_HOME when absolute, else <home>/.local/share; empty without a home folder.
std::string GetDataHome();
// <config home>/velmor: the settings and the per-user INI files.
std::string GetUserConfigFolder();
// <data home>/velmor: the default project, the usage log, window settings.
std::string GetUserDataFolder();

// A file that ships with the program, by its path relative to the resources: beside the executable,
// else in the install prefix's share/velmor (the executable being in <prefix>/bin). The full path of
// the first that exists; when none does, the share/velmor path, so a message can say where it was
// looked for.
std::string FindResource(const std::string& relativePath);

// Takes over a file that an older version kept elsewhere: when newPath does not exist and oldPath
// does, oldPath is moved there (copied and then removed when a rename cannot cross file systems; left
// in place when its folder is read-only, since the copy is what is read from then on). True when
// newPath exists afterwards; on failure errorText (when given) names both files and the reason.
bool AdoptOldFile(const std::string& oldPath, const std::string& newPath, std::string* errorText = nullptr);

// Takes over what an older version wrote beside the executable (settings, usage log, multiplot
// settings) or in its former settings folder, once, at start-up. One line per file that could not be
// taken over.
std::vector<std::string> AdoptFilesOfOlderVersions();

}  // namespace Utils

namespace App {

// The "Project" folder of the user's data folder, which holds Default.prj and the projects made by New.
std::string ProjectsFolder(const std::string& dataFolder);

}  // namespace App
