#include "main/UtilIntersection.h"

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "domain/SPSReadHooks.h"
#include "project/OpenProjectState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>

namespace MainUtil {

const char* const INTERSECTION_ATTRIBUTE_NAMES[INTERSECTION_ATTRIBUTES] = {
    "Static Correction", "Point Depth", "Seismic Datum", "Uphole Time",
    "Water Depth",       "Surface Elevation", "Reduced Water Depth"};

namespace {

using Domain::SPS::point_struct;
using Domain::SPS::TLineData;

struct Vec {
    double X, Y;
};
Vec operator-(Vec a, Vec b) { return {a.X - b.X, a.Y - b.Y}; }
double Cross(Vec a, Vec b) { return a.X * b.Y - a.Y * b.X; }
Vec At(const point_struct& p) { return {p.easting, p.northing}; }

struct Box {
    double MinX = 1e300, MinY = 1e300, MaxX = -1e300, MaxY = -1e300;
    void Add(Vec v) {
        MinX = std::min(MinX, v.X), MaxX = std::max(MaxX, v.X);
        MinY = std::min(MinY, v.Y), MaxY = std::max(MaxY, v.Y);
    }
    bool Meets(const Box& o) const { return MinX <= o.MaxX && o.MinX <= MaxX && MinY <= o.MaxY && o.MinY <= MaxY; }
};

Box SegmentBox(const Domain::SPS::PointList& p, std::size_t a) {
    Box box;
    box.Add(At(p[a]));
    box.Add(At(p[a + 1]));
    return box;
}

// Parameters within this of a segment end count as the end (a vertex).
constexpr double END_TOLERANCE = 1e-9;

// Angle of v measured counter-clockwise from the ray r, in [0, 2π).
double AngleFrom(Vec r, Vec v) {
    double a = std::atan2(v.Y, v.X) - std::atan2(r.Y, r.X);
    while (a < 0) a += 2 * M_PI;
    while (a >= 2 * M_PI) a -= 2 * M_PI;
    return a;
}

// The two lines pass through each other at X: line 1 leaves X along rays p1 and p2, line 2 along
// q1 and q2; they cross when the rays of line 2 lie on different sides of line 1's pair.
bool Separates(Vec p1, Vec p2, Vec q1, Vec q2) {
    constexpr double eps = 1e-12;
    const double span = AngleFrom(p1, p2);
    const double a1 = AngleFrom(p1, q1);
    const double a2 = AngleFrom(p1, q2);
    // A ray of line 2 along a ray of line 1 is an overlap or a touch, not a crossing.
    for (double a : {a1, a2})
        if (a < eps || a > 2 * M_PI - eps || std::fabs(a - span) < eps) return false;
    return (a1 < span) != (a2 < span);
}

struct SegmentHit {
    bool Found = false;
    Vec Point{};
};

// Segment a of line p against segment b of line q. Each segment owns its start vertex and not its
// end, so that a crossing through a shared vertex is found once.
SegmentHit TestSegments(const Domain::SPS::PointList& p, std::size_t a, const Domain::SPS::PointList& q,
                        std::size_t b) {
    const Vec p0 = At(p[a]), p1 = At(p[a + 1]), q0 = At(q[b]), q1 = At(q[b + 1]);
    const Vec r = p1 - p0, s = q1 - q0;
    const double denom = Cross(r, s);
    const double scale = std::max({std::fabs(r.X), std::fabs(r.Y), 1e-300}) * std::max({std::fabs(s.X), std::fabs(s.Y), 1e-300});
    if (std::fabs(denom) <= 1e-12 * scale) return {};  // parallel: no crossing, at most an overlap
    const double t = Cross(q0 - p0, s) / denom;
    const double u = Cross(q0 - p0, r) / denom;
    if (t < -END_TOLERANCE || t >= 1 - END_TOLERANCE || u < -END_TOLERANCE || u >= 1 - END_TOLERANCE) return {};
    const bool atVertexP = t <= END_TOLERANCE;
    const bool atVertexQ = u <= END_TOLERANCE;
    // A line that starts on the other one only touches it.
    if ((atVertexP && a == 0) || (atVertexQ && b == 0)) return {};
    const Vec x = atVertexP ? p0 : atVertexQ ? q0 : Vec{p0.X + t * r.X, p0.Y + t * r.Y};
    const Vec rayP1 = (atVertexP ? At(p[a - 1]) : p0) - x, rayP2 = p1 - x;
    const Vec rayQ1 = (atVertexQ ? At(q[b - 1]) : q0) - x, rayQ2 = q1 - x;
    if (!Separates(rayP1, rayP2, rayQ1, rayQ2)) return {};
    return {true, x};
}

double Distance(Vec a, Vec b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// Point number and the six stored attributes interpolated by distance along segment a, then the
// reduced water depth.
void Interpolate(const Domain::SPS::PointList& p, std::size_t a, Vec x, double& pointNumber,
                 std::array<double, INTERSECTION_ATTRIBUTES>& values) {
    const point_struct& p0 = p[a];
    const point_struct& p1 = p[a + 1];
    const double length = Distance(At(p0), At(p1));
    const double f = length > 0 ? Distance(At(p0), x) / length : 0.0;
    pointNumber = p0.pointNumber + (p1.pointNumber - p0.pointNumber) * f;
    const auto value = [](const point_struct& pt, std::size_t u) { return u < pt.attributes.size() ? pt.attributes[u] : 0.0; };
    for (std::size_t u = 0; u < 6; ++u) values[u] = value(p0, u) + (value(p1, u) - value(p0, u)) * f;
    values[6] = values[4] - values[5];
}

struct PreparedLine {
    const TLineData* Line;
    Box Bounds;
};

// The segments of a line that reach into another line's bounds, by the start of their boxes along the
// line's longer extent: those whose boxes can meet a box are found without looking at the others.
class SegmentsAlong {
public:
    SegmentsAlong(const Domain::SPS::PointList& q, const Box& within) {
        Box all;
        for (std::size_t b = 0; b + 1 < q.size(); ++b) {
            const Box box = SegmentBox(q, b);
            if (!box.Meets(within)) continue;
            all.Add({box.MinX, box.MinY});
            all.Add({box.MaxX, box.MaxY});
            segments_.push_back({0.0, b, box});
        }
        // A few segments are looked through whole.
        indexed_ = segments_.size() > 16;
        if (!indexed_) return;
        byY_ = all.MaxY - all.MinY > all.MaxX - all.MinX;
        for (Segment& s : segments_) {
            s.start = byY_ ? s.box.MinY : s.box.MinX;
            longest_ = std::max(longest_, byY_ ? s.box.MaxY - s.box.MinY : s.box.MaxX - s.box.MinX);
        }
        std::sort(segments_.begin(), segments_.end(),
                  [](const Segment& a, const Segment& b) { return a.start < b.start || (a.start == b.start && a.index < b.index); });
    }
    bool Empty() const { return segments_.empty(); }
    // The segments whose boxes meet the box, in the line's order.
    void Meeting(const Box& box, std::vector<std::size_t>& out) const {
        out.clear();
        if (!indexed_) {
            for (const Segment& s : segments_)
                if (box.Meets(s.box)) out.push_back(s.index);
            return;
        }
        const double from = byY_ ? box.MinY : box.MinX, to = byY_ ? box.MaxY : box.MaxX;
        // A segment that meets the box starts at most its own extent before it; the margin only
        // takes in more segments to test.
        const double first = from - longest_ - 1e-9 * (1.0 + std::fabs(from) + longest_);
        auto at = std::lower_bound(segments_.begin(), segments_.end(), first,
                                   [](const Segment& s, double value) { return s.start < value; });
        for (; at != segments_.end() && at->start <= to; ++at)
            if (box.Meets(at->box)) out.push_back(at->index);
        std::sort(out.begin(), out.end());
    }

private:
    struct Segment {
        double start;
        std::size_t index;
        Box box;
    };
    std::vector<Segment> segments_;  // in the line's order, or by their start when indexed
    bool indexed_ = false;
    bool byY_ = false;
    double longest_ = 0.0;
};

void FindCrossings(const PreparedLine& l1, const PreparedLine& l2, IntersectionResult& result) {
    const auto& p = l1.Line->points;
    const auto& q = l2.Line->points;
    if (p.size() < 2 || q.size() < 2 || !l1.Bounds.Meets(l2.Bounds)) return;
    // Only segments that reach into the other line's bounds can cross it.
    const SegmentsAlong segmentsQ(q, l1.Bounds);
    if (segmentsQ.Empty()) return;
    std::vector<std::size_t> meeting;
    for (std::size_t a = 0; a + 1 < p.size(); ++a) {
        const Box boxP = SegmentBox(p, a);
        if (!boxP.Meets(l2.Bounds)) continue;
        segmentsQ.Meeting(boxP, meeting);
        for (std::size_t b : meeting) {
            const SegmentHit hit = TestSegments(p, a, q, b);
            if (!hit.Found) continue;
            IntersectionCrossing c;
            c.Easting = hit.Point.X;
            c.Northing = hit.Point.Y;
            c.LineNumber1 = l1.Line->lineNumber;
            c.LineNumber2 = l2.Line->lineNumber;
            c.LineType1 = l1.Line->recordType;
            c.LineType2 = l2.Line->recordType;
            AttributeDifferences v1{}, v2{};
            Interpolate(p, a, hit.Point, c.PointNumber1, v1);
            Interpolate(q, b, hit.Point, c.PointNumber2, v2);
            for (int k = 0; k < INTERSECTION_ATTRIBUTES; ++k) {
                const auto u = static_cast<std::size_t>(k);
                c.Differences[u] = v1[u] - v2[u];
                result.Min[u] = std::min(result.Min[u], c.Differences[u]);
                result.Max[u] = std::max(result.Max[u], c.Differences[u]);
                result.Sum[u] += c.Differences[u];
            }
            result.Crossings.push_back(c);
        }
    }
}

// The lines whose bounds can meet a line's, by the cells of a grid over the survey that their bounds
// cover: a line is tried against the lines after it that share a cell with it, not against every
// line. Bounds the grid cannot hold (not finite, or of a line without a position) are tried
// against all.
class LineCells {
public:
    explicit LineCells(const std::vector<PreparedLine>& lines) : lines_(lines), stamp_(lines.size(), 0) {
        Box all;
        std::size_t held = 0;
        double extents = 0.0;
        for (const PreparedLine& line : lines)
            if (Holds(line.Bounds)) {
                all.Add({line.Bounds.MinX, line.Bounds.MinY});
                all.Add({line.Bounds.MaxX, line.Bounds.MaxY});
                extents += std::max(line.Bounds.MaxX - line.Bounds.MinX, line.Bounds.MaxY - line.Bounds.MinY);
                ++held;
            }
        const double width = all.MaxX - all.MinX, height = all.MaxY - all.MinY;
        if (held == 0 || !std::isfinite(width) || !std::isfinite(height)) {
            for (std::size_t i = 0; i < lines.size(); ++i) outside_.push_back(i);
            return;
        }
        // About one cell a line, none narrower than the longer side over the lines, nor than a
        // quarter of a line's length on average: lines on one track share a few cells, not many.
        const double count = static_cast<double>(held);
        size_ = std::max({std::sqrt(width * height / count), std::max(width, height) / count, extents / count / 4.0, 1e-9});
        minX_ = all.MinX;
        minY_ = all.MinY;
        nx_ = static_cast<std::size_t>(width / size_) + 1;
        ny_ = static_cast<std::size_t>(height / size_) + 1;
        cells_.resize(nx_ * ny_);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Box& b = lines[i].Bounds;
            if (!Holds(b)) {
                outside_.push_back(i);
                continue;
            }
            for (std::size_t y = Cell(b.MinY, minY_, ny_); y <= Cell(b.MaxY, minY_, ny_); ++y)
                for (std::size_t x = Cell(b.MinX, minX_, nx_); x <= Cell(b.MaxX, minX_, nx_); ++x)
                    cells_[y * nx_ + x].push_back(i);
        }
    }

    // The lines after line i that its bounds may meet, in their order.
    void After(std::size_t i, std::vector<std::size_t>& out) {
        out.clear();
        const Box& b = lines_[i].Bounds;
        if (cells_.empty() || !Holds(b)) {
            for (std::size_t j = i + 1; j < lines_.size(); ++j) out.push_back(j);
            return;
        }
        ++epoch_;
        for (std::size_t y = Cell(b.MinY, minY_, ny_); y <= Cell(b.MaxY, minY_, ny_); ++y)
            for (std::size_t x = Cell(b.MinX, minX_, nx_); x <= Cell(b.MaxX, minX_, nx_); ++x)
                for (std::size_t j : cells_[y * nx_ + x])
                    if (j > i && stamp_[j] != epoch_) {
                        stamp_[j] = epoch_;
                        out.push_back(j);
                    }
        for (std::size_t j : outside_)
            if (j > i) out.push_back(j);
        std::sort(out.begin(), out.end());
    }

private:
    static bool Holds(const Box& b) {
        return std::isfinite(b.MinX) && std::isfinite(b.MaxX) && std::isfinite(b.MinY) && std::isfinite(b.MaxY) &&
               b.MinX <= b.MaxX && b.MinY <= b.MaxY;
    }
    std::size_t Cell(double v, double from, std::size_t count) const {
        const double at = std::floor((v - from) / size_);
        if (!(at > 0)) return 0;
        return at >= static_cast<double>(count - 1) ? count - 1 : static_cast<std::size_t>(at);
    }

    const std::vector<PreparedLine>& lines_;
    double minX_ = 0.0, minY_ = 0.0, size_ = 1.0;
    std::size_t nx_ = 1, ny_ = 1;
    std::vector<std::vector<std::size_t>> cells_;
    std::vector<std::size_t> outside_;
    std::vector<std::uint64_t> stamp_;
    std::uint64_t epoch_ = 0;
};

}  // namespace

std::vector<const TLineData*> IntersectionWorkList(App::OpenProjectState& state) {
    std::vector<const TLineData*> lines;
    for (int kind : {App::KIND_RECEIVER, App::KIND_SOURCE, App::KIND_AUXILIARY}) {
        const auto& kindSlots = state.Files(kind);
        const int count = state.LoadedFileCount[static_cast<std::size_t>(kind)];
        for (int i = 0; i < count; ++i) {
            const Domain::SPS::TFileData* file = kindSlots.Find(static_cast<std::size_t>(i));
            if (!file || !file->loaded) continue;
            for (const TLineData& line : file->lines) lines.push_back(&line);
        }
    }
    return lines;
}

IntersectionResult ComputeIntersections(const std::vector<const TLineData*>& lines,
                                        Domain::SPS::IReadProgress* progress) {
    IntersectionResult result;
    result.Min.fill(1e300);
    result.Max.fill(-1e300);
    result.LinesProcessed = static_cast<int>(lines.size());
    std::vector<PreparedLine> prepared;
    prepared.reserve(lines.size());
    for (const TLineData* line : lines) {
        PreparedLine p{line, {}};
        for (const point_struct& pt : line->points) p.Bounds.Add(At(pt));
        prepared.push_back(p);
    }
    const auto n = static_cast<std::int64_t>(prepared.size());
    LineCells cells(prepared);
    std::vector<std::size_t> after;
    for (std::size_t i = 0; i < prepared.size(); ++i) {
        if (progress && !progress->Progress(static_cast<std::int64_t>(i), n)) {
            result.Stopped = true;
            break;
        }
        cells.After(i, after);
        for (std::size_t j : after) {
            try {
                FindCrossings(prepared[i], prepared[j], result);
            } catch (const std::exception&) {
                ++result.FailedPairs;
            }
        }
    }
    return result;
}

std::vector<std::string> IntersectionReport(const IntersectionResult& result) {
    std::vector<std::string> lines;
    char text[512];
    lines.push_back("Number of lines processed: " + std::to_string(result.LinesProcessed));
    lines.push_back("Number of intersections found: " + std::to_string(result.Crossings.size()));
    if (result.Crossings.empty()) return lines;
    lines.emplace_back("\nDifference between interpolated attributes at intersection:\n");
    std::snprintf(text, sizeof text, "%-20s %10s %10s %10s", "attribute", "Mean", "Min", "Max");
    lines.emplace_back(text);
    const double count = static_cast<double>(result.Crossings.size());
    for (int k = 0; k < INTERSECTION_ATTRIBUTES; ++k) {
        const auto u = static_cast<std::size_t>(k);
        std::snprintf(text, sizeof text, "%-20s %10.1f %10.1f %10.1f", INTERSECTION_ATTRIBUTE_NAMES[k],
                      result.Sum[u] / count, result.Min[u], result.Max[u]);
        lines.emplace_back(text);
    }
    lines.emplace_back();
    std::snprintf(text, sizeof text, "%-11s %-10s %-11s %-10s %-12s %-12s", "Line 1", "Point 1", "Line 2", "Point2",
                  "Easting", "Northing");
    lines.emplace_back(text);
    for (const IntersectionCrossing& c : result.Crossings) {
        std::snprintf(text, sizeof text, "%c%10.2f %10.2f %c%10.2f %10.2f %12.1f %12.1f", c.LineType1 ? c.LineType1 : ' ',
                      c.LineNumber1, c.PointNumber1, c.LineType2 ? c.LineType2 : ' ', c.LineNumber2, c.PointNumber2,
                      c.Easting, c.Northing);
        lines.emplace_back(text);
    }
    return lines;
}

void FillIntersectionStore(App::OpenProjectState& state, const IntersectionResult& result) {
    Domain::SPS::TFileData& store = state.IntersectionFileData[0];
    store.Clear();
    // The map takes only stores that hold data.
    store.loaded = true;
    store.isShown = true;
    store.kind = App::KIND_INTERSECTION;
    store.parms.fileKind = App::KIND_INTERSECTION;
    store.revision = 2;
    store.drawColour = 0x00FFFFFF;
    store.lines.assign(1, TLineData());
    TLineData& line = store.lines.front();
    line.owner = &store;
    line.recordType = 'I';
    for (const IntersectionCrossing& c : result.Crossings) {
        point_struct p;
        p.recordType = 'I';
        p.pointNumber = c.PointNumber1;
        p.easting = c.Easting;
        p.northing = c.Northing;
        Domain::SPS::crossing_struct& crossing = p.EditCrossing();
        crossing.lineNumber = c.LineNumber1;
        crossing.ownType = c.LineType1;
        crossing.otherType = c.LineType2;
        crossing.otherPointNumber = c.PointNumber2;
        crossing.otherLineNumber = c.LineNumber2;
        p.attributes.resize(6);
        for (std::size_t u = 0; u < 6; ++u) p.attributes[u] = c.Differences[u];
        crossing.reducedWaterDepth = c.Differences[6];
        line.points.push_back(p);
    }
    state.NumIntersectionFiles = 1;
}

}  // namespace MainUtil
