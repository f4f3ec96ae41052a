// The scan over a generated survey of source and receiver lines of 1,000 points each and ten relation
// records per shot. VELMOR_BENCH_SCALE=1 gives the full survey: 1,000 lines of each kind, 1,000,000
// receiver points and 10,000,000 relation records; the default, 0.5, keeps a run under a minute.
// The files are written once to a temporary folder removed at exit. Reading the
// files and the scan's checks are timed apart so their shares can be compared.
#include "domain/SPSFileData.h"
#include "project/OpenProjectState.h"
#include "scan/ScanRun.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class Survey {
public:
    static Survey& Get() {
        static Survey survey;
        return survey;
    }
    std::string sources, receivers, relations, report;

private:
    Survey() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmor-scan-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        const char* scaleText = std::getenv("VELMOR_BENCH_SCALE");
        const double scale = scaleText ? std::max(std::atof(scaleText), 0.0001) : 0.5;
        const long lines = std::max(1L, static_cast<long>(1000 * scale));
        sources = (folder_ / "survey.sps").string();
        receivers = (folder_ / "survey.rps").string();
        relations = (folder_ / "survey.xps").string();
        report = (folder_ / "scan.txt").string();
        for (char type : {'S', 'R'}) {
            std::FILE* out = std::fopen(type == 'S' ? sources.c_str() : receivers.c_str(), "wb");
            for (long line = 0; line < lines; ++line)
                for (int point = 0; point < 1000; ++point)
                    std::fprintf(out, "%c%10.2f%10.2f  1G1%4d%4.1f%4d%2d%6.1f%9.1f%10.1f%6.1f%3d%02d%02d%02d\r\n", type,
                                 (type == 'S' ? 3000.0 : 1000.0) + line, (type == 'S' ? 5000.0 : 2000.0) + point, 0,
                                 0.0, 0, 0, 0.0, 600000.0 + point * 12.5, 6500000.0 + line * 50.0, 25.0,
                                 1 + static_cast<int>(line / 24 % 365), static_cast<int>(line % 24), point / 60,
                                 point % 60);
            std::fclose(out);
        }
        std::FILE* out = std::fopen(relations.c_str(), "wb");
        for (long line = 0; line < lines; ++line)
            for (int shot = 0; shot < 1000; ++shot)
                for (int spread = 0; spread < 10; ++spread)
                    std::fprintf(out, "X%6d%8ld11%10.2f%10.2f1%5d%5d1%10.2f%10.2f%10.2f1\r\n", 1,
                                 line * 1000 + shot + 1, 3000.0 + line, 5000.0 + shot, spread * 240 + 1,
                                 spread * 240 + 240, 1000.0 + static_cast<double>((line + spread) % lines),
                                 2000.0 + shot % 760, 2239.0 + shot % 760);
        std::fclose(out);
    }
    ~Survey() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path folder_;
};

class Host : public Scan::IScanHost {
public:
    void SetStatus(const std::string&) override {}
    void SetProgressRange(std::int64_t) override {}
    void AdvanceProgress(int) override {}
    bool Cancelled() override { return false; }
    void ShowError(const std::string&) override { failed = true; }
    void ShowWarning(const std::string&) override {}
    bool failed = false;
};

void BM_ScanSurvey(benchmark::State& state) {
    Survey& survey = Survey::Get();
    double readSeconds = 0, checkSeconds = 0;
    for (auto _ : state) {
        App::OpenProjectState project;
        project.AllocateSlots();
        const auto start = std::chrono::steady_clock::now();
        const std::pair<App::OpenProjectState::FileSlots*, std::pair<const std::string*, char>> files[] = {
            {&project.SFileData, {&survey.sources, 'S'}},
            {&project.RFileData, {&survey.receivers, 'R'}},
            {&project.XFileData, {&survey.relations, 'X'}}};
        for (const auto& [slots, file] : files) {
            Domain::SPS::SPSFileData_parms_struct parms;
            parms.fileName = *file.first;
            parms.recordType = file.second;
            parms.openMode = 1;
            parms.slineCol = parms.rlineCol = 2;
            parms.slineLen = parms.rlineLen = 10;
            if (!(*slots)[0].Open(parms, {}, nullptr)) state.SkipWithError("the survey could not be read");
        }
        project.NumSFiles = project.NumRFiles = project.NumXFiles = 1;
        const auto read = std::chrono::steady_clock::now();
        auto& p = project.ProjParms;
        p.Check_Sources = p.Check_Receivers = p.Check_Relational = p.Check_Integrity = p.Check_Format = true;
        p.Check_Header_Records = p.Check_Data_Records = true;
        p.Scan_Attributes_Selected.fill(true);
        p.Check_Time_Increment = p.Check_Point_Increment = p.Check_Index_Increment = p.Check_First_Index = true;
        p.Check_Line_Increment = p.List_Missing_Points = p.List_Index_Ranges = p.Count_Valid_Killed_Points = true;
        p.Relational_Stats = true;
        p.Sp_Inc = p.Rx_Inc = p.Rline_Inc = 1.0;
        p.Num_Components = 1;
        p.Report_File = survey.report;
        Host host;
        if (!Scan::RunScan(project, host).completed || host.failed) state.SkipWithError("the scan failed");
        const auto done = std::chrono::steady_clock::now();
        readSeconds += std::chrono::duration<double>(read - start).count();
        checkSeconds += std::chrono::duration<double>(done - read).count();
    }
    state.counters["read_s"] = readSeconds / static_cast<double>(state.iterations());
    state.counters["scan_s"] = checkSeconds / static_cast<double>(state.iterations());
    state.counters["scan_per_read"] = checkSeconds / std::max(readSeconds, 1e-9);
}

}  // namespace

BENCHMARK(BM_ScanSurvey)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
