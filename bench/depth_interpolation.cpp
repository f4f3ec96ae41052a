// Water depths of 1,000,000 SPS points from 1,000,000 soundings of a bathymetry file (a 1000 x
// 1000 grid 25 m apart, a search radius of 50 m, so about a dozen soundings per point), and
// receiver depths from 1,000,000 source depths over the same area.
#include "database/DepthInterpolation.h"
#include "domain/SPSDefinitions.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr std::size_t Side = 1000;
constexpr double Spacing = 25.0;

std::vector<Database::BathySample> Soundings() {
    std::vector<Database::BathySample> samples;
    samples.reserve(Side * Side);
    for (std::size_t i = 0; i < Side; ++i)
        for (std::size_t j = 0; j < Side; ++j)
            samples.push_back({450000.0 + Spacing * static_cast<double>(i), 6200000.0 + Spacing * static_cast<double>(j),
                               20.0 + 0.001 * static_cast<double>(i + j), 0.0, static_cast<double>(i * Side + j)});
    return samples;
}

std::vector<Domain::SPS::point_struct> Points() {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> along(0.0, Spacing * static_cast<double>(Side));
    std::vector<Domain::SPS::point_struct> points(Side * Side);
    for (auto& p : points) {
        p.easting = 450000.0 + along(random);
        p.northing = 6200000.0 + along(random);
        p.attributes.resize(6);
    }
    return points;
}

void BM_BathymetryMillionByMillion(benchmark::State& state) {
    const auto samples = Soundings();
    auto points = Points();
    for (auto _ : state) {
        Database::BathymetryInterpolator interpolator(samples, false, 50);
        int done = 0;
        for (auto& p : points)
            done += interpolator.AtPoint(p, {}) == 3;
        state.counters["interpolated"] = done;
    }
}
BENCHMARK(BM_BathymetryMillionByMillion)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ReceiversFromMillionSources(benchmark::State& state) {
    const auto samples = Soundings();
    std::vector<double> x, y, depth;
    for (const auto& s : samples) {
        x.push_back(s.x);
        y.push_back(s.y);
        depth.push_back(s.depth);
    }
    const auto points = Points();
    for (auto _ : state) {
        Database::SourceDepthInterpolator interpolator(x, y, depth, 50);
        int done = 0;
        double value = 0.0;
        for (const auto& p : points)
            done += interpolator.At(p.easting, p.northing, value);
        state.counters["interpolated"] = done;
    }
}
BENCHMARK(BM_ReceiversFromMillionSources)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
