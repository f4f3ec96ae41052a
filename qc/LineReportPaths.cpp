/*
 * Builds the names and paths of report files from text found in survey data, and looks on disk
 * whether such a file or folder is there. Each name part passes through the same cleaning before
 * it is joined, so a separator or dot pair in a line name can't lead out of the report folder. The
 * lookups use the same path builder as the writers' side would, and answer with empty text instead
 * of throwing.
 */
#include "qc/LineReportPaths.h"

#include "app/PathUtils.h"
#include "app/StringUtils.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace QC {

namespace {

// The length of the well-formed UTF-8 sequence at `at` (no overlong forms, no surrogates, nothing
// past U+10FFFF), or 0.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t at) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The second byte carries the limits: after 0xE0 it starts at 0xA0, since a lower one would
    // encode a character below U+0800 in too many bytes; after 0xED it ends at 0x9F to keep
    // surrogates out.
    unsigned char low = 0x80, high = 0xbf;  // the second byte's range
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // The length test comes first, so a sequence cut off by the end of the text is refused before
    // its missing bytes are read.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf)
            return 0;
    return length;
}

}  // namespace

std::string SafeFileNamePart(const std::string& text) {
    std::string part = Utils::MakeValidFileName(Utils::Trim(text), "_");
    // Names come from 8-bit survey files; a file name is UTF-8 text, so every byte that is not part
    // of a well-formed sequence becomes "_".
    for (std::size_t i = 0; i < part.size();) {
        const std::size_t length = Utf8SequenceAt(part, i);
        if (length == 0)
            part[i++] = '_';
        else
            i += length;
    }
    for (char& c : part)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
    if (!part.empty() && part.find_first_not_of('.') == std::string::npos) return std::string(part.size(), '_');
    // The search resumes at the underscore just written, which can't form a new pair: "a...b"
    // becomes "a_.b" and "a....b" becomes "a__b".
    for (std::size_t at = part.find(".."); at != std::string::npos; at = part.find("..", at))
        part.replace(at, 2, "_");
    return part;
}

std::string LineFileNamePart(const std::string& qcName) {
    std::string part = SafeFileNamePart(qcName);
    const std::string_view bare = Utils::TrimView(qcName);
    // This works because the trimmed view still points into qcName; a trimmed copy would make the
    // pointer difference meaningless.
    const std::size_t leading = static_cast<std::size_t>(bare.data() - qcName.data());
    const std::size_t trailing = qcName.size() - leading - bare.size();
    if (leading == 0 && trailing == 0) return part;
    // With one count alone, "9..9" could be either placing of "9".
    return std::to_string(leading) + ".." + part + ".." + std::to_string(trailing);
}

std::string ReportFileName(const ReportFileParts& parts, const std::string& extension) {
    std::string name = "QC_";
    const std::string prefix = SafeFileNamePart(parts.ReportPrefix);
    if (!prefix.empty()) name += prefix + "_";
    name += LineFileNamePart(parts.LineName);
    if (parts.IncludeSPSFileName) {
        // Backslashes become slashes first, so that a path stored with Windows separators also
        // loses its folders on other platforms.
        const std::string path = Utils::ReplaceText(Utils::Trim(parts.SPSFilePath), "\\", "/", true);
        name += "_" + SafeFileNamePart(Utils::ExtractFileBaseName(path));
    }
    return name + "." + SafeFileNamePart(extension);
}

std::string ReportFilePathFor(const ReportFileParts& parts, const std::string& extension) {
    const std::string folder = Utils::Trim(parts.ReportFolder);
    if (folder.empty()) return {};
    return (std::filesystem::path(folder) / ReportFileName(parts, extension)).string();
}

std::string ExistingReportFile(const ReportFileParts& parts, const std::string& extension) {
    const std::string path = ReportFilePathFor(parts, extension);
    // With an error code, a path that can't be examined counts as absent rather than raising an
    // exception.
    std::error_code error;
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
