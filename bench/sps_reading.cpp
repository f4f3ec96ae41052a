// Reading a generated survey (bench/ReadingSurvey.h, 311.6 MB at the default scale) into SPS files
// in memory, each file beside `wc -l` on the same file in the same run.
//
// Every read is checked: the record count and a checksum of the fields of every record must equal
// what the generator wrote, whatever order the reader leaves the records in. The counters give the
// best read's MB/s, the best `wc -l` of the same file (run as a subprocess) and the ratio of the
// two, in wall-clock and in processor time. BM_ReadSurvey keeps the three files loaded together; its
// peak_rss_MB is the peak of that read alone, from the memory resident when it starts.
//
// Beside each read runs its floor, the work no reader of the file can leave out: one pass over the
// file as `wc -l` makes it, and the records' bytes (record count x record size) written into fresh
// memory mapped as the reader maps its records. Unlike a ratio to `wc -l`, a ratio to the floor
// holds on a machine whose fresh memory costs more than reading: x_floor_first compares the first
// read with the floor's first run, each after the same rest (VELMOR_BENCH_IDLE_S), and x_floor the
// best later read with the best floor run between them. The fields of the same records are also
// converted alone, from memory, between the reads (and in BM_Parse*, beside the same floor): what a
// read costs before a record is placed; x_floor_parse sets a later read against floor and
// conversions together. A lean reader written for these files alone (LeanReading.h) reads each file
// between the reads too, once mapped and once in pieces as the program reads: x_lean_mapped,
// x_lean_mapped_first and x_lean, x_lean_first set the program against it. VELMOR_BENCH_READS sets
// the number of reads of each file.
#include "BenchClock.h"
#include "LeanReading.h"
#include "ReadingSurvey.h"
#include "app/CarvedMemory.h"
#include "app/FreshMemory.h"
#include "domain/SPSFields.h"
#include "domain/SPSFileData.h"
#include "project/OpenProjectState.h"
#include "project/SPSStoreLoader.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Domain::SPS::point_struct;
using Domain::SPS::relation_struct;
using Domain::SPS::TFileData;

using ReadingSurvey::PointValues;
using ReadingSurvey::RelationValues;
using ReadingSurvey::Survey;
using ReadingSurvey::SurveyFile;

std::uint64_t PointHash(const std::string& lineName, const point_struct& p) {
    const PointValues v{p.recordType, lineName,   p.pointNumber,   p.attributes[1], p.attributes[4],
                        p.easting,    p.northing, p.attributes[5], p.dayOfYear,     p.hour,
                        p.minute,     0,          p.fileLineNumber};
    double attributes[6];
    for (std::size_t i = 0; i < 6; ++i)
        attributes[i] = p.attributes[i];
    return ReadingSurvey::PointHash(v, p.pointIndex, p.pointCode.view(), attributes, p.seconds, p.timeText().view());
}

// A relation record's source line name and number are its line's.
std::uint64_t RelationHash(const Domain::SPS::TLineData& line, const relation_struct& r) {
    const RelationValues v{r.fieldRecord,    line.name,           r.rcvLineName.str(), line.lineNumber,
                           r.srcPointNumber, r.rcvLineNumber,     r.fromReceiver,      r.toReceiver,
                           r.fromChannel,    r.toChannel,         r.fileLineNumber};
    return ReadingSurvey::RelationHash(r.tapeNumber.view(), r.recordIncrement, r.instrumentCode, r.srcPointIndex,
                                       r.channelIncrement, r.rcvIndex, v);
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Timing {
    double wall = 1e300;
    double cpu = 1e300;
    void Take(double w, double c) {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
    }
};

// The best of three runs of `wc -l` on the file, as a subprocess: wall clock and processor time.
Timing BestWcL(const std::string& path) {
    Timing best;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = ChildrenCpuSeconds();
        if (std::system(("wc -l '" + path + "' >/dev/null").c_str()) != 0)
            return {0.0, 0.0};
        best.Take(Seconds(std::chrono::steady_clock::now() - start), ChildrenCpuSeconds() - cpu);
    }
    return best;
}

bool Load(TFileData& file, const SurveyFile& survey, char type) {
    Domain::SPS::SPSFileData_parms_struct parms;
    parms.fileName = survey.path;
    parms.recordType = type;
    parms.openMode = 1;
    return file.Open(parms, {}, nullptr);
}

