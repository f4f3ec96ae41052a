#include "reports/ReportPdfDocument.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QImageWriter>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "app/AppInfo.h"
#include "gui/canvas/Canvas.h"
#include "reports/PdfFontPrograms.h"

namespace App {

// A picture as the page shows it: JPEG at the quality Qt's engine uses, for opaque pictures.
struct EncodedImage {
    int width = 0, height = 0;
    std::string jpeg;
};

namespace {

// What Qt's PDF engine takes on itself; the painter emulates nothing else for either engine.
constexpr QPaintEngine::PaintEngineFeatures EngineFeatures() {
    QPaintEngine::PaintEngineFeatures f = QPaintEngine::AllFeatures;
    f &= ~(QPaintEngine::PorterDuff | QPaintEngine::PerspectiveTransform | QPaintEngine::ObjectBoundingModeGradients |
           QPaintEngine::ConicalGradientFill);
    return f;
}

void AppendNumbers(std::string& out, std::initializer_list<double> values) {
    for (const double v : values) AppendPdfNumber(out, v);
}

void AppendMatrix(std::string& out, const QTransform& m) {
    AppendNumbers(out, {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()});
    out += "cm\n";
}

// In 64ths of a pixel, as Qt's text engine keeps places (cut towards zero).
int Fixed(double value) { return static_cast<int>(value * 64.0); }
// A place Qt gave in 64ths already.
int Sixty4ths(double value) { return static_cast<int>(std::lround(value * 64.0)); }

// A text as Qt lays it out on one line: each glyph with its font and its place from the start of the
// line's base line, in 64ths of a pixel, and the line's ascent and width.
struct ShapedText {
    struct Glyph {
        const PdfFontProgram* font;
        double pixelSize;
        std::uint16_t glyph;
        int x, y;
    };
    std::vector<Glyph> glyphs;
    double ascent = 0;
    double width = 0;
    // With its trailing spaces, as QTextItem::width gives a piece of a line.
    double lineAdvance = 0;
    // As QFontMetricsF measures the text on the document; below zero until asked for.
    double advance = -1;
    // Empty when every glyph is in a font that can be embedded as it was drawn.
    std::string unsupported;
    // The glyphs in runs of one font and size, each with the page's operators for its glyphs after
    // the first: their moves from one glyph to the next do not depend on where the text is drawn, so
    // a text drawn again (a page header, an axis label) has them made once. Made at its first drawing.
    struct Run {
        std::size_t first = 0, end = 0;
        std::string rest;
    };
    mutable std::vector<Run> runs;
};

// The glyphs of a layout's runs drawn in the font, their places from the base line at `baseline`
// (64ths of a pixel): what cannot be embedded as Qt drew it is named in `unsupported` instead.
void AddRuns(ShapedText& shaped, const QList<QGlyphRun>& runs, const QFont& font, int baseline) {
    for (const QGlyphRun& run : runs) {
        const QRawFont raw = run.rawFont();
        const PdfFontProgram* program = PdfFontProgram::ForRawFont(raw);
        if (!program) {
            shaped.unsupported = raw.fontTable("head").isEmpty() ? "a character no font has"
                                                                 : "a font that cannot be embedded";
            return;
        }
        // A face drawn bolder, slanted or wider than it is, as Qt may synthesise it, is left to Qt.
        if ((font.weight() >= QFont::DemiBold && !program->Bold()) ||
            (font.style() != QFont::StyleNormal && !program->Italic()) ||
            (font.stretch() != 0 && font.stretch() != QFont::Unstretched)) {
            shaped.unsupported = "the font " + program->PostScriptName() + " is synthesised";
            return;
        }
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            if (indexes[i] > 0xFFFF || indexes[i] >= program->GlyphCount()) {
                shaped.unsupported = "a glyph lies outside its font";
                return;
            }
            shaped.glyphs.push_back({program, raw.pixelSize(), static_cast<std::uint16_t>(indexes[i]),
                                     Sixty4ths(positions[i].x()), Sixty4ths(positions[i].y()) - baseline});
        }
    }
}

// The texts a thread has shaped, by font and text: a QC run's reports repeat their labels, headers and
// numbers from one document to the next. Only plain values are kept, nothing of Qt's that belongs to
// the thread's font cache.
class ShapedTexts {
public:
    // The text in the font with that key.
    ShapedText& Get(const std::string& fontKey, const QFont& font, const QString& text, QPaintDevice* device) {
        // A text is measured and then drawn: the second asks for the text the first did.
        if (last_ && text == lastText_ && fontKey == lastFontKey_) return *last_;
        std::string key = fontKey;
        key += '\n';
        key += text.toStdString();
        auto found = texts_.find(key);
        if (found == texts_.end()) {
            if (texts_.size() >= MostKept) texts_.clear();
            found = texts_.emplace(std::move(key), Shape(font, text, device)).first;
        }
        last_ = &found->second;
        lastText_ = text;
        lastFontKey_ = fontKey;
        return *last_;
    }

private:
    static constexpr std::size_t MostKept = 8192;

