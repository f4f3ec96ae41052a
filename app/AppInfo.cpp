/*
 * Derives the program's name, version and caption texts from one name constant and the two version
 * macros, with every version text padded by FormatVersionText, and finds the executable's folder
 * through /proc.
 */
#include "app/AppInfo.h"

#include "app/Definitions.h"
#include "app/StringUtils.h"
#include "app/Version.h"

#include <cstdio>
#include <filesystem>
#include <limits.h>
#include <unistd.h>

namespace Utils {

namespace {

const char* const PRODUCT_NAME = "Velmor";

}  // namespace

std::string GetProductName() { return PRODUCT_NAME; }

std::string GetVersionText() {
    return FormatVersionText(std::to_string(VELMOR_VERSION_MAJOR) + "." + std::to_string(VELMOR_VERSION_MINOR));
}

// The minor number counts hundredths, as in the text: 8 and 7 give 8.07.
double GetVersionNumber() { return VELMOR_VERSION_MAJOR + VELMOR_VERSION_MINOR / 100.0; }

std::string GetProductAndVersion() { return GetProductName() + " " + GetVersionText(); }

std::string FormatVersionText(const std::string& version) {
    std::string parts[2];
    std::size_t start = 0;
    // Parts after the second are ignored, and the minor part is a whole number, not a decimal
    // fraction: "8.7.1" gives "8.07".
    for (int i = 0; i < 2 && start <= version.size(); ++i) {
        const std::size_t dot = version.find('.', start);
        parts[i] = Trim(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d.%02d", Utils::ToInt(parts[0], 0), Utils::ToInt(parts[1], 0));
    return buffer;
}

std::string MakeApplicationCaption() {
    return COMPANY_SHORT_NAME + " - " + GetProductName() + " - " + GetVersionText();
}

std::string GetApplicationFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link the working folder stands in; if that fails too, the result is empty
    // rather than an exception.
    if (ec) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

void KeepVersionedProgramCopy(const std::string&, const std::string&) {}

}  // namespace Utils