// Records and checksum of a loaded file against what was written.
bool Matches(const TFileData& file, const SurveyFile& survey) {
    std::int64_t records = 0;
    std::uint64_t checksum = 0;
    for (const auto& line : file.lines) {
        records += line.RecordCount();
        for (const point_struct& p : line.points)
            checksum += PointHash(line.name, p);
        for (const relation_struct& r : line.relations)
            checksum += RelationHash(line, r);
    }
    return records == survey.records && checksum == survey.checksum;
}


// VELMOR_BENCH_IDLE_S seconds of rest before the first timed run. On a virtual machine that hands
// freed memory back to its host, memory first touched after a rest costs several times what memory
// freed a moment ago does; the rest shows the first read as a program started afresh meets it.
double IdleBeforeFirstRun() {
    const char* text = std::getenv("VELMOR_BENCH_IDLE_S");
    const double seconds = text ? std::atof(text) : 0.0;
    if (seconds > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return seconds;
}

// The floor of reading a file of `records` records of `recordSize` bytes: its lines counted as
// `wc -l` counts them, from reads of the same size, and the records' bytes written into one block
// carved as the reader carves its lines' lists. Processor time of this thread; false when the file
// cannot be read.
bool Floor(const std::string& path, std::int64_t records, std::size_t recordSize, Timing& timing) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuSeconds();
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    static char buffer[256 * 1024];
    std::int64_t lines = 0;
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        for (const char* at = buffer; (at = static_cast<const char*>(std::memchr(at, '\n', buffer + got - at)));
             ++at)
            ++lines;
    ::close(fd);
    benchmark::DoNotOptimize(lines);
    {
        const std::size_t bytes = static_cast<std::size_t>(records) * recordSize;
        Utils::Memory::Carving carving(bytes);
        Utils::Memory::CarvedAllocator<char> allocator;
        char* data = allocator.allocate(bytes);
        Utils::Memory::MapInAdvance(data, bytes);
        std::memset(data, 1, bytes);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
        allocator.deallocate(data, bytes);
    }
    timing.Take(Seconds(std::chrono::steady_clock::now() - start), ThreadCpuSeconds() - cpu);
    return true;
}

// The file's data records as lines held in memory, for their conversions alone.
struct HeldRecords {
    std::string text;
    std::vector<std::string_view> records;
    bool micro = false;  // seconds with decimals

    bool From(const SurveyFile& survey, char type) {
        std::FILE* in = std::fopen(survey.path.c_str(), "rb");
        if (!in)
            return false;
        char chunk[1 << 16];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
            text.append(chunk, got);
        std::fclose(in);
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            std::string_view line(text.data() + at, end - at);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (!line.empty() && line[0] == type)
                records.push_back(line);
            at = end + 1;
        }
        micro = !records.empty() && Domain::SPS::Fields::At(records[0], 81) == '.';
        return true;
    }
};

// Every held record's fields converted by the reader's own conversions, with the columns and factors
// of a file read before, into a reused record: the records that converted, with their processor time.
std::int64_t ConvertAll(TFileData& file, const HeldRecords& held, char type, Timing& timing) {
    const double cpu = ThreadCpuSeconds();
    std::int64_t kept = 0;
    if (type == 'X') {
        relation_struct relation;
        TFileData::RelationTexts texts;
        for (const std::string_view record : held.records) {
            bool numbers = true;
            file.ParseRelationRecord(relation, record, &numbers, &texts);
            benchmark::DoNotOptimize(relation);
            kept += numbers;
        }
    } else {
        point_struct point;
        for (const std::string_view record : held.records) {
            double timeOfDay = 0.0;
            bool numbers = true;
            kept += file.ParsePointRecord(point, record, timeOfDay, held.micro, &numbers);
            benchmark::DoNotOptimize(point);
        }
    }
    timing.Take(0.0, ThreadCpuSeconds() - cpu);
    return kept;
}

// The lean reader's read of the file (LeanReading.h), mapped or in pieces, timed; false unless it
// read what was written.
template <class Record>
bool LeanRead(const SurveyFile& survey, bool mapped, Timing& timing) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuSeconds();
    LeanReading::Read<Record> lean;
    const bool read = lean.From(survey.path, mapped);
    timing.Take(Seconds(std::chrono::steady_clock::now() - start), ThreadCpuSeconds() - cpu);
    return read && LeanReading::Matches(lean, survey);
}
bool LeanRead(const SurveyFile& survey, char type, bool mapped, Timing& timing) {
    return type == 'X' ? LeanRead<LeanReading::Relation>(survey, mapped, timing)
                       : LeanRead<LeanReading::Point>(survey, mapped, timing);
}

