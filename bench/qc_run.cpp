// QC of a survey: lines of 1,000 points (VELMOR_BENCH_POINTS sets another number), each run through
// four QC items (two attributes, killed and missed stations, each with two tests) and stored in a new
// QC database, as a QC run does it; the second benchmark also writes each line's PDF report, as
// Process All in the QC window does, at 1 and at 4 plots a page. VELMOR_BENCH_LINES sets the number of
// lines (1000 by default; 50 with reports unless set). Shown: lines per second, the share of the time
// spent storing, with reports the time they add to each second of processing and storing
// (report_ratio: the time the run spends on them or waits for them; report_cpu_ratio counts the
// processor time they take, on whichever thread, against the run's own, which other work on the
// machine disturbs less, with both sides of it for each line in report_cpu_ms and run_cpu_ms, and
// report_wall_ms the wall time of a line's report on its thread, which adds what it waited for), the
// run's wall time against the same run without reports just before it (wall_vs_plain), the reports'
// mean size, and the run's peak memory above what the survey takes (Linux: the high-water mark is
// reset before the run). Figures before and after changes are kept in qc_run_figures.md.
// For comparing results between builds: VELMOR_BENCH_SPS=<SPS file> runs the QC on that file's lines
// instead (with a Time Interval item besides), and VELMOR_BENCH_KEEP=<folder> keeps the run's QC
// database, reports and fail-code copies there (tools/compare_qc_results.sh uses both).
#include "BenchClock.h"
#include "BenchQt.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "qc/QCRun.h"
#include "reports/QCRunReports.h"
#include "tests/support/PointTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

int PositiveSetting(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : fallback;
}

int LineCount(int fallback) { return PositiveSetting("VELMOR_BENCH_LINES", fallback); }

// The run's reports, with the processor time each call takes counted on the thread that makes it:
// the line reports may be written on threads of their own, several at once.
class TimedReports : public QC::IQCRunReports {
public:
    explicit TimedReports(QC::IQCRunReports& reports) : reports_(reports), run_thread_(std::this_thread::get_id()) {}
    // All the reports' processor time, and the part of it spent on the run's thread.
    double Seconds() const { return line_seconds_ + summary_seconds_; }
    double RunThreadSeconds() const { return summary_seconds_ + run_thread_line_seconds_; }
    // The line reports' wall time, summed over the threads that wrote them.
    double LineWallSeconds() const { return line_wall_seconds_; }
    bool WritesInBackground() const override { return reports_.WritesInBackground(); }
    bool WriteLineReport(const qc_line_struct& line, const std::vector<qc_results_struct>& results,
                         const QC::QCReportSettings& settings, std::vector<std::string>& errors) override {
        const auto wallStart = std::chrono::steady_clock::now();
        const double start = ThreadCpuSeconds();
        const bool written = reports_.WriteLineReport(line, results, settings, errors);
        const double seconds = ThreadCpuSeconds() - start;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const std::lock_guard<std::mutex> lock(mutex_);
        line_seconds_ += seconds;
        line_wall_seconds_ += wall;
        if (std::this_thread::get_id() == run_thread_) run_thread_line_seconds_ += seconds;
        return written;
    }
    void AddToSummaries(const qc_line_struct& line, const std::vector<qc_results_struct>& results,
                        const std::vector<Domain::QCParmList>& items, const QC::QCReportSettings& settings,
                        std::vector<std::string>& errors) override {
        const double start = ThreadCpuSeconds();
        reports_.AddToSummaries(line, results, items, settings, errors);
        summary_seconds_ += ThreadCpuSeconds() - start;
    }
    void WriteSummaries(const std::vector<Domain::QCParmList>& items, const Domain::QCTestParms& tests,
                        const QC::QCReportSettings& settings, std::vector<std::string>& errors) override {
        const double start = ThreadCpuSeconds();
        reports_.WriteSummaries(items, tests, settings, errors);
        summary_seconds_ += ThreadCpuSeconds() - start;
    }

private:
    QC::IQCRunReports& reports_;
    const std::thread::id run_thread_;
    // The line reports' times, from whichever thread writes them.
    std::mutex mutex_;
    double line_seconds_ = 0.0;
    double line_wall_seconds_ = 0.0;
    double run_thread_line_seconds_ = 0.0;
    // Only the run's thread adds to the summaries.
    double summary_seconds_ = 0.0;
};

