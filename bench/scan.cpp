// The scan over a generated survey of source and receiver lines of 1,000 points each and ten relation
// records per shot. VELMOR_BENCH_SCALE=1 gives the full survey: 1,000 lines of each kind, 1,000,000
// receiver points and 10,000,000 relation records; the default, 0.5, keeps a run under a minute.
// Every tenth line carries one fault (a missing or duplicated shot, a time reversal, a bad record, a
// missing station, a wrong index, a relation to a station that does not exist), so the report has
// exceptions to write. The gathers run on a survey of their own, VELMOR_BENCH_GATHER_SCALE (0.01).
// The files are written once to a temporary folder removed at exit; with VELMOR_BENCH_DIR they are
// written to (or reused from) a folder per scale there and kept, with the reports, for comparison.
// BM_ScanReadingSurvey scans the survey of the reading benchmark (bench/ReadingSurvey.h, 311.6 MB), which
// has no faults. BM_ScanStop* time a stop set while a phase runs to the scan's return, on these surveys.
// Reading the files and the scan's checks are timed apart so their shares can be compared, and the
// whole beside `cat` of the three files in the same run; peak_rss_MB is the process's peak so far, so
// run one benchmark at a time (--benchmark_filter) for a figure that belongs to its survey.
#include "BenchClock.h"
#include "ReadingSurvey.h"
#include "ScanBench.h"
#include "domain/SPSFileData.h"
#include "project/OpenProjectState.h"
#include "scan/ScanRun.h"
#include "scan/ScanStop.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace {

class Survey {
public:
    static Survey& Get(const char* scaleVariable, double defaultScale) {
        static std::map<std::string, std::unique_ptr<Survey>> surveys;
        const char* scaleText = std::getenv(scaleVariable);
        const double scale = scaleText ? std::max(std::atof(scaleText), 0.0001) : defaultScale;
        const long lines = std::max(1L, static_cast<long>(1000 * scale));
        auto& survey = surveys[std::to_string(lines)];
        if (!survey) survey.reset(new Survey(lines));
        return *survey;
    }
    std::string sources, receivers, relations, report;
    ~Survey() {
        std::error_code ignored;
        if (!keep_) std::filesystem::remove_all(folder_, ignored);
    }

private:
    explicit Survey(long lines) {
        folder_ = ScanBench::SurveyFolder("lines-" + std::to_string(lines), keep_);
        sources = (folder_ / "survey.sps").string();
        receivers = (folder_ / "survey.rps").string();
        relations = (folder_ / "survey.xps").string();
        report = (folder_ / "scan.txt").string();
        if (keep_ && std::filesystem::exists(relations)) return;
        for (char type : {'S', 'R'}) {
            std::FILE* out = std::fopen(type == 'S' ? sources.c_str() : receivers.c_str(), "wb");
            for (long line = 0; line < lines; ++line) {
                const long fault = line % 10;
                for (int point = 0; point < 1000; ++point) {
                    if (point == 500 && ((type == 'S' && fault == 1) || (type == 'R' && fault == 2))) continue;
                    const int copies = type == 'S' && fault == 3 && point == 300 ? 2 : 1;
                    const int index = type == 'R' && fault == 4 && point == 100 ? 2 : 1;
                    // Shots 600 and 601 of a line swap their times.
                    const int timed = type == 'S' && fault == 5 && (point == 600 || point == 601) ? 1201 - point : point;
                    char easting[16];
                    std::snprintf(easting, sizeof easting, "%9.1f", 600000.0 + point * 12.5);
                    if (type == 'S' && fault == 7 && point == 700) easting[3] = 'x';
                    for (int copy = 0; copy < copies; ++copy)
                        std::fprintf(out, "%c%10.2f%10.2f  %dG1%4d%4.1f%4d%2d%6.1f%s%10.1f%6.1f%3d%02d%02d%02d\r\n",
                                     type, (type == 'S' ? 3000.0 : 1000.0) + line,
                                     (type == 'S' ? 5000.0 : 2000.0) + point, index, 0, 0.0, 0, 0, 0.0, easting,
                                     6500000.0 + line * 50.0, 25.0, 1 + static_cast<int>(line / 24 % 365),
                                     static_cast<int>(line % 24), timed / 60, timed % 60);
                }
            }
            std::fclose(out);
        }
        std::FILE* out = std::fopen(relations.c_str(), "wb");
        for (long line = 0; line < lines; ++line)
            for (int shot = 0; shot < 1000; ++shot)
                for (int spread = 0; spread < 10; ++spread) {
                    // One spread of a line reaches past the end of its receiver line.
                    const double from = 2000.0 + shot % 760 + (line % 10 == 6 && shot == 20 && spread == 0 ? 900 : 0);
                    std::fprintf(out, "X%6d%8ld11%10.2f%10.2f1%5d%5d1%10.2f%10.2f%10.2f1\r\n", 1,
                                 line * 1000 + shot + 1, 3000.0 + line, 5000.0 + shot, spread * 240 + 1,
                                 spread * 240 + 240, 1000.0 + static_cast<double>((line + spread) % lines), from,
                                 from + 239);
                }
        std::fclose(out);
    }
    std::filesystem::path folder_;
    bool keep_ = false;
};