// Reads of the file by the program, each followed by its floor, by the conversions of its records
// alone and by the lean reader's two reads, so that the machine's load weighs on all alike. The
// ratios: x_floor_parse the best later read against the best floor plus the best conversions;
// x_lean and x_lean_first the best later and the first read against the lean reader's in pieces,
// x_lean_mapped and x_lean_mapped_first against its mapped reads.
void ReadFile(benchmark::State& state, char type) {
    const SurveyFile& survey = Survey::Get().Of(type);
    const std::size_t recordSize = type == 'X' ? sizeof(relation_struct) : sizeof(point_struct);
    const Timing wc = BestWcL(survey.path);
    HeldRecords held;
    if (!held.From(survey, type))
        state.SkipWithError("the file could not be read");
    state.counters["idle_s"] = IdleBeforeFirstRun();
    Timing floorFirst, floor;
    if (!Floor(survey.path, survey.records, recordSize, floorFirst))
        state.SkipWithError("the file could not be read");
    // Each first read after the same rest as the floor's first run.
    IdleBeforeFirstRun();
    Timing mappedFirst, mapped;
    bool same = LeanRead(survey, type, true, mappedFirst);
    IdleBeforeFirstRun();
    Timing leanFirst, lean;
    same = LeanRead(survey, type, false, leanFirst) && same;
    IdleBeforeFirstRun();
    Timing best, first, later, convert;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = ThreadCpuSeconds();
        TFileData file;
        if (!Load(file, survey, type))
            state.SkipWithError("the file could not be read");
        const double wall = Seconds(std::chrono::steady_clock::now() - start);
        const double spent = ThreadCpuSeconds() - cpu;
        best.Take(wall, spent);
        // The first read of the process gets fresh memory from the system; later ones reuse the freed.
        if (first.cpu == 1e300)
            first = best;
        else
            later.Take(wall, spent);
        state.PauseTiming();
        same = same && Matches(file, survey);
        same = same && ConvertAll(file, held, type, convert) == survey.records;
        file.Clear();
        Floor(survey.path, survey.records, recordSize, floor);
        same = LeanRead(survey, type, true, mapped) && same;
        same = LeanRead(survey, type, false, lean) && same;
        state.ResumeTiming();
    }
    if (!same)
        state.SkipWithError("records lost or read differently");
    state.SetBytesProcessed(state.iterations() * survey.size);
    state.SetItemsProcessed(state.iterations() * survey.records);
    const auto ratio = [](double a, double b) { return a < 1e300 && b > 0.0 && b < 1e300 ? a / b : 0.0; };
    state.counters["best_MB/s"] = static_cast<double>(survey.size) / 1e6 / best.wall;
    state.counters["cpu_MB/s"] = static_cast<double>(survey.size) / 1e6 / best.cpu;
    state.counters["first_ms"] = first.wall * 1e3;
    state.counters["first_cpu_ms"] = first.cpu * 1e3;
    state.counters["x_wc_l_cpu_first"] = ratio(first.cpu, wc.cpu);
    state.counters["wc_l_ms"] = wc.wall * 1e3;
    state.counters["wc_l_cpu_ms"] = wc.cpu * 1e3;
    state.counters["x_wc_l"] = ratio(best.wall, wc.wall);
    state.counters["x_wc_l_cpu"] = ratio(best.cpu, wc.cpu);
    state.counters["record_size"] = static_cast<double>(recordSize);
    state.counters["floor_first_cpu_ms"] = floorFirst.cpu * 1e3;
    state.counters["floor_cpu_ms"] = floor.cpu * 1e3;
    state.counters["later_cpu_ms"] = later.cpu * 1e3;
    state.counters["parse_cpu_ms"] = convert.cpu * 1e3;
    state.counters["lean_first_cpu_ms"] = leanFirst.cpu * 1e3;
    state.counters["lean_cpu_ms"] = lean.cpu * 1e3;
    state.counters["lean_mapped_first_cpu_ms"] = mappedFirst.cpu * 1e3;
    state.counters["lean_mapped_cpu_ms"] = mapped.cpu * 1e3;
    state.counters["x_floor_first"] = ratio(first.cpu, floorFirst.cpu);
    state.counters["x_floor"] = ratio(later.cpu, floor.cpu);
    state.counters["x_floor_parse"] = ratio(later.cpu, floor.cpu + convert.cpu);
    state.counters["x_lean_first"] = ratio(first.cpu, leanFirst.cpu);
    state.counters["x_lean"] = ratio(later.cpu, lean.cpu);
    state.counters["x_lean_mapped_first"] = ratio(first.cpu, mappedFirst.cpu);
    state.counters["x_lean_mapped"] = ratio(later.cpu, mapped.cpu);
}

