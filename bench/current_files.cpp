// Ocean currents on a survey day: a CSV current file of one record every 2 seconds (43,200 records)
// read, stored in a new QC database and taken back from it, and 40 source lines of 1,000 shots matched
// to it by time and by position. Shown: time per run.
#include "currents/CurrentData.h"
#include "currents/CurrentStore.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "project/OpenProjectState.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

namespace {

// One record every 2 seconds fills the day exactly: 43,200 x 2 = 86,400 s, the last record falling
// at 23:59:58. The step of 2 is written out again wherever a time or position is worked out below,
// so a change here has to be carried there.
constexpr int Records = 43200;
// 40 lines of 1,000 shots, 2 seconds apart, take 80,000 s, so all shots stay within the day the
// records cover.
constexpr int Lines = 40;
constexpr int ShotsPerLine = 1000;

// Holds the folder, CSV and project of one benchmark. Each benchmark declares it first, so it is
// destroyed last, after the CurrentData and CurrentStore made from its state and folder.
struct Day {
    std::filesystem::path folder;
    std::unique_ptr<App::OpenProjectState> state = std::make_unique<App::OpenProjectState>();
    std::string csv;

    Day() {
        // mkdtemp writes the unique name over the X's in place, so the pattern must be a writable
        // string and is the folder's path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "velmor-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        csv = (folder / "day.csv").string();
        // The stream closes only when the constructor ends, so the CSV is complete once the Day
        // exists and not before.
        std::ofstream out(csv, std::ios::binary);
        out << "Date_Time,GPSEast,GPSNorth,LAT,LON,LayerVel_avg,LayerDir_avg\r\n";
        char line[160];
        for (int r = 0; r < Records; ++r) {
            const int s = r * 2;
            std::snprintf(line, sizeof line, "2023-12-20T%02d:%02d:%02d,0.1,2.0,55.5,11.5,0.8,%d\r\n", s / 3600,
                          s / 60 % 60, s % 60, r % 360);
            out << line;
        }
        state->AllocateSlots();
        state->ProjParms.DIR = folder.string();
        // The same day as the dates in the CSV and as day 354 of the shots (334 days to the end of
        // November, plus 20).
        state->ProjParms.StartDate = "20/12/2023";
        Domain::SPS::TFileData& file = state->SFileData[0];
        file.loaded = true;
        file.name = "day.s01";
        state->NumSFiles = 1;
        for (int l = 0; l < Lines; ++l) {
            Domain::SPS::TLineData& line = file.lines.emplace_back();
            line.name = std::to_string(1000 + l);
            for (int k = 0; k < ShotsPerLine; ++k) {
                Domain::SPS::point_struct p;
                const int t = (l * ShotsPerLine + k) * 2;
                p.pointNumber = 101 + k;
                p.easting = (t % 86400) * 0.5;
                p.northing = 0;
                p.dayOfYear = 354;
                p.hour = t / 3600 % 24;
                p.minute = t / 60 % 60;
                p.seconds = t % 60;
                p.hasTime = true;
                line.points.push_back(p);
            }
        }
    }
    ~Day() {
        // The overload taking an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void BM_ReadAndStoreCsv(benchmark::State& run) {
    Day day;
    Domain::CurrentData data({}, nullptr, *day.state);
    for (auto _ : run) {
        Domain::current_file_struct file(day.csv);
        std::vector<std::string> messages;
        data.ReadCsvFile(file, messages);
        Domain::CurrentStore store(day.folder.string());
        store.CreateCurrentFile(file);
        Domain::current_file_struct back;
        // Only the path is carried over, so the records counted below can come only from the
        // store.
        back.path = file.path;
        store.ReadCurrentFile(back, true);
        benchmark::DoNotOptimize(back.records.size());
    }
}
BENCHMARK(BM_ReadAndStoreCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadCsv(benchmark::State& run) {
    Day day;
    Domain::CurrentData data({}, nullptr, *day.state);
    for (auto _ : run) {
        Domain::current_file_struct file(day.csv);
        std::vector<std::string> messages;
        benchmark::DoNotOptimize(data.ReadCsvFile(file, messages));
    }
}
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StoredCopy(benchmark::State& run) {
    Day day;
    Domain::CurrentData data({}, nullptr, *day.state);
    // Reading the CSV and storing it happen once, ahead of the loop, so the time shown is that of
    // ReadCurrentFile alone.
    Domain::current_file_struct file(day.csv);
    std::vector<std::string> messages;
    data.ReadCsvFile(file, messages);
    Domain::CurrentStore store(day.folder.string());
    store.CreateCurrentFile(file);
    for (auto _ : run) {
        Domain::current_file_struct back;
        back.path = file.path;
        benchmark::DoNotOptimize(store.ReadCurrentFile(back, true));
    }
}
BENCHMARK(BM_StoredCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

// The day's current file read for matching.
Domain::current_file_struct ReadDay(Domain::CurrentData& data, const Day& day) {
    Domain::current_file_struct file(day.csv);
    std::vector<std::string> messages;
    data.ReadCsvFile(file, messages);
    return file;
}

void BM_MatchAndStoreLines(benchmark::State& run) {
    Day day;
    Domain::CurrentData data({}, nullptr, *day.state);
    Domain::current_file_struct file = ReadDay(data, day);
    // The CSV gives every record the same position, so the eastings are spread here, 1 m per
    // record as for the shots: record 1000 gets 1000.0. The index comes from the element's
    // address, which needs the loop to go by reference.
    for (auto& r : file.records) r.E = (static_cast<int>(&r - file.records.data()) * 2 % 86400) * 0.5;
    // The project gets a copy, so the records must have their positions before this.
    day.state->ProjParms.Current.Files = {file};
    day.state->ProjParms.Current.Match = static_cast<int>(run.range(0));
    for (auto _ : run) {
        data.BuildCurrentPoints();
        std::vector<std::string> log;
        benchmark::DoNotOptimize(data.MatchShots(log));
    }
}
BENCHMARK(BM_MatchAndStoreLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Matching by position alone, the lines and the vessel's track running east (range(0) 0) or north
// (1): a shot's window of 1,000 m on either side holds 2,000 current records either way.
void BM_MatchByPosition(benchmark::State& run) {
    Day day;
    Domain::CurrentData data({}, nullptr, *day.state);
    Domain::current_file_struct file = ReadDay(data, day);
    const bool north = run.range(0) == 1;
    for (auto& r : file.records) {
        const double along = (static_cast<int>(&r - file.records.data()) * 2 % 86400) * 0.5;
        r.E = north ? 0.0 : along;
        r.N = north ? along : 0.0;
    }
    // The shots are turned together with the track; otherwise the two would meet only near the
    // origin.
    if (north)
        for (auto& line : day.state->SFileData[0].lines)
            for (auto& p : line.points) std::swap(p.easting, p.northing);
    day.state->ProjParms.Current.Files = {file};
    day.state->ProjParms.Current.Match = 1;
    // Built from the files set above and sorted before the first match, both outside the timed
    // loop.
    data.BuildCurrentPoints();
    data.SortCurrentPoints();
    for (auto _ : run) {
        // A 32-bit FNV-1a hash, started afresh in each pass, over the raw bytes of every shot's
        // distance and matched position. Equal digests before and after a change to the search
        // show that the results stayed the same to the bit.
        std::uint32_t digest = 2166136261u;
        std::size_t matched = 0;
        for (auto& line : day.state->SFileData[0].lines)
            for (auto& shot : line.points) {
                double distance = 0.0;
                matched += data.MatchShotByPosition(shot, distance);
                const double key[] = {distance, shot.current().Get().E, shot.current().Get().N};
                for (std::size_t i = 0; i < sizeof key; ++i)
                    digest = (digest ^ reinterpret_cast<const unsigned char*>(key)[i]) * 16777619u;
            }
        run.counters["matched"] = static_cast<double>(matched);
        run.counters["digest"] = static_cast<double>(digest);
    }
}
BENCHMARK(BM_MatchByPosition)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