Domain::SPS::TLineData MakeLine(int number) {
    Domain::SPS::TLineData line;
    line.name = std::to_string(number);
    line.filePath = "/survey/bench.r01";
    line.lineNumber = number;
    line.recordType = 'R';
    line.fileCategory = 1;
    line.gridUnitFactor = 1.0;
    const int points = PositiveSetting("VELMOR_BENCH_POINTS", 1000);
    for (int i = 0; i < points; ++i) {
        Domain::SPS::point_struct p;
        p.recordType = 'R';
        p.pointNumber = 1000 + i + (i % 97 == 0 ? 1 : 0);
        p.pointIndex = 1;
        p.pointCode = i % 50 == 0 ? "K1" : "G1";
        p.easting = 400000 + 0.5 * (i % 7);
        p.northing = 6000000 + 25.0 * i;
        TestSupport::SetTimeOfYear(p, 99 * 86400.0 + 100000 + 10.0 * i);
        p.attributes.resize(6);
        p.attributes[1] = 10 + (i % 13) * 0.5;
        p.attributes[5] = 100 + (i % 11);
        line.points.push_back(p);
    }
    line.qcFirstPoint = line.points.front().pointNumber;
    line.qcLastPoint = line.points.back().pointNumber;
    return line;
}

// The lines of an SPS file, read as the program reads them; false when it cannot be read.
bool ReadSurvey(const std::string& path, Domain::SPS::TFileData& file) {
    Domain::SPS::SPSFileData_parms_struct parms;
    parms.fileName = path;
    const std::string extension = std::filesystem::path(path).extension().string();
    parms.recordType = extension.size() > 1 && (extension[1] == 's' || extension[1] == 'S') ? 'S' : 'R';
    parms.openMode = 1;
    return file.Open(parms, {}, nullptr) && !file.lines.empty();
}