// The three files loaded side by side, as a project holds them.
void BM_ReadSurvey(benchmark::State& state) {
    const Survey& survey = Survey::Get();
    const std::int64_t size = survey.sources.size + survey.receivers.size + survey.relations.size;
    bool same = true;
    for (auto _ : state) {
        state.PauseTiming();
        const bool ownPeak = ResetPeakRss();
        state.ResumeTiming();
        TFileData s, r, x;
        same = same && Load(s, survey.sources, 'S') && Load(r, survey.receivers, 'R') && Load(x, survey.relations, 'X');
        state.PauseTiming();
        const auto peak = static_cast<double>(PeakRssSinceReset());
        same = same && Matches(s, survey.sources) && Matches(r, survey.receivers) && Matches(x, survey.relations);
        state.counters["peak_rss_MB"] = peak / 1e6;
        state.counters["peak_is_own"] = ownPeak ? 1.0 : 0.0;
        state.counters["survey_MB"] = static_cast<double>(size) / 1e6;
        state.counters["peak_per_survey_byte"] = peak / static_cast<double>(size);
        state.ResumeTiming();
    }
    if (!same)
        state.SkipWithError("records lost or read differently");
    state.SetBytesProcessed(state.iterations() * size);
}

struct QuietHost final : App::IProjectHost {
    void ShowError(const std::string& m) override { std::fprintf(stderr, "%s\n", m.c_str()); }
    void ShowWarning(const std::string& m) override { std::fprintf(stderr, "%s\n", m.c_str()); }
    bool AskYesNo(const std::string&) override { return true; }
    void SetStatus(const std::string&) override {}
    void SetProgressTotal(std::int64_t) override {}
    bool Progress(std::int64_t, std::int64_t) override { return true; }
};

// A project of the three files loaded as opening it does: range(0) 1 reads the kinds side by
// side on worker threads, 0 one after the other on the calling thread.
void BM_LoadProject(benchmark::State& state) {
    const Survey& survey = Survey::Get();
    const std::int64_t size = survey.sources.size + survey.receivers.size + survey.relations.size;
    const std::string folder = std::filesystem::path(survey.sources.path).parent_path().string();
    state.counters["idle_s"] = IdleBeforeFirstRun();
    const bool ownPeak = ResetPeakRss();
    bool same = true;
    Timing best, first;
    for (auto _ : state) {
        state.PauseTiming();
        auto project = std::make_unique<App::OpenProjectState>();
        project->AllocateSlots();
        project->ProjectFilePath = folder + "/survey.prj";
        project->ProjParms.DIR = folder;
        for (const SurveyFile* file : {&survey.sources, &survey.receivers, &survey.relations}) {
            const std::string name = std::filesystem::path(file->path).filename().string();
            auto& list = file == &survey.sources ? project->ProjParms.S_Files
                         : file == &survey.receivers ? project->ProjParms.R_Files : project->ProjParms.X_Files;
            list.push_back(file_data_struct{name, 0, 0, 0, true});
        }
        QuietHost host;
        App::SPSStoreLoader loader(*project, host);
        loader.SetConcurrentReads(state.range(0) != 0);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpu = ProcessSeconds();
        same = loader.LoadDatabase() && same;
        best.Take(Seconds(std::chrono::steady_clock::now() - start), ProcessSeconds() - cpu);
        // The first load of the process gets fresh memory from the system, as opening a project does.
        if (first.wall == 1e300)
            first = best;
        state.PauseTiming();
        same = same && Matches(project->SFileData[0], survey.sources) && Matches(project->RFileData[0], survey.receivers) &&
               Matches(project->XFileData[0], survey.relations);
        project.reset();
        state.ResumeTiming();
    }
    if (!same)
        state.SkipWithError("records lost or read differently");
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["best_ms"] = best.wall * 1e3;
    state.counters["cpu_ms"] = best.cpu * 1e3;
    state.counters["first_ms"] = first.wall * 1e3;
    state.counters["first_cpu_ms"] = first.cpu * 1e3;
    state.counters["best_MB/s"] = static_cast<double>(size) / 1e6 / best.wall;
    // The peak of these loads alone, from the memory resident when the first began.
    const auto peak = static_cast<double>(PeakRssSinceReset());
    state.counters["peak_rss_MB"] = peak / 1e6;
    state.counters["peak_is_own"] = ownPeak ? 1.0 : 0.0;
    state.counters["peak_per_survey_byte"] = peak / static_cast<double>(size);
}

