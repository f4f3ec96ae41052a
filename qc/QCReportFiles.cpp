/*
 * Builds the name and path of a line's report from its settings and looks up what is already on
 * disk. Writing and finding agree only while both build the path here; a run also compares these
 * paths to notice two lines claiming one report.
 */
#include "qc/QCReportFiles.h"

#include "app/PathUtils.h"
#include "app/StringUtils.h"

#include <filesystem>
#include <system_error>

namespace QC {

std::string SafeFileNamePart(const std::string& text) {
    std::string part = Utils::MakeValidFileName(Utils::Trim(text), "_");
    for (char& c : part)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
    // A part of dots alone would name a folder, so "..." becomes "___", keeping its length.
    if (!part.empty() && part.find_first_not_of('.') == std::string::npos) return std::string(part.size(), '_');
    // Each pair of dots left becomes one underscore: "a...b" gives "a_.b".
    for (std::size_t at = part.find(".."); at != std::string::npos; at = part.find("..", at))
        part.replace(at, 2, "_");
    return part;
}

std::string ReportFileName(const ReportFileParts& parts, const std::string& extension) {
    std::string name = "QC_";
    const std::string prefix = SafeFileNamePart(parts.ReportPrefix);
    if (!prefix.empty()) name += prefix + "_";
    name += SafeFileNamePart(parts.LineName);
    if (parts.IncludeSPSFileName) {
        // Backslashes are turned first, so that the base name is taken from a path with either
        // separator.
        const std::string path = Utils::ReplaceText(Utils::Trim(parts.SPSFilePath), "\\", "/", true);
        name += "_" + SafeFileNamePart(Utils::ExtractFileBaseName(path));
    }
    return name + "." + SafeFileNamePart(extension);
}

std::string ReportFilePathFor(const ReportFileParts& parts, const std::string& extension) {
    const std::string folder = Utils::Trim(parts.ReportFolder);
    // Without a folder the path is empty, not relative to the working directory.
    if (folder.empty()) return {};
    return (std::filesystem::path(folder) / ReportFileName(parts, extension)).string();
}

std::string ExistingReportFile(const ReportFileParts& parts, const std::string& extension) {
    const std::string path = ReportFilePathFor(parts, extension);
    std::error_code error;
    // With the error code, a path that can't be queried counts as absent instead of throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return {};
    return path;
}

std::string ExistingFolder(const std::string& folder) {
    const std::string trimmed = Utils::Trim(folder);
    std::error_code error;
    if (trimmed.empty() || !std::filesystem::is_directory(trimmed, error)) return {};
    return trimmed;
}

}  // namespace QC
