/*
 * Reads one DXF drawing or shapefile into memory, brings a shapefile into the project's
 * coordinates, and measures, draws and picks from what was read. Read fills either dxfReader or
 * shapeReader, and the other methods work from these. Draw stores the canvas, origin and scales in
 * members that the pixel helpers use, so the helpers work only once Draw has set them.
 * SelectNearest leaves its pick in the selection members; the drawing code thickens that pick and
 * GetSelectionOutline turns it into vertices or a circle. Polygons and polylines are walked part
 * by part through PartsOf and PartBounds.
 */
#include "map/GraphicsFile.h"

#include <QFont>
#include <QPainter>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "app/AngleUtils.h"
#include "app/GeometryUtils.h"
#include "app/SeriesStats.h"
#include "dxf/DXFLineChain.h"
#include "gui/canvas/Canvas.h"
#include "gui/canvas/GraphicsUtils.h"
#include "map/PixelMath.h"
#include "shapefiles/ShapeFileReader.h"

namespace App {

namespace {

using Shapefiles::shPoint_struct;

// The part of a shape holding vertex indexes [first, last].
struct PartRange {
    std::int32_t first = 0;
    // Both ends belong to the range, so a last below first means an empty part, and a loop from
    // first to last then does nothing.
    std::int32_t last = -1;
};

// A part ends one before the start of the next, and the final part at the last vertex: starts {0,
// 5} with 9 points give 0 to 4 and 5 to 8. The clamps keep a faulty start list from reaching past
// the points. Two equal starts, or a start beyond the points, give an empty range, which callers
// have to expect.
PartRange PartBounds(std::span<const std::int32_t> parts, std::size_t k, std::size_t n) {
    PartRange r;
    r.first = parts[k];
    r.last = k + 1 < parts.size() ? parts[k + 1] - 1 : static_cast<std::int32_t>(n) - 1;
    r.first = std::max(r.first, 0);
    r.last = std::min<std::int32_t>(r.last, static_cast<std::int32_t>(n) - 1);
    return r;
}

// A shape without a part list is one part of all its points.
std::span<const std::int32_t> PartsOf(std::span<const std::int32_t> parts) {
    // Static, because the returned span refers to this array after the function has ended.
    static constexpr std::int32_t whole[] = {0};
    return parts.empty() ? std::span<const std::int32_t>(whole) : parts;
}

double Dist(double x1, double y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2); }

// Distance from (x, y) to segment a-b when the perpendicular falls on it, else -1.
double SegmentDistance(double ax, double ay, double bx, double by, double x, double y) {
    coord_struct foot;
    return Utils::PerpendicularDistanceToSegment(coord_struct(ax, ay), coord_struct(bx, by), coord_struct(x, y), foot);
}

// A comparison with NaN is false, so NaN and values below the limit alike count as no measure and
// get no label.
bool HasMeasure(double m) { return !std::isnan(m) && m >= SHAPE_NO_DATA_LIMIT; }

// Calls better(shape index, part, vertex) whenever a vertex of a part, or the segment leaving it
// within its part, is strictly nearer to (x, y) than best, lowering best. Segments never join two
// parts: the gap between parts is not drawn.
template <class Shapes, class Better>
void NearestInShapes(const Shapes& shapes, double x, double y, double& best, Better&& better) {
    // best comes in as the distance already reached by other shapes or files, so better may not be
    // called at all. Of parts at the same distance the first one met stays.
    for (std::size_t si = 0; si < shapes.size(); ++si) {
        const auto& pts = shapes[si].points;
        if (pts.empty()) continue;
        const auto parts = PartsOf(shapes[si].parts);
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const PartRange pr = PartBounds(parts, k, pts.size());
            for (std::int32_t j = pr.first; j <= pr.last; ++j) {
                // A vertex is taken together with the segment that leaves it, and the last vertex
                // of a part on its own. For the segment (0, 0) to (10, 0) and the point (4, 3),
                // the vertex is 5 away and the segment 3, so vertex 0 is reported at distance 3.
                double d = Dist(x, y, pts[j].x, pts[j].y);
                if (j < pr.last) {
                    const double s = SegmentDistance(pts[j].x, pts[j].y, pts[j + 1].x, pts[j + 1].y, x, y);
                    // The -1 that stands for no perpendicular has to be kept out, since it would
                    // beat every real distance.
                    if (s >= 0.0 && s < d) d = s;
                }
                if (d < best) {
                    best = d;
                    better(static_cast<std::int32_t>(si), pr, j);
                }
            }
        }
    }
}