// The files and report of one scanned survey.
struct ScanFiles {
    std::string sources, receivers, relations, report;
};

ScanFiles FilesOf(const Survey& survey) { return {survey.sources, survey.receivers, survey.relations, survey.report}; }

// The best of three runs of `cat` over the three files, as a subprocess: wall clock and processor time.
std::pair<double, double> BestCat(const ScanFiles& survey) {
    double wall = 1e300, cpu = 1e300;
    const std::string command =
        "cat '" + survey.sources + "' '" + survey.receivers + "' '" + survey.relations + "' >/dev/null";
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = ChildrenCpuSeconds();
        if (std::system(command.c_str()) != 0) return {0.0, 0.0};
        wall = std::min(wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu = std::min(cpu, ChildrenCpuSeconds() - startCpu);
    }
    return {wall, cpu};
}

std::int64_t FileBytes(const ScanFiles& survey) {
    std::int64_t bytes = 0;
    for (const std::string* path : {&survey.sources, &survey.receivers, &survey.relations})
        bytes += static_cast<std::int64_t>(std::filesystem::file_size(*path));
    return bytes;
}

// Reads the survey, then scans it with every check; the reading and the scan are timed apart.
void ScanSurvey(benchmark::State& state, const ScanFiles& survey, bool gathers) {
    // The peak of this benchmark's reads and scans, not of those run before it in the process.
    const bool ownPeak = ResetPeakRss();
    double readSeconds = 0, checkSeconds = 0, readCpu = 0, checkCpu = 0;
    for (auto _ : state) {
        App::OpenProjectState project;
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = ProcessSeconds();
        if (!ScanBench::ReadSurvey(project, survey.sources, survey.receivers, survey.relations))
            state.SkipWithError("the survey could not be read");
        const auto read = std::chrono::steady_clock::now();
        const double readCpuAt = ProcessSeconds();
        ScanBench::CheckEverything(project.ProjParms, gathers, survey.report);
        ScanBench::Host host;
        if (!Scan::RunScan(project, host).completed || host.failed) state.SkipWithError("the scan failed");
        const auto done = std::chrono::steady_clock::now();
        readCpu += readCpuAt - startCpu;
        checkCpu += ProcessSeconds() - readCpuAt;
        readSeconds += std::chrono::duration<double>(read - start).count();
        checkSeconds += std::chrono::duration<double>(done - read).count();
    }
    const auto [catWall, catCpu] = BestCat(survey);
    const double iterations = static_cast<double>(state.iterations());
    const double bytes = static_cast<double>(FileBytes(survey));
    const auto peak = static_cast<double>(PeakRssSinceReset());
    state.counters["survey_MB"] = bytes / 1e6;
    state.counters["peak_rss_MB"] = peak / 1e6;
    state.counters["peak_is_own"] = ownPeak ? 1.0 : 0.0;
    state.counters["peak_per_survey_byte"] = peak / bytes;
    state.counters["cat_s"] = catWall;
    state.counters["cat_cpu_s"] = catCpu;
    state.counters["x_cat"] = catWall > 0.0 ? (readSeconds + checkSeconds) / iterations / catWall : 0.0;
    state.counters["x_cat_cpu"] = catCpu > 0.0 ? (readCpu + checkCpu) / iterations / catCpu : 0.0;
    state.counters["read_s"] = readSeconds / static_cast<double>(state.iterations());
    state.counters["scan_s"] = checkSeconds / static_cast<double>(state.iterations());
    state.counters["scan_per_read"] = checkSeconds / std::max(readSeconds, 1e-9);
    state.counters["read_cpu_s"] = readCpu / static_cast<double>(state.iterations());
    state.counters["scan_cpu_s"] = checkCpu / static_cast<double>(state.iterations());
}

void BM_ScanSurvey(benchmark::State& state) { ScanSurvey(state, FilesOf(Survey::Get("VELMOR_BENCH_SCALE", 0.5)), false); }

