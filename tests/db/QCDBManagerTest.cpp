#include "db/QCDB.h"
#include "db/QCDBFilters.h"
#include "db/QCDBManager.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using DB::QCDBManager;

// Names as field files and users write them: quotes of both kinds, SQL punctuation, non-ASCII.
const std::string QuotedName = "O'Neil \"2\"; --";
const std::string NonAsciiFile = "Øresund_Δ'測線.sps";

sps_qc_point_struct Point(std::int32_t idx, double number, std::int32_t index = 1) {
    sps_qc_point_struct p;
    p.idx = idx;
    p.point_num = number;
    p.point_index = index;
    p.code = idx % 2 ? "V1" : "V2";
    p.distance = 12.5 * idx;
    p.E = 500000.0 + 12.5 * idx;
    p.N = 6500000.0 - 0.5 * idx;
    return p;
}

qc_line_struct Line(const std::string& name, const std::string& file, char type, int points) {
    qc_line_struct line;
    line.name = name;
    line.file_name = file;
    line.type = type;
    line.number = 1001;
    line.seq = 7;
    line.fsp = 100;
    line.lsp = 100 + points - 1;
    for (int i = 0; i < points; ++i)
        line.points.push_back(Point(i, 100.0 + i));
    return line;
}

// A result over the points listed, with one series per type; series s holds base + 10 s + j at
// value position j, and one test per series.
qc_results_struct Result(std::int32_t qcType, std::int32_t idx, const std::string& code,
                         const std::vector<std::int32_t>& pointIndexes, int seriesCount, double base) {
    qc_results_struct r;
    r.qc_type = qcType;
    r.idx = idx;
    r.code = code;
    r.point_index = "1";
    r.item_name = "Item " + std::to_string(idx) + " " + QuotedName;
    r.compare_name = NonAsciiFile;
    r.separate_codes = qcType == 0;
    r.point_indexes = pointIndexes;
    for (int s = 0; s < seriesCount; ++s) {
        qc_series_struct series;
        series.type = s;
        series.name = "Series " + std::to_string(s);
        series.unit_name = "m";
        series.result_idx = idx;
        for (std::size_t j = 0; j < pointIndexes.size(); ++j)
            series.values.push_back(j == 1 ? NO_VALUE : base + 10 * s + static_cast<double>(j));
        ComputeSeriesStats(series);
        series.specs = {{-1.5, 1.5, 1}};
        r.series.push_back(series);
        qc_test_results_struct tests;
        qc_test_result_struct test;
        test.name = "Spec 'A' " + std::to_string(s);
        test.type = 3;
        test.min = -1.5;
        test.max = 1.5;
        test.num_failures = s;
        test.result = s % 2;
        tests.tests.push_back(test);
        r.test_results.push_back(tests);
    }
    return r;
}

// Everything a reader relies on, as text, so a mismatch shows where it is.
std::string Describe(const std::vector<qc_results_struct>& results) {
    std::ostringstream out;
    for (const auto& r : results) {
        out << "result " << r.qc_type << "/" << r.idx << " [" << r.code << "|" << r.point_index << "|"
            << r.separate_codes << "] " << r.item_name << " vs " << r.compare_name << " on " << r.line_name << "\n  at";
        for (auto p : r.point_indexes)
            out << " " << p;
        out << "\n";
        for (std::size_t s = 0; s < r.series.size(); ++s) {
            const auto& series = r.series[s];
            out << "  series " << series.type << " " << series.name << " (" << series.unit_name << ") "
                << series.stats.Mean << "/" << series.stats.Min << "/" << series.stats.Max << "/"
                << series.stats.StdDev << " specs";
            for (const auto& spec : series.specs)
                out << " " << spec.Min << "/" << spec.Max << "/" << spec.Tag;
            out << " :";
            for (double v : series.values)
                out << " " << v;
            out << "\n";
            if (s < r.test_results.size())
                for (const auto& t : r.test_results[s].tests)
                    out << "    test " << t.name << " " << t.type << " " << t.min << " " << t.max << " "
                        << t.num_failures << " " << t.result << "\n";
        }
    }
    return out.str();
}

