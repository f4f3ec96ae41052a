/*
 * Writes line reports for small made-up lines into temporary folders and reads them back with
 * outside PDF tools, then checks the parts that decide what a report looks like. The end-to-end
 * tests go through QCRunReports: a line report is written first, the summaries close the run, and
 * then the PDF is opened. The tests of sections, names, headers and plot lists call the report
 * manager's side directly, without a PDF to read. The last test follows one result through the
 * plot data factory, where Create fills in the caller's parameters and Build makes the series from
 * them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "domain/ShotEvents.h"
#include "reports/QCLineReport.h"
#include "reports/QCReportManager.h"
#include "reports/QCRunReports.h"
#include "reports/ReportMultiplot.h"
#include "reports/ReportPlot.h"
#include "reports/VelmorReportPlotData.h"
#include "reports/VelmorReportPlotDataFactory.h"
#include "reports/QCReportFixture.h"
#include "support/TestSupport.h"

#include <QImage>

using namespace QCReportFixture;
namespace fs = std::filesystem;

namespace {

// Tests that read a PDF back ask this first and skip without the tools, so a machine lacking them
// shows skipped tests rather than failures about the report.
bool HavePdfTextAndQpdf() {
    return TestSupport::HaveCommand("pdftotext") && TestSupport::HaveCommand("qpdf");
}

// A line with an attribute result (one failing test with a range), a comparison result with the
// series Radial, Crossline, Inline and Bearing, and a result for codes the line does not hold.
struct LineRun : LineResults {
    // Twelve points, 5001 to 5012, with the attribute result over the first ten. The depths run
    // from 20 to 29 against a limit of 25, so the last four fail; the comparison values start at
    // 0.5 against a limit of 3, so they fail from the fourth on.
    LineRun() : LineResults("1001", 12, 10, 25.0, 3.0) {}
};

QC::QCReportSettings Settings(const std::string& folder, bool text) {
    QC::QCReportSettings settings;
    settings.ReportFolder = folder;
    settings.ReportPrefix = "P5";
    settings.PlotsPerPage = 2;
    settings.WriteTestResultsText = text;
    return settings;
}

}  // namespace

TEST(QCReportManager, LinePdfAndTextEndToEnd) {
    if (!HavePdfTextAndQpdf()) GTEST_SKIP() << "pdftotext or qpdf missing";
    TestSupport::TempDir dir;
    LineRun run;
    std::vector<std::string> errors;
    App::QCRunReports reports("Demo");
    ASSERT_TRUE(reports.WriteLineReport(run.line, run.results, Settings(dir.Path().string(), true), errors));
    // The run's end, by which its reports are under their names.
    reports.WriteSummaries({}, {}, Settings(dir.Path().string(), true), errors);
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();

    const std::string pdf = dir.File("QC_P5_1001.pdf");
    ASSERT_TRUE(fs::exists(pdf));
    const std::string text = TestSupport::CommandOutput("pdftotext -layout '" + pdf + "' -");
    // Stopping after page 1 limits this text to the title page, so the words below cannot be
    // satisfied by a later page.
    const std::string first = TestSupport::CommandOutput("pdftotext -layout -l 1 '" + pdf + "' -");
    for (const char* expected : {"ROV OR REPORT", "Project:", "Demo", "Point Range: 5001-5012"})
        EXPECT_NE(first.find(expected), std::string::npos) << expected;
    // The headers name the line's range 5001-5012 even for Water Depth, whose result ends at 5010.
    // The fixture's three tests carry the outcomes 0, 1 and 2, one for each of the three outcome
    // words.
    for (const char* expected : {"ROV OR Report - Project Demo - Line 1001", "Water Depth - Points 5001-5012",
                                 "Comparison vs compare.s - Points 5001-5012", "Test Results", "Water Depth (m)",
                                 "Spec test", "FAIL", "PASS", "INVALID",
                                 "Line does not contain instrument code: ZZ"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;

    const std::string outline = TestSupport::CommandOutput("qpdf --json --json-key=outlines '" + pdf + "'");
    std::size_t water = outline.find("\"title\": \"Water Depth\""), comparison = outline.find("\"title\": \"Comparison\""),
                codes = outline.find("\"title\": \"Codes ZZ\"");
    // These checks must stand beside the order checks: npos is the largest size_t, so a missing
    // last title would still compare as coming after the others.
    EXPECT_NE(water, std::string::npos) << outline;
    EXPECT_NE(comparison, std::string::npos);
    EXPECT_NE(codes, std::string::npos);
    EXPECT_LT(water, comparison);
    EXPECT_LT(comparison, codes);
    // Every font is one of the program's report fonts, embedded, whatever fontconfig would pick for the
    // styles' names.
    if (!TestSupport::CommandOutput("command -v pdffonts").empty()) {
        std::istringstream fonts(TestSupport::CommandOutput("pdffonts '" + pdf + "'"));
        std::string row;
        int count = 0;
        bool mono = false;
        for (int n = 0; std::getline(fonts, row); ++n) {
            // pdffonts prints a heading row and a row of dashes before the fonts.
            if (n < 2 || row.empty()) continue;
            std::istringstream cells(row);
            std::vector<std::string> words{std::istream_iterator<std::string>(cells), {}};
            ASSERT_GE(words.size(), 6u) << row;
            EXPECT_NE(row.find("VelmorReport"), std::string::npos) << row;
            // The columns are counted from the end because a font type such as CID TrueType is
            // itself two words. The last five words are embedded, subset, unicode and the two
            // numbers of the object ID. The size check above keeps this index in range.
            EXPECT_EQ(words[words.size() - 5], "yes") << "embedded: " << row;
            mono = mono || row.find("VelmorReportMono") != std::string::npos;
            ++count;
        }
        EXPECT_GT(count, 0);
        EXPECT_TRUE(mono) << "the fixed-pitch styles print in the mono report font";
    }
    // atoi gives 0 for empty output, so a PDF that qpdf cannot read fails the page check below.
    const int pages = std::atoi(TestSupport::CommandOutput("qpdf --show-npages '" + pdf + "'").c_str());
    EXPECT_GE(pages, 5) << "title, attribute plots, comparison plots and scatter, the message page";

    const std::string txt = TestSupport::ReadFileBytes(dir.File("QC_P5_1001.txt"));
    // A position of 0 means the text report begins with exactly this: a rule of 133 underscores,
    // the line and the first result's header, with CR LF line ends.
    EXPECT_EQ(txt.find(std::string(133, '_') + "\r\nLine: 1001\r\n\r\nWater Depth - Point 5001-5012\r\n"), 0u);
    // Ranges hold positions in the line, printed as point number and point index. Position 2 is
    // point 5001 + 2 = 5003 with index 1 + 2 % 2 = 1, and position 4 is 5005-1. The single-point
    // range {7, 7} gives 5008-2 at both ends.
    EXPECT_NE(txt.find("\r\n5003-1 - 5005-1\r\n5008-2 - 5008-2\r\n\r\n"), std::string::npos) << txt;
}

namespace {

// Of a rendered page: the longest run of dark pixels down any column (a plot's value axis), as a
// share of the page's height.
double TallestLine(const std::string& pdf, int page) {
    // The image goes beside the PDF, so it disappears with the test's temporary folder. With
    // -singlefile pdftoppm adds no page number, which makes the name exactly the stem plus .png.
    const std::string stem = (fs::path(pdf).parent_path() / ("page" + std::to_string(page))).string();
    TestSupport::CommandOutput("pdftoppm -r 40 -gray -png -singlefile -f " + std::to_string(page) + " -l " +
                               std::to_string(page) + " '" + pdf + "' '" + stem + "'");
    const QImage image(QString::fromStdString(stem + ".png"));
    // A page that does not exist or was not rendered counts as height 0, which fails the caller's
    // lower bound instead of dividing by a zero height.
    if (image.isNull()) return 0;
    int longest = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0, run = 0; y < image.height(); ++y) {
            // One lighter pixel ends the run, so only an unbroken vertical stroke grows long; the
            // letters of a text line give short runs. The threshold of 235 also lets grey,
            // smoothed strokes count as dark.
            run = qGray(image.pixel(x, y)) < 235 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    return static_cast<double>(longest) / image.height();
}

}  // namespace

TEST(QCReportManager, PlotsShareThePageTheyHoldWithTheTestResultsBelow) {
    if (!HavePdfTextAndQpdf() || TestSupport::CommandOutput("command -v pdftoppm").empty())
        GTEST_SKIP() << "poppler or qpdf missing";
    struct Case {
        const char* what;
        int plotsPerPage, series, tests;
        double tallest;      // the plot's height on page 2 at least, as a share of the page
        int resultsPage;     // the page the test results begin on
    };
    // Page 1 is the title, so the plots start on page 2. A results page of 2 means the test
    // results fit under the plots, and 3 means they moved on and left the plots the page. The
    // heights are lower bounds, with slack for captions and margins.
    const Case cases[] = {
        {"one plot of four a page, its results below it", 4, 1, 2, 0.55, 2},
        {"two plots of four share the page above their results", 4, 2, 2, 0.25, 2},
        {"results too long to share the page: the plot takes the page", 4, 1, 40, 0.75, 3},
        {"one plot a page keeps its whole page", 1, 1, 2, 0.75, 3},
    };
    for (const Case& c : cases) {
        TestSupport::TempDir dir;
        qc_line_struct line = Line("1001", "/data/area1.s", 12);
        qc_results_struct result = Result(0, "Water Depth", line, 10);
        result.series.clear();
        for (int s = 0; s < c.series; ++s) result.series.push_back(Series("Depth " + std::to_string(s), "m", 10, 20.0 + s));
        result.test_results.resize(1);
        // Inside a TEST body the plain name Test is gtest's base class, which hides the fixture's
        // function, so the namespace has to be written out. The tests have no ranges, so their
        // number alone sets the length of the results.
        for (int t = 0; t < c.tests; ++t) result.test_results[0].tests.push_back(QCReportFixture::Test("Spec test " + std::to_string(t), 1));
        std::vector<std::string> errors;
        App::QCRunReports reports("Demo");
        QC::QCReportSettings settings = Settings(dir.Path().string(), false);
        settings.PlotsPerPage = c.plotsPerPage;
        ASSERT_TRUE(reports.WriteLineReport(line, {result}, settings, errors)) << c.what;
        reports.WriteSummaries({}, {}, settings, errors);
        const std::string pdf = dir.File("QC_P5_1001.pdf");
        EXPECT_GE(TallestLine(pdf, 2), c.tallest) << c.what;
        const auto onPage = [&](int page) {
            return TestSupport::CommandOutput("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                              " '" + pdf + "' -");
        };
        EXPECT_NE(onPage(c.resultsPage).find("Test Results"), std::string::npos) << c.what;
        // The heading and the last test must be on the same page: with 40 tests, that is Spec test
        // 39 on page 3.
        EXPECT_NE(onPage(c.resultsPage).find("Spec test " + std::to_string(c.tests - 1)), std::string::npos)
            << c.what << ": the results are kept whole";
        // When the results moved on, page 2 must not hold their heading either, or the block would
        // have been split.
        if (c.resultsPage == 3) {
            EXPECT_EQ(onPage(2).find("Test Results"), std::string::npos) << c.what;
        }
    }
}

TEST(ReportMultiplot, AGridCellGrowsToThePagesFreeHeight) {
    struct Case {
        const char* what;
        // The row counts from 0, rows is how many rows the page really uses, and room is the
        // height to leave free under them.
        int row, rows, room;
        int height, y;
    };
    // An area 700 high with gaps of 14 and a grid of four rows: a share of 164 from y 100.
    const Case cases[] = {
        {"a full page keeps the grid", 1, 4, 0, 164, 100 + 178},
        {"a single plot takes the page", 0, 1, 0, 700, 100},
        {"and leaves room below it", 0, 1, 200, 500, 100},
        {"unless the room would take its share", 0, 1, 600, 700, 100},
        {"two rows share the rest", 1, 2, 100, 293, 100 + 307},
        {"a full page never shrinks for the room", 3, 4, 100, 164, 100 + 3 * 178},
    };
    // Each used row gets an equal part of the height left after the room and the gaps: two rows
    // with a room of 100 get (700 - 100 - 14) / 2 = 293, and the second starts 293 + 14 = 307
    // down. When that part would be less than the grid's 164, the room is ignored, as with one row
    // and a room of 600.
    for (const Case& c : cases) {
        App::PlotCellLayout cell;
        cell.area_height = 700;
        // Integer division: 658 / 4 gives 164, so the grid's rows lie 164 + 14 = 178 apart.
        cell.cell_height = (700 - 3 * 14) / 4;
        cell.cell_y = 100 + c.row * (cell.cell_height + 14);
        // The cell is changed in place, and its height and position must go in as the plain grid
        // would set them.
        App::ReportMultiplot::ShareFreeHeight(cell, c.row, c.rows, c.room);
        EXPECT_EQ(cell.cell_height, c.height) << c.what;
        EXPECT_EQ(cell.cell_y, c.y) << c.what;
    }
}

TEST(QCReportManager, SectionsReportRangesThatDoNotFit) {
    LineRun run;
    // With twelve points the valid positions are 0 to 11. The first range ends past them, the
    // second begins before them, and only {1, 1} fits, so two messages are due.
    run.results[0].test_results[0].tests[0].ranges = {{2, 40}, {-1, 0}, {1, 1}};
    std::vector<std::string> errors;
    const auto sections = QCReportSections(run.results, run.line, errors);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(errors.size(), 2u);
    const std::vector<std::string>& s = sections[0];
    // Position 1 is point 5002 with index 1 + 1 % 2 = 2. The range that fits is still printed once
    // although its neighbours were refused.
    EXPECT_EQ(std::count(s.begin(), s.end(), "5002-2 - 5002-2"), 1);
    // A result without tests: underscores, line, empty, item line, empty.
    EXPECT_EQ(sections[2].size(), 5u);

    // A report without its text file still tells of them.
    errors.clear();
    TestSupport::TempDir dir;
    EXPECT_TRUE(WriteQCReports(qc_report_parms_struct(run.results, run.line, dir.Path(), "", 1, errors), {}));
    // Counted by their wording, so that other messages in the list would not disturb the number.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.find("lies outside the line's points") != std::string::npos; }),
              2);

    errors.clear();
    // Without results the call fails before the folder matters: the one message is about the
    // missing results, and none is about /nowhere.
    EXPECT_FALSE(WriteQCReports(qc_report_parms_struct({}, run.line, "/nowhere", "", 1, errors), {}));
    EXPECT_EQ(errors, std::vector<std::string>{"Line 1001: nothing to report"});
}

TEST(QCReportManager, FileNamesStayInTheReportFolder) {
    struct Case {
        std::string prefix, line, file;
        bool sps;
        std::string expected;
    };
    const Case cases[] = {
        {"", "1001", "C:\\Data\\area1.s", false, "/r/QC_1001.pdf"},
        {"A", "1001", "C:\\Data\\area1.s", false, "/r/QC_A_1001.pdf"},
        // A QC name that keeps its blanks, beside a line of the name without them.
        {"P5", "  1001", "D:\\x\\s2023.s01", true, "/r/QC_P5_2..1001..0_s2023.pdf"},
        {"../up", "../../etc/x", "/a/b.s", false, "/r/QC___up_____etc_x.pdf"},
        {"", "..", "/a/b.s", false, "/r/QC___.pdf"},
    };
    // Only the name is built here and nothing is written to /r. The source file's stem, such as
    // s2023, joins the name only when sps is set. Path parts in a prefix or line name become
    // underscores, so ../up ends as __up and the file stays directly in the folder.
    for (const Case& c : cases) {
        qc_line_struct line = Line(c.line, c.file, 2);
        std::vector<qc_results_struct> results;
        std::vector<std::vector<std::string>> blocks;
        std::vector<std::string> messages;
        const std::string folder = "/r";
        Domain::QCReportManager manager(results, line, blocks, folder, c.prefix, 1, messages,
                                        Domain::QCReportOptions{"P", c.sps, false});
        EXPECT_EQ(manager.ReportFileName("pdf"), c.expected) << c.line;
    }
}

TEST(QCReportManager, HeaderAndPlotList) {
    LineRun run;
    std::vector<std::vector<std::string>> blocks;
    std::vector<std::string> messages;
    const std::string folder = "/r", prefix;
    run.results[1].item_name = "  Comparison  ";
    // With its 101 characters and the point range behind it, the name is too long for one header
    // line.
    run.results[0].item_name = std::string(60, 'x') + " " + std::string(40, 'y');
    Domain::QCReportManager manager(run.results, run.line, blocks, folder, prefix, 3, messages, {"Demo", false, false});
    EXPECT_EQ(manager.ResultHeader(run.results[1]).line2, "Comparison vs compare.s - Points 5001-5012");
    const auto split = manager.ResultHeader(run.results[0]);
    // Joining the two parts must give the full header back, so the split neither drops nor adds a
    // character, the blank included.
    EXPECT_EQ(split.line2 + split.line3, run.results[0].item_name + " - Points 5001-5012");
    EXPECT_FALSE(split.line3.empty());

    // Radial, Crossline, Inline, then a page of its own for the scatter, then Bearing.
    const auto plots = manager.BuildPlotList(1);
    ASSERT_EQ(plots.size(), 7u);
    // The two entries of kind 9 carry no series (-1) and change the page layout: the first sets
    // one plot down for the scatter, and the second returns to the three plots a page given to the
    // manager. The second entry with series 1 is the scatter itself.
    const std::int32_t kinds[] = {11, 11, 11, 9, 11, 9, 11};
    const std::int32_t series[] = {0, 1, 2, -1, 1, -1, 3};
    for (std::size_t i = 0; i < plots.size(); ++i) {
        EXPECT_EQ(plots[i]->parms.plot_kind, kinds[i]) << i;
        EXPECT_EQ(plots[i]->parms.item_index, series[i]) << i;
    }
    EXPECT_EQ(plots[3]->parms.page_layout.plots_down, 1);
    EXPECT_EQ(plots[5]->parms.page_layout.plots_down, 3);
    EXPECT_EQ(plots[4]->parms.plot_mode, App::MODE_SCATTER);
    // Together with item_index 1 this pairs Crossline with Inline, hence the series count of 2.
    // The limits are compared with those of Radial, series 0.
    EXPECT_EQ(plots[4]->parms.scatter_index, 2);
    EXPECT_EQ(plots[4]->parms.series_count, 2);
    EXPECT_EQ(plots[4]->parms.spec_limits, run.results[1].series[0].specs);
    EXPECT_EQ(manager.TestCount(0), 2);
    // Three fixed lines, one for each of the two tests and one for each of the two failure ranges.
    // A result without tests still takes the three fixed lines.
    EXPECT_EQ(manager.TestResultsLineCount(0), 3 + 2 + 2);
    EXPECT_EQ(manager.TestResultsLineCount(2), 3);
}

TEST(QCReportManager, AReportFolderThatIsAFileFailsWithAMessage) {
    TestSupport::TempDir dir;
    TestSupport::WriteFileBytes(dir.File("plain"), "keep me");
    LineRun run;
    // The entry put in beforehand shows that the writer appends to the caller's list and does not
    // clear it.
    std::vector<std::string> errors = {"earlier"};
    App::QCRunReports reports("Demo");
    EXPECT_FALSE(reports.WriteLineReport(run.line, run.results, Settings(dir.File("plain"), true), errors))
        << "nothing was written";
    // The earlier entry, then one message for the PDF and one for the text report: the second file
    // is tried even though the first failed.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "earlier");
    EXPECT_NE(errors[1].find("Line 1001 - Failed to write report"), std::string::npos) << errors[1];
    EXPECT_NE(errors[1].find(dir.File("plain")), std::string::npos);
    EXPECT_NE(errors[2].find("QC_P5_1001.txt"), std::string::npos) << errors[2];
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("plain")), "keep me");

    // A report that cannot be replaced is refused; the text report is still written.
    fs::create_directories(dir.File("QC_P5_1001.pdf"));
    errors.clear();
    // The call returns false when the PDF fails, even though the text report was written, so false
    // does not mean that the folder is unchanged.
    EXPECT_FALSE(reports.WriteLineReport(run.line, run.results, Settings(dir.Path().string(), true), errors));
    EXPECT_EQ(errors, std::vector<std::string>{"Line 1001 - Failed to write report\n\n" + dir.File("QC_P5_1001.pdf") +
                                               ": it is not a file"});
    EXPECT_TRUE(fs::is_directory(dir.File("QC_P5_1001.pdf")));
    EXPECT_TRUE(fs::exists(dir.File("QC_P5_1001.txt")));
}

TEST(VelmorReportPlotData, ParametersAndSeriesFromTheResult) {
    LineRun run;
    qc_results_struct& result = run.results[1];
    // Type 3 at position 1 tells the two apart: the caption becomes Bearing although the series is
    // named Crossline, and the series bit is 1 << 3 rather than 1 << 1.
    result.series[1].type = 3;
    Domain::ShotEventsUsed shots;
    std::vector<sps_qc_point_struct> points(run.line.points.begin(), run.line.points.begin() + 12);
    Domain::SPSQCShotCreator creator(points);
    shots.Build(creator);
    App::VelmorReportPlotDataFactory factory(&result, &run.line);

    App::PlotReportParms parms;
    parms.item_index = 1;
    parms.series_set = 1;  // a bit the caller set stays
    // Create writes the plot kind, caption, series bits and limits back into the caller's
    // parameters, which is why they are checked on parms and not on data.
    auto data = factory.Create(parms, shots);
    EXPECT_EQ(parms.plot_kind, 11);
    EXPECT_EQ(parms.caption, "Bearing (m)");
    EXPECT_EQ(parms.series_set, (1 << 0) | (1 << 3));
    EXPECT_EQ(parms.spec_limits, result.series[1].specs);
    ASSERT_TRUE(data->Build());
    EXPECT_EQ(parms.series_count, 1);
    ASSERT_EQ(data->series.size(), 1u);
    // Series numbers count from 1 within the plot, whatever position the series has in the result.
    EXPECT_EQ(data->series[0].series_number, 1);
    EXPECT_EQ(data->y_values[0], result.series[1].values);
    // The x value is the position in the line, not the point number: 5.0 stands for point 5006.
    EXPECT_EQ(data->x_values[5], 5.0);
    EXPECT_EQ(data->point_status[11], App::STATUS_USABLE);

    App::PlotReportParms all;
    // An index of -1 asks for the result's whole set of series, here four.
    all.item_index = -1;
    auto every = factory.Create(all, shots);
    ASSERT_TRUE(every->Build());
    EXPECT_EQ(all.series_count, 4);
    EXPECT_EQ(every->y_values[3], result.series[3].values);

    App::PlotReportParms scatter;
    scatter.plot_mode = App::MODE_SCATTER;
    scatter.item_index = 2;
    scatter.scatter_index = 3;
    // A maximum of 9 differs from the 3 in the result's own series, so it shows whether the
    // factory replaced the limits.
    scatter.spec_limits = {{0, 9, 0}};
    auto pair = factory.Create(scatter, shots);
    ASSERT_TRUE(pair->Build());
    EXPECT_EQ(scatter.spec_limits.front().Max, 9) << "a scatter keeps the limits it was given";
    EXPECT_EQ(pair->series[0].series_number, 1);
    EXPECT_EQ(pair->series[1].series_number, 2);
    EXPECT_EQ(pair->y_values[1], result.series[3].values);

    App::PlotReportParms beyond;
    beyond.item_index = 9;
    EXPECT_FALSE(factory.Create(beyond, shots)->Build()) << "a series the result does not have is not read";
    // The factory was given a pointer to this result, so the changed type reaches it without
    // making a new one. For a type it has no plot kind for, the caller's 42 must stay.
    result.qc_type = 7;
    App::PlotReportParms other;
    other.plot_kind = 42;
    other.item_index = 0;
    factory.Create(other, Domain::ShotEventsUsed{})->Build();
    EXPECT_EQ(other.plot_kind, 42);
}