// The outer (clockwise) ring with the least area that holds (x, y) strictly inside, as polygon
// index << 32 | part index; -1 when none does.
template <class Polygons>
std::int64_t SmallestRingAround(const Polygons& polygons, double x, double y) {
    std::int64_t found = -1;
    double smallest = 0.0;
    std::vector<coord_struct> ring;
    for (std::size_t pi = 0; pi < polygons.size(); ++pi) {
        const auto& pts = polygons[pi].points;
        if (pts.empty()) continue;
        const auto parts = PartsOf(polygons[pi].parts);
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const PartRange pr = PartBounds(parts, k, pts.size());
            // Fewer than three vertices enclose nothing, and the parts from openParts on are open
            // lines, not rings.
            if (pr.last - pr.first < 2 || k >= polygons[pi].openParts) continue;
            double minX = pts[pr.first].x, maxX = minX, minY = pts[pr.first].y, maxY = minY;
            double twiceArea = 0.0;
            for (std::int32_t j = pr.first; j <= pr.last; ++j) {
                const auto& a = pts[j];
                const auto& b = pts[j < pr.last ? j + 1 : pr.first];
                // The shoelace sum, with the last vertex joined to the first. The clockwise square
                // (0,0), (0,1), (1,1), (1,0) gives 0 - 1 - 1 + 0 = -2, hence an area of 1. A ring
                // that repeats its first vertex at the end adds a zero term and gives the same
                // sum.
                twiceArea += a.x * b.y - b.x * a.y;
                minX = std::min(minX, a.x);
                maxX = std::max(maxX, a.x);
                minY = std::min(minY, a.y);
                maxY = std::max(maxY, a.y);
            }
            // Counter-clockwise rings are holes; outside the box cannot be inside the ring.
            if (twiceArea >= 0.0 || x <= minX || x >= maxX || y <= minY || y >= maxY) continue;
            const double area = -twiceArea / 2.0;
            // The area is compared before the ring is copied and tested, so a ring that cannot win
            // costs no more than its sum. Of equal areas the first is kept.
            if (found >= 0 && area >= smallest) continue;
            ring.clear();
            for (std::int32_t j = pr.first; j <= pr.last; ++j) ring.emplace_back(pts[j].x, pts[j].y);
            if (Utils::IsPointInPolygon(coord_struct(x, y), ring) != Utils::POLYGON_INSIDE) continue;
            // Polygon 3, part 2 is packed as 3 * 2^32 + 2 = 12884901890. SelectNearest takes it
            // apart with a shift and a mask. Indexes are not negative, so -1 stays free to mean
            // none.
            found = static_cast<std::int64_t>(pi) << 32 | static_cast<std::int64_t>(k);
            smallest = area;
        }
    }
    return found;
}

}  // namespace

// Reads nothing yet. The colours given to attributes in the initialiser are placeholders that the
// body replaces. The file takes ownership of the converter; with a null one, Read leaves the
// coordinates as they are in the file.
GraphicsFile::GraphicsFile(const std::string& fileName, std::uint32_t lineColour, std::uint32_t fillColour, bool visible,
                           const extents_struct& extents, std::unique_ptr<GraphicsFileCoordConverter> converter)
    : attributes(fileName, true, 0xFF0000, 0xFFFFFF), converter_(std::move(converter)), extents_(extents) {
    attributes.LineColour = lineColour;
    attributes.Visible = visible;
    attributes.FillColour = fillColour;
}

GraphicsFile::~GraphicsFile() = default;

// An empty text means no objection, which is also the answer for a file that is not a shapefile.
// The converter is asked by PrepareFor alone, without reading the shapes, so a file can be checked
// before it is taken in.
std::string GraphicsFile::CoordinateSystemRefusal(const std::string& fileName, GraphicsFileCoordConverter& converter) {
    if (!GraphicsFileAttributes(fileName, true, 0, 0).IsSHP()) return {};
    const Shapefiles::ShapeFileReader reader(fileName, extents_struct());
    return converter.PrepareFor(reader) ? std::string() : converter.LastError();
}

// True means that the file was read and, where there is a converter, converted as well. A stop by
// the progress callback also gives false, but with stopped_ set and no error added, so a caller
// has to look at Stopped before reporting a failure. A file that is neither a drawing nor a
// shapefile gives false without an error.
bool GraphicsFile::Read(const std::function<bool(std::int64_t done, std::int64_t total)>& progress) {
    Clear();
    stopped_ = false;
    bool result = false;
    if (attributes.IsDXF()) {
        dxfReader.Progress = progress;
        result = dxfReader.Read(attributes.FileName);
        // The callback belongs to the caller and may refer to its local variables, so it must not
        // stay in the reader after the read.
        dxfReader.Progress = nullptr;
        stopped_ = dxfReader.Stopped();
        // Entities that could not be taken are warnings, added even when the drawing as a whole
        // was read.
        AppendWarnings(dxfReader.EntityErrors());
        if (!result && !stopped_) {
            AddError("unable to read DXF file: " + attributes.FileName +
                     (dxfReader.LastError().empty() ? "" : "\n\n" + dxfReader.LastError()));
        }
    } else if (attributes.IsSHP()) {
        shapeReader = std::make_unique<Shapefiles::ShapeFileReader>(attributes.FileName, extents_);
        shapeReader->Progress = progress;
        result = shapeReader->ReadShapes();
        shapeReader->Progress = nullptr;
        stopped_ = shapeReader->Stopped();
        std::string why;
        if (!stopped_ && !result) {
            AddError("Unable to read Shapefile: " + attributes.FileName);
            AppendErrors(shapeReader->GetErrors());
        } else if (!stopped_ && converter_) {
            converter_->Progress = progress;
            // The converter lives on from one read to the next, so a stop left over from an
            // earlier read has to be wiped before it is tested below.
            converter_->stopped = false;
            const bool converted = ConvertCoordinates(why);
            converter_->Progress = nullptr;
            stopped_ = converter_->stopped;
            // Drawn in the wrong place is worse than not drawn: the read fails.
            if (!converted && !stopped_)
                AddError("Shapefile coordinates have not been converted: " + attributes.FileName +
                         (why.empty() ? "" : "\n\n" + why));
            result = converted;
        }
        // After a stop in mid-conversion some shapes could be in the new coordinates and others in
        // the old, so the whole reader is dropped and nothing of it can be drawn or picked.
        if (stopped_) {
            shapeReader.reset();
            result = false;
        }
    }
    // BackgroundGraphics::IsShown tests this flag, so a failed or interrupted file takes no part
    // in drawing, extents or picking.
    loaded = result;
    return result;
}