// The stored rows of every QC table, so "nothing changed" can be tested as a whole.
std::string Dump(const std::string& path) {
    DB::QCDB db(path, DB::SQLite::ReadOnly);
    std::ostringstream out;
    for (const char* table : {"qc_line", "qc_point", "qc_result", "qc_point_idx", "qc_series", "qc_value", "qc_test"}) {
        out << table << ":";
        const auto columns =
            db.Connection()->ExecuteScalar(std::string("select count(*) from pragma_table_info('") + table + "')");
        auto result = db.Connection()->Query(std::string("select * from ") + table + " order by rowid");
        if (result)
            do {
                for (int c = 0; c < columns; ++c)
                    out << " " << result->ColumnText(c);
                out << ";";
            } while (result->Next());
        out << "\n";
    }
    return out.str();
}

std::int32_t Count(const std::string& path, const std::string& table) {
    DB::QCDB db(path, DB::SQLite::ReadOnly);
    return db.Connection()->ExecuteScalar("select count(*) from " + table);
}

class QCManager : public ::testing::Test {
protected:
    std::string Project() const { return dir.Path().string(); }
    std::string DBPath() const { return dir.File("Database/QC.DB"); }

    // Writes one line with its results through a fresh manager, as one QC run does.
    bool Store(qc_line_struct line, std::vector<qc_results_struct> results) {
        QCDBManager manager(Project());
        EXPECT_TRUE(manager.OpenDatabase()) << manager.GetErrorText();
        const bool ok = manager.WriteLineResults(line, results);
        manager.CloseDatabase();
        return ok;
    }

    std::vector<qc_results_struct> Read(const std::string& name, const std::string& file, bool values = true,
                                        bool tests = true) {
        QCDBManager manager(Project());
        qc_line_struct line;
        line.name = name;
        line.file_name = file;
        std::vector<qc_results_struct> results;
        manager.ReadLineResults(line, results, values, tests);
        return results;
    }

    TestSupport::TempDir dir;
};

// --- Storing and reading ---------------------------------------------------------------------------

TEST_F(QCManager, ALineWithTwoResultsOfThreeSeriesReadsBackAsStored) {
    qc_line_struct line = Line(QuotedName, NonAsciiFile, 'S', 6);
    std::vector<qc_results_struct> results = {Result(0, 0, "V1", {0, 1, 2, 3, 4, 5}, 3, 1.0),
                                              Result(1, 1, "V'2", {0, 2, 5}, 3, 100.0)};
    {
        QCDBManager manager(Project());
        EXPECT_TRUE(manager.IsNewDatabase());
        ASSERT_TRUE(manager.OpenDatabase());
        ASSERT_TRUE(manager.WriteLineResults(line, results)) << manager.GetErrorText();
        manager.CloseDatabase();
        EXPECT_FALSE(manager.HasErrors());
    }
    // The caller's records carry their row ids and links.
    EXPECT_GT(line.id, 0);
    EXPECT_EQ(line.points[3].line_id, line.id);
    EXPECT_GT(results[1].series[2].id, results[1].series[0].id);
    EXPECT_EQ(results[1].test_results[2].tests[0].series_id, results[1].series[2].id);
    EXPECT_GT(results[1].test_results[2].tests[0].id, 0);

    QCDBManager manager(Project());
    EXPECT_FALSE(manager.IsNewDatabase());
    qc_line_struct read;
    read.name = QuotedName;
    read.file_name = NonAsciiFile;
    std::vector<qc_results_struct> back;
    ASSERT_TRUE(manager.ReadLineResults(read, back, true, true)) << manager.GetErrorText();
    EXPECT_EQ(read, line);
    for (auto& r : results)
        r.line_name = QuotedName;
    EXPECT_EQ(Describe(back), Describe(results));

    // Without the flags the values and tests stay out.
    std::vector<qc_results_struct> bare;
    ASSERT_TRUE(manager.ReadLineResults(read, bare, false, false));
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_TRUE(bare[0].series[1].values.empty());
    EXPECT_TRUE(bare[0].test_results.empty());
    EXPECT_EQ(bare[1].point_indexes, (std::vector<std::int32_t>{0, 2, 5}));
}