    static ShapedText Shape(const QFont& font, const QString& text, QPaintDevice* device) {
        ShapedText shaped;
        QTextLayout layout(text, font, device);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid()) return shaped;
        shaped.ascent = line.ascent();
        shaped.width = line.naturalTextWidth();
        shaped.lineAdvance = line.horizontalAdvance();
        AddRuns(shaped, layout.glyphRuns(), font, Sixty4ths(line.y() + line.ascent()));
        return shaped;
    }

    std::unordered_map<std::string, ShapedText> texts_;
    // The text asked for last; its place in the map stays until the map is cleared, which asks anew.
    ShapedText* last_ = nullptr;
    QString lastText_;
    std::string lastFontKey_;
};

ShapedTexts& ThreadShapedTexts() {
    thread_local ShapedTexts texts;
    return texts;
}

// The pictures documents drew lately, by their cache key: every report of a run carries the logo.
std::shared_ptr<const EncodedImage> EncodeImage(const QImage& given, qint64 key, std::string& unsupported) {
    static std::mutex mutex;
    static std::list<std::pair<qint64, std::shared_ptr<const EncodedImage>>> kept;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (auto at = kept.begin(); at != kept.end(); ++at)
            if (at->first == key) {
                kept.splice(kept.end(), kept, at);
                return kept.back().second;
            }
    }
    if (given.depth() == 1) {
        unsupported = "a one-bit picture";
        return nullptr;
    }
    QImage image = given;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.format() != QImage::Format_RGB32)
        for (int y = 0; y < image.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(row[x]) != 255) {
                    unsupported = "a picture with transparency";
                    return nullptr;
                }
        }
    static const bool jpeg = QImageWriter::supportedImageFormats().contains("jpeg");
    if (!jpeg) {
        unsupported = "no JPEG writer";
        return nullptr;
    }
    auto encoded = std::make_shared<EncodedImage>();
    encoded->width = image.width();
    encoded->height = image.height();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(94);
    if (!writer.write(image)) {
        unsupported = "a picture that does not encode";
        return nullptr;
    }
    encoded->jpeg = bytes.toStdString();
    // A few small pictures are kept; a plot drawn as a bitmap is written and let go.
    if (encoded->jpeg.size() <= (512u << 10)) {
        const std::lock_guard<std::mutex> lock(mutex);
        // Another thread may have encoded it meanwhile.
        for (const auto& [k, e] : kept)
            if (k == key) return e;
        if (kept.size() >= 8) kept.pop_front();
        kept.emplace_back(key, encoded);
    }
    return encoded;
}

// A path as the page's operators: a subpath whose end meets its start is closed, as Qt's engine does.
class PathText {
public:
    PathText(std::string& out, const QTransform* map) : out_(out), map_(map) {}
    ~PathText() { CloseIfMet(); }
    PathText(const PathText&) = delete;
    PathText& operator=(const PathText&) = delete;

    void MoveTo(QPointF p) {
        CloseIfMet();
        start_ = last_ = p;
        open_ = true;
        Point(p);
        out_ += "m\n";
    }
    void LineTo(QPointF p) {
        last_ = p;
        Point(p);
        out_ += "l\n";
    }
    void CurveTo(QPointF a, QPointF b, QPointF c) {
        last_ = c;
        Point(a);
        Point(b);
        Point(c);
        out_ += "c\n";
    }
    void Path(const QPainterPath& path) {
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element& e = path.elementAt(i);
            if (e.isMoveTo()) {
                MoveTo(e);
            } else if (e.isLineTo()) {
                LineTo(e);
            } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
                CurveTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                i += 2;
            }
        }
    }

private:
    void CloseIfMet() {
        if (open_ && start_ == last_) out_ += "h\n";
        open_ = false;
    }
    void Point(QPointF p) {
        if (map_) p = map_->map(p);
        AppendPdfNumber(out_, p.x());
        AppendPdfNumber(out_, p.y());
    }

    std::string& out_;
    const QTransform* map_;
    QPointF start_, last_;
    bool open_ = false;
};

}  // namespace

class ReportPdfEngine final : public QPaintEngine, public Gui::DirectTextEngine {
public:
    ReportPdfEngine(ReportPdfDocument& document, int resolution)
        : QPaintEngine(EngineFeatures()), document_(document), resolution_(resolution) {}

