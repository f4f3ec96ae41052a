// Reading a generated survey into SPS files in memory, each file beside `wc -l` on the same file in
// the same run. The survey (VELMOR_BENCH_SCALE=1, the default: 600,000 source points, 800,000
// receiver points and 2,400,000 relation records, 311.6 MB) is written once to a temporary folder
// that is removed at exit.
//
// Every read is checked: the record count and a checksum of the fields of every record must equal
// what the generator wrote, whatever order the reader leaves the records in. The counters give the
// best read's MB/s, the best `wc -l` of the same file (run as a subprocess) and the ratio of the
// two, in wall-clock and in processor time. BM_ReadSurvey keeps the three files loaded together; run it alone
// (--benchmark_filter=Survey) for a peak_rss_MB that belongs to the survey.
#include "BenchClock.h"
#include "domain/SPSFileData.h"
#include "project/OpenProjectState.h"
#include "project/SPSStoreLoader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Domain::SPS::point_struct;
using Domain::SPS::relation_struct;
using Domain::SPS::TFileData;

// An order-independent checksum: the sum of one mixed hash per record.
class RecordHash {
public:
    void Add(std::uint64_t v) {
        h_ ^= v + 0x9e3779b97f4a7c15ULL + (h_ << 6) + (h_ >> 2);
        h_ = Mix(h_);
    }
    void Add(double v) { Add(std::bit_cast<std::uint64_t>(v)); }
    void Add(int v) { Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))); }
    void Add(std::string_view text) {
        std::uint64_t f = 1469598103934665603ULL;
        for (const char c : text)
            f = (f ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        Add(f ^ text.size());
    }
    std::uint64_t Value() const { return h_; }

private:
    static std::uint64_t Mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::uint64_t h_ = 0;
};

// What the generator wrote into one point record, as the reader is to give it back.
struct PointValues {
    char type;
    std::string lineName;
    double point, depth, water, easting, northing, elevation;
    int day, hour, minute, second, fileLine;
};

std::uint64_t PointHash(const PointValues& v, int index, std::string_view code, std::string_view time) {
    RecordHash h;
    h.Add(static_cast<int>(v.type));
    h.Add(std::string_view(v.lineName));
    h.Add(v.point);
    h.Add(index);
    h.Add(code);
    h.Add(v.easting);
    h.Add(v.northing);
    for (const double a : {0.0, v.depth, 0.0, 0.0, v.water, v.elevation})
        h.Add(a);
    h.Add(v.day);
    h.Add(v.hour);
    h.Add(v.minute);
    h.Add(static_cast<double>(v.second));
    h.Add(time);
    h.Add(v.fileLine);
    return h.Value();
}

std::uint64_t PointHash(const std::string& lineName, const point_struct& p) {
    PointValues v{p.recordType, lineName,   p.pointNumber,        p.attributes[1], p.attributes[4],
                  p.easting,    p.northing, p.attributes[5],      p.dayOfYear,     p.hour,
                  p.minute,     0,          p.fileLineNumber};
    RecordHash h;
    h.Add(static_cast<int>(v.type));
    h.Add(std::string_view(v.lineName));
    h.Add(v.point);
    h.Add(p.pointIndex);
    h.Add(p.pointCode.view());
    h.Add(v.easting);
    h.Add(v.northing);
    for (std::size_t i = 0; i < 6; ++i)
        h.Add(p.attributes[i]);
    h.Add(v.day);
    h.Add(v.hour);
    h.Add(v.minute);
    h.Add(p.seconds);
    h.Add(p.timeText.view());
    h.Add(v.fileLine);
    return h.Value();
}

struct RelationValues {
    int fieldRecord;
    std::string srcLineName, rcvLineName;
    double srcLine, srcPoint, rcvLine, fromReceiver, toReceiver;
    int fromChannel, toChannel, fileLine;
};

std::uint64_t RelationHash(std::string_view tape, int increment, char instrument, int srcIndex, int channelIncrement,
                           int rcvIndex, const RelationValues& v) {
    RecordHash h;
    h.Add(tape);
    h.Add(v.fieldRecord);
    h.Add(increment);
    h.Add(static_cast<int>(instrument));
    h.Add(std::string_view(v.srcLineName));
    h.Add(v.srcLine);
    h.Add(v.srcPoint);
    h.Add(srcIndex);
    h.Add(v.fromChannel);
    h.Add(v.toChannel);
    h.Add(channelIncrement);
    h.Add(std::string_view(v.rcvLineName));
    h.Add(v.rcvLine);
    h.Add(v.fromReceiver);
    h.Add(v.toReceiver);
    h.Add(rcvIndex);
    h.Add(v.fileLine);
    return h.Value();
}

