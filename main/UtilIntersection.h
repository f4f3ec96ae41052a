#pragma once
// Where the lines of the loaded survey cross: each crossing gets both lines' point numbers and SPS
// attributes interpolated along their segments, and the differences of the attributes are summed
// up per attribute. The crossings form the one line of the intersection store, which the map draws.
#include <array>
#include <string>
#include <vector>

namespace App {
class OpenProjectState;
}
namespace Domain::SPS {
class IReadProgress;
class TLineData;
struct point_struct;
}  // namespace Domain::SPS

namespace MainUtil {

inline constexpr int INTERSECTION_ATTRIBUTES = 7;
using AttributeDifferences = std::array<double, INTERSECTION_ATTRIBUTES>;

struct IntersectionCrossing {
    double Easting = 0.0, Northing = 0.0;
    double PointNumber1 = 0.0, PointNumber2 = 0.0;
    double LineNumber1 = 0.0, LineNumber2 = 0.0;
    char LineType1 = 0, LineType2 = 0;
    // Line 1 less line 2 for static correction, point depth, seismic datum, uphole time, water depth,
    // surface elevation and reduced water depth (water depth less surface elevation).
    AttributeDifferences Differences{};
};

struct IntersectionResult {
    int LinesProcessed = 0;
    std::vector<IntersectionCrossing> Crossings;
    AttributeDifferences Min{}, Max{}, Sum{};
    bool Stopped = false;     // the progress asked to stop; the crossings found so far are kept
    int FailedPairs = 0;      // pairs abandoned on an error
};

// The lines of the loaded receiver, then source, then auxiliary files, in slot and file order.
std::vector<const Domain::SPS::TLineData*> IntersectionWorkList(App::OpenProjectState& state);

// Every crossing of every pair of lines (the earlier of the list is line 1). A crossing is a point
// where the two polylines pass through each other: inside both segments, or through a vertex of
// either or both when the lines go from one side to the other there. Lines that only touch, and
// line ends, give none. The progress is told of each line 1 before its pairs; false stops.
IntersectionResult ComputeIntersections(const std::vector<const Domain::SPS::TLineData*>& lines,
                                        Domain::SPS::IReadProgress* progress);

// The report text, one entry per line.
std::vector<std::string> IntersectionReport(const IntersectionResult& result);
extern const char* const INTERSECTION_ATTRIBUTE_NAMES[INTERSECTION_ATTRIBUTES];

// Empties the intersection store and fills its one line with the crossings.
void FillIntersectionStore(App::OpenProjectState& state, const IntersectionResult& result);

}  // namespace MainUtil
