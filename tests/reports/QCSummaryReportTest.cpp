/*
 * Writes the attribute, comparison and source separation summaries into temporary folders and
 * checks the files by golden copies, by exact text and by Python's CSV reader. Each report takes
 * results in the same order as the lines, one list per line, and matches them to the enabled items
 * of its own type by id. The report objects share nothing between runs but the files on disk: a
 * later run reads the summary it finds and replaces the lines it covers. The remaining tests cover
 * name clashes, unusable folders, out-of-range points and empty results, often without writing a
 * file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "reports/AttributeReport.h"
#include "reports/SourceSeparationReport.h"
#include "support/TestSupport.h"
#include "reports/QCReportFixture.h"

using namespace App;
using namespace QCReportFixture;
namespace fs = std::filesystem;

namespace {

// Lets the golden files be stored with plain LF ends; the CR LF of the real output is checked
// separately.
std::string Unix(std::string text) {
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

// The expected file; VELMOR_WRITE_GOLDEN=1 writes it from what was made instead.
std::string Golden(const std::string& name, const std::string& made) {
    const fs::path golden = TestSupport::FixturesDir() / "reports" / name;
    // With the variable set, the file is written from the output and read straight back, so the
    // comparison cannot fail. Such a run renews the golden files and tests nothing about them.
    if (std::getenv("VELMOR_WRITE_GOLDEN")) TestSupport::WriteFileBytes(golden, made);
    return TestSupport::ReadFileBytes(golden);
}

void ExpectGolden(const std::string& file, const std::string& name) {
    const std::string made = Unix(TestSupport::ReadFileBytes(file));
    EXPECT_EQ(made, Golden(name, made)) << file;
}

// Lines 100 and 1001 of one file, with one attribute result each (two series over 4 and 3 points).
struct AttributeRun {
    // Both lists run in parallel: results[i] belongs to lines[i], and Add appends to the two
    // together.
    std::vector<qc_line_struct> lines;
    std::vector<std::vector<qc_results_struct>> results;

    void Add(const std::string& name, int n, double base, const std::string& code) {
        lines.push_back(Line(name, "/data/area1.s", 6));
        qc_results_struct r = Result(0, "Attributes - Instr. " + code, lines.back(), n);
        r.code = code;
        // The limit of base + 1.5 lets the first two depths pass and fails the rest: from base 10
        // with four values, 10 and 11 pass while 12 and 13 exceed 11.5. The second series has the
        // wide default limits, so it has no failures.
        r.series = {Series("Water Depth", "m", n, base, 8, base + 1.5), Series("Point Depth", "", n, -base, 1)};
        results.push_back({r});
    }
};

// A python reading of a CSV file: the number of fields of each row and one asked-for field.
std::string PythonCsv(const std::string& file, const std::string& expression) {
    // The expression sits inside a double-quoted shell argument, so it may use single quotes but
    // not double ones. Opening with newline='' leaves the CR LF ends to the csv module. print adds
    // the line feed that the expected strings end with.
    return TestSupport::CommandOutput("python3 -c \"import csv,sys; rows=list(csv.reader(open(sys.argv[1], newline='')));"
                                      " print(" + expression + ")\" '" + file + "'");
}

}  // namespace

TEST(QCSummaryReport, AttributeSummariesOverTwoRunsMatchTheGoldenFiles) {
    TestSupport::TempDir dir;
    Item item;
    item.code1 = "A1, A2";
    item.folder = dir.File("sum");
    const std::vector<Domain::QCParmList> items = {item.Parms()};
    std::vector<std::string> errors;

    AttributeRun first;
    first.Add("100", 4, 10.0, "A1, A2");
    first.Add("1001", 3, 20.0, "A1, A2");
    EXPECT_TRUE(AttributeReport(first.results, first.lines, items, false, errors).Write());
    AttributeRun second;
    second.Add("100", 2, 30.0, "A1, A2");
    EXPECT_TRUE(AttributeReport(second.results, second.lines, items, false, errors).Write());
    EXPECT_TRUE(errors.empty()) << errors.front();

    // The name is made from the data set's word, the codes and the item's series string, whose
    // trailing underscores are dropped: 01____________ ends as 01.
    const std::string base = item.folder + "/attribute_summary_Source_A1, A2__01";
    ExpectGolden(base + ".txt", "attribute_summary.txt");
    ExpectGolden(base + ".csv", "attribute_summary.csv");
    ExpectGolden(item.folder + "/100_A1, A2_Attribute.csv", "100_Attribute.csv");
    EXPECT_NE(TestSupport::ReadFileBytes(base + ".csv").find("\r\n"), std::string::npos) << "lines end with CR LF";

    // Skipping here ends the test, but the golden comparisons above have already run.
    if (TestSupport::CommandOutput("command -v python3").empty()) GTEST_SKIP() << "python3 absent";
    // Every row has as many fields as the header, and the code cell is one field.
    EXPECT_EQ(PythonCsv(base + ".csv", "sorted(set(len(r) for r in rows))"), "[15]\n");
    EXPECT_EQ(PythonCsv(base + ".csv", "[r[1] for r in rows[2:]]"), "['1001', '100']\n");
    // The code cell holds the point's own code, A2 for the first point, and not the item's list
    // A1, A2.
    EXPECT_EQ(PythonCsv(item.folder + "/100_A1, A2_Attribute.csv", "rows[1][0] + '|' + rows[1][1]"), "A2|100\n");
}

TEST(QCSummaryReport, ComparisonLineCsvKeepsItsColumnsWithEastingAndNorthing) {
    TestSupport::TempDir dir;
    Item item;
    item.type = 1;
    item.folder = dir.File("cmp");
    item.precision = "9";
    // The comma in the path is deliberate: it forces the writer to quote the field in the summary.
    std::vector<qc_line_struct> lines = {Line("2001", "/data/b,c.s", 4)};
    qc_results_struct r = Result(1, "Comparison", lines[0], 3);
    r.compare_name = "other file.s";
    r.compare.compare_file = "/x/other file.s";
    r.compare.compare_line = "2001";
    // The third point has no compared index, and its Index2 cell is expected to be 0.
    r.compare.compare_point_indexes = {4, 5};  // shorter than the point list
    r.series = {Series("Radial", "m", 3, 1.0, 0, 2.5)};
    // Only the value is taken away; the pass flag made by Series stays. The row must therefore
    // leave both the value and its limit column empty because of the value alone.
    r.series[0].values[1] = NO_VALUE;
    std::vector<std::vector<qc_results_struct>> results = {{r}};
    std::vector<std::string> errors;
    EXPECT_TRUE(CompareReport(results, lines, {item.Parms()}, false, true, errors).Write());

    const std::string csv = item.folder + "/2001 - other file.s_Compare.csv";
    ASSERT_TRUE(fs::exists(csv)) << "files: " << TestSupport::CommandOutput("ls '" + item.folder + "'");
    // Radial is 1, missing and 3 against a limit of 2.5, so only the third row says FAIL and the
    // last row counts 1. That last row has as many commas as the header, which puts the count
    // under the limit column. Precision 9 comes out as six decimals.
    EXPECT_EQ(Unix(TestSupport::ReadFileBytes(csv)),
              "Code,Line,Shot,Index1,Index2,E,N,Radial (m),-2.5 <=> 2.5\n"
              "A2,2001,5001.00,1,4,600000.0,7000000.5,1.000000,\n"
              "A1,2001,5002.00,2,5,600010.0,7000005.5,,\n"
              "A1,2001,5003.00,1,0,600020.0,7000010.5,3.000000,FAIL\n"
              "Test failures:,,,,,,,,1\n");
    // The summary name drops the extension of the compared file, while the name of the line's CSV
    // above keeps it.
    const std::string summary = item.folder + "/compare_summary_Source_vs_other file___01.csv";
    ASSERT_TRUE(fs::exists(summary));
    if (TestSupport::CommandOutput("command -v python3").empty()) GTEST_SKIP() << "python3 absent";
    EXPECT_EQ(PythonCsv(summary, "rows[2][:3]"), "['/data/b,c.s', 'other file.s', '2001']\n")
        << "a file name with a comma stays one field";
}

TEST(QCSummaryReport, ResultsMeetTheirItemsByIdNotByPosition) {
    // A comparison with two compared lines gives two results, a failed attribute item none: the
    // water depth result comes fourth while its item is third.
    TestSupport::TempDir dir;
    // The ids 4, 7 and 2 differ from the positions 0, 1 and 2 on purpose, so a lookup by position
    // finds the wrong result or none.
    Item comparison, failed, depth;
    comparison.type = 1;
    comparison.id = 4;
    failed.id = 7;
    failed.code1 = "F1";
    depth.id = 2;
    depth.code1 = "D1";
    comparison.folder = failed.folder = depth.folder = dir.File("sum");
    const std::vector<Domain::QCParmList> items = {comparison.Parms(), failed.Parms(), depth.Parms()};
    std::vector<qc_line_struct> lines = {Line("3001", "/d/s.s", 3)};
    std::vector<qc_results_struct> lineResults;
    for (const char* other : {"one.s", "two.s"}) {
        // Both results carry the id 4 of the one comparison item, since each compared line gives a
        // result of its own.
        qc_results_struct r = Result(1, "Comparison", lines[0], 3, 4);
        r.compare_name = other;
        r.series = {Series("Radial", "m", 3, 50.0)};
        lineResults.push_back(r);
    }
    qc_results_struct wd = Result(0, "Attributes - Instr. D1", lines[0], 3, 2);
    wd.code = "D1";
    wd.series = {Series("Water Depth", "m", 3, 12.0)};
    lineResults.push_back(wd);
    const std::vector<std::vector<qc_results_struct>> results = {lineResults};
    std::vector<std::string> errors;

    AttributeReport attributes(results, lines, items, false, errors);
    // Only the two attribute items count, and the second argument of ResultOf indexes these, not
    // the full item list: 0 is the failed item and 1 the depth item.
    ASSERT_EQ(attributes.ItemCount(), 2);
    EXPECT_EQ(attributes.ResultOf(0, 0), nullptr) << "the failed item has no result";
    ASSERT_NE(attributes.ResultOf(0, 1), nullptr);
    EXPECT_EQ(attributes.ResultOf(0, 1)->item_name, "Attributes - Instr. D1");
    // The false return concerns the failed item; the depth item's summary is still written and is
    // read next.
    EXPECT_FALSE(attributes.Write()) << "a missing result is a summary not written";
    const std::string text = TestSupport::ReadFileBytes(depth.folder + "/attribute_summary_Source_D1__01.txt");
    EXPECT_NE(text.find("Water Depth (m)"), std::string::npos) << text;
    EXPECT_EQ(text.find("Radial"), std::string::npos) << text;

    EXPECT_TRUE(CompareReport(results, lines, items, false, false, errors).Write());
    // One comparison item gives one summary, named after the first compared file, with a row for
    // each compared line. The CSV files of the line are separate for each compared file.
    const std::string csv = TestSupport::ReadFileBytes(depth.folder + "/compare_summary_Source_vs_one___01.csv");
    EXPECT_NE(csv.find("/d/s.s,one.s,3001"), std::string::npos) << csv;
    EXPECT_NE(csv.find("/d/s.s,two.s,3001"), std::string::npos) << "each compared line has its row: " << csv;
    EXPECT_TRUE(fs::exists(depth.folder + "/3001 - two.s_Compare.csv"));
}

TEST(QCSummaryReport, ClashingItemsWriteDistinctFilesAndBadInputIsReported) {
    TestSupport::TempDir dir;
    Item a, b;
    a.folder = b.folder = dir.File("same");
    b.id = 1;
    // The first item's series string loses its trailing underscores in the name, so it also ends
    // as 01 and the two items ask for the same files.
    b.series = "01";  // the same names as a, written by another item
    std::vector<qc_line_struct> lines = {Line("3001", "/data/s.s", 4)};
    qc_results_struct r = Result(0, "Attributes", lines[0], 4);
    r.series = {Series("Water Depth", "m", 4, 1.0)};
    qc_results_struct other = r;
    other.idx = 1;
    // The constant 9 marks this result's files. Without the _2 names the second item would
    // overwrite the first, and the 9.00 looked for below tells which item wrote which file.
    other.series[0].values.assign(4, 9.0);
    std::vector<std::vector<qc_results_struct>> results = {{r, other}};
    std::vector<std::string> errors;
    EXPECT_TRUE(AttributeReport(results, lines, {a.Parms(), b.Parms()}, false, errors).Write());
    for (const char* name : {"attribute_summary_Source___01.txt", "attribute_summary_Source___01_2.txt",
                             "attribute_summary_Source___01.csv", "attribute_summary_Source___01_2.csv",
                             "3001_Attribute.csv", "3001_Attribute_2.csv"})
        EXPECT_TRUE(fs::exists(a.folder + "/" + name)) << name;
    EXPECT_NE(TestSupport::ReadFileBytes(a.folder + "/3001_Attribute_2.csv").find("9.00"), std::string::npos);

    // A line name that would climb out of the folder, and a result past the line's points.
    std::vector<qc_line_struct> evil = {Line("../../escape", "/data/s.s", 4)};
    qc_results_struct past = Result(0, "Attributes", evil[0], 4);
    // The line has four points, positions 0 to 3, so 40 has no point to refer to.
    past.point_indexes.back() = 40;
    std::vector<std::vector<qc_results_struct>> evilResults = {{Result(0, "Attributes", evil[0], 2)}};
    EXPECT_TRUE(AttributeReport(evilResults, evil, {a.Parms()}, false, errors).Write());
    // Each of the two climbing parts becomes underscores, which keeps the file directly in the
    // report folder.
    EXPECT_TRUE(fs::exists(a.folder + "/____escape_Attribute.csv"));
    evilResults[0][0] = past;
    // Cleared so that the count below covers the out-of-range result alone.
    errors.clear();
    EXPECT_FALSE(AttributeReport(evilResults, evil, {a.Parms()}, false, errors).Write());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("does not fit"), std::string::npos) << errors[0];
}

TEST(QCSummaryReport, AFolderThatIsARegularFileFailsWithAMessage) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("plain"), "keep me");
    Item item;
    item.folder = dir.File("plain");
    std::vector<qc_line_struct> lines = {Line("1", "/d/s.s", 3)};
    qc_results_struct r = Result(0, "Attributes", lines[0], 3);
    r.series = {Series("Water Depth", "m", 3, 1.0)};
    std::vector<std::vector<qc_results_struct>> results = {{r}};
    std::vector<std::string> errors;
    EXPECT_FALSE(AttributeReport(results, lines, {item.Parms()}, false, errors).Write());
    ASSERT_EQ(errors.size(), 1u) << "one message for the folder, not one per file";
    EXPECT_NE(errors[0].find(item.folder), std::string::npos) << errors[0];
    EXPECT_EQ(TestSupport::ReadFileBytes(item.folder), "keep me");

    // A summary that cannot be read is reported once; the other files are still written.
    item.folder = dir.File("ok");
    // A directory under the summary's own name makes that one file unreadable while the folder
    // around it can still be written.
    fs::create_directories(item.folder + "/attribute_summary_Source___01.txt");
    lines.push_back(Line("2", "/d/s.s", 3));
    results.push_back(results[0]);
    errors.clear();
    EXPECT_FALSE(AttributeReport(results, lines, {item.Parms()}, false, errors).Write());
    // Two lines go into the same summary, but its failure is reported once.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("attribute_summary_Source___01.txt"), std::string::npos) << errors[0];
    EXPECT_TRUE(fs::exists(item.folder + "/attribute_summary_Source___01.csv"));
    EXPECT_TRUE(fs::exists(item.folder + "/2_Attribute.csv"));
}

TEST(QCSummaryReport, SourceSeparationItemsMapToTheirResults) {
    // Items: attribute (on), separation A (on), comparison (off), separation B (on).
    Item attribute, a, comparison, b;
    a.id = 1;
    comparison.id = 2;
    b.id = 3;
    a.type = b.type = 2;
    comparison.type = 1;
    comparison.enabled = false;
    a.code1 = "A1";
    a.code2 = "B1";
    a.series = "013___________";
    b.series = "2";
    std::vector<qc_line_struct> lines = {Line("1", "/d/s.s", 3), Line("2", "/d/s.s", 3)};
    std::vector<std::vector<qc_results_struct>> results(2);
    // The results carry the item ids 0, 1 and 3. Id 2 belongs to the comparison that is switched
    // off and has no result.
    for (int i = 0; i < 2; ++i) {
        results[i].push_back(Result(0, "attr", lines[i], 3, 0));
        results[i].push_back(Result(2, "sepA", lines[i], 3, 1));
        results[i].push_back(Result(2, "sepB", lines[i], 3, 3));
    }
    results[1].pop_back();  // line 2 has no result for B
    std::vector<std::string> errors;
    SourceSeparationReport report(results, lines, {attribute.Parms(), a.Parms(), comparison.Parms(), b.Parms()},
                                  false, errors);
    // Only enabled items of type 2 count, so A is 0 and B is 1 in the calls below, although they
    // stand at 1 and 3 in the item list.
    ASSERT_EQ(report.ItemCount(), 2);
    EXPECT_EQ(report.ResultOf(0, 0)->item_name, "sepA");
    EXPECT_EQ(report.ResultOf(0, 1)->item_name, "sepB");
    // A line without a result for an item gives a null pointer, so callers must check it before
    // reading.
    EXPECT_EQ(report.ResultOf(1, 1), nullptr);
    // The two code lists are joined by a hyphen, which stays even when both are empty, as the
    // second name shows.
    EXPECT_EQ(fs::path(report.SummaryFileName(0, "/f", "txt")).filename(), "source_separation_summary__A1-B1_013.txt");
    EXPECT_EQ(fs::path(report.SummaryFileName(1, "/f", "csv")).filename(), "source_separation_summary__-_2.csv");
}

TEST(QCSummaryReport, SourceSeparationSecondRunReplacesTheBlockAndRow) {
    TestSupport::TempDir dir;
    Item item;
    item.type = 2;
    item.code1 = "A1, A2";
    item.code2 = "B1";
    item.series = "01____________";
    item.folder = dir.File("sep");
    // Each call builds new lines and a new report but writes to the same folder, since item is
    // captured by reference. Only the files carry over from one call to the next.
    auto run = [&](const std::vector<std::string>& names, double base, const std::string& precision) {
        item.precision = precision;
        std::vector<qc_line_struct> lines;
        std::vector<std::vector<qc_results_struct>> results;
        for (const std::string& name : names) {
            lines.push_back(Line(name, "/d/s.s", 5));
            qc_results_struct r = Result(2, "Separation", lines.back(), 5);
            r.code = "A1, A2-B1";
            // Crossline has four values for five points, so the last point has none. Its columns
            // must still be present in that row.
            r.series = {Series("Radial", "m", 5, base, 0, base + 2.5), Series("Crossline", "m", 4, base, 1)};
            r.series[0].values[2] = NO_VALUE;
            // Series has already computed the statistics from the full values, so they must be
            // made again after one is taken away, or the summary would not fit the list.
            ComputeSeriesStats(r.series[0]);
            results.push_back({r});
        }
        std::vector<std::string> errors;
        EXPECT_TRUE(SourceSeparationReport(results, lines, {item.Parms()}, false, errors).Write());
        EXPECT_TRUE(errors.empty());
    };
    // A precision that is not a number must not stop the report; the golden file fixes how the
    // values are then printed.
    run({"7", "8"}, 1.0, "abc");
    const std::string lineCsv = item.folder + "/7_A1, A2-B1_Source_Separation.csv";
    ExpectGolden(lineCsv, "7_Source_Separation.csv");
    run({"7"}, 100.0, "9");
    const std::string base = item.folder + "/source_separation_summary__A1, A2-B1_01";
    ExpectGolden(base + ".txt", "source_separation_summary.txt");
    ExpectGolden(base + ".csv", "source_separation_summary.csv");
    EXPECT_NE(TestSupport::ReadFileBytes(lineCsv).find(",100.000000,"), std::string::npos) << "9 gives 6 decimals";

    if (TestSupport::CommandOutput("command -v python3").empty()) GTEST_SKIP() << "python3 absent";
    // Seven rows: the header, five points and the row of failure counts, each with the same eight
    // fields.
    EXPECT_EQ(PythonCsv(lineCsv, "[len(r) for r in rows]"), "[8, 8, 8, 8, 8, 8, 8]\n")
        << "a series without a value at a point keeps its columns";
    // Row 0 is the header, so rows[3] is the point at position 2, whose Radial was removed.
    // Python's and gives the code when the cell is empty and False otherwise, so one printed value
    // checks both.
    EXPECT_EQ(PythonCsv(lineCsv, "rows[3][4] == '' and rows[3][0]"), "A1, A2-B1\n");
}

TEST(QCSummaryReport, EmptyPointListsReceiverLinesAndDataSetWords) {
    std::vector<qc_line_struct> lines = {Line("R1", "/d/r.r", 3, 'R', 12)};
    qc_results_struct r = Result(0, "Attributes", lines[0], 0);
    r.series = {Series("Water Depth", "m", 0, 0.0)};
    std::vector<std::vector<qc_results_struct>> results = {{r}};
    std::vector<std::string> errors;
    std::vector<Domain::QCParmList> items;
    // The data sets 0 to 3 each have a word in the file name; 7 has none and leaves an empty place
    // there.
    for (int set : {0, 1, 2, 3, 7}) {
        Item item;
        item.dataSet = set;
        items.push_back(item.Parms());
    }
    AttributeReport report(results, lines, items, false, errors);
    const char* words[] = {"Source", "Receiver", "Crossline Source", "Crossline Receiver", ""};
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(fs::path(report.SummaryFileName(k, "/f", "txt")).filename(),
                  std::string("attribute_summary_") + words[k] + "___01.txt");

    const std::vector<std::string> block = report.TextBlock(lines[0], r);
    // The last six lines are enough to see the ending. The first and last point are 0.00 because
    // the result has no points, although the line itself runs from 5001 to 5003.
    const std::vector<std::string> tail(block.end() - 6, block.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"First point: 0.00", "Last point:  0.00", "Num points:  0", "",
                                              "No matching points found", std::string(28, '_')}));
    // The line was made with sequence 12, which must not appear in the row. The count is 0, and
    // the cells after it stay empty without values.
    EXPECT_EQ(report.SummaryCsvRow(lines[0], r), "/d/r.r,R1,0,,,") << "a receiver line has no sequence";
    // Without points just the header and the failure counts remain. The limits printed are the
    // fixture's default of 1e9 on both sides.
    EXPECT_EQ(report.LineCsv(lines[0], r, items[0]),
              (std::vector<std::string>{"Code,Line,Shot,Index,Water Depth (m),-1000000000.0 <=> 1000000000.0",
                                        "Test failures:,,,,,0"}));
}
