// The scan, with both gathers and the relation summary, and the map pick with relational highlight
// on surveys of one record count (VELMOR_BENCH_SHAPE_RECORDS source + receiver + relation records,
// default 1,200,000) in the four shapes of bench/ScanShapes.h.
// scan_s is the whole RunScan; the phase counters split it by the status texts the scan shows
// (compliance and integrity of each kind, each gather; the relation summary and TOTALS go with the
// receiver gather's end). The map pick is timed as the click does it in the relational map: the last
// receiver of the survey, then a shot in the middle, each a mouse-down and mouse-up on its pixel
// (each a redraw over every point), with pick_rcv_s and pick_shot_s and the marks counted, after a
// first pick of the receiver (first_pick_s), which may make what the marks need.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "BenchQt.h"
#include "ScanBench.h"
#include "ScanShapes.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "map/MapController.h"
#include "map/SurveyFiles.h"
#include "project/OpenProjectState.h"
#include "scan/ScanRun.h"

namespace {

using Clock = std::chrono::steady_clock;

using ScanShapes::Survey;

// The time between the status texts that start each phase.
class Host : public ScanBench::Host {
public:
    void SetStatus(const std::string& text) override {
        static const char* const phases[] = {"Checking Source", "Checking Receiver", "Checking Relation",
                                             "Calculating shot", "Calculating receiver"};
        for (int i = 0; i < 5; ++i)
            if (text.rfind(phases[i], 0) == 0 && i != phase) {
                Mark();
                phase = i;
            }
    }
    void Mark() {
        const auto now = Clock::now();
        if (phase >= 0) seconds[phase] += std::chrono::duration<double>(now - since).count();
        since = now;
    }
    int phase = -1;
    double seconds[5] = {};
    Clock::time_point since = Clock::now();
};

struct LoadedSurvey {
    App::OpenProjectState project;
    bool ok = true;
    explicit LoadedSurvey(const Survey& survey) {
        ok = ScanBench::ReadSurvey(project, survey.sources, survey.receivers, survey.relations);
        for (auto* files : {&project.SFileData, &project.RFileData, &project.XFileData}) (*files)[0].isShown = true;
        ScanBench::CheckEverything(project.ProjParms, true, survey.report);
    }
};

void BM_ScanShape(benchmark::State& state) {
    const Survey& survey = Survey::Get(static_cast<int>(state.range(0)), "VELMOR_BENCH_SHAPE_RECORDS", 1200000L);
    Host host;
    double scan = 0;
    for (auto _ : state) {
        LoadedSurvey loaded(survey);
        if (!loaded.ok) state.SkipWithError("the survey could not be read");
        const auto start = Clock::now();
        host.since = start;
        host.phase = -1;
        if (!Scan::RunScan(loaded.project, host).completed || host.failed) state.SkipWithError("the scan failed");
        host.Mark();
        scan += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(survey.shape.name);
    state.counters["records"] = static_cast<double>(survey.records);
    state.counters["scan_s"] = scan / n;
    static const char* const names[] = {"src_s", "rcv_s", "rel_s", "shot_gather_s", "rcv_gather_s"};
    for (int i = 0; i < 5; ++i) state.counters[names[i]] = host.seconds[i] / n;
}

void BM_MapPickShape(benchmark::State& state) {
    const Survey& survey = Survey::Get(static_cast<int>(state.range(0)), "VELMOR_BENCH_SHAPE_RECORDS", 1200000L);
    EnsureOffscreenApp();
    LoadedSurvey loaded(survey);
    if (!loaded.ok) state.SkipWithError("the survey could not be read");
    Map::MapController map(loaded.project.ProjParms);
    Map::MapButtons buttons;
    buttons.relational = true;
    map.SetButtons(buttons);
    map.SetFiles(Map::SurveyFiles::FromProject(loaded.project));
    map.SetTool(Map::Tool::Relational);
    map.Redraw(1000, 750);
    Domain::SPS::TFileData& sources = loaded.project.SFileData[0];
    Domain::SPS::TFileData& receivers = loaded.project.RFileData[0];
    const QPoint receiver = map.PixelOf(receivers.lines.back().points.back());
    // The first pick makes the indexes of the marks.
    const auto first = Clock::now();
    map.MouseDown(Map::MouseButton::Left, receiver.x(), receiver.y());
    map.MouseUp(Map::MouseButton::Left, receiver.x(), receiver.y());
    state.counters["first_pick_s"] = std::chrono::duration<double>(Clock::now() - first).count();
    double rcvSeconds = 0, shotSeconds = 0;
    long long marked = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        map.MouseDown(Map::MouseButton::Left, receiver.x(), receiver.y());
        map.MouseUp(Map::MouseButton::Left, receiver.x(), receiver.y());
        rcvSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        marked = map.Relation().relatedShotCount;
        const auto& line = sources.lines[sources.lines.size() / 2];
        const QPoint shot = map.PixelOf(line.points[line.points.size() / 2]);
        start = Clock::now();
        map.MouseDown(Map::MouseButton::Left, shot.x(), shot.y());
        map.MouseUp(Map::MouseButton::Left, shot.x(), shot.y());
        shotSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["related_rcvs"] = static_cast<double>(map.Relation().relatedReceiverCount);
    }
    const double n = static_cast<double>(state.iterations());
    state.SetLabel(survey.shape.name);
    state.counters["records"] = static_cast<double>(survey.records);
    state.counters["pick_rcv_s"] = rcvSeconds / n;
    state.counters["pick_shot_s"] = shotSeconds / n;
    state.counters["related_shots"] = static_cast<double>(marked);
}

}  // namespace

BENCHMARK(BM_ScanShape)->DenseRange(0, 3)->ArgName("shape")->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapPickShape)->DenseRange(0, 3)->ArgName("shape")->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
