/*
 * Checks what leaves the multiplot window: CSV and data table texts, the info panel and cursor
 * readout, page layouts and titles, palette files, proposed file names and a printed PDF. Most
 * tests call the export functions directly on a small plot with one valueless point, so that gaps
 * are tried as well as numbers. The last one prints through the whole model and reads the PDF back
 * with command line tools, skipping where pdftotext is not installed.
 */
#include <gtest/gtest.h>

#include <utility>

#include <cstdio>
#include <cstdlib>

#include "PlotTestSupport.h"
#include "plot/MultiplotExport.h"
#include "support/TestSupport.h"

namespace {

using namespace MultiplotExport;

// A plot of three points, the middle one without a value, x from 10 with shots 101, 102, 103.
PlotFixture SmallPlot() {
    // The middle point's 9.0 must not turn up in the expected texts: that point has a shot number
    // but no value.
    PlotFixture f({0, 1, 2}, {{1.25, 9.0, 3.5}, {2.0, 9.0, 4.0}}, {3, 2, 5});
    f.plot->shotSummaries = {shot_summary_struct(101, 10.0), shot_summary_struct(102, 11.0), shot_summary_struct(103, 12.0)};
    // Added to a point's x before the shot is looked up: x 1 becomes 11.0, which is shot 102.
    f.plot->shotLookupOffset = 10.0;
    // The two formats differ so that a mix-up shows: CSV and table cells have two decimals, the
    // info panel and readout three.
    f.plot->yLabelFormat = "%.2lf";
    f.plot->valueFormat = "%.3lf";
    f.SetArea(200, 100);
    return f;
}

TEST(MultiplotExport, PlotCsvAndDataTable) {
    PlotFixture f = SmallPlot();
    // The comma in the name forces quotes around it in CSV.
    const std::string name = "7 Depth, gun 2";
    CsvOptions options;
    EXPECT_EQ(PlotCsvHeader(options, {"A", "B"}), "Plot Name,SP,A,B\r\n");
    // A point without a value ends its line after the shot, with no empty fields. The data table
    // below keeps an empty cell for each series instead.
    EXPECT_EQ(PlotCsvLines(*f.plot, name, options),
              "\"7 Depth, gun 2\",101,1.25,2.00\r\n\"7 Depth, gun 2\",102\r\n\"7 Depth, gun 2\",103,3.50,4.00\r\n");
    options.XIsShotPoint = false;
    options.XColumn = "Secs";
    // The first 24 characters reach just past the first value. Here x is the plot's own 0, without
    // the shot offset of 10.
    EXPECT_EQ(PlotCsvLines(*f.plot, name, options).substr(0, 24), "\"7 Depth, gun 2\",0,1.25,");

    const auto rows = DataTableRows(*f.plot, name, {"A", "B"}, "SP", true);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Point", "SP", "A", "B"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"1", "102", "", ""}));
    // The corners are given last first, row 3 column 3 and then row 2 column 1, yet the text runs
    // from top left. Empty cells keep their tabs, so columns stay aligned when pasted.
    EXPECT_EQ(DataTableCopyText(rows, 3, 3, 2, 1), "102\t\t\r\n103\t3.50\t4.00\r\n");
    EXPECT_EQ(DataTableCopyText(rows, 1, 1, 1, 1), "101\r\n");

    // The saved CSV reads back in a standard CSV reader with the right columns.
    const char* python = "/usr/bin/python3";
    // Opening the interpreter for reading tests that it is there; without it this part is passed
    // over.
    if (std::FILE* probe = std::fopen(python, "r")) {
        std::fclose(probe);
        TestSupport::TempDir dir;
        PlotFixture one({0, 1}, {{1.0, 2.0}});
        one.plot->yLabelFormat = "%.1lf";
        TestSupport::WriteFileBytes(dir.File("t.csv"), DataTableText(DataTableRows(*one.plot, name, {}, "SP", false), ','));
        const std::string script = dir.File("read.py");
        TestSupport::WriteFileBytes(script, "import csv,sys\nrows=list(csv.reader(open(sys.argv[1],newline='')))\n"
                                            "print('|'.join(str(len(r)) for r in rows)+'#'+rows[0][2])\n");
        const std::string command = std::string(python) + " " + script + " " + dir.File("t.csv") + " > " + dir.File("out.txt");
        ASSERT_EQ(TestSupport::RunCommand(command).exitCode, 0);
        // A header and two points make three rows, each of three columns. An unquoted comma would
        // have split the name and given the header four.
        EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("out.txt")), "3|3|3#7 Depth, gun 2\n");
    }
    DerivedModes delta;
    delta.Delta = true;
    EXPECT_EQ(DataTableCaption("1 A", "2 B", delta), "1 A - 2 B (Delta)");
    DerivedModes acc;
    acc.Acc = true;
    EXPECT_EQ(DataTableCaption("1 A", "", acc), "1 A");
}

