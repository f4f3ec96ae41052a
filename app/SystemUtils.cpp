/*
 * Opens files and links with the desktop's opener, runs other programs, counts usable processors
 * and finds the desktop folder. ShellOpen checks its target and then calls whatever function
 * Launcher() holds, which is SpawnOpener until SetShellLauncher replaces it. That function object
 * is shared by the whole process and has no lock, so it must be changed only while no other thread
 * is opening something. SpawnOpener waits a short time for its child, whereas RunProgram waits
 * until the child ends.
 */
#include "app/SystemUtils.h"

#include "app/StringUtils.h"
#include "app/PathUtils.h"
#include "app/UserFolders.h"
#include "app/VectorUtils.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace Utils {

namespace {

// How long an open waits for xdg-open to end. On a desktop it hands the target over and ends at once,
// and a failure shows within moments; without a desktop environment it runs the viewer itself and
// lives as long as the document is open, which is a success.
constexpr std::chrono::milliseconds OPENER_WAIT{1500};

// Turns a non-zero exit status of the opener into a sentence for the user; the number is kept in
// each text.
std::string StatusReason(const std::string& opener, int status) {
    const std::string code = " (" + opener + " status " + std::to_string(status) + ").";
    switch (status) {
        case 1: return "The desktop's opener refused the request" + code;
        case 2: return "The desktop's opener found no such file" + code;
        case 3: return "No program to open it is set up on this desktop" + code;
        case 4: return "The program that opens it failed" + code;
        default: return opener + " ended with status " + std::to_string(status) + ".";
    }
}

// The list must not be empty, as its first entry names the program, which is looked up in PATH. A
// default-made result stands for success.
ShellOpenResult SpawnOpener(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // The pointers borrow the strings of arguments. The cast only satisfies the parameter type of
    // posix_spawnp, which does not change the texts.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string& opener = arguments.front();
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error == ENOENT)
        return {SHELL_NO_ASSOCIATION, opener + ", which opens files with the desktop's programs, was not found: "
                                               "the xdg-utils package is not installed."};
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (error != 0) return {SHELL_NO_ASSOCIATION, opener + " could not be started: " + std::strerror(error) + "."};
    const auto deadline = std::chrono::steady_clock::now() + OPENER_WAIT;
    int status = 0;
    for (;;) {
        // With WNOHANG the call returns 0 while the child still runs; the loop then checks the
        // deadline and sleeps 10 ms before asking again.
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        // Nothing left to wait for (another part of the process reaped it): it did start.
        if (ended < 0 && errno != EINTR) return {};
        if (std::chrono::steady_clock::now() >= deadline) {
            // Still running: the viewer is up. Reap it later without holding up the caller.
            std::thread([pid] {
                int later = 0;
                // Repeats when a signal interrupts the wait. Without this wait the ended child
                // would remain as a zombie for as long as this process runs.
                while (waitpid(pid, &later, 0) < 0 && errno == EINTR) {
                }
            }).detach();
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        if (code == 0) return {};
        return {code == 2 ? SHELL_FILE_NOT_FOUND : SHELL_NO_ASSOCIATION, StatusReason(opener, code)};
    }
    return {SHELL_NO_ASSOCIATION,
            opener + " was ended by signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0) + "."};
}

// Returns a reference so that SetShellLauncher can assign through it. The static is built on first
// use, which avoids any dependence on start-up order.
ShellLauncher& Launcher() {
    static ShellLauncher launcher = SpawnOpener;
    return launcher;
}

// Something must follow the scheme, so "mailto:" alone is not a link. The case of the scheme does
// not matter.
bool IsLink(const std::string& target) {
    const std::string lower = LowerAscii(target);
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (lower.rfind(scheme, 0) == 0) return lower.size() > std::char_traits<char>::length(scheme);
    return false;
}

}  // namespace

// Parameters made only of blanks are accepted and dropped. Links go on unchanged, while anything
// else must exist as a file or folder.
ShellOpenResult ShellOpen(const std::string& target, const std::string& parameters) {
    if (!Trim(parameters).empty()) return {SHELL_NO_ASSOCIATION, "The desktop's opener takes no parameters."};
    if (Trim(target).empty()) return {SHELL_FILE_NOT_FOUND, "No file or folder was named."};
    std::string argument;
    if (IsLink(target)) {
        argument = target;
    } else {
        // An absolute path cannot be taken for an option of the opener.
        argument = GetFullPath(target);
        // With an error code exists() does not throw; a path that cannot be examined is reported
        // as not found.
        std::error_code ec;
        if (argument.empty() || !std::filesystem::exists(argument, ec))
            return {SHELL_FILE_NOT_FOUND, "There is no file or folder of that name."};
    }
    return Launcher()({"xdg-open", argument});
}

// Blocks until the program ends and returns its exit status. An empty list, a failed start, a
// failed wait and an end by signal all give -1.
int RunProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return -1;
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An empty function restores the default launcher.
void SetShellLauncher(ShellLauncher launcher) { Launcher() = launcher ? std::move(launcher) : SpawnOpener; }

// Counts the processors the calling thread may run on, which can be fewer than the machine has.
// The set doubles from 1024 while the kernel answers EINVAL.
unsigned UsableCores() {
    // A set sized for this many processors; the kernel refuses one smaller than its own.
    for (int count = 1024; count <= (1 << 20); count *= 2) {
        cpu_set_t* set = CPU_ALLOC(count);
        if (!set)
            break;
        const std::size_t size = CPU_ALLOC_SIZE(count);
        CPU_ZERO_S(size, set);
        if (sched_getaffinity(0, size, set) == 0) {
            const int usable = CPU_COUNT_S(size, set);
            CPU_FREE(set);
            return usable > 0 ? static_cast<unsigned>(usable) : 1u;
        }
        CPU_FREE(set);
        if (errno != EINVAL)
            break;
    }
    // hardware_concurrency may return 0 when the number is unknown, so the result is raised to at
    // least 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

// Takes the first usable entry of user-dirs.dirs and otherwise "Desktop" in the home folder. It
// doesn't check that the folder exists, and returns an empty text when there is no home folder.
std::string GetDesktopFolder() {
    const std::string home = GetHomeFolder();
    if (home.empty()) return std::string();
    std::vector<std::string> lines;
    if (ReadLinesFromFile(CombinePath(GetUserDataRoot(), "user-dirs.dirs"), lines)) {
        for (const std::string& line : lines) {
            const std::string text = Trim(line);
            const std::string prefix = "XDG_DESKTOP_DIR=";
            if (text.rfind(prefix, 0) != 0) continue;
            std::string value = text.substr(prefix.size());
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            // The quotes are already gone here, so "$HOME/Work" becomes the home folder followed
            // by "/Work". A value that is still not absolute is passed over and the search goes
            // on.
            if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
            if (!value.empty() && value.front() == '/') return value;
        }
    }
    return CombinePath(home, "Desktop");
}

}  // namespace Utils
