/*
 * Checks how the QC results of survey lines are stored, replaced and read back, using database
 * files in temporary folders. Line, Point and Result build records whose numbers follow from their
 * indexes; a manager writes them, and the outcome is compared as text through Describe (what a
 * reader gets), Dump (the raw rows with their ids) or Contents (the rows without ids).
 * WriteLineResults needs an opened manager, while the reads and WriteLinePoints work without
 * OpenDatabase. The failure tests plant triggers that stop a write halfway and then look for the
 * old state. The last part follows stored comparison values back to the points of loaded lines.
 */
#include "db/QCDB.h"
#include "db/QCDBFilters.h"
#include "db/QCDBManager.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using DB::QCDBManager;

// Names as field files and users write them: quotes of both kinds, SQL punctuation, non-ASCII.
const std::string QuotedName = "O'Neil \"2\"; --";
const std::string NonAsciiFile = "Øresund_Δ'測線.sps";

// Apart from number and index, the fields follow from idx, so a test can work them out: idx 3
// gives code V1, distance 37.5, E 500037.5 and N 6499998.5. The steps are multiples of one half
// and therefore exact in a double.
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

// The points get idx 0 upwards and numbers from 100, so four points end at lsp 103. With no points
// lsp is 99, one below fsp. Ids and line_id stay unset, since the write fills them in.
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
    // Only type 0 has the flag on, so both states pass through the store wherever a test mixes
    // types.
    r.separate_codes = qcType == 0;
    r.point_indexes = pointIndexes;
    for (int s = 0; s < seriesCount; ++s) {
        qc_series_struct series;
        series.type = s;
        series.name = "Series " + std::to_string(s);
        series.unit_name = "m";
        series.result_idx = idx;
        // Position 1 is a missing value in each series, so statistics and storage both meet a gap.
        // Over three points with base 1, series 2 holds 21, NO_VALUE and 23.
        for (std::size_t j = 0; j < pointIndexes.size(); ++j)
            series.values.push_back(j == 1 ? NO_VALUE : base + 10 * s + static_cast<double>(j));
        // Has to follow the filling of the values and come before push_back, which copies the
        // series.
        ComputeSeriesStats(series);
        series.specs = {{-1.5, 1.5, 1}};
        r.series.push_back(series);
        qc_test_results_struct tests;
        qc_test_result_struct test;
        test.name = "Spec 'A' " + std::to_string(s);
        test.type = 3;
        test.min = -1.5;
        test.max = 1.5;
        // Differs from series to series, so tests attached to the wrong series show up in the
        // comparison.
        test.num_failures = s;
        test.result = s % 2;
        tests.tests.push_back(test);
        // One group is added per series, empty or not, because the group at position s belongs to
        // the series at position s.
        r.test_results.push_back(tests);
    }
    return r;
}

// Everything a reader relies on, as text, so a mismatch shows where it is.
std::string Describe(const std::vector<qc_results_struct>& results) {
    // Ids are left out, so results numbered differently in two files still compare equal. Numbers
    // print with the stream's usual six digits: this text shows wrong or misplaced values, not a
    // loss in the last digits.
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
            // There may be fewer groups than series: a read without tests has none at all.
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
    // Opened read-only, so that looking at the file cannot change it.
    DB::QCDB db(path, DB::SQLite::ReadOnly);
    std::ostringstream out;
    for (const char* table : {"qc_line", "qc_point", "qc_result", "qc_point_idx", "qc_series", "qc_value", "qc_test"}) {
        out << table << ":";
        // The column count comes from SQLite itself, so a column added to a table later is dumped
        // without a change here.
        const auto columns =
            db.Connection()->ExecuteScalar(std::string("select count(*) from pragma_table_info('") + table + "')");
        // The row order is fixed, because without it two dumps of the same rows could differ.
        auto result = db.Connection()->Query(std::string("select * from ") + table + " order by rowid");
        if (result)
            do {
                // The row is read before Next is called, since Query already stands on the first
                // one.
                for (int c = 0; c < columns; ++c)
                    out << " " << result->ColumnText(c);
                out << ";";
            } while (result->Next());
        out << "\n";
    }
    return out.str();
}

// Uses a connection of its own, so it counts what has been committed to the file and not what a
// manager may still have pending.
std::int32_t Count(const std::string& path, const std::string& table) {
    DB::QCDB db(path, DB::SQLite::ReadOnly);
    return db.Connection()->ExecuteScalar("select count(*) from " + table);
}

class QCManager : public ::testing::Test {
protected:
    std::string Project() const { return dir.Path().string(); }
    // The manager keeps its file in the folder Database below the project folder; Dump and Count
    // open this path directly.
    std::string DBPath() const { return dir.File("Database/QC.DB"); }

    // Writes one line with its results through a fresh manager, as one QC run does.
    bool Store(qc_line_struct line, std::vector<qc_results_struct> results) {
        // line and results are copies, so the ids filled in by the write do not reach the caller.
        // A test that needs them calls WriteLineResults itself.
        QCDBManager manager(Project());
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(manager.OpenDatabase()) << manager.GetErrorText();
        const bool ok = manager.WriteLineResults(line, results);
        manager.CloseDatabase();
        return ok;
    }

