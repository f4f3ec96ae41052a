// Water depths of 1,000,000 SPS points from 1,000,000 soundings of a bathymetry file (a 1000 x
// 1000 grid 25 m apart, a search radius of 50 m, so about a dozen soundings per point), without
// and with the tide of the soundings nearest in time, and receiver depths from 1,000,000 source
// depths over the same area.
#include "database/DepthInterpolation.h"
#include "domain/SPSDefinitions.h"
#include "tests/support/PointTime.h"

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

Domain::SPS::PointList Points() {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> along(0.0, Spacing * static_cast<double>(Side));
    Domain::SPS::PointList points(Side * Side);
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

// The same with tide: soundings one second apart in time with a tide each, the points timed at
// random over twice that span and the limit below one second, so that half the points find their
// tide between two soundings and half fall outside and find none.
void BM_BathymetryWithTideMillionByMillion(benchmark::State& state) {
    auto samples = Soundings();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i].time = static_cast<double>(i);
        samples[i].tide = 0.5 + 0.001 * static_cast<double>(i % 1000);
    }
    auto points = Points();
    // range(0) points: the walk over every sounding that this replaced took half an hour for all.
    points.resize(static_cast<std::size_t>(state.range(0)));
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> when(0.0, 2.0 * static_cast<double>(samples.size()));
    for (auto& p : points)
        TestSupport::SetTimeOfYear(p, when(random));
    Database::BathymetryParms parms;
    parms.depthsAreReduced = true;
    parms.tideLimit = 1.5;
    for (auto _ : state) {
        Database::BathymetryInterpolator interpolator(samples, true, 50);
        int done = 0, untided = 0;
        for (auto& p : points) {
            const int result = interpolator.AtPoint(p, parms);
            done += result == 3;
            untided += result == 1;
        }
        state.counters["interpolated"] = done;
        state.counters["tide_not_found"] = untided;
    }
}
BENCHMARK(BM_BathymetryWithTideMillionByMillion)->Unit(benchmark::kSecond)->Iterations(1)->Arg(1000)->Arg(1000000);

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
