// What the QC window reads back from and removes in the QC database: the clean-up of one category,
// gathering stored results, the QC plots and the data and test trends, and the QC point range.
#include "db/QCDBManager.h"
#include "domain/QCVocabulary.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "qc/QCDatabaseCleanUp.h"
#include "qc/QCPlotData.h"
#include "qc/QCPointRange.h"
#include "qc/QCStoredResults.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

// Two attribute items (index 0 and 1) of one series each.
const std::vector<std::vector<std::string>> TwoItems = {
    {"0", "1", "1_____________", "", "", "Depth", "0", "0", "1", "", "0"},
    {"0", "1", "5_____________", "E1", "", "Elev", "0", "1", "1", "", "0"}};

// Builds one item's result for three points. Its series share one mean, one pair of limits, 0 to
// 10, and one passed test. A mean of 1 gives the values 1, 2 and none. Tests that need another
// outcome overwrite the fields afterwards.
qc_results_struct ResultOf(const std::vector<std::string>& item, int series, double mean) {
    qc_results_struct result = Domain::MakeQCResults(item);
    result.separate_codes = item[10] != "0";
    result.point_indexes = {0, 1, 2};
    for (int s = 0; s < series; ++s) {
        qc_series_struct one;
        one.type = s;
        one.name = "S" + std::to_string(s);
        one.unit_name = "m";
        one.values = {mean, mean + 1, Domain::SPS::NoValue};
        one.stats.Mean = mean;
        one.stats.Min = mean - 1;
        one.stats.Max = mean + 1;
        one.stats.StdDev = 0.5;
        one.specs.push_back({0.0, 10.0, 0});
        result.series.push_back(one);
        qc_test_results_struct tests;
        qc_test_result_struct test;
        test.name = "Total";
        test.result = 1;
        tests.tests.push_back(test);
        result.test_results.push_back(tests);
    }
    return result;
}

// gtest builds a new fixture for each test, so each starts with its own folder. Store and Stored
// open separate managers on that folder, so what the checks see has gone through the database.
class QCStored : public ::testing::Test {
protected:
    // Writes one line of three points with its results. An ASSERT in a helper leaves only the
    // helper: a failed write marks the test as failed, but the calling test goes on.
    void Store(char type, const std::string& name, const std::string& file, std::vector<qc_results_struct> results,
               double number = 0, int seq = 0) {
        DB::QCDBManager manager(dir.Path().string());
        ASSERT_TRUE(manager.OpenDatabase());
        qc_line_struct line;
        line.type = type;
        line.name = name;
        line.file_name = file;
        line.number = number;
        line.seq = seq;
        for (int i = 0; i < 3; ++i) {
            sps_qc_point_struct point;
            point.idx = i;
            point.point_num = 100 + i;
            point.point_index = 1;
            point.code = "G" + std::to_string(i);
            line.points.push_back(point);
        }
        ASSERT_TRUE(manager.WriteLineResults(line, results)) << manager.GetErrorText();
        manager.CloseDatabase();
    }
    // Looks a line up by its name together with its file name, since equal names occur in two
    // files. The count is written only for a line that was found; otherwise the caller's variable
    // keeps its value.
    bool Stored(const std::string& name, const std::string& file, std::size_t* results = nullptr) {
        DB::QCDBManager manager(dir.Path().string());
        qc_line_struct line;
        line.name = name;
        line.file_name = file;
        std::vector<qc_results_struct> read;
        const bool found = manager.ReadLinePoints(line, false);
        if (found && results) {
            manager.ReadLineResults(line, read, false, false);
            *results = read.size();
        }
        return found;
    }
    // Puts the full path on the file and on its lines, while Store is given the bare file name.
    // The clean-up has to reduce the one to the other before it can match them.
    static TFileData FileOf(const std::string& path, char type, const std::vector<std::string>& names) {
        TFileData file;
        file.fullPath = path;
        file.recType = type;
        for (const std::string& name : names) {
            TLineData line;
            line.name = name;
            line.recordType = type;
            line.filePath = path;
            file.lines.push_back(line);
        }
        return file;
    }
    TestSupport::TempDir dir;
};

