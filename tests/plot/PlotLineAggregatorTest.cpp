/*
 * Checks that points gathered into coloured polylines draw like the full curve. World coordinates
 * and a plot_scale_struct go into the aggregator through StartLine and AddPoint, and Lines() or
 * DrawCollectedLines gives the result. The first tests compare starts, colours, point counts and
 * rounding by value; the last compares two images pixel by pixel.
 */
#include <gtest/gtest.h>

#include "plot/PlotLineAggregator.h"

namespace {

// Sets only the height and the lower y bound, so the mapping below also rests on the struct's
// defaults for scale, margins and offset. World (10, 10) becomes pixel (10, 90).
plot_scale_struct UnitScale() {
    plot_scale_struct s;
    s.plotHeight = 100.0;
    s.yMin = 0.0;
    return s;  // x pixel = x, y pixel = 100 - y
}

TEST(PlotLineAggregator, GathersColourRunsIntoPolylines) {
    const plot_scale_struct scale = UnitScale();
    const Gui::Colour A = 0x0000FF;
    const Gui::Colour B = 0x00FF00;
    struct Case {
        const char* name;
        std::vector<std::pair<bool, Gui::Colour>> calls;  // start?, colour; point k at (10k, 10k)
        std::vector<std::pair<Gui::Colour, std::size_t>> lines;  // colour, points
        std::vector<QPoint> starts;
    };
    // In "A A B B" the first B arrives at 30, yet its line starts at (20, 80), the last point of
    // the A line, so the two polylines join without a gap. A start is not counted among the
    // points, hence 2 and 2.
    const std::vector<Case> cases = {
        {"one colour", {{true, A}, {false, A}, {false, A}, {false, A}}, {{A, 3}}, {QPoint(0, 100)}},
        // The empty line takes the new colour and the new point as its start.
        {"recolour", {{true, A}, {false, B}}, {{B, 0}}, {QPoint(10, 90)}},
        {"A A B B", {{true, A}, {false, A}, {false, A}, {false, B}, {false, B}}, {{A, 2}, {B, 2}},
         {QPoint(0, 100), QPoint(20, 80)}},
        {"doubled start", {{true, A}, {true, A}, {false, A}}, {{A, 0}, {A, 1}}, {QPoint(0, 100), QPoint(10, 90)}},
    };
    for (const Case& c : cases) {
        Gui::PlotLineAggregator agg(scale);
        for (std::size_t k = 0; k < c.calls.size(); ++k) {
            const double v = 10.0 * static_cast<double>(k);
            if (c.calls[k].first)
                agg.StartLine(v, v, c.calls[k].second);
            else
                agg.AddPoint(v, v, c.calls[k].second);
        }
        // Stops the test on a wrong count, because the loop below indexes both lists by i.
        ASSERT_EQ(agg.Lines().size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(agg.Lines()[i].colour, c.lines[i].first) << c.name;
            EXPECT_EQ(agg.Lines()[i].points.size(), c.lines[i].second) << c.name;
            EXPECT_EQ(agg.Lines()[i].start, c.starts[i]) << c.name;
        }
    }
}

TEST(PlotLineAggregator, HalfPixelsRoundUpward) {
    plot_scale_struct s = UnitScale();
    EXPECT_EQ(Gui::WorldToPixel(s, 10.5, 0.0).x(), 11);
    // Ties go towards plus infinity, not away from zero; std::round would give -3.
    EXPECT_EQ(Gui::WorldToPixel(s, -2.5, 0.0).x(), -2);
    EXPECT_EQ(Gui::WorldToPixel(s, 0.0, 0.5).y(), 100);  // 99.5 goes up to 100
    s.xOffset = 7;
    s.leftMargin = 3;
    s.xScale = 2.0;
    // 7 + 3 + 1.0 * 2.0 = 12, and the way back is (12 - 10) / 2 = 1.
    EXPECT_EQ(Gui::WorldToPixel(s, 1.0, 0.0).x(), 12);
    EXPECT_DOUBLE_EQ(Gui::PixelToWorldX(s, 12.0), 1.0);
}

}  // namespace

#include <QImage>
#include <QPainter>
#include <cmath>

namespace {

TEST(PlotLineAggregator, DenseColumnsDrawTheSamePixelsWithFewPoints) {
    plot_scale_struct s;
    s.plotHeight = 100.0;
    s.xScale = 0.05;  // 20 points per pixel column
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 2000; ++i) points.emplace_back(i, 50.0 + 40.0 * std::sin(i * 0.37) * std::cos(i * 0.011));
    Gui::PlotLineAggregator agg(s);
    agg.StartLine(points[0].first, points[0].second, 0x00FF00);
    for (std::size_t i = 1; i < points.size(); ++i) agg.AddPoint(points[i].first, points[i].second, 0x00FF00);
    ASSERT_EQ(agg.Lines().size(), 1u);
    // The last x, 1999, lands at 99.95, so the curve touches columns 0 to 100. The bound allows
    // four points for each of these 101 columns.
    EXPECT_LE(agg.Lines()[0].points.size(), 4u * 101u);

    QImage gathered(120, 110, QImage::Format_RGB32);
    QImage every(120, 110, QImage::Format_RGB32);
    gathered.fill(Qt::black);
    every.fill(Qt::black);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&gathered);
        Gui::Canvas canvas(painter);
        Gui::DrawCollectedLines(agg, canvas);
    }
    {
        QPainter painter(&every);
        Gui::Canvas canvas(painter);
        canvas.SetPenColour(0x00FF00);
        std::vector<QPoint> all;
        for (const auto& [x, y] : points) all.push_back(Gui::WorldToPixel(s, x, y));
        canvas.MoveTo(all[0].x(), all[0].y());
        canvas.LineTo(all[1].x(), all[1].y());
        painter.drawPolyline(all.data() + 1, static_cast<int>(all.size()) - 1);
    }
    int differing = 0;
    for (int y = 0; y < 110; ++y)
        for (int x = 0; x < 120; ++x) differing += gathered.pixel(x, y) != every.pixel(x, y);
    // The raster engine's cosmetic stroker may set a turning pixel of a column a step apart.
    EXPECT_LE(differing, 2);
}

}  // namespace
