// Opening a generated survey as a project, through the program's own start with the project named
// on its command line (bench_open_child), each open a fresh process on the offscreen platform with
// settings of its own. The survey is bench/ReadingSurvey.h's: VELMOR_BENCH_SCALE=5 gives 1.56 GB in
// 7,000 source and receiver lines, VELMOR_BENCH_LAYOUT=long the same bytes in 70; VELMOR_BENCH_DIR
// keeps it between runs. With VELMOR_BENCH_QC=1 the project's QC database first holds a comparison
// result of three series for every point of every source and receiver line, as a QC run stores it,
// so that the open puts a stored value back on every point; without, the database is empty, as
// before a first QC run. With VELMOR_BENCH_CURRENTS=1 it holds an ocean current for every shot of
// every source line, as the current tools store them, which the open puts back on the shots.
// Shown: the best open's wall and processor seconds (the machine is shared: the processor time says
// more), the median's, its peak memory, also per byte of the files, and the shots that got a stored
// current back.
#include "BenchClock.h"
#include "ReadingSurvey.h"
#include "app/StringUtils.h"
#include "app/PathUtils.h"
#include "currents/CurrentStore.h"
#include "db/QCDBManager.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path ChildPath() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path() / "bench_open_child";
}

// The project of the survey's three files, beside them, without a CRS (none to ask about).
std::string WriteProject(const ReadingSurvey::Survey& survey) {
    const fs::path project = survey.Folder() / "survey.prj";
    std::ofstream out(project, std::ios::binary);
    out << "[APPLICATION]\r\nVersion=8.70\r\n\r\n[PROJECT]\r\nNAME=Survey\r\nDIR=.\r\n\r\n[FILES]\r\n"
           "S_Folder=.\r\nR_Folder=.\r\nX_Folder=.\r\nA_Folder=.\r\n";
    for (const auto& [kind, file] :
         {std::pair{'S', &survey.sources}, std::pair{'R', &survey.receivers}, std::pair{'X', &survey.relations}})
        out << kind << "_Files_Count=1\r\n0_" << kind << "_Files_Filename=" << fs::path(file->path).filename().string()
            << "\r\n0_" << kind << "_Files_Colour=0x000000FF\r\n0_" << kind << "_Files_Visible=1\r\n";
    out << "A_Files_Count=0\r\nGraphics_Files_Count=0\r\n";
    return project.string();
}

// A comparison result on every point of every line of the file, stored as a QC run stores it.
bool StoreComparisons(const std::string& projectFolder, const ReadingSurvey::SurveyFile& file, char type) {
    Domain::SPS::TFileData read;
    Domain::SPS::SPSFileData_parms_struct parms;
    parms.fileName = file.path;
    parms.recordType = type;
    parms.openMode = 1;
    if (!read.Open(parms, {}, nullptr)) return false;
    DB::QCDBManager manager(projectFolder);
    if (!manager.OpenDatabase()) return false;
    for (const Domain::SPS::TLineData& line : read.lines) {
        qc_line_struct stored;
        stored.name = Domain::SPS::QCLineName(line);
        stored.file_name = Utils::ExtractFileName(line.filePath);
        stored.type = type;
        qc_results_struct result;
        result.qc_type = 1;
        result.idx = 0;
        result.series.resize(3);
        for (std::size_t i = 0; i < line.points.size(); ++i) {
            sps_qc_point_struct point;
            point.idx = static_cast<std::int32_t>(i);
            point.point_num = line.points[i].pointNumber;
            point.point_index = line.points[i].pointIndex;
            point.E = line.points[i].easting;
            point.N = line.points[i].northing;
            stored.points.push_back(point);
            result.point_indexes.push_back(point.idx);
            for (std::size_t s = 0; s < 3; ++s) result.series[s].values.push_back(0.1 * static_cast<double>(s + i % 7));
        }
        std::vector<qc_results_struct> results{result};
        if (!manager.WriteLineResults(stored, results)) return false;
    }
    manager.CloseDatabase();
    return true;
}