bool GraphicsFile::ConvertCoordinates(std::string& why) {
    LeftOutVertices = 0;
    LeftOutReason.clear();
    if (!converter_) return false;
    // PrepareFor has to accept the file before ConvertShapes runs. Either of them can fail, and in
    // both cases the reason goes back through why, for Read to put in its error.
    if (!converter_->PrepareFor(*shapeReader)) {
        why = converter_->LastError();
        return false;
    }
    const bool converted = converter_->ConvertShapes(*shapeReader, why);
    LeftOutVertices = converter_->leftOut;
    LeftOutReason = converter_->leftOutReason;
    // Lost vertices are a warning only when the conversion as a whole succeeded; after a failure
    // Read adds an error instead.
    if (converted && LeftOutVertices > 0) AddWarning(LeftOutText(attributes.FileName));
    return converted;
}

std::string GraphicsFile::LeftOutText(const std::string& name) const {
    return GraphicsFileCoordConverter::LeftOutText(name, LeftOutVertices, LeftOutReason);
}

// Feeds the coordinates that bound the content into the two series, from which GetExtents takes
// the least and greatest. A hidden file, or one with no coordinates, gives false.
bool GraphicsFile::CollectCoordinates(Utils::SeriesStats& xs, Utils::SeriesStats& ys) const {
    if (!attributes.Visible) return false;
    if (attributes.IsDXF()) {
        for (const auto& p : dxfReader.Points) {
            xs.Add(p.x);
            ys.Add(p.y);
        }
        for (const auto& l : dxfReader.Lines) {
            xs.Add(l.x1);
            xs.Add(l.x2);
            ys.Add(l.y1);
            ys.Add(l.y2);
        }
        for (const auto& c : dxfReader.Circles) {
            xs.Add(c.x - c.radius);
            xs.Add(c.x + c.radius);
            ys.Add(c.y - c.radius);
            ys.Add(c.y + c.radius);
        }
        for (const auto& a : dxfReader.Arcs) {
            auto add = [&](double b) {
                // Angles are bearings in radians, clockwise from north, hence the sine for x and
                // the cosine for y: 0 points north and PI / 2 east.
                xs.Add(a.x + a.radius * std::sin(b));
                ys.Add(a.y + a.radius * std::cos(b));
            };
            add(a.start_angle);
            add(a.end_angle);
            // An arc can reach beyond both its ends where it crosses north, east, south or west.
            // With radius 10, start 3 * PI / 4 and end PI / 4, the ends lie about 7.07 east of the
            // centre, but the crossing at PI / 2 lies 10 east. The arc runs counter-clockwise from
            // start to end, that is with falling bearings, so the end is passed first.
            for (double b : {0.0, PI, PI / 2, 3 * PI / 2})
                if (Utils::AngleIsBetween(b, a.end_angle, a.start_angle)) add(b);
        }
        for (const auto& t : dxfReader.Texts) {
            // Both anchor points are counted, since DrawDXFText uses one or the other depending on
            // the justification. The width of the text itself is not counted.
            xs.Add(t.x);
            xs.Add(t.align_x);
            ys.Add(t.y);
            ys.Add(t.align_y);
        }
    } else if (attributes.IsSHP() && shapeReader) {
        auto addPoints = [&](std::span<const shPoint_struct> pts) {
            for (const auto& p : pts) {
                xs.Add(p.x);
                ys.Add(p.y);
            }
        };
        addPoints(shapeReader->Points);
        for (const auto& s : shapeReader->Polylines) addPoints(s.points);
        for (const auto& s : shapeReader->Polygons) addPoints(s.points);
        for (const auto& s : shapeReader->Multipoints) addPoints(s.points);
    }
    return xs.HasData() && ys.HasData();
}

// The four results are set only when the function returns true.
bool GraphicsFile::GetExtents(double& maxX, double& minX, double& maxY, double& minY) const {
    Utils::SeriesStats xs, ys;
    if (!CollectCoordinates(xs, ys)) return false;
    maxX = xs.GetMax();
    minX = xs.GetMin();
    maxY = ys.GetMax();
    minY = ys.GetMin();
    return true;
}

