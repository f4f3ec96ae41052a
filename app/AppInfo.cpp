#include "app/AppInfo.h"

#include "app/Definitions.h"

#include <cstdio>
#include <filesystem>
#include <limits.h>
#include <unistd.h>

namespace Utils {

namespace {

const char* const PRODUCT_NAME = "Velmor";
const char* const VERSION_TEXT = "8.70";

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Whole text as a decimal integer, else 0.
int PartAsInt(const std::string& part) {
    if (part.empty()) return 0;
    int value = 0;
    std::size_t i = 0;
    bool negative = false;
    if (part[0] == '-' || part[0] == '+') {
        negative = part[0] == '-';
        i = 1;
    }
    if (i == part.size()) return 0;
    for (; i < part.size(); ++i) {
        if (part[i] < '0' || part[i] > '9') return 0;
        if (value > (INT_MAX - 9) / 10) return 0;
        value = value * 10 + (part[i] - '0');
    }
    return negative ? -value : value;
}

}  // namespace

std::string GetProductName() { return PRODUCT_NAME; }

std::string GetVersionText() { return VERSION_TEXT; }

double GetVersionNumber() { return 8.7; }

std::string GetProductAndVersion() { return GetProductName() + " " + GetVersionText(); }

std::string FormatVersionText(const std::string& version) {
    std::string parts[2];
    std::size_t start = 0;
    for (int i = 0; i < 2 && start <= version.size(); ++i) {
        const std::size_t dot = version.find('.', start);
        parts[i] = Trim(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d.%02d", PartAsInt(parts[0]), PartAsInt(parts[1]));
    return buffer;
}

std::string MakeApplicationCaption() {
    return COMPANY_SHORT_NAME + " - " + GetProductName() + " - " + GetVersionText();
}

std::string GetApplicationFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

void KeepVersionedProgramCopy(const std::string&, const std::string&) {}

}  // namespace Utils
