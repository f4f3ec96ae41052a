#include "app/SystemUtils.h"

#include "app/StringUtils.h"
#include "app/PathUtils.h"
#include "app/UserFolders.h"
#include "app/VectorUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace Utils {

namespace {

bool SpawnDetached(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    // The opener may run as long as the document is open; reap it without holding up the caller.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

ShellLauncher& Launcher() {
    static ShellLauncher launcher = SpawnDetached;
    return launcher;
}

bool IsLink(const std::string& target) {
    const std::string lower = LowerAscii(target);
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (lower.rfind(scheme, 0) == 0) return lower.size() > std::char_traits<char>::length(scheme);
    return false;
}

}  // namespace

int ShellOpen(const std::string& target, const std::string& parameters) {
    if (!Trim(parameters).empty()) return SHELL_NO_ASSOCIATION;
    std::string argument;
    if (IsLink(target)) {
        argument = target;
    } else {
        // An absolute path cannot be taken for an option of the opener.
        argument = GetFullPath(target);
        std::error_code ec;
        if (argument.empty() || !std::filesystem::exists(argument, ec)) return SHELL_FILE_NOT_FOUND;
    }
    return Launcher()({"xdg-open", argument}) ? SHELL_OK : SHELL_NO_ASSOCIATION;
}

void OpenDocument(const std::string& target) { ShellOpen(target, std::string()); }

void OpenUrl(const std::string& target) { ShellOpen(target, std::string()); }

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

void SetShellLauncher(ShellLauncher launcher) { Launcher() = launcher ? std::move(launcher) : SpawnDetached; }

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
    return std::max(1u, std::thread::hardware_concurrency());
}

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
            if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
            if (!value.empty() && value.front() == '/') return value;
        }
    }
    return CombinePath(home, "Desktop");
}

}  // namespace Utils