    // The page the next drawing goes to: pages begin when the painter does and at NewPage.
    void SetLayout(const QPageLayout& layout) { layout_ = layout; }

    bool begin(QPaintDevice*) override {
        if (pages_.empty()) BeginPage();
        setActive(true);
        return true;
    }
    bool end() override {
        setActive(false);
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override {
        const DirtyFlags flags = state.state();
        if (flags & DirtyTransform) matrix_ = state.transform();
        if (flags & DirtyOpacity) opacity_ = state.opacity();
        if (flags & DirtyPen) pen_ = state.pen();
        if (flags & DirtyBrush) {
            brush_ = state.brush();
            if (brush_.style() == Qt::SolidPattern && brush_.color().alpha() == 0) brush_.setStyle(Qt::NoBrush);
        }
        if (flags & DirtyClipEnabled) clipEnabled_ = state.isClipEnabled();
        if (flags & (DirtyClipPath | DirtyClipRegion)) clipEnabled_ = state.clipOperation() != Qt::NoClip;
    }

    void drawPoints(const QPointF* points, int count) override {
        if (!points || !Ready(true, false)) return;
        Stroked([&](PathText& path) {
            for (int i = 0; i < count; ++i) {
                path.MoveTo(points[i]);
                path.LineTo(points[i] + QPointF(0, 0.001));
            }
        }, false);
    }
    void drawLines(const QLineF* lines, int count) override {
        if (!lines || !Ready(true, false)) return;
        Stroked([&](PathText& path) {
            for (int i = 0; i < count; ++i) {
                path.MoveTo(lines[i].p1());
                path.LineTo(lines[i].p2());
            }
        }, false);
    }
    void drawRects(const QRectF* rects, int count) override {
        if (!rects || !Ready(HasPen(), HasBrush())) return;
        if (!HasPen() && !HasBrush()) return;
        const bool identity = matrix_.isIdentity();
        if (!HasPen() || !Cosmetic() || identity) {
            // Rectangles as rectangles, in the painter's own coordinates.
            if (HasPen()) EmitStroke();
            if (HasBrush()) EmitFill();
            if (!identity) {
                page_ += "q\n";
                AppendMatrix(page_, matrix_);
            }
            for (int i = 0; i < count; ++i) {
                AppendNumbers(page_, {rects[i].x(), rects[i].y(), rects[i].width(), rects[i].height()});
                page_ += "re\n";
            }
            page_ += HasPen() ? (HasBrush() ? "B\n" : "S\n") : "f\n";
            if (!identity) page_ += "Q\n";
            return;
        }
        QPainterPath path;
        for (int i = 0; i < count; ++i) path.addRect(rects[i]);
        drawPath(path);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (!points || count == 0) return;
        const bool fill = mode != PolylineMode && HasBrush();
        if (!Ready(HasPen(), fill)) return;
        QPainterPath path;
        path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        path.moveTo(points[0]);
        for (int i = 1; i < count; ++i) path.lineTo(points[i]);
        if (mode != PolylineMode) path.closeSubpath();
        DrawPath(path, fill);
    }
    void drawPath(const QPainterPath& path) override {
        if (!Ready(HasPen(), HasBrush())) return;
        DrawPath(path, HasBrush());
    }
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override {
        if (source.isEmpty() || target.isEmpty() || pixmap.isNull() || !Ready(false, false)) return;
        const QRect rect = source.toRect();
        const QPixmap part = rect != pixmap.rect() ? pixmap.copy(rect) : pixmap;
        DrawImage(target, part.toImage(), source, part.cacheKey());
    }
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source, Qt::ImageConversionFlags) override {
        if (source.isEmpty() || target.isEmpty() || image.isNull() || !Ready(false, false)) return;
        const QRect rect = source.toRect();
        const QImage part = rect != image.rect() ? image.copy(rect) : image;
        DrawImage(target, part, source, part.cacheKey());
    }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { Unsupported("a tiled picture"); }

    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        if (!HasPen() || !Ready(false, false)) return;
        const ShapedText* shaped = Shaped(item.font(), item.text());
        // A piece of a line (after a tab, in a format of its own) shaped alone may lose what the text
        // around it gave it: digits after letters take the letters' kerning pairs.
        if (shaped && std::abs(shaped->lineAdvance - item.width()) > 1.0 / 128)
            return Unsupported("text shaped with the text around it");
        if (shaped) DrawGlyphs(*shaped, Fixed(p.x()), Fixed(p.y()), matrix_, pen_);
    }

    bool LineMetrics(const QFont& font, const QString& text, double& ascent, double& width) override {
        if (font.underline() || font.overline() || font.strikeOut()) return false;
        const ShapedText& shaped = ThreadShapedTexts().Get(KeyOf(font), font, text, &document_);
        if (!shaped.unsupported.empty()) return false;
        ascent = shaped.ascent;
        width = shaped.width;
        return true;
    }
    bool TextAdvance(const QFont& font, const QString& text, double& advance) override {
        ShapedText& shaped = ThreadShapedTexts().Get(KeyOf(font), font, text, &document_);
        if (shaped.advance < 0) {
            // A line of plain text advances as far as the metrics measure it, from the same shaping;
            // a tab or a line break they measure otherwise.
            const bool plain = !text.contains(QLatin1Char('\t')) && !text.contains(QChar::LineSeparator) &&
                               !text.contains(QLatin1Char('\n'));
            shaped.advance = plain ? shaped.lineAdvance : QFontMetricsF(font, &document_).horizontalAdvance(text);
        }
        advance = shaped.advance;
        return true;
    }
    void DrawLine(QPainter& painter, const QPointF& topLeft, const QFont& font, const QString& text) override {
        const QPen pen = painter.pen();
        if (pen.style() == Qt::NoPen || !unsupported_.empty()) return;
        if (painter.opacity() != 1.0) return Unsupported("transparency");
        if (painter.hasClipping()) return Unsupported("a clip");
        const ShapedText* shaped = Shaped(font, text);
        // As QTextLine::draw places a line: its base line an ascent below the given top, in 64ths.
        if (shaped)
            DrawGlyphs(*shaped, Fixed(topLeft.x()), Fixed(topLeft.y()) + Sixty4ths(shaped->ascent),
                       painter.combinedTransform(), pen);
    }
    bool DrawLaidOutLine(QPainter& painter, const QPointF& at, const QFont& font, const QTextLine& line) override {
        if (font.underline() || font.overline() || font.strikeOut()) return false;
        const QPen pen = painter.pen();
        if (pen.style() == Qt::NoPen || !unsupported_.empty()) return true;
        if (painter.opacity() != 1.0) return false;
        if (painter.hasClipping()) return false;
        ShapedText shaped;
        // The runs' places are the layout's, from its top left, as QTextLine::draw offsets them by `at`.
        AddRuns(shaped, line.glyphRuns(), font, 0);
        if (!shaped.unsupported.empty()) return false;
        if (!shaped.glyphs.empty()) DrawGlyphs(shaped, Fixed(at.x()), Fixed(at.y()), painter.combinedTransform(), pen);
        return true;
    }
    void NewPage() {
        EndPage();
        BeginPage();
    }

    bool Complete() const { return unsupported_.empty(); }
    const std::string& Unsupported() const { return unsupported_; }

    std::string Finish(const PdfExtras& extras);

