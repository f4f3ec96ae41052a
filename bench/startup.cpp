// Start-up to first paint: the program's main window beside an empty QMainWindow, each started as
// a fresh process (bench_startup_child) on the offscreen platform with its own settings, without a
// project given and with the demo project. The figure that counts is the ratio in the same run.
#include "BenchClock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef VELMOR_SOURCE_DIR
#error "VELMOR_SOURCE_DIR names the sources (the demo project)"
#endif

namespace {

namespace fs = std::filesystem;

fs::path ChildPath() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path() / "bench_startup_child";
}

// A scratch home for the settings and user data of the starts, and a copy of the demo.
struct Scratch {
    fs::path root;
    fs::path demo;
    Scratch() {
        char pattern[] = "/tmp/velmor-startup-XXXXXX";
        root = ::mkdtemp(pattern);
        demo = root / "demo";
        fs::create_directories(demo / "SPS");
        const fs::path source = fs::path(VELMOR_SOURCE_DIR) / "examples/demo";
        fs::copy_file(source / "Demo.prj", demo / "Demo.prj");
        for (const char* name : {"Demo.s01", "Demo.r01", "Demo.x01"}) fs::copy_file(source / "SPS" / name, demo / "SPS" / name);
    }
    ~Scratch() {
        std::error_code error;
        fs::remove_all(root, error);
    }
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

// Seconds from the start of the child to its first paint; negative when it failed.
double StartOnce(const char* mode, const std::string& project) {
    Scratch& s = TheScratch();
    std::string command = "env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME='" + (s.root / "config").string() +
                          "' XDG_DATA_HOME='" + (s.root / "data").string() + "' '" + ChildPath().string() + "' " + mode +
                          " " + std::to_string(MonotonicNs());
    if (!project.empty()) command += " '" + project + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    long long ns = -1;
    if (std::fscanf(pipe, "%lld", &ns) != 1) ns = -1;
    ::pclose(pipe);
    return ns < 0 ? -1.0 : static_cast<double>(ns) * 1e-9;
}

// Each iteration starts both, in turn; the medians and their ratio are reported.
void FirstPaint(benchmark::State& state, bool withDemo) {
    const std::string project = withDemo ? (TheScratch().demo / "Demo.prj").string() : std::string();
    // The first start makes the settings and the default project; it is not timed.
    StartOnce("velmor", project);
    std::vector<double> empty, program;
    for (auto _ : state) {
        const double e = StartOnce("empty", std::string());
        const double p = StartOnce("velmor", project);
        if (e < 0 || p < 0) {
            state.SkipWithError("a start did not paint");
            return;
        }
        empty.push_back(e);
        program.push_back(p);
        state.SetIterationTime(p);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["empty_ms"] = median(empty) * 1e3;
    state.counters["velmor_ms"] = median(program) * 1e3;
    state.counters["ratio"] = median(program) / median(empty);
}

}  // namespace

BENCHMARK_CAPTURE(FirstPaint, no_project, false)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstPaint, demo, true)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
