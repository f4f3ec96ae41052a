/*
 * Checks the multiplot model on its own and through the window that shows it: rows on a screen,
 * paging, zooming, scaling, colours, and what is kept between sessions. A parameter block is built
 * from sine rows or a few fixed points, and its two settings files point into a temporary
 * directory. A test can therefore write a setting before SetUp reads it, or open a second window
 * on what the first one stored. The window tests drive the real widgets with clicks, keys and
 * wheel events, then read the outcome back through Model().
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <cstdlib>

#include "gui/ModalResponder.h"
#include "plot/MultiplotModel.h"
#include "plot/ui/MultiplotSeriesCheckBox.h"
#include "plot/ui/TMultiplot.h"
#include "support/TestSupport.h"

// Present when the tests run under the address sanitizer.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

// rows plots of points points each, series as named; files in dir.
multiplot_parms_struct MakeParms(const TestSupport::TempDir& dir, int rows, int points,
                                 std::vector<std::string> series = {"Value"}, bool nominals = false) {
    // Taken before the move in the next statement, because a moved-from vector has no size to rely
    // on.
    const std::size_t seriesCount = series.size();
    MultiplotParmsBuilder builder("Test plots", std::move(series));
    for (int r = 0; r < rows; ++r) {
        std::vector<double> x(static_cast<std::size_t>(points));
        std::vector<std::vector<double>> values(seriesCount);
        for (auto& v : values) v.resize(x.size());
        for (int i = 0; i < points; ++i) {
            // x counts 0, 1, 2 and so on, so 200 points span 199, which the wheel test relies on.
            // In the values, r shifts the phase so that rows differ, and s scales the height:
            // series 0 stays within 1, series 1 within 2, series 2 within 3.
            x[static_cast<std::size_t>(i)] = i;
            for (std::size_t s = 0; s < values.size(); ++s) values[s][static_cast<std::size_t>(i)] = std::sin(i * 0.2 + r) * (1.0 + static_cast<double>(s));
        }
        builder.AddPlot(std::to_string(r + 1) + " Line " + std::to_string(r + 1), x, values);
    }
    multiplot_parms_struct parms = builder.Build();
    // No plot of the program has nominal values: an owner that had them would give them so.
    if (nominals) {
        // Indexed by row, so it needs one entry for each plot.
        parms.Nominals = AllocateMultiplotArray<double>(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) parms.Nominals[r] = 0.5;
    }
    // Parameter blocks made from the same dir share these two files, which is how a second window
    // finds the settings of the first. The dir must outlive the windows that write there.
    parms.SettingsFile = dir.File("multiplotwinparms.ini");
    parms.AttributeFile = dir.File("multiplotparms.ini");
    return parms;
}

// A settings file written by one pass stays in dir for the following ones, so a case that depends
// on the number of visible plots writes its own value before SetUp.
TEST(MultiplotModelSetUp, Tables) {
    TestSupport::TempDir dir;
    struct Visible {
        int asked, rows, shown;
    };
    // The number asked for is held between 1 and the smaller of 10 and the row count: 4 with 2
    // rows gives 2, 0 and -3 give 1, and 15 with 40 rows gives 10.
    for (const Visible& c : std::vector<Visible>{{4, 2, 2}, {0, 5, 1}, {-3, 5, 1}, {15, 40, 10}}) {
        multiplot_parms_struct parms = MakeParms(dir, c.rows, 5);
        TestSupport::WriteFileBytes(parms.SettingsFile, "[MULTIPLOT]\nNumVizPlots=" + std::to_string(c.asked) + "\n");
        MultiplotModel model;
        model.SetUp(parms, 600, 320);
        EXPECT_EQ(model.VisiblePlotCount(), c.shown) << c.asked;
    }
    struct Height {
        int visible, height;
    };
    // The rows share the 320 pixels in whole numbers: 4 times 79 is 316 and 3 times 105 is 315, so
    // neither overruns the area. The width stays 5 below the 600 handed in, whatever the count.
    for (const Height& c : std::vector<Height>{{4, 79}, {3, 105}}) {
        multiplot_parms_struct parms = MakeParms(dir, 10, 5);
        TestSupport::WriteFileBytes(parms.SettingsFile, "[MULTIPLOT]\nNumVizPlots=" + std::to_string(c.visible) + "\n");
        MultiplotModel model;
        model.SetUp(parms, 600, 320);
        EXPECT_EQ(model.PlotHeight(), c.height);
        EXPECT_EQ(model.PlotWidth(), 595);
    }
    // A plot may grow to 5 pixels per unit of XSpan, with a ceiling of 32767: 6000 gives 30000,
    // while 7000 would give 35000 and is cut.
    for (const auto& [span, widest] : std::vector<std::pair<int, int>>{{7000, 32767}, {6000, 30000}}) {
        multiplot_parms_struct parms = MakeParms(dir, 1, 5);
        parms.XSpan = span;
        MultiplotModel model;
        model.SetUp(parms, 600, 320);
        EXPECT_EQ(model.MaxPlotWidth(), widest);
    }
    {
        multiplot_parms_struct parms = MakeParms(dir, 2, 5, {"A", "B", "C"});
        MultiplotModel model;
        model.SetUp(parms, 600, 320);
        // The series take the first colour indexes and the six fixed entries follow, so the index
        // of Background equals the number of series, here 3, and Nominal is 3 + 3 = 6.
        const std::vector<std::pair<std::string, int>> colours = {{"A", 0}, {"B", 1}, {"C", 2}, {"Background", 3}, {"Grid", 4},
                                                                  {"Cursor", 5}, {"Nominal", 6}, {"Interpolation", 7}, {"Edit", 8}};
        EXPECT_EQ(model.ColourItems(), colours);
        EXPECT_EQ(model.View().SeriesColours[3], 0x000000u);
        EXPECT_EQ(model.View().SeriesColours[6], 0x0000FFu);
        // The series come first here too, so the index of a fixed choice moves with their number:
        // with three series Fit is 3 and Min/max value is 4, the numbers the window test below
        // uses.
        EXPECT_EQ(model.ScaleItems(), (std::vector<std::string>{"A", "B", "C", "Fit", "Min/max value", "Mean \u00b1 value"}));
        // SeriesChecked is not set here, so the first series alone starts selected; the next block
        // sets it and gets them all.
        EXPECT_EQ(model.SeriesSelected(), (std::vector<bool>{true, false, false}));
        EXPECT_FALSE(model.NominalButtonEnabled());
    }
    {
        multiplot_parms_struct parms = MakeParms(dir, 2, 5, {"A", "B"}, true);
        parms.SeriesChecked = true;
        MultiplotModel model;
        model.SetUp(parms, 600, 320);
        EXPECT_EQ(model.ScaleItems().back(), "Nominal \u00b1 value");
        EXPECT_TRUE(model.NominalButtonEnabled());
        EXPECT_EQ(model.SeriesSelected(), (std::vector<bool>{true, true}));
    }
}

// Compares heap use before, during and after the life of a model. The x arrays are taken away and
// the statuses are null from the start, so SetUp has to make both, while the value arrays stay
// with the owner.
TEST(MultiplotModelSetUp, ArraysSetUpMadeAreFreedWhoeverOwnsTheRest) {
    // A weak symbol that nothing defines has a null address, so this check must come before the
    // first call.
    if (!&__sanitizer_get_current_allocated_bytes) GTEST_SKIP() << "needs the sanitizer allocator";
    TestSupport::TempDir dir;
    multiplot_parms_struct parms = MakeParms(dir, 4, 200000);
    ASSERT_EQ(parms.Statuses, nullptr);
    // The rows go before the table that holds their pointers, since the table is needed to reach
    // them.
    for (int r = 0; r < 4; ++r) std::free(parms.XValues[r]);
    std::free(parms.XValues);
    parms.XValues = nullptr;
    parms.OwnsData = false;  // the owner keeps its value arrays
    const std::size_t before = __sanitizer_get_current_allocated_bytes();
    {
        MultiplotModel model;
        model.SetUp(parms, 600, 320);
        // 12 bytes a point is room for an eight-byte x and a four-byte status: 4 rows of 200000
        // points make 9600000 bytes.
        EXPECT_GT(__sanitizer_get_current_allocated_bytes(), before + 4 * 200000 * 12);
    }
    // The model's destructor ran at the end of the block. The slack of 100000 is small enough that
    // a single row of statuses left behind, 800000 bytes at four bytes each, would still show.
    EXPECT_LT(__sanitizer_get_current_allocated_bytes(), before + 100000);
    // With OwnsData false the model left the value arrays alone, so they are released here.
    FreeMultiplotArrays(parms);
}

TEST(MultiplotModelNavigation, PagesZoomAndPan) {
    TestSupport::TempDir dir;
    multiplot_parms_struct parms = MakeParms(dir, 25, 50);
    TestSupport::WriteFileBytes(parms.SettingsFile, "[MULTIPLOT]\nNumVizPlots=10\n");
    MultiplotModel model;
    model.SetUp(parms, 600, 500);
    model.GoToPlot(0);
    model.PageDown();
    EXPECT_EQ(model.FirstVisiblePlot(), 10);
    // Paging down selects the last row of the new page: rows 10 to 19 are on the screen, so 19.
    EXPECT_EQ(model.SelectedPlot(), 19);
    // Rows off the screen have no SinglePlot and give null, so a plot pointer has to be fetched
    // again after paging, as is done below.
    for (int row = 0; row < 25; ++row) EXPECT_EQ(model.Plot(row) != nullptr, row >= 10 && row < 20) << row;
    model.PageDown();
    EXPECT_EQ(model.SelectedPlot(), 24);
    model.PageUp();
    // The second page down stopped at the last full page, which starts at 25 - 10 = 15. One page
    // up from there is 5, not 10.
    EXPECT_EQ(model.FirstVisiblePlot(), 5);

    // Zoom In X on a span of 8 or less changes no range but marks the plot zoomed.
    SinglePlot* plot = model.Plot(model.SelectedPlot());
    plot->scale.xMin = 10;
    plot->scale.xMax = 18;
    model.ZoomStep(model.SelectedPlot(), MultiplotModel::ZOOM_IN_X);
    EXPECT_DOUBLE_EQ(plot->scale.xMin, 10);
    EXPECT_TRUE(plot->xZoomed);
    // The data starts at x 0, so there is nothing further left to pan to and the range must stay
    // put.
    plot->scale.xMin = 0;
    model.ZoomStep(model.SelectedPlot(), MultiplotModel::PAN_LEFT);
    EXPECT_DOUBLE_EQ(plot->scale.xMin, 0);
    // Wheel zoom-out on a plot that is not X-zoomed does nothing at all.
    plot->xZoomed = false;
    // A known value, so that the check after the wheel step can tell an untouched range from a
    // recomputed one. The flag has to be cleared first because the zoom step above set it.
    plot->scale.yMin = -1;
    model.WheelZoom(model.SelectedPlot(), 0.5, 0.5, MultiplotModel::WHEEL_OUT);
    EXPECT_DOUBLE_EQ(plot->scale.yMin, -1);

    EXPECT_FALSE(model.SetZoomFactor(0.5));
    EXPECT_FALSE(model.SetZoomFactor(-3));
    EXPECT_DOUBLE_EQ(model.ZoomFactor(), 2.0);
    // Factors are cut to one decimal, not rounded: 3.47 becomes 3.4. The two refused values above
    // left the starting factor of 2.0 in place.
    EXPECT_TRUE(model.SetZoomFactor(3.47));
    EXPECT_DOUBLE_EQ(model.ZoomFactor(), 3.4);

    multiplot_parms_struct four = MakeParms(dir, 4, 10);
    MultiplotModel small;
    small.SetUp(four, 600, 500);
    // The return value is the count really used, capped by the four rows.
    EXPECT_EQ(small.SetPlotsPerScreen(10), 4);
}

TEST(MultiplotWindow, ScaleBoxSeriesAndSettingsRoundTrip) {
    TestSupport::TempDir dir;
    int top = 0;
    {
        // On the heap so that the first window can be gone, with its settings written, before the
        // second one reads them.
        auto* window = new TMultiplot();
        window->SetUp(MakeParms(dir, 6, 40, {"A", "B", "C"}));
        window->show();
        QApplication::processEvents();
        MultiplotModel& model = window->Model();
        EXPECT_EQ(window->SeriesCheckBoxes.size(), 3u);
        // The boxes divide 670 - 94 = 576 pixels evenly: with three series the step is 192, so box
        // 1 starts at 6 + 192 = 198 and its colour shape at 2 + 192 = 194.
        EXPECT_EQ(window->SeriesCheckBoxes[1]->geometry().left(), 6 + 1 * (670 - 94) / 3);
        EXPECT_EQ(window->SeriesCheckBoxes[1]->ColourShape()->geometry().left(), 2 + 1 * (670 - 94) / 3);

        // Min/max value with the bounds the wrong way round: stored and shown swapped, selected plot only.
        model.GoToPlot(1);
        window->ScaleBy->setCurrentIndex(4);
        window->ScaleMin->setText("10");
        window->ScaleMax->setText("2");
        window->ScaleMin->setFocus();
        // Typing alone is not enough for the test: Return in the focused field is what hands in
        // the two bounds.
        QTest::keyClick(window->ScaleMin, Qt::Key_Return);
        EXPECT_EQ(model.Data().Plots[1].Attributes.ScaleBy, 4);
        EXPECT_FLOAT_EQ(model.Data().Plots[1].Attributes.ScaleMin, 2.0f);
        EXPECT_FLOAT_EQ(model.Data().Plots[1].Attributes.ScaleMax, 10.0f);
        EXPECT_EQ(window->ScaleMin->text(), "2");
        // 3 is Fit in a list of three series, so the first plot kept its starting scale.
        EXPECT_EQ(model.Data().Plots[0].Attributes.ScaleBy, 3);

        // Ticking B makes it active; unticking it gives the active series back.
        window->SeriesCheckBoxes[1]->click();
        EXPECT_EQ(model.Data().Plots[1].ActiveSeries, 1);
        EXPECT_EQ(model.Data().Plots[1].Attributes.ShownSeries, (std::vector<std::int32_t>{0, 1}));
        window->SeriesCheckBoxes[1]->click();
        EXPECT_EQ(model.Data().Plots[1].ActiveSeries, 0);

        window->SetPlotsPerScreen(3);
        window->setGeometry(40, 60, 700, 500);
        QApplication::processEvents();
        // Read back after the events have run, because the position the window really got is what
        // the next session is compared with.
        top = window->geometry().top();
        window->close();
        delete window;
    }
    multiplot_parms_struct again = MakeParms(dir, 6, 40, {"A", "B", "C"});
    TMultiplot second;
    second.SetUp(again);
    EXPECT_EQ(second.Model().VisiblePlotCount(), 3);
    EXPECT_EQ(second.Model().Parms().Window.Top, top);
    EXPECT_FLOAT_EQ(second.Model().Data().Plots[1].Attributes.ScaleMax, 10.0f);  // the stored attributes
}

TEST(MultiplotWindow, KeysAndWheelPageThroughTheRows) {
    TestSupport::TempDir dir;
    multiplot_parms_struct parms = MakeParms(dir, 25, 30);
    TestSupport::WriteFileBytes(parms.SettingsFile, "[MULTIPLOT]\nNumVizPlots=10\n");
    TMultiplot window;
    window.SetUp(parms);
    window.show();
    QApplication::processEvents();
    QTest::keyClick(&window, Qt::Key_PageDown);
    EXPECT_EQ(window.Model().FirstVisiblePlot(), 10);
    QTest::keyClick(&window, Qt::Key_Home);
    EXPECT_EQ(window.Model().SelectedPlot(), 0);
    QTest::keyClick(&window, Qt::Key_Down);
    EXPECT_EQ(window.Model().SelectedPlot(), 1);
    // An angle delta of -120 is one notch down. Without a modifier it pages like Page Down, so the
    // selection goes from 1 to 19, the last row of the next page.
    QWheelEvent down(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&window, &down);
    EXPECT_EQ(window.Model().SelectedPlot(), 19);
    QWheelEvent alt(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::AltModifier,
                    Qt::NoScrollPhase, false);
    QApplication::sendEvent(&window, &alt);
    // With Alt held the same notch leaves the selection where it was.
    EXPECT_EQ(window.Model().SelectedPlot(), 19);

    // Index 0 gives an image although the screen now starts at row 10.
    const QImage row = window.PlotImage(0);
    ASSERT_FALSE(row.isNull());
    if (const char* out = std::getenv("VELMOR_MULTIPLOT_PNG")) window.grab().save(out);
}

}  // namespace

namespace {

TEST(MultiplotWindow, MaximisedCloseKeepsTheStateAndTheLastBounds) {
    TestSupport::TempDir dir;
    {
        auto* window = new TMultiplot();
        window->SetUp(MakeParms(dir, 3, 20));
        window->show();
        window->showMaximized();
        QApplication::processEvents();
        ASSERT_TRUE(window->isMaximized());
        // Deleted without a close() first: the settings must be written on this path too.
        delete window;
    }
    const std::string settings = TestSupport::ReadFileBytes(dir.File("multiplotwinparms.ini"));
    EXPECT_NE(settings.find("Window_State=2"), std::string::npos) << settings;
    TMultiplot second;
    second.SetUp(MakeParms(dir, 3, 20));
    EXPECT_EQ(second.Model().Parms().Window.State, 2);
    // The state is already applied by SetUp, before the window is shown.
    EXPECT_TRUE(second.windowState() & Qt::WindowMaximized);
}

TEST(MultiplotWindow, WheelModifiersZoomTheRowUnderTheMouse) {
    TestSupport::TempDir dir;
    multiplot_parms_struct parms = MakeParms(dir, 4, 200);
    TMultiplot window;
    window.SetUp(parms);
    window.show();
    QApplication::processEvents();
    SinglePlot* plot = window.Model().Plot(0);
    ASSERT_NE(plot, nullptr);
    // The middle of the first row, in the window's own coordinates, since the events are sent to
    // the window and not to PlotBox.
    const QPoint inside = window.PlotBox->mapTo(&window, QPoint(100, window.Model().PlotHeight() / 2));
    const auto wheel = [&](int delta, Qt::KeyboardModifiers m) {
        QWheelEvent e(inside, window.mapToGlobal(inside), QPoint(), QPoint(0, delta), Qt::NoButton, m, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window, &e);
    };
    // Ctrl + wheel down on a plot that is not X-zoomed: nothing, with Shift too.
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(plot->xZoomed);
    EXPECT_FALSE(plot->yFixed);
    wheel(120, Qt::ControlModifier);
    EXPECT_TRUE(plot->xZoomed);
    // The 200 points run from x 0 to 199, so a smaller span means the wheel really narrowed the
    // range.
    EXPECT_LT(plot->scale.xMax - plot->scale.xMin, 199.0);
    wheel(120, Qt::ShiftModifier);
    EXPECT_TRUE(plot->yFixed);
    // None of the wheel steps with modifiers paged the rows.
    EXPECT_EQ(window.Model().SelectedPlot(), 0);
}

TEST(MultiplotWindow, ColoursDerivedButtonsAndSeriesLabels) {
    TestSupport::TempDir dir;
    TMultiplot window;
    window.SetUp(MakeParms(dir, 3, 30, {"A", "B", "C"}));
    // A click during set-up does not reach the window.
    window.SeriesCheckBoxes[2]->click();
    EXPECT_EQ(window.Model().Data().Plots[0].Attributes.ShownSeries, std::vector<std::int32_t>{0});
    window.show();
    QApplication::processEvents();

    // Three series and the six fixed colours; the data of an item is its colour index, so item 8
    // carries 8.
    ASSERT_EQ(window.ColourItems.size(), 9u);
    EXPECT_EQ(window.ColourItems[3]->text(), "Background");
    EXPECT_EQ(window.ColourItems[8]->data().toInt(), 8);
    {
        Gui::ScopedModalRecorder recorder;
        // The answer must be queued before trigger(), which asks for the colour and takes it from
        // the recorder.
        recorder.Queue(Gui::ModalAnswer{1, "", {0x0000FF}});
        window.ColourItems[3]->trigger();
        EXPECT_EQ(window.Model().View().BackgroundColour, 0x0000FFu);
    }
    // Pressing the label of a series that is not selected changes nothing.
    const QPoint labelPos(2, 2);
    QTest::mouseClick(window.SeriesCheckBoxes[1]->SeriesLabel(), Qt::LeftButton, {}, labelPos);
    EXPECT_EQ(window.Model().Data().Plots[0].ActiveSeries, 0);
    // Ticking B makes it the active series, so the label click that follows has something to
    // change: it hands the active series back to A, which is selected.
    window.SeriesCheckBoxes[1]->click();
    QTest::mouseClick(window.SeriesCheckBoxes[0]->SeriesLabel(), Qt::LeftButton, {}, labelPos);
    EXPECT_EQ(window.Model().Data().Plots[0].ActiveSeries, 0);

    // At most one derived mode: Delta releases ROC; pressing Delta again releases it.
    window.ROCBtn->click();
    EXPECT_TRUE(window.Model().GetDerivedModes().ROC);
    window.DeltaBtn->click();
    EXPECT_FALSE(window.ROCBtn->isChecked());
    EXPECT_TRUE(window.Model().GetDerivedModes().Delta);
    // Under Delta the first point's status becomes 0.
    EXPECT_EQ(window.Model().Plot(0)->status[0], 0);
    window.DeltaBtn->click();
    EXPECT_FALSE(window.Model().GetDerivedModes().Delta);
    // Releasing the mode brings the values back from valuesOriginal, so a derived mode must not
    // write to that copy.
    EXPECT_EQ(window.Model().Plot(0)->values, window.Model().Plot(0)->valuesOriginal);
}

// A window as an owner opens it, with edited and missing points, two spec pairs and markers.
TEST(MultiplotWindow, SampleWindowDrawsItsRows) {
    TestSupport::TempDir dir;
    MultiplotParmsBuilder builder("ROV OR - Line 1001", {"Value", "Mean", "SD"});
    for (int r = 0; r < 6; ++r) {
        std::vector<double> x;
        std::vector<std::vector<double>> v(3);
        std::vector<std::int32_t> st;
        for (int i = 0; i < 300; ++i) {
            x.push_back(i);
            v[0].push_back(2.0 * std::sin(i * 0.05 + r) + 0.3 * std::sin(i * 1.7));
            v[1].push_back(std::sin(i * 0.05 + r));
            v[2].push_back(0.5 + 0.2 * std::cos(i * 0.1));
            // Status 2 marks a missing point, 4 an edited one and 3 the rest. Points 5 and 42 are
            // missing, point 7 is edited; where both tests match, missing wins.
            st.push_back(i % 37 == 5 ? 2 : (i % 53 == 7 ? 4 : 3));
        }
        builder.AddPlot(std::to_string(r + 1) + " Gun depth " + std::to_string(r + 1), x, v, st);
        // Series 0 swings up to 2.0 + 0.3 = 2.3, so it crosses the inner pair at 1.5 but stays
        // within the outer one at 2.5.
        builder.SetSpecLimits(r, {{-1.5, 1.5}, {-2.5, 2.5}});
    }
    multiplot_parms_struct parms = builder.Build();
    parms.Markers.assign(6, {{150.0, "Turn", 1}});
    parms.SettingsFile = dir.File("multiplotwinparms.ini");
    parms.AttributeFile = dir.File("multiplotparms.ini");
    parms.SelectedSeries = {true, true, false};
    TMultiplot* window = TMultiplot::Open(parms);
    QApplication::processEvents();
    // No settings file was written, so this is the starting number of plots per screen.
    EXPECT_EQ(window->Model().VisiblePlotCount(), 4);
    EXPECT_EQ(window->Model().View().SeriesColours[0], 0x00FF00u);
    EXPECT_TRUE(window->NominalBtn->isChecked());
    EXPECT_EQ(window->NominalBtn->toolTip(), "Plot Spec");
    EXPECT_EQ(window->Model().Data().Plots[0].Attributes.ShownSeries, (std::vector<std::int32_t>{0, 1}));
    EXPECT_TRUE(window->SeriesCheckBoxes[1]->isChecked());
    EXPECT_FALSE(window->SeriesCheckBoxes[2]->isChecked());
    const QImage& row = window->PlotImage(0);
    int lime = 0;
    int red = 0;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x) {
            const QRgb p = row.pixel(x, y);
            // The comparison is exact, so blended edge pixels do not count; the bool adds 1 for a
            // match.
            lime += p == qRgb(0, 255, 0);
            red += p == qRgb(255, 0, 0);
        }
    EXPECT_GT(lime, 300);
    // The info box shows the statistics of the drawn row, in its value format.
    const SinglePlot* first = window->Model().Plot(0);
    EXPECT_EQ(window->MeanLabel->text().toStdString(), "Mean: " + FormatValue(first->valueFormat, first->seriesStats[0].Mean));
    // A zero here would mean that no spread had been worked out for the row.
    EXPECT_NE(window->StdevLabel->text(), "SD: 0.000");
    EXPECT_GT(red, 300);  // the first spec pair
    if (const char* out = std::getenv("VELMOR_MULTIPLOT_SAMPLE_PNG")) window->grab().save(out);
    window->close();
    QApplication::processEvents();
}

}  // namespace

namespace {

TEST(MultiplotWindow, PageZoomStopsAtTheWidestPlot) {
    TestSupport::TempDir dir;
    multiplot_parms_struct parms = MakeParms(dir, 2, 400);
    parms.XSpan = 250;  // at most 1250 pixels wide
    TMultiplot window;
    window.SetUp(parms);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.SeriesBox->isHidden());  // one series
    EXPECT_FALSE(window.ZoomOutBtn->isEnabled());
    // The limit of four clicks ends the loop even if the button never becomes disabled; the checks
    // below then report it.
    for (int i = 0; i < 4 && window.ZoomInBtn->isEnabled(); ++i) window.ZoomInBtn->click();
    EXPECT_EQ(window.Model().PlotWidth(), 1250);
    EXPECT_FALSE(window.ZoomInBtn->isEnabled());
    EXPECT_TRUE(window.Model().WidthZoomed());
    window.ZoomOriginalBtn->click();
    EXPECT_EQ(window.Model().PlotWidth(), window.Model().UnzoomedPlotWidth());
    EXPECT_FALSE(window.ZoomOriginalBtn->isEnabled());
}

TEST(MultiplotModelSetUp, RowsWithoutPointsAndWithoutOwnerArrays) {
    TestSupport::TempDir dir;
    MultiplotParmsBuilder builder("Empty row", {"Value"});
    builder.AddPlot("1 Full", {10, 11, 12, 13}, {{1, 2, 3, 4}});
    builder.AddPlot("2 Empty", {}, {{}});
    multiplot_parms_struct parms = builder.Build();
    parms.SettingsFile = dir.File("s.ini");
    parms.AttributeFile = dir.File("a.ini");
    // Dropping the owner's x arrays makes SetUp number the points itself. That is why the first
    // row starts at 0 below and not at its former 10.
    for (int r = 0; r < 2; ++r) std::free(parms.XValues[r]);
    std::free(parms.XValues);
    parms.XValues = nullptr;
    MultiplotModel model;
    model.SetUp(parms, 600, 320);
    EXPECT_DOUBLE_EQ(model.XStart(0), 0.0);
    EXPECT_DOUBLE_EQ(model.XStart(1), 0.0);
    model.GoToPlot(0);
    ASSERT_NE(model.Plot(1), nullptr);
    // The row has no points of its own, so its range comes from the full row with its four points.
    EXPECT_DOUBLE_EQ(model.Plot(1)->scale.xFullMax, 4.0);  // shared summaries: XEnd
    EXPECT_EQ(model.Plot(1)->pointCount, 0);
}

}  // namespace