void RunSurvey(benchmark::State& state, bool withReports, int plotsPerPage, bool background) {
    const char* spsFile = std::getenv("VELMOR_BENCH_SPS");
    Domain::SPS::TFileData read;
    if (spsFile && *spsFile && !ReadSurvey(spsFile, read)) {
        state.SkipWithError("the SPS file could not be read");
        return;
    }
    const int lines = read.lines.empty() ? LineCount(withReports ? 50 : 1000) : static_cast<int>(read.lines.size());
    if (withReports) EnsureOffscreenApp();
    std::vector<Domain::QCParmList> items{
        {"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""},
        {"0", "1", "5_____________", "", "", "1", "0", "1", "1", "", "0", "", ""},
        {"3", "1", "0_____________", "", "", "1", "0", "2", "0", "", "0", "", ""},
        {"4", "1", "0_____________", "", "", "1", "0", "3", "0", "", "0", "", ""}};
    if (!read.lines.empty()) items.push_back({"0", "1", "9_____________", "", "", "1", "0", "4", "1", "", "0", "", ""});
    // VELMOR_BENCH_FAIL_CODES=0 runs without fail-code copies.
    const char* failCodes = std::getenv("VELMOR_BENCH_FAIL_CODES");
    const Domain::QCParmList total{"0", "5", "", "10", "15", "D", failCodes && *failCodes == '0' ? "0" : "1"};
    const Domain::QCParmList window{"3", "2", "20", "10", "15", "", "0"};
    Domain::QCTestParms tests{{{total, window}}, {{total, window}}, {{total}}, {{total, window}}};
    if (!read.lines.empty()) tests.push_back({{total, window}});
    QC::QCProjectValues project;
    project.RxInc = 1;
    project.KilledCodes = {"K1"};
    std::vector<Domain::SPS::TLineData> survey;
    survey.reserve(static_cast<std::size_t>(lines));
    if (!read.lines.empty()) {
        project.SpInc = 1;
        survey = std::move(read.lines);
    }
    for (int l = static_cast<int>(survey.size()); l < lines; ++l) survey.push_back(MakeLine(1000 + l));
    std::vector<Domain::SPS::TLineData*> chosen;
    for (Domain::SPS::TLineData& line : survey) chosen.push_back(&line);
    QC::IQCRunHost host;
    double storeSeconds = 0.0;
    double reportSeconds = 0.0;
    double totalSeconds = 0.0;
    double plainSeconds = 0.0;
    double reportCpuSeconds = 0.0;
    double reportWallSeconds = 0.0;
    double runThreadReportCpuSeconds = 0.0;
    double totalCpuSeconds = 0.0;
    double reportBytes = 0.0;
    double peakMiB = 0.0;
    for (auto _ : state) {
        // A folder of this process's own: runs of other builds may share the machine's temporary folder.
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("velmor-bench-qc-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        QC::QCRunSettings settings;
        settings.Items = items;
        settings.Tests = tests;
        settings.Project = project;
        settings.ReportFolder = (folder / "Reports").string();
        settings.FailCodeFolder = (folder / "FailCodes").string();
        settings.ProjectFolder = folder.string();
        std::filesystem::create_directories(settings.ReportFolder);
        if (withReports) {
            // The same run without reports just before, on a copy of the lines, for the wall time the
            // reports add beside work on the machine that comes and goes.
            std::vector<Domain::SPS::TLineData> copy(survey);
            std::vector<Domain::SPS::TLineData*> copyChosen;
            for (Domain::SPS::TLineData& line : copy) copyChosen.push_back(&line);
            QC::QCLineRun plain(settings, host);
            const auto plainStart = std::chrono::steady_clock::now();
            plain.Run(copyChosen);
            plainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - plainStart).count();
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(settings.ReportFolder);
        }
        App::QCRunReports written("Bench");
        TimedReports reports(written);
        QC::QCLineRun run(settings, host);
        run.BackgroundReports = background;
        if (withReports) {
            run.Reports = &reports;
            run.ReportSettings.ReportFolder = settings.ReportFolder;
            run.ReportSettings.ReportPrefix = "Bench";
            run.ReportSettings.PlotsPerPage = plotsPerPage;
        }
        const double before = StatusKB("VmRSS");
        ResetPeakMemory();
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = ThreadCpuSeconds();
        const QC::QCRunOutcome outcome = run.Run(chosen);
        totalCpuSeconds += ThreadCpuSeconds() - startCpu;
        totalSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        reportCpuSeconds += reports.Seconds();
        reportWallSeconds += reports.LineWallSeconds();
        runThreadReportCpuSeconds += reports.RunThreadSeconds();
        peakMiB = std::max(peakMiB, (StatusKB("VmHWM") - before) / 1024.0);
        storeSeconds += outcome.StoringSeconds;
        reportSeconds += outcome.ReportSeconds;
        if (!outcome.Succeeded) state.SkipWithError("the run failed");
        if (withReports && outcome.ReportsWritten != static_cast<std::size_t>(lines))
            state.SkipWithError("a report was not written");
        const char* keepAll = std::getenv("VELMOR_BENCH_KEEP");
        if (keepAll && *keepAll) {
            std::filesystem::remove_all(keepAll);
            std::filesystem::copy(folder, keepAll, std::filesystem::copy_options::recursive);
        }
        // VELMOR_BENCH_KEEP_REPORTS names a folder that receives the reports, to be looked at.
        const char* keep = std::getenv("VELMOR_BENCH_KEEP_REPORTS");
        for (const auto& entry : std::filesystem::directory_iterator(settings.ReportFolder)) {
            if (entry.path().extension() != ".pdf") continue;
            reportBytes += static_cast<double>(entry.file_size());
            if (keep && *keep)
                std::filesystem::copy_file(entry.path(), std::filesystem::path(keep) / entry.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
        }
        std::filesystem::remove_all(folder);
    }
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()) / totalSeconds);
    state.counters["store_share"] = storeSeconds / totalSeconds;
    state.counters["run_peak_MiB"] = peakMiB;
    if (withReports) state.counters["report_ratio"] = reportSeconds / std::max(totalSeconds - reportSeconds, 1e-9);
    if (withReports) state.counters["wall_vs_plain"] = totalSeconds / std::max(plainSeconds, 1e-9);
    // The run's own processor time: its thread's, less the reports' part of it.
    const double runCpuSeconds = totalCpuSeconds - runThreadReportCpuSeconds;
    if (withReports) state.counters["report_cpu_ratio"] = reportCpuSeconds / std::max(runCpuSeconds, 1e-9);
    // The two sides of report_cpu_ratio for each line, to tell a change in the reports from one in the run.
    const double lineRuns = static_cast<double>(lines) * static_cast<double>(state.iterations());
    if (withReports) state.counters["report_cpu_ms"] = reportCpuSeconds * 1e3 / lineRuns;
    if (withReports) state.counters["run_cpu_ms"] = runCpuSeconds * 1e3 / lineRuns;
    // Beside report_cpu_ms, what a line's report waits for on its thread: the disk, locks, processors.
    if (withReports) state.counters["report_wall_ms"] = reportWallSeconds * 1e3 / lineRuns;
    if (withReports)
        state.counters["report_KB"] = reportBytes / 1024.0 / (static_cast<double>(lines) * static_cast<double>(state.iterations()));
}

void BM_QCRun(benchmark::State& state) { RunSurvey(state, false, 0, false); }
// The arguments: the plots a page, and 1 for line reports written beside the run as the program
// writes them, 0 for each written on the run's thread in turn.
void BM_QCRunWithReports(benchmark::State& state) {
    RunSurvey(state, true, static_cast<int>(state.range(0)), state.range(1) != 0);
}
BENCHMARK(BM_QCRun)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_QCRunWithReports)->Args({1, 1})->Args({4, 1})->Args({1, 0})->Args({4, 0})->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
