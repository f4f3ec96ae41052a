// Field reading as the SPS readers do it, millions of times per file.
#include "app/StringUtils.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Builds 4096 fields that differ in value. Real ones carry a leading blank and one decimal, so i =
// 3 gives " 600021.3"; the others are plain whole numbers from "1000" to "5095".
std::vector<std::string> Fields(bool real) {
    std::vector<std::string> fields;
    for (int i = 0; i < 4096; ++i)
        fields.push_back(real ? " " + std::to_string(600000 + i * 7) + "." + std::to_string(i % 10)
                              : std::to_string(1000 + i));
    return fields;
}

void BM_ToDouble(benchmark::State& state) {
    // The fields are built before the timed loop, so only the conversion is measured.
    // DoNotOptimize keeps the unused results from being dropped, and the item count turns the time
    // into a rate per field.
    const auto fields = Fields(true);
    for (auto _ : state)
        for (const auto& f : fields) benchmark::DoNotOptimize(Utils::ToDouble(f, 0.0));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fields.size()));
}
BENCHMARK(BM_ToDouble);

void BM_ToInt(benchmark::State& state) {
    const auto fields = Fields(false);
    for (auto _ : state)
        for (const auto& f : fields) benchmark::DoNotOptimize(Utils::ToInt(f, 0));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(fields.size()));
}
BENCHMARK(BM_ToInt);

void BM_SplitText(benchmark::State& state) {
    const std::string record = "S  1001.0  2001.0  1  1  2.0   0  0.0 612345.6 6123456.7  12.3";
    for (auto _ : state) benchmark::DoNotOptimize(Utils::SplitText(record, ' ', true));
}
BENCHMARK(BM_SplitText);

}  // namespace
