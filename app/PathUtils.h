#pragma once
// Taking paths apart and putting them together. Paths written on Windows come in with "\": both "\"
// and "/" separate folders, and every path these functions return uses "/". A drive letter is plain
// text here. An empty path gives an empty text and asks nothing of the file system.
#include <string>

namespace Utils {

// The last component: the text after the last separator.
std::string ExtractFileName(const std::string& path);
// The last component without its extension and the dot before it ('.profile' gives '').
std::string ExtractFileBaseName(const std::string& path);
// The folder part, trimmed, without a trailing separator; "/" for a file in the root, empty when the
// path has no folder.
std::string ExtractDirectory(const std::string& path);
// Absolute, against the current folder, with "." and ".." resolved.
std::string GetFullPath(const std::string& path);
// The folder and the name with one separator; the name alone when it is rooted or the folder empty.
std::string CombinePath(const std::string& folder, const std::string& name);
// The extension without its dot; empty when the last component has no dot or ends with one.
std::string GetFileExtension(const std::string& path);
std::string StripFileExtension(const std::string& path);
// The extension replaced (without a dot), or removed when the new one is empty.
std::string ChangeFileExtension(const std::string& path, const std::string& extension);
// The extension appended unless the path already ends in exactly that extension (case counts).
std::string EnsureFileExtension(const std::string& path, const std::string& extension);
// Each of \ / : * ? " < > | replaced by the replacement text, so the name also works on Windows.
std::string MakeValidFileName(const std::string& name, const std::string& replacement);

// Steps through report files named base.NNN.ext: 'rep.001.txt' +1 gives 'rep.002.txt'; a step below 0
// leaves the path as it is.
std::string StepNumberedFileName(const std::string& path, int step);
std::string NextNumberedFileName(const std::string& path);
std::string PreviousNumberedFileName(const std::string& path);

// Creates the folder and its missing parents; whether the folder exists afterwards (errno says why
// not). Never throws.
bool ForceDirectory(const std::string& folder);

// The running program's file, its name without extension, and its folder.
std::string GetProgramPath();
std::string GetProgramName();
std::string GetProgramFolder();
// The user's configuration folder: $XDG_CONFIG_HOME, else ~/.config; empty when neither is known.
std::string GetUserDataRoot();

}  // namespace Utils
