// The scan, with both gathers and the relation summary, and the map pick with relational highlight
// on surveys of one record count (VELMOR_BENCH_SHAPE_RECORDS source + receiver + relation records,
// default 1,200,000) in four shapes:
//   usual     - source and receiver lines of 1,000 points, ten relation records of 240 stations per shot
//               (the shape of bench/scan.cpp);
//   short     - lines of 10 points, ten records of a whole receiver line per shot;
//   long      - six source lines over a small receiver spread of 16 lines of 100 stations, four records
//               of a whole receiver line per shot: every receiver is reached by a quarter of all shots;
//   wide      - 100 lines of 100 shots, each shot 50 records of a whole receiver line of 1,000 stations.
// The files are written once per shape to a temporary folder removed at exit (VELMOR_BENCH_DIR keeps
// them, with the reports, in a folder per shape there, for comparing outputs before and after a change).
// scan_s is the whole RunScan; the phase counters split it by the status texts the scan shows
// (compliance and integrity of each kind, each gather; the relation summary and TOTALS go with the
// receiver gather's end). The map pick is timed as the click does it in the relational map: the last
// receiver of the survey, then a shot in the middle, each a mouse-down and mouse-up on its pixel
// (each a redraw over every point), with pick_rcv_s and pick_shot_s and the marks counted, after a
// first pick of the receiver (first_pick_s), which may make what the marks need.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "BenchQt.h"
#include "ScanBench.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "map/MapController.h"
#include "map/SurveyFiles.h"
#include "project/OpenProjectState.h"
#include "scan/ScanRun.h"

namespace {

using Clock = std::chrono::steady_clock;

struct shape_struct {
    const char* name;
    long sourceLines, shotsPerLine, receiverLines, stationsPerLine, recordsPerShot, spread;
};

// The shape with its line counts scaled so that the three kinds hold `records` records together.
shape_struct Scaled(int kind, long records) {
    switch (kind) {
        case 0: {  // S = R = L x 1000, X = 10 S: 12,000 records per line pair
            const long lines = std::max(1L, records / 12000);
            return {"usual", lines, 1000, lines, 1000, 10, 240};
        }
        case 1: {
            const long lines = std::max(1L, records / 120);
            return {"short", lines, 10, lines, 10, 10, 10};
        }
        case 2: {  // S = 6 n, R = 1,600, X = 4 S
            const long shots = std::max(1L, (records - 1600) / 30);
            return {"long", 6, shots, 16, 100, 4, 100};
        }
        default: {  // S = 100 x 100, X = 50 S, the rest receivers
            const long receiverLines = std::max(1L, (records - 510000) / 1000);
            return {"wide", 100, 100, receiverLines, 1000, 50, 1000};
        }
    }
}

class Survey {
public:
    static Survey& Get(int kind) {
        static std::map<int, std::unique_ptr<Survey>> surveys;
        const char* text = std::getenv("VELMOR_BENCH_SHAPE_RECORDS");
        const long records = text ? std::max(1000L, std::atol(text)) : 1200000L;
        auto& survey = surveys[kind];
        if (!survey) survey.reset(new Survey(Scaled(kind, records)));
        return *survey;
    }
    ~Survey() {
        std::error_code ignored;
        if (!keep_) std::filesystem::remove_all(folder_, ignored);
    }
    shape_struct shape;
    std::string sources, receivers, relations, report;
    long records = 0;

private:
    explicit Survey(const shape_struct& s) : shape(s) {
        folder_ = ScanBench::SurveyFolder(std::string("shape-") + s.name, keep_);
        sources = (folder_ / "survey.sps").string();
        receivers = (folder_ / "survey.rps").string();
        relations = (folder_ / "survey.xps").string();
        report = (folder_ / "scan.txt").string();
        records = s.sourceLines * s.shotsPerLine * (1 + s.recordsPerShot) + s.receiverLines * s.stationsPerLine;
        if (keep_ && std::filesystem::exists(relations)) return;
        // Receivers lie 500 km north of the shots, so that a click finds the one it aims at.
        const auto point = [](std::FILE* out, char type, double line, double number, long place, long row, long time) {
            char easting[16];
            std::snprintf(easting, sizeof easting, "%9.1f", 600000.0 + static_cast<double>(place % 40000) * 12.5);
            std::fprintf(out, "%c%10.2f%10.2f  %dG1%4d%4.1f%4d%2d%6.1f%s%10.1f%6.1f%3d%02d%02d%02d\r\n", type, line,
                         number, 1, 0, 0.0, 0, 0, 0.0, easting, (type == 'S' ? 6500000.0 : 7000000.0) + static_cast<double>(row) * 50.0, 25.0,
                         1 + static_cast<int>(row % 365), static_cast<int>(time / 3600), static_cast<int>(time / 60 % 60),
                         static_cast<int>(time % 60));
        };
        std::FILE* out = std::fopen(sources.c_str(), "wb");
        for (long l = 0; l < s.sourceLines; ++l)
            for (long p = 0; p < s.shotsPerLine; ++p) point(out, 'S', 10000.0 + l, 10000.0 + p, p, l, p % 86400);
        std::fclose(out);
        out = std::fopen(receivers.c_str(), "wb");
        for (long l = 0; l < s.receiverLines; ++l)
            for (long p = 0; p < s.stationsPerLine; ++p) point(out, 'R', 1000.0 + l, 2000.0 + p, p, l, 0);
        std::fclose(out);
        out = std::fopen(relations.c_str(), "wb");
        long fieldRecord = 0;
        for (long l = 0; l < s.sourceLines; ++l)
            for (long p = 0; p < s.shotsPerLine; ++p) {
                ++fieldRecord;
                for (long k = 0; k < s.recordsPerShot; ++k) {
                    const long receiverLine = (l * s.shotsPerLine + p + k) % s.receiverLines;
                    const long room = std::max(1L, s.stationsPerLine - s.spread + 1);
                    const long from = 2000 + (p % room);
                    std::fprintf(out, "X%6d%8ld11%10.2f%10.2f1%5ld%5ld1%10.2f%10.2f%10.2f1\r\n", 1,
                                 fieldRecord % 100000000, 10000.0 + l, 10000.0 + p, k * s.spread + 1,
                                 k * s.spread + s.spread, 1000.0 + receiverLine, static_cast<double>(from),
                                 static_cast<double>(from + s.spread - 1));
                }
            }
        std::fclose(out);
    }
    std::filesystem::path folder_;
    bool keep_ = false;
};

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
    const Survey& survey = Survey::Get(static_cast<int>(state.range(0)));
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
    const Survey& survey = Survey::Get(static_cast<int>(state.range(0)));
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
