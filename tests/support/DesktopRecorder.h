#pragma once
// Stand-ins for the desktop's opener: a recorder in place of the launcher, or the real launcher
// finding a script of the test's own (or nothing) as xdg-open.
#include "app/SystemUtils.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

class DesktopRecorder {
public:
    explicit DesktopRecorder(Utils::ShellOpenResult answer = {}) : answer_(std::move(answer)) {
        Utils::SetShellLauncher([this](const std::vector<std::string>& arguments) {
            opened.push_back(arguments.back());
            return answer_;
        });
    }
    ~DesktopRecorder() { Utils::SetShellLauncher(nullptr); }
    DesktopRecorder(const DesktopRecorder&) = delete;
    DesktopRecorder& operator=(const DesktopRecorder&) = delete;

    std::vector<std::string> opened;

private:
    Utils::ShellOpenResult answer_;
};

// For one scope PATH is a folder holding only an xdg-open script of the given body, run by /bin/sh, or
// nothing at all when the body is empty. A body calls other programs by their full paths.
class OpenerOnPath {
public:
    explicit OpenerOnPath(const std::string& body) {
        if (!body.empty()) {
            const std::filesystem::path script = dir_.Path() / "xdg-open";
            WriteFileBytes(script, "#!/bin/sh\n" + body + "\n");
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        }
    }
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
    ScopedEnv path_{"PATH", dir_.Path().c_str()};
};

}  // namespace TestSupport