private:
    struct DocumentFont {
        int name = 0;
        // By glyph: whether a page shows it.
        std::vector<bool> used;
    };
    struct Page {
        double width = 0, height = 0;
        long contents = 0;
    };

    bool HasPen() const { return pen_.style() != Qt::NoPen; }
    bool HasBrush() const { return brush_.style() != Qt::NoBrush; }
    bool Cosmetic() const { return pen_.isCosmetic(); }

    void Unsupported(const std::string& what) {
        if (unsupported_.empty()) unsupported_ = what;
    }
    const std::string& KeyOf(const QFont& font) {
        // Making a font's key costs more than looking a text up, and a page switches between a few
        // fonts: the keys of the last ones are kept, the latest looked at first.
        for (std::size_t i = 0; i < fontKeys_.size(); ++i) {
            FontKey& known = fontKeys_[(nextFontKey_ + fontKeys_.size() - 1 - i) % fontKeys_.size()];
            if (!known.key.empty() && known.font == font) return known.key;
        }
        FontKey& made = fontKeys_[nextFontKey_];
        nextFontKey_ = (nextFontKey_ + 1) % fontKeys_.size();
        made.font = font;
        // The key names the first family only; the rest decide where missing characters come from.
        made.key = std::to_string(resolution_) + '\n' + font.key().toStdString() + '\n' +
                   font.families().join(QLatin1Char(',')).toStdString();
        return made.key;
    }
    // The text shaped in the font; null, with the reason kept, when it cannot be drawn here.
    const ShapedText* Shaped(const QFont& font, const QString& text) {
        const ShapedText& shaped = ThreadShapedTexts().Get(KeyOf(font), font, text, &document_);
        if (!shaped.unsupported.empty()) {
            Unsupported(shaped.unsupported);
            return nullptr;
        }
        return shaped.glyphs.empty() ? nullptr : &shaped;
    }
    // The glyphs from the base line's start (x, y) in 64ths of a pixel, as Qt's engine writes a text
    // item: filled in the pen's colour, one glyph placed after the other.
    void DrawGlyphs(const ShapedText& shaped, int x0, int y0, const QTransform& matrix, const QPen& pen) {
        if (pen.brush().style() != Qt::SolidPattern || !pen.brush().isOpaque() || opacity_ != 1.0)
            return Unsupported("text in a pen that is not solid and opaque");
        if (matrix.type() >= QTransform::TxProject) return Unsupported("text in perspective");
        if (shaped.runs.empty()) MakeRuns(shaped);
        page_ += "q\n";
        if (!matrix.isIdentity()) AppendMatrix(page_, matrix);
        AppendColour(page_, pen.color());
        page_ += "rg\nBT\n";
        for (std::size_t r = 0; r < shaped.runs.size(); ++r) {
            const ShapedText::Run& run = shaped.runs[r];
            const ShapedText::Glyph& g = shaped.glyphs[run.first];
            if (r > 0) page_ += "ET\nBT\n";
            DocumentFont& entry = FontOf(g.font);
            if (entry.used.empty()) entry.used.resize(g.font->GlyphCount());
            for (std::size_t i = run.first; i < run.end; ++i) entry.used[shaped.glyphs[i].glyph] = true;
            page_ += "/F" + std::to_string(entry.name) + ' ';
            AppendPdfNumber(page_, g.pixelSize);
            page_ += "Tf 1 0 0 -1 0 0 Tm\n";
            // The run's first glyph from the text matrix's origin, the rest each from the one before.
            AppendNumbers(page_, {(x0 + g.x) / 64.0, -((y0 + g.y) / 64.0)});
            AppendGlyphShow(page_, g.glyph);
            page_ += run.rest;
        }
        page_ += "ET\nQ\n";
    }
    static void AppendGlyphShow(std::string& out, std::uint16_t glyph) {
        out += "Td <";
        for (const int shift : {12, 8, 4, 0}) out += "0123456789ABCDEF"[(glyph >> shift) & 0xF];
        out += "> Tj\n";
    }
    // Places in 64ths are whole, so that a move made from their difference is the one made from the
    // two places drawn.
    static void MakeRuns(const ShapedText& shaped) {
        for (std::size_t i = 0; i < shaped.glyphs.size(); ++i) {
            const ShapedText::Glyph& g = shaped.glyphs[i];
            if (i == 0 || g.font != shaped.glyphs[i - 1].font || g.pixelSize != shaped.glyphs[i - 1].pixelSize) {
                shaped.runs.push_back(ShapedText::Run{i, i + 1, {}});
                continue;
            }
            const ShapedText::Glyph& before = shaped.glyphs[i - 1];
            ShapedText::Run& run = shaped.runs.back();
            AppendNumbers(run.rest, {(g.x - before.x) / 64.0, (before.y - g.y) / 64.0});
            AppendGlyphShow(run.rest, g.glyph);
            run.end = i + 1;
        }
    }

    // Whether the drawing can go on as Qt's engine would draw it, with the pen and brush it uses.
    bool Ready(bool stroke, bool fill) {
        if (!unsupported_.empty()) return false;
        if (clipEnabled_) Unsupported("a clip");
        else if (opacity_ != 1.0) Unsupported("transparency");
        else if (stroke && (pen_.brush().style() != Qt::SolidPattern || !pen_.brush().isOpaque()))
            Unsupported("a pen that is not solid and opaque");
        else if (fill && (brush_.style() != Qt::SolidPattern || !brush_.isOpaque()))
            Unsupported("a brush that is not solid and opaque");
        return unsupported_.empty();
    }

    static void AppendColour(std::string& out, const QColor& c) { AppendNumbers(out, {c.redF(), c.greenF(), c.blueF()}); }

    void EmitStroke() {
        // The same pen gives the same operators: a plot's grid lines and ticks are drawn one by one.
        if (!stroke_.empty() && pen_ == strokePen_) return;
        std::string s;
        AppendColour(s, pen_.color());
        s += "RG\n";
        AppendPdfNumber(s, pen_.widthF());
        s += "w ";
        AppendPdfNumber(s, pen_.capStyle() == Qt::SquareCap ? 2 : pen_.capStyle() == Qt::RoundCap ? 1 : 0);
        s += "J ";
        int join = 0;
        if (pen_.joinStyle() == Qt::MiterJoin || pen_.joinStyle() == Qt::SvgMiterJoin) {
            AppendPdfNumber(s, std::max(1.0, pen_.miterLimit()));
            s += "M ";
        } else {
            join = pen_.joinStyle() == Qt::BevelJoin ? 2 : pen_.joinStyle() == Qt::RoundJoin ? 1 : 0;
        }
        AppendPdfNumber(s, join);
        s += "j [";
        const double w = pen_.widthF() < 0.001 ? 1.0 : pen_.widthF();
        for (const double dash : pen_.dashPattern()) AppendPdfNumber(s, std::max(dash * w, 0.0001));
        s += "] ";
        AppendPdfNumber(s, pen_.dashOffset() * w);
        s += "d\n";
        strokePen_ = pen_;
        if (s == stroke_) return;
        page_ += s;
        stroke_ = std::move(s);
    }
    void EmitFill() {
        std::string s;
        AppendColour(s, brush_.color());
        s += "rg\n";
        if (s == fill_) return;
        page_ += s;
        fill_ = std::move(s);
    }

    // Strokes what `add` lays out, as Qt's engine strokes a solid pen: in device coordinates for a
    // cosmetic pen, else in the painter's under its transform; filled too when asked.
    template <typename Add>
    void Stroked(Add add, bool fill, Qt::FillRule rule = Qt::OddEvenFill) {
        EmitStroke();
        if (fill) EmitFill();
        const bool identity = matrix_.isIdentity();
        const bool mapped = !identity && Cosmetic();
        if (!identity && !mapped) {
            page_ += "q\n";
            AppendMatrix(page_, matrix_);
        }
        {
            PathText path(page_, mapped ? &matrix_ : nullptr);
            add(path);
        }
        page_ += fill ? (rule == Qt::WindingFill ? "B\n" : "B*\n") : "S\n";
        if (!identity && !mapped) page_ += "Q\n";
    }
    void DrawPath(const QPainterPath& path, bool fill) {
        if (HasPen()) {
            Stroked([&](PathText& text) { text.Path(path); }, fill, path.fillRule());
        } else if (fill) {
            EmitFill();
            {
                PathText text(page_, matrix_.isIdentity() ? nullptr : &matrix_);
                text.Path(path);
            }
            page_ += path.fillRule() == Qt::WindingFill ? "f\n" : "f*\n";
        }
    }

    void DrawImage(const QRectF& target, const QImage& image, const QRectF& source, qint64 key) {
        if (state->renderHints() & QPainter::LosslessImageRendering) return Unsupported("a lossless picture");
        // Each picture once in the document, whatever pages show it.
        int& name = images_[key];
        if (name == 0) {
            std::string why;
            const auto encoded = EncodeImage(image, key, why);
            if (!encoded) {
                images_.erase(key);
                return Unsupported(why);
            }
            name = static_cast<int>(next_++);
            std::string body = "<<\n/Type /XObject\n/Subtype /Image\n/Width " + std::to_string(encoded->width) +
                               "\n/Height " + std::to_string(encoded->height) +
                               "\n/BitsPerComponent 8\n/ColorSpace /DeviceRGB\n/Filter /DCTDecode\n/Length " +
                               std::to_string(encoded->jpeg.size()) + "\n>>\nstream\n";
            AddObject(name, body + encoded->jpeg + "\nendstream");
        }
        page_ += "q\n";
        AppendMatrix(page_, QTransform(target.width() / source.width(), 0, 0, target.height() / source.height(),
                                       target.x(), target.y()) *
                                matrix_);
        AppendNumbers(page_, {static_cast<double>(image.width()), 0, 0, -static_cast<double>(image.height()), 0,
                              static_cast<double>(image.height())});
        page_ += "cm /Im" + std::to_string(name) + " Do\nQ\n";
    }

    DocumentFont& FontOf(const PdfFontProgram* font) {
        DocumentFont& entry = fonts_[font];
        if (entry.name == 0) entry.name = static_cast<int>(fonts_.size());
        return entry;
    }

    void BeginPage() {
        const QRect full = layout_.fullRectPoints();
        pages_.push_back(Page{static_cast<double>(full.width()), static_cast<double>(full.height()), 0});
        page_.clear();
        stroke_.clear();
        fill_.clear();
        page_ += "/GSa gs\n";
        // Pixels of the canvas to points, the page's top at the top.
        const double scale = 72.0 / resolution_;
        QTransform page(scale, 0, 0, -scale, 0, full.height());
        if (layout_.mode() != QPageLayout::FullPageMode) {
            const QRect paint = layout_.paintRectPixels(resolution_);
            page.translate(paint.left(), paint.top());
        }
        AppendMatrix(page_, page);
    }
    void EndPage() {
        if (pages_.empty() || pages_.back().contents != 0) return;
        const long number = next_++;
        const std::string packed = Deflate(page_.data(), page_.size());
        AddObject(number, "<<\n/Length " + std::to_string(packed.size()) + "\n/Filter /FlateDecode\n>>\nstream\n" +
                              packed + "\nendstream");
        pages_.back().contents = number;
        page_.clear();
        page_.shrink_to_fit();
    }

    void AddObject(long number, const std::string& body) {
        if (offsets_.size() <= static_cast<std::size_t>(number)) offsets_.resize(static_cast<std::size_t>(number) + 1, 0);
        offsets_[static_cast<std::size_t>(number)] = out_.size();
        out_ += std::to_string(number) + " 0 obj\n";
        out_ += body;
        out_ += "\nendobj\n";
    }

    ReportPdfDocument& document_;
    const int resolution_;
    QPageLayout layout_;
    QTransform matrix_;
    QPen pen_;
    QBrush brush_;
    double opacity_ = 1.0;
    bool clipEnabled_ = false;
    std::string unsupported_;
    struct FontKey {
        QFont font;
        std::string key;
    };
    std::array<FontKey, 8> fontKeys_;
    std::size_t nextFontKey_ = 0;

    // The file so far; objects 1 to 5 are the catalog, the page tree, the document information, the
    // graphics state and the resources, written last.
    std::string out_ = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    std::vector<std::size_t> offsets_;
    long next_ = 6;
    std::vector<Page> pages_;
    std::string page_;
    // The pen and fill last set on the page, and the pen the stroke was made from.
    std::string stroke_, fill_;
    QPen strokePen_;
    std::map<const PdfFontProgram*, DocumentFont> fonts_;
    // The pictures' objects, by the pictures' cache keys.
    std::map<qint64, int> images_;
};

