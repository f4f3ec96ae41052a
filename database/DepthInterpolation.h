#pragma once
// Water depths for SPS points from their neighbours: receivers from the source points around them,
// and every point from the soundings of a bathymetry file, with the tide of the nearest records in
// time. Both weight by the inverse square of the distance, and both find the neighbours of a point
// through a grid of cells one search radius wide, so a run costs about points × neighbours, not
// points × soundings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Domain::SPS {
class IReadProgress;
struct point_struct;
class TFileData;
class TLineData;
}  // namespace Domain::SPS
namespace Domain::EPSG {
class Projection;
}

namespace Database {

// Points in cells of a fixed size, for the points within a radius of a place.
class PointGrid {
public:
    PointGrid(const std::vector<double>& x, const std::vector<double>& y, double cellSize);
    // Indexes of the points within radius (not beyond the cell size) of (x, y), in rising order,
    // with their distances.
    void Within(double x, double y, double radius, std::vector<std::int32_t>& indexes, std::vector<double>& distances) const;

private:
    std::int64_t Cell(double v) const;
    const std::vector<double>& x_;
    const std::vector<double>& y_;
    double cell_;
    // Points sorted by cell, and each used cell's first entry.
    std::vector<std::int32_t> order_;
    std::vector<std::pair<std::uint64_t, std::int32_t>> starts_;
    // Scratch of Within, kept so that a query allocates nothing once warm.
    mutable std::vector<std::pair<std::int32_t, double>> found_;
};

// ---- Receivers from sources ---------------------------------------------------------------------

// The inverse-distance mean of the source depths within the radius: weight 1/d², 10000 at d = 0.
class SourceDepthInterpolator {
public:
    SourceDepthInterpolator(std::vector<double> x, std::vector<double> y, std::vector<double> depth, double radius);
    SourceDepthInterpolator(const SourceDepthInterpolator&) = delete;
    SourceDepthInterpolator& operator=(const SourceDepthInterpolator&) = delete;
    bool At(double x, double y, double& depth) const;

private:
    std::vector<double> x_, y_, depth_;
    double radius_;
    PointGrid grid_;
    mutable std::vector<std::int32_t> indexes_;
    mutable std::vector<double> distances_;
};

// The radius a typed text gives: at most 32766, truncated; below 1 is none (0).
int SearchRadiusFromText(const std::string& text);

// ---- Bathymetry ---------------------------------------------------------------------------------

struct BathySample {
    double x = 0.0;
    double y = 0.0;
    double depth = 0.0;
    double tide = 0.0;
    // Seconds from the start of the year; 0 for a file without time.
    double time = 0.0;
};

// The project CRS as far as latitudes and longitudes need it: its EPSG code (0 when the project has
// none) and its projection (null when the code gives none: a geographic CRS, or one the databases
// could not load).
struct ProjectGrid {
    std::int32_t code = 0;
    const Domain::EPSG::Projection* projection = nullptr;
};

// Samples read as longitude (x) and latitude (y) in degrees become eastings and northings of the
// project's CRS. False, samples unchanged, with the reason when there is no projection or a sample
// cannot be projected.
bool ConvertGeographicSamples(std::vector<BathySample>& samples, const ProjectGrid& grid,
                              std::string& problem);

struct BathymetryParms {
    // Seconds between two tide records at most.
    double tideLimit = 0.0;
    bool replaceSurfaceElevation = false;
    bool replacePointDepth = false;
    bool depthsAreReduced = false;
};

inline constexpr std::size_t MaxNeighbours = 32766;

class BathymetryInterpolator {
public:
    // The samples are sorted by time here; withTime tells whether the file held times. Soundings
    // count within the radius (whole metres) of a point.
    BathymetryInterpolator(std::vector<BathySample> samples, bool withTime, int radius);
    BathymetryInterpolator(const BathymetryInterpolator&) = delete;
    BathymetryInterpolator& operator=(const BathymetryInterpolator&) = delete;

    // 0 no sounding within the radius (the point unchanged), 1 depth but no tide, 3 done.
    int AtPoint(Domain::SPS::point_struct& point, const BathymetryParms& parms);

    // Where the last tide search ended; the next one starts there.
    std::size_t tideSearchStart = 0;

private:
    bool Tide(double t, double limit, double& tide);

    std::vector<BathySample> samples_;
    std::vector<double> x_, y_;
    bool withTime_;
    double radius_;
    PointGrid grid_;
    std::vector<std::int32_t> indexes_;
    std::vector<double> distances_;
};

// "%4c %-17s %10.2f %5d %-29s" of a point the bathymetry could not finish, or empty for result 3.
std::string BathymetryFailureLine(const Domain::SPS::TLineData& line, const Domain::SPS::point_struct& point, int result);

// The progress of a long tool that works line by line, asked between lines once some thousands of
// points were done since it was last asked, so that a stop is seen soon and only whole lines are done.
class LineProgress {
public:
    // Without a progress nothing stops the work.
    LineProgress(Domain::SPS::IReadProgress* progress, std::int64_t points) : progress_(progress), points_(points) {}
    // Before a line of that many points: false, the line not to be done, once the progress said stop.
    bool Next(std::size_t linePoints);
    bool Stopped() const { return stopped_; }
    // The lines Next let through.
    std::size_t Lines() const { return lines_; }

private:
    Domain::SPS::IReadProgress* progress_;
    std::int64_t points_;
    std::int64_t done_ = 0;
    std::int64_t asked_ = -1;
    std::size_t lines_ = 0;
    bool stopped_ = false;
};

// Easting, northing and reduced depth (water depth less surface elevation) of every point of the
// lines, "%.3f" each with the delimiter between and a line feed after. False with the problem
// naming the file when it cannot be written, or without one when the progress stopped it; the file
// is then as it was.
bool ExtractBathymetry(const std::vector<const Domain::SPS::TLineData*>& lines, const std::string& path, char delimiter,
                       std::string& problem, LineProgress* progress = nullptr);

}  // namespace Database
