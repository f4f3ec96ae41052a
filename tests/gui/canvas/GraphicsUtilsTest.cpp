/*
 * Checks the drawing layer by its results: which pixels a stroke, marker or arrow sets, where the
 * pen ends up and which colours come out. Most canvas tests pass a lambda to Draw, which runs it
 * on a small white image and returns the changed pixels as a set, compared with sets built by Row,
 * Column and Join. Vector output is checked by the size of recorded painter commands instead, and
 * the colour functions by their return values.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPoint>
#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <utility>

#include "gui/canvas/Canvas.h"
#include "gui/canvas/GraphicsUtils.h"
#include "app/Definitions.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Draws in black on a white 40 x 40 image and returns the pixels that changed.
Pixels Draw(const std::function<void(Gui::Canvas&)>& draw) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read. Canvas works through the
        // painter, so it is declared second and destroyed first.
        QPainter painter(&image);
        Gui::Canvas canvas(painter);
        canvas.SetPenColour(Gui::COLOUR_BLACK);
        draw(canvas);
    }
    // Anything not exactly white counts as drawn, so a stroke or fill in white would go unnoticed
    // here.
    Pixels set;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != QColor(Qt::white).rgb()) set.insert({x, y});
    return set;
}

// Both ends are included, unlike in LineTo: Row(5, 2, 7) is the six pixels x = 2 to 7, what a line
// from 2 to 8 sets. The fixed coordinate comes first, here y and in Column x.
Pixels Row(int y, int x0, int x1) {
    Pixels p;
    for (int x = x0; x <= x1; ++x) p.insert({x, y});
    return p;
}

Pixels Column(int x, int y0, int y1) {
    Pixels p;
    for (int y = y0; y <= y1; ++y) p.insert({x, y});
    return p;
}

// Pixels shared by several parts, such as the corners of a square, count once.
Pixels Join(std::initializer_list<Pixels> parts) {
    Pixels all;
    for (const Pixels& p : parts) all.insert(p.begin(), p.end());
    return all;
}

TEST(CanvasTest, LineToLeavesOutTheEndPixelAndMovesThePen) {
    struct Case {
        int x0, y0, x1, y1;
        Pixels expected;
    };
    // The start pixel is set and the end pixel is not, so the direction matters: 2 to 8 sets x = 2
    // to 7, while 8 to 2 sets 3 to 8. A line to its own start sets nothing.
    const Case cases[] = {
        {2, 5, 8, 5, Row(5, 2, 7)},
        {8, 5, 2, 5, Row(5, 3, 8)},
        {4, 1, 4, 6, Column(4, 1, 5)},
        {4, 6, 4, 1, Column(4, 2, 6)},
        {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},
        {4, 4, 1, 1, {{4, 4}, {3, 3}, {2, 2}}},
        {1, 4, 4, 1, {{1, 4}, {2, 3}, {3, 2}}},
        {4, 1, 1, 4, {{4, 1}, {3, 2}, {2, 3}}},
        {7, 7, 7, 7, {}},
    };
    for (const Case& c : cases) {
        // No case ends at -1, so the checks below fail if the pen position is never read.
        int penX = -1, penY = -1;
        const Pixels got = Draw([&](Gui::Canvas& canvas) {
            canvas.MoveTo(c.x0, c.y0);
            canvas.LineTo(c.x1, c.y1);
            penX = canvas.PenX();
            penY = canvas.PenY();
        });
        EXPECT_EQ(got, c.expected) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        EXPECT_EQ(penX, c.x1);
        EXPECT_EQ(penY, c.y1);
    }
}

TEST(CanvasTest, OnAVectorDeviceALineIsOneStrokeWhateverItsDirection) {
    // Recorded painter commands stand for a PDF page: the pixel rule is for raster devices only.
    auto recorded = [](const std::function<void(QPainter&)>& draw) {
        QPicture picture;
        QPainter painter(&picture);
        draw(painter);
        // The recording has to be finished before its size is read.
        painter.end();
        // The size is in bytes, so a stroke split in two or an added end point shows up as a
        // larger recording.
        return picture.size();
    };
    const QPoint polyline[] = {{300, 300}, {20, 10}, {20, 290}, {5, 5}};
    for (bool up : {false, true}) {
        const auto canvas = recorded([up](QPainter& painter) {
            Gui::Canvas c(painter);
            EXPECT_FALSE(c.PixelExact());
            c.MoveTo(up ? 300 : 10, up ? 300 : 10);
            c.LineTo(up ? 10 : 300, up ? 10 : 300);
            EXPECT_EQ(c.PenX(), up ? 10 : 300);
        });
        const auto plain = recorded([](QPainter& painter) {
            // A Canvas is built here too, unused, so that whatever its construction records is in
            // both sizes and only the drawing can make them differ.
            Gui::Canvas c(painter);
            painter.drawLine(QPoint(10, 10), QPoint(300, 300));
        });
        EXPECT_EQ(canvas, plain) << (up ? "up and left" : "down and right");
    }
    const auto drawn = recorded([&](QPainter& painter) {
        Gui::Canvas c(painter);
        c.Polyline(polyline, 4);
        EXPECT_EQ(c.PenX(), 5);
    });
    const auto plain = recorded([&](QPainter& painter) {
        Gui::Canvas c(painter);
        painter.drawPolyline(polyline, 4);
    });
    EXPECT_EQ(drawn, plain);

    // On an image the polyline keeps the pixel rule of joined strokes.
    const Pixels strokes = Draw([](Gui::Canvas& c) {
        c.MoveTo(30, 30);
        c.LineTo(2, 30);
        c.LineTo(2, 2);
    });
    const QPoint same[] = {{30, 30}, {2, 30}, {2, 2}};
    EXPECT_EQ(Draw([&](Gui::Canvas& c) { c.Polyline(same, 3); }), strokes);
}

TEST(CanvasTest, MarkersLandOnTheirPixelsAndLeaveThePenInPlace) {
    struct Case {
        const char* name;
        std::function<void(Gui::Canvas&)> marker;
        Pixels expected;
    };
    // Sizes are distances from the centre (20, 20), so plus 2 spans 18 to 22. Outline markers set
    // both ends of their strokes although LineTo leaves out the last pixel. The filled square
    // stops one short on the right and at the bottom, covering 18 to 21.
    const Case cases[] = {
        {"plus 2", [](Gui::Canvas& c) { Gui::DrawPlusMarker(c, 2); },
         Join({Column(20, 18, 22), Row(20, 18, 22)})},
        {"plus 0 sets only the centre", [](Gui::Canvas& c) { Gui::DrawPlusMarker(c, 0); }, {{20, 20}}},
        {"cross 1", [](Gui::Canvas& c) { Gui::DrawCrossMarker(c, 1); },
         {{19, 19}, {20, 20}, {21, 21}, {21, 19}, {19, 21}}},
        {"square 2", [](Gui::Canvas& c) { Gui::DrawSquareMarker(c, 2); },
         Join({Row(18, 18, 22), Row(22, 18, 22), Column(18, 18, 22), Column(22, 18, 22)})},
        {"rectangle 3 x 1", [](Gui::Canvas& c) { Gui::DrawRectangleMarker(c, 3, 1); },
         Join({Row(19, 17, 23), Row(21, 17, 23), Column(17, 19, 21), Column(23, 19, 21)})},
        {"filled square 2 covers its right and bottom edge out", [](Gui::Canvas& c) {
             // With a white brush the inside would not count as drawn if the marker filled with
             // the caller's brush. The full 4 x 4 block expected shows that it does not.
             c.SetBrushColour(Gui::COLOUR_WHITE);
             Gui::DrawFilledSquareMarker(c, 2);
         },
         Join({Row(18, 18, 21), Row(19, 18, 21), Row(20, 18, 21), Row(21, 18, 21)})},
    };
    for (const Case& c : cases) {
        int penX = -1, penY = -1;
        const Pixels got = Draw([&](Gui::Canvas& canvas) {
            // Markers are drawn around the current pen position, so the pen is placed first and
            // must be back at (20, 20) afterwards.
            canvas.MoveTo(20, 20);
            c.marker(canvas);
            penX = canvas.PenX();
            penY = canvas.PenY();
        });
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(penX, 20) << c.name;
        EXPECT_EQ(penY, 20) << c.name;
    }
}

TEST(CanvasTest, FilledMarkersRestoreTheBrush) {
    Draw([](Gui::Canvas& canvas) {
        // Pen and brush differ in colour and the brush is clear, so a fill colour or style left
        // behind by either marker would show in the checks.
        canvas.SetPenColour(0x0000FF);
        canvas.SetBrushColour(0x00FF00);
        canvas.SetBrushStyle(Gui::BrushStyle::Clear);
        canvas.MoveTo(20, 20);
        Gui::DrawFilledCircleMarker(canvas, 4);
        Gui::DrawFilledSquareMarker(canvas, 4);
        EXPECT_EQ(canvas.BrushColour(), 0x00FF00u);
        EXPECT_EQ(canvas.GetBrushStyle(), Gui::BrushStyle::Clear);
    });
}

TEST(CanvasTest, ColoursReachThePainterAsRedGreenBlue) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        Gui::Canvas canvas(painter);
        canvas.SetPenColour(0x00FF0000);  // blue in the 0x00BBGGRR form
        canvas.MoveTo(0, 1);
        // Ends one past the last column, since the end pixel is left out: this sets x = 0 to 3.
        canvas.LineTo(4, 1);
    }
    EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(0, 0, 255));
}

TEST(CanvasTest, ArrowTipAndLopsidedHead) {
    int endX = 0, endY = 0;
    const Pixels got = Draw([&](Gui::Canvas& canvas) {
        canvas.MoveTo(20, 30);
        Gui::DrawArrow(canvas, 0.0, 10);
        endX = canvas.PenX();
        endY = canvas.PenY();
    });
    // Shaft from (20,30) up to the tip (20,20), tip pixel left out; head strokes to (18,21) and
    // (21,21), their end pixels left out too.
    const Pixels shaftAndTip = Join({Column(20, 21, 30), {{20, 20}}});
    Pixels head;
    // Both sets are sorted the same way, as set_difference and includes require. What remains is
    // the head alone.
    std::set_difference(got.begin(), got.end(), shaftAndTip.begin(), shaftAndTip.end(),
                        std::inserter(head, head.begin()));
    EXPECT_TRUE(std::includes(got.begin(), got.end(), shaftAndTip.begin(), shaftAndTip.end()));
    // One pixel between the tip and the left stroke's end (18,21); the right stroke to (21,21)
    // sets only the tip.
    ASSERT_EQ(head.size(), 1u);
    // Only the column is checked. The left stroke goes two columns across and one row down, so its
    // middle pixel lies halfway between rows 20 and 21.
    EXPECT_EQ(head.begin()->first, 19);
    // The right head stroke is drawn last and leaves the pen at its end, not at the tip.
    EXPECT_EQ(endX, 21);
    EXPECT_EQ(endY, 21);
}

TEST(CanvasTest, ArrowPointsAlongItsBearing) {
    const Pixels got = Draw([](Gui::Canvas& canvas) {
        canvas.MoveTo(10, 20);
        // Bearings are in radians, clockwise from straight up, so PI / 2 points right. The tip is
        // at x = 10 + 20 = 30, and 29 is the last pixel of the shaft.
        Gui::DrawArrow(canvas, PI / 2.0, 20);
    });
    EXPECT_TRUE(got.count({10, 20}));
    EXPECT_TRUE(got.count({29, 20}));
    EXPECT_FALSE(got.count({9, 20}));
}

TEST(CanvasTest, RotatedTextTurnsCounterClockwise) {
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        Gui::Canvas canvas(painter);
        // Four wide letters make the text clearly longer than it is high, so a quarter turn shows
        // in the shape of the box around it.
        Gui::DrawRotatedText(canvas, 40, 100, "WWWW", 90);
    }
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != QColor(Qt::white).rgb()) box |= QRect(x, y, 1, 1);
    ASSERT_FALSE(box.isEmpty());
    // Read upwards from (40, 100), the tops of the letters towards the left.
    EXPECT_GT(box.height(), box.width());
    // One pixel of slack is allowed around the anchor (40, 100). Text turned the other way would
    // run down from y = 100 and fail here.
    EXPECT_LE(box.bottom(), 101);
    EXPECT_GE(box.left(), 39);
}

// Channels are blended separately: halfway between 0x10 and 0x00 is 0x08 in the low and the high
// byte, giving 0x080008, and 127.5 rounds up to 128. A factor of 1.5 stops at the second colour.
// Ramp positions outside 0 to 19 take the colour of the nearer end.
TEST(ColourTest, BlendAndRamp) {
    EXPECT_EQ(Gui::BlendColour(0, 0xFFFFFF, 0.0f), 1u);
    EXPECT_EQ(Gui::BlendColour(0x000000, 0x0000FF, 0.5f) & 0xFF, 128u);
    EXPECT_EQ(Gui::BlendColour(0x102030, 0x405060, 1.5f), 0x405060u);
    EXPECT_EQ(Gui::BlendColour(0x000010, 0x100000, 0.5f), 0x080008u);
    EXPECT_EQ(Gui::RampColour(0), 0xFFFF80u);
    EXPECT_EQ(Gui::RampColour(-3), 0xFFFF80u);
    EXPECT_EQ(Gui::RampColour(19), 0xFF0000u);
    EXPECT_EQ(Gui::RampColour(25), 0xFF0000u);
}

TEST(ColourTest, ContrastTextDependsOnRealBrightness) {
    struct Case {
        Gui::Colour background;
        Gui::Colour text;
    };
    // Values are 0x00BBGGRR, and their size as numbers says little about brightness: blue 0xFF0000
    // is large but dark, while 0x7FFFFE is below 0x808080 and still bright. For greys the text
    // changes from white to black between 0x7F and 0x80.
    const Case cases[] = {
        {0xFF0000, Gui::COLOUR_WHITE},  // pure blue
        {0x00FFFF, Gui::COLOUR_BLACK},  // yellow
        {0x0000FF, Gui::COLOUR_WHITE},  // red
        {0x00FF00, Gui::COLOUR_BLACK},  // green
        {0xFFFFFF, Gui::COLOUR_BLACK},
        {0x000000, Gui::COLOUR_WHITE},
        {0x7FFFFE, Gui::COLOUR_BLACK},
        {0x808080, Gui::COLOUR_BLACK},
        {0x7F7F7F, Gui::COLOUR_WHITE},
        {0x8000000F, Gui::COLOUR_WHITE},  // a system colour
    };
    for (const Case& c : cases)
        EXPECT_EQ(Gui::ContrastTextColour(c.background), c.text) << std::hex << c.background;
}

}  // namespace