TEST(MultiplotExport, InfoPanelAndReadoutTexts) {
    PlotFixture f = SmallPlot();
    f.plot->xDirection = 1;
    f.plot->ComputeVisibleStats(0);
    f.plot->ComputeScale();
    PlotInfoTexts info = MakePlotInfo(*f.plot, "7 Depth", "A", "", "old");
    EXPECT_EQ(info.SeriesType, "A");
    // The mean of 1.25 and 3.5 is 2.375, and both lie 1.125 from it: the deviation divides by the
    // number of values, not by one less. The valueless point stays out of both, though the
    // observation count is 3.
    EXPECT_EQ(info.Mean, "2.375");
    EXPECT_EQ(info.Stdev, "1.125");
    EXPECT_EQ(info.NumObs, "3");
    EXPECT_EQ(info.CompareLabel, "");
    f.plot->derivedModes.Delta = true;
    f.plot->comparePlot = 4;
    // Without a mean, the text handed in as the last argument stays, here "old".
    f.plot->seriesStats[0].Mean = NO_VALUE;
    info = MakePlotInfo(*f.plot, "7 Depth", "A", "8 Other", "old");
    EXPECT_EQ(info.SeriesType, "Delta A");
    EXPECT_EQ(info.Mean, "old");
    EXPECT_EQ(info.CompareLabel, "Vs");
    EXPECT_EQ(info.CompareName, "8 Other");

    struct Case {
        int px;
        bool shots;
        const char* x;
        const char* point;
        const char* y;
    };
    // xScale 100 pixels per unit from x 0 at pixel 15.
    const std::vector<Case> cases = {{15, true, "101", "0", "1.250"}, {118, true, "102", "1", ""},
                                     {215, true, "103", "2", "3.500"}, {165, false, "1.5", "2", "3.500"}};
    // Pixel 118 is (118 - 15) / 100 = 1.03, nearest to point 1, which has a shot but no value, so
    // Y is empty. Pixel 165 is 1.5, halfway between two points, and takes the later one.
    for (const Case& c : cases) {
        const ReadoutTexts r = MakeReadout(*f.plot, c.px, 0, c.shots, false, false);
        EXPECT_EQ(r.X, c.x) << c.px;
        EXPECT_EQ(r.Point, c.point) << c.px;
        EXPECT_EQ(r.Y, c.y) << c.px;
    }
}

