/*
 * Estimates depths at points from their neighbours and writes depths out as text. PointGrid sorts
 * point indexes by cell, and both interpolators ask it for the neighbours of a place before taking
 * a weighted mean; the bathymetry one then looks up a tide by time. Samples in degrees have to
 * pass through ConvertGeographicSamples before an interpolator is built, because the search radius
 * is in grid units. Queries fill scratch vectors held in the objects, even in const methods, so
 * one object must not serve two threads at once.
 */
#include "database/DepthInterpolation.h"

#include "app/AtomicFileWriter.h"
#include "app/FileUtils.h"
#include "app/StringUtils.h"
#include "domain/SPSLineData.h"
#include "domain/SPSReadHooks.h"
#include "epsg/projections/Projection.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace Database {

using Domain::SPS::point_struct;
using Domain::SPS::TLineData;

namespace {

// Packs two cell numbers into one sortable key. Each is cut to 32 bits before widening, or a
// negative cy would spread its sign over cx: (1, -1) gives 0x00000001FFFFFFFF. Cell stays within
// 2000000000 either way, so even the neighbouring cells fit and no two share a key.
std::uint64_t Key(std::int64_t cx, std::int64_t cy) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cy);
}

constexpr double DegreesToRadians = 3.14159265358979323846 / 180.0;

}  // namespace

// Keeps references to x and y, which must outlive the grid and stay unchanged. The lower bound on
// the cell size prevents a division by zero.
PointGrid::PointGrid(const std::vector<double>& x, const std::vector<double>& y, double cellSize)
    : x_(x), y_(y), cell_(std::max(cellSize, 1e-9)) {
    std::vector<std::uint64_t> keys(x_.size());
    for (std::size_t i = 0; i < x_.size(); ++i)
        keys[i] = Key(Cell(x_[i]), Cell(y_[i]));
    order_.resize(x_.size());
    std::iota(order_.begin(), order_.end(), 0);
    // Sorts indexes rather than points, so the caller's order stands while the points of one cell
    // lie side by side.
    std::stable_sort(order_.begin(), order_.end(),
                     [&keys](std::int32_t a, std::int32_t b) { return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)]; });
    for (std::size_t i = 0; i < order_.size(); ++i) {
        const std::uint64_t key = keys[static_cast<std::size_t>(order_[i])];
        // Records where each run of equal keys begins: sorted keys 7, 7, 9 give the entries (7, 0)
        // and (9, 2).
        if (starts_.empty() || starts_.back().first != key)
            starts_.emplace_back(key, static_cast<std::int32_t>(i));
    }
}

// floor puts -0.5 in cell -1, where a plain cast would put it in cell 0 beside 0.5. The negated
// comparison is also true for NaN, and the limits apply before the cast because casting a double
// out of range is undefined.
std::int64_t PointGrid::Cell(double v) const {
    const double c = std::floor(v / cell_);
    // Points that are no number, or far outside any survey, share the outermost cells.
    if (!(c > -2e9))
        return -2000000000;
    return c < 2e9 ? static_cast<std::int64_t>(c) : 2000000000;
}

void PointGrid::Within(double x, double y, double radius, std::vector<std::int32_t>& indexes,
                       std::vector<double>& distances) const {
    indexes.clear();
    distances.clear();
    std::vector<std::pair<std::int32_t, double>>& found = found_;
    found.clear();
    const std::int64_t cx = Cell(x), cy = Cell(y);
    // Nine cells are enough as long as the radius is no larger than a cell. With cells of 100 and
    // x = 250, cells 1 to 3 cover 100 to 400, while a radius of 100 reaches only from 150 to 350.
    for (std::int64_t i = cx - 1; i <= cx + 1; ++i)
        for (std::int64_t j = cy - 1; j <= cy + 1; ++j) {
            const std::uint64_t key = Key(i, j);
            // Stored starts are 0 or more, so pairing the key with -1 makes the search land on the
            // cell's own entry when there is one.
            const auto at = std::lower_bound(starts_.begin(), starts_.end(), std::make_pair(key, std::int32_t{-1}));
            if (at == starts_.end() || at->first != key)
                continue;
            // A cell's run ends where the next used cell begins, and the last one runs to the end
            // of order_.
            const std::size_t end = at + 1 == starts_.end() ? order_.size() : static_cast<std::size_t>((at + 1)->second);
            for (std::size_t k = static_cast<std::size_t>(at->second); k < end; ++k) {
                const std::size_t p = static_cast<std::size_t>(order_[k]);
                const double d = std::hypot(x - x_[p], y - y_[p]);
                // A point exactly on the radius counts. A NaN distance fails the comparison, so
                // points without usable coordinates drop out here although they have a cell.
                if (d <= radius)
                    found.emplace_back(order_[k], d);
            }
        }
    std::sort(found.begin(), found.end());
    for (const auto& [index, d] : found) {
        indexes.push_back(index);
        distances.push_back(d);
    }
}