TEST_F(QCStored, CleanUpOfOneCategoryLeavesTheOthersAndOnlyRemovedItemsGo) {
    const std::vector<qc_results_struct> both = {ResultOf(TwoItems[0], 1, 1), ResultOf(TwoItems[1], 1, 2)};
    Store('S', "1001", "demo.s01", both);
    Store('S', "1002", "demo.s01", both);
    Store('R', "5001", "demo.r01", both);
    Store('S', "SXline-101", "Virtual", both);

    const std::string folder = dir.Path().string();
    // Line 1002 is gone from its file, and item 1 from the source configuration.
    const TFileData sources = FileOf("/survey/demo.s01", 'S', {"1001"});
    const std::vector<std::vector<std::string>> sourceItems = {TwoItems[0]};
    QC::CleanUpPlan plan = QC::PlanCleanUp(folder, 0, {&sources}, sourceItems);
    ASSERT_EQ(plan.Lines.size(), 1u);
    EXPECT_EQ(plan.Lines[0].name, "1002");
    ASSERT_EQ(plan.Results.size(), 1u);
    EXPECT_EQ(plan.ResultLines[0], "1001");
    EXPECT_EQ(plan.Results[0].idx, 1);
    EXPECT_NE(plan.Describe().find("1002 (demo.s01)"), std::string::npos);
    std::string error;
    ASSERT_TRUE(QC::ExecuteCleanUp(folder, plan, error)) << error;

    std::size_t results = 0;
    EXPECT_FALSE(Stored("1002", "demo.s01"));
    ASSERT_TRUE(Stored("1001", "demo.s01", &results));
    EXPECT_EQ(results, 1u);
    // Receiver and crossline source lines keep everything, though they share the items and the type.
    ASSERT_TRUE(Stored("5001", "demo.r01", &results));
    EXPECT_EQ(results, 2u);
    ASSERT_TRUE(Stored("SXline-101", "Virtual", &results));
    EXPECT_EQ(results, 2u);

    // No files, or no configuration: nothing is planned; a second clean-up finds nothing to do.
    EXPECT_TRUE(QC::PlanCleanUp(folder, 1, {}, {}).Empty());
    // An empty file list must not be read as every line being gone: SXline-101 is stored, yet the
    // plan stays empty.
    EXPECT_TRUE(QC::PlanCleanUp(folder, 2, {}, {}).Empty());
    EXPECT_TRUE(QC::PlanCleanUp(folder, 0, {&sources}, sourceItems).Empty());
    // The crossline category compares with its virtual file only.
    const TFileData crosslines = FileOf("Virtual", 'S', {"SXline-102"});
    plan = QC::PlanCleanUp(folder, 2, {&crosslines}, TwoItems);
    ASSERT_EQ(plan.Lines.size(), 1u);
    EXPECT_EQ(plan.Lines[0].name, "SXline-101");
    EXPECT_TRUE(plan.Results.empty());
}