// --- Drawing ---------------------------------------------------------------------------------

void GraphicsFile::Draw(Gui::Canvas& canvas, double X0, double Y0, double Sx, double Sy, std::int32_t Ox,
                        std::int32_t Oy, double Dy, bool measures, std::int32_t offset) {
    // The canvas is kept as a plain pointer and not owned. It and the view values below are
    // replaced at each Draw, so the helpers must not be used after the canvas is gone.
    canvas_ = &canvas;
    originX = X0;
    originY = Y0;
    scaleX = Sx;
    scaleY = Sy;
    offsetX = Ox;
    offsetY = Oy;
    extraOffsetY = Dy;
    drawMeasures = measures;
    labelOffset = offset;
    canvas.SetPenColour(attributes.LineColour);
    canvas.SetFontColour(attributes.LineColour);
    if (attributes.IsDXF())
        DrawDXF();
    else if (attributes.IsSHP() && shapeReader)
        DrawSHP();
}

// Also serves to turn a world point into pixels: several callers make the move and then read PenX
// and PenY back.
void GraphicsFile::MoveToWorld(double x, double y) { canvas_->MoveTo(Map::TruncPixel(PixelX(x)), Map::TruncPixel(PixelY(y))); }

void GraphicsFile::LineToWorld(double x, double y) { canvas_->LineTo(Map::TruncPixel(PixelX(x)), Map::TruncPixel(PixelY(y))); }

// Rounds where the two helpers above truncate, so a polygon corner can lie a pixel away from a
// line through the same point.
void GraphicsFile::WorldToPixel(double x, double y, std::int32_t& px, std::int32_t& py) const {
    px = Map::RoundPixel(PixelX(x));
    py = Map::RoundPixel(PixelY(y));
}

// Draws a small filled dot in the pen's colour. The brush is put back afterwards because DrawDXF
// relies on its clear brush for the circles that follow the points.
void GraphicsFile::DrawPointMarker(double x, double y) {
    const Gui::BrushStyle style = canvas_->GetBrushStyle();
    const Gui::Colour colour = canvas_->BrushColour();
    canvas_->SetBrushStyle(Gui::BrushStyle::Solid);
    canvas_->SetBrushColour(canvas_->PenColour());
    MoveToWorld(x, y);
    const int px = canvas_->PenX(), py = canvas_->PenY();
    canvas_->Ellipse(px - 2, py - 2, px + 2, py + 2);
    canvas_->SetBrushColour(colour);
    canvas_->SetBrushStyle(style);
}

// Pixel rows grow downwards while y grows upwards, so the top left corner of the box is (x - r, y
// + r). It is read from the pen before the second move overwrites it.
void GraphicsFile::DrawCircle(double x, double y, double r) {
    MoveToWorld(x - r, y + r);
    const int l = canvas_->PenX(), t = canvas_->PenY();
    MoveToWorld(x + r, y - r);
    canvas_->Ellipse(l, t, canvas_->PenX(), canvas_->PenY());
}

void GraphicsFile::DrawArc(double x, double y, double r, double a1, double a2) {
    MoveToWorld(x - r, y + r);
    const int l = canvas_->PenX(), t = canvas_->PenY();
    MoveToWorld(x + r, y - r);
    const int rr = canvas_->PenX(), b = canvas_->PenY();
    // At this scale the arc has no width or height in pixels. Nothing is drawn and the pen stays
    // at the corner of the box.
    if (rr <= l || b <= t) return;
    // Bearings back to counter-clockwise degrees from east, the painter's convention on screen.
    const double startDeg = 90.0 - a1 * RAD_TO_DEG;
    // The sweep is brought into the range above 0 up to 360. From east (PI / 2) to north (0) it
    // starts at 0 degrees and spans 90. From north to east it starts at 90 and -90 becomes 270,
    // the long way round. Equal angles give a full circle.
    double span = (90.0 - a2 * RAD_TO_DEG) - startDeg;
    span = std::fmod(span, 360.0);
    if (span <= 0.0) span += 360.0;
    // QPainter takes angles in sixteenths of a degree, with a positive span running
    // counter-clockwise.
    canvas_->Painter().drawArc(QRect(l, t, rr - l - 1, b - t - 1), static_cast<int>(std::lround(startDeg * 16)),
                               static_cast<int>(std::lround(span * 16)));
    MoveToWorld(x + r * std::sin(a2), y + r * std::cos(a2));
}

void GraphicsFile::DrawMeasureLabel(double m) {
    char text[64];
    // Up to 15 significant digits without trailing zeros, so 1250.0 is written as 1250 and 0.1 as
    // 0.1.
    std::snprintf(text, sizeof text, "%.15g", m);
    const int px = canvas_->PenX(), py = canvas_->PenY();
    const Gui::BrushStyle style = canvas_->GetBrushStyle();
    canvas_->SetBrushStyle(Gui::BrushStyle::Clear);
    canvas_->SetFontColour(canvas_->PenColour());
    canvas_->TextOut(px + 5 * labelOffset, py - 3 * labelOffset, text);
    // DrawSHP writes labels between the segments of a polyline, so the pen has to be back at the
    // vertex or the next segment would start somewhere else.
    canvas_->MoveTo(px, py);
    canvas_->SetBrushStyle(style);
}

