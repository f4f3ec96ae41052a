// Storing QC results: lines of 1,000 points with 8 results of 3 series each (values and one test per
// series), written the way a QC run writes them, into a new QC database and again over the stored
// lines; beside SQLite's own bulk insert of (id, integer, real) rows into one plain table with the same
// settings. VELMOR_BENCH_LINES sets the number of lines: 250 by default, so that a default run stays
// under a minute; 1000 for a whole survey. Shown: time per 1000 lines (= milliseconds per line) and
// rows per second.
#include "db/QCDBManager.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int PointsPerLine = 1000;
constexpr int ResultsPerLine = 8;
constexpr int SeriesPerResult = 3;

int LineCount() {
    const char* lines = std::getenv("VELMOR_BENCH_LINES");
    const int n = lines ? std::atoi(lines) : 0;
    return n > 0 ? n : 250;
}

class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmor-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

qc_line_struct MakeLine(int n) {
    qc_line_struct line;
    line.name = "L" + std::to_string(1000 + n);
    line.file_name = "survey.sps";
    line.type = 'S';
    line.number = 1000 + n;
    for (int i = 0; i < PointsPerLine; ++i) {
        sps_qc_point_struct p;
        p.idx = i;
        p.point_num = 1000 + i;
        p.point_index = 1;
        p.code = "V1";
        p.distance = 25.0 * i;
        p.E = 500000 + 25.0 * i;
        p.N = 6500000 + n * 50.0;
        line.points.push_back(p);
    }
    return line;
}

std::vector<qc_results_struct> MakeResults() {
    std::vector<qc_results_struct> results;
    for (int r = 0; r < ResultsPerLine; ++r) {
        qc_results_struct result;
        result.qc_type = r % 3;
        result.idx = r;
        result.code = "V1";
        result.item_name = "Item " + std::to_string(r);
        for (int i = 0; i < PointsPerLine; ++i)
            result.point_indexes.push_back(i);
        for (int s = 0; s < SeriesPerResult; ++s) {
            qc_series_struct series;
            series.type = s;
            series.name = "Series " + std::to_string(s);
            for (int i = 0; i < PointsPerLine; ++i)
                series.values.push_back(0.01 * ((i * 37 + s) % 200) - 1.0);
            ComputeSeriesStats(series);
            series.specs = {{-1.0, 1.0, 0}};
            result.series.push_back(series);
            qc_test_results_struct tests;
            tests.tests.resize(1);
            tests.tests[0].name = "Spec";
            result.test_results.push_back(tests);
        }
        results.push_back(result);
    }
    return results;
}

constexpr double RowsPerLine =
    1 + PointsPerLine + ResultsPerLine * (1 + PointsPerLine + SeriesPerResult * (1 + PointsPerLine + 1));

void Report(benchmark::State& state, int lines, double rows) {
    // Seconds per thousand lines read as milliseconds per line.
    state.counters["per1000lines"] = benchmark::Counter(static_cast<double>(lines) / 1000.0,
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    state.counters["rows/s"] = benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
}

void StoreAll(const std::string& project, int lines, benchmark::State& state) {
    const std::vector<qc_results_struct> results = MakeResults();
    DB::QCDBManager manager(project);
    if (!manager.OpenDatabase()) {
        state.SkipWithError(manager.GetErrorText().c_str());
        return;
    }
    for (int n = 0; n < lines; ++n) {
        qc_line_struct line = MakeLine(n);
        std::vector<qc_results_struct> copy = results;
        if (!manager.WriteLineResults(line, copy)) {
            state.SkipWithError(manager.GetErrorText().c_str());
            break;
        }
    }
    manager.CloseDatabase();
}

void BM_StoreLinesNewDatabase(benchmark::State& state) {
    const int lines = LineCount();
    Folder folder;
    int run = 0;
    for (auto _ : state)
        StoreAll((folder.Path() / std::to_string(run++)).string(), lines, state);
    Report(state, lines, lines * RowsPerLine);
}

void BM_RewriteStoredLines(benchmark::State& state) {
    const int lines = LineCount();
    Folder folder;
    StoreAll(folder.Path().string(), lines, state);
    for (auto _ : state)
        StoreAll(folder.Path().string(), lines, state);
    Report(state, lines, lines * RowsPerLine);
}

// The same number of rows with one prepared statement in one transaction, as fast as SQLite goes.
void BM_SQLitePlainBulkInsert(benchmark::State& state) {
    const int lines = LineCount();
    const std::int64_t rows = static_cast<std::int64_t>(lines * RowsPerLine);
    Folder folder;
    int run = 0;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        const std::string path = (folder.Path() / (std::to_string(run++) + ".db")).string();
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            std::abort();
        sqlite3_exec(db,
                     "pragma synchronous = off; pragma journal_mode = delete; pragma cache_size = 10000;"
                     "pragma temp_store = memory; create table plain(id integer primary key, a integer, b real);",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "insert into plain values (NULL, ?, ?);", -1, &insert, nullptr);
        sqlite3_exec(db, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr);
        for (std::int64_t i = 0; i < rows; ++i) {
            sqlite3_bind_int(insert, 1, static_cast<int>(i / 1000));
            sqlite3_bind_double(insert, 2, 0.01 * static_cast<double>(i % 200));
            if (sqlite3_step(insert) != SQLITE_DONE)
                std::abort();
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "END TRANSACTION;", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    Report(state, lines, static_cast<double>(rows));
}

}  // namespace

BENCHMARK(BM_StoreLinesNewDatabase)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_RewriteStoredLines)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SQLitePlainBulkInsert)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