// A current on every shot of every line of the source file, stored as the current tools store them.
bool StoreCurrents(const std::string& projectFolder, const ReadingSurvey::SurveyFile& file) {
    Domain::SPS::TFileData read;
    Domain::SPS::SPSFileData_parms_struct parms;
    parms.fileName = file.path;
    parms.recordType = 'S';
    parms.openMode = 1;
    if (!read.Open(parms, {}, nullptr)) return false;
    for (Domain::SPS::TLineData& line : read.lines) {
        line.currentStatus = 2;
        for (std::size_t i = 0; i < line.points.size(); ++i) {
            Domain::current_data_point_struct& current = line.points[i].EditCurrent();
            current.has_data = true;
            current.vsl_spd = 2.0;
            current.a_spd = 0.5 + 0.001 * static_cast<double>(i % 100);
            current.a_dir = 1.5;
        }
    }
    return Domain::CurrentStore(projectFolder).WriteCurrentLinesData(read);
}

struct Open {
    double wall = -1;
    double cpu = -1;
    double peakMB = -1;
    long long currents = -1;
};

Open OpenOnce(const std::string& project, const fs::path& home) {
    const std::string command = "env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME='" + (home / "config").string() +
                                "' XDG_DATA_HOME='" + (home / "data").string() + "' '" + ChildPath().string() + "' " +
                                std::to_string(MonotonicNs()) + " '" + project + "'";
    Open open;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return open;
    long long ns = -1, peak = -1, currents = -1;
    double cpu = -1;
    if (std::fscanf(pipe, "%lld %lf %lld %lld", &ns, &cpu, &peak, &currents) == 4)
        open = {static_cast<double>(ns) * 1e-9, cpu, static_cast<double>(peak) / 1e6, currents};
    ::pclose(pipe);
    return open;
}

void BM_OpenProject(benchmark::State& state) {
    const ReadingSurvey::Survey& survey = ReadingSurvey::Survey::Get();
    const std::string project = WriteProject(survey);
    const std::string folder = survey.Folder().string();
    std::error_code error;
    fs::remove_all(survey.Folder() / "Database", error);
    const char* qc = std::getenv("VELMOR_BENCH_QC");
    if (qc && *qc == '1' &&
        !(StoreComparisons(folder, survey.sources, 'S') && StoreComparisons(folder, survey.receivers, 'R'))) {
        state.SkipWithError("the comparison results were not stored");
        return;
    }
    const char* currents = std::getenv("VELMOR_BENCH_CURRENTS");
    if (currents && *currents == '1' && !StoreCurrents(folder, survey.sources)) {
        state.SkipWithError("the currents were not stored");
        return;
    }
    char pattern[] = "/tmp/velmor-open-XXXXXX";
    const fs::path home = ::mkdtemp(pattern);
    // The first open makes the settings and the working databases; it is not counted.
    OpenOnce(project, home);
    std::vector<Open> opens;
    for (auto _ : state) {
        const Open open = OpenOnce(project, home);
        if (open.wall < 0) {
            state.SkipWithError("an open did not finish");
            break;
        }
        opens.push_back(open);
        state.SetIterationTime(open.wall);
    }
    fs::remove_all(home, error);
    if (opens.empty()) return;
    std::sort(opens.begin(), opens.end(), [](const Open& a, const Open& b) { return a.cpu < b.cpu; });
    const Open& median = opens[opens.size() / 2];
    // Short lines hold 1,000 points, long ones a hundred times more.
    const char* layout = std::getenv("VELMOR_BENCH_LAYOUT");
    std::int64_t lines = 0;
    for (const auto* file : {&survey.sources, &survey.receivers}) lines += file->records / 1000;
    state.counters["survey_MB"] = static_cast<double>(survey.Bytes()) / 1e6;
    state.counters["point_lines"] = static_cast<double>(layout && std::string(layout) == "long" ? lines / 100 : lines);
    state.counters["best_cpu_s"] = opens.front().cpu;
    state.counters["median_cpu_s"] = median.cpu;
    state.counters["median_wall_s"] = median.wall;
    state.counters["peak_MB"] = median.peakMB;
    state.counters["peak_per_survey_byte"] = median.peakMB * 1e6 / static_cast<double>(survey.Bytes());
    state.counters["shots_with_currents"] = static_cast<double>(median.currents);
}

}  // namespace

BENCHMARK(BM_OpenProject)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