void GraphicsFile::DrawDXFText(const dxftext_struct& t) {
    if (t.text.empty()) return;
    QFont font = canvas_->Font();
    // The text height in world units becomes a font size by the vertical scale, rounded up and
    // capped at 2000 so that zooming in does not ask for a gigantic font.
    const double size = std::ceil(std::min(t.height * scaleY, 2000.0));
    // Written as a negated comparison so that a NaN size is turned away as well, before it is cast
    // to int.
    if (!(size >= 1.0)) return;  // too small to read (or no height): nothing to draw
    font.setPointSize(static_cast<int>(size));
    // The font has to be set before the text is measured, because the height and width are those
    // of the canvas's current font.
    canvas_->SetFont(font);
    const double a = -t.rotation * DEG_TO_RAD;
    const double h = canvas_->TextHeight(t.text);
    const double w = canvas_->TextWidth(t.text);
    // Any justification other than the default anchors the text at its alignment point instead of
    // its insertion point.
    const bool aligned = t.h_justify != 0 || t.v_justify != 0;
    double dx = 0.0, dy = 0.0;
    // The offsets lead from the anchor to the top left corner of the text, turned with it. Values
    // 0 and 1 place the anchor at the lower edge, so the text moves up by its full height; 2 moves
    // it by half, and other values leave the anchor at the top. Unrotated text 100 wide and 20
    // high with both justifications centred ends up with dx = -50 and dy = -10.
    if (t.v_justify == 0 || t.v_justify == 1) {
        dx = h * std::sin(a);
        dy = -h * std::cos(a);
    } else if (t.v_justify == 2) {
        dx = h * std::sin(a) / 2;
        dy = -h * std::cos(a) / 2;
    }
    // This shift runs back along the direction of writing: half the width for centred text, all of
    // it for right-aligned text.
    if (t.h_justify == 1) {
        dx -= w * std::sin(PI / 2 - a) / 2;
        dy -= w * std::cos(PI / 2 - a) / 2;
    } else if (t.h_justify == 2) {
        dx -= w * std::sin(PI / 2 - a);
        dy -= w * std::cos(PI / 2 - a);
    }
    MoveToWorld(aligned ? t.align_x : t.x, aligned ? t.align_y : t.y);
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined. The angle drawn is in whole degrees, while the offsets above use the exact one.
    Gui::DrawRotatedText(*canvas_, Map::TruncPixel(canvas_->PenX() + dx), Map::TruncPixel(canvas_->PenY() + dy), t.text,
                         static_cast<int>(std::clamp(t.rotation, -1e6, 1e6)));
}

void GraphicsFile::DrawDXF() {
    // With a clear brush the circles are drawn as outlines and do not cover what lies beneath
    // them.
    canvas_->SetBrushStyle(Gui::BrushStyle::Clear);
    for (const auto& p : dxfReader.Points) DrawPointMarker(p.x, p.y);
    // The picked chain marked once: a search of it for every segment costs the square of a long
    // outline picked whole.
    std::vector<bool> selected(dxfReader.Lines.size(), false);
    for (const std::uint32_t i : selectedLines)
        if (i < selected.size()) selected[i] = true;
    for (std::size_t i = 0; i < dxfReader.Lines.size(); ++i) {
        const auto& l = dxfReader.Lines[i];
        if (selected[i]) canvas_->SetPenWidth(3);
        MoveToWorld(l.x1, l.y1);
        LineToWorld(l.x2, l.y2);
        if (selected[i]) canvas_->SetPenWidth(1);
    }
    for (std::size_t j = 0; j < dxfReader.Circles.size(); ++j) {
        const auto& c = dxfReader.Circles[j];
        canvas_->SetPenWidth(static_cast<std::int32_t>(j) == selectedCircle ? 3 : 1);
        DrawCircle(c.x, c.y, c.radius);
    }
    for (std::size_t k = 0; k < dxfReader.Arcs.size(); ++k) {
        const auto& a = dxfReader.Arcs[k];
        canvas_->SetPenWidth(static_cast<std::int32_t>(k) == selectedArc ? 3 : 1);
        DrawArc(a.x, a.y, a.radius, a.start_angle, a.end_angle);
    }
    canvas_->SetPenWidth(1);
    if (!dxfReader.Texts.empty()) {
        // DrawDXFText sets a font for each text it draws, so the caller's font is saved once here
        // and put back after the last text.
        const QFont saved = canvas_->Font();
        for (const auto& t : dxfReader.Texts) DrawDXFText(t);
        canvas_->SetFont(saved);
    }
}