// Fresh memory alone: range(0) MiB mapped and written once, a byte in every 4 KiB page, as a read
// writes its records. Processor time per MiB, the first run after the rest apart.
void BM_FreshMemory(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    state.counters["idle_s"] = IdleBeforeFirstRun();
    Timing best, first;
    for (auto _ : state) {
        const double cpu = ThreadCpuSeconds();
        void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at == MAP_FAILED) {
            state.SkipWithError("no memory");
            break;
        }
        ::madvise(at, bytes, MADV_HUGEPAGE);
        auto* p = static_cast<volatile char*>(at);
        for (std::size_t i = 0; i < bytes; i += 4096)
            p[i] = 1;
        ::munmap(at, bytes);
        best.Take(0.0, ThreadCpuSeconds() - cpu);
        if (first.cpu == 1e300)
            first = best;
    }
    const double mib = static_cast<double>(state.range(0));
    state.counters["first_cpu_ms_per_MiB"] = first.cpu * 1e3 / mib;
    state.counters["best_cpu_ms_per_MiB"] = best.cpu * 1e3 / mib;
}

// The fields of every record converted alone, from the file's lines held in memory, beside the
// floor of the same file: the part of a read that no change to how the records are placed, stored
// or read from the file takes away. A reused record of the file's kind takes each conversion.
void ParseFile(benchmark::State& state, char type) {
    const SurveyFile& survey = Survey::Get().Of(type);
    const std::size_t recordSize = type == 'X' ? sizeof(relation_struct) : sizeof(point_struct);
    TFileData file;
    HeldRecords held;
    if (!Load(file, survey, type) || !held.From(survey, type)) {
        state.SkipWithError("the file could not be read");
        return;
    }
    Timing parse, floor;
    std::int64_t kept = 0;
    for (auto _ : state) {
        kept = ConvertAll(file, held, type, parse);
        state.PauseTiming();
        Floor(survey.path, survey.records, recordSize, floor);
        state.ResumeTiming();
    }
    if (kept != survey.records)
        state.SkipWithError("records lost or read differently");
    state.counters["parse_cpu_ms"] = parse.cpu * 1e3;
    state.counters["floor_cpu_ms"] = floor.cpu * 1e3;
    state.counters["x_floor"] = floor.cpu > 0.0 ? parse.cpu / floor.cpu : 0.0;
}

// Reads of each file, the first of them apart: VELMOR_BENCH_READS, 4 unless set.
int ReadRounds() {
    const char* text = std::getenv("VELMOR_BENCH_READS");
    return text && std::atoi(text) >= 2 ? std::atoi(text) : 4;
}

void BM_ReadSources(benchmark::State& s) { ReadFile(s, 'S'); }
void BM_ReadReceivers(benchmark::State& s) { ReadFile(s, 'R'); }
void BM_ReadRelations(benchmark::State& s) { ReadFile(s, 'X'); }
void BM_ParseSources(benchmark::State& s) { ParseFile(s, 'S'); }
void BM_ParseReceivers(benchmark::State& s) { ParseFile(s, 'R'); }
void BM_ParseRelations(benchmark::State& s) { ParseFile(s, 'X'); }

}  // namespace

BENCHMARK(BM_ReadSources)->Iterations(ReadRounds())->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadReceivers)->Iterations(ReadRounds())->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRelations)->Iterations(ReadRounds())->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSources)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseReceivers)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseRelations)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshMemory)->Arg(192)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSurvey)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProject)->Arg(0)->Arg(1)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
