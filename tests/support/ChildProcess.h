#pragma once
// The processes a test starts: each has a deadline, past which it is killed, with every process it
// started, and the test fails saying so. A test never waits on a child for ever.
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace TestSupport {

// How long a child may run unless its starter says otherwise: far more than any takes on a loaded
// machine, far less than a suite's time-out.
inline constexpr std::chrono::seconds kChildDeadline{120};

class ChildProcess {
public:
    // A copy of this process that runs `body` and ends with _exit(0) when body returns. The copy has
    // only the forking thread: a lock another thread held stays held in it for ever. So the fork
    // first lets the pooled threads go (SetForkPreparation), and refuses, failing the test and
    // naming them, while other threads run.
    static ChildProcess Fork(std::string what, const std::function<void()>& body,
                             std::chrono::milliseconds deadline = kChildDeadline);
    // The program of argv[0] (looked up on the PATH), its input empty; with `captureOutput`, what it
    // prints on its standard output is kept for Wait, else it goes where the test's goes.
    static ChildProcess Spawn(const std::vector<std::string>& argv, bool captureOutput,
                              std::chrono::milliseconds deadline = kChildDeadline);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // A child still running is killed and reaped: none outlives the test that started it.
    ~ChildProcess();

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    bool Running();
    // Waits for the end and gives the wait status; past the deadline the child is killed, the test
    // fails and nothing is given. A child already reaped gives its status again.
    std::optional<int> Wait();
    // The standard output caught until the end (Spawn with captureOutput).
    const std::string& Output() const { return output_; }
    // Sends the signal to the child and every process it started, and reaps it.
    void Kill(int signal = SIGKILL);

private:
    ChildProcess(std::string what, std::chrono::milliseconds deadline);

    std::string what_;
    pid_t pid_ = -1;
    int outputFd_ = -1;
    std::string output_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::milliseconds allowed_;
    std::optional<int> status_;
};

// What a shell command line gave: its exit code (-1 when it could not start, was killed or ended by
// a signal) and its standard output.
struct CommandResult {
    int exitCode = -1;
    std::string output;
};
// Runs the command line with /bin/sh, its input empty and its standard output caught.
CommandResult RunCommand(const std::string& command, std::chrono::milliseconds deadline = kChildDeadline);
// True when a program of that name is on the PATH.
bool HaveCommand(const std::string& name);

// What lets a process's pooled threads go before a fork (the test main of the Qt tests sets Qt's).
void SetForkPreparation(void (*prepare)());

}  // namespace TestSupport
