// The map window's pointer and view steps on large surveys: a pointer move without a button (the
// point information under the cursor, as the information panel asks for it) at 1, 7 and 20 million
// points, and a zoom step and a pan step (each a redraw) at 1 and 7 million, in the relational map
// with a picked shot whose relation records mark its spread. The visible area is 1000 x 750 pixels
// (an image of 3000 x 2250), the survey at its extents. Two shapes of the same records: short lines
// of 1,000 points, and long lines of 100,000 (a hundred short lines joined, point numbers going on).
//
// Times are processor time per move or step. BM_RecordPass is one pass over the records reading
// what a drawing reads of each: the floor of a step that draws them all. `hits` is the mean number
// of points a move names at 512 cursor positions anywhere on the visible area, `index_B_per_point`
// what the points' screen index holds per point, `rss_MB` the resident memory with the survey drawn,
// `points` the survey's size. The label carries checksums of what is shown, to be the same before
// and after a change: of the information (hint, panel rows) at those positions, and of the image
// after a zoom step and after a pan step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchQt.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "map/MapController.h"
#include "map/PointInfo.h"
#include "project/ProjectParms.h"

namespace {

constexpr int VIEW_WIDTH = 1000, VIEW_HEIGHT = 750;
constexpr double SIDE = 25000.0;  // metres; both categories cover the same square

std::uint64_t Hash(std::uint64_t h, const void* data, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 1099511628211ULL;
    return h;
}
std::uint64_t Hash(std::uint64_t h, const std::string& text) { return Hash(h, text.data(), text.size() + 1); }
std::uint64_t ImageHash(const QImage& image) {
    std::uint64_t h = 1469598103934665603ULL;
    for (int y = 0; y < image.height(); ++y) h = Hash(h, image.constScanLine(y), static_cast<std::size_t>(image.width()) * 4);
    return h;
}
std::string Hex(std::uint64_t h) {
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Half the points are sources on east-west lines, half receivers on north-south lines, each short
// line 1,000 points 25 m apart; one relation record per shot reaches 241 receivers of one line.
struct Survey {
    Domain::SPS::TFileData src, rcv, rel;
    Map::SurveyFiles files;
    std::int64_t points = 0;
    int millions = 0;
    bool longLines = false;

    Survey(int m, bool joined) : millions(m), longLines(joined) {
        const int shortLines = m * 500;  // per category
        const int join = joined ? 100 : 1;
        const double spacing = SIDE / shortLines;
        for (auto* f : {&src, &rcv, &rel}) {
            f->isShown = true;
            f->loaded = true;
        }
        src.drawColour = 0x0000FF;
        rcv.drawColour = 0x00FF00;
        src.fullPath = "/survey/bench.s01";
        rcv.fullPath = "/survey/bench.r01";
        for (int k = 0; k < shortLines / join; ++k) {
            auto& s = src.lines.emplace_back();
            s.lineNumber = 5000 + k;
            s.name = std::to_string(5000 + k);
            s.points.reserve(static_cast<std::size_t>(1000 * join));
            auto& x = rel.lines.emplace_back();
            x.lineNumber = s.lineNumber;
            x.relations.reserve(static_cast<std::size_t>(1000 * join));
            auto& r = rcv.lines.emplace_back();
            r.lineNumber = 1 + k;
            r.name = std::to_string(1 + k);
            r.points.reserve(static_cast<std::size_t>(1000 * join));
            for (int j = 0; j < join; ++j) {
                const int l = k * join + j;
                for (int i = 0; i < 1000; ++i) {
                    auto& p = s.points.emplace_back();
                    p.pointNumber = j * 1000 + i;
                    p.pointIndex = 1;
                    p.pointCode = "E1";
                    p.easting = 400000 + i * 25.0;
                    p.northing = 6000000 + l * spacing;
                    auto& q = r.points.emplace_back();
                    q.pointNumber = j * 1000 + i;
                    q.pointIndex = 1;
                    q.pointCode = "G1";
                    q.easting = 400000 + l * spacing + spacing / 2;
                    q.northing = 6000000 + i * 25.0;
                    auto& x1 = x.relations.emplace_back();
                    x1.srcPointNumber = p.pointNumber;
                    x1.srcPointIndex = 1;
                    x1.rcvLineNumber = 1 + (l + i) % shortLines / join;
                    x1.fromReceiver = (l % join) * 1000 + i % 760;
                    x1.toReceiver = x1.fromReceiver + 240;
                    x1.rcvIndex = 1;
                }
            }
        }
        points = 2LL * shortLines * 1000;
        files.sources = {&src};
        files.receivers = {&rcv};
        files.relations = {&rel};
    }
};

// One survey at a time: 20 million points take 3 GB.
Survey& SurveyOf(int millions, bool longLines) {
    static std::unique_ptr<Survey> survey;
    if (!survey || survey->millions != millions || survey->longLines != longLines) {
        survey.reset();
        survey = std::make_unique<Survey>(millions, longLines);
    }
    return *survey;
}

struct OpenMap {
    proj_parms_struct parms;
    ::Map::MapController map{parms};
    explicit OpenMap(Survey& s) {
        EnsureOffscreenApp();
        parms.Active_Receiver_Colour = 0xFFFFFF;
        parms.Active_Source_Colour = 0xFFFF00;
        parms.Killed_Codes = {"KL"};
        for (int a : {0, 1, 3, 4}) parms.Map_Info_Selected[static_cast<std::size_t>(a)] = true;
        ::Map::MapButtons b;
        b.relational = true;
        map.SetButtons(b);
        map.SetFiles(s.files);
        map.SetTool(::Map::Tool::Relational);
        map.Redraw(VIEW_WIDTH, VIEW_HEIGHT);
        // A shot near the middle of the survey, picked as a click does.
        const auto& line = s.src.lines[s.src.lines.size() / 2];
        const QPoint at = map.PixelOf(line.points[line.points.size() / 2]);
        map.MouseDown(::Map::MouseButton::Left, at.x(), at.y());
        map.MouseUp(::Map::MouseButton::Left, at.x(), at.y());
    }
};

void Labels(benchmark::State& state, const Survey& s, const std::string& checksum) {
    state.SetLabel(std::string(s.longLines ? "long lines" : "short lines") + ", " + checksum);
    state.counters["points"] = static_cast<double>(s.points);
    state.counters["rss_MB"] = ResidentMB();
}

void BM_PointerMove(benchmark::State& state) {
    Survey& s = SurveyOf(static_cast<int>(state.range(0)), state.range(1) != 0);
    OpenMap m(s);
    // Cursor positions anywhere in the visible area, the same for every run.
    std::mt19937 random(91);
    std::uniform_int_distribution<int> xs(VIEW_WIDTH, 2 * VIEW_WIDTH - 1), ys(VIEW_HEIGHT, 2 * VIEW_HEIGHT - 1);
    std::vector<QPoint> at(512);
    for (QPoint& p : at) p = QPoint(xs(random), ys(random));
    std::uint64_t shown = 1469598103934665603ULL;
    std::size_t hits = 0;
    for (const QPoint& p : at) {
        const ::Map::PointInfo info = ::Map::FindPointInfo(m.map, p.x(), p.y());
        hits += info.hits.size();
        shown = Hash(shown, info.hint);
        for (const auto& panel : info.panel)
            for (const auto& row : panel) shown = Hash(shown, row);
        for (const auto& panel : info.values)
            for (const auto& row : panel) shown = Hash(shown, row);
    }
    std::size_t k = 0;
    for (auto _ : state) {
        const QPoint p = at[k++ % at.size()];
        const ::Map::PointInfo info = ::Map::FindPointInfo(m.map, p.x(), p.y());
        benchmark::DoNotOptimize(info.hint.data());
    }
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(at.size());
    // What the screen index of the points adds, per point of the survey.
    state.counters["index_B_per_point"] = static_cast<double>(m.map.IndexBytes()) / static_cast<double>(s.points);
    Labels(state, s, "information " + Hex(shown));
}

void BM_ZoomStep(benchmark::State& state) {
    Survey& s = SurveyOf(static_cast<int>(state.range(0)), state.range(1) != 0);
    OpenMap m(s);
    m.map.ZoomStep(-20);
    const std::uint64_t image = ImageHash(m.map.Image());
    m.map.ZoomStep(20);
    int k = 0;
    for (auto _ : state) {
        // In and out in turn, so that the view stays near the extents.
        m.map.ZoomStep(k++ % 2 ? 20 : -20);
        benchmark::DoNotOptimize(m.map.Image().constBits());
    }
    Labels(state, s, "image " + Hex(image));
}

void BM_PanStep(benchmark::State& state) {
    Survey& s = SurveyOf(static_cast<int>(state.range(0)), state.range(1) != 0);
    OpenMap m(s);
    m.map.SetTool(::Map::Tool::Pan);
    // A drag of a fifth of the view, there and back in turn.
    const auto pan = [&m](int dx) {
        m.map.MouseDown(::Map::MouseButton::Left, 1500, 1100);
        m.map.MouseMove(1500 + dx, 1100);
        m.map.MouseUp(::Map::MouseButton::Left, 1500 + dx, 1100);
    };
    pan(200);
    const std::uint64_t image = ImageHash(m.map.Image());
    pan(-200);
    int k = 0;
    for (auto _ : state) {
        pan(k++ % 2 ? -200 : 200);
        benchmark::DoNotOptimize(m.map.Image().constBits());
    }
    Labels(state, s, "image " + Hex(image));
}

// The floor of any step that draws: one pass over the records that reads what the drawing reads of
// each (coordinates, code, index, flags).
void BM_RecordPass(benchmark::State& state) {
    Survey& s = SurveyOf(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        double sum = 0;
        std::int64_t flags = 0;
        for (const auto* f : {&s.src, &s.rcv})
            for (const auto& line : f->lines)
                for (const auto& p : line.points) {
                    sum += p.easting + p.northing;
                    flags += p.pointIndex + p.pointCode[0] + (p.drawn ? 1 : 0) + (p.relationMark ? 2 : 0);
                }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(flags);
    }
    Labels(state, s, "");
}

BENCHMARK(BM_PointerMove)
    ->ArgsProduct({{1, 7, 20}, {0, 1}})
    ->ArgNames({"M", "long"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
BENCHMARK(BM_ZoomStep)->ArgsProduct({{1, 7}, {0, 1}})->ArgNames({"M", "long"})->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PanStep)->ArgsProduct({{1, 7}, {0, 1}})->ArgNames({"M", "long"})->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RecordPass)->ArgsProduct({{7}, {0, 1}})->ArgNames({"M", "long"})->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
