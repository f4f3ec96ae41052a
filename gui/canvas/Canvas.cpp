/*
 * Turns pen, brush, shape and text calls into QPainter calls along one of two paths, chosen once
 * in the constructor from the painter's engine. On the pixel-exact path joined strokes leave out
 * their end pixel and text goes straight to the painter. On the other path strokes go out whole,
 * and texts are measured once and, unless the engine draws them itself, laid out once, in caches
 * keyed by font and text. Colours are stored as set and pass through the colour map only on their
 * way to the painter.
 */
#include "gui/canvas/Canvas.h"
#include "gui/canvas/ShownText.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Gui {

namespace {

// The few system colours the drawing code uses, by their palette index in the low byte.
QColor SystemColour(Colour c) {
    const QPalette palette = QGuiApplication::palette();
    // The marker bit is masked off here, so 0x80000005 gives the window background.
    switch (c & 0xFF) {
        case 5: return palette.color(QPalette::Base);         // window background
        case 8: return palette.color(QPalette::Text);         // window text
        case 13: return palette.color(QPalette::Highlight);   // selection
        case 14: return palette.color(QPalette::HighlightedText);
        case 18: return palette.color(QPalette::ButtonText);
        default: return palette.color(QPalette::Button);      // button face and the rest
    }
}

}  // namespace

QFont PortableFont(const std::string& family) {
    struct Twin {
        const char* name;
        const char* liberation;
        QFont::StyleHint hint;
    };
    static const Twin twins[] = {
        {"arial", "Liberation Sans", QFont::SansSerif},        {"helvetica", "Liberation Sans", QFont::SansSerif},
        {"tahoma", "Liberation Sans", QFont::SansSerif},       {"verdana", "Liberation Sans", QFont::SansSerif},
        {"segoe ui", "Liberation Sans", QFont::SansSerif},     {"ms sans serif", "Liberation Sans", QFont::SansSerif},
        {"calibri", "Liberation Sans", QFont::SansSerif},      {"times new roman", "Liberation Serif", QFont::Serif},
        {"times", "Liberation Serif", QFont::Serif},           {"georgia", "Liberation Serif", QFont::Serif},
        {"cambria", "Liberation Serif", QFont::Serif},         {"consolas", "Liberation Mono", QFont::TypeWriter},
        {"courier new", "Liberation Mono", QFont::TypeWriter}, {"courier", "Liberation Mono", QFont::TypeWriter},
        {"lucida console", "Liberation Mono", QFont::TypeWriter},
    };
    // Spaces around the name and its letter case do not matter: " ARIAL " finds the "arial" entry.
    const QString name = QString::fromStdString(family).trimmed();
    for (const Twin& twin : twins)
        if (name.compare(QLatin1String(twin.name), Qt::CaseInsensitive) == 0) {
            QFont font(QString::fromLatin1(twin.liberation));
            font.setStyleHint(twin.hint);
            return font;
        }
    return QFont(name);
}

