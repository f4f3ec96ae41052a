// QC of a survey: lines of 1,000 points, each run through four QC items (two attributes, killed and
// missed stations, each with two tests) and stored in a new QC database, as a QC run does it.
// VELMOR_BENCH_LINES sets the number of lines (1000 by default). Shown: lines per second and the
// share of the time spent storing.
#include "domain/SPSLineData.h"
#include "qc/QCRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int PointsPerLine = 1000;

int LineCount() {
    const char* lines = std::getenv("VELMOR_BENCH_LINES");
    const int n = lines ? std::atoi(lines) : 0;
    return n > 0 ? n : 1000;
}

Domain::SPS::TLineData MakeLine(int number) {
    Domain::SPS::TLineData line;
    line.name = std::to_string(number);
    line.filePath = "/survey/bench.r01";
    line.lineNumber = number;
    line.recordType = 'R';
    line.fileCategory = 1;
    line.gridUnitFactor = 1.0;
    for (int i = 0; i < PointsPerLine; ++i) {
        Domain::SPS::point_struct p;
        p.recordType = 'R';
        p.pointNumber = 1000 + i + (i % 97 == 0 ? 1 : 0);
        p.pointIndex = 1;
        p.pointCode = i % 50 == 0 ? "K1" : "G1";
        p.easting = 400000 + 0.5 * (i % 7);
        p.northing = 6000000 + 25.0 * i;
        p.timeOfYear = 100000 + 10.0 * i;
        p.hasTime = true;
        p.dayOfYear = 100;
        p.attributes.resize(6);
        p.attributes[1] = 10 + (i % 13) * 0.5;
        p.attributes[5] = 100 + (i % 11);
        line.points.push_back(p);
    }
    line.qcFirstPoint = line.points.front().pointNumber;
    line.qcLastPoint = line.points.back().pointNumber;
    return line;
}

void BM_QCRun(benchmark::State& state) {
    const int lines = LineCount();
    const std::vector<Domain::QCParmList> items{
        {"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""},
        {"0", "1", "5_____________", "", "", "1", "0", "1", "1", "", "0", "", ""},
        {"3", "1", "0_____________", "", "", "1", "0", "2", "0", "", "0", "", ""},
        {"4", "1", "0_____________", "", "", "1", "0", "3", "0", "", "0", "", ""}};
    const Domain::QCParmList total{"0", "5", "", "10", "15", "D", "1"};
    const Domain::QCParmList window{"3", "2", "20", "10", "15", "", "0"};
    const Domain::QCTestParms tests{{{total, window}}, {{total, window}}, {{total}}, {{total, window}}};
    QC::QCProjectValues project;
    project.RxInc = 1;
    project.KilledCodes = {"K1"};
    std::vector<Domain::SPS::TLineData> survey;
    survey.reserve(static_cast<std::size_t>(lines));
    for (int l = 0; l < lines; ++l) survey.push_back(MakeLine(1000 + l));
    std::vector<Domain::SPS::TLineData*> chosen;
    for (Domain::SPS::TLineData& line : survey) chosen.push_back(&line);
    QC::IQCRunHost host;
    double storeSeconds = 0.0;
    double totalSeconds = 0.0;
    for (auto _ : state) {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmor-bench-qc";
        std::filesystem::remove_all(folder);
        QC::QCRunSettings settings;
        settings.Items = items;
        settings.Tests = tests;
        settings.Project = project;
        settings.ReportFolder = (folder / "Reports").string();
        settings.FailCodeFolder = (folder / "FailCodes").string();
        settings.ProjectFolder = folder.string();
        const auto start = std::chrono::steady_clock::now();
        const QC::QCRunOutcome outcome = QC::RunQCLines(chosen, settings, host);
        totalSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        storeSeconds += outcome.StoringSeconds;
        if (!outcome.Succeeded) state.SkipWithError("the run failed");
        std::filesystem::remove_all(folder);
    }
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()) / totalSeconds);
    state.counters["store_share"] = storeSeconds / totalSeconds;
}
BENCHMARK(BM_QCRun)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
