/*
 * Runs child processes for tests under a deadline, either as a fork of the test program or as a
 * spawned command, and looks up commands in PATH. Fork and Spawn return a ChildProcess that owns
 * the pid and, when output is captured, the read end of a pipe. Wait drains that pipe first and
 * then polls Running until the child ends. Once status_ is set the child has been reaped, and
 * later calls leave its pid alone.
 */
#include "support/ChildProcess.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

namespace {

// Fork calls this before it counts threads, so threads ended here do not prevent the fork.
void (*forkPreparation)() = nullptr;

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

}  // namespace

void SetForkPreparation(void (*prepare)()) { forkPreparation = prepare; }

// The deadline runs from construction, not from the call to Wait; allowed_ is kept for the failure
// message.
ChildProcess::ChildProcess(std::string what, std::chrono::milliseconds deadline)
    : what_(std::move(what)), deadline_(std::chrono::steady_clock::now() + deadline), allowed_(deadline) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : what_(std::move(other.what_)), pid_(other.pid_), outputFd_(other.outputFd_), output_(std::move(other.output_)),
      deadline_(other.deadline_), allowed_(other.allowed_), status_(other.status_) {
    // The moved-from object must own nothing, or its destructor would kill the child and close the
    // pipe.
    other.pid_ = -1;
    other.outputFd_ = -1;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !status_) Kill(SIGKILL);
    if (outputFd_ >= 0) ::close(outputFd_);
}

// The child exits with 0 when body returns and 1 when it throws. If no fork happens, the returned
// object has no pid, so Wait gives nothing and Kill does nothing.
ChildProcess ChildProcess::Fork(std::string what, const std::function<void()>& body, std::chrono::milliseconds deadline) {
    ChildProcess child(std::move(what), deadline);
    if (forkPreparation) forkPreparation();
    // A thread just joined may still be listed for a moment.
    std::vector<std::string> threads = ThreadNamesAlive();
    for (int wait = 0; threads.size() > 1 && wait < 1000; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        threads = ThreadNamesAlive();
    }
    if (threads.size() > 1) {
        ADD_FAILURE() << child.what_ << ": not forked, since the copy would hold only this thread of the "
                      << threads.size() << " that run (" << Joined(threads)
                      << ") and could wait for ever on a lock one of the others held";
        return child;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ADD_FAILURE() << child.what_ << ": cannot fork: " << std::strerror(errno);
        return child;
    }
    if (pid == 0) {
        // A group of its own, so that a kill reaches whatever it starts too.
        ::setpgid(0, 0);
        // Leaving through _exit skips exit handlers and stdio flushing, so text the parent had
        // buffered is not written twice.
        try {
            body();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::setpgid(pid, pid);
    // The group is set on both sides of the fork because either may run first, and Kill needs it
    // to exist.
    child.pid_ = pid;
    return child;
}

ChildProcess ChildProcess::Spawn(const std::vector<std::string>& argv, bool captureOutput, std::chrono::milliseconds deadline) {
    ChildProcess child(Joined(argv), deadline);
    if (argv.empty()) return child;
    int channel[2] = {-1, -1};
    // Close-on-exec keeps the pipe's own descriptors out of started programs; the copy made on
    // descriptor 1 lacks the flag and stays open.
    if (captureOutput && ::pipe2(channel, O_CLOEXEC) != 0) {
        ADD_FAILURE() << child.what_ << ": no pipe: " << std::strerror(errno);
        return child;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A command that reads its input gets end of file at once instead of waiting on the test's
    // input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (captureOutput) posix_spawn_file_actions_adddup2(&actions, channel[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered by the child's own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // The error number is the return value here, not errno.
    const int failed = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end, reading could never reach end of file and Wait would
    // run into the deadline.
    if (captureOutput) ::close(channel[1]);
    if (failed != 0) {
        if (captureOutput) ::close(channel[0]);
        ADD_FAILURE() << child.what_ << ": cannot start: " << std::strerror(failed);
        return child;
    }
    child.pid_ = pid;
    child.outputFd_ = captureOutput ? channel[0] : -1;
    return child;
}

bool ChildProcess::Running() {
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    // A zero result means still running. Otherwise this call has reaped the child, so its status
    // must be kept for Wait.
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    status_ = status;
    return false;
}

// Returns the raw wait status, not the exit code, or nothing when no child was started or the
// deadline killed it.
std::optional<int> ChildProcess::Wait() {
    if (pid_ <= 0) return std::nullopt;
    using namespace std::chrono;
    const auto left = [this] { return duration_cast<milliseconds>(deadline_ - steady_clock::now()).count(); };
    bool late = false;
    // Output is read before waiting for the exit, since a child that fills the pipe blocks until
    // someone reads.
    while (outputFd_ >= 0) {
        pollfd ready{outputFd_, POLLIN, 0};
        const long wait = left();
        if (wait <= 0) {
            late = true;
            break;
        }
        const int n = ::poll(&ready, 1, static_cast<int>(std::min<long>(wait, 1000)));
        if (n < 0 && errno != EINTR) break;
        if (n <= 0) continue;
        char buffer[65536];
        const ssize_t got = ::read(outputFd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ::close(outputFd_);
            outputFd_ = -1;
            break;
        }
        output_.append(buffer, static_cast<std::size_t>(got));
    }
    // Most children end at once: look often at first, then less.
    for (auto pause = microseconds(100); !late && Running(); pause = std::min(pause * 2, microseconds(20000))) {
        if (left() <= 0) {
            late = true;
            break;
        }
        // Pauses double from 100 microseconds up to 12800, then stay at 20000.
        std::this_thread::sleep_for(pause);
    }
    // A status collected by an earlier Running call is still returned, even if reading the output
    // ran out of time.
    if (late && !status_) {
        Kill(SIGKILL);
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", duration_cast<duration<double>>(allowed_).count());
        ADD_FAILURE() << what_ << ": ran past its deadline of " << seconds << " s and was killed";
        return std::nullopt;
    }
    return status_;
}

void ChildProcess::Kill(int signal) {
    if (pid_ <= 0 || status_) return;
    ::kill(-pid_, signal);
    ::kill(pid_, signal);
    // Only SIGKILL is waited for; other signals can be caught or ignored, and this wait has no
    // deadline.
    if (signal == SIGKILL) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        status_ = status;
        // What it started may still hold the group: gone too.
        ::kill(-pid_, SIGKILL);
    }
}

CommandResult RunCommand(const std::string& command, std::chrono::milliseconds deadline) {
    ChildProcess shell = ChildProcess::Spawn({"/bin/sh", "-c", command}, true, deadline);
    CommandResult result;
    const std::optional<int> status = shell.Wait();
    result.output = shell.Output();
    // After a signal or a missed deadline exitCode keeps its initial value, while output holds
    // what was read so far.
    if (status && WIFEXITED(*status)) result.exitCode = WEXITSTATUS(*status);
    return result;
}

bool HaveCommand(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t from = 0; from <= folders.size();) {
        // Without a further colon the end of the string is used: "/a:/b" gives "/a" from 0 and
        // "/b" from 3, then 6 ends the loop.
        const std::size_t colon = std::min(folders.find(':', from), folders.size());
        const std::string folder = folders.substr(from, colon - from);
        from = colon + 1;
        if (folder.empty()) continue;
        const std::string file = folder + "/" + name;
        std::error_code ec;
        // Directories often carry the execute bit too, so access alone would accept them.
        if (::access(file.c_str(), X_OK) == 0 && !std::filesystem::is_directory(file, ec)) return true;
    }
    return false;
}

}  // namespace TestSupport
