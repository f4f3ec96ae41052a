/*
 * Checks how a report plot gets its data, draws itself, writes CSV and is laid out with others on
 * PDF pages. A stub factory stands in for the real data source: it builds one series with a value
 * of 5 per shot, so axis limits, legend and CSV cells can be worked out by hand. The tests give a
 * plot its shots and factory, build the data, then draw it or write it out; the multiplot is
 * handed the factory and shots and does this for its list of plots. Drawings are judged by their
 * pixels, by the ticks and counts the plotter keeps, or by the words read back from a saved PDF.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QImage>
#include <QPainter>
#include <QPicture>

#include "app/CsvText.h"
#include "app/VectorUtils.h"
#include "gui/canvas/Canvas.h"
#include "reports/PdfReportWriter.h"
#include "reports/ReportMultiplot.h"
#include "reports/ReportPlot.h"
#include "reports/ReportPlotData.h"
#include "support/TestSupport.h"

using namespace App;

namespace {

// Numbers run up from 1001 and the relative time is the shot's index, so Shots(3) gives 1001,
// 1002, 1003 at times 0, 1, 2. Shots(0) gives an empty set, which the last test uses to make a
// report fail.
Domain::ShotEventsUsed Shots(int count) {
    Domain::ShotEventsUsed shots;
    for (int i = 0; i < count; ++i) {
        Domain::Shot shot(1001 + i, Domain::ShotTime());
        shot.SetRelativeTime(i);
        shots.Add(shot);
    }
    return shots;
}

// One series per plot; every point usable with the value 5 unless told otherwise.
class MultiplotTestData : public ReportPlotData {
public:
    // The parameters have the members' names: inside the initialisers values and status mean the
    // parameters, which are moved from there. Build() sees the members.
    MultiplotTestData(const Domain::ShotEventsUsed& shots, std::vector<double> values, std::vector<std::int32_t> status)
        : ReportPlotData(shots), values(std::move(values)), status(std::move(status)) {}
    // Allocate() runs before the arrays are filled because x_values is written by index. The
    // values and statuses then replace whole arrays, so status needs one entry per value. With no
    // values the result is false, meaning there is nothing to plot.
    bool Build() override {
        AddSeries(0, "m", false);
        Allocate(1, static_cast<std::int32_t>(values.size()), false);
        // x is the point's index, whatever relative time its shot carries.
        for (std::size_t i = 0; i < values.size(); ++i) x_values[i] = static_cast<double>(i);
        y_values[0] = values;
        point_status = status;
        return !values.empty();
    }
    std::vector<double> values;
    std::vector<std::int32_t> status;
};

class TestFactory : public ReportPlotDataFactory {
public:
    // Records the single series in the plot's own parms as well as building it. A status list set
    // by a test replaces the default entirely, so it must have one entry per shot, as {3, 0, 2, 3,
    // 3} has for Shots(5).
    std::unique_ptr<ReportPlotData> Create(PlotReportParms& parms, const Domain::ShotEventsUsed& shots) override {
        parms.series_count = 1;
        std::vector<double> v(static_cast<std::size_t>(shots.Count()), 5.0);
        std::vector<std::int32_t> s(v.size(), STATUS_USABLE);
        if (!status.empty()) s = status;
        return std::make_unique<MultiplotTestData>(shots, v, s);
    }
    std::vector<std::int32_t> status;
};

std::unique_ptr<ReportPlot> Plot(const std::string& name) {
    auto plot = std::make_unique<ReportPlot>(PLOT_SINGLE, name, 0);
    return plot;
}

// Draws at 100 pixels per inch on a page 10.8 inches wide.
class HundredDpiWriter : public PdfReportWriter {
public:
    using PdfReportWriter::PdfReportWriter;
    // The cast drops any fraction, so 0.4 inches is 40 pixels. Fixing both the resolution and the
    // page width lets the layout test compare cells with exact numbers.
    std::int32_t InchesToPixels(double inches) override { return static_cast<std::int32_t>(inches * 100); }
    double GetPageWidth() override { return 10.8; }
};

// The plot's data built over the shots and drawn into a white 600 × 300 cell at 8 points; a null
// image when there is no data.
QImage DrawIntoCell(ReportPlot& plot, ReportPlotDataFactory& factory, const Domain::ShotEventsUsed& shots) {
    // The shots and the factory must be in place before BuildData(), which fails without a
    // factory. The plot keeps only the factory's address, so the caller's factory has to live as
    // long as the plot may build from it.
    plot.shot_events = shots;
    plot.data_factory = &factory;
    if (!plot.BuildData()) return {};
    QImage image(600, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope destroys the painter, and so ends the painting, before the image is
        // returned.
        QPainter painter(&image);
        Gui::Canvas canvas(painter);
        plot.Draw(canvas, 8, 600, 300, 0, 0);
    }
    return image;
}

// A report of one plot, its document set up by the multiplot, written to path.
bool PrintOnePlot(const std::string& name, const std::string& path, plot_page_layout_struct layout,
                  ReportPlotDataFactory& factory, const Domain::ShotEventsUsed& shots) {
    // The unique_ptr owns the plot, while the list given to the multiplot holds a bare pointer.
    // The plot is declared first, so it is destroyed after the multiplot that points to it.
    std::unique_ptr<ReportPlot> plot = Plot(name);
    std::vector<ReportPlot*> plots = {plot.get()};
    MultiplotReportParms settings;
    settings.set_up_document = true;
    settings.write_csv = false;
    PdfReportWriter writer(path);
    ReportMultiplot multiplot(plots, layout);
    // When Print() fails, the && stops there and no document is saved.
    return multiplot.Print(settings, &writer, &factory, shots) && writer.SaveDocument();
}

}  // namespace

TEST(ReportPlot, CreationAndCsv) {
    // This type starts with series 1 instead of series 0, and the name loses the spaces and the
    // tab around it.
    ReportPlot alt(PLOT_SINGLE_ALT, "  Alt name\t", 2);
    EXPECT_EQ(alt.parms.series_count, 1);
    EXPECT_TRUE(alt.parms.HasSeries(1));
    EXPECT_FALSE(alt.parms.HasSeries(0));
    EXPECT_EQ(alt.parms.name, "Alt name");
    EXPECT_EQ(ReportPlot(PLOT_QC_ATTRIBUTE, "a", 0).parms.series_count, 0);
    EXPECT_FALSE(alt.BuildData()) << "no factory";
    EXPECT_EQ(alt.data, nullptr);

    TestSupport::TempDir dir;
    TestFactory factory;
    // One status per shot from 1001 to 1005. The second and third, 0 and 2, are the ones whose CSV
    // cells must stay empty.
    factory.status = {3, 0, 2, 3, 3};
    ReportPlot plot(PLOT_SINGLE, "Depth", 0);
    plot.shot_events = Shots(5);
    plot.data_factory = &factory;
    ASSERT_TRUE(plot.BuildData());
    // Sets shot 1004 to zero after the build. Its status is still usable, so the CSV must show
    // 0.000000; an empty cell would mean that a zero is mistaken for a missing value.
    plot.data->y_values[0][3] = 0.0;
    const std::string file = dir.File("plots.csv");
    ASSERT_TRUE(plot.WriteCSV(file, true, "L1"));
    std::vector<std::string> lines;
    ASSERT_TRUE(Utils::ReadLinesFromFile(file, lines));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Line Name,SP,Depth  m");
    EXPECT_EQ(lines[1], "L1,1001,5.000000");
    EXPECT_EQ(lines[2], "L1,1002,") << "status 0 leaves the cell empty";
    EXPECT_EQ(lines[3], "L1,1003,");
    EXPECT_EQ(lines[4], "L1,1004,0.000000");

    // An existing file shorter than the plot: its rows are extended and the further points added.
    const std::string shorter = dir.File("short.csv");
    // Three rows for a plot of five shots: 1001 to 1003 gain a column, and rows for 1004 and 1005
    // have to be appended with their shot number filled in.
    ASSERT_TRUE(Utils::WriteLinesToFile(shorter, {"SP,First", "1001,1", "1002,2", "1003,3"}, false));
    ASSERT_TRUE(plot.WriteCSV(shorter, false, ""));
    lines.clear();
    ASSERT_TRUE(Utils::ReadLinesFromFile(shorter, lines));
    ASSERT_EQ(lines.size(), 6u) << "every point is kept";
    EXPECT_EQ(lines[0], "SP,First,Depth  m");
    EXPECT_EQ(lines[1], "1001,1,5.000000");
    EXPECT_EQ(lines[5], "1005,,5.000000") << "the earlier plot's column stays empty";

    // A line name and an earlier header with commas and quotes stay one field each.
    const std::string named = dir.File("named.csv");
    // The quoted a,b in the header is one field. Splitting at each comma would count a column too
    // many and put the new values in the wrong place.
    ASSERT_TRUE(Utils::WriteLinesToFile(named, {"Line Name,SP,\"a,b\"", "x,1001,1"}, false));
    ASSERT_TRUE(plot.WriteCSV(named, true, "x,y=\"z"));
    // Read back as parsed records instead of raw lines, so the check is on the fields after
    // unquoting. Six records are the header, the existing row for 1001 and four added rows.
    const auto records = Utils::ReadCsvRecords(TestSupport::ReadFileBytes(named));
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0], (std::vector<std::string>{"Line Name", "SP", "a,b", "Depth  m"}));
    EXPECT_EQ(records[5], (std::vector<std::string>{"x,y=\"z", "1005", "", "5.000000"}));
    plot.ReleaseData();
    EXPECT_EQ(plot.data, nullptr);
}

TEST(ReportPlotter, DrawsDataAndTheNoDataMessage) {
    TestFactory factory;
    ReportPlot plot(PLOT_SINGLE, "Depth", 0);
    ASSERT_FALSE(DrawIntoCell(plot, factory, Shots(20)).isNull());
    // All values are 5, which gives a range of zero height; the axis is widened by 0.5 each way so
    // that there is something to scale by.
    EXPECT_DOUBLE_EQ(plot.plotter->YMin(), 4.5);
    EXPECT_DOUBLE_EQ(plot.plotter->YMax(), 5.5);
    // The value axis reads round values, the data's 5.0 among them.
    std::string labels;
    // Each label is preceded by a space, so the search for " 5.0" matches only at the start of a
    // label and would not accept 15.0.
    for (const AxisTick& tick : plot.plotter->YTicks()) labels += " " + tick.label;
    EXPECT_NE(labels.find(" 5.0"), std::string::npos) << labels;
    EXPECT_GE(plot.plotter->YTicks().size(), 2u) << labels;
    EXPECT_EQ(labels.find("5.00"), std::string::npos) << "no more decimals than the step needs: " << labels;
    EXPECT_GT(plot.plotter->PointsDrawn(), 0);
    EXPECT_NE(plot.plotter->LegendText().find("Mean: 5.0m Min: 5.0 Max: 5.0 SD: 0.00"), std::string::npos)
        << plot.plotter->LegendText();

    // BuildData() is not called on this plot, so Draw() finds no data and has to show its message.
    ReportPlot none(PLOT_SINGLE, "Empty", 0);
    QImage blank(400, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    {
        QPainter painter(&blank);
        Gui::Canvas canvas(painter);
        none.Draw(canvas, 8, 400, 200, 0, 0);
    }
    bool red = false;
    for (int y = 0; y < blank.height() && !red; ++y)
        for (int x = 0; x < blank.width() && !red; ++x) {
            const QColor c = blank.pixelColor(x, y);
            // The limits allow for shades of red but not for pale edges: a pixel half red and half
            // white, about 255, 128, 128, does not count.
            red = c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    EXPECT_TRUE(red) << "the red no-data message";
    EXPECT_EQ(blank.pixelColor(0, 100), QColor(Qt::black)) << "the cell is outlined";
}

TEST(ReportPlotter, BarsAtTheLinesEndsStayInsideTheFrame) {
    TestFactory factory;
    ReportPlot plot(PLOT_SINGLE, "Missed", 0);
    plot.parms.plot_mode = MODE_BARS;
    const QImage image = DrawIntoCell(plot, factory, Shots(5));
    ASSERT_FALSE(image.isNull());
    // The frame's sides: the outermost grey columns of a row above the bars' tops.
    const int y = image.height() / 8;
    const auto grey = [&](int x) { return image.pixelColor(x, y) == QColor(128, 128, 128); };
    int left = 0, right = image.width() - 1;
    while (left < image.width() && !grey(left)) ++left;
    while (right > left && !grey(right)) --right;
    // Also catches a missing frame: with no grey pixel in the row, left runs to 600 and right
    // stays at 599.
    ASSERT_LT(left, right);
    // The bound on inside, 5 * 200, asks for more than 1,000 coloured pixels, or 200 for each bar,
    // so stray specks cannot pass for bars.
    int outside = 0, inside = 0;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px) {
            const QColor c = image.pixelColor(px, py);
            if (c.red() == c.green() && c.green() == c.blue()) continue;  // text, grid and paper
            (px < left || px > right ? outside : inside)++;
        }
    // The five bars of 5 rise from the plot's foot at 4.5 half way up: the series' colour up their sides.
    EXPECT_GT(inside, 5 * 200) << "the bars are drawn";
    EXPECT_EQ(outside, 0) << "no bar reaches out of the frame " << left << ".." << right;
}

TEST(ReportPlotter, ASeriesOnAVectorPageIsFewStrokesAndKeepsItsSpikes) {
    // 2,000 points in a 600-pixel cell, rising and falling, with one spike up at point 1,234.
    std::vector<double> values(2000);
    // A saw-tooth between 0 and 199: 0, 37, 74, 111, 148, 185, then 222 wraps to 22. Neighbouring
    // points differ widely, so a pixel column covers a real spread of values.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>((i * 37) % 200);
    // Takes the place of 58, the value the formula gives there. At five times the height of the
    // rest, it would visibly vanish if points sharing a pixel column were merely skipped.
    values[1234] = 1000.0;
    class Spiky : public ReportPlotDataFactory {
    public:
        explicit Spiky(std::vector<double> v) : values(std::move(v)) {}
        std::unique_ptr<ReportPlotData> Create(PlotReportParms& parms, const Domain::ShotEventsUsed& shots) override {
            parms.series_count = 1;
            // The number of points comes from values and not from the shots, so the test must pass
            // 2,000 shots to match.
            return std::make_unique<MultiplotTestData>(shots, values, std::vector<std::int32_t>(values.size(), STATUS_USABLE));
        }
        std::vector<double> values;
    } factory(values);
    ReportPlot plot(PLOT_SINGLE, "Depth", 0);
    plot.shot_events = Shots(2000);
    plot.data_factory = &factory;
    ASSERT_TRUE(plot.BuildData());
    // A QPicture records the paint commands, and its size() is the bytes they take. That makes it
    // a measure of how much a vector page would have to hold.
    QPicture page;
    {
        QPainter painter(&page);
        Gui::Canvas canvas(painter);
        plot.Draw(canvas, 8, 600, 300, 0, 0);
    }
    EXPECT_EQ(plot.plotter->PointsDrawn(), 1999);
    // The limit comes to 20 bytes for each of the 2,000 points, labels and grid included.
    EXPECT_LT(page.size(), 40000u) << "one polyline of at most four vertices per column, not a path per pixel";

    // The recording has no pixels to look at, so it is replayed onto a bitmap.
    QImage image(600, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        page.play(&painter);
    }
    // The spike reaches the top of the plot: the series' colour near the top grid line.
    int coloured = 0;
    // Only the top 40 of 300 rows are searched. The other values, at most 199 against the spike's
    // 1000, stay far below them.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 600; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c != QColor(Qt::white) && !(c.red() == c.green() && c.green() == c.blue())) ++coloured;
        }
    EXPECT_GT(coloured, 3) << "the spike is drawn";
}

TEST(ReportMultiplot, PlotsClearTheHeaderTakeThePageHeightAndNameEachShotOnce) {
    TestSupport::TempDir dir;
    PdfReportWriter writer(dir.File("header.pdf"));
    writer.SetStyle("Header", "Arial", 12, true, false, 0, 0);
    writer.SetTopMargin(0.4);
    writer.SetBottomMargin(0.4);
    writer.SetOrientation(1);
    ASSERT_TRUE(writer.BeginDocument());
    writer.SetHeaderCentre("Header", "ROV OR Report - Project P - Line 1001");
    writer.SetHeaderLine2("Water Depth - Points 5001-5012");
    writer.SetHeaderLine3("third header line");
    writer.NewPage(1);
    // Read once the header lines are set and the page begun, because the header's depth decides
    // where the body starts.
    const double bodyTop = writer.BodyTop();
    // Three lines of 12-point type take about 36/72, or half an inch, comfortably more than the
    // 0.3 asked for.
    EXPECT_GT(bodyTop, 0.4 + 0.3) << "three header lines reach below the top margin";
    plot_page_layout_struct layout;
    layout.plots_down = 1;
    const PlotCellLayout cell = ReportMultiplot::GetCellLayout(writer, false, layout, 0, 0);
    EXPECT_EQ(cell.cell_y, writer.InchesToPixels(bodyTop)) << "the plot starts below the header";
    // The two pixels allow for inches being turned into whole pixels separately for the top, the
    // height and the margin.
    EXPECT_NEAR(cell.cell_y + cell.cell_height, writer.InchesToPixels(writer.GetPageHeight() - 0.4), 2)
        << "and runs down to the bottom margin";

    // Five shots under many ticks: each shot number once on the axis.
    TestFactory factory;
    const std::string path = dir.File("ticks.pdf");
    ASSERT_TRUE(PrintOnePlot("Short line", path, layout, factory, Shots(5)));
    // Skipping ends the test here, so it comes after the checks that need no outside tool.
    if (TestSupport::CommandOutput("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext absent";
    const std::string text = TestSupport::CommandOutput("pdftotext '" + path + "' -");
    // The search covers all the text of the document, which is why the plot's name contains no
    // digits that could count as a second match.
    for (const char* shot : {"1001", "1002", "1003", "1004", "1005"}) {
        const std::size_t first = text.find(shot);
        ASSERT_NE(first, std::string::npos) << shot << " in " << text;
        EXPECT_EQ(text.find(shot, first + 1), std::string::npos) << shot << " twice in " << text;
    }
}

TEST(ReportMultiplot, ShotLabelsAcrossAGapInTheLineNeverRunTogether) {
    // Four shots at the start, a long gap, four at the end: ticks near the gap's edges snap to the
    // shots beside the first and last, a few pixels from those ticks' labels.
    Domain::ShotEventsUsed shots;
    for (int i = 0; i < 8; ++i) {
        Domain::Shot shot(1001 + i, Domain::ShotTime());
        // Times run 0, 1, 2, 3 and then 1000 to 1003, since shot index 4 gives 996 + 4. The gap
        // takes up nearly the whole axis.
        shot.SetRelativeTime(i < 4 ? i : 996 + i);
        shots.Add(shot);
    }
    TestSupport::TempDir dir;
    TestFactory factory;
    plot_page_layout_struct layout;
    layout.plots_down = 1;
    const std::string path = dir.File("gap.pdf");
    ASSERT_TRUE(PrintOnePlot("Gap", path, layout, factory, shots));

    // Drawn into a cell: the ticks stay, the labels that would touch are left out.
    ReportPlot cell(PLOT_SINGLE, "Gap", 0);
    // The plot printed above is gone when PrintOnePlot() returns, so the same shots are drawn
    // again in a plot whose ticks can still be read.
    ASSERT_FALSE(DrawIntoCell(cell, factory, shots).isNull());
    const std::vector<AxisTick>& ticks = cell.plotter->XTicks();
    ASSERT_GE(ticks.size(), 4u);
    // Here left is the number of labels left out, not a side of the plot.
    const auto left = std::count_if(ticks.begin(), ticks.end(), [](const AxisTick& t) { return t.label.empty(); });
    EXPECT_GT(left, 0) << "labels pressed together are left out, their ticks kept";
    EXPECT_FALSE(ticks.front().label.empty()) << "the first shot is named";

    if (TestSupport::CommandOutput("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext absent";
    std::vector<TestSupport::PdfWord> labels;
    // Keeps the four-character words beginning with 100, which shots 1001 to 1008 match, and so
    // passes over the title, the legend and the value axis.
    for (const TestSupport::PdfWord& w : TestSupport::PdfWords(path, 1).words)
        if (w.text.size() == 4 && w.text.rfind("100", 0) == 0) labels.push_back(w);
    ASSERT_GE(labels.size(), 2u);
    // Ordered by left edge, each label need only be compared with the one before it.
    std::sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.xMin < b.xMin; });
    for (std::size_t i = 1; i < labels.size(); ++i)
        EXPECT_LT(labels[i - 1].xMax, labels[i].xMin) << labels[i - 1].text << " runs into " << labels[i].text;
}

TEST(ReportMultiplot, CellLayoutGridPagesAndFailures) {
    TestSupport::TempDir dir;
    {
        HundredDpiWriter writer(dir.File("cells.pdf"));
        writer.SetLeftMargin(0.4);
        writer.SetRightMargin(0.4);
        writer.SetTopMargin(0.4);
        writer.SetBottomMargin(0.4);
        plot_page_layout_struct layout;
        layout.plots_across = 3;
        // The page is 1080 pixels wide, and 40 off each side leaves the 1000 of area_width. Cells
        // of 293 start 313 apart, leaving 20 between them, and the last ends at 666 + 293 = 959,
        // inside the area's right edge at 1040.
        const int xs[] = {40, 353, 666};
        for (int column = 0; column < 3; ++column) {
            const PlotCellLayout cell = ReportMultiplot::GetCellLayout(writer, false, layout, 0, column);
            EXPECT_EQ(cell.area_width, 1000);
            EXPECT_EQ(cell.cell_width, 293);
            EXPECT_EQ(cell.cell_x, xs[column]);
        }
        layout.plots_across = 0;
        layout.plots_down = 0;
        const PlotCellLayout clamped = ReportMultiplot::GetCellLayout(writer, false, layout, 0, 0);
        EXPECT_GT(clamped.cell_width, 0) << "a stored count of 0 divides by 1";
    }

    TestFactory factory;
    // The owner of the plots is declared before both multiplots, which hold bare pointers to them,
    // and so is destroyed after them.
    std::vector<std::unique_ptr<ReportPlot>> owned;
    std::vector<ReportPlot*> plots;
    for (int i = 0; i < 6; ++i) {
        owned.push_back(Plot("Plot " + std::to_string(i)));
        plots.push_back(owned.back().get());
    }
    plot_page_layout_struct grid;
    grid.plots_across = 2;
    grid.plots_down = 2;
    MultiplotReportParms settings;
    settings.set_up_document = true;
    settings.write_csv = true;
    // A plain file is put where the CSV path expects a folder. Opening anything below it fails
    // with ENOTDIR whatever the user's rights, so the failure also occurs when the tests run as
    // root.
    TestSupport::WriteFileBytes(dir.Path() / "file", "x");
    settings.csv_file = (dir.Path() / "file" / "plots.csv").string();  // never writable
    PdfReportWriter writer(dir.File("grid.pdf"));
    ReportMultiplot multiplot(plots, grid);
    std::vector<std::string> warnings;
    multiplot.ShowWarning = [&](const std::string& text) { warnings.push_back(text); };
    // The unwritable CSV costs only a warning: the pages are still drawn and the result is true.
    EXPECT_TRUE(multiplot.Print(settings, &writer, &factory, Shots(30)));
    EXPECT_EQ(writer.PageCount(), 2) << "four plots, a page break, two plots";
    ASSERT_EQ(warnings.size(), 1u) << "CSV failures are reported once per run";
    EXPECT_EQ(warnings.front(), "Unable to write CSV file:\n\ncannot write " + settings.csv_file + ": " +
                                    std::strerror(ENOTDIR));
    EXPECT_TRUE(writer.SaveDocument());

    PdfReportWriter empty(dir.File("empty.pdf"));
    settings.write_csv = false;
    ReportMultiplot noShots(plots, grid);
    // With no shots the factory makes an empty series, Build() returns false, and no plot has
    // anything to print.
    EXPECT_FALSE(noShots.Print(settings, &empty, &factory, Shots(0)));
}