QColor ToQColor(Colour c) {
    if (IsSystemColour(c)) return SystemColour(c);
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

Colour FromQColor(const QColor& c) { return MakeColour(c.red(), c.green(), c.blue()); }

// Yellow (255, 255, 0) has a luma of about 226, so it is scaled by 110 / 226 to (124, 124, 0).
// Light grey (200, 200, 200) has no spread between its channels and turns black. System colours
// come back unchanged, as their bits hold no red, green and blue.
Colour ColourOnWhite(Colour c) {
    if (IsSystemColour(c)) return c;
    const int r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
    const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
    if (luma <= 160.0) return c;
    if (std::max({r, g, b}) - std::min({r, g, b}) < 48) return COLOUR_BLACK;
    // One factor for all three channels keeps their proportions. It is below 110 / 160 here, so no
    // channel can overflow.
    const double f = 110.0 / luma;
    return MakeColour(static_cast<int>(r * f), static_cast<int>(g * f), static_cast<int>(b * f));
}

Canvas::Canvas(QPainter& painter) : painter_(painter) {
    const QPaintEngine* engine = painter_.paintEngine();
    // A painter without an engine counts as pixel exact.
    pixelExact_ = !engine || engine->type() == QPaintEngine::Raster || engine->type() == QPaintEngine::X11 ||
                  engine->type() == QPaintEngine::OpenGL2;
    // Null unless the engine also implements the direct text interface; the text methods then fall
    // back to layouts and font metrics.
    direct_ = dynamic_cast<DirectTextEngine*>(painter_.paintEngine());
    painter_.setRenderHint(QPainter::Antialiasing, false);
    // The painter may arrive with any pen and brush, so the defaults held in the fields are put on
    // it before the first drawing.
    ApplyPen();
    ApplyBrush();
}

Canvas::~Canvas() = default;

void Canvas::LineTo(int x, int y) {
    const int dx = x - penX_;
    const int dy = y - penY_;
    // Tells whether the line runs right or down along its longer axis: from (0, 0), a line to (5,
    // 2) is forward and one to (-5, 2) is not.
    const bool forward = std::abs(dx) >= std::abs(dy) ? dx > 0 : dy > 0;
    if (dx == 0 && dy == 0) {
        // nothing: a line to the pen position sets no pixel
    } else if (forward || penWidth_ > 1 || penStyle_ != PenStyle::Solid || !pixelExact_) {
        // The painter's flat-capped one-pixel line leaves out whichever end lies further along
        // its major axis: the end point exactly when the line runs right or down.
        painter_.drawLine(QPoint(penX_, penY_), QPoint(x, y));
    } else {
        // For a line running left or up the painter would leave out the start pixel instead of the
        // end, so the pixels are set one by one.
        DrawLineWithoutEnd(x, y);
    }
    MoveTo(x, y);
}

void Canvas::Polyline(const QPoint* points, int count) {
    if (count <= 0) return;
    if (count == 1 || pixelExact_) {
        // Segment by segment keeps the raster's end-pixel rule; a lone point draws nothing.
        MoveTo(points[0].x(), points[0].y());
        for (int i = 1; i < count; ++i) LineTo(points[i].x(), points[i].y());
        return;
    }
    // A single call keeps the stroke one path, with real joins between its segments.
    painter_.drawPolyline(points, count);
    MoveTo(points[count - 1].x(), points[count - 1].y());
}

// Bresenham's integer line walk: collects the pixels from the pen position up to, but not
// including, (x, y). From (3, 0) to (0, 1) it gathers (3, 0), (2, 0) and (1, 1). The pen is left
// where it was; LineTo moves it.
void Canvas::DrawLineWithoutEnd(int x, int y) {
    const int dx = std::abs(x - penX_);
    // Held negative, so that err can carry the balance of both axes in one sum.
    const int dy = -std::abs(y - penY_);
    const int sx = penX_ < x ? 1 : -1;
    const int sy = penY_ < y ? 1 : -1;
    QPolygon points;
    points.reserve(std::max(dx, -dy));
    int px = penX_;
    int py = penY_;
    int err = dx + dy;
    while (px != x || py != y) {
        points.append(QPoint(px, py));
        // Taken once per step, so both tests see the error as it was before either correction;
        // when both pass, the step is diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
    painter_.drawPoints(points);
}

void Canvas::Rectangle(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    // A painter rectangle of width w covers w + 1 pixels with its outline.
    painter_.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

// Boxes that are empty or reversed are dropped, as in Rectangle. A box from (10, 10) to (20, 15)
// is passed on as 9 by 4, which its outline widens to 10 by 5 pixels.
void Canvas::Rectangles(const std::vector<Box>& boxes) {
    std::vector<QRect> drawn;
    drawn.reserve(boxes.size());
    for (const Box& b : boxes)
        if (b.right > b.left && b.bottom > b.top)
            drawn.emplace_back(b.left, b.top, b.right - b.left - 1, b.bottom - b.top - 1);
    if (!drawn.empty()) painter_.drawRects(drawn.data(), static_cast<int>(drawn.size()));
}

// Takes the same exclusive edges as Rectangle, hence the pixel taken off each size; an empty or
// reversed box draws nothing.
void Canvas::Ellipse(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    painter_.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

std::unique_ptr<QTextLayout> LayOutOneLine(const std::string& text, const QFont& font, QPaintDevice* device) {
    auto layout = std::make_unique<QTextLayout>(ShownText(text), font, device);
    // Without the cache Qt discards most of the shaping at endLayout and would do it again at each
    // draw.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

// The zero byte parts the font key from the text. The font key is rebuilt only when the painter's
// font differs from the last one seen, so a font set on the painter directly is noticed too.
std::string Canvas::TextKey(const std::string& text) const {
    const QFont& font = painter_.font();
    if (!keyed_font_ || !(*keyed_font_ == font)) {
        keyed_font_ = std::make_unique<QFont>(font);
        font_key_ = font.key().toStdString();
    }
    return font_key_ + '\0' + text;
}

// Each branch turns the top-left corner into a base line by adding the font's ascent: with y 100
// and ascent 12 the letters stand on 112. The painter's pen is borrowed for the text colour and
// put back at the end, so later strokes keep theirs.
void Canvas::TextOut(int x, int y, const std::string& text) {
    const QPen saved = painter_.pen();
    painter_.setPen(ToQColor(Drawn(fontColour_)));
    const QFontMetrics metrics(painter_.font());
    const QString shown = ShownText(text);
    double ascent = 0, width = 0;
    if (pixelExact_) {
        painter_.drawText(QPoint(x, y + metrics.ascent()), shown);
    } else if (direct_ && direct_->LineMetrics(painter_.font(), shown, ascent, width)) {
        // Where the laid-out line below would go, without laying the text out for this document.
        direct_->DrawLine(painter_, QPointF(x, y + metrics.ascent() - ascent), painter_.font(), shown);
    } else {
        // A reference into the map, so a layout made on the next line stays there for later calls.
        // Entries last as long as the canvas.
        std::unique_ptr<QTextLayout>& layout = layouts_[TextKey(text)];
        if (!layout) layout = LayOutOneLine(text, painter_.font(), painter_.device());
        // The same base line as drawText's: the line's top is its ascent above it.
        if (layout->lineCount() > 0)
            layout->draw(&painter_, QPointF(x, y + metrics.ascent() - layout->lineAt(0).ascent()));
    }
    painter_.setPen(saved);
}

int Canvas::TextWidth(const std::string& text) const {
    if (pixelExact_) return QFontMetrics(painter_.font()).horizontalAdvance(ShownText(text));
    // The 0 is only a placeholder: a new key is measured below and overwrites it through the
    // iterator, while a known key returns its stored width.
    auto [at, added] = widths_.try_emplace(TextKey(text), 0);
    if (!added) return at->second;
    double advance = 0;
    // The painter's font is its device's: the engine measures as the metrics below do, rounded as they round.
    if (direct_ && direct_->TextAdvance(painter_.font(), ShownText(text), advance))
        at->second = static_cast<int>(std::floor(advance + 0.5));
    else
        at->second = QFontMetrics(painter_.font()).horizontalAdvance(ShownText(text));
    return at->second;
}

int Canvas::TextHeight(const std::string& text) const {
    // The cell height of the font, as for a line of text, whatever the letters.
    return text.empty() ? 0 : QFontMetrics(painter_.font()).height();
}

void Canvas::SetPenColour(Colour c) {
    penColour_ = c;
    ApplyPen();
}

void Canvas::SetPenWidth(int width) {
    // Zero and negative widths count as 1, so the readers of this field meet no smaller value.
    penWidth_ = width < 1 ? 1 : width;
    ApplyPen();
}

void Canvas::SetPenStyle(PenStyle style) {
    penStyle_ = style;
    ApplyPen();
}

void Canvas::SetBrushColour(Colour c) {
    brushColour_ = c;
    ApplyBrush();
}

void Canvas::SetBrushStyle(BrushStyle style) {
    brushStyle_ = style;
    ApplyBrush();
}

QFont Canvas::Font() const { return painter_.font(); }

void Canvas::SetFont(const QFont& font) { painter_.setFont(font); }

// Rebuilds the whole pen from the fields, so each setter needs only to change its own field and
// call this. A clear pen ends early, and its colour and width wait in the fields until another
// style is set.
void Canvas::ApplyPen() {
    if (penStyle_ == PenStyle::Clear) {
        painter_.setPen(Qt::NoPen);
        return;
    }
    QPen pen(ToQColor(Drawn(penColour_)));
    // Width 0 is Qt's one-pixel cosmetic pen; wide pens get round ends like the strokes they replace.
    pen.setWidth(penWidth_ <= 1 ? 0 : penWidth_);
    // LineTo's end-pixel rule relies on the flat cap of thin pens.
    pen.setCapStyle(penWidth_ <= 1 ? Qt::FlatCap : Qt::RoundCap);
    pen.setJoinStyle(Qt::MiterJoin);
    switch (penStyle_) {
        case PenStyle::Dash: pen.setStyle(Qt::DashLine); break;
        case PenStyle::Dot: pen.setStyle(Qt::DotLine); break;
        default: pen.setStyle(Qt::SolidLine); break;
    }
    painter_.setPen(pen);
}

// The pen and brush on the painter still hold colours from the previous map, so both are made
// again. The font colour needs nothing, as TextOut maps it at each call.
void Canvas::SetColourMap(ColourMap map) {
    colourMap_ = map;
    ApplyPen();
    ApplyBrush();
}

void Canvas::ApplyBrush() {
    if (brushStyle_ == BrushStyle::Clear)
        painter_.setBrush(Qt::NoBrush);
    else
        painter_.setBrush(QBrush(ToQColor(Drawn(brushColour_))));
}

}  // namespace Gui