    // Looks the line up by name and file name through a manager that was never opened. The outcome
    // of the read is not passed on, so a failed read shows as an empty list.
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
        // Asked before the database is opened, as the file does not exist yet; the second manager
        // below finds it and says false.
        EXPECT_TRUE(manager.IsNewDatabase());
        ASSERT_TRUE(manager.OpenDatabase());
        ASSERT_TRUE(manager.WriteLineResults(line, results)) << manager.GetErrorText();
        manager.CloseDatabase();
        EXPECT_FALSE(manager.HasErrors());
    }
    // The caller's records carry their row ids and links.
    EXPECT_GT(line.id, 0);
    // The write links the children in the caller's records too: points to the line, and each test
    // to the series at the same position.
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
    // Only name and file name were given to the read, so the rest of the record has to come from
    // the file.
    EXPECT_EQ(read, line);
    // The written records have no line_name; the read fills it in from the line, so the expected
    // ones get it by hand.
    for (auto& r : results)
        r.line_name = QuotedName;
    EXPECT_EQ(Describe(back), Describe(results));

    // Without the flags the values and tests stay out.
    std::vector<qc_results_struct> bare;
    // The two flags cover values and tests only: results, series and point indexes are read in
    // either case.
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
        // The write puts ids into the record, so each pass starts from a copy without them.
        qc_line_struct copy = line;
        std::vector<qc_results_struct> results = {Result(0, 0, "V1", {0, 1, 2, 3}, 3, base),
                                                  Result(1, 1, "V2", {1, 3}, 3, base)};
        ASSERT_TRUE(manager.WriteLineResults(copy, results)) << manager.GetErrorText();
    }
    manager.CloseDatabase();

    qc_line_struct changed = line;
    // One point fewer than stored: the row of point 3 has to go, not just the others be updated.
    changed.points.pop_back();
    changed.qc_status = 3;
    std::vector<qc_results_struct> last = {Result(0, 0, "V1", {0, 1, 2}, 3, 7.0), Result(1, 1, "V2", {1}, 3, 7.0)};
    ASSERT_TRUE(Store(changed, last));

    EXPECT_EQ(Count(DBPath(), "qc_line"), 1);
    EXPECT_EQ(Count(DBPath(), "qc_point"), 3);
    EXPECT_EQ(Count(DBPath(), "qc_result"), 2);
    EXPECT_EQ(Count(DBPath(), "qc_series"), 6);
    // Three points in three series plus one point in three series, 12 values; anything more would
    // be left from the earlier, longer results.
    EXPECT_EQ(Count(DBPath(), "qc_value"), 3 * 3 + 1 * 3);
    EXPECT_EQ(Count(DBPath(), "qc_test"), 6);
    for (auto& r : last)
        r.line_name = "L1";
    EXPECT_EQ(Describe(Read("L1", "a.sps")), Describe(last));

    // Another item, and the same name in another file, are stored beside it.
    ASSERT_TRUE(Store(changed, {Result(2, 5, "V1-V2", {0}, 1, 0.0)}));
    ASSERT_TRUE(Store(Line("L1", "b.sps", 'S', 2), {Result(0, 0, "V1", {0, 1}, 1, 0.0)}));
    EXPECT_EQ(Count(DBPath(), "qc_line"), 2);
    // Writing a single item does not remove the line's other results: the two from before stay and
    // the new one makes three.
    EXPECT_EQ(Read("L1", "a.sps").size(), 3u);
    EXPECT_EQ(Read("L1", "b.sps").size(), 1u);
}

TEST_F(QCManager, StoringTheSameLinesAgainWritesNothing) {
    // A function and not a variable, so that each run gets records that carry no ids yet.
    const auto lines = [] {
        return std::vector<qc_line_struct>{Line("L1", "a.sps", 'S', 5), Line("L2", "a.sps", 'S', 3)};
    };
    const auto results = [] {
        // The last result has a point but no series, so an empty part must also be recognised as
        // unchanged.
        return std::vector<qc_results_struct>{Result(0, 0, "V1", {0, 1, 2}, 3, 1.0), Result(1, 1, "V2", {0, 2}, 2, 7.0),
                                              Result(3, 2, "", {1}, 0, 0.0)};
    };
    for (int run = 0; run < 2; ++run) {
        QCDBManager manager(Project());
        ASSERT_TRUE(manager.OpenDatabase());
        for (qc_line_struct line : lines()) {
            std::vector<qc_results_struct> written = results();
            ASSERT_TRUE(manager.WriteLineResults(line, written)) << manager.GetErrorText();
            if (run == 0)
                continue;
            // The caller's records carry the stored ids, as after a first store.
            EXPECT_GT(written[1].series[1].id, written[1].series[0].id);
            EXPECT_EQ(written[0].test_results[2].tests[0].series_id, written[0].series[2].id);
        }
        if (run == 1) {
            // total_changes() counts the rows changed since the connection was opened, so it has
            // to be asked before the database is closed. Zero means that even a delete and insert
            // of equal rows did not happen.
            EXPECT_EQ(manager.Database()->Connection()->ExecuteScalar("select total_changes()"), 0);
        }
        manager.CloseDatabase();
    }
    const std::string stored = Dump(DBPath());
    const auto pages = [&] {
        // The temporary database object lives until the end of the statement, long enough for the
        // query.
        return DB::QCDB(DBPath(), DB::SQLite::ReadOnly).Connection()->ExecuteScalar("pragma page_count");
    };
    const std::int32_t before = pages();
    ASSERT_TRUE(Store(Line("L1", "a.sps", 'S', 5), results()));
    EXPECT_EQ(Dump(DBPath()), stored);
    // The dump shows the same rows with the same ids; the page count shows that the file did not
    // grow either.
    EXPECT_EQ(pages(), before);
}