// The grid refers to the members x_ and y_, which are declared before it and so are filled first.
// y and depth need an entry for each x.
SourceDepthInterpolator::SourceDepthInterpolator(std::vector<double> x, std::vector<double> y, std::vector<double> depth,
                                                 double radius)
    : x_(std::move(x)), y_(std::move(y)), depth_(std::move(depth)), radius_(radius), grid_(x_, y_, radius) {}

bool SourceDepthInterpolator::At(double x, double y, double& depth) const {
    grid_.Within(x, y, radius_, indexes_, distances_);
    // Leaves depth untouched when no source is near, and keeps the division below from being 0 by
    // 0.
    if (indexes_.empty())
        return false;
    double sum = 0.0, weighted = 0.0;
    for (std::size_t k = 0; k < indexes_.size(); ++k) {
        const double d = distances_[k];
        // A source at the place itself weighs as much as one 0.01 away, so it dominates the mean
        // without excluding the others. Depths 10 at distance 1 and 20 at distance 2 weigh 1 and
        // 0.25, giving 15 / 1.25 = 12.
        const double weight = d == 0.0 ? 10000.0 : 1.0 / (d * d);
        sum += weight;
        weighted += depth_[static_cast<std::size_t>(indexes_[k])] * weight;
    }
    depth = weighted / sum;
    return true;
}

int SearchRadiusFromText(const std::string& text) {
    // The cap comes before the cast, so a huge number cannot overflow the int: 40000 gives 32766,
    // 12.9 gives 12 and 0.5 gives 0.
    const double value = std::min(Utils::ToDouble(Utils::Trim(text), 0.0), 32766.0);
    return value >= 1.0 ? static_cast<int>(value) : 0;
}

bool ConvertGeographicSamples(std::vector<BathySample>& samples, const ProjectGrid& grid, std::string& problem) {
    const Domain::EPSG::Projection* projection = grid.projection;
    if (grid.code == 0) {
        problem = "The bathymetry file holds latitudes and longitudes, and the project has no coordinate reference "
                  "system to turn them into eastings and northings.\n\nSet the project CRS first.";
        return false;
    }
    if (!projection) {
        problem = "The bathymetry file holds latitudes and longitudes, and the project CRS EPSG:" + std::to_string(grid.code) +
                  " gives no map projection to turn them into eastings and northings (it is not a projected CRS, or "
                  "the geodetic database could not provide it).\n\nChoose a projected CRS for the project.";
        return false;
    }
    // The work is done on a copy that replaces the samples only at the end, so a failure halfway
    // cannot leave degrees and grid coordinates mixed.
    std::vector<BathySample> converted = samples;
    for (std::size_t i = 0; i < converted.size(); ++i) {
        BathySample& s = converted[i];
        double easting = 0.0, northing = 0.0;
        // The latitude goes first, so y is passed before x, both in radians.
        if (!projection->GeographicToGridInCRSUnits(s.y * DegreesToRadians, s.x * DegreesToRadians, easting, northing)) {
            char text[160];
            std::snprintf(text, sizeof text, "Sounding %zu at latitude %.8f, longitude %.8f cannot be projected", i + 1,
                          s.y, s.x);
            problem = text;
            return false;
        }
        s.x = easting;
        s.y = northing;
    }
    samples = std::move(converted);
    return true;
}