TEST_F(QCManager, RewritingALineReplacesItsRowsAndNeverDuplicates) {
    // One manager on a new file writing twice, and a second manager later: either way one copy.
    const qc_line_struct line = Line("L1", "a.sps", 'S', 4);
    QCDBManager manager(Project());
    ASSERT_TRUE(manager.IsNewDatabase());
    ASSERT_TRUE(manager.OpenDatabase());
    for (double base : {1.0, 2.0}) {
        qc_line_struct copy = line;
        std::vector<qc_results_struct> results = {Result(0, 0, "V1", {0, 1, 2, 3}, 3, base),
                                                  Result(1, 1, "V2", {1, 3}, 3, base)};
        ASSERT_TRUE(manager.WriteLineResults(copy, results)) << manager.GetErrorText();
    }
    manager.CloseDatabase();

    qc_line_struct changed = line;
    changed.points.pop_back();
    changed.qc_status = 3;
    std::vector<qc_results_struct> last = {Result(0, 0, "V1", {0, 1, 2}, 3, 7.0), Result(1, 1, "V2", {1}, 3, 7.0)};
    ASSERT_TRUE(Store(changed, last));

    EXPECT_EQ(Count(DBPath(), "qc_line"), 1);
    EXPECT_EQ(Count(DBPath(), "qc_point"), 3);
    EXPECT_EQ(Count(DBPath(), "qc_result"), 2);
    EXPECT_EQ(Count(DBPath(), "qc_series"), 6);
    EXPECT_EQ(Count(DBPath(), "qc_value"), 3 * 3 + 1 * 3);
    EXPECT_EQ(Count(DBPath(), "qc_test"), 6);
    for (auto& r : last)
        r.line_name = "L1";
    EXPECT_EQ(Describe(Read("L1", "a.sps")), Describe(last));

    // Another item, and the same name in another file, are stored beside it.
    ASSERT_TRUE(Store(changed, {Result(2, 5, "V1-V2", {0}, 1, 0.0)}));
    ASSERT_TRUE(Store(Line("L1", "b.sps", 'S', 2), {Result(0, 0, "V1", {0, 1}, 1, 0.0)}));
    EXPECT_EQ(Count(DBPath(), "qc_line"), 2);
    EXPECT_EQ(Read("L1", "a.sps").size(), 3u);
    EXPECT_EQ(Read("L1", "b.sps").size(), 1u);
}

TEST_F(QCManager, EmptyPartsOfALineAreStoredAsSuccess) {
    qc_results_struct noSeries = Result(3, 2, "", {0, 1}, 0, 0.0);
    qc_results_struct shortTests = Result(0, 3, "V1", {}, 3, 0.0);
    shortTests.test_results.resize(1);
    ASSERT_TRUE(Store(Line("Empty", "e.sps", 'R', 0), {noSeries, shortTests}));
    EXPECT_EQ(Count(DBPath(), "qc_point"), 0);
    EXPECT_EQ(Count(DBPath(), "qc_point_idx"), 2);
    EXPECT_EQ(Count(DBPath(), "qc_series"), 3);
    EXPECT_EQ(Count(DBPath(), "qc_value"), 0);
    EXPECT_EQ(Count(DBPath(), "qc_test"), 1);

    QCDBManager manager(Project());
    qc_line_struct line;
    line.name = "Empty";
    line.file_name = "e.sps";
    EXPECT_TRUE(manager.ReadLinePoints(line, false));
    EXPECT_EQ(line.type, 'R');
    // With points asked for, a line without stored points is not read further.
    std::vector<qc_results_struct> results;
    EXPECT_FALSE(manager.ReadLineResults(line, results, true, true));
    EXPECT_EQ(manager.GetErrorText(), "Unable to read points for line Empty\n");
    EXPECT_TRUE(results.empty());
}

