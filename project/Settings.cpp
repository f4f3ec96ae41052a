#include "project/Settings.h"

#include "app/DateUtils.h"
#include "app/PathUtils.h"
#include "app/UserFolders.h"

namespace {

constexpr const char* S_PRINTERS = "Printers";
constexpr const char* S_APPLICATION = "APPLICATION";
constexpr const char* S_FILES = "Files";
constexpr std::int32_t LIST_ERASE_COUNT = 100;

std::string& DefaultPathOverride() {
    static std::string path;
    return path;
}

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

std::string Settings::DefaultFilePathOf(const std::string& program) {
    const std::string folder = Utils::GetUserConfigFolder();
    if (folder.empty()) return std::string();
    return Utils::CombinePath(folder, program + ".ini");
}

void Settings::SetDefaultFilePath(const std::string& path) { DefaultPathOverride() = path; }

std::string Settings::GetDefaultPrinterName() const { return ini_.ReadString(S_PRINTERS, "DefaultPrinterName", ""); }

void Settings::SetDefaultPrinterName(const std::string& name) {
    ini_.WriteString(S_PRINTERS, "DefaultPrinterName", name);
    ini_.UpdateFile();
}

std::string Settings::GetUpdateCheckAddress() const {
    return ini_.ReadString(S_APPLICATION, "UpdateCheckAddress",
                           "https://www.nolt.example/media/software/velmor/Velmor.inf");
}

std::int32_t Settings::GetUpdateCheckFrequency() const {
    return ini_.ReadInteger(S_APPLICATION, "UpdateCheckFrequency", 3);
}

void Settings::SetUpdateCheckFrequency(std::int32_t frequency) {
    ini_.WriteInteger(S_APPLICATION, "UpdateCheckFrequency", frequency);
    ini_.UpdateFile();
}

double Settings::GetLastUpdateCheck() {
    return ini_.ReadDateTime(S_APPLICATION, "LastUpdateCheck", Utils::LocalNow(), false);
}

void Settings::SetLastUpdateCheck(double dateTime) {
    ini_.WriteDateTime(S_APPLICATION, "LastUpdateCheck", dateTime);
    ini_.UpdateFile();
}

std::string Settings::GetDatabasesFolder() const {
    return ini_.ReadString(S_APPLICATION, "DatabasesFolder", DEFAULT_DATABASES_FOLDER);
}

void Settings::SetDatabasesFolder(const std::string& folder) {
    ini_.WriteString(S_APPLICATION, "DatabasesFolder", folder);
    ini_.UpdateFile();
}

std::int32_t Settings::GetProjectCRSCode() const { return ini_.ReadInteger(S_APPLICATION, "ProjectCRSCode", 0); }

void Settings::SetProjectCRSCode(std::int32_t code) {
    ini_.WriteInteger(S_APPLICATION, "ProjectCRSCode", code);
    ini_.UpdateFile();
}

std::string Settings::GetCurrentProject() const { return ini_.ReadString(S_FILES, "CurrentProject", ""); }

void Settings::SetCurrentProject(const std::string& path) {
    ini_.WriteString(S_FILES, "CurrentProject", path);
    ini_.UpdateFile();
}

std::vector<std::string> Settings::GetRecentProjects() const { return ini_.ReadStringList(S_FILES, "RecentProjects"); }

void Settings::SetRecentProjects(const std::vector<std::string>& projects) {
    ini_.WriteStringList(S_FILES, "RecentProjects", projects);
    ini_.UpdateFile();
}
