#pragma once
// Handing documents, folders and links to the desktop, and the user's desktop folder.
#include <functional>
#include <string>
#include <vector>

namespace Utils {

// Result codes in the shell's convention: above 32 is success.
inline constexpr int SHELL_OK = 42;
inline constexpr int SHELL_FILE_NOT_FOUND = 2;
inline constexpr int SHELL_NO_ASSOCIATION = 31;

// What became of a desktop open: the code, and on failure why, in words for the user.
struct ShellOpenResult {
    int Code = SHELL_OK;
    std::string Reason;
    bool Succeeded() const { return Code > 32; }
};

// Opens an existing file or folder, or an http, https or mailto link, with xdg-open. The desktop
// opener takes one target, so other parameters are refused. A failure says why: no target, no such
// file, no xdg-open, or the status xdg-open ended with.
ShellOpenResult ShellOpen(const std::string& target, const std::string& parameters);

// Starts the opener with an argument vector (never a shell command) and tells how it went. Tests
// replace the launcher; an empty one restores the real one.
using ShellLauncher = std::function<ShellOpenResult(const std::vector<std::string>& arguments)>;
void SetShellLauncher(ShellLauncher launcher);

// Runs a program with an argument vector and waits for it: its exit status, or -1 when it could not be
// started or did not end normally.
int RunProgram(const std::vector<std::string>& arguments);

// The processors this process may run on: its CPU affinity, which taskset and a container's CPU set
// narrow, unlike the machine's count. At least 1.
unsigned UsableCores();

// XDG_DESKTOP_DIR of the user's folder settings, else ~/Desktop; empty without a home folder.
std::string GetDesktopFolder();

}  // namespace Utils
