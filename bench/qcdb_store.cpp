// Storing QC results the way a QC run stores them: each line with its points and 8 results of 3
// series each (a value per point and one test per series), first into a new QC database, then twice
// more over the same lines with the same results, as Process All does over an existing database; and
// the same with every value changed in the second run.
// Two shapes of the same points: a few long lines and many short ones. VELMOR_BENCH_POINTS sets the
// points of the survey (100,000 by default, 33 stored rows each; 1,000,000 for a large survey).
// Shown for each run: processor seconds (the machine is shared), the second and third runs against
// the first, the file's pages after each run and their growth over the first run, and whether every
// run left the same rows. Beside it, SQLite's own bulk insert of as many (id, integer, real) rows into
// one plain table.
#include "db/QCDBManager.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int ResultsPerLine = 8;
constexpr int SeriesPerResult = 3;

int SurveyPoints() {
    const char* points = std::getenv("VELMOR_BENCH_POINTS");
    const int n = points ? std::atoi(points) : 0;
    return n > 0 ? n : 100000;
}

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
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

qc_line_struct MakeLine(int n, int points) {
    qc_line_struct line;
    line.name = "L" + std::to_string(1000 + n);
    line.file_name = "survey.sps";
    line.type = 'S';
    line.number = 1000 + n;
    for (int i = 0; i < points; ++i) {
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

// shift moves every value: a run over changed results.
std::vector<qc_results_struct> MakeResults(int n, int points, int shift) {
    std::vector<qc_results_struct> results;
    for (int r = 0; r < ResultsPerLine; ++r) {
        qc_results_struct result;
        result.qc_type = r % 3;
        result.idx = r;
        result.code = "V1";
        result.item_name = "Item " + std::to_string(r);
        for (int i = 0; i < points; ++i)
            result.point_indexes.push_back(i);
        for (int s = 0; s < SeriesPerResult; ++s) {
            qc_series_struct series;
            series.type = s;
            series.name = "Series " + std::to_string(s);
            for (int i = 0; i < points; ++i)
                series.values.push_back(0.01 * ((i * 37 + s + n + shift) % 200) - 1.0);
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

constexpr double RowsPerPoint = 1 + ResultsPerLine * (1 + SeriesPerResult);
constexpr double RowsPerLine = 1 + ResultsPerLine * (1 + SeriesPerResult * 2);

struct Run {
    double cpu = 0;
    double wall = 0;
    std::int64_t pages = 0;
    std::int64_t freePages = 0;
    std::string rows;
};

std::int64_t Pragma(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::int64_t value = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// What the rows hold, without their ids: counts and sums of every table a run writes.
std::string RowsSummary(sqlite3* db) {
    const char* sql =
        "select (select count(*) || ' ' || total(number) || ' ' || total(fsp) from qc_line) || '|' ||"
        " (select count(*) || ' ' || total(idx) || ' ' || total(E) || ' ' || total(N) from qc_point) || '|' ||"
        " (select count(*) || ' ' || total(idx) || ' ' || total(qc_type) from qc_result) || '|' ||"
        " (select count(*) || ' ' || total(point_idx) from qc_point_idx) || '|' ||"
        " (select count(*) || ' ' || total(mean) || ' ' || total(sd) from qc_series) || '|' ||"
        " (select count(*) || ' ' || total(value) from qc_value) || '|' ||"
        " (select count(*) || ' ' || total(num_failures) from qc_test)";
    sqlite3_stmt* statement = nullptr;
    std::string text;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return text;
}

Run StoreAll(const std::string& project, int lines, int points, int shift, benchmark::State& state) {
    Run run;
    std::vector<std::vector<qc_results_struct>> results;
    for (int n = 0; n < lines; ++n)
        results.push_back(MakeResults(n, points, shift));
    const double cpu = ProcessSeconds();
    const auto wall = std::chrono::steady_clock::now();
    {
        DB::QCDBManager manager(project);
        if (!manager.OpenDatabase()) {
            state.SkipWithError(manager.GetErrorText().c_str());
            return run;
        }
        for (int n = 0; n < lines; ++n) {
            qc_line_struct line = MakeLine(n, points);
            if (!manager.WriteLineResults(line, results[static_cast<std::size_t>(n)])) {
                state.SkipWithError(manager.GetErrorText().c_str());
                break;
            }
        }
        manager.CloseDatabase();
    }
    run.cpu = ProcessSeconds() - cpu;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((project + "/Database/QC.DB").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        run.pages = Pragma(db, "pragma page_count");
        run.freePages = Pragma(db, "pragma freelist_count");
        run.rows = RowsSummary(db);
    }
    sqlite3_close(db);
    // VELMOR_BENCH_KEEP=<folder> keeps a copy of the database after each run there, to be looked at.
    if (const char* keep = std::getenv("VELMOR_BENCH_KEEP"); keep && *keep) {
        static int copies = 0;
        std::filesystem::create_directories(keep);
        std::filesystem::copy_file(project + "/Database/QC.DB",
                                   std::filesystem::path(keep) / ("run" + std::to_string(++copies) + ".db"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return run;
}

// The arguments: points per line, and 1 for runs whose values all differ from the run before (the
// same rows otherwise).
void BM_StoreAgain(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const int lines = std::max(1, SurveyPoints() / points);
    const int shift = static_cast<int>(state.range(1));
    Run first, second, third;
    for (auto _ : state) {
        Folder folder;
        first = StoreAll(folder.Path().string(), lines, points, 0, state);
        second = StoreAll(folder.Path().string(), lines, points, shift, state);
        third = StoreAll(folder.Path().string(), lines, points, 0, state);
    }
    state.counters["lines"] = lines;
    state.counters["rows"] = lines * (RowsPerLine + points * RowsPerPoint);
    state.counters["first_cpu_s"] = first.cpu;
    state.counters["second_cpu_s"] = second.cpu;
    state.counters["third_cpu_s"] = third.cpu;
    state.counters["second_ratio"] = second.cpu / first.cpu;
    state.counters["third_ratio"] = third.cpu / first.cpu;
    state.counters["second_wall_ratio"] = second.wall / first.wall;
    state.counters["pages_first"] = static_cast<double>(first.pages);
    state.counters["pages_second"] = static_cast<double>(second.pages);
    state.counters["pages_third"] = static_cast<double>(third.pages);
    state.counters["pages_ratio"] = static_cast<double>(third.pages) / static_cast<double>(first.pages);
    state.counters["free_pages"] = static_cast<double>(third.freePages);
    // The third run stores what the first stored.
    state.counters["same_rows"] =
        !first.rows.empty() && first.rows == third.rows && (shift != 0 || first.rows == second.rows);
}

// As many rows with one prepared statement in one transaction, as fast as SQLite goes.
void BM_SQLitePlainBulkInsert(benchmark::State& state) {
    const std::int64_t rows = static_cast<std::int64_t>(SurveyPoints() * RowsPerPoint);
    Folder folder;
    int run = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = ProcessSeconds();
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
        cpu += ProcessSeconds() - start;
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
}

}  // namespace

// A few long lines and many short ones, the same points.
BENCHMARK(BM_StoreAgain)
    ->Args({10000, 0})
    ->Args({100, 0})
    ->Args({10000, 1})
    ->Args({100, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_SQLitePlainBulkInsert)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