// The rows of the QC tables without their ids and links, sorted: what two files hold, however their
// rows were numbered.
std::multiset<std::string> Contents(const std::string& path) {
    DB::QCDB db(path, DB::SQLite::ReadOnly);
    // A multiset, so that a row stored twice counts twice and does not hide behind its equal.
    std::multiset<std::string> rows;
    // The columns are named one by one to leave out ids and links. A column added to a table has
    // to be added here as well, or differences in it go unseen.
    const std::vector<std::pair<std::string, std::vector<std::string>>> tables = {
        {"qc_line",
         {"type", "name", "number", "file_name", "seq", "jd", "time", "qc_status", "metric_conv", "fsp", "lsp",
          "sw_status"}},
        {"qc_point", {"idx", "point_num", "code", "distance", "point_index", "E", "N"}},
        {"qc_result",
         {"idx", "qc_type", "item_name", "compare_name", "code", "line_type", "point_index", "separate_codes"}},
        {"qc_point_idx", {"point_idx"}},
        {"qc_series",
         {"type", "name", "unit_name", "mean", "min", "max", "sd", "spec_str", "line_type", "result_idx",
          "num_missed"}},
        {"qc_value", {"value"}},
        {"qc_test", {"name", "type", "min", "max", "parm1", "parm2", "num_failures", "result"}}};
    for (const auto& [table, columns] : tables) {
        // Builds one text per row, starting with the table name so that equal rows of two tables
        // stay apart: a qc_value row with 1.5 becomes qc_value|1.5. quote() also keeps NULL apart
        // from an empty text and the number 1 apart from the text '1'.
        std::string row = "'" + table + "'";
        for (const auto& column : columns)
            row += " || '|' || quote(" + column + ")";
        for (auto r = db.Connection()->Query("select " + row + " from " + table); r;) {
            rows.insert(r->ColumnText(0));
            if (!r->Next())
                break;
        }
    }
    return rows;
}