void GraphicsFile::DrawSHP() {
    const Shapefiles::ShapeFileReader& r = *shapeReader;
    // Without Z or M values there is nothing to label. The switch applies to this drawing alone,
    // since Draw sets it again each time.
    if (!r.HasZOrMValues()) drawMeasures = false;
    auto label = [this](const shPoint_struct& p) {
        if (drawMeasures && HasMeasure(p.m)) DrawMeasureLabel(p.m);
    };
    // Polygons are painted first, then polylines, then the points, so that a filled area does not
    // hide the lines and markers of the same file.
    canvas_->SetBrushStyle(Gui::BrushStyle::Solid);
    // One pair of buffers for every ring of the file.
    std::vector<poly_node_struct> nodes;
    QPolygon pixels;
    for (std::size_t pi = 0; pi < r.Polygons.size(); ++pi) {
        const auto& poly = r.Polygons[pi];
        if (poly.points.empty()) continue;
        const auto parts = PartsOf(poly.parts);
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const PartRange pr = PartBounds(parts, k, poly.points.size());
            if (pr.last < pr.first) continue;
            // A part is recognised by its polygon and its first vertex, the two values
            // SelectNearest stored.
            const bool selected = selectedPolygonPart.polygon == static_cast<std::int32_t>(pi) &&
                                  selectedPolygonPart.firstVertex == pr.first;
            if (k >= poly.openParts) {
                // A piece of a ring that lost vertices: its line only, the gap left open.
                canvas_->SetPenWidth(selected ? 3 : 1);
                canvas_->SetPenColour(attributes.LineColour);
                MoveToWorld(poly.points[pr.first].x, poly.points[pr.first].y);
                for (std::int32_t v = pr.first + 1; v <= pr.last; ++v) LineToWorld(poly.points[v].x, poly.points[v].y);
                continue;
            }
            nodes.clear();
            for (std::int32_t v = pr.first; v <= pr.last; ++v) nodes.emplace_back(poly.points[v].x, poly.points[v].y);
            // A ring with orientation 0 is skipped; the other two cases take the line colour or
            // the fill colour. Each ring is painted over those before it and none is cut out of
            // another, so what shows inside nested rings depends on the order of the parts.
            const int orientation = Utils::PolygonOrientation(nodes);
            if (orientation == 0) continue;
            canvas_->SetBrushColour(orientation == 1 ? attributes.LineColour : attributes.FillColour);
            // Empties the buffer but keeps its memory for the next ring.
            pixels.resize(0);
            for (const auto& n : nodes) {
                std::int32_t px = 0, py = 0;
                WorldToPixel(n.X, n.Y, px, py);
                pixels.append(QPoint(px, py));
            }
            canvas_->SetPenWidth(selected ? 3 : 1);
            // The outline of a picked ring is chosen to stand out against the fill colour, where
            // the plain line colour might not.
            canvas_->SetPenColour(selected ? Gui::ContrastTextColour(attributes.FillColour) : attributes.LineColour);
            // drawPolygon joins the last point to the first by itself, so a ring that does not
            // repeat its first vertex is closed too.
            canvas_->Painter().drawPolygon(pixels);
        }
    }
    // The last polygon may have left a wide pen, a contrasting colour or the fill colour behind,
    // which the polylines and markers must not inherit.
    canvas_->SetPenWidth(1);
    canvas_->SetPenColour(attributes.LineColour);
    canvas_->SetBrushColour(attributes.LineColour);
    for (std::size_t li = 0; li < r.Polylines.size(); ++li) {
        const auto& line = r.Polylines[li];
        if (line.points.empty()) continue;
        const auto parts = PartsOf(line.parts);
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const PartRange pr = PartBounds(parts, k, line.points.size());
            if (pr.last < pr.first) continue;
            // Several parts can be picked at once, because a pick takes in the whole chain of
            // joined parts.
            const bool selected = std::any_of(selectedPolylineParts.begin(), selectedPolylineParts.end(), [&](const auto& s) {
                return s.polyline == static_cast<std::int32_t>(li) && s.firstVertex == pr.first;
            });
            canvas_->SetPenWidth(selected ? 3 : 1);
            MoveToWorld(line.points[pr.first].x, line.points[pr.first].y);
            label(line.points[pr.first]);
            for (std::int32_t v = pr.first + 1; v <= pr.last; ++v) {
                LineToWorld(line.points[v].x, line.points[v].y);
                label(line.points[v]);
            }
        }
    }
    canvas_->SetPenWidth(1);
    for (const auto& mp : r.Multipoints)
        for (const auto& p : mp.points) {
            DrawPointMarker(p.x, p.y);
            label(p);
        }
    for (const auto& p : r.Points) {
        DrawPointMarker(p.x, p.y);
        label(p);
    }
    canvas_->SetBrushStyle(Gui::BrushStyle::Clear);
}

// --- Selection -------------------------------------------------------------------------------