std::string ReportPdfEngine::Finish(const PdfExtras& extras) {
    EndPage();
    // The fonts, each a subset of what its glyphs need.
    std::string fontResources;
    std::vector<std::pair<const PdfFontProgram*, DocumentFont*>> byName;
    for (auto& [program, entry] : fonts_) byName.emplace_back(program, &entry);
    std::sort(byName.begin(), byName.end(), [](const auto& a, const auto& b) { return a.second->name < b.second->name; });
    for (auto& [program, entry] : byName) {
        std::vector<std::uint16_t> glyphs;
        for (std::size_t g = 0; g < entry->used.size(); ++g)
            if (entry->used[g]) glyphs.push_back(static_cast<std::uint16_t>(g));
        const std::shared_ptr<const PdfFontSubset> subset = program->Subset(glyphs);
        const long type0 = next_++, cid = next_++, descriptor = next_++, file = next_++, unicode = next_++;
        const std::string name = "/" + subset->tag + "+" + program->PostScriptName();
        AddObject(type0, "<<\n/Type /Font\n/Subtype /Type0\n/BaseFont " + name +
                             "\n/Encoding /Identity-H\n/DescendantFonts [" + std::to_string(cid) + " 0 R]\n/ToUnicode " +
                             std::to_string(unicode) + " 0 R\n>>");
        AddObject(cid, "<<\n/Type /Font\n/Subtype /CIDFontType2\n/BaseFont " + name +
                           "\n/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>\n/FontDescriptor " +
                           std::to_string(descriptor) + " 0 R\n/CIDToGIDMap /Identity\n" + subset->widths + "\n>>");
        AddObject(descriptor, "<<\n/Type /FontDescriptor\n/FontName " + name + "\n" + program->DescriptorEntries() +
                                  "/FontFile2 " + std::to_string(file) + " 0 R\n>>");
        AddObject(file, "<<\n/Length " + std::to_string(subset->program.size()) + "\n/Length1 " +
                            std::to_string(subset->programLength) + "\n/Filter /FlateDecode\n>>\nstream\n" +
                            subset->program + "\nendstream");
        AddObject(unicode, "<<\n/Length " + std::to_string(subset->toUnicode.size()) + "\n>>\nstream\n" +
                               subset->toUnicode + "\nendstream");
        fontResources += "/F" + std::to_string(entry->name) + " " + std::to_string(type0) + " 0 R\n";
    }
    std::string imageResources;
    for (const auto& [image, name] : images_) imageResources += "/Im" + std::to_string(name) + " " + std::to_string(name) + " 0 R\n";

    // The pages, with the links on them.
    std::vector<PdfPageRef> refs;
    for (const Page& page : pages_) refs.push_back(PdfPageRef{next_++, page.height});
    std::vector<std::vector<long>> annotations(pages_.size());
    for (const PdfLink& link : extras.links) {
        if (link.page < 0 || link.page >= static_cast<int>(pages_.size())) continue;
        const long number = next_++;
        AddObject(number, PdfLinkAnnotation(link, pages_[static_cast<std::size_t>(link.page)].height));
        annotations[static_cast<std::size_t>(link.page)].push_back(number);
    }
    std::string kids;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        std::string body = "<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 ";
        AppendNumbers(body, {pages_[i].width, pages_[i].height});
        body += "]\n/Resources 5 0 R\n/Contents " + std::to_string(pages_[i].contents) + " 0 R\n";
        if (!annotations[i].empty()) {
            body += "/Annots [";
            for (const long a : annotations[i]) body += std::to_string(a) + " 0 R ";
            body += "]\n";
        }
        AddObject(refs[i].number, body + ">>");
        kids += std::to_string(refs[i].number) + " 0 R ";
    }
    std::string catalog = "<<\n/Type /Catalog\n/Pages 2 0 R\n";
    if (!extras.outlines.empty()) {
        const long root = AddPdfOutlines(extras.outlines, refs, next_,
                                         [this](long number, const std::string& body) { AddObject(number, body); });
        catalog += "/Outlines " + std::to_string(root) + " 0 R\n";
    }
    catalog += "/ViewerPreferences << /FitWindow true >>\n/PageLayout /SinglePage\n";
    if (extras.useOutlines) catalog += "/PageMode /UseOutlines\n";
    AddObject(1, catalog + ">>");
    AddObject(2, "<<\n/Type /Pages\n/Kids [" + kids + "]\n/Count " + std::to_string(pages_.size()) + "\n>>");
    // The document's properties, with the time it was made as Qt's engine writes it.
    std::string info = "<<\n";
    for (const auto& [key, value] : extras.info)
        if (!value.empty()) info += "/" + key + " " + PdfTextString(value) + "\n";
    info += "/Producer " + PdfTextString(Utils::GetProductAndVersion()) + "\n";
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc();
    std::string date = "(D:" + now.toString("yyyyMMddHHmmss").toStdString();
    if (offset == 0) {
        date += "Z)";
    } else {
        char zone[16];
        std::snprintf(zone, sizeof zone, "%c%02d'%02d')", offset < 0 ? '-' : '+', std::abs(offset) / 3600,
                      std::abs(offset) / 60 % 60);
        date += zone;
    }
    AddObject(3, info + "/CreationDate " + date + "\n>>");
    AddObject(4, "<<\n/Type /ExtGState\n/SA true\n/SM 0.02\n/ca 1.0\n/CA 1.0\n/AIS false\n/SMask /None\n>>");
    AddObject(5, "<<\n/ProcSet [/PDF /Text /ImageB /ImageC]\n/ExtGState << /GSa 4 0 R >>\n/Font <<\n" + fontResources +
                     ">>\n/XObject <<\n" + imageResources + ">>\n>>");

    const std::size_t xref = out_.size();
    out_ += "xref\n0 " + std::to_string(next_) + "\n0000000000 65535 f \n";
    char entry[24];
    for (long n = 1; n < next_; ++n) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets_[static_cast<std::size_t>(n)]);
        out_ += entry;
    }
    out_ += "trailer\n<<\n/Size " + std::to_string(next_) + "\n/Root 1 0 R\n/Info 3 0 R\n>>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";
    return std::move(out_);
}

