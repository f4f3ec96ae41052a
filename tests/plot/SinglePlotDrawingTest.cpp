#include <gtest/gtest.h>

#include "gui/canvas/GraphicsUtils.h"
#include "PlotTestSupport.h"

namespace {

constexpr Gui::Colour GRID = 0x808080;
constexpr Gui::Colour LINE = 0x00FF00;
constexpr Gui::Colour BACKGROUND = 0x000000;

// Plot area 300 × 120 at (15, 20); x 0..4 maps 75 pixels per unit; y -1..1 maps 60 per unit.
PlotFixture AreaFixture(std::vector<double> values, std::vector<std::int32_t> statuses = {}) {
    PlotFixture f({0, 1, 2, 3, 4}, {std::move(values)}, std::move(statuses));
    f.SetArea(300, 120);
    f.view.ViewPlotNames = false;
    f.parms.Attributes.ScaleBy = 2;  // Min/max value
    f.parms.Attributes.ScaleMin = -1.0f;
    f.parms.Attributes.ScaleMax = 1.0f;
    return f;
}

TEST(SinglePlotDrawing, TicksOfA300By120Area) {
    // x 0..5: the five intervals fall on whole values, 60 pixels apart.
    PlotFixture f({0, 1, 2, 3, 4, 5}, {{0, 0, 0, 0, 0, 0}});
    f.SetArea(300, 120);
    f.view.ViewPlotNames = false;
    f.parms.Attributes.ScaleBy = 2;
    f.parms.Attributes.ScaleMin = -1.0f;
    f.parms.Attributes.ScaleMax = 1.0f;
    f.parms.Attributes.ShownSeries.clear();
    const QImage image = DrawPlotImage(f);
    const int bottom = 20 + 120;
    // 5 x intervals: inner ticks at 60-pixel steps, 5 pixels high; nothing half-way between.
    for (int t = 1; t < 5; ++t) {
        const int px = 15 + 60 * t;
        EXPECT_EQ(PixelAt(image, px, bottom - 3), GRID) << t;
        EXPECT_EQ(PixelAt(image, px, bottom - 10), BACKGROUND) << t;
        EXPECT_EQ(PixelAt(image, px + 30, bottom - 3), BACKGROUND) << t;
    }
    EXPECT_EQ(PixelAt(image, 15, 60), GRID);        // the outer lines run full length
    EXPECT_EQ(PixelAt(image, 15 + 300, 60), GRID);
    // 4 y intervals: inner ticks at 30-pixel steps from the left edge.
    for (int t = 1; t < 4; ++t) {
        const int py = bottom - 30 * t;
        EXPECT_EQ(PixelAt(image, 15 + 3, py), GRID) << t;
        EXPECT_EQ(PixelAt(image, 15 + 20, py), BACKGROUND) << t;
        EXPECT_EQ(PixelAt(image, 15 + 3, py - 15), BACKGROUND) << t;
    }
    // With grid lines the inner lines cross the whole area.
    f.view.ViewGridLines = true;
    const QImage grid = DrawPlotImage(f);
    int dots = 0;
    for (int y = 21; y < bottom; ++y) dots += PixelAt(grid, 15 + 120, y) == GRID;
    EXPECT_GT(dots, 30);
}

// The labels drawn; a tick whose label was left out adds none.
std::string Labels(const std::vector<AxisTick>& ticks) {
    std::string text;
    for (const AxisTick& t : ticks)
        if (!t.label.empty()) text += (text.empty() ? "" : " ") + t.label;
    return text;
}

TEST(SinglePlotDrawing, ZoomedAxesNameEachValueOnceWhereItLies) {
    struct Case {
        const char* what;
        double xMin, xMax, yMin, yMax;
        bool shots;
        const char* x;
        const char* y;
        std::vector<double> shotX = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        std::size_t xTicks = 0;  // when labels are left out: the ticks still drawn
    };
    // 300 × 120: 5 x and at most 4 y intervals; y labels at round steps whatever the value format.
    const std::vector<Case> cases = {
        {"whole", 0, 10, -1, 1, false, "0 2 4 6 8 10", "-1.0 -0.5 0.0 0.5 1.0"},
        {"zoomed x", 1.2, 3.6, -1, 1, false, "2 3", "-1.0 -0.5 0.0 0.5 1.0"},
        {"zoomed y", 0, 10, 1.0, 1.2, false, "0 2 4 6 8 10", "1.00 1.05 1.10 1.15 1.20"},
        {"uneven y: round values, the step's decimals", 0, 10, 4.996, 5.05, false, "0 2 4 6 8 10", "5.00 5.02 5.04"},
        {"y in elevenths", 0, 10, 0, 1, false, "0 2 4 6 8 10", "0.0 0.5 1.0"},
        {"zoomed shots", 2.2, 4.9, -1, 1, true, "104 105", "-1.0 -0.5 0.0 0.5 1.0"},
        // Ten shots pressed into the first pixels, a gap, then the last: its ticks stay, labels would run together.
        {"shots across a gap", 0, 10, -1, 1, true, "101 111", "-1.0 -0.5 0.0 0.5 1.0",
         {0, 0.02, 0.04, 0.06, 0.08, 0.1, 0.12, 0.14, 0.16, 0.18, 10}, 6},
    };
    for (const Case& c : cases) {
        PlotFixture f({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
        f.SetArea(300, 120);
        f.plot->scale.xFullMax = 10;
        if (c.shots)
            for (int i = 0; i <= 10; ++i) f.plot->shotSummaries.emplace_back(101 + i, c.shotX[static_cast<std::size_t>(i)]);
        f.view.XIsShotPoint = true;
        f.plot->scale.xMin = c.xMin;
        f.plot->scale.xMax = c.xMax;
        f.plot->xZoomed = c.xMin != 0 || c.xMax != 10;
        f.plot->scale.yMin = c.yMin;
        f.plot->scale.yMax = c.yMax;
        f.plot->scale.yRangeValid = true;
        f.plot->yFixed = true;
        f.plot->yLabelFormat = "%.1f";
        QImage image(f.plot->Width(), f.plot->Height(), QImage::Format_RGB32);
        QPainter painter(&image);
        Gui::Canvas canvas(painter);
        f.plot->SetCanvas(&canvas);
        f.plot->ComputeScale();
        f.plot->DrawAxes();
        f.plot->SetCanvas(nullptr);
        EXPECT_EQ(Labels(f.plot->xTicksDrawn), c.x) << c.what;
        EXPECT_EQ(Labels(f.plot->yTicksDrawn), c.y) << c.what;
        if (c.xTicks) {
            EXPECT_EQ(f.plot->xTicksDrawn.size(), c.xTicks) << c.what;
        }
        // Every label stands at the value it names.
        for (const AxisTick& t : f.plot->xTicksDrawn) {
            if (t.label.empty()) continue;
            EXPECT_DOUBLE_EQ(t.value, c.shots ? c.shotX[static_cast<std::size_t>(std::stoi(t.label) - 101)] : std::stod(t.label))
                << c.what;
        }
        for (const AxisTick& t : f.plot->yTicksDrawn) EXPECT_NEAR(t.value, std::stod(t.label), 1e-12) << c.what;
    }
}

TEST(SinglePlotDrawing, UnusedPointsBreakTheLine) {
    PlotFixture f = AreaFixture({0, 0, 0, 0, 0}, {3, 3, 1, 3, 3});
    const QImage image = DrawPlotImage(f);
    const int y = 20 + 60;
    EXPECT_EQ(PixelAt(image, 15 + 37, y), LINE);    // point 0 to 1
    EXPECT_EQ(PixelAt(image, 15 + 112, y), BACKGROUND);
    EXPECT_EQ(PixelAt(image, 15 + 187, y), BACKGROUND);
    EXPECT_EQ(PixelAt(image, 15 + 225, y), LINE);   // the single pixel of point 3
    EXPECT_EQ(PixelAt(image, 15 + 262, y), LINE);   // point 3 to 4

    // Status 4 is counted but not drawn: 3, 4, 3 gives no line.
    PlotFixture edited({0, 1, 2}, {{0, 0, 0}}, {3, 4, 3});
    edited.SetArea(300, 120);
    edited.view.ViewPlotNames = false;
    edited.parms.Attributes.ScaleBy = 2;
    edited.parms.Attributes.ScaleMin = -1.0f;
    edited.parms.Attributes.ScaleMax = 1.0f;
    const QImage none = DrawPlotImage(edited);
    EXPECT_EQ(PixelAt(none, 15 + 75, y), BACKGROUND);
    EXPECT_EQ(PixelAt(none, 15 + 225, y), BACKGROUND);
    EXPECT_EQ(PixelAt(none, 15 + 300, y), LINE);
}

TEST(SinglePlotDrawing, PassFailBarsAndSpecLimits) {
    PlotFixture f = AreaFixture({0, 1, 0, 2, 1});
    f.plot->plotType = PLOT_TYPE_PASS_FAIL_BARS;
    f.parms.Attributes.ScaleBy = 1;  // Fit
    f.view.NominalDown = true;
    f.plot->specLimits = {{0.25, 0.75}, {0.1, 0.9}};
    const QImage image = DrawPlotImage(f);
    // Bars reach 1.0 whatever the value; 0 is red, anything else green, filled half-way to black.
    const Gui::Colour red = Gui::BlendColour(0x0000FF, 0, 0.5f);
    const Gui::Colour green = Gui::BlendColour(0x008000, 0, 0.5f);
    const QPoint p0 = f.plot->WorldToPixel(0.0, 0.5);
    const QPoint p1 = f.plot->WorldToPixel(1.0, 0.5);
    const QPoint p3 = f.plot->WorldToPixel(3.0, 0.5);
    EXPECT_EQ(PixelAt(image, p0.x(), p0.y() + 5), red);
    EXPECT_EQ(PixelAt(image, p1.x(), p1.y() + 5), green);
    EXPECT_EQ(PixelAt(image, p3.x(), p3.y() + 5), green);
    // Spec pair 0 red, pair 1 half-way to blue, across the plot area.
    const QPoint s0 = f.plot->WorldToPixel(1.5, 0.75);
    const QPoint s1 = f.plot->WorldToPixel(1.5, 0.9);
    EXPECT_EQ(PixelAt(image, s0.x(), s0.y()), 0x0000FFu);
    EXPECT_EQ(PixelAt(image, s1.x(), s1.y()), Gui::BlendColour(0x0000FF, 0xFF0000, 0.5f));
}

TEST(SinglePlotDrawing, CursorDrawnTwiceIsErased) {
    PlotFixture f = AreaFixture({0, 0, 0, 0, 0});
    QImage image = DrawPlotImage(f);
    const QImage before = image;
    QPainter painter(&image);
    Gui::Canvas canvas(painter);
    f.plot->SetCanvas(&canvas);
    f.plot->DrawCursor(100, 50);
    painter.end();
    EXPECT_NE(PixelAt(image, 100, 70), PixelAt(before, 100, 70));
    painter.begin(&image);
    f.plot->DrawCursor(100, 50);
    f.plot->DrawCursor(5, 5);  // outside the plot area: nothing
    painter.end();
    EXPECT_EQ(image, before);
}

}  // namespace

namespace {

TEST(SinglePlotDrawing, BarLabelsReadOnlyTheRowsOwnSummaries) {
    PlotFixture f({0, 1, 2, 3, 4}, {{1, 2, 3, 2, 1}});
    f.SetArea(300, 120);
    f.plot->plotType = PLOT_TYPE_VALUE_BARS;
    f.plot->shotSummaries = {shot_summary_struct(101, 0.0), shot_summary_struct(102, 1.0)};  // fewer than points
    f.plot->ComputeAllRangeStats();
    const QImage image = DrawPlotImage(f);
    // Bars of value height: point 2 (value 3) reaches the top of the Fit range.
    const QPoint top = f.plot->WorldToPixel(2.0, 2.5);
    EXPECT_NE(PixelAt(image, top.x(), top.y()), BACKGROUND);
    const QPoint low = f.plot->WorldToPixel(4.0, 2.5);
    EXPECT_EQ(PixelAt(image, low.x(), low.y()), BACKGROUND);
}

TEST(SinglePlotDrawing, PrintLegendsFitAnyLength) {
    PlotFixture f({0, 1, 2, 3}, {{1, 2, 3, 4}, {2, 3, 4, 5}});
    f.data.SeriesNames = {std::string(300, 'a'), "B"};
    f.data.PlotNames = {"1 " + std::string(400, 'p'), "2 Other"};
    f.parms.Attributes.ShownSeries = {0, 1};
    f.SetArea(300, 120);
    f.plot->printing = true;
    QImage page(2000, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    Gui::Canvas canvas(painter);
    f.plot->SetCanvas(&canvas);
    f.plot->DrawPrintStatistics();
    f.plot->overlays = {1};
    f.plot->DrawPrintOverlayKey();
    f.plot->SetCanvas(nullptr);
    painter.end();
    f.plot->derivedModes.Delta = true;
    EXPECT_EQ(f.plot->PrintTitle(), f.data.PlotNames[0] + " Delta");
    f.plot->derivedModes = {};
    f.plot->comparePlot = 1;
    EXPECT_EQ(f.plot->PrintTitle(), f.data.PlotNames[0] + " Vs. 2 Other");
}

}  // namespace
