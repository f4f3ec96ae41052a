/*
 * Keeps program-wide settings in one INI file, reached through ini_. A getter asks the store for a
 * key, in most cases passing the value to use as a fallback; a setter changes the key in the store
 * and then calls Write, which updates the file and reports a failure. The file is chosen once, at
 * construction: a given name first, then the process-wide override, then a path built from the
 * program name. A later SetDefaultFilePath therefore affects new objects only.
 */
#include "project/Settings.h"

#include "app/DateUtils.h"
#include "app/FileAccessError.h"
#include "app/PathUtils.h"
#include "app/UserFolders.h"

namespace {

constexpr const char* SETTINGS_PRINTERS = "Printers";
constexpr const char* SETTINGS_APPLICATION = "APPLICATION";
constexpr const char* SETTINGS_FILES = "Files";
constexpr std::int32_t LIST_ERASE_COUNT = 100;

// The function-local static is built on first use, so the override can be set or read even while
// other static objects are being initialised. Callers get the variable itself, and assigning
// through the reference changes it.
std::string& DefaultPathOverride() {
    static std::string path;
    return path;
}

// Runs while ini_ is still being constructed, so it may only use static members of Settings.
std::string Resolve(const std::string& fileName) {
    if (!fileName.empty()) return fileName;
    return Settings::DefaultFilePath();
}

}  // namespace

Settings::Settings(const std::string& fileName) : ini_(Resolve(fileName), false, LIST_ERASE_COUNT) {}

Settings::~Settings() = default;

std::string Settings::DefaultFilePath() {
    if (!DefaultPathOverride().empty()) return DefaultPathOverride();
    return DefaultFilePathOf(Utils::GetProgramName());
}

// Ignores the override. Without a configuration folder the result is empty, not a bare
// "velmor.ini" that would land in the current directory.
std::string Settings::DefaultFilePathOf(const std::string& program) {
    const std::string folder = Utils::GetUserConfigFolder();
    if (folder.empty()) return std::string();
    return Utils::CombinePath(folder, program + ".ini");
}

void Settings::SetDefaultFilePath(const std::string& path) { DefaultPathOverride() = path; }

void Settings::Write() {
    // One failure is told once: the same file and reason at every setter of an exit would bury it.
    static std::string lastReported;
    ini_.UpdateFile();
    if (ini_.IsOk()) {
        // A success ends the failure, so the same message is reported again if writing fails
        // later.
        lastReported.clear();
        return;
    }
    // The store's reason names the file it is about where there is one ("cannot write <file>: why");
    // the file is named before a reason that does not name it.
    const std::string& reason = ini_.GetErrorText();
    const std::string message = reason.find(ini_.GetFileName()) != std::string::npos
                                    ? reason
                                    : App::FileProblemMessage(ini_.GetFileName(), reason);
    // The last message is shared by all Settings objects: with no success between them, failures
    // A, A, B, A are reported as A, B, A.
    if (message == lastReported) return;
    lastReported = message;
    App::ReportFileError(ini_.GetFileName(), message);
}

std::string Settings::GetDefaultPrinterName() const { return ini_.ReadString(SETTINGS_PRINTERS, "DefaultPrinterName", ""); }

void Settings::SetDefaultPrinterName(const std::string& name) {
    ini_.WriteString(SETTINGS_PRINTERS, "DefaultPrinterName", name);
    Write();
}

std::string Settings::GetUpdateCheckAddress() const {
    return ini_.ReadString(SETTINGS_APPLICATION, "UpdateCheckAddress",
                           "https://www.nolt.example/media/software/velmor/Velmor.inf");
}

std::int32_t Settings::GetUpdateCheckFrequency() const {
    return ini_.ReadInteger(SETTINGS_APPLICATION, "UpdateCheckFrequency", 3);
}

void Settings::SetUpdateCheckFrequency(std::int32_t frequency) {
    ini_.WriteInteger(SETTINGS_APPLICATION, "UpdateCheckFrequency", frequency);
    Write();
}

// With now as the fallback, the time since the last check comes out as about zero when no date is
// stored.
double Settings::GetLastUpdateCheck() {
    return ini_.ReadDateTime(SETTINGS_APPLICATION, "LastUpdateCheck", Utils::LocalNow(), false);
}

void Settings::SetLastUpdateCheck(double dateTime) {
    ini_.WriteDateTime(SETTINGS_APPLICATION, "LastUpdateCheck", dateTime);
    Write();
}

std::string Settings::GetDatabasesFolder() const {
    return ini_.ReadString(SETTINGS_APPLICATION, "DatabasesFolder", DEFAULT_DATABASES_FOLDER);
}

void Settings::SetDatabasesFolder(const std::string& folder) {
    ini_.WriteString(SETTINGS_APPLICATION, "DatabasesFolder", folder);
    Write();
}

std::int32_t Settings::GetProjectCRSCode() const { return ini_.ReadInteger(SETTINGS_APPLICATION, "ProjectCRSCode", 0); }

void Settings::SetProjectCRSCode(std::int32_t code) {
    ini_.WriteInteger(SETTINGS_APPLICATION, "ProjectCRSCode", code);
    Write();
}

std::string Settings::GetCurrentProject() const { return ini_.ReadString(SETTINGS_FILES, "CurrentProject", ""); }

void Settings::SetCurrentProject(const std::string& path) {
    ini_.WriteString(SETTINGS_FILES, "CurrentProject", path);
    Write();
}

std::vector<std::string> Settings::GetRecentProjects() const { return ini_.ReadStringList(SETTINGS_FILES, "RecentProjects"); }

void Settings::SetRecentProjects(const std::vector<std::string>& projects) {
    ini_.WriteStringList(SETTINGS_FILES, "RecentProjects", projects);
    Write();
}
