/*
 * Treats paths as text, cutting at the last separator or the last dot, and builds the larger
 * operations from the smaller ones. Stripping an extension rejoins directory and base name through
 * CombinePath, changing one strips and appends, and stepping a numbered name peels off two
 * extensions in turn. GetFullPath, ForceDirectory and GetProgramPath ask the operating system, and
 * the program's name and folder derive from the last of these.
 */
#include "app/PathUtils.h"

#include "app/StringUtils.h"
#include "app/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Utils {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string WithSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// The position of the extension's dot in the last component, or npos.
std::size_t ExtensionDot(const std::string& path) {
    // Searching backwards and stopping at a separator keeps a dot in a folder name from counting:
    // "a.b/c" has no extension.
    for (std::size_t i = path.size(); i > 0; --i) {
        const char c = path[i - 1];
        if (c == '.') return i - 1;
        if (IsSeparator(c)) break;
    }
    return std::string::npos;
}

}  // namespace

std::string ExtractFileName(const std::string& path) {
    const std::size_t sep = LastSeparator(path);
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string ExtractFileBaseName(const std::string& path) {
    const std::string name = ExtractFileName(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ExtractDirectory(const std::string& path) {
    const std::string trimmed = WithSlashes(Trim(path));
    const std::size_t sep = trimmed.rfind('/');
    if (sep == std::string::npos) return std::string();
    std::string folder = trimmed.substr(0, sep);
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    // Nothing remains of "/a" once the name and separator are cut off, so the root is put back.
    // "a//b" gives "a".
    return folder.empty() ? std::string("/") : folder;
}

std::string GetFullPath(const std::string& path) {
    const std::string trimmed = WithSlashes(Trim(path));
    if (trimmed.empty()) return std::string();
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(trimmed, ec);
    // If the current folder can't be had, the path is still normalised, but stays as written.
    if (ec) full = trimmed;
    std::string text = full.lexically_normal().string();
    // "dir/." normalises to "dir/"; only a path given with a trailing separator keeps one.
    if (text.size() > 1 && text.back() == '/' && trimmed.back() != '/') text.pop_back();
    return text;
}

std::string CombinePath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return WithSlashes(name);
    if (name.empty()) return WithSlashes(folder);
    // A rooted name replaces the folder instead of being joined to it.
    if (IsSeparator(name.front())) return WithSlashes(name);
    if (IsSeparator(folder.back())) return WithSlashes(folder + name);
    return WithSlashes(folder + "/" + name);
}

std::string GetFileExtension(const std::string& path) {
    const std::size_t dot = ExtensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

// Removes the last extension only: "a.tar.gz" becomes "a.tar".
std::string StripFileExtension(const std::string& path) {
    if (path.empty()) return std::string();
    const std::string folder = ExtractDirectory(path);
    const std::string base = ExtractFileBaseName(path);
    return folder.empty() ? base : CombinePath(folder, base);
}

std::string ChangeFileExtension(const std::string& path, const std::string& extension) {
    if (path.empty()) return std::string();
    const std::string stripped = StripFileExtension(path);
    return extension.empty() ? stripped : stripped + "." + extension;
}

std::string EnsureFileExtension(const std::string& path, const std::string& extension) {
    if (path.empty()) return std::string();
    if (extension.empty() || GetFileExtension(path) == extension) return WithSlashes(path);
    // Appends and does not replace: "a.txt" with "csv" gives "a.txt.csv".
    return WithSlashes(path) + "." + extension;
}

std::string MakeValidFileName(const std::string& name, const std::string& replacement) {
    std::string text = name;
    for (const char bad : std::string("\\/:*?\"<>|")) {
        // Rebuilt for each listed character, since the replacement may be longer than one
        // character, or empty, which drops the character.
        std::string out;
        out.reserve(text.size());
        for (const char c : text) {
            if (c == bad) out += replacement;
            else out += c;
        }
        text = std::move(out);
    }
    return text;
}

// "rep.009.txt" splits into "txt", "rep.009" and "009"; 9 + 1 is padded to "010" and the parts are
// joined again.
std::string StepNumberedFileName(const std::string& path, int step) {
    if (path.empty() || path.find('.') == std::string::npos) return path;
    const std::string extension = GetFileExtension(path);
    const std::string stem = StripFileExtension(path);
    const std::string numberText = GetFileExtension(stem);
    // Widened before the addition so a large number plus the step does not overflow an int.
    const long long number = static_cast<long long>(TrailingNumber(numberText)) + step;
    if (number < 0) return path;
    // One- and two-digit numbers keep their width as a minimum, others get three: "rep.9.txt"
    // steps to "rep.10.txt" and back to "rep.9.txt".
    const std::size_t width = numberText.size() == 1 ? 1 : numberText.size() == 2 ? 2 : 3;
    std::string digits = std::to_string(number);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return StripFileExtension(stem) + "." + digits + "." + extension;
}

std::string NextNumberedFileName(const std::string& path) { return StepNumberedFileName(path, 1); }

std::string PreviousNumberedFileName(const std::string& path) { return StepNumberedFileName(path, -1); }

bool ForceDirectory(const std::string& folder) {
    if (folder.empty()) {
        // Set by hand because no system call is made for an empty name and the caller reads errno.
        errno = ENOENT;
        return false;
    }
    const std::string path = WithSlashes(folder);
    std::error_code ec;
    std::error_code made;
    if (!std::filesystem::is_directory(path, ec)) std::filesystem::create_directories(path, made);
    // The folder's presence decides, not the outcome of creating it, so one made meanwhile by
    // another process counts as success.
    if (std::filesystem::is_directory(path, ec)) return true;
    // The system's reason for the caller's message; a file in the way is no folder.
    errno = made ? made.value() : ENOTDIR;
    return false;
}

std::string GetProgramPath() {
    std::error_code ec;
    // On Linux this link points to the running executable. If it can't be read the path is empty,
    // and so are the name and folder taken from it.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : GetFullPath(exe.string());
}

std::string GetProgramName() { return ExtractFileBaseName(GetProgramPath()); }

std::string GetProgramFolder() { return ExtractDirectory(GetProgramPath()); }

std::string GetUserDataRoot() { return GetConfigHome(); }


}  // namespace Utils