namespace {

std::vector<BathySample> SortedByTime(std::vector<BathySample> samples) {
    // Stable, so samples of equal time keep their order, as do all samples of a file without
    // times.
    std::stable_sort(samples.begin(), samples.end(), [](const BathySample& a, const BathySample& b) { return a.time < b.time; });
    return samples;
}

std::vector<double> Column(const std::vector<BathySample>& samples, double BathySample::*field) {
    std::vector<double> values(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        values[i] = samples[i].*field;
    return values;
}

}  // namespace

// The members are built in the order of their declaration: samples_ is sorted first and the
// columns are taken from it, so an index from the grid is also an index into samples_.
BathymetryInterpolator::BathymetryInterpolator(std::vector<BathySample> samples, bool withTime, int radius)
    : samples_(SortedByTime(std::move(samples))),
      x_(Column(samples_, &BathySample::x)),
      y_(Column(samples_, &BathySample::y)),
      withTime_(withTime),
      radius_(std::max(radius, 1)),
      grid_(x_, y_, radius_) {}

bool BathymetryInterpolator::Tide(double t, double limit, double& tide) {
    const std::size_t n = samples_.size();
    if (n == 0)
        return false;
    // tideSearchStart is public and may lie beyond the samples; the search then begins at 0.
    const std::size_t start = tideSearchStart < n ? tideSearchStart : 0;
    // The samples are sorted by time, so the walk from the last place found, round the end, stops at
    // what a binary search finds: the first sample of time t met from the start (the start itself
    // when it has that time), else the one gap that holds t.
    const auto earlier = [](const BathySample& s, double time) { return s.time < time; };
    const auto first = std::lower_bound(samples_.begin(), samples_.end(), t, earlier);
    if (first != samples_.end() && first->time == t) {
        std::size_t found = static_cast<std::size_t>(first - samples_.begin());
        // Decides between records of equal time: if samples 3 to 5 all have time t, a start of 4
        // takes sample 4, while a start of 2 takes sample 3.
        if (start > found && samples_[start].time == t)
            found = start;
        tide = samples_[found].tide;
        tideSearchStart = found;
        return true;
    }
    const std::size_t i = static_cast<std::size_t>(first - samples_.begin());
    // At i = 0 or i = n the time lies before the first or after the last record, and no tide is
    // extrapolated.
    if (i > 0 && i < n) {
        const BathySample& s = samples_[i];
        const BathySample& before = samples_[i - 1];
        // The limit applies to the gap between the two records, not to the distance of t from
        // either. The strict comparisons also rule out a zero divisor.
        if (std::fabs(s.time - before.time) <= limit && before.time < t && t < s.time) {
            // Linear between the two records: tides 1.0 at 100 s and 2.0 at 200 s give 1.25 at 125
            // s, provided the limit is at least 100.
            tide = before.tide + (s.tide - before.tide) * (t - before.time) / (s.time - before.time);
            tideSearchStart = i;
            return true;
        }
    }
    tideSearchStart = start;
    return false;
}

int BathymetryInterpolator::AtPoint(point_struct& point, const BathymetryParms& parms) {
    grid_.Within(point.easting, point.northing, radius_, indexes_, distances_);
    if (indexes_.empty())
        return 0;
    // Neighbours come in index order, so the cut keeps the earliest samples in time rather than
    // the nearest.
    const std::size_t count = std::min(indexes_.size(), MaxNeighbours);
    double sum = 0.0, depth = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        // A sounding at the point itself counts as 0.1 away.
        const double d = distances_[k] == 0.0 ? 0.1 : distances_[k];
        const double weight = 1.0 / d / d;
        sum += weight;
        depth += samples_[static_cast<std::size_t>(indexes_[k])].depth * weight;
    }
    // The attributes addressed below must exist. This comes after the check for neighbours, so a
    // point without any keeps its list as it was.
    if (point.attributes.size() < Domain::SPS::StoredAttributeCount)
        point.attributes.resize(Domain::SPS::StoredAttributeCount);
    point.attributes[4] = depth / sum;
    // No tide is due in these cases, so the plain depth already counts as done.
    if (!parms.depthsAreReduced || !withTime_)
        return 3;
    double tide = 0.0;
    // The tide is added to the depth just stored: 30 with a tide of 1.2 gives 31.2. Attribute 5 is
    // overwritten with the tide, whereas attribute 1 has it added.
    if (Tide(point.timeOfYear(), parms.tideLimit, tide)) {
        point.attributes[4] += tide;
        if (parms.replaceSurfaceElevation)
            point.attributes[5] = tide;
        if (parms.replacePointDepth)
            point.attributes[1] += tide;
        return 3;
    }
    // Without a tide the point's own attribute 5 takes its place, and result 1 lets the caller
    // report that.
    point.attributes[4] += point.attributes[5];
    return 1;
}

std::string BathymetryFailureLine(const TLineData& line, const point_struct& point, int result) {
    if (result >= 3)
        return {};
    char text[160];
    std::snprintf(text, sizeof text, "%4c %-17s %10.2f %5d %-29s", point.recordType, line.name.c_str(), point.pointNumber,
                  point.pointIndex, result == 0 ? "Bathy & Tide not interpolated" : "Tide not interpolated");
    return text;
}

bool LineProgress::Next(std::size_t linePoints) {
    // Asks on the first call and then once at least 4096 points have passed. With lines of 3000
    // points it asks at 0, not at 3000, and again at 6000. After a stop it does not ask again.
    if (progress_ && !stopped_ && (asked_ < 0 || done_ - asked_ >= 4096)) {
        asked_ = done_;
        stopped_ = !progress_->Progress(done_, points_);
    }
    if (stopped_)
        return false;
    // Counted as the line is let through, so the next question reports this line as done.
    done_ += static_cast<std::int64_t>(linePoints);
    ++lines_;
    return true;
}

bool ExtractBathymetry(const std::vector<const TLineData*>& lines, const std::string& path, char delimiter,
                       std::string& problem, LineProgress* progress) {
    App::AtomicFileWriter writer(path);
    std::FILE* out = writer.Create() ? writer.Stream() : nullptr;
    if (!out) {
        problem = Utils::FileAccessErrorText(path);
        return false;
    }
    std::vector<App::bathy_struct> points;
    for (const TLineData* line : lines) {
        if (progress && !progress->Next(line->points.size()))
            return false;
        // Emptied for each line so that no point is written twice, while the vector keeps its
        // storage.
        points.clear();
        line->CollectBathymetry(points);
        for (const App::bathy_struct& p : points)
            std::fprintf(out, "%.3f%c%.3f%c%.3f\n", p.easting, delimiter, p.northing, delimiter, p.depth);
    }
    errno = 0;
    // The fprintf results need no check of their own, since a failed write sets the stream's error
    // indicator and it stays set until this test, ahead of Commit.
    if (std::ferror(out) != 0 || !writer.Commit()) {
        problem = Utils::FileAccessErrorText(path);
        return false;
    }
    return true;
}

}  // namespace Database
