#pragma once
// Processor time and memory (peak, and resident now) for the benchmarks that compare themselves with a
// command run as a subprocess or measure what they hold: on a machine shared with other work the
// wall-clock figures say more about the others.
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdint>
#include <fstream>
#include <string>

inline double ClockSeconds(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Nanoseconds on the monotonic clock, which a benchmark shares with the processes it starts.
inline std::int64_t MonotonicNs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// This thread's, and all threads' of the process.
inline double ThreadCpuSeconds() { return ClockSeconds(CLOCK_THREAD_CPUTIME_ID); }
inline double ProcessSeconds() { return ClockSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// Of the children that have finished, user and system.
inline double ChildrenCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The process's peak resident memory so far.
inline std::int64_t PeakRssBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 where there is none.
inline double StatusKB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    double value = 0;
    while (status >> name) {
        if (name == field + ":") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// The process's resident memory now, in MB.
inline double ResidentMB() { return StatusKB("VmRSS") * 1024.0 / 1e6; }

// From here on VmHWM counts from the resident memory of now. False where the kernel cannot reset the
// peak (before Linux 4.0).
inline bool ResetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return !clear.fail();
}

// A benchmark's own peak, not that of the ones run before it in the process: the heap first gives back
// what earlier work freed, then the peak starts again from what is resident.
inline bool ResetPeakRss() {
    ::malloc_trim(0);
    return ResetPeakMemory();
}

// The peak of resident memory since the last reset (VmHWM), or the process's peak when it is not known.
inline std::int64_t PeakRssSinceReset() {
    const double kilobytes = StatusKB("VmHWM");
    return kilobytes >= 0 ? static_cast<std::int64_t>(kilobytes) * 1024 : PeakRssBytes();
}