// Which stored source lines a clean-up against the given files deletes.
TEST_F(QCStored, CleanUpDeletesOnlyLinesGoneFromTheirWholeFiles) {
    const std::string quoted = "O'Neil \"2\"; --";
    const std::string nonAscii = "Øresund_Δ'測線.s01";
    const std::vector<std::pair<std::string, std::string>> stored = {
        {"L1", "a.s01"}, {"L2", "a.s01"}, {"l1", "a.s01"}, {"L1", "b.s01"}, {quoted, nonAscii}};
    struct StoreFile {
        std::string path;
        std::vector<std::string> lines;
    };
    // The expected deletions follow the order of the stored list, because the check walks that
    // list. L1 of b.s01 gets its file name appended to tell it from L1 of a.s01.
    struct Case {
        const char* what;
        std::vector<StoreFile> files;
        std::vector<std::string> deleted;
    };
    // A file that is not given keeps its stored lines, while a file given without lines loses all
    // of them. In the trimming case the padded names match L1 and L2, the folder plays no part,
    // and only l1 is left without a partner.
    const std::vector<Case> cases = {
        {"no files delete nothing", {}, {}},
        {"every line still in its file", {{"/p/a.s01", {"L1", "L2", "l1"}}, {"/p/b.s01", {"L1"}}}, {}},
        {"lines gone from a file; names differ by case; other files stay", {{"/p/a.s01", {"L1"}}}, {"L2", "l1"}},
        {"names trimmed and files in other folders still match", {{"/q/a.s01 ", {" L1\t", "L2 "}}}, {"l1"}},
        {"the same name in another file is another line", {{"/p/b.s01", {"L2"}}}, {"L1 b.s01"}},
        {"a file emptied of its lines", {{"/p/b.s01", {}}}, {"L1 b.s01"}},
        {"quotes and non-ASCII names", {{"/p/" + nonAscii, {"other"}}}, {quoted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case may have deleted lines, so the database is dropped and all five are
        // stored again; otherwise a line gone earlier would count as deleted here.
        std::filesystem::remove_all(dir.Path() / "Database");
        for (const auto& [name, file] : stored) Store('S', name, file, {ResultOf(TwoItems[0], 1, 1)});
        std::vector<TFileData> files;
        for (const StoreFile& f : c.files) files.push_back(FileOf(f.path, 'S', f.lines));
        // The pointers are taken only after the files vector is complete, since a push_back can
        // move its elements and leave earlier addresses dangling.
        std::vector<const TFileData*> store;
        for (const TFileData& f : files) store.push_back(&f);
        std::string error;
        // TwoItems covers the stored item, so a line can disappear only because its file no longer
        // lists it.
        ASSERT_TRUE(QC::CleanQCDatabase(dir.Path().string(), 0, store, TwoItems, error)) << error;
        std::vector<std::string> deleted;
        for (const auto& [name, file] : stored)
            if (!Stored(name, file)) deleted.push_back(file == "b.s01" ? name + " b.s01" : name);
        EXPECT_EQ(deleted, c.deleted);
    }
}

TEST_F(QCStored, GatheringKeepsOrderAndNeverProcessedLines) {
    Store('S', "1001", "demo.s01", {ResultOf(TwoItems[0], 3, 1), ResultOf(TwoItems[1], 2, 2)}, 1001, 1);
    Store('S', "1003", "demo.s01", {ResultOf(TwoItems[0], 3, 4)}, 1003, 3);
    const TFileData file = FileOf("/survey/demo.s01", 'S', {"1003", "1002", "1001"});
    QC::GatheredResults gathered;
    ASSERT_EQ(QC::GatherStoredResults(dir.Path().string(), {&file.lines[0], &file.lines[1], &file.lines[2]}, true,
                                      false, gathered),
              QC::GatherStatus::Ok);
    ASSERT_EQ(gathered.Lines.size(), 3u);
    EXPECT_EQ(gathered.Lines[0].name, "1003");
    EXPECT_EQ(gathered.Lines[1].id, 0);
    EXPECT_TRUE(gathered.Results[1].empty());
    EXPECT_EQ(gathered.Lines[2].points.size(), 3u);
    // Store wrote a passed test for each series, but this call does not bring the outcomes back;
    // either form of having none is accepted.
    EXPECT_TRUE(gathered.Results[2][0].test_results.empty() || gathered.Results[2][0].test_results[0].tests.empty());
    QC::GatheredResults none;
    EXPECT_EQ(QC::GatherStoredResults(dir.Path().string(), {}, true, false, none), QC::GatherStatus::NothingToPlot);

    // One line with results of three and two series: five plots named by their series.
    QC::QCPlotSet plot;
    const std::vector<qc_line_struct> one = {gathered.Lines[2]};
    ASSERT_TRUE(QC::BuildQCPlot(one, {gathered.Results[2]}, plot));
    ASSERT_EQ(plot.Plots.size(), 5u);
    EXPECT_EQ(plot.Title, "ROV OR - Line 1001");
    EXPECT_EQ(plot.Plots[0].Name, Domain::QCSeriesPlotTitle(gathered.Results[2][0], one[0], gathered.Results[2][0].series[0]));
    // The series holds 1, 2 and no value. State 3 goes to the two values inside the limits of 0 to
    // 10, state 2 to the point without one.
    EXPECT_EQ(plot.Plots[0].States, (std::vector<std::int32_t>{3, 3, 2}));
    EXPECT_EQ(plot.Plots[0].Labels[1].shot, 101);
    EXPECT_EQ(plot.Plots[0].Labels[1].label, "G1");
    ASSERT_EQ(plot.Plots[0].Specs.size(), 1u);
    EXPECT_EQ(plot.XEnd, 2.0);
    // Never processed lines only: nothing to plot.
    EXPECT_FALSE(QC::BuildQCPlot({gathered.Lines[1]}, {gathered.Results[1]}, plot));
    ASSERT_TRUE(QC::BuildQCPlot(gathered.Lines, gathered.Results, plot));
    EXPECT_EQ(plot.Title, "ROV OR - multiple lines");
    EXPECT_EQ(plot.Plots.size(), 8u);
}

// Trends need no database: lines and results are built in memory, with results[i] belonging to
// lines[i]. A plot has one position per line.
TEST(QCTrends, DataTrendKeyedByItemAndTestTrendFromTheOutcome) {
    std::vector<qc_line_struct> lines(3);
    const char types[] = {'S', 'S', 'R'};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i].name = "L" + std::to_string(i);
        lines[i].seq = static_cast<int>(i) + 10;
        // The fraction makes truncation visible: 57.9 must show as 57, where rounding would give
        // 58.
        lines[i].number = 57.9 + static_cast<double>(i);
        lines[i].type = types[i];
    }
    std::vector<std::vector<qc_results_struct>> results(3);
    results[0] = {ResultOf(TwoItems[0], 2, 1), ResultOf(TwoItems[1], 1, 5)};
    // Line 1 lacks item 0 and has item 1 only; its item-1 statistic was not computed.
    results[1] = {ResultOf(TwoItems[1], 1, Domain::SPS::NoValue)};
    results[2] = {ResultOf(TwoItems[0], 2, 3)};
    results[2][0].test_results[0].tests[0].result = 2;  // INVALID
    results[0][0].test_results[1].tests[0].result = 0;  // FAIL

    QC::QCTrend trend(0, lines, results);
    QC::QCPlotSet data;
    ASSERT_TRUE(trend.DataTrend(data));
    ASSERT_EQ(data.Plots.size(), 3u);  // item 0: two series, item 1: one
    EXPECT_EQ(data.Plots[0].Name, results[0][0].item_name + " - S0 (m)");
    EXPECT_EQ(data.Plots[0].Values[0], (std::vector<double>{1, Domain::SPS::NoValue, 3}));
    EXPECT_EQ(data.Plots[0].States, (std::vector<std::int32_t>{3, 2, 3}));
    EXPECT_EQ(data.Plots[2].Values[0][0], 5);
    EXPECT_EQ(data.Plots[2].States, (std::vector<std::int32_t>{3, 2, 2}));
    EXPECT_EQ(data.XAxisLabel, "Seq");
    // Receiver lines show their truncated line number under every order.
    EXPECT_EQ(data.Plots[0].Labels[0].shot, 10);
    EXPECT_EQ(data.Plots[0].Labels[2].shot, 59);
    EXPECT_EQ(data.XEnd, 2.0);

    QC::QCPlotSet tests;
    // Order code 3 selects the line number, so the first label changes from 10 to 57 and the axis
    // from Seq to Line.
    ASSERT_TRUE(trend.TestTrend(3, tests));
    ASSERT_EQ(tests.Plots.size(), 3u);
    EXPECT_EQ(tests.Plots[1].Name, results[0][0].item_name + " - S1 - Total");
    EXPECT_EQ(tests.Plots[0].Values[0], (std::vector<double>{1, Domain::SPS::NoValue, 0}));  // INVALID is no pass
    EXPECT_EQ(tests.Plots[1].Values[0][0], 0);
    EXPECT_EQ(tests.Plots[0].Kind, QC::PlotKindPassFail);
    EXPECT_TRUE(tests.Plots[0].FrameOnly);
    EXPECT_EQ(tests.XAxisLabel, "Line");
    EXPECT_EQ(tests.Plots[0].Labels[0].shot, 57);

    // Files without sequence numbers: a trend by sequence names the lines by number instead of "0 0 0".
    std::vector<qc_line_struct> unsequenced = lines;
    for (qc_line_struct& line : unsequenced) line.seq = 0;
    QC::QCTrend byNumber(0, unsequenced, results);
    ASSERT_TRUE(byNumber.DataTrend(data));
    ASSERT_TRUE(byNumber.TestTrend(0, tests));
    for (const QC::QCPlotSet* set : {&data, &tests}) {
        EXPECT_EQ(set->XAxisLabel, "Line");
        EXPECT_EQ(set->Plots[0].Labels[0].shot, 57);
        EXPECT_EQ(set->Plots[0].Labels[1].shot, 58);
    }

    const std::vector<std::vector<qc_results_struct>> none(3);
    QC::QCTrend empty(0, lines, none);
    EXPECT_FALSE(empty.DataTrend(data));
    EXPECT_FALSE(empty.TestTrend(0, tests));
}