void GraphicsFile::SelectNearest(double x, double y, double& best) {
    selectedLines.clear();
    selectedPolylineParts.clear();
    if (attributes.IsDXF()) {
        const auto& lines = dxfReader.Lines;
        for (std::size_t i = 0; i < dxfReader.Circles.size(); ++i) {
            const auto& c = dxfReader.Circles[i];
            // To the edge, inside or out: a click inside a large circle is not on it.
            const double d = std::fabs(Dist(x, y, c.x, c.y) - c.radius);
            if (d < best) {
                best = d;
                selectedCircle = static_cast<std::int32_t>(i);
            }
        }
        std::int64_t bestLine = -1;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto& l = lines[i];
            const double d1 = Dist(x, y, l.x1, l.y1);
            const double d2 = Dist(x, y, l.x2, l.y2);
            const double d3 = SegmentDistance(l.x1, l.y1, l.x2, l.y2, x, y);
            // d3 is -1 when the perpendicular misses the segment, which the test for d >= 0 leaves
            // out; the two ends then decide.
            for (double d : {d1, d2, d3}) {
                if (d >= 0.0 && d < best) {
                    best = d;
                    bestLine = static_cast<std::int64_t>(i);
                }
            }
        }
        if (bestLine >= 0) {
            // A nearer line replaces a circle found just before, since the outline would otherwise
            // still be taken from the circle.
            selectedCircle = -1;
            selectedPolygonPart.polygon = -1;
            // One segment was hit, but the whole chain it belongs to is selected, so that an
            // outline drawn as separate lines is picked as one.
            selectedLines = DXFLineChain(lines, static_cast<std::uint32_t>(bestLine));
        }
        return;
    }
    if (!attributes.IsSHP() || !shapeReader) return;
    const auto& r = *shapeReader;
    bool polygonTaken = false;
    // A click inside an outer ring means that ring, not the neighbour whose shared border happens to
    // run nearer; of nested or overlapping rings the smallest is the one meant.
    if (const std::int64_t found = SmallestRingAround(r.Polygons, x, y); found >= 0 && best > 0.0) {
        const auto& poly = r.Polygons[static_cast<std::size_t>(found >> 32)];
        // The low 32 bits hold the part index that SmallestRingAround packed below the polygon
        // index.
        const PartRange pr = PartBounds(PartsOf(poly.parts), static_cast<std::size_t>(found & 0xFFFFFFFF), poly.points.size());
        selectedPolygonPart = {static_cast<std::int32_t>(found >> 32), pr.first, pr.last};
        polygonTaken = true;
        // Zero is the least distance possible, and later candidates have to be strictly nearer, so
        // no border, polyline or later file can take the pick away from this ring.
        best = 0.0;
    }
    // Reached with best still above zero when the click is outside the rings; the nearest border
    // then decides.
    NearestInShapes(r.Polygons, x, y, best, [&](std::int32_t polygon, const PartRange& pr, std::int32_t) {
        selectedPolygonPart = {polygon, pr.first, pr.last};
        polygonTaken = true;
    });
    if (polygonTaken) selectedCircle = -1;
    std::int32_t bestPolyline = -1, bestVertex = -1;
    NearestInShapes(r.Polylines, x, y, best, [&](std::int32_t polyline, const PartRange&, std::int32_t vertex) {
        bestPolyline = polyline;
        bestVertex = vertex;
    });
    // No polyline was nearer, so a polygon picked above stands.
    if (bestPolyline < 0) return;
    selectedCircle = -1;
    selectedPolygonPart.polygon = -1;
    SelectedShapePolylinePart record;
    // The nearest vertex only tells which part was meant; the record covers that part from end to
    // end and supplies the end points for the chaining.
    MakePolylinePartRecord(bestPolyline, bestVertex, record);
    selectedPolylineParts.assign(1, record);
    // Parts joined end to start, exactly, are chained on: one pass forward, one backward.
    auto chain = [&](bool forward) {
        const std::size_t n = r.Polylines.size();
        for (std::size_t step = 0; step < n; ++step) {
            // The backward pass walks the list from its end, so predecessors stored in order are
            // met one after the other. With polylines A-B, B-C and C-D and the middle one picked,
            // the forward pass appends C-D and the backward pass puts A-B in front.
            const std::size_t p = forward ? step : n - 1 - step;
            const auto& line = r.Polylines[p];
            if (line.points.empty()) continue;
            for (std::int32_t first : PartsOf(line.parts)) {
                const bool held = std::any_of(selectedPolylineParts.begin(), selectedPolylineParts.end(), [&](const auto& s) {
                    return s.polyline == static_cast<std::int32_t>(p) && s.firstVertex == first;
                });
                // A part enters the chain once, which also ends the chaining of a closed loop.
                if (held) continue;
                SelectedShapePolylinePart part;
                MakePolylinePartRecord(static_cast<std::int32_t>(p), first, part);
                if (forward) {
                    const auto& last = selectedPolylineParts.back();
                    // Compares with the current end of the chain, which moves on with each part
                    // added. The coordinates have to be identical; there is no tolerance.
                    if (part.startX == last.endX && part.startY == last.endY) selectedPolylineParts.push_back(part);
                } else {
                    const auto& front = selectedPolylineParts.front();
                    if (part.endX == front.startX && part.endY == front.startY)
                        selectedPolylineParts.insert(selectedPolylineParts.begin(), part);
                }
            }
        }
    };
    chain(true);
    chain(false);
}

