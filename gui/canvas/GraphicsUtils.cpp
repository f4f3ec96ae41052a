/*
 * Draws markers, arrows and turned text through the canvas, and works out blended and contrasting
 * colours. Markers read the pen position as their centre. Those made of lines move the pen and put
 * it back, while those made with Rectangle or Ellipse do not move it. Stroke ends allow for LineTo
 * leaving out its last pixel.
 */
#include "gui/canvas/GraphicsUtils.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <cmath>

#include "app/Definitions.h"

namespace Gui {

namespace {

// Cuts towards zero: 2.7 gives 2 and -2.7 gives -2.
int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

void DrawPlusMarker(Canvas& canvas, int s) {
    const int x = canvas.PenX();
    const int y = canvas.PenY();
    canvas.MoveTo(x, y - s);
    // The extra pixel makes up for the end LineTo leaves out: with y 10 and s 3 the stroke runs
    // from 7 to 13, even about the centre.
    canvas.LineTo(x, y + s + 1);
    canvas.MoveTo(x + s, y);
    canvas.LineTo(x - s - 1, y);
    canvas.MoveTo(x, y);
}

void DrawCrossMarker(Canvas& canvas, int s) {
    const int x = canvas.PenX();
    const int y = canvas.PenY();
    canvas.MoveTo(x - s, y - s);
    canvas.LineTo(x + s + 1, y + s + 1);
    canvas.MoveTo(x + s, y - s);
    canvas.LineTo(x - s - 1, y + s + 1);
    canvas.MoveTo(x, y);
}

void DrawRectangleMarker(Canvas& canvas, int w, int h) {
    const int x = canvas.PenX();
    const int y = canvas.PenY();
    // Four joined strokes: the corner each one leaves out is the first pixel of the next, and the
    // last stroke closes on the start.
    canvas.MoveTo(x - w, y - h);
    canvas.LineTo(x + w, y - h);
    canvas.LineTo(x + w, y + h);
    canvas.LineTo(x - w, y + h);
    canvas.LineTo(x - w, y - h);
    canvas.MoveTo(x, y);
}

void DrawSquareMarker(Canvas& canvas, int s) { DrawRectangleMarker(canvas, s, s); }

void DrawFilledSquareMarker(Canvas& canvas, int s) {
    const int x = canvas.PenX();
    const int y = canvas.PenY();
    const Colour saved = canvas.BrushColour();
    canvas.SetBrushColour(canvas.PenColour());
    canvas.Rectangle(x - s, y - s, x + s, y + s);
    canvas.SetBrushColour(saved);
}

void DrawCircleMarker(Canvas& canvas, int r) {
    const int x = canvas.PenX();
    const int y = canvas.PenY();
    // The far edges are exclusive, so r 4 gives a circle 8 pixels across.
    canvas.Ellipse(x - r, y - r, x + r, y + r);
}

void DrawFilledCircleMarker(Canvas& canvas, int r) {
    const Colour savedColour = canvas.BrushColour();
    // The style is saved too, since a caller drawing hollow markers has a clear brush, which would
    // leave this one unfilled.
    const BrushStyle savedStyle = canvas.GetBrushStyle();
    canvas.SetBrushColour(canvas.PenColour());
    canvas.SetBrushStyle(BrushStyle::Solid);
    DrawCircleMarker(canvas, r);
    canvas.SetBrushColour(savedColour);
    canvas.SetBrushStyle(savedStyle);
}

void DrawArrow(Canvas& canvas, double bearing, int length) {
    const int x0 = canvas.PenX();
    const int y0 = canvas.PenY();
    // Screen y grows downwards, hence the minus: bearing 0 and length 20 from (50, 50) end at (50,
    // 30).
    canvas.LineTo(Trunc(x0 + std::sin(bearing) * length), Trunc(y0 - std::cos(bearing) * length));
    const int k = length / 4;
    const int x1 = canvas.PenX();
    const int y1 = canvas.PenY();
    // The head strokes leave the tip 135 degrees either side of the bearing, so they slant back 45
    // degrees from the shaft. They are a quarter of its length; a length below 4 gives no head.
    const double left = bearing - 3.0 * PI / 4.0;
    const double right = bearing + 3.0 * PI / 4.0;
    canvas.LineTo(Trunc(x1 + std::sin(left) * k), Trunc(y1 - std::cos(left) * k));
    canvas.MoveTo(x1, y1);
    canvas.LineTo(Trunc(x1 + std::sin(right) * k), Trunc(y1 - std::cos(right) * k));
}

void DrawRotatedText(Canvas& canvas, int x, int y, const std::string& text, int angle) {
    QPainter& painter = canvas.Painter();
    // Saving and restoring keeps the turned axes and the text pen from reaching later drawing.
    painter.save();
    painter.setPen(ToQColor(canvas.FontColour()));
    painter.translate(x, y);
    painter.rotate(-angle);  // the painter turns clockwise for positive angles
    painter.drawText(QPoint(0, QFontMetrics(painter.font()).ascent()), QString::fromStdString(text));
    painter.restore();
}

Colour BlendColour(Colour a, Colour b, float t) {
    if (a == 0) a = 1;
    if (b == 0) b = 1;
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    Colour result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ab = static_cast<int>((a >> shift) & 0xFF);
        const int bb = static_cast<int>((b >> shift) & 0xFF);
        // Adding one half before the cut rounds to nearest. Channels are blended apart, so none
        // carries into its neighbour.
        const int v = static_cast<int>(ab + t * static_cast<float>(bb - ab) + 0.5f);
        result |= static_cast<Colour>(v & 0xFF) << shift;
    }
    return result;
}

// Step 19 makes the fraction exactly 1; negative steps stay at the first colour.
Colour RampColour(int step) { return BlendColour(0xFFFF80, 0xFF0000, static_cast<float>(step) / 19.0f); }

Colour ContrastTextColour(Colour colour) {
    if (IsSystemColour(colour)) return COLOUR_WHITE;
    // Perceived brightness: green counts most, blue least, so pure blue takes white text and
    // yellow black.
    const int brightness = 299 * RedOf(colour) + 587 * GreenOf(colour) + 114 * BlueOf(colour);
    // The weights add up to 1000, so the limit is mid-grey: pure blue scores 29070 and gets white,
    // yellow 225930 and gets black.
    return brightness >= 128 * 1000 ? COLOUR_BLACK : COLOUR_WHITE;
}

}  // namespace Gui