// Takes a typed range through its steps: ResolvePointRange matches the texts with the line's
// points, PointRangeWarning words what was not found, and ApplyPointRange stores the range and
// sets it on the line.
TEST_F(QCStored, PointRangeCheckedStoredAndPutBackWhenItCannotBe) {
    TLineData line;
    line.name = "1001";
    line.recordType = 'S';
    line.filePath = "/survey/demo.s01";
    for (double number : {101.0, 102.0, 103.0}) {
        Domain::SPS::point_struct point;
        point.pointNumber = number;
        line.points.push_back(point);
    }
    line.qcFirstPoint = 101;
    line.qcLastPoint = 103;

    // Points are compared by number: 102.0 finds point 102, while the edit keeps the text as typed
    // without its outer blanks. There is no point 7, so only the last end fails.
    QC::PointRangeEdit edit = QC::ResolvePointRange(line, " 102.0 ", "7", false);
    EXPECT_TRUE(edit.FirstFound);
    EXPECT_FALSE(edit.LastFound);
    EXPECT_EQ(edit.FirstText, "102.0");
    EXPECT_EQ(QC::PointRangeWarning("1001", edit), "Line 1001\n\nPoint 7 does not exist in line");
    edit = QC::ResolvePointRange(line, "x", "y", false);
    EXPECT_EQ(QC::PointRangeWarning("1001", edit),
              "Line 1001\n\nPoint x does not exist in line\n\nPoint y does not exist in line");
    // With the last argument true the typed texts are ignored and the ends become 101 and 103,
    // written without decimals.
    edit = QC::ResolvePointRange(line, "whatever", "", true);
    EXPECT_EQ(edit.FirstText, "101");
    EXPECT_EQ(edit.LastText, "103");

    // A line never processed gets its record with the range.
    edit = QC::ResolvePointRange(line, "103", "102", false);
    std::string error;
    // 103 to 102 runs against the point order and is stored as given, not swapped.
    ASSERT_TRUE(QC::ApplyPointRange(dir.Path().string(), line, edit, error)) << error;
    EXPECT_EQ(line.qcFirstPoint, 103);
    DB::QCDBManager manager(dir.Path().string());
    qc_line_struct stored;
    stored.name = "1001";
    stored.file_name = "demo.s01";
    ASSERT_TRUE(manager.ReadLinePoints(stored, true));
    EXPECT_EQ(stored.fsp, 103);
    EXPECT_EQ(stored.lsp, 102);
    EXPECT_EQ(stored.points.size(), 3u);

    // A project folder that cannot hold a database: reported, and the line keeps its old range.
    std::ofstream(dir.File("plain")) << "x";
    edit = QC::ResolvePointRange(line, "101", "103", false);
    EXPECT_FALSE(QC::ApplyPointRange(dir.File("plain"), line, edit, error));
    EXPECT_FALSE(error.empty());
    // The line still holds 103 to 102 from the successful call, the range the database has too; a
    // failed write must not leave the two apart.
    EXPECT_EQ(line.qcFirstPoint, 103);
    EXPECT_EQ(line.qcLastPoint, 102);
}

}  // namespace
