// The comparison of two data sets of the same lines, as the map's Compare runs it over the selected
// lines of both (every line against every other): lines paired by number, points matched by point
// number, by time or by nearest position. Shapes: few long lines and many short ones of the same
// total. Shown: time per run and a digest of every result and message, the same whatever the speed.
#include "domain/SPSLineData.h"
#include "qc/CompareProcess.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Domain::SPS::point_struct;
using Domain::SPS::TLineData;

constexpr int ByNumber = 0;
constexpr int ByTime = 1;
constexpr int Nearest = 2;

// Line l of a data set: source points along a line running east (even l) or north (odd l). The
// second set misses every seventh point, is 0.4 m off, and gives every fifth point a time a
// tenth of a microsecond off (still the same time) and every eleventh one a second off (another).
TLineData MakeLine(const std::string& file, int l, int points, bool second) {
    TLineData line;
    line.filePath = file;
    line.lineNumber = 1000 + l;
    line.name = std::to_string(1000 + l);
    line.recordType = 'S';
    for (int i = 0; i < points; ++i) {
        if (second && i % 7 == 3) continue;
        point_struct p;
        p.recordType = 'S';
        p.pointNumber = 2000 + i;
        p.pointIndex = 1;
        const double along = 25.0 * i + (second ? 0.4 : 0.0);
        p.easting = l % 2 == 0 ? 500000.0 + along : 500000.0 + 50.0 * l + (second ? 0.3 : 0.0);
        p.northing = l % 2 == 0 ? 6000000.0 + 50.0 * l + (second ? 0.3 : 0.0) : 6000000.0 + along;
        const int t = (l * points + i) * 10;
        p.dayOfYear = static_cast<std::int16_t>(100 + t / 86400);
        p.hour = static_cast<std::int8_t>(t / 3600 % 24);
        p.minute = static_cast<std::int8_t>(t / 60 % 60);
        p.seconds = static_cast<double>(t % 60);
        if (second && i % 5 == 1) p.seconds += 1e-7;
        if (second && i % 11 == 2) p.seconds += 1.0;
        p.SettleTime();
        p.pointCode = "G1";
        p.attributes.assign(6, 0.01 * i + (second ? 0.5 : 0.0));
        line.points.push_back(p);
    }
    line.SetPointFlags(true);
    return line;
}

struct Digest {
    std::uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <typename T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Text(const std::string& s) {
        Value(s.size());
        Bytes(s.data(), s.size());
    }
};

std::uint64_t DigestOf(const QC::CompareResults& r) {
    Digest d;
    for (double v : r.pairLineNumbers) d.Value(v);
    for (std::int32_t v : r.matchCounts) d.Value(v);
    for (const auto& pair : r.matchPointNumbers)
        for (double v : pair) d.Value(v);
    for (const auto& pair : r.matchSeriesValues)
        for (const auto& series : pair)
            for (double v : series) d.Value(v);
    for (const auto& list : {r.matchStatuses, r.matchProjectIndexes, r.matchCompareIndexes})
        for (const auto& pair : list)
            for (std::int32_t v : pair) d.Value(v);
    for (const auto& pair : r.matchProjectCodes)
        for (const std::string& v : pair) d.Text(v);
    for (const std::string& m : r.compareMessages) d.Text(m);
    return d.h;
}

void BM_Compare(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const int lineCount = static_cast<int>(state.range(1));
    const int points = static_cast<int>(state.range(2));
    std::vector<TLineData> lines;
    lines.reserve(2 * static_cast<std::size_t>(lineCount));
    for (int l = 0; l < lineCount; ++l) {
        lines.push_back(MakeLine("first.s01", l, points, false));
        lines.push_back(MakeLine("second.s01", l, points, true));
        if (mode == ByNumber) {
            lines[lines.size() - 2].recordType = 'R';
            for (point_struct& p : lines[lines.size() - 2].points) p.recordType = 'R';
        }
    }
    std::vector<const TLineData*> selected;
    for (const TLineData& line : lines) selected.push_back(&line);
    std::uint64_t digest = 0;
    std::size_t matched = 0;
    for (auto _ : state) {
        QC::CompareResults results;
        results.seriesFlags.assign(10, true);
        QC::CompareProcess compare("", "", results, 0.0, mode == Nearest);
        compare.Run(selected, selected);
        digest = DigestOf(results);
        matched = 0;
        for (std::int32_t c : results.matchCounts) matched += static_cast<std::size_t>(c);
        benchmark::DoNotOptimize(digest);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    state.SetLabel(std::string("digest ") + text);
    state.counters["matched"] = static_cast<double>(matched);
}

// Mode, lines a set, points a line: few long lines and many short ones, each at two sizes.
BENCHMARK(BM_Compare)
    ->ArgsProduct({{ByNumber, ByTime, Nearest}, {4}, {4000, 8000}})
    ->ArgsProduct({{ByNumber, ByTime, Nearest}, {2000, 4000}, {8}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