// Each trigger makes one step of a line write fail, with earlier steps of the same write done.
struct Injection {
    const char* step;
    const char* trigger;
    std::string message;
};

TEST_F(QCManager, AFailureAnywhereInALineWriteLeavesTheStoredLineAsItWas) {
    // Each message says what failed and gives SQLite's reason.
    const std::string item0 = "Item 0 " + QuotedName;
    const std::string item1 = "Item 1 " + QuotedName;
    const std::vector<Injection> injections = {
        {"line update", "before update on qc_line", "Unable to update line L1: injected"},
        {"point delete", "before delete on qc_point", "Unable to delete existing points for line L1: injected"},
        {"point insert", "before insert on qc_point when new.idx = 2", "Unable to update points for line L1: injected"},
        {"result delete", "before delete on qc_result", "Unable to delete existing results for line L1: injected"},
        {"result insert", "before insert on qc_result when new.idx = 1",
         "Unable to create result " + item1 + " for line L1: injected"},
        {"point indexes", "before insert on qc_point_idx when new.point_idx = 3",
         "Unable to store the points of result " + item0 + " for line L1: injected"},
        {"series", "before insert on qc_series when new.type = 2",
         "Unable to update series for result " + item0 + " series 2: injected"},
        {"values", "before insert on qc_value when new.value = 113",
         "Unable to update values for result " + item0 + " series 1: injected"},
        {"tests", "before insert on qc_test when new.num_failures = 2",
         "Unable to update test results for result " + item0 + " series 2: injected"},
    };
    ASSERT_TRUE(Store(Line("L1", "a.sps", 'S', 4),
                      {Result(0, 0, "V1", {0, 1, 2, 3}, 3, 1.0), Result(1, 1, "V2", {0, 3}, 3, 50.0)}));
    const std::string before = Dump(DBPath());

    for (const auto& injection : injections) {
        SCOPED_TRACE(injection.step);
        QCDBManager manager(Project());
        ASSERT_TRUE(manager.OpenDatabase());
        auto& connection = *manager.Database()->Connection();
        connection.Execute(std::string("create temp trigger injected ") + injection.trigger +
                           " begin select raise(abort, 'injected'); end;");
        qc_line_struct line = Line("L1", "a.sps", 'S', 5);
        std::vector<qc_results_struct> results = {Result(0, 0, "V1", {0, 1, 2, 3, 4}, 3, 101.0),
                                                  Result(1, 1, "V2", {0, 3, 4}, 3, 111.0)};
        EXPECT_FALSE(manager.WriteLineResults(line, results));
        EXPECT_NE(manager.GetErrorText().find(injection.message), std::string::npos) << manager.GetErrorText();
        EXPECT_EQ(connection.TransactionDepth(), 0);

        // The next line of the run is written normally on the same connection.
        connection.Execute("drop trigger injected");
        qc_line_struct other = Line("L2", "a.sps", 'S', 1);
        std::vector<qc_results_struct> none;
        EXPECT_TRUE(manager.WriteLineResults(other, none)) << manager.GetErrorText();
        manager.CloseDatabase();
        // Only the new line L2 (with id 2) shows up beside the old state.
        {
            DB::QCDB db(DBPath(), DB::SQLite::ReadWrite);
            db.lineDao->Delete(DB::SQLiteFilter("where name = 'L2'"));
        }
        EXPECT_EQ(Dump(DBPath()), before);
    }
}