// A line written again over stored results reads back, and holds, what a new file given the stored
// results of other items and then the new ones would.
TEST(QCRewrite, WhateverChangedTheStoredLineIsWhatAFreshStoreMakes) {
    using Results = std::vector<qc_results_struct>;
    // The state each case starts from: an attribute result, a comparison, and an item with another
    // type and an empty code.
    const Results stored = {Result(0, 0, "V1", {0, 1, 2, 3}, 3, 1.0), Result(1, 1, "V2", {0, 3}, 3, 50.0),
                            Result(3, 2, "", {1, 2}, 1, 0.0)};
    struct Case {
        const char* what;
        // Edits the line and results about to be written the second time; the stored ones stay as
        // above.
        std::function<void(qc_line_struct&, Results&)> change;
    };
    const std::vector<Case> cases = {
        {"nothing", [](qc_line_struct&, Results&) {}},
        {"values", [](qc_line_struct&, Results& r) { r[0].series[1].values[2] = 0.5; }},
        {"the record and points moved, gone and new",
         [](qc_line_struct& l, Results&) {
             // Of the stored idx 0 to 3, 1 is moved, 2 goes, and 7 is new, so one write has to
             // update, delete and insert points.
             l.qc_status = 2;
             l.points[1].E += 1;
             l.points.erase(l.points.begin() + 2);
             l.points.push_back(Point(7, 107.0));
         }},
        {"points out of order", [](qc_line_struct& l, Results&) { std::swap(l.points[0], l.points[3]); }},
        {"more and fewer points in results",
         [](qc_line_struct&, Results& r) {
             // Result 0 shrinks from four points to two while result 1 grows from two to four, so
             // values are removed in one and added in the other.
             r[0] = Result(0, 0, "V1", {0, 1}, 3, 1.0);
             r[1] = Result(1, 1, "V2", {0, 1, 2, 3}, 3, 50.0);
         }},
        {"more and fewer series and tests",
         [](qc_line_struct&, Results& r) {
             // Result 0 drops from three series to one and result 1 grows from three to five.
             r[0] = Result(0, 0, "V1", {0, 1, 2, 3}, 1, 1.0);
             r[1] = Result(1, 1, "V2", {0, 3}, 5, 50.0);
             // Adds a second test to one series, while the next line leaves a series with no test
             // at all.
             r[1].test_results[0].tests.push_back(r[1].test_results[0].tests[0]);
             r[2].test_results.clear();
         }},
        {"names and statistics",
         [](qc_line_struct&, Results& r) {
             // Names take no part in telling results apart, so a renamed item must still replace
             // the stored one.
             r[0].item_name = "renamed";
             r[1].compare_name = "other.sps";
             // This mean no longer fits the values. It has to come back as 3, which shows that
             // statistics are stored as given and not worked out again.
             r[1].series[0].stats.Mean = 3;
             r[1].series[2].specs.clear();
             r[2].test_results[0].tests[0].result = 1;
         }},
        {"items reordered", [](qc_line_struct&, Results& r) { std::swap(r[0], r[2]); }},
        {"an item added first",
         [](qc_line_struct&, Results& r) { r.insert(r.begin(), Result(2, 7, "V1-V2", {0}, 1, 3.0)); }},
        {"an item added last", [](qc_line_struct&, Results& r) { r.push_back(Result(2, 7, "V1-V2", {0}, 1, 3.0)); }},
        {"the first item left out", [](qc_line_struct&, Results& r) { r.erase(r.begin()); }},
        {"the last item left out", [](qc_line_struct&, Results& r) { r.pop_back(); }},
        {"nothing left", [](qc_line_struct&, Results& r) { r.clear(); }},
        {"one item twice: the later one stands",
         [](qc_line_struct&, Results& r) { r.push_back(Result(1, 1, "V2", {2}, 2, 9.0)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qc_line_struct line = Line("L1", "a.sps", 'S', 4);
        Results results = stored;
        c.change(line, results);
        // What stays: the stored results of items not written again, before the written ones.
        Results expected;
        // Type, idx and code together identify a result. A stored one stays when no written one
        // has the same three; with an empty list all three stored results stay, since writing
        // nothing deletes nothing.
        for (const auto& old : stored)
            if (std::none_of(results.begin(), results.end(), [&](const auto& r) {
                    return r.qc_type == old.qc_type && r.idx == old.idx && r.code == old.code;
                }))
                expected.push_back(old);
        // Of several written results with one identity only the last stands. In the case with one
        // item twice, the written 1/1/V2 at position 1 is skipped and the one at the end kept, so
        // the order becomes 0/0, 3/2, 1/1.
        for (std::size_t k = 0; k < results.size(); ++k)
            if (std::none_of(results.begin() + static_cast<std::ptrdiff_t>(k) + 1, results.end(), [&](const auto& r) {
                    return r.qc_type == results[k].qc_type && r.idx == results[k].idx && r.code == results[k].code;
                }))
                expected.push_back(results[k]);

        TestSupport::TempDir rewritten, fresh;
        // Takes the line and results by value, so ids given by the first file cannot slip into the
        // write to the second.
        const auto write = [](const TestSupport::TempDir& project, qc_line_struct l, Results r) {
            QCDBManager manager(project.Path().string());
            EXPECT_TRUE(manager.OpenDatabase());
            EXPECT_TRUE(manager.WriteLineResults(l, r)) << manager.GetErrorText();
            manager.CloseDatabase();
        };
        // The first file goes through both writes, the second gets the expected outcome in one.
        write(rewritten, Line("L1", "a.sps", 'S', 4), stored);
        write(rewritten, line, results);
        write(fresh, line, expected);
        QCDBManager reader(rewritten.Path().string());
        qc_line_struct read;
        read.name = "L1";
        read.file_name = "a.sps";
        Results back;
        reader.ReadLineResults(read, back, true, true);
        for (auto& r : expected)
            r.line_name = "L1";
        EXPECT_EQ(Describe(back), Describe(expected));
        // Points come back by idx whatever order they were written in, so the expected points are
        // sorted the same way before the comparison.
        std::sort(line.points.begin(), line.points.end(), [](const auto& a, const auto& b) { return a.idx < b.idx; });
        for (auto& point : line.points)
            point.line_id = read.id;
        EXPECT_EQ(read.points, line.points);
        // The two files number their rows differently after a rewrite, so they are compared
        // without ids. This also finds rows left behind that no read would reach.
        EXPECT_EQ(Contents(rewritten.File("Database/QC.DB")), Contents(fresh.File("Database/QC.DB")));
    }
}

TEST_F(QCManager, ASeriesWhoseRowsAreNotTogetherIsReplacedWithoutTouchingOthers) {
    // A result that grew takes ids after another line's; its values then lie apart, with the other
    // line's between them.
    const auto grown = [](int points, double base) {
        // A result over the points 0 to points - 1 with two series, so it can be stored again at
        // another size.
        std::vector<std::int32_t> indexes(static_cast<std::size_t>(points));
        std::iota(indexes.begin(), indexes.end(), 0);
        return std::vector<qc_results_struct>{Result(0, 0, "V1", indexes, 2, base)};
    };
    ASSERT_TRUE(Store(Line("L1", "a.sps", 'S', 6), grown(2, 1.0)));
    ASSERT_TRUE(Store(Line("L2", "a.sps", 'S', 6), grown(6, 500.0)));
    // L1 had two points per series before L2 was stored. The values for its two further points get
    // ids after those of L2, so a delete or update by a range of ids would hit L2.
    ASSERT_TRUE(Store(Line("L1", "a.sps", 'S', 6), grown(4, 1.0)));
    const std::string other = Describe(Read("L2", "a.sps"));
    // Base 30 changes the values and adds a fifth point; base 1 then changes the values again over
    // rows that already lie apart.
    for (double base : {30.0, 1.0}) {
        std::vector<qc_results_struct> results = grown(5, base);
        ASSERT_TRUE(Store(Line("L1", "a.sps", 'S', 6), results));
        results[0].line_name = "L1";
        EXPECT_EQ(Describe(Read("L1", "a.sps")), Describe(results));
        EXPECT_EQ(Describe(Read("L2", "a.sps")), other);
    }
    // Two series of five values for L1 and two of six for L2, 22 in all.
    EXPECT_EQ(Count(DBPath(), "qc_value"), 2 * 5 + 2 * 6);
}

TEST_F(QCManager, EmptyPartsOfALineAreStoredAsSuccess) {
    // Two points but no series: its point indexes are stored all the same.
    qc_results_struct noSeries = Result(3, 2, "", {0, 1}, 0, 0.0);
    // The opposite case: three series over no points, so they have no values, and only the first
    // has a group of tests.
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
    // With false only the line record is asked for, so a line without points is a success here.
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

// Each case writes the same change with a trigger on another statement, so the write gets a
// different distance before it fails. All cases share one stored state, so a case that left
// something behind would show in its own dump.
TEST_F(QCManager, AFailureAnywhereInALineWriteLeavesTheStoredLineAsItWas) {
    // Each message says what failed and gives SQLite's reason.
    const std::string item0 = "Item 0 " + QuotedName;
    // No exclamation mark as with item 0 in the messages: only item 0 is renamed, and the messages
    // carry the new name.
    const std::string item1 = "Item 1 " + QuotedName;
    // The line written again: point 2 moved, point 3 gone, point 4 new; item 0 with a changed name,
    // points, values and tests and one series less; item 1 with more points and one series more.
    // In place, or (reordered) item 0 deleted and written anew after item 1.
    struct Injection {
        const char* step;
        const char* trigger;
        std::string message;
        bool reordered;
    };
    // The values in the conditions follow from Result. 113 is base 101 plus 10 for series 1 plus
    // position 2, a row that exists and is updated. 152 is base 150 plus position 2 of series 0,
    // which the two stored points of item 1 did not have, so it is inserted.
    const std::vector<Injection> injections = {
        {"line update", "before update on qc_line", "Unable to update line L1: injected", false},
        {"point delete", "before delete on qc_point", "Unable to delete existing points for line L1: injected", false},
        {"point update", "before update on qc_point", "Unable to update points for line L1: injected", false},
        {"point insert", "before insert on qc_point", "Unable to update points for line L1: injected", false},
        {"result update", "before update on qc_result", "Unable to update result " + item0 + "! for line L1: injected",
         false},
        {"point indexes replaced", "before delete on qc_point_idx",
         "Unable to delete the points of result " + item0 + "! for line L1: injected", false},
        {"point indexes", "before insert on qc_point_idx when new.point_idx = 4",
         "Unable to store the points of result " + item0 + "! for line L1: injected", false},
        {"series update", "before update on qc_series",
         "Unable to update series for result " + item0 + "! series 0: injected", false},
        {"series delete", "before delete on qc_series",
         "Unable to delete series for result " + item0 + "! series 2: injected", false},
        {"series insert", "before insert on qc_series",
         "Unable to update series for result " + item1 + " series 3: injected", false},
        {"value update", "before update on qc_value when new.value = 113",
         "Unable to update values for result " + item0 + "! series 1: injected", false},
        {"value delete", "before delete on qc_value",
         "Unable to update values for result " + item0 + "! series 0: injected", false},
        {"value insert", "before insert on qc_value when new.value = 152",
         "Unable to update values for result " + item1 + " series 0: injected", false},
        {"test update", "before update on qc_test",
         "Unable to update test results for result " + item0 + "! series 1: injected", false},
        {"test delete", "before delete on qc_test",
         "Unable to update test results for result " + item0 + "! series 0: injected", false},
        {"test insert", "before insert on qc_test",
         "Unable to update test results for result " + item1 + " series 0: injected", false},
        {"result delete", "before delete on qc_result", "Unable to delete existing results for line L1: injected",
         true},
        {"result insert", "before insert on qc_result", "Unable to create result " + item0 + "! for line L1: injected",
         true},
    };
    ASSERT_TRUE(Store(Line("L1", "a.sps", 'S', 4),
                      {Result(0, 0, "V1", {0, 1, 2, 3}, 3, 1.0), Result(1, 1, "V2", {0, 3}, 3, 50.0)}));
    const std::string before = Dump(DBPath());

    for (const auto& injection : injections) {
        SCOPED_TRACE(injection.step);
        QCDBManager manager(Project());
        ASSERT_TRUE(manager.OpenDatabase());
        auto& connection = *manager.Database()->Connection();
        // A temp trigger belongs to this connection and is not written to the file. raise(abort)
        // undoes only the failing statement and leaves the transaction open, so it is up to the
        // manager to take back the steps before it.
        connection.Execute(std::string("create temp trigger injected ") + injection.trigger +
                           " begin select raise(abort, 'injected'); end;");
        qc_line_struct line = Line("L1", "a.sps", 'S', 5);
        // After these two lines the points have idx 0, 1, 2 and 4, with 2 moved.
        line.points[2].E += 1;
        line.points.erase(line.points.begin() + 3);
        // Two series where three are stored, over three points where four are stored: updates and
        // deletes both occur at each level.
        qc_results_struct first = Result(0, 0, "V1", {0, 1, 4}, 2, 101.0);
        first.item_name += "!";
        first.test_results[0].tests.clear();
        first.test_results[1].tests[0].num_failures = 9;
        // Larger than stored in both directions, so this result causes the inserts of values,
        // series and tests.
        qc_results_struct second = Result(1, 1, "V2", {0, 3, 4}, 4, 150.0);
        second.test_results[0].tests.push_back(second.test_results[0].tests[0]);
        std::vector<qc_results_struct> results = {first, second};
        if (injection.reordered)
            std::swap(results[0], results[1]);
        EXPECT_FALSE(manager.WriteLineResults(line, results));
        EXPECT_NE(manager.GetErrorText().find(injection.message), std::string::npos) << manager.GetErrorText();
        // Depth 0 proves that the failed write closed its transaction; otherwise the next line
        // would be written inside it and lost or kept with it.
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
            // Only the line row is named. Its point has to go with it, or the dump would show a
            // qc_point row too many.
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
        // Point 2 appears twice, so the second row breaks the unique key of the result's points.
        std::vector<qc_results_struct> results = {Result(0, 0, "V1", {0, 2, 2, 3}, 1, 1.0)};
        EXPECT_FALSE(manager.WriteLineResults(line, results));
        const std::string text = manager.GetErrorText();
        // A UNIQUE error can come from several tables, so the message must not blame the line's
        // name for one deeper down.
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
        // Sets the limit to the present size for this connection only. The 2000 points need more
        // pages than the file has, so SQLite reports a full disk partway through the write.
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
    // The write does not open the database by itself; it fails with a message.
    EXPECT_FALSE(manager.WriteLineResults(line, results));
    EXPECT_EQ(manager.GetErrorText(), "Unable to update database for line L1: the database is not open\n");
    EXPECT_TRUE(manager.OpenDatabase());
    DB::QCDB* first = manager.Database();
    // A second open is refused and leaves the first database in place, so pointers taken from
    // Database() stay good.
    EXPECT_FALSE(manager.OpenDatabase());
    EXPECT_EQ(manager.Database(), first);
    manager.CloseDatabase();
    // Closing again does nothing, and Database() is null from the first close on.
    manager.CloseDatabase();
    EXPECT_EQ(manager.Database(), nullptr);
}

TEST_F(QCManager, WriteLinePointsUpdatesTheStoredRecordAndKeepsItsResults) {
    ASSERT_TRUE(Store(Line(QuotedName, NonAsciiFile, 'S', 3), {Result(0, 0, "V1", {0, 1, 2}, 1, 1.0)}));
    QCDBManager manager(Project());
    qc_line_struct line = Line(QuotedName, NonAsciiFile, 'S', 3);
    line.fsp = 101;
    line.lsp = 102;
    // Works without OpenDatabase, unlike WriteLineResults.
    ASSERT_TRUE(manager.WriteLinePoints(line)) << manager.GetErrorText();
    qc_line_struct read;
    read.name = QuotedName;
    read.file_name = NonAsciiFile;
    ASSERT_TRUE(manager.ReadLinePoints(read, true));
    EXPECT_EQ(read, line);
    // The line row was updated and not replaced: a delete and a new insert would have lost the
    // result or left it without its line.
    EXPECT_EQ(Read(QuotedName, NonAsciiFile).size(), 1u);
    EXPECT_EQ(Count(DBPath(), "qc_line"), 1);
}

TEST_F(QCManager, AFailedWriteLinePointsKeepsTheStoredPoints) {
    ASSERT_TRUE(Store(Line("L1", "a.sps", 'S', 3), {}));
    const std::string before = Dump(DBPath());
    {
        DB::QCDB db(DBPath(), DB::SQLite::ReadWrite);
        // Not a temp trigger: it has to be in the file, because the manager writes through another
        // connection. It lets points 0 to 2 pass and stops at the fourth.
        db.Connection()->Execute(
            "create trigger injected before insert on qc_point when new.idx = 3 begin select raise(abort, 'x'); end;");
    }
    QCDBManager manager(Project());
    qc_line_struct line = Line("L1", "a.sps", 'S', 4);
    EXPECT_FALSE(manager.WriteLinePoints(line));
    EXPECT_EQ(manager.GetErrorText(), "Unable to update points for line L1: x\n");
    DB::QCDB db(DBPath(), DB::SQLite::ReadWrite);
    db.Connection()->Execute("drop trigger injected");
    // The first three points were handled before the failure, and the dump shows they are as
    // stored.
    EXPECT_EQ(Dump(DBPath()), before);
}

// Series are told apart by their position in the result. Matched by type, the three here would
// fall into one.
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
        // Takes away what may lie at the manager's path, so that the read meets no file.
        std::filesystem::remove(manager.Path());
        qc_line_struct line;
        line.name = "L1";
        std::vector<qc_results_struct> results;
        EXPECT_FALSE(manager.ReadLineResults(line, results, true, true));
        EXPECT_FALSE(manager.HasErrors());
    }
    ASSERT_TRUE(Store(Line("Bare", "a.sps", 'S', 2), {}));
    QCDBManager manager(Project());
    // Starts with one element, to show below that a failed read leaves the caller's list alone.
    std::vector<qc_results_struct> results(1);
    qc_line_struct missing;
    // Differs from the stored name only in its first letter: names are compared with case.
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
    // False for a line without results as for a line not found; only the message tells them apart.
    EXPECT_FALSE(manager.ReadLineResults(bare, results, true, true));
    EXPECT_FALSE(manager.HasErrors());
    // The points were read although the call returned false.
    EXPECT_EQ(bare.points.size(), 2u);
}

TEST_F(QCManager, AFolderThatCannotBeMadeIsReported) {
    TestSupport::WriteFileBytes(dir.Path() / "file", "x");
    QCDBManager manager(dir.File("file"));
    // The message is there straight after construction, as a plain file lies where the folder
    // should go. Opening then fails too.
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
    // The name only labels the result, so that the check can say which ones were kept.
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
    // What counts depends on the type. Types 0 and 1 compare position, code and point indexes, and
    // type 0 the separate flag too. Type 2 joins both codes, V1 and V2 to "V1-V2", and ignores the
    // point indexes, here "x". Type 3 compares code and position. Type 4 goes by position alone:
    // code "zz" and points "9" still match the stored empty texts.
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
    Domain::SPS::CompareReals compare;
};

// A loaded line reduced to what the manager asks of it. The fields are public so that tests can
// move, renumber or insert points before loading.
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
    // Hands out a reference, so the manager writes straight into the point; it is good only while
    // points is not resized.
    Domain::SPS::CompareReals& CompareValues(std::size_t i) override { return points[i].compare; }
    void ClearCompareValues(std::size_t i) override { points[i].compare.clear(); }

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
        // Each point starts with the stale value 42, so a load that fails to clear old values is
        // seen in the results.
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
    // The first code asks for values from 11 to 13 and the second from 14 to 16, and one of them
    // is enough. The pairs that say no lie next to these ranges, or, like {14, 11}, have the right
    // codes in the wrong places.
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
    // Keeps only positions 0 and 1, so points 5 and 6 miss a value in the third series. Its place
    // must still be filled, with NO_VALUE.
    compare.series[2].values.resize(2);
    // Fills the gap that Result leaves at position 1, so point 2 gets 2, 12 and 22.
    for (int s = 0; s < 3; ++s)
        compare.series[s].values[1] = 2 + 10 * s;
    ASSERT_TRUE(Store(Line(name, NonAsciiFile, 'S', 7), {attributes, compare}));
    // Value position j of series s holds 1 + 10 s + j; series 2 has two values only.
    // A point that no stored value reaches holds none (it reads as no value).
    const std::vector<double> none;
    const std::vector<double> at0 = {1, 11, 21};
    const std::vector<double> at2 = {2, 12, 22};
    const std::vector<double> at5 = {3, 13, NO_VALUE};
    const std::vector<double> at6 = {4, 14, NO_VALUE};

    QCDBManager manager(Project());
    {
        SCOPED_TRACE("as stored, found by QC name and file name without folder");
        FakeLine line = Loaded(name, "/data/sps/" + NonAsciiFile, 7);
        // The loaded path has a folder while the stored name has none, so only the last part of
        // the path is compared.
        EXPECT_TRUE(manager.LoadLineCompareValues(line, 12, -1));
        EXPECT_EQ(CompareValues(line), (std::vector<std::vector<double>>{at0, none, at2, none, none, at5, at6}));
        manager.LoadLineCompareValues(line, 0, 15);
        EXPECT_EQ(CompareValues(line), (std::vector<std::vector<double>>{at0, none, at2, none, none, at5, at6}));
        // No compare codes: the call returns false but still clears the values loaded before,
        // leaving seven empty lists.
        EXPECT_FALSE(manager.LoadLineCompareValues(line, 0, 0));
        EXPECT_EQ(CompareValues(line), std::vector<std::vector<double>>(7));
    }
    {
        SCOPED_TRACE("a point inserted at the front: values follow the point numbers");
        FakeLine line = Loaded(name, NonAsciiFile, 7);
        // Shifts each loaded point by one. Values placed by position would land one point too
        // early; matched by number they stay with their points.
        line.points.insert(line.points.begin(), TestPoint{99.0, 1, 1.0, 1.0, {}});
        manager.LoadLineCompareValues(line, 11, 0);
        EXPECT_EQ(CompareValues(line), (std::vector<std::vector<double>>{none, at0, none, at2, none, none, at5, at6}));
    }
    {
        SCOPED_TRACE("points vanished, renumbered, re-indexed or moved are skipped");
        FakeLine line = Loaded(name, NonAsciiFile, 6);  // the stored point 6 is gone
        // Each remaining point that has stored values is spoiled in another way: point 0 in
        // number, 2 in index, 5 in easting. A point must agree in all of these to get its values,
        // so none does.
        line.points[0].number = 100.5;
        line.points[2].index = 2;
        line.points[5].E += 0.5;
        manager.LoadLineCompareValues(line, 13, 0);
        EXPECT_EQ(CompareValues(line), std::vector<std::vector<double>>(6, none));
    }
    {
        SCOPED_TRACE("a line not stored holds no values");
        FakeLine line = Loaded("other", NonAsciiFile, 3);
        EXPECT_FALSE(manager.LoadLineCompareValues(line, 12, 0));
        // The stale 42 is gone although nothing was found for the line.
        EXPECT_EQ(CompareValues(line), std::vector<std::vector<double>>(3, none));
    }
    {
        // The QC name of a line whose name differs from another's only in its blanks keeps them.
        SCOPED_TRACE("a QC name with blanks around the stored name is another line");
        FakeLine line = Loaded("  " + name, NonAsciiFile, 7);
        EXPECT_FALSE(manager.LoadLineCompareValues(line, 12, 0));
        EXPECT_EQ(CompareValues(line), std::vector<std::vector<double>>(7, none));
    }
}

TEST_F(QCManager, AnSPSLineGetsItsStoredCompareValues) {
    // Point 0 is at position 0 and gets 5, 15 and 25; point 2 is at position 1, where Result puts
    // NO_VALUE in each series.
    ASSERT_TRUE(Store(Line("L1", "a.sps", 'S', 3), {Result(1, 0, "V1", {0, 2}, 3, 5.0)}));
    Domain::SPS::TLineData line;
    line.recordType = 'S';
    line.name = "L1";
    line.filePath = "/survey/a.sps";
    for (int i = 0; i < 3; ++i) {
        const auto p = Point(i, 100.0 + i);
        // The four fields copied here are those a stored point is matched by; a difference in one
        // would leave the point without values.
        Domain::SPS::point_struct point;
        point.pointNumber = p.point_num;
        point.pointIndex = p.point_index;
        point.easting = p.E;
        point.northing = p.N;
        line.points.push_back(point);
    }
    QCDBManager manager(Project());
    manager.LoadLineCompareValues(line, 0, 16);
    EXPECT_EQ(line.points[0].compareValues(), (std::vector<double>{5, 15, 25}));
    // Point 1, which no result reaches, holds nothing; point 2's stored values are no-values. Both
    // read as no value, as the map and the QC window read them.
    EXPECT_TRUE(line.points[1].compareValues().empty());
    // Unlike point 1, point 2 was reached by a result, so it holds three entries, each of them
    // NO_VALUE.
    EXPECT_EQ(line.points[2].compareValues(), (std::vector<double>{NO_VALUE, NO_VALUE, NO_VALUE}));
    for (std::size_t i : {1u, 2u})
        for (int type = 11; type <= 13; ++type)
            EXPECT_EQ(line.GetCompareValue(i, type), NO_VALUE) << i << " " << type;
    // Types 11 to 13 stand for the series in order, so 12 is the second one: 5 + 10 = 15.
    EXPECT_EQ(line.GetCompareValue(0, 12), 15);
}

TEST_F(QCManager, ALineWithoutComparisonResultsHoldsNoValues) {
    ASSERT_TRUE(Store(Line("L1", "a.sps", 'S', 3), {Result(0, 0, "V1", {0, 1, 2}, 3, 5.0)}));
    QCDBManager manager(Project());
    FakeLine line = Loaded("L1", "a.sps", 3);
    manager.LoadLineCompareValues(line, 12, 0);
    // The line is stored, but its only result is no comparison, so its points end up empty and the
    // stale 42 is cleared.
    EXPECT_EQ(CompareValues(line), std::vector<std::vector<double>>(3));
}

// Loading many lines from one read gives each what its own read gives, whatever it finds stored.
TEST_F(QCManager, OneReadForManyLinesGivesEachWhatItsOwnReadGives) {
    qc_results_struct compare = Result(1, 1, "V1", {0, 2, 5, 6}, 3, 1.0);
    compare.series[2].values.resize(2);
    // Also a comparison and also over point 2, so two results compete for one point. It has only
    // two series.
    qc_results_struct later = Result(1, 2, "V2", {2, 3}, 2, 70.0);
    // Names the points 1 and 4 but has no values, so it must give the same outcome in both ways of
    // loading.
    qc_results_struct noValues = Result(1, 3, "V1", {1, 4}, 3, 0.0);
    for (auto& series : noValues.series)
        series.values.clear();
    ASSERT_TRUE(Store(Line(QuotedName, NonAsciiFile, 'S', 7),
                      {Result(0, 0, "V1", {0, 1, 2, 3, 4, 5}, 3, -5.0), compare, later, noValues}));
    ASSERT_TRUE(Store(Line("L2", "a.sps", 'S', 4), {Result(1, 1, "V1", {0, 1, 3}, 3, 200.0)}));
    // The same name as the line before but in another file and of another type, so a match by name
    // alone would mix them up.
    ASSERT_TRUE(Store(Line("L2", "b.sps", 'R', 3), {Result(1, 1, "V1", {0, 1, 2}, 1, 300.0)}));
    ASSERT_TRUE(Store(Line("Attributes", "a.sps", 'S', 3), {Result(0, 0, "V1", {0, 1, 2}, 3, 5.0)}));
    ASSERT_TRUE(Store(Line("NoPoints", "a.sps", 'S', 0), {Result(1, 1, "V1", {0, 1}, 3, 5.0)}));
    ASSERT_TRUE(Store(Line("Bare", "a.sps", 'S', 3), {}));
    // Stored but not among the loaded lines: the common read may come across it and has to pass it
    // by.
    ASSERT_TRUE(Store(Line("Stale", "gone.sps", 'S', 3), {Result(1, 1, "V1", {0, 1, 2}, 3, 9.0)}));

    // One line for each situation. The first three share one stored line, so what is read once
    // must serve several loaded lines, and L2 in c.sps and "other" are not stored at all.
    std::vector<FakeLine> lines = {Loaded(QuotedName, "/data/sps/" + NonAsciiFile, 7),
                                   Loaded(QuotedName, NonAsciiFile, 7),
                                   Loaded(QuotedName, NonAsciiFile, 6),
                                   Loaded("L2", "/x/a.sps", 4),
                                   Loaded("L2", "b.sps", 3),
                                   Loaded("L2", "c.sps", 3),
                                   Loaded("Attributes", "a.sps", 3),
                                   Loaded("NoPoints", "a.sps", 2),
                                   Loaded("Bare", "a.sps", 3),
                                   Loaded("other", "a.sps", 3)};
    // From here the loaded lines are made to differ from the stored ones: a point in front, points
    // renumbered, moved or re-indexed, and a line of type R.
    lines[1].points.insert(lines[1].points.begin(), TestPoint{99.0, 1, 1.0, 1.0, {}});
    lines[2].points[0].number = 100.5;
    lines[2].points[5].E += 0.5;
    lines[4].points[1].index = 2;
    lines[4].type = 'R';
    // The last pair asks for no comparison values, so both ways must only clear the points.
    for (const auto& [first, second] : std::vector<std::pair<int, int>>{{12, -1}, {0, 15}, {0, 0}}) {
        SCOPED_TRACE(std::to_string(first) + "," + std::to_string(second));
        std::vector<FakeLine> each = lines, all = lines;
        QCDBManager manager(Project());
        for (auto& line : each)
            manager.LoadLineCompareValues(line, first, second);
        // Pointers into all, which must not grow or shrink while they are in use.
        std::vector<DB::CompareValueLine*> views;
        for (auto& line : all)
            views.push_back(&line);
        // True as soon as values are asked for, since some of the lines have stored ones; false
        // for the pair 0, 0.
        EXPECT_EQ(manager.LoadCompareValues(views, first, second), first == 12 || second == 15);
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(CompareValues(all[i]), CompareValues(each[i])) << i << " " << lines[i].name;
    }
    // Not all the same: the lines found have their values.
    std::vector<FakeLine> found = {lines[0], lines[3]};
    std::vector<DB::CompareValueLine*> views = {&found[0], &found[1]};
    QCDBManager(Project()).LoadCompareValues(views, 12, -1);
    // Point 2 is in two comparison results. The first has only no-values at its position, the
    // later one gives 70 and 80, and as that has two series the third place stays NO_VALUE.
    EXPECT_EQ(found[0].points[2].compare.vector(), (std::vector<double>{70, 80, NO_VALUE}));
    // Point 3 is at position 2 of its result, so base 200 gives 202, 212 and 222.
    EXPECT_EQ(found[1].points[3].compare.vector(), (std::vector<double>{202, 212, 222}));
}

}  // namespace