// Fills the record with the range and end points of the part that holds the vertex. If the
// polyline index is out of range or the shape has no points, the record is left as it came in.
void GraphicsFile::MakePolylinePartRecord(std::int32_t polyline, std::int32_t vertex,
                                          SelectedShapePolylinePart& record) const {
    if (!attributes.IsSHP() || !shapeReader || polyline < 0 ||
        static_cast<std::size_t>(polyline) >= shapeReader->Polylines.size())
        return;
    const auto& line = shapeReader->Polylines[static_cast<std::size_t>(polyline)];
    if (line.points.empty()) return;
    const auto parts = PartsOf(line.parts);
    record.polyline = polyline;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const PartRange pr = PartBounds(parts, k, line.points.size());
        // With starts {0, 4} and 9 points, vertex 6 falls in the second part, 4 to 8. The last
        // part also takes a vertex past its end, so such a vertex still gets a record.
        if (pr.first <= vertex && (vertex <= pr.last || k + 1 == parts.size())) {
            record.firstVertex = pr.first;
            record.lastVertex = pr.last;
            record.startX = line.points[pr.first].x;
            record.startY = line.points[pr.first].y;
            record.endX = line.points[pr.last].x;
            record.endY = line.points[pr.last].y;
            return;
        }
    }
}

void GraphicsFile::ClearSelection() {
    selectedLines.clear();
    selectedPolylineParts.clear();
    selectedCircle = -1;
    // A negative index is enough to mean none; the vertex range beside it is then not looked at.
    selectedPolygonPart.polygon = -1;
}

// Vertices are appended, so the caller passes an empty list. A shapefile leaves the circle as it
// was, so that has to come in without a radius too.
void GraphicsFile::GetSelectionOutline(std::vector<coord_struct>& vertices, dxfcircle_struct& circle) const {
    if (attributes.IsDXF())
        GetDXFSelectionOutline(vertices, circle);
    else if (attributes.IsSHP())
        GetSHPSelectionOutline(vertices);
}

void GraphicsFile::GetDXFSelectionOutline(std::vector<coord_struct>& vertices, dxfcircle_struct& circle) const {
    // A picked circle is the whole answer: the function returns with no vertices added, so the
    // caller gets a circle or a ring but not both.
    if (selectedCircle >= 0 && static_cast<std::size_t>(selectedCircle) < dxfReader.Circles.size()) {
        circle = dxfReader.Circles[static_cast<std::size_t>(selectedCircle)];
        return;
    }
    // A radius of 0 tells the caller that there is no circle; GraphicsOutline::Empty tests for it.
    circle.radius = 0.0;
    if (selectedLines.empty()) return;
    // Takes the start of each line and then the end of the last one, so lines A-B and B-C give A,
    // B, C. This relies on selectedLines being in chain order with each line running on from the
    // one before.
    for (std::uint32_t i : selectedLines) vertices.emplace_back(dxfReader.Lines[i].x1, dxfReader.Lines[i].y1);
    const auto& last = dxfReader.Lines[selectedLines.back()];
    vertices.emplace_back(last.x2, last.y2);
}

void GraphicsFile::GetSHPSelectionOutline(std::vector<coord_struct>& vertices) const {
    if (!shapeReader) return;
    const auto& r = *shapeReader;
    if (!selectedPolylineParts.empty()) {
        // Every vertex of every part in chain order; a joint shared by two parts is taken once.
        for (const auto& s : selectedPolylineParts) {
            const auto& pts = r.Polylines[static_cast<std::size_t>(s.polyline)].points;
            for (std::int32_t v = s.firstVertex; v <= s.lastVertex; ++v) {
                // Parts A-B-C and C-D give A, B, C, D. The comparison is exact, as it is where the
                // parts were chained.
                if (v == s.firstVertex && !vertices.empty() && vertices.back().X == pts[v].x && vertices.back().Y == pts[v].y)
                    continue;
                vertices.emplace_back(pts[v].x, pts[v].y);
            }
        }
        return;
    }
    const auto& sel = selectedPolygonPart;
    if (sel.polygon >= 0 && static_cast<std::size_t>(sel.polygon) < r.Polygons.size()) {
        const auto& polygon = r.Polygons[static_cast<std::size_t>(sel.polygon)];
        // A piece of a ring that lost vertices is an open line: it encloses nothing.
        const auto parts = PartsOf(polygon.parts);
        // The selection holds the first vertex and not the part's number, so the number is looked
        // up here to compare it with openParts. If no part starts at that vertex, nothing is
        // returned.
        const auto ring = std::find(parts.begin(), parts.end(), sel.firstVertex);
        if (ring == parts.end() || static_cast<std::size_t>(ring - parts.begin()) >= polygon.openParts) return;
        const auto& pts = polygon.points;
        for (std::int32_t v = sel.firstVertex; v <= sel.lastVertex && static_cast<std::size_t>(v) < pts.size(); ++v)
            vertices.emplace_back(pts[v].x, pts[v].y);
    }
}

}  // namespace App