std::uint64_t RelationHash(const relation_struct& r) {
    const RelationValues v{r.fieldRecord,    r.srcLineName.str(), r.rcvLineName.str(), r.srcLineNumber,
                           r.srcPointNumber, r.rcvLineNumber,     r.fromReceiver,      r.toReceiver,
                           r.fromChannel,    r.toChannel,         r.fileLineNumber};
    return RelationHash(r.tapeNumber.view(), r.recordIncrement, r.instrumentCode, r.srcPointIndex,
                        r.channelIncrement, r.rcvIndex, v);
}

struct SurveyFile {
    std::string path;
    std::int64_t records = 0;
    std::uint64_t checksum = 0;
    std::int64_t size = 0;
};

std::string Fixed(double value, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

class Survey {
public:
    static Survey& Get() {
        static Survey survey;
        return survey;
    }
    SurveyFile sources, receivers, relations;

    const SurveyFile& Of(char type) const { return type == 'S' ? sources : (type == 'R' ? receivers : relations); }

private:
    Survey() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmor-sps-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
        const char* scaleText = std::getenv("VELMOR_BENCH_SCALE");
        const double scale = scaleText ? std::max(std::atof(scaleText), 0.001) : 1.0;
        const int sourceLines = std::max(1, static_cast<int>(600 * scale));
        const int receiverLines = std::max(1, static_cast<int>(800 * scale));
        const char* header = "H00 SPS format version num.     SPS 2.1;                                        \r\n";

        // Points: exact decimal values (k / 10, k / 100), so the generator knows the reals read back.
        const auto writePoints = [&](SurveyFile& file, const char* name, char type, int lines) {
            file.path = (folder_ / name).string();
            std::FILE* out = std::fopen(file.path.c_str(), "wb");
            std::fputs(header, out);
            int fileLine = 1;
            for (int l = 0; l < lines; ++l) {
                const double line = (type == 'S' ? 5001 : 2001) + l;
                for (int s = 0; s < 1000; ++s) {
                    const int clock = 6 * 3600 + s * 8 + (type == 'S' ? 0 : l % 3600);
                    PointValues v{type,
                                  Fixed(line, "%10.2f"),
                                  1001 + s + (type == 'R' && s % 4 == 1 ? 0.5 : 0.0),
                                  (20 + s % 7) / 10.0,
                                  (100 + s % 50) / 10.0,
                                  (6000000 + s * 125 + l % 10) / 10.0,
                                  (65000000 + l * 500 + s % 3) / 10.0,
                                  (250 + s % 13) / 10.0,
                                  type == 'S' ? 100 + l % 200 : 99,
                                  clock / 3600,
                                  clock / 60 % 60,
                                  clock % 60,
                                  ++fileLine};
                    std::fprintf(out, "%c%s%10.2f  1%c1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%03d%02d%02d%02d\r\n", type,
                                 v.lineName.c_str(), v.point, type == 'S' ? 'E' : 'G', 0, v.depth, 0, 0, v.water,
                                 v.easting, v.northing, v.elevation, v.day, v.hour, v.minute, v.second);
                    char time[16];
                    std::snprintf(time, sizeof time, "%02d:%02d:%02d", v.hour, v.minute, v.second);
                    file.checksum += PointHash(v, 1, type == 'S' ? "E1" : "G1", time);
                    ++file.records;
                }
            }
            std::fclose(out);
            file.size = static_cast<std::int64_t>(std::filesystem::file_size(file.path));
        };
        writePoints(sources, "survey.s01", 'S', sourceLines);
        writePoints(receivers, "survey.r01", 'R', receiverLines);

        // Four spreads per shot, on neighbouring receiver lines.
        relations.path = (folder_ / "survey.x01").string();
        std::FILE* out = std::fopen(relations.path.c_str(), "wb");
        std::fputs(header, out);
        int fileLine = 1;
        for (int l = 0; l < sourceLines; ++l)
            for (int s = 0; s < 1000; ++s)
                for (int k = 0; k < 4; ++k) {
                    const double rcvLine = 2001 + (l + k) % receiverLines;
                    RelationValues v{l * 1000 + s + 1,
                                     Fixed(5001 + l, "%10.2f"),
                                     Fixed(rcvLine, "%10.2f"),
                                     5001.0 + l,
                                     1001.0 + s,
                                     rcvLine,
                                     1001.0 + s % 760,
                                     1240.0 + s % 760,
                                     k * 240 + 1,
                                     k * 240 + 240,
                                     ++fileLine};
                    std::fprintf(out, "X%6d%8d11%10.2f%10.2f1%5d%5d1%10.2f%10.2f%10.2f1\r\n", 1, v.fieldRecord,
                                 v.srcLine, v.srcPoint, v.fromChannel, v.toChannel, v.rcvLine, v.fromReceiver,
                                 v.toReceiver);
                    relations.checksum += RelationHash("     1", 1, '1', 1, 1, 1, v);
                    ++relations.records;
                }
        std::fclose(out);
        relations.size = static_cast<std::int64_t>(std::filesystem::file_size(relations.path));
    }
    ~Survey() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path folder_;
};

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
            checksum += RelationHash(r);
    }
    return records == survey.records && checksum == survey.checksum;
}


