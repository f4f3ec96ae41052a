/*
 * Turns starting with the session on and off by writing or deleting one desktop entry. The file
 * itself is the only state: RunsAtStartup looks for it and SetRunAtStartup creates or removes it,
 * both at the path AutostartEntryPath works out afresh on each call. The program's path passes
 * through QuoteExecArgument before it goes into the entry.
 */
#include "app/Autostart.h"

#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/UserFolders.h"

#include <filesystem>
#include <system_error>

namespace Utils {

std::string AutostartEntryPath() {
    const std::string config = GetConfigHome();
    return config.empty() ? std::string() : CombinePath(config, std::string("autostart/") + USER_FOLDER_NAME + ".desktop");
}

bool RunsAtStartup() {
    std::error_code error;
    const std::string path = AutostartEntryPath();
    // A path that cannot be examined counts as no entry, since the error is dropped.
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string QuoteExecArgument(const std::string& argument) {
    // Inside double quotes the entry format reserves " ` $ and \; a % is doubled in any case.
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    // The key's value is read with \ as an escape itself, so each \ of the quoting is written twice.
    std::string value;
    // This pass must follow the quoting, so that it also doubles the backslashes added there: a$b
    // becomes "a\$b" and then "a\\$b", while a single backslash in the path ends up as four.
    for (char c : quoted + "\"") {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

bool SetRunAtStartup(bool run, std::string* errorText) {
    const std::string path = AutostartEntryPath();
    if (path.empty()) {
        if (errorText) *errorText = "Unable to find the home folder for the autostart entry";
        return false;
    }
    if (!run) {
        std::error_code error;
        // A missing file sets no error here, so switching off twice succeeds.
        std::filesystem::remove(path, error);
        if (error && errorText) *errorText = "Unable to remove file " + path + ": " + error.message();
        return !error;
    }
    const std::string folder = ExtractDirectory(path);
    std::error_code error;
    // The autostart folder may not exist yet; one that is already there is no error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        if (errorText) *errorText = "Unable to create folder " + folder + ": " + error.message();
        return false;
    }
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Velmor\n"
                              "Comment=Seismic survey positioning QC\n"
                              "Exec=" + QuoteExecArgument(GetProgramPath()) + "\n"
                              "Icon=velmor\n"
                              "Terminal=false\n";
    return WriteFileAtomically(path, entry, errorText);
}

}  // namespace Utils