void BM_ScanGathers(benchmark::State& state) {
    ScanSurvey(state, FilesOf(Survey::Get("VELMOR_BENCH_GATHER_SCALE", 0.01)), true);
}

void BM_ScanReadingSurvey(benchmark::State& state) {
    const ReadingSurvey::Survey& survey = ReadingSurvey::Survey::Get();
    ScanSurvey(state,
               {survey.sources.path, survey.receivers.path, survey.relations.path,
                (survey.Folder() / "scan.txt").string()},
               false);
}

// A host whose stop is set from another thread.
class StopHost : public ScanBench::Host {
public:
    bool Cancelled() override { return stop; }
    std::atomic<bool> stop = false;
};

// The time from the stop being set to the scan's return, with the stop set once the phase has run
// for VELMOR_BENCH_STOP_AFTER_MS (default 200) milliseconds. `stopped` is 0 when the scan ended
// before the stop was set; `phase_s` is how long the phase had run then.
void ScanStopLatency(benchmark::State& state, const ScanFiles& survey, bool gathers, Scan::scan_phase phase) {
    const char* afterText = std::getenv("VELMOR_BENCH_STOP_AFTER_MS");
    const auto after = std::chrono::milliseconds(afterText ? std::atoi(afterText) : 200);
    double latency = 0, scanSeconds = 0;
    bool stopped = true;
    for (auto _ : state) {
        App::OpenProjectState project;
        if (!ScanBench::ReadSurvey(project, survey.sources, survey.receivers, survey.relations))
            state.SkipWithError("the survey could not be read");
        ScanBench::CheckEverything(project.ProjParms, gathers, survey.report);
        StopHost host;
        std::thread stopper;
        std::atomic<bool> armed = false, ended = false;
        std::chrono::steady_clock::time_point set;
        std::mutex mutex;
        std::condition_variable over;
        Scan::ScanStop::Watch().entered = [&](Scan::scan_phase entered, Scan::ScanStop&) {
            if (entered != phase || armed.exchange(true)) return;
            stopper = std::thread([&] {
                std::unique_lock lock(mutex);
                if (over.wait_for(lock, after, [&] { return ended.load(); })) return;
                set = std::chrono::steady_clock::now();
                host.stop = true;
            });
        };
        const auto start = std::chrono::steady_clock::now();
        const Scan::scan_result result = Scan::RunScan(project, host);
        const auto done = std::chrono::steady_clock::now();
        {
            const std::lock_guard lock(mutex);
            ended = true;
        }
        over.notify_all();
        if (stopper.joinable()) stopper.join();
        Scan::ScanStop::Watch() = {};
        stopped = stopped && result.stopped && host.stop;
        scanSeconds += std::chrono::duration<double>(done - start).count();
        if (host.stop) latency += std::chrono::duration<double>(done - set).count();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["stop_to_return_ms"] = latency / iterations * 1e3;
    state.counters["stopped"] = stopped ? 1.0 : 0.0;
    state.counters["scan_s"] = scanSeconds / iterations;
}

void BM_ScanStop(benchmark::State& state, Scan::scan_phase phase) {
    ScanStopLatency(state, FilesOf(Survey::Get("VELMOR_BENCH_SCALE", 0.5)), false, phase);
}

void BM_ScanStopGathers(benchmark::State& state, Scan::scan_phase phase) {
    ScanStopLatency(state, FilesOf(Survey::Get("VELMOR_BENCH_GATHER_SCALE", 0.01)), true, phase);
}

void BM_ScanStopReadingSurvey(benchmark::State& state, Scan::scan_phase phase) {
    const ReadingSurvey::Survey& survey = ReadingSurvey::Survey::Get();
    ScanStopLatency(state,
                    {survey.sources.path, survey.receivers.path, survey.relations.path,
                     (survey.Folder() / "scan.txt").string()},
                    false, phase);
}

}  // namespace

BENCHMARK_CAPTURE(BM_ScanStop, format, Scan::scan_phase::Format)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanStop, integrity, Scan::scan_phase::Integrity)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanStop, relation_summary, Scan::scan_phase::RelationSummary)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanStopGathers, shot_gathers, Scan::scan_phase::ShotGathers)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanStopGathers, receiver_gathers, Scan::scan_phase::ReceiverGathers)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanStopReadingSurvey, format, Scan::scan_phase::Format)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanStopReadingSurvey, integrity, Scan::scan_phase::Integrity)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanStopReadingSurvey, relation_summary, Scan::scan_phase::RelationSummary)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ScanSurvey)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanGathers)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanReadingSurvey)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