TEST_F(QCManager, AFailedLineWriteNamesWhatFailedAndWhy) {
    ASSERT_TRUE(Store(Line("L0", "a.sps", 'S', 4), {Result(0, 0, "V1", {0, 1, 2, 3}, 1, 1.0)}));
    {
        // A point listed twice in a result is no line stored twice.
        QCDBManager manager(Project());
        ASSERT_TRUE(manager.OpenDatabase());
        qc_line_struct line = Line("L0", "a.sps", 'S', 4);
        std::vector<qc_results_struct> results = {Result(0, 0, "V1", {0, 2, 2, 3}, 1, 1.0)};
        EXPECT_FALSE(manager.WriteLineResults(line, results));
        const std::string text = manager.GetErrorText();
        EXPECT_EQ(text.find("duplicate line name"), std::string::npos) << text;
        EXPECT_NE(text.find("Unable to store the points of result Item 0 " + QuotedName + " for line L0: UNIQUE "
                            "constraint failed"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("(point 2 of the line is listed twice)"), std::string::npos) << text;
    }
    {
        // A file that may not grow stands for a full disk.
        QCDBManager manager(Project());
        ASSERT_TRUE(manager.OpenDatabase());
        auto& connection = *manager.Database()->Connection();
        const std::int32_t pages = connection.ExecuteScalar("pragma page_count");
        connection.ExecuteScalar("pragma max_page_count = " + std::to_string(pages));
        qc_line_struct line = Line("L9", "a.sps", 'S', 2000);
        std::vector<qc_results_struct> results = {Result(0, 0, "V1", {0, 1}, 1, 1.0)};
        EXPECT_FALSE(manager.WriteLineResults(line, results));
        EXPECT_NE(manager.GetErrorText().find("for line L9: database or disk is full"), std::string::npos)
            << manager.GetErrorText();
    }
}

TEST_F(QCManager, WritesNeedAnOpenDatabaseAndOpenOnlyOnce) {
    QCDBManager manager(Project());
    qc_line_struct line = Line("L1", "a.sps", 'S', 1);
    std::vector<qc_results_struct> results;
    EXPECT_FALSE(manager.WriteLineResults(line, results));
    EXPECT_EQ(manager.GetErrorText(), "Unable to update database for line L1: the database is not open\n");
    EXPECT_TRUE(manager.OpenDatabase());
    DB::QCDB* first = manager.Database();
    EXPECT_FALSE(manager.OpenDatabase());
    EXPECT_EQ(manager.Database(), first);
    manager.CloseDatabase();
    manager.CloseDatabase();
    EXPECT_EQ(manager.Database(), nullptr);
}

TEST_F(QCManager, WriteLinePointsUpdatesTheStoredRecordAndKeepsItsResults) {
    ASSERT_TRUE(Store(Line(QuotedName, NonAsciiFile, 'S', 3), {Result(0, 0, "V1", {0, 1, 2}, 1, 1.0)}));
    QCDBManager manager(Project());
    qc_line_struct line = Line(QuotedName, NonAsciiFile, 'S', 3);
    line.fsp = 101;
    line.lsp = 102;
    ASSERT_TRUE(manager.WriteLinePoints(line)) << manager.GetErrorText();
    qc_line_struct read;
    read.name = QuotedName;
    read.file_name = NonAsciiFile;
    ASSERT_TRUE(manager.ReadLinePoints(read, true));
    EXPECT_EQ(read, line);
    EXPECT_EQ(Read(QuotedName, NonAsciiFile).size(), 1u);
    EXPECT_EQ(Count(DBPath(), "qc_line"), 1);
}

TEST_F(QCManager, AFailedWriteLinePointsKeepsTheStoredPoints) {
    ASSERT_TRUE(Store(Line("L1", "a.sps", 'S', 3), {}));
    const std::string before = Dump(DBPath());
    {
        DB::QCDB db(DBPath(), DB::SQLite::ReadWrite);
        db.Connection()->Execute(
            "create trigger injected before insert on qc_point when new.idx = 2 begin select raise(abort, 'x'); end;");
    }
    QCDBManager manager(Project());
    qc_line_struct line = Line("L1", "a.sps", 'S', 4);
    EXPECT_FALSE(manager.WriteLinePoints(line));
    EXPECT_EQ(manager.GetErrorText(), "Unable to update points for line L1: x\n");
    DB::QCDB db(DBPath(), DB::SQLite::ReadWrite);
    db.Connection()->Execute("drop trigger injected");
    EXPECT_EQ(Dump(DBPath()), before);
}

TEST_F(QCManager, SeriesOfTheSameTypeInOneResultAreAllKept) {
    // Empty series slots all have type -1; each keeps its values and its tests.
    qc_results_struct result = Result(0, 0, "V1", {0, 1}, 3, 1.0);
    for (auto& series : result.series)
        series.type = -1;
    ASSERT_TRUE(Store(Line("L1", "a.sps", 'S', 2), {result}));
    result.line_name = "L1";
    EXPECT_EQ(Describe(Read("L1", "a.sps")), Describe({result}));
}

TEST_F(QCManager, ReadsOfWhatIsNotStored) {
    {
        // No file at all: no message.
        QCDBManager manager(dir.File("elsewhere"));
        std::filesystem::remove(manager.Path());
        qc_line_struct line;
        line.name = "L1";
        std::vector<qc_results_struct> results;
        EXPECT_FALSE(manager.ReadLineResults(line, results, true, true));
        EXPECT_FALSE(manager.HasErrors());
    }
    ASSERT_TRUE(Store(Line("Bare", "a.sps", 'S', 2), {}));
    QCDBManager manager(Project());
    std::vector<qc_results_struct> results(1);
    qc_line_struct missing;
    missing.name = "bare";
    missing.file_name = "a.sps";
    EXPECT_FALSE(manager.ReadLineResults(missing, results, true, true));
    EXPECT_EQ(manager.GetErrorText(), "Unable to read line bare\n");
    EXPECT_EQ(results.size(), 1u);

    // A stored line without results: false, and no message.
    manager.ClearErrors();
    results.clear();
    qc_line_struct bare;
    bare.name = "Bare";
    bare.file_name = "a.sps";
    EXPECT_FALSE(manager.ReadLineResults(bare, results, true, true));
    EXPECT_FALSE(manager.HasErrors());
    EXPECT_EQ(bare.points.size(), 2u);
}

TEST_F(QCManager, AFolderThatCannotBeMadeIsReported) {
    TestSupport::WriteFileBytes(dir.Path() / "file", "x");
    QCDBManager manager(dir.File("file"));
    EXPECT_NE(manager.GetErrorText().find("Unable to create folder "), std::string::npos);
    EXPECT_FALSE(manager.OpenDatabase());
}

// --- Clean-up --------------------------------------------------------------------------------------

// An item parameter list: type, -, series, code, second code, -, -, index, -, point indexes, separate.
std::vector<std::string> Item(const char* type, const char* code, const char* code2, const char* idx,
                              const char* points, const char* separate) {
    return {type, "", "012___", code, code2, "", "", idx, "", points, separate};
}

// The identity the clean-up compares a stored result with its configured item by.
TEST(QCResultIdentity, AStoredResultIsConfiguredWhenAnItemStoresTheSameIdentity) {
    auto result = [](std::int32_t type, std::int32_t idx, const char* code, const char* points, bool separate,
                     const char* name) {
        qc_results_header_struct r;
        r.qc_type = type;
        r.idx = idx;
        r.code = code;
        r.point_index = points;
        r.separate_codes = separate;
        r.item_name = name;
        r.line_type = 'S';
        return r;
    };
    const std::vector<qc_results_header_struct> results = {
        result(0, 0, "V1", "1", true, "a0"),          result(0, 1, "V1", "1", false, "a1"),
        result(1, 2, "V'1", "1,2", false, "compare"), result(2, 3, "V1-V2", "", false, "separation"),
        result(3, 4, "KL", "", false, "killed"),      result(4, 5, "", "", false, "missed"),
    };
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> items;
        std::set<std::string> kept;
    };
    const std::vector<Case> cases = {
        {"no items name nothing", {}, {}},
        {"every item still configured; names take no part",
         {Item("0", "V1", "", "0", "1", "1"), Item("0", "V1", "", "1", "1", "0"), Item("1", "V'1", "", "2", "1,2", "0"),
          Item("2", "V1", "V2", "3", "x", "0"), Item("3", "KL", "", "4", "", "0"), Item("4", "zz", "", "5", "9", "1")},
         {"a0", "a1", "compare", "separation", "killed", "missed"}},
        {"separate codes changed: the old flag goes, any text but 0 is on",
         {Item("0", "V1", "", "0", "1", "0"), Item("0", "V1", "", "1", "1", "yes")},
         {}},
        {"changed codes, indexes and positions go",
         {Item("1", "V1", "", "2", "1,2", "0"), Item("2", "V2", "V1", "3", "", "0"), Item("3", "KL", "", "5", "", "0")},
         {}},
        {"only the missed stations item left", {Item("4", "", "", "5", "", "0")}, {"missed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<std::string> kept;
        for (const auto& r : results)
            if (QCDBManager::IsConfiguredResult(r, c.items)) kept.insert(r.item_name);
        EXPECT_EQ(kept, c.kept);
    }
}

// --- Stored comparison values ----------------------------------------------------------------------

struct TestPoint {
    double number;
    std::int32_t index;
    double E;
    double N;
    Domain::SPS::RareReals compare;
};

class FakeLine : public DB::CompareValueLine {
public:
    char RecordType() const override { return type; }
    std::string Name() const override { return name; }
    std::string FilePath() const override { return path; }
    std::size_t PointCount() const override { return points.size(); }
    double PointNumber(std::size_t i) const override { return points[i].number; }
    std::int32_t PointIndex(std::size_t i) const override { return points[i].index; }
    double Easting(std::size_t i) const override { return points[i].E; }
    double Northing(std::size_t i) const override { return points[i].N; }
    Domain::SPS::RareReals& CompareValues(std::size_t i) override { return points[i].compare; }

    char type = 'S';
    std::string name;
    std::string path;
    std::vector<TestPoint> points;
};

// A loaded line matching the stored QC points of Line(name, file, 'S', count).
FakeLine Loaded(const std::string& name, const std::string& path, int count) {
    FakeLine line;
    line.name = name;
    line.path = path;
    for (int i = 0; i < count; ++i) {
        const auto p = Point(i, 100.0 + i);
        line.points.push_back({p.point_num, p.point_index, p.E, p.N, {42.0}});
    }
    return line;
}

std::vector<std::vector<double>> CompareValues(const FakeLine& line) {
    std::vector<std::vector<double>> values;
    for (const auto& p : line.points)
        values.push_back(p.compare.vector());
    return values;
}

TEST(QCCompareMode, CodesThatAskForCompareValues) {
    const struct {
        int first, second;
        bool compare;
    } cases[] = {{12, -1, true}, {11, 0, true}, {13, 0, true}, {0, 15, true}, {-1, 14, true}, {3, 16, true},
                 {0, 0, false}, {10, 13, false}, {14, 17, false}, {14, 11, false}};
    for (const auto& c : cases)
        EXPECT_EQ(QCDBManager::IsCompareMode(c.first, c.second), c.compare) << c.first << "," << c.second;
}

TEST_F(QCManager, StoredCompareValuesGoBackToTheirPoints) {
    const std::string name = QuotedName;
    // The attribute result is no comparison and must not reach the points.
    qc_results_struct attributes = Result(0, 0, "V1", {0, 1, 2, 3, 4, 5}, 3, -5.0);
    qc_results_struct compare = Result(1, 1, "V1", {0, 2, 5, 6}, 3, 1.0);
    compare.series[2].values.resize(2);
    for (int s = 0; s < 3; ++s)
        compare.series[s].values[1] = 2 + 10 * s;
    ASSERT_TRUE(Store(Line(name, NonAsciiFile, 'S', 7), {attributes, compare}));
    // Value position j of series s holds 1 + 10 s + j; series 2 has two values only.
    const std::vector<double> none = {NO_VALUE, NO_VALUE, NO_VALUE};
    const std::vector<double> at0 = {1, 11, 21};
    const std::vector<double> at2 = {2, 12, 22};
    const std::vector<double> at5 = {3, 13, NO_VALUE};
    const std::vector<double> at6 = {4, 14, NO_VALUE};

    QCDBManager manager(Project());
    {
        SCOPED_TRACE("as stored, found by trimmed name and file name without folder");
        FakeLine line = Loaded(" " + name + "\r", "/data/sps/" + NonAsciiFile, 7);
        EXPECT_TRUE(manager.LoadLineCompareValues(line, 12, -1));
        EXPECT_EQ(CompareValues(line), (std::vector<std::vector<double>>{at0, none, at2, none, none, at5, at6}));
        manager.LoadLineCompareValues(line, 0, 15);
        EXPECT_EQ(CompareValues(line), (std::vector<std::vector<double>>{at0, none, at2, none, none, at5, at6}));
        EXPECT_FALSE(manager.LoadLineCompareValues(line, 0, 0));
        EXPECT_EQ(CompareValues(line), std::vector<std::vector<double>>(7));
    }
    {
        SCOPED_TRACE("a point inserted at the front: values follow the point numbers");
        FakeLine line = Loaded(name, NonAsciiFile, 7);
        line.points.insert(line.points.begin(), TestPoint{99.0, 1, 1.0, 1.0, {}});
        manager.LoadLineCompareValues(line, 11, 0);
        EXPECT_EQ(CompareValues(line), (std::vector<std::vector<double>>{none, at0, none, at2, none, none, at5, at6}));
    }
    {
        SCOPED_TRACE("points vanished, renumbered, re-indexed or moved are skipped");
        FakeLine line = Loaded(name, NonAsciiFile, 6);  // the stored point 6 is gone
        line.points[0].number = 100.5;
        line.points[2].index = 2;
        line.points[5].E += 0.5;
        manager.LoadLineCompareValues(line, 13, 0);
        EXPECT_EQ(CompareValues(line), std::vector<std::vector<double>>(6, none));
    }
    {
        SCOPED_TRACE("a line not stored keeps the no-value marks");
        FakeLine line = Loaded("other", NonAsciiFile, 3);
        EXPECT_FALSE(manager.LoadLineCompareValues(line, 12, 0));
        EXPECT_EQ(CompareValues(line), std::vector<std::vector<double>>(3, none));
    }
}

TEST_F(QCManager, AnSPSLineGetsItsStoredCompareValues) {
    ASSERT_TRUE(Store(Line("L1", "a.sps", 'S', 3), {Result(1, 0, "V1", {0, 2}, 3, 5.0)}));
    Domain::SPS::TLineData line;
    line.recordType = 'S';
    line.name = "L1";
    line.filePath = "/survey/a.sps";
    for (int i = 0; i < 3; ++i) {
        const auto p = Point(i, 100.0 + i);
        Domain::SPS::point_struct point;
        point.pointNumber = p.point_num;
        point.pointIndex = p.point_index;
        point.easting = p.E;
        point.northing = p.N;
        line.points.push_back(point);
    }
    QCDBManager manager(Project());
    manager.LoadLineCompareValues(line, 0, 16);
    EXPECT_EQ(line.points[0].compareValues, (std::vector<double>{5, 15, 25}));
    EXPECT_EQ(line.points[1].compareValues, (std::vector<double>{NO_VALUE, NO_VALUE, NO_VALUE}));
    EXPECT_EQ(line.points[2].compareValues, (std::vector<double>{NO_VALUE, NO_VALUE, NO_VALUE}));
}

TEST_F(QCManager, ALineWithoutComparisonResultsKeepsNoValueMarks) {
    ASSERT_TRUE(Store(Line("L1", "a.sps", 'S', 3), {Result(0, 0, "V1", {0, 1, 2}, 3, 5.0)}));
    QCDBManager manager(Project());
    FakeLine line = Loaded("L1", "a.sps", 3);
    manager.LoadLineCompareValues(line, 12, 0);
    EXPECT_EQ(CompareValues(line), std::vector<std::vector<double>>(3, {NO_VALUE, NO_VALUE, NO_VALUE}));
}

}  // namespace
