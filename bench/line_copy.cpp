// Lines dropped on a file in the database window's tree: each line of the other file copied in, or
// its records added to the file's line of the same name. Shapes: many short lines and few long ones,
// each at two sizes; half the dropped lines share a name with a line of the file. Shown: time per
// drop and a digest of the file's lines after it, the same whatever the speed.
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Domain::SPS::point_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

// Lines first, first + 2, ... of the given points, in a file of their own.
void Fill(TFileData& file, int lines, int points, int first) {
    file.recType = 'S';
    for (int l = 0; l < lines; ++l) {
        TLineData& line = file.lines.emplace_back();
        line.name = std::to_string(10000 + first + 2 * l);
        line.owner = &file;
        for (int i = 0; i < points; ++i) {
            point_struct p;
            p.pointNumber = 1000 + i + first;
            line.points.push_back(p);
        }
    }
}

std::uint64_t DigestOf(const TFileData& file) {
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](const void* data, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    for (const TLineData& line : file.lines) {
        mix(line.name.data(), line.name.size());
        const std::size_t count = line.points.size();
        mix(&count, sizeof count);
        for (const point_struct& p : line.points) mix(&p.pointNumber, sizeof p.pointNumber);
        const bool own = line.owner == &file;
        mix(&own, sizeof own);
    }
    return h;
}

void BM_DropLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    TFileData target, source;
    Fill(target, lines, points, 0);
    // The first half of the dropped lines have the names of lines of the file.
    Fill(source, lines, points, lines);
    std::vector<const TLineData*> dropped;
    for (const TLineData& line : source.lines) dropped.push_back(&line);
    std::uint64_t digest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TFileData file = target;
        for (TLineData& line : file.lines) line.owner = &file;
        state.ResumeTiming();
        file.AddLines(dropped);
        state.PauseTiming();
        digest = DigestOf(file);
        state.ResumeTiming();
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    state.SetLabel(std::string("digest ") + text);
}

// Lines a file, points a line.
BENCHMARK(BM_DropLines)->Args({4000, 4})->Args({8000, 4})->Args({8, 40000})->Args({16, 40000})->Unit(benchmark::kMillisecond);

}  // namespace
