// The database window's tools over many lines, on two shapes of survey with the same 100,000 points:
// 5 long lines of 20,000 points and 1,000 short lines of 100.
// - Import Data to Current Table over every line, matching the records of one data file by point
//   number and by time. The data file holds a record for nine points in ten, in the lines' order,
//   so that every tenth point finds none.
// - Interpolate Killed Points over every line, the middle fifth of each line killed.
// - The groups of Merge Lines over all source lines of two files holding the same line numbers,
//   and the merged line of one group of two lines that share half their shots, short and long.
// - Delete Lines of every other line of a file of 100 long lines and of one of 20,000 short ones.
// - SPS Edit killing the points of edit lists that name every tenth point of the survey.
#include "database/EditLists.h"
#include "database/LineEditing.h"
#include "database/MergeLines.h"
#include "database/ReceiverTools.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "project/OpenProjectState.h"
#include "tests/support/PointTime.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int PointCount = 100000;

// A digest of what a tool left (values, messages, names, places), to compare one way of doing it
// with another: the same before and after a change of the search.
struct Digest {
    double value = 2166136261.0;
    void Add(const void* data, std::size_t size) {
        std::uint32_t d = static_cast<std::uint32_t>(value);
        for (std::size_t i = 0; i < size; ++i)
            d = (d ^ static_cast<const unsigned char*>(data)[i]) * 16777619u;
        value = d;
    }
    void Add(double v) { Add(&v, sizeof v); }
    void Add(const std::string& text) { Add(text.data(), text.size()); }
};

struct Survey {
    std::vector<Domain::SPS::TLineData> lines;
    std::vector<Database::ImportRecord> records;
};

Survey MakeSurvey(int lineCount) {
    Survey s;
    const int perLine = PointCount / lineCount;
    double t = 1000.0;
    for (int l = 0; l < lineCount; ++l) {
        Domain::SPS::TLineData& line = s.lines.emplace_back();
        line.name = std::to_string(1000 + l);
        line.recordType = 'S';
        for (int p = 0; p < perLine; ++p, t += 10.0) {
            Domain::SPS::point_struct& point = line.points.emplace_back();
            point.pointNumber = 1001.0 + p;
            point.attributes.resize(Domain::SPS::StoredAttributeCount);
            TestSupport::SetTimeOfYear(point, t);
            if (p % 10 != 9)
                s.records.push_back({point.pointNumber, t, 1.0 + 0.001 * p});
        }
    }
    return s;
}

void Import(benchmark::State& state, Database::ImportKey key) {
    const Survey survey = MakeSurvey(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Domain::SPS::TLineData> lines = survey.lines;
        std::vector<Database::ImportRecord> list = survey.records;
        state.ResumeTiming();
        // The window hands the records it read over to the search.
        const Database::ImportRecords records(std::move(list));
        std::size_t changed = 0, noData = 0;
        Digest messages;
        for (Domain::SPS::TLineData& line : lines) {
            const Database::ImportOutcome outcome = Database::ImportToLine(line, records, key, 0, Database::ImportOperation::Replace);
            changed += static_cast<std::size_t>(outcome.changed);
            noData += outcome.noData.size();
            for (const std::string& text : outcome.noData)
                messages.Add(text);
        }
        Digest digest;
        for (const Domain::SPS::TLineData& line : lines)
            for (const Domain::SPS::point_struct& point : line.points)
                digest.Add(point.attributes[0]);
        state.counters["digest"] = digest.value;
        state.counters["messages"] = messages.value;
        state.counters["changed"] = static_cast<double>(changed);
        state.counters["no_data"] = static_cast<double>(noData);
    }
}

void BM_ImportByPointNumber(benchmark::State& state) { Import(state, Database::ImportKey::PointNumber); }
BENCHMARK(BM_ImportByPointNumber)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(5)->Arg(1000);

void BM_ImportByTime(benchmark::State& state) { Import(state, Database::ImportKey::Time); }
BENCHMARK(BM_ImportByTime)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(5)->Arg(1000);

