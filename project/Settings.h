#pragma once
// The installation's own settings (current and recent projects, printer, update-check policy,
// databases folder, project CRS code), as opposed to a project's. Create one on the stack for one
// operation: each setter writes its key to disk before it returns, and a store writes back only the
// keys it changed, so two objects alive at once keep each other's writes.
#include "app/IniSettings.h"

#include <cstdint>
#include <string>
#include <vector>

class Settings {
public:
    // An empty name opens the file of DefaultFilePath().
    explicit Settings(const std::string& fileName = std::string());
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The user's configuration folder: $XDG_CONFIG_HOME (else ~/.config) + "/velmor/<program>.ini".
    // Tests and tools point it elsewhere with SetDefaultFilePath (an empty text restores it).
    static std::string DefaultFilePath();
    // The same file of the named program (a tool finds the program's settings with "velmor").
    static std::string DefaultFilePathOf(const std::string& program);
    static void SetDefaultFilePath(const std::string& path);

    const std::string& GetFileName() const { return ini_.GetFileName(); }

    // The printer chosen in Printer Setup, by name (indexes move when printers come and go); empty
    // for the system default.
    std::string GetDefaultPrinterName() const;
    void SetDefaultPrinterName(const std::string& name);
    // The HTTPS address of the update descriptor.
    std::string GetUpdateCheckAddress() const;
    // 0 every start, 1 daily, 2 weekly, 3 monthly, anything else never.
    std::int32_t GetUpdateCheckFrequency() const;
    void SetUpdateCheckFrequency(std::int32_t frequency);
    // Day-based; only ISO 8601 is understood, anything else reads as now.
    double GetLastUpdateCheck();
    void SetLastUpdateCheck(double dateTime);
    std::string GetDatabasesFolder() const;
    void SetDatabasesFolder(const std::string& folder);
    // Not kept per project: the code stored at the last save is taken by the next project opened.
    std::int32_t GetProjectCRSCode() const;
    void SetProjectCRSCode(std::int32_t code);
    std::string GetCurrentProject() const;
    void SetCurrentProject(const std::string& path);
    std::vector<std::string> GetRecentProjects() const;
    void SetRecentProjects(const std::vector<std::string>& projects);

private:
    // Writes the changed keys; a failure is reported with the file and the system's reason.
    void Write();

    App::IniSettings ini_;
};