TEST(MultiplotExport, PagesPalettesSearchAndOverlays) {
    // Four plots fit a page, so seven need two: indexes 0 to 3 go on the first page and 4 to 6 on
    // the second.
    EXPECT_EQ(PrintPageCount(7, 2, 2), 2);
    // 2000 wide, plots between 60 and 960, 80 of text under each: two rows of 450, 370 of plot.
    const auto layout = PrintLayout(7, 2, 2, PrintArea{2000, 60, 960, 80});
    EXPECT_EQ(layout[3].Page, 0);
    EXPECT_EQ(layout[4].Page, 1);
    EXPECT_EQ(layout[6].Page, 1);
    // Two columns of 850 with 100 before, between and after them make up the 2000, so the second
    // column starts at 1050.
    EXPECT_EQ(layout[1].X, (850 + 100) * 1 + 100);
    EXPECT_EQ(layout[1].Y, 60);
    EXPECT_EQ(layout[2].Y, 60 + 450);
    EXPECT_EQ(layout[2].Height, 370);
    EXPECT_EQ(layout[2].Y + layout[2].Height + 80, 960) << "the last row's text ends at the area's bottom";
    EXPECT_LE(layout[0].Y + layout[0].Height + 80, layout[2].Y) << "a row's text ends above the next row";
    EXPECT_EQ(PrintPageText(1, 2), "Page 2 of 2");
    // The dot becomes a space in the job title; the heading printed on the page keeps it.
    EXPECT_EQ(PrintJobTitle("Line 1.2"), "Line 1 2");
    // One printed plot: the caption's last words that the plot's name repeats stand once.
    const std::pair<std::pair<const char*, const char*>, const char*> titles[] = {
        {{"ROV OR - Line 5002.00", "Line 5002.00 - Attributes - Point Depth (m)"},
         "ROV OR - Line 5002.00 - Attributes - Point Depth (m)"},
        {{"ROV OR Data Trends", "Attributes - Point Depth (m)"}, "ROV OR Data Trends - Attributes - Point Depth (m)"},
        {{"ROV OR - Line 500", "Line 5002 - Depth"}, "ROV OR - Line 500 - Line 5002 - Depth"},
        {{"Plots", "Plots"}, "Plots"},
        {{"", "Depth"}, "Depth"},
        {{"Trends", ""}, "Trends"},
    };
    for (const auto& [given, expected] : titles)
        EXPECT_EQ(PlotPrintTitle(given.first, given.second), expected) << given.first << " + " << given.second;

    TestSupport::TempDir dir;
    Palette palette{};
    // Entry i has all three bytes equal to i, so a shifted or swapped entry can be told from its
    // value.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = 0x010101u * static_cast<Gui::Colour>(i);
    ASSERT_TRUE(WritePalette(dir.File("p.pal"), palette));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("p.pal")).size(), 64u);
    // Entries take 4 bytes, so 20 bytes hold five. Entries 0 to 4 are then read and the rest keep
    // what the caller had, the fill value below.
    TestSupport::WriteFileBytes(dir.File("short.pal"), TestSupport::ReadFileBytes(dir.File("p.pal")).substr(0, 20));
    Palette loaded{};
    loaded.fill(0xABCDEF);
    ASSERT_TRUE(ReadPalette(dir.File("short.pal"), loaded));
    EXPECT_EQ(loaded[4], 0x040404u);
    EXPECT_EQ(loaded[5], 0xABCDEFu);
    EXPECT_FALSE(ReadPalette(dir.File("missing.pal"), loaded));

    const std::vector<std::string> names = {"1 Depth", "2 xxAByy", "3 Gun", "4 ab"};
    // The search starts after the given row, ignores case and matches inside a name. An empty text
    // finds nothing.
    EXPECT_EQ(FindNext(names, 0, "ab"), 1);
    EXPECT_EQ(FindNext(names, 1, "AB"), 3);
    EXPECT_EQ(FindNext(names, 3, "ab"), -1);  // no wrap
    EXPECT_EQ(FindPrevious(names, 3, "ab"), 1);
    EXPECT_EQ(FindPrevious(names, 1, "ab"), -1);
    EXPECT_EQ(FindNext(names, -1, ""), -1);

    std::vector<std::int32_t> overlays;
    std::vector<int> sixty;
    for (int i = 0; i < 60; ++i) sixty.push_back(i);
    AppendOverlays(overlays, sixty);
    // The list stops at 50 and keeps the first ones: 49 is the last in, and 50 to 59 are dropped.
    ASSERT_EQ(overlays.size(), 50u);
    EXPECT_EQ(overlays.back(), 49);

    // The CSV proposal never lands at the root.
    EXPECT_EQ(ProposedCsvPath(dir.Path().string(), "", "ROV OR - Line 1/2"), (dir.Path() / "ROV OR - Line 1 2.csv").string());
    EXPECT_NE(std::filesystem::path(ProposedCsvPath("", "", "x")).parent_path(), std::filesystem::path("/"));
    // Bytes of a line name that no file name should hold.
    EXPECT_EQ(ProposedCsvPath(dir.Path().string(), "", std::string("Line\0 12\x01\t", 10)),
              (dir.Path() / "Line  12.csv").string());
    // With no folder given the proposal falls back to HOME, which is pointed at the temporary
    // folder for the rest of the test.
    TestSupport::ScopedEnv home("HOME", dir.Path().c_str());
    EXPECT_EQ(ProposedCsvPath("", "", "x"), (dir.Path() / "x.csv").string());
}

}  // namespace

