#pragma once
// The drawing surface every plot, report and map draws on: a QPainter that keeps a pen position,
// with the line-drawing rules the drawing code was written for. Colours stay 0x00BBGGRR integers
// (red in the low byte) everywhere outside this class.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QColor;
class QFont;
class QPaintDevice;
class QPainter;
class QPoint;
class QPointF;
class QString;
class QTextLayout;
class QTextLine;

namespace Gui {

using Colour = std::uint32_t;

inline constexpr Colour COLOUR_BLACK = 0x000000;
inline constexpr Colour COLOUR_WHITE = 0xFFFFFF;

// Values with the top bit set are system colours (palette entries), not red-green-blue values.
inline constexpr bool IsSystemColour(Colour c) { return (c & 0x80000000u) != 0; }
inline constexpr int RedOf(Colour c) { return static_cast<int>(c & 0xFF); }
inline constexpr int GreenOf(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
inline constexpr int BlueOf(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }
inline constexpr Colour MakeColour(int r, int g, int b) {
    return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

QColor ToQColor(Colour c);
// A colour that shows on white paper: light greys and white become black, other light colours are
// darkened keeping their hue; the rest stay as they are.
Colour ColourOnWhite(Colour c);
// The font of a family name as the styles give it (Arial, Times New Roman, Consolas ...), as the
// metric-compatible Liberation family that the program installs, so that text measures and prints
// the same on every machine. Other names are kept, with a style hint for the fallback.
QFont PortableFont(const std::string& family);
Colour FromQColor(const QColor& c);

// A text laid out as one line at (0, 0), with its layout kept, so that it can be drawn often without
// being shaped again.
std::unique_ptr<QTextLayout> LayOutOneLine(const std::string& text, const QFont& font, QPaintDevice* device);

// A paint engine that draws a line of text by itself as QTextLine::draw would, from its own record of
// how the text shapes: a caller that draws the same texts over and over (the labels of every plot of
// every report) need not lay each out again. Reached through the painter's paintEngine().
class DirectTextEngine {
public:
    virtual ~DirectTextEngine() = default;
    // The ascent and natural width of the text's line in the font, as QTextLine gives them; false when
    // the engine cannot draw this text itself (the caller then lays it out and draws it through the
    // painter).
    virtual bool LineMetrics(const QFont& font, const QString& text, double& ascent, double& width) = 0;
    // The text's advance in the font on the engine's device, as QFontMetricsF gives it there.
    virtual bool TextAdvance(const QFont& font, const QString& text, double& advance) = 0;
    // Draws the text as QTextLine::draw(&painter, topLeft) draws a line laid out at (0, 0), in the
    // painter's pen colour and under its transform; only after LineMetrics gave true for it.
    virtual void DrawLine(QPainter& painter, const QPointF& topLeft, const QFont& font, const QString& text) = 0;
    // Draws a line of a layout in the font, made on the engine's device, as QTextLine::draw(&painter,
    // at) draws it: with the glyphs and places the whole layout gave, which its pieces (after a tab)
    // shaped alone may not have. False when the caller is to draw it through the painter.
    virtual bool DrawLaidOutLine(QPainter& painter, const QPointF& at, const QFont& font, const QTextLine& line) = 0;
};

enum class BrushStyle { Solid, Clear };
enum class PenStyle { Solid, Dash, Dot, Clear };

class Canvas {
public:
    // The painter must outlive the canvas; the canvas sets its pen, brush and font as it draws.
    explicit Canvas(QPainter& painter);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    QPainter& Painter() { return painter_; }

    int PenX() const { return penX_; }
    int PenY() const { return penY_; }
    void SetPenPos(int x, int y) { MoveTo(x, y); }
    void MoveTo(int x, int y) {
        penX_ = x;
        penY_ = y;
    }
    // Draws from the pen position to (x, y) without the end pixel, then moves the pen there, so
    // that joined strokes set each corner once.
    void LineTo(int x, int y);
    // One stroke through the points (on a vector device one path, however many points); the pen
    // ends at the last point.
    void Polyline(const QPoint* points, int count);
    // Raster devices (screen, images) get the exact pixel rules; a vector device such as a PDF gets
    // plain strokes, since a line drawn as pixels there becomes one path segment per pixel.
    bool PixelExact() const { return pixelExact_; }

    // Outline with the pen, interior with the brush; the right and bottom edges are exclusive.
    void Rectangle(int left, int top, int right, int bottom);
    // Rectangle for each box, as one drawing: a vector device gets them as one path.
    struct Box {
        int left, top, right, bottom;
    };
    void Rectangles(const std::vector<Box>& boxes);
    void Ellipse(int left, int top, int right, int bottom);
    // (x, y) is the top-left corner of the text, not its base line.
    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;

    Colour PenColour() const { return penColour_; }
    void SetPenColour(Colour c);
    int PenWidth() const { return penWidth_; }
    void SetPenWidth(int width);
    PenStyle GetPenStyle() const { return penStyle_; }
    void SetPenStyle(PenStyle style);

    Colour BrushColour() const { return brushColour_; }
    void SetBrushColour(Colour c);
    BrushStyle GetBrushStyle() const { return brushStyle_; }
    void SetBrushStyle(BrushStyle style);

    QFont Font() const;
    void SetFont(const QFont& font);
    Colour FontColour() const { return fontColour_; }
    void SetFontColour(Colour c) { fontColour_ = c; }

    // Every colour set from now on is drawn through the map (a page is white where the screen is
    // dark); the colours read back are those that were set. None draws them as set.
    using ColourMap = Colour (*)(Colour);
    void SetColourMap(ColourMap map);

private:
    void ApplyPen();
    void ApplyBrush();
    void DrawLineWithoutEnd(int x, int y);
    // The key of a text in the painter's font, for the caches below.
    std::string TextKey(const std::string& text) const;

    QPainter& painter_;
    // A vector device's texts, laid out once and measured once: a report's plots repeat their
    // labels on every plot of the document.
    std::map<std::string, std::unique_ptr<QTextLayout>> layouts_;
    mutable std::map<std::string, int> widths_;
    // The key of the font the last text was drawn or measured in: making a key costs more than a text.
    mutable std::unique_ptr<QFont> keyed_font_;
    mutable std::string font_key_;
    bool pixelExact_ = true;
    DirectTextEngine* direct_ = nullptr;
    int penX_ = 0;
    int penY_ = 0;
    Colour penColour_ = COLOUR_BLACK;
    int penWidth_ = 1;
    PenStyle penStyle_ = PenStyle::Solid;
    Colour brushColour_ = COLOUR_WHITE;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    Colour fontColour_ = COLOUR_BLACK;
    ColourMap colourMap_ = nullptr;
    Colour Drawn(Colour c) const { return colourMap_ ? colourMap_(c) : c; }
};

}  // namespace Gui
