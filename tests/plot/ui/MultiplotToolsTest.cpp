/*
 * Exercises the tools around the multiplot window: printing to PDF, the data table, CSV export,
 * the plot list, overlays and their colour key, palettes, the time axis, the mouse read-out and
 * the kept printer. The windows share a small data set from ToolParms, whose row names and one
 * missing point are chosen to reach special cases. Where a tool would stop for a dialog, a
 * ScopedModalRecorder is given the answers beforehand, in the order they will be asked for.
 * Results are then read from the widgets, the model, the written files or the text of the PDF.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QPrinter>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "gui/ModalResponder.h"
#include "plot/PlotTestSupport.h"
#include "plot/ui/MultiplotSeriesCheckBox.h"
#include "plot/ui/TDataTable.h"
#include "plot/ui/TMultiplot.h"
#include "support/TestSupport.h"

namespace {

multiplot_parms_struct ToolParms(const TestSupport::TempDir& dir, int rows, std::vector<std::string> series = {"A", "B"}) {
    // Read before the series are moved into the builder.
    const std::size_t n = series.size();
    MultiplotParmsBuilder builder("Tools", std::move(series));
    for (int r = 0; r < rows; ++r) {
        std::vector<double> x = {0, 1, 2, 3, 4};
        // All series and all rows hold the same five values, so an expected number does not depend
        // on which one is looked at. Status 2 in the middle leaves point 2 without a value.
        std::vector<std::vector<double>> v(n, {1.5, 2.5, 3.5, 2.0, 1.0});
        // The comma in the usual name forces quoting in CSV, and the third name alone contains AB,
        // which gives the list search a single match.
        builder.AddPlot(std::to_string(r + 1) + (r == 2 ? " xxAByy" : " Line, gun " + std::to_string(r + 1)), x, v,
                        {3, 3, 2, 3, 3});
    }
    multiplot_parms_struct parms = builder.Build();
    parms.SettingsFile = dir.File("multiplotwinparms.ini");
    parms.AttributeFile = dir.File("multiplotparms.ini");
    return parms;
}


TEST(MultiplotTools, PrintCurrentGivesOneLandscapePage) {
    // The command prints the tool's path when it is found, so empty output means it is missing.
    if (RunCommand("command -v pdfinfo").empty()) GTEST_SKIP() << "pdfinfo is not installed";
    TestSupport::TempDir dir;
    TMultiplot window;
    window.SetUp(ToolParms(dir, 5));
    window.show();
    QApplication::processEvents();
    // Rows count from 0 but names from 1, so the page must carry the name starting with 2.
    window.GoToPlot(1);
    const std::string pdf = dir.File("current.pdf");
    ASSERT_TRUE(window.PrintCurrentToPdf(pdf));
    const std::string info = RunCommand("pdfinfo " + pdf + " 2>&1");
    int pages = 0;
    const auto pagesAt = info.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos) << info;
    // A blank in the format matches any run of blanks, so the padding in pdfinfo's output does not
    // matter.
    ASSERT_EQ(std::sscanf(info.c_str() + pagesAt, "Pages: %d", &pages), 1);
    EXPECT_EQ(pages, 1);
    double w = 0, h = 0;
    const auto at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h), 2);
    EXPECT_GT(w, h);
    EXPECT_NE(RunCommand("pdftotext " + pdf + " -").find("2 Line, gun 2"), std::string::npos);
}

TEST(MultiplotTools, DataTableCopyAndPlotCsv) {
    TestSupport::TempDir dir;
    TMultiplot window;
    window.SetUp(ToolParms(dir, 3));
    window.show();
    QApplication::processEvents();
    TDataTable* table = window.ShowDataTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->windowTitle(), "1 Line, gun 1");
    ASSERT_EQ(table->Grid->columnCount(), 4);
    EXPECT_EQ(table->Grid->horizontalHeaderItem(1)->text(), "SP");
    // The range is given as top, left, bottom, right: points 1 and 2 over SP, A and B. SP is one
    // above the point number here, so the rows start with 2 and 3, and the missing point leaves
    // both its value cells empty.
    table->Grid->setRangeSelected(QTableWidgetSelectionRange(1, 1, 2, 3), true);
    EXPECT_EQ(table->SelectionText(), "2\t2.500\t2.500\r\n3\t\t\r\n");
    ASSERT_TRUE(table->SaveToFile(dir.File("table.csv"), ','));
    const std::string csv = TestSupport::ReadFileBytes(dir.File("table.csv"));
    // The heading with its line end is 14 characters, and the other 4 are the start of point 0,
    // whose SP is 1.
    EXPECT_EQ(csv.substr(0, 18), "Point,SP,A,B\r\n0,1,");
    table->close();

    window.Shot_TimeBtn->setEnabled(false);  // no Time column
    ASSERT_TRUE(window.SavePlotsToCsv(dir.File("plots.csv"), {0, 2}));
    const std::string plots = TestSupport::ReadFileBytes(dir.File("plots.csv"));
    EXPECT_EQ(plots.substr(0, 17), "Plot Name,SP,A,B\r");
    // The point without a value ends after the X column; a name with a comma is quoted.
    EXPECT_NE(plots.find("\"1 Line, gun 1\",3\r\n"), std::string::npos) << plots;
    // This name has no comma and so goes out without quotes.
    EXPECT_NE(plots.find("3 xxAByy,1,"), std::string::npos);
}

TEST(MultiplotTools, PlotListSearchesAndReports) {
    TestSupport::TempDir dir;
    TMultiplot window;
    window.SetUp(ToolParms(dir, 6));
    window.show();
    QApplication::processEvents();
    TPlotListWindow* list = window.PlotList();  // opened on show: ListShowing defaults to true
    ASSERT_NE(list, nullptr);
    // The search ignores case and finds the text anywhere in a name: ab matches 3 xxAByy in row 2.
    list->SearchString->setText("ab");  // moves the highlight, reports nothing
    EXPECT_EQ(list->List->currentRow(), 2);
    EXPECT_EQ(window.Model().SelectedPlot(), 0);
    // Return is what turns the highlighted row into the selected plot.
    QTest::keyClick(list->SearchString, Qt::Key_Return);
    EXPECT_EQ(window.Model().SelectedPlot(), 2);
    list->FindNext(true);  // no other match after it, no wrap
    EXPECT_EQ(list->List->currentRow(), 2);
    window.GoToPlot(4);
    // The link works the other way too: a move in the window shifts the highlight.
    EXPECT_EQ(list->List->currentRow(), 4);
}

TEST(MultiplotTools, FiftyOverlaysAskBeforeAnythingElse) {
    TestSupport::TempDir dir;
    TMultiplot window;
    window.SetUp(ToolParms(dir, 60));
    window.show();
    QApplication::processEvents();
    // A reference into the model's data, so the later checks see what the button changed. The 60
    // rows make the overlay numbers 1 to 50 valid ones.
    auto& overlays = window.Model().Data().Overlays[0];
    for (int i = 1; i <= 50; ++i) overlays.push_back(i);
    {
        Gui::ScopedModalRecorder recorder;
        recorder.QueueResult(7);  // No
        window.OverlayBtnClick();
        // One question and no second one: after No the list of plots is not opened.
        ASSERT_EQ(recorder.Asked().size(), 1u);
        EXPECT_EQ(recorder.Asked()[0].Text, "Maximum 50 overlays allowed\n\nDelete current overlays?");
    }
    EXPECT_EQ(overlays.size(), 50u);
    {
        Gui::ScopedModalRecorder recorder;
        // Two answers for one click, used in this order: first the question about deleting, then
        // the list.
        recorder.QueueResult(6);                       // Yes: emptied
        recorder.Queue(Gui::ModalAnswer{1, "", {5}});  // the list picks row 5
        window.OverlayBtnClick();
    }
    EXPECT_EQ(overlays, std::vector<std::int32_t>{5});
    // The plot on the screen must take over the new list as well as the stored data.
    EXPECT_EQ(window.Model().Plot(0)->overlays, std::vector<std::int32_t>{5});
}

TEST(MultiplotTools, PaletteOfFewerSeriesAndTheListShowingRoundTrip) {
    TestSupport::TempDir dir;
    {
        auto* window = new TMultiplot();
        window->SetUp(ToolParms(dir, 3, {"Only"}));
        window->show();
        QApplication::processEvents();
        ASSERT_TRUE(window->SavePalette(dir.File("p.pal")));
        EXPECT_EQ(TestSupport::ReadFileBytes(dir.File("p.pal")).size(), 64u);
        // A marker value put in after saving, so that the load has something visible to replace.
        window->Model().View().SeriesColours[0] = 0x123456;
        ASSERT_TRUE(window->LoadPalette(dir.File("p.pal")));
        EXPECT_NE(window->Model().View().SeriesColours[0], 0x123456u);
        {
            // A palette that cannot be read or written says which file and why.
            Gui::ScopedModalRecorder recorder;
            // The recorder has to be in place before these calls, since each reports its failure
            // in a message. The order of the calls gives the order in Asked().
            EXPECT_FALSE(window->LoadPalette(dir.File("missing.pal")));
            EXPECT_FALSE(window->SavePalette(dir.File("no/such/folder/p.pal")));
            ASSERT_EQ(recorder.Asked().size(), 2u);
            EXPECT_NE(recorder.Asked()[0].Text.find(dir.File("missing.pal")), std::string::npos);
            EXPECT_NE(recorder.Asked()[0].Text.find("No such file or directory"), std::string::npos) << recorder.Asked()[0].Text;
            EXPECT_NE(recorder.Asked()[1].Text.find(dir.File("no/such/folder/p.pal")), std::string::npos);
            EXPECT_NE(recorder.Asked()[1].Text.find("No such file or directory"), std::string::npos) << recorder.Asked()[1].Text;
        }
        window->ShowPlotList(false);
        QApplication::processEvents();
        // The hidden list is recorded when the window goes, so the file can be read only after
        // this.
        delete window;
    }
    EXPECT_NE(TestSupport::ReadFileBytes(dir.File("multiplotwinparms.ini")).find("ListShowing=0"), std::string::npos);
    TMultiplot second;
    second.SetUp(ToolParms(dir, 3, {"Only"}));
    second.show();
    QApplication::processEvents();
    EXPECT_EQ(second.PlotList(), nullptr);
}

}  // namespace

#include "plot/ui/TPlotLegend.h"
#include "plot/ui/TPrintPlot.h"

namespace {

TEST(MultiplotTools, PrintDialogSevenPlotsTwoByTwo) {
    if (RunCommand("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
    TestSupport::TempDir dir;
    TMultiplot window;
    window.SetUp(ToolParms(dir, 7));
    window.show();
    QApplication::processEvents();
    const std::string pdf = dir.File("all.pdf");
    {
        Gui::ScopedModalRecorder recorder;
        // Two rows by two columns hold four plots a page, so seven plots need two pages, the
        // second with three.
        recorder.Queue(Gui::ModalAnswer{1, "", {2, 2, 0}, {"Lines 1.2"}});
        ASSERT_TRUE(window.PrintClick(pdf));
        ASSERT_EQ(recorder.Asked().size(), 1u);
        EXPECT_EQ(recorder.Asked()[0].Buttons.size(), 7u);
    }
    const std::string text = RunCommand("pdftotext " + pdf + " -");
    EXPECT_NE(text.find("Page 1 of 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 2 of 2"), std::string::npos);
    EXPECT_NE(text.find("Lines 1.2"), std::string::npos);
    {  // Shown again, the dialog keeps its title, rows and columns; Cancel prints nothing.
        Gui::ScopedModalRecorder recorder;
        recorder.QueueResult(2);
        EXPECT_FALSE(window.PrintClick(dir.File("none.pdf")));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.pdf")));
    // The dialog stays a child of the window after it closes, which is how its title and layout
    // survive to the next print.
    auto* dialog = window.findChild<TPrintPlot*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Title(), "Lines 1.2");
    EXPECT_EQ(dialog->Rows(), 2);
    EXPECT_EQ(dialog->SelectedPlots().size(), 7u);
}

TEST(MultiplotTools, OverlayKeyUsesTheDrawingColours) {
    TestSupport::TempDir dir;
    TMultiplot window;
    window.SetUp(ToolParms(dir, 4));
    window.show();
    QApplication::processEvents();
    window.ShowOverlayKey();
    ASSERT_NE(window.OverlayKey(), nullptr);
    // Without overlays the key has one entry, the plot itself, in its normal series colour.
    EXPECT_EQ(window.OverlayKey()->ShownCount(), 1);
    EXPECT_EQ(window.OverlayKey()->SwatchColour(0), window.Model().View().SeriesColours[0]);
    EXPECT_EQ(window.OverlayKey()->height(), 70);
    {
        Gui::ScopedModalRecorder recorder;
        recorder.Queue(Gui::ModalAnswer{1, "", {3}});
        window.OverlayBtnClick();
    }
    EXPECT_EQ(window.OverlayKey()->ShownCount(), 2);
    // Once there is an overlay, the plot's own line changes colour as well, and the key must
    // follow.
    EXPECT_EQ(window.OverlayKey()->SwatchColour(0), OverlayColour(0, 1));
    EXPECT_EQ(window.Model().Plot(0)->SeriesColour(0), OverlayColour(0, 1));  // the plot draws by the same rule
    EXPECT_EQ(window.OverlayKey()->SwatchColour(1), OverlayColour(1, 1));
    // The mouse over the overlay's line names the overlaid plot in the hint.
    const QImage& image = window.PlotImage(0);
    // The mask drops the alpha byte, so that the comparison depends on colour alone.
    const QRgb lime = Gui::ToQColor(OverlayColour(1, 1)).rgb() & 0xFFFFFF;
    QPoint onOverlay(-1, -1);
    // Looks column by column for the leftmost overlay pixel. The break leaves the inner loop only,
    // so the outer condition ends the search; x stays -1 if nothing is found. Rows 0 and 3 hold
    // the same values, so a hit also means that the plot's own line does not cover the overlay
    // completely.
    for (int x = 0; x < image.width() && onOverlay.x() < 0; ++x)
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) == lime) {
                onOverlay = QPoint(x + 2, y);
                break;
            }
    ASSERT_GE(onOverlay.x(), 0) << "the overlay is drawn";
    window.PlotMouseMove(onOverlay);
    EXPECT_EQ(window.OverlayHint, 1);
    window.OverlayKey()->close();
    QApplication::processEvents();
    EXPECT_EQ(window.OverlayKey(), nullptr);
}

}  // namespace

namespace {

// X=Time: the read-out label and the CSV's X columns follow the button; a disabled button drops Time.
TEST(MultiplotTools, TimeAxisButtonSwitchesLabelsAndCsvColumns) {
    TestSupport::TempDir dir;
    TMultiplot window;
    window.SetUp(ToolParms(dir, 2));
    window.show();
    QApplication::processEvents();
    const auto header = [&] {
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return the heading.
        EXPECT_TRUE(window.SavePlotsToCsv(dir.File("p.csv"), {0}));
        const std::string csv = TestSupport::ReadFileBytes(dir.File("p.csv"));
        return csv.substr(0, csv.find('\r'));
    };
    EXPECT_EQ(header(), "Plot Name,SP,Time,A,B");
    window.Shot_TimeBtn->click();
    EXPECT_FALSE(window.Model().View().XIsShotPoint);
    EXPECT_EQ(window.XLabel->text(), "Secs:");
    // On the time axis Secs takes the place of both SP and Time, so the heading is one column
    // shorter.
    EXPECT_EQ(header(), "Plot Name,Secs,A,B");
    window.Shot_TimeBtn->click();
    EXPECT_EQ(window.XLabel->text(), "SP:");
    window.Shot_TimeBtn->setEnabled(false);  // as the trend owners leave it
    EXPECT_EQ(header(), "Plot Name,SP,A,B");
}

// The mouse over a plot shows its read-out and the cursor cross; leaving the plots removes the cross.
TEST(MultiplotTools, MouseReadoutAndCursorCross) {
    TestSupport::TempDir dir;
    TMultiplot window;
    window.SetUp(ToolParms(dir, 3));
    window.show();
    QApplication::processEvents();
    const SinglePlot* plot = window.Model().Plot(0);
    ASSERT_NE(plot, nullptr);
    // Over the middle of point 1 (x 1) of the first row.
    const int x = static_cast<int>(plot->scale.leftMargin + (1 - plot->scale.xMin) * plot->scale.xScale);
    const int y = static_cast<int>(plot->scale.topMargin + plot->scale.plotHeight / 2);
    window.PlotMouseMove(QPoint(x, y));
    EXPECT_EQ(window.PointLabel->text(), "Point: 1");
    EXPECT_EQ(window.YValueLabel->text(), "Value: " + QString::fromStdString(FormatValue(plot->valueFormat, 2.5)));
    EXPECT_EQ(window.CursorRow(), 0);
    // The widget is grabbed as shown, cross included. The pixel tested is three above the mouse
    // position, on the upright line of the cross.
    const QImage shot = window.PlotBox->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(x, y - 3)).rgb() & 0xFFFFFF, Gui::ToQColor(window.Model().View().CursorColour).rgb() & 0xFFFFFF);
    if (const char* keep = std::getenv("VELMOR_MULTIPLOT_GRAB")) window.grab().save(QString::fromLocal8Bit(keep));
    // Point 2 has no value: the read-out leaves Value empty.
    window.PlotMouseMove(QPoint(static_cast<int>(plot->scale.leftMargin + (2 - plot->scale.xMin) * plot->scale.xScale), y));
    EXPECT_EQ(window.YValueLabel->text(), "Value: ");
    window.PlotMouseLeave();
    // -1 stands for no row under the mouse.
    EXPECT_EQ(window.CursorRow(), -1);
    // Opening the data table takes the cross off the plot.
    window.PlotMouseMove(QPoint(x, y));
    TDataTable* table = window.ShowDataTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(window.CursorRow(), -1);
    table->close();
}

// The printer and the last export folder are kept in the window settings.
TEST(MultiplotTools, PrinterIsKeptByNameBetweenSessions) {
    TestSupport::TempDir dir;
    {
        auto* window = new TMultiplot();
        window->SetUp(ToolParms(dir, 2));
        Gui::ScopedModalRecorder recorder;
        // The name comes from the queued answer, so no such printer has to exist for it to be
        // stored.
        recorder.Queue(Gui::ModalAnswer{1, "", {}, {"Office Laser"}});
        window->PrinterSetupClick();
        EXPECT_EQ(window->Model().Parms().PrinterName, "Office Laser");
        ASSERT_TRUE(window->SavePlotsToCsv(dir.File("plots.csv"), {0}));
        delete window;
    }
    EXPECT_NE(TestSupport::ReadFileBytes(dir.File("multiplotwinparms.ini")).find("PrinterName=Office Laser"), std::string::npos);
    TMultiplot second;
    second.SetUp(ToolParms(dir, 2));
    EXPECT_EQ(second.Model().Parms().PrinterName, "Office Laser");
    // The export above set the folder, and it came back through the settings file together with
    // the printer.
    EXPECT_EQ(std::filesystem::path(second.LastExportFolder), dir.Path());
    // A printer that is not installed (any more) leaves the default choice alone.
    QPrinter printer;
    // The default differs between machines, so the test compares with the name found here and not
    // with a fixed one.
    const QString before = printer.printerName();
    second.UseKeptPrinter(printer);
    EXPECT_EQ(printer.printerName(), before);
}

}  // namespace
