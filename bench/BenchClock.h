#pragma once
// Processor time and peak memory for the benchmarks that compare themselves with a command run as a
// subprocess: on a machine shared with other work the wall-clock figures say more about the others.
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

inline double ClockSeconds(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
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

// The peak of resident memory starts again from what is resident now, after the heap has given back
// what earlier work freed, so that a benchmark's peak is its own and not that of the ones run before
// it in the process. False where the kernel cannot reset the peak (before Linux 4.0).
inline bool ResetPeakRss() {
    ::malloc_trim(0);
    std::FILE* file = std::fopen("/proc/self/clear_refs", "w");
    if (!file)
        return false;
    const bool written = std::fputs("5", file) >= 0;
    return std::fclose(file) == 0 && written;
}

// The peak of resident memory since ResetPeakRss (VmHWM), or the process's peak when it is not known.
inline std::int64_t PeakRssSinceReset() {
    std::int64_t kilobytes = -1;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (kilobytes < 0 && std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                kilobytes = std::strtoll(line + 6, nullptr, 10);
        std::fclose(status);
    }
    return kilobytes >= 0 ? kilobytes * 1024 : PeakRssBytes();
}
