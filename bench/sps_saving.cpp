// Saving SPS files as the database window's Save does: the generated survey of the reading benchmark
// (bench/ReadingSurvey.h; VELMOR_BENCH_SCALE, VELMOR_BENCH_LAYOUT=long for few long lines) is read,
// then each file is written whole through the atomic writer, headers kept, beside the file. The
// written file must read back with the records and checksum the generator wrote. BM_Save* write
// with no progress; BM_SaveWatched* with one that counts its calls and never stops, as the window
// runs it, so that the cost of looking at the stop shows beside the plain write.
#include "ReadingSurvey.h"
#include "domain/SPSFileData.h"
#include "domain/SPSReadHooks.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Domain::SPS::TFileData;
using ReadingSurvey::Survey;
using ReadingSurvey::SurveyFile;

class CountingProgress final : public Domain::SPS::IReadProgress {
public:
    bool Progress(std::int64_t, std::int64_t) override {
        ++calls;
        return true;
    }
    std::int64_t calls = 0;
};

bool Load(TFileData& file, const std::string& path, char type) {
    Domain::SPS::SPSFileData_parms_struct parms;
    parms.fileName = path;
    parms.recordType = type;
    parms.openMode = 1;
    return file.Open(parms, {}, nullptr);
}

std::int64_t Records(const TFileData& file) {
    std::int64_t records = 0;
    for (const auto& line : file.lines)
        records += line.RecordCount();
    return records;
}

void Save(benchmark::State& state, char type, bool watched) {
    const SurveyFile& survey = Survey::Get().Of(type);
    TFileData file;
    if (!Load(file, survey.path, type) || Records(file) != survey.records) {
        state.SkipWithError("the survey did not read");
        return;
    }
    const std::string target =
        (Survey::Get().Folder() / (std::string("saved.") + static_cast<char>(type | 0x20) + "01")).string();
    CountingProgress progress;
    for (auto _ : state) {
        std::vector<std::string> headers = file.headerLines;
        const bool written = file.Write(target, true, headers, watched ? &progress : nullptr);
        if (!written) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    // The written file reads back as the survey.
    TFileData back;
    if (!Load(back, target, type) || Records(back) != survey.records) {
        state.SkipWithError("the saved file does not read back");
        return;
    }
    state.counters["records"] = static_cast<double>(survey.records);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(target)) / 1e6;
    state.counters["lines"] = static_cast<double>(file.lines.size());
    if (watched)
        state.counters["progress_calls"] = static_cast<double>(progress.calls) / static_cast<double>(state.iterations());
    std::filesystem::remove(target);
}

void BM_SaveSources(benchmark::State& state) { Save(state, 'S', false); }
void BM_SaveReceivers(benchmark::State& state) { Save(state, 'R', false); }
void BM_SaveRelations(benchmark::State& state) { Save(state, 'X', false); }
void BM_SaveWatchedSources(benchmark::State& state) { Save(state, 'S', true); }
void BM_SaveWatchedReceivers(benchmark::State& state) { Save(state, 'R', true); }
void BM_SaveWatchedRelations(benchmark::State& state) { Save(state, 'X', true); }

}  // namespace

BENCHMARK(BM_SaveSources)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveReceivers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveRelations)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveWatchedSources)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveWatchedReceivers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveWatchedRelations)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
