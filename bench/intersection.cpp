// The Intersection utility over the lines of a survey: every pair of lines, their crossings found
// segment by segment. Shapes: few long lines running slantwise (each line's bounds the whole area),
// a grid of many short lines running east and north, and many lines along one track, each at two
// sizes. Shown: time per run and a digest of the crossings and their sums, the same whatever the
// speed.
#include "domain/SPSLineData.h"
#include "main/UtilIntersection.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Domain::SPS::point_struct;
using Domain::SPS::TLineData;

TLineData MakeLine(char type, double number, double e0, double n0, double de, double dn, int points) {
    TLineData line;
    line.recordType = type;
    line.lineNumber = number;
    for (int i = 0; i < points; ++i) {
        point_struct p;
        p.recordType = type;
        p.pointNumber = 1001 + i;
        // A little wander across the line, as a towed or laid line has.
        const double wander = 2.0 * std::sin(0.37 * i);
        p.easting = e0 + de * i - dn * wander / 25.0;
        p.northing = n0 + dn * i + de * wander / 25.0;
        p.attributes.assign(6, 0.0);
        for (std::size_t u = 0; u < 6; ++u) p.attributes[u] = 0.001 * i * static_cast<double>(u + 1) + number;
        line.points.push_back(p);
    }
    return line;
}

struct Digest {
    std::uint64_t h = 1469598103934665603ull;
    template <typename T>
    void Value(const T& v) {
        const auto* b = reinterpret_cast<const unsigned char*>(&v);
        for (std::size_t i = 0; i < sizeof v; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
};

std::uint64_t DigestOf(const MainUtil::IntersectionResult& r) {
    Digest d;
    for (const MainUtil::IntersectionCrossing& c : r.Crossings) {
        d.Value(c.Easting), d.Value(c.Northing), d.Value(c.LineNumber1), d.Value(c.LineNumber2);
        d.Value(c.PointNumber1), d.Value(c.PointNumber2), d.Value(c.LineType1), d.Value(c.LineType2);
        for (double v : c.Differences) d.Value(v);
    }
    for (const auto* list : {&r.Min, &r.Max, &r.Sum})
        for (double v : *list) d.Value(v);
    d.Value(r.FailedPairs);
    return d.h;
}

void Run(benchmark::State& state, const std::vector<TLineData>& lines) {
    std::vector<const TLineData*> all;
    for (const TLineData& line : lines) all.push_back(&line);
    std::uint64_t digest = 0;
    std::size_t crossings = 0;
    for (auto _ : state) {
        const MainUtil::IntersectionResult result = MainUtil::ComputeIntersections(all, nullptr);
        digest = DigestOf(result);
        crossings = result.Crossings.size();
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    state.SetLabel(std::string("digest ") + text);
    state.counters["crossings"] = static_cast<double>(crossings);
}

// Four slantwise lines of the given points, two running north-east and two north-west across them.
void BM_FewLongSlantwiseLines(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    std::vector<TLineData> lines;
    const double step = 25.0 / std::sqrt(2.0);
    for (int k = 0; k < 2; ++k) {
        lines.push_back(MakeLine('S', 10 + k, 0.0 + 300.0 * k, 0.0, step, step, points));
        lines.push_back(MakeLine('R', 20 + k, 0.0 + 300.0 * k, step * (points - 1), step, -step, points));
    }
    Run(state, lines);
}

// Receiver lines running east and source lines running north, of 12 points each, in a grid.
void BM_ManyShortLines(benchmark::State& state) {
    const int perSide = static_cast<int>(state.range(0));
    constexpr int Points = 12;
    std::vector<TLineData> lines;
    for (int k = 0; k < perSide; ++k) {
        const double spacing = 25.0 * (Points - 1) / 3.0;
        const double row = k / 4 * 25.0 * Points, place = (k % 4) * spacing;
        lines.push_back(MakeLine('R', 1000 + k, 0.0 + place, row + 7.0, 25.0, 0.0, Points));
        lines.push_back(MakeLine('S', 5000 + k, row + 7.0, 0.0 + place, 0.0, 25.0, Points));
    }
    Run(state, lines);
}

// Lines shot along one track, a metre apart with a wander of two each way: every line's bounds meet
// every other's, and no two cross.
void BM_LinesOnOneTrack(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<TLineData> lines;
    for (int k = 0; k < count; ++k) lines.push_back(MakeLine('S', 100 + k, 0.0, 1.0 * k / count, 25.0, 0.0, 100));
    Run(state, lines);
}

BENCHMARK(BM_FewLongSlantwiseLines)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyShortLines)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesOnOneTrack)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