void BM_InterpolateKilledPoints(benchmark::State& state) {
    Survey survey = MakeSurvey(static_cast<int>(state.range(0)));
    for (Domain::SPS::TLineData& line : survey.lines) {
        const std::size_t n = line.points.size();
        for (std::size_t i = 0; i < n; ++i) {
            Domain::SPS::point_struct& p = line.points[i];
            p.pointCode = i >= 2 * n / 5 && i < 3 * n / 5 ? "KL" : "E1";
            p.easting = 400000.0 + 25.0 * static_cast<double>(i);
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Domain::SPS::TLineData> lines = survey.lines;
        state.ResumeTiming();
        std::size_t moved = 0;
        for (Domain::SPS::TLineData& line : lines)
            moved += static_cast<std::size_t>(Database::InterpolateKilledPoints(line, {"KL"}, {}));
        Digest digest;
        for (const Domain::SPS::TLineData& line : lines)
            for (const Domain::SPS::point_struct& point : line.points) {
                digest.Add(point.easting);
                digest.Add(point.attributes[0]);
            }
        state.counters["moved"] = static_cast<double>(moved);
        state.counters["digest"] = digest.value;
    }
}
BENCHMARK(BM_InterpolateKilledPoints)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(5)->Arg(1000);

// Two source files of the same lines 1000 on, each line's records given by fill(file, line).
template <typename Fill>
void TwoSourceFiles(App::OpenProjectState& project, int lineCount, Fill fill) {
    project.AllocateSlots();
    for (int f = 0; f < 2; ++f) {
        Domain::SPS::TFileData& file = project.SFileData[static_cast<std::size_t>(f)];
        file.fullPath = "/survey/S" + std::to_string(f) + ".s01";
        for (int l = 0; l < lineCount; ++l) {
            Domain::SPS::TLineData& line = file.lines.emplace_back();
            line.name = std::to_string(1000 + l);
            line.lineNumber = 1000 + l;
            line.recordType = 'S';
            fill(f, line);
        }
        for (Domain::SPS::TLineData& line : file.lines)
            line.owner = &file;
    }
    project.NumSFiles = 2;
    project.LoadedFileCount[App::KIND_SOURCE] = 2;
}

std::vector<Database::MergeGroup> AllSourceGroups(App::OpenProjectState& project) {
    Database::MergeOptions options;
    options.allSources = true;
    return Database::CollectLineGroups(project, options, {});
}

// Two source files of the same lines (the second the first shot again), each of range(0) lines.
void BM_MergeLineGroups(benchmark::State& state) {
    const int lineCount = static_cast<int>(state.range(0));
    App::OpenProjectState project;
    TwoSourceFiles(project, lineCount, [lineCount](int, Domain::SPS::TLineData& line) {
        line.points.resize(PointCount / lineCount / 2);
    });
    for (auto _ : state) {
        const std::vector<Database::MergeGroup> groups = AllSourceGroups(project);
        Digest digest;
        for (const Database::MergeGroup& group : groups) {
            digest.Add(group.caption);
            for (const Database::MergeLineRef& ref : group.lines)
                digest.Add(ref.file * 1000003.0 + ref.line);
        }
        state.counters["groups"] = static_cast<double>(groups.size());
        state.counters["digest"] = digest.value;
    }
}
BENCHMARK(BM_MergeLineGroups)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(500)->Arg(5000)->Arg(20000);

void BM_MergedLine(benchmark::State& state) {
    const int perLine = static_cast<int>(state.range(0));
    App::OpenProjectState project;
    TwoSourceFiles(project, 1, [perLine](int f, Domain::SPS::TLineData& line) {
        for (int p = 0; p < perLine; ++p) {
            Domain::SPS::point_struct& point = line.points.emplace_back();
            point.pointNumber = 1001.0 + p + f * perLine / 2;
            point.pointIndex = 1;
            point.pointCode = "E1";
            point.easting = 400000.0 + p + 0.5 * f;
        }
    });
    const std::vector<Database::MergeGroup> groups = AllSourceGroups(project);
    for (auto _ : state) {
        Database::MergeGrid grid;
        grid.Load(project, groups.at(0), false);
        Domain::SPS::TLineData merged;
        grid.BuildMergedLine(project, groups.at(0), merged);
        Digest digest;
        for (const Domain::SPS::point_struct& point : merged.points) {
            digest.Add(point.pointNumber);
            digest.Add(point.easting);
        }
        state.counters["points"] = static_cast<double>(merged.points.size());
        state.counters["digest"] = digest.value;
    }
}
BENCHMARK(BM_MergedLine)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(2000)->Arg(20000);

void BM_DeleteMarkedLines(benchmark::State& state) {
    const int lineCount = static_cast<int>(state.range(0));
    Domain::SPS::TFileData file;
    for (int l = 0; l < lineCount; ++l) {
        Domain::SPS::TLineData& line = file.lines.emplace_back();
        line.name = std::to_string(1000 + l);
        line.recordType = 'S';
        line.points.resize(static_cast<std::size_t>(PointCount / lineCount));
        line.owner = &file;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Domain::SPS::TFileData copy;
        copy.lines = file.lines;
        for (std::size_t l = 0; l < copy.lines.size(); l += 2)
            copy.lines[l].deleteMark = true;
        state.ResumeTiming();
        copy.DeleteMarkedLines();
        Digest digest;
        for (const Domain::SPS::TLineData& line : copy.lines)
            digest.Add(line.name);
        state.counters["lines"] = static_cast<double>(copy.lines.size());
        state.counters["digest"] = digest.value;
    }
}
BENCHMARK(BM_DeleteMarkedLines)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(100)->Arg(20000);

void BM_EditLists(benchmark::State& state) {
    const Survey survey = MakeSurvey(static_cast<int>(state.range(0)));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("velmor-bench-edit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<Database::MissingPoint> entries;
    for (const Domain::SPS::TLineData& line : survey.lines)
        for (std::size_t i = 9; i < line.points.size(); i += 10)
            entries.push_back({"Survey", std::stod(line.name), line.points[i].pointNumber});
    for (auto _ : state) {
        state.PauseTiming();
        Domain::SPS::TFileData file;
        file.recType = 'S';
        file.fullPath = (folder / "Survey.s01").string();
        // The file the lines were read from, which the edit replaces.
        std::ofstream(file.fullPath).put('\n');
        file.lines = survey.lines;
        std::vector<Database::EditTarget> targets;
        for (Domain::SPS::TLineData& line : file.lines) {
            line.lineNumber = std::stod(line.name);
            line.owner = &file;
            targets.push_back({&file, &line});
        }
        state.ResumeTiming();
        const Database::EditOutcome outcome = Database::ApplyEditLists(entries, targets, Database::EditAction::Kill);
        Digest digest;
        for (const Domain::SPS::TLineData& line : file.lines)
            for (const Domain::SPS::point_struct& point : line.points)
                digest.Add(point.pointCode.view().data(), point.pointCode.view().size());
        state.counters["marked"] = outcome.pointsMarked;
        state.counters["written"] = outcome.filesWritten;
        state.counters["digest"] = digest.value;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_EditLists)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(5)->Arg(1000);

}  // namespace