ReportPdfDocument::ReportPdfDocument(int resolution)
    : resolution_(resolution), layout_(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)),
      engine_(std::make_unique<ReportPdfEngine>(*this, resolution)) {
    engine_->SetLayout(layout_);
}

ReportPdfDocument::~ReportPdfDocument() = default;

void ReportPdfDocument::SetPageLayout(const QPageLayout& layout) {
    layout_ = layout;
    engine_->SetLayout(layout);
}

void ReportPdfDocument::NewPage() { engine_->NewPage(); }

bool ReportPdfDocument::Complete() const { return engine_->Complete(); }

std::string ReportPdfDocument::Incompleteness() const { return engine_->Unsupported(); }

std::string ReportPdfDocument::Finish(const PdfExtras& extras) { return engine_->Finish(extras); }

QPaintEngine* ReportPdfDocument::paintEngine() const { return engine_.get(); }

int ReportPdfDocument::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth: return layout_.paintRectPixels(resolution_).width();
    case PdmHeight: return layout_.paintRectPixels(resolution_).height();
    case PdmDpiX:
    case PdmDpiY: return resolution_;
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 1200;
    case PdmWidthMM: return qRound(layout_.paintRect(QPageLayout::Millimeter).width());
    case PdmHeightMM: return qRound(layout_.paintRect(QPageLayout::Millimeter).height());
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
    default: return 0;
    }
}

}  // namespace App
