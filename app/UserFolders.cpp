/*
 * Works out the per-user folders from the environment and moves files from earlier locations into
 * them. A user folder is a base folder plus the program's folder name, and an empty string stands
 * for "no such folder" all the way up, so callers test for empty before building paths.
 * AdoptFilesOfOlderVersions hands pairs of old and new paths to AdoptOldFile; an existing new file
 * ends an attempt, so the order of the pairs decides which old copy wins.
 */
#include "app/UserFolders.h"

#include "app/AppInfo.h"
#include "app/PathUtils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace Utils {

namespace fs = std::filesystem;

namespace {

// An unset, empty or relative variable falls back to the folder under home; an absolute one is
// returned as it stands, without a check that it exists.
std::string XdgFolder(const char* variable, const char* underHome) {
    // The base-directory rules ignore a relative value.
    if (const char* value = std::getenv(variable); value && *value == '/') return value;
    const std::string home = GetHomeFolder();
    return home.empty() ? std::string() : CombinePath(home, underHome);
}

// An empty root stays empty; joined with the name it would turn into a folder relative to the
// working directory.
std::string InFolder(const std::string& root) {
    return root.empty() ? std::string() : CombinePath(root, USER_FOLDER_NAME);
}

}  // namespace

std::string GetHomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // The account entry lies in storage that getpwuid reuses, so the name is copied into the
    // returned string at once.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return std::string();
}

std::string GetConfigHome() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string GetDataHome() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string GetUserConfigFolder() { return InFolder(GetConfigHome()); }

std::string GetUserDataFolder() { return InFolder(GetDataHome()); }

std::string FindResource(const std::string& relativePath) {
    const fs::path program = GetApplicationFolder();
    const fs::path beside = program / relativePath;
    // For a program folder of /usr/bin this gives /usr/share/velmor/ and the relative path.
    const fs::path shared = program.parent_path() / "share" / USER_FOLDER_NAME / relativePath;
    std::error_code error;
    if (fs::exists(beside, error)) return beside.string();
    return shared.lexically_normal().string();
}

bool AdoptOldFile(const std::string& oldPath, const std::string& newPath, std::string* errorText) {
    std::error_code error;
    if (fs::exists(newPath, error)) return true;
    // Nothing to take over is no failure: errorText stays untouched, and that is how
    // AdoptFilesOfOlderVersions tells it from a move that went wrong.
    if (oldPath.empty() || !fs::is_regular_file(oldPath, error)) return false;
    auto fail = [&](const std::error_code& why) {
        if (errorText) *errorText = "Unable to move file " + oldPath + " to " + newPath + ": " + why.message();
        return false;
    };
    const fs::path folder = fs::path(newPath).parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, error);
        if (error) return fail(error);
    }
    fs::rename(oldPath, newPath, error);
    if (!error) return true;
    // Another file system, or a folder this user may not change: a copy is taken over instead.
    error.clear();
    fs::copy_file(oldPath, newPath, fs::copy_options::none, error);
    if (error) {
        // A partial copy must go, or the next start would find newPath and take it for the adopted
        // file. The separate error code keeps the copy's reason for the message.
        std::error_code ignored;
        fs::remove(newPath, ignored);
        return fail(error);
    }
    fs::remove(oldPath, error);
    return true;
}

std::vector<std::string> AdoptFilesOfOlderVersions() {
    std::vector<std::string> failures;
    const std::string programFolder = GetApplicationFolder();
    const std::string config = GetUserConfigFolder();
    const std::string data = GetUserDataFolder();
    if (programFolder.empty() || config.empty() || data.empty()) return failures;
    auto adopt = [&](const std::string& oldPath, const std::string& newPath) {
        std::string error;
        if (!AdoptOldFile(oldPath, newPath, &error) && !error.empty()) failures.push_back(error);
    };
    const std::string settings = GetProgramName() + ".ini";
    // The settings folder of the versions that kept it under the maker's name.
    adopt(CombinePath(CombinePath(GetConfigHome(), "Nolt/" + GetProgramName()), settings), CombinePath(config, settings));
    // Has an effect only when the former settings folder gave no file; otherwise the copy beside
    // the program stays where it is.
    adopt(CombinePath(programFolder, settings), CombinePath(config, settings));
    adopt(CombinePath(programFolder, "spsedit.prm"), CombinePath(config, "spsedit.prm"));
    for (const char* name : {"uselog.dat", "multiplt.prm", "multiplotwinparms.ini"})
        adopt(CombinePath(programFolder, name), CombinePath(data, name));
    // The plot settings are settings: versions before kept them in the data folder, older ones beside
    // the executable; the newer copy is taken first.
    const std::string plotSettings = "multiplotparms.ini";
    adopt(CombinePath(data, plotSettings), CombinePath(config, plotSettings));
    adopt(CombinePath(programFolder, plotSettings), CombinePath(config, plotSettings));
    return failures;
}

}  // namespace Utils

namespace App {

std::string ProjectsFolder(const std::string& dataFolder) { return Utils::CombinePath(dataFolder, "Project"); }

}  // namespace App