#include <QImage>
#include <QPdfWriter>

#include "plot/MultiplotModel.h"

namespace {


// The hint names the first overlay colour found in the 5 x 5 pixels, left column first.
TEST(MultiplotExport, OverlayHintPixels) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Each mark gets the colour of one overlay out of three, so finding that colour tells which
    // overlay is there.
    image.setPixel(10, 12, Gui::ToQColor(OverlayColour(2, 3)).rgb());
    image.setPixel(9, 13, Gui::ToQColor(OverlayColour(1, 3)).rgb());
    image.setPixel(19, 0, Gui::ToQColor(OverlayColour(0, 3)).rgb());
    struct Case {
        int x, y, count, hit;
    };
    // From (10, 10) the square spans 8 to 12 both ways and meets only the mark at (10, 12),
    // overlay 2. One row lower it also reaches (9, 13), whose column comes first, so overlay 1
    // wins. Near the border the square is cut to the image.
    for (const Case& c : std::vector<Case>{{10, 10, 3, 2}, {10, 11, 3, 1}, {15, 15, 3, -1}, {10, 10, 0, -1}, {19, 1, 3, 0}, {0, 0, 3, -1}})
        EXPECT_EQ(MultiplotExport::OverlayAtPixel(image, c.x, c.y, c.count), c.hit) << c.x << "," << c.y;
}

TEST(MultiplotPrinting, SevenPlotsAtTwoByTwoMakeTwoPages) {
    // The shell prints the tool's path when it finds it and nothing when it does not.
    if (RunCommand("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
    TestSupport::TempDir dir;
    MultiplotParmsBuilder builder("Print test", {"Value"});
    for (int r = 0; r < 7; ++r) builder.AddPlot(std::to_string(r + 1) + " Line " + std::to_string(r + 1), {0, 1, 2, 3}, {{1, 2, 1, 3}});
    multiplot_parms_struct parms = builder.Build();
    parms.SettingsFile = dir.File("s.ini");
    parms.AttributeFile = dir.File("a.ini");
    MultiplotModel model;
    model.SetUp(parms, 800, 400);
    const std::string pdf = dir.File("plots.pdf");
    {
        // The block ends the writer's life before another program opens the file.
        QPdfWriter writer(QString::fromStdString(pdf));
        ASSERT_TRUE(model.PrintPlots(writer, {0, 1, 2, 3, 4, 5, 6}, "Lines 1.2", 2, 2));
    }
    // Setting this variable to a path keeps a copy of the PDF there, replacing an earlier one.
    if (const char* keep = std::getenv("VELMOR_MULTIPLOT_PDF")) std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
    const std::string text = RunCommand("pdftotext " + pdf + " -");
    EXPECT_NE(text.find("Page 1 of 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 2 of 2"), std::string::npos);
    EXPECT_NE(text.find("Lines 1.2"), std::string::npos);
    EXPECT_NE(text.find("7 Line 7"), std::string::npos);
    // pdfinfo pads its columns with blanks; tr squeezes each run to one so the text can be
    // compared exactly.
    EXPECT_EQ(RunCommand("pdfinfo " + pdf + " | grep Pages | tr -s ' '"), "Pages: 2\n");
}

}  // namespace