void ReadFile(benchmark::State& state, char type) {
    const SurveyFile& survey = Survey::Get().Of(type);
    const Timing wc = BestWcL(survey.path);
    Timing best, first;
    bool same = true;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = ThreadCpuSeconds();
        TFileData file;
        if (!Load(file, survey, type))
            state.SkipWithError("the file could not be read");
        best.Take(Seconds(std::chrono::steady_clock::now() - start), ThreadCpuSeconds() - cpu);
        // The first read of the process gets fresh memory from the system; later ones reuse the freed.
        if (first.cpu == 1e300)
            first = best;
        state.PauseTiming();
        same = same && Matches(file, survey);
        state.ResumeTiming();
    }
    if (!same)
        state.SkipWithError("records lost or read differently");
    state.SetBytesProcessed(state.iterations() * survey.size);
    state.SetItemsProcessed(state.iterations() * survey.records);
    state.counters["best_MB/s"] = static_cast<double>(survey.size) / 1e6 / best.wall;
    state.counters["cpu_MB/s"] = static_cast<double>(survey.size) / 1e6 / best.cpu;
    state.counters["first_ms"] = first.wall * 1e3;
    state.counters["first_cpu_ms"] = first.cpu * 1e3;
    state.counters["x_wc_l_cpu_first"] = wc.cpu > 0.0 ? first.cpu / wc.cpu : 0.0;
    state.counters["wc_l_ms"] = wc.wall * 1e3;
    state.counters["wc_l_cpu_ms"] = wc.cpu * 1e3;
    state.counters["x_wc_l"] = wc.wall > 0.0 ? best.wall / wc.wall : 0.0;
    state.counters["x_wc_l_cpu"] = wc.cpu > 0.0 ? best.cpu / wc.cpu : 0.0;
    state.counters["record_size"] =
        static_cast<double>(type == 'X' ? sizeof(relation_struct) : sizeof(point_struct));
}

// The three files loaded side by side, as a project holds them.
void BM_ReadSurvey(benchmark::State& state) {
    const Survey& survey = Survey::Get();
    const std::int64_t size = survey.sources.size + survey.receivers.size + survey.relations.size;
    bool same = true;
    for (auto _ : state) {
        TFileData s, r, x;
        same = same && Load(s, survey.sources, 'S') && Load(r, survey.receivers, 'R') && Load(x, survey.relations, 'X');
        state.PauseTiming();
        same = same && Matches(s, survey.sources) && Matches(r, survey.receivers) && Matches(x, survey.relations);
        state.counters["peak_rss_MB"] = static_cast<double>(PeakRssBytes()) / 1e6;
        state.counters["survey_MB"] = static_cast<double>(size) / 1e6;
        state.counters["peak_per_survey_byte"] = static_cast<double>(PeakRssBytes()) / static_cast<double>(size);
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
}

void BM_ReadSources(benchmark::State& s) { ReadFile(s, 'S'); }
void BM_ReadReceivers(benchmark::State& s) { ReadFile(s, 'R'); }
void BM_ReadRelations(benchmark::State& s) { ReadFile(s, 'X'); }

}  // namespace

BENCHMARK(BM_ReadSources)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadReceivers)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRelations)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSurvey)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProject)->Arg(0)->Arg(1)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
