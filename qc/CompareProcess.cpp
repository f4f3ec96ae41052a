/*
 * Pairs project lines with comparison lines of the same line number, looks for a partner for each
 * admitted project point and stores their differences in the caller's results. Run settles the
 * selected series and the pairs, sizes the per-pair lists, then sends each pair through
 * CompareLinePair, which calls AddPointDifferences for each point that has a partner. Partners
 * come from the nearest-point search or from an index built once per pair, which answers as a walk
 * along the comparison line from its start would. Boxes and the busy cursor go through the
 * optional host; findings about single lines become messages.
 */
#include "qc/CompareProcess.h"

#include "app/MathUtils.h"
#include "app/StringUtils.h"
#include "domain/SPSLineData.h"
#include "domain/SPSUtils.h"
#include "project/OpenProjectState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

namespace QC {

namespace {

using Domain::SPS::point_struct;
using Domain::SPS::TLineData;

// The place in this table is the series number used by the flags and by the switch in
// AddPointDifferences, so all three must keep one order. From place 4 on, the attribute is the
// place minus 4: "Static Corr" reads attribute 0, "Surface Elev" attribute 5.
constexpr std::array<const char*, CompareSeriesCount> SeriesNames = {
    "Radial", "Crossline", "Inline", "Bearing", "Static Corr", "Point Depth", "Seismic Dat", "Uphole Time",
    "Water Depth", "Surface Elev"};
constexpr double RadiansToDegrees = 57.29577951308232;
constexpr std::int32_t PlottedStatus = 3;
constexpr int ByTime = 0;
constexpr int ByPointNumber = 1;

std::string TrimmedRight(const std::string& text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// A point with too few attributes counts as having 0.0, so a difference against it is still
// stored: project 2.5 and a partner without the attribute give -2.5.
double Attribute(const point_struct& point, std::size_t i) { return i < point.attributes.size() ? point.attributes[i] : 0.0; }

// The earlier of two points of a line, -1 standing for none.
int Earlier(int a, int b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

// The marked points of a comparison line by a number of theirs, the first of each number: a point
// number, or a time of year.
class FirstOfNumber {
public:
    // Points must be added in line order: emplace keeps the first position of a number and ignores
    // later ones. Adding 0.0 turns -0.0 into 0.0, so both zeros share one key.
    void Add(double number, int at) {
        if (front_ < 0) front_ = at;
        if (std::isfinite(number))
            first_.emplace(number + 0.0, at);
        else
            odd_.push_back(at);
    }
    // The first point whose number is the given one. A number that is not one stands for all: the
    // point compare finds no difference to it.
    template <typename Same>
    int Of(double number, const Domain::SPS::PointList& points, const Same& same) const {
        if (std::isnan(number)) return front_;
        int found = -1;
        if (std::isfinite(number)) {
            const auto at = first_.find(number + 0.0);
            if (at != first_.end()) found = at->second;
        }
        // Infinite and not-a-number entries cannot be found by key, so they are asked the point
        // compare one by one. With an exact match at 7 and an equal odd entry at 3, the answer is
        // 3, as a walk along the line would give.
        for (int at : odd_)
            if (same(points[static_cast<std::size_t>(at)])) return Earlier(found, at);
        return found;
    }

private:
    std::unordered_map<double, int> first_;
    std::vector<int> odd_;  // infinite or not a number, in line order
    int front_ = -1;
};

// A project point's partner on a comparison line: the first marked point of the line, in its order,
// that the point compare finds equal to it, by time where both points have one and the pair is
// compared by time, else by point number.
class Partners {
public:
    // Sorts the marked points into the lookups in one pass. Only a reference to the list is kept,
    // so the list must outlive this object and must not change while it is in use.
    explicit Partners(const Domain::SPS::PointList& points) : points_(points) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            const point_struct& candidate = points[i];
            if (!candidate.compareMark) continue;
            const int at = static_cast<int>(i);
            if (firstMarked_ < 0) firstMarked_ = at;
            byNumber_.Add(candidate.pointNumber, at);
            // An untimed point is reachable only by its number, also in a compare by time, so it
            // goes into a second number lookup and skips the time lists.
            if (!candidate.hasTime) {
                if (firstUntimed_ < 0) firstUntimed_ = at;
                untimedByNumber_.Add(candidate.pointNumber, at);
                continue;
            }
            if (firstTimed_ < 0) firstTimed_ = at;
            const double time = candidate.timeOfYear();
            if (std::isfinite(time))
                times_.emplace_back(time, at);
            else
                oddTimes_.push_back(at);
        }
        // Points of one time compare alike: the first of them stands for all.
        std::sort(times_.begin(), times_.end());
        // The sort orders by time and then by position, so the entry kept of equal times is the
        // one that comes first on the line.
        times_.erase(std::unique(times_.begin(), times_.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     times_.end());
    }

    int Of(const point_struct& point, bool byTime) const {
        const auto sameNumber = [&point](const point_struct& candidate) {
            return Domain::SPS::ComparePoints(point, candidate, ByPointNumber, false) == 0;
        };
        // Matching by number looks at all marked points, whether they have a time or not.
        if (!byTime || !point.hasTime) return byNumber_.Of(point.pointNumber, points_, sameNumber);
        // A timed point may meet a timed candidate by time or an untimed one by number, and the
        // earlier on the line wins: a timed match at 12 and an untimed one at 5 give 5.
        return Earlier(TimedPartner(point), untimedByNumber_.Of(point.pointNumber, points_, sameNumber));
    }

    // Whether the look for the point's partner, the found one or -1, passes a point without a time
    // (or the point has none itself).
    bool MeetsUntimed(const point_struct& point, int found) const {
        if (!point.hasTime) return firstMarked_ >= 0;
        // Without a partner the whole line was passed, so one untimed point anywhere is enough.
        // Otherwise it must stand at or before the partner: first untimed at 5 counts for a
        // partner at 12, but not for one at 3.
        return firstUntimed_ >= 0 && (found < 0 || firstUntimed_ <= found);
    }

private:
    // The first timed point whose time rounds to the point's to the microsecond. Times further
    // apart than the window never do; the ones within it are asked the point compare itself.
    int TimedPartner(const point_struct& point) const {
        const auto sameTime = [&point](const point_struct& candidate) {
            return Domain::SPS::ComparePoints(point, candidate, ByTime, false) == 0;
        };
        const double time = point.timeOfYear();
        if (std::isnan(time)) return firstTimed_;
        int found = -1;
        if (std::isfinite(time)) {
            // Ten times the microsecond to which the compare rounds, so that the window only
            // narrows the search and never decides a match.
            constexpr double Window = 1e-5;
            // The -1 sorts before every real position, so an entry lying exactly at the lower edge
            // of the window is still included.
            auto at = std::lower_bound(times_.begin(), times_.end(), std::make_pair(time - Window, -1));
            // The entries run by time, not by position, so the search cannot stop at the first
            // hit. Hits at positions 9 and then 4 must give 4.
            for (; at != times_.end() && at->first <= time + Window; ++at)
                if (sameTime(points_[static_cast<std::size_t>(at->second)])) found = Earlier(found, at->second);
        }
        for (int at : oddTimes_)
            if (sameTime(points_[static_cast<std::size_t>(at)])) return Earlier(found, at);
        return found;
    }

    // The positions in the lookups below index this list.
    const Domain::SPS::PointList& points_;
    FirstOfNumber byNumber_;
    FirstOfNumber untimedByNumber_;
    std::vector<std::pair<double, int>> times_;  // of the timed points, by time
    std::vector<int> oddTimes_;
    int firstMarked_ = -1;
    int firstUntimed_ = -1;
    int firstTimed_ = -1;
};

}  // namespace

bool PointHasCode(std::string_view code, std::string_view filter) {
    if (IsBlank(filter)) return true;
    const std::string wanted = Utils::Trim(code);
    std::size_t start = 0;
    while (start <= filter.size()) {
        std::size_t end = filter.find_first_of(", ", start);
        if (end == std::string_view::npos) end = filter.size();
        const std::string_view entry = filter.substr(start, end - start);
        // "A1, B2" splits into "A1", an empty entry and "B2". Skipping empty entries keeps a blank
        // code from passing a filter that merely has two separators in a row.
        if (!entry.empty() && entry == wanted) return true;
        start = end + 1;
    }
    return false;
}

bool PointHasIndex(std::int32_t index, std::string_view filter) {
    if (IsBlank(filter)) return true;
    std::size_t start = 0;
    while (start <= filter.size()) {
        std::size_t end = filter.find(',', start);
        if (end == std::string_view::npos) end = filter.size();
        std::int32_t value = 0;
        // Blanks around a number are trimmed, and an entry that does not parse is passed over: "1,
        // x, 3" admits 1 and 3.
        if (Utils::TryParseInt(Utils::Trim(filter.substr(start, end - start)), value) && value == index) return true;
        start = end + 1;
    }
    return false;
}

// The results are held by reference and filled in place, so they must outlive this object. The
// host may be null.
CompareProcess::CompareProcess(std::string codeFilterText, std::string indexFilterText, CompareResults& results,
                               double offset, bool nearest, ICompareHost* host)
    : codeFilter(std::move(codeFilterText)),
      indexFilter(std::move(indexFilterText)),
      crosslineOffset(offset),
      matchNearest(nearest),
      results_(results),
      host_(host) {}

// A series beyond the end of the flags counts as not selected, so a short flag list is allowed. A
// negative number becomes a huge index and is refused as well.
bool CompareProcess::SeriesSelected(int series) const {
    return static_cast<std::size_t>(series) < results_.seriesFlags.size() &&
           results_.seriesFlags[static_cast<std::size_t>(series)];
}

// Returns false, before any pair is compared, when no series is selected or no lines pair up. Each
// project line is paired with every comparison line of its number, subject to the two exclusions
// below: two project lines and three comparison lines numbered 10 can give six pairs.
bool CompareProcess::Run(const std::vector<const TLineData*>& projectLines,
                         const std::vector<const TLineData*>& compareLines) {
    // Flags set by the caller take precedence. Those taken from the project are stored in the
    // results, where SeriesSelected reads them.
    if (results_.seriesFlags.empty()) {
        for (bool flag : App::ProjectState().ProjParms.Map_Compare_Series) results_.seriesFlags.push_back(flag);
    }
    std::int32_t selected = 0;
    for (int i = 0; i < CompareSeriesCount; ++i)
        if (SeriesSelected(i)) ++selected;
    results_.selectedSeriesCount = selected;
    if (selected == 0) {
        if (host_) {
            host_->ShowInformation(std::string("There are no series configured to compare.\n\n") +
                                   "Go to Setup Compare page, select the series to compare, " +
                                   "check the <Plot> checkbox then click <Apply>.");
            host_->ShowCompareSeriesSetup();
        }
        return false;
    }

    // The comparison lines of each line number, in their order; a pair of files taken one way is
    // not taken the other way.
    std::unordered_map<double, std::vector<const TLineData*>> compareOfNumber;
    // A line number that is not a number would never be found again as a key, so such lines are
    // left out here, and a project line with one finds nothing below.
    for (const TLineData* compare : compareLines)
        if (compare && !std::isnan(compare->lineNumber)) compareOfNumber[compare->lineNumber + 0.0].push_back(compare);
    std::vector<std::pair<const TLineData*, const TLineData*>> pairs;
    std::set<std::pair<std::string_view, std::string_view>> pairedFiles;
    for (const TLineData* project : projectLines) {
        if (!project) continue;
        const auto sameNumber = compareOfNumber.find(project->lineNumber + 0.0);
        if (sameNumber == compareOfNumber.end()) continue;
        for (const TLineData* compare : sameNumber->second) {
            // The same line may be in both lists; it is not compared with itself.
            if (project->filePath == compare->filePath && project->name == compare->name) continue;
            if (pairedFiles.count({compare->filePath, project->filePath}) != 0) continue;
            pairs.emplace_back(project, compare);
            pairedFiles.emplace(project->filePath, compare->filePath);
        }
    }
    if (pairs.empty()) {
        if (host_) {
            host_->ShowError(std::string("No matching lines found. Possible causes:\n\n") +
                             "Check column settings for line numbers\n" +
                             "If comparing auxiliary lines then line numbers for the same data type may be in "
                             "different columns\n" +
                             "in which case select the lines from file after setting the comparison file columns\n");
        }
        return false;
    }

    if (host_) host_->SetBusy(true);
    const std::size_t count = pairs.size();
    // The calls below write into these lists by pair index, so every list must have its full size
    // before the first pair is compared.
    results_.matchCounts.assign(count, 0);
    results_.matchPointNumbers.assign(count, {});
    results_.matchSeriesValues.assign(count, {});
    results_.matchStatuses.assign(count, {});
    results_.matchProjectIndexes.assign(count, {});
    results_.matchCompareIndexes.assign(count, {});
    results_.matchProjectCodes.assign(count, {});
    // Names and pair line numbers are appended, while the lists above are replaced. A record used
    // before would keep its old names, and the count taken from them would be too high.
    for (int i = 0; i < CompareSeriesCount; ++i)
        if (SeriesSelected(i)) results_.selectedSeriesNames.emplace_back(SeriesNames[static_cast<std::size_t>(i)]);
    results_.selectedSeriesCount = static_cast<std::int32_t>(results_.selectedSeriesNames.size());
    for (std::size_t k = 0; k < count; ++k) {
        results_.pairLineNumbers.push_back(pairs[k].first->lineNumber);
        CompareLinePair(k, *pairs[k].first, *pairs[k].second);
    }
    if (host_) host_->SetBusy(false);
    return true;
}

// The rules of Run still hold: two lines with different line numbers give no pair, and the result
// is false.
bool CompareProcess::RunPair(const TLineData& projectLine, const TLineData& compareLine) {
    return Run({&projectLine}, {&compareLine});
}

// Needs the per-pair lists sized and the selected series counted, as Run does beforehand. Returns
// true even when no point matched; the match count and the messages tell that.
bool CompareProcess::CompareLinePair(std::size_t pairIndex, const TLineData& projectLine,
                                     const TLineData& compareLine) {
    const Domain::SPS::PointList& projectPoints = projectLine.points;
    const Domain::SPS::PointList& comparePoints = compareLine.points;
    // A line without points has no first point to choose the mode or the bearing from: its
    // points simply find no partner.
    int mode = ByPointNumber;
    double lineBearing = 0.0;
    if (!projectPoints.empty() && !comparePoints.empty()) {
        // The first point of each line decides for the whole pair. An 'S' point on day 120 against
        // a comparison line starting on day 0 is matched by number.
        const bool byNumber = projectPoints.front().recordType == 'R' || projectPoints.front().dayOfYear == 0 ||
                              comparePoints.front().dayOfYear == 0;
        mode = byNumber ? ByPointNumber : ByTime;
        lineBearing = Utils::Bearing(comparePoints.back().easting - comparePoints.front().easting,
                                     comparePoints.back().northing - comparePoints.front().northing);
    }
    results_.matchSeriesValues[pairIndex].assign(static_cast<std::size_t>(results_.selectedSeriesCount), {});
    // Lives across the points of this pair and is updated by AddPointDifferences, so each bearing
    // follows on from that of the previous match.
    double previousBearing = NO_VALUE;
    results_.matchCounts[pairIndex] = 0;
    bool codePassed = false;
    bool timeWarned = false;
    bool missingReported = false;
    const std::string projectName = TrimmedRight(projectLine.name);
    const std::string codeLabel = codeFilter.empty() ? "(all codes)" : "(" + codeFilter + ")";

    std::optional<Domain::SPS::NearestPoints> nearestPoints;
    std::optional<Partners> partners;
    // The lookup is built once, before the points are walked. An unmarked comparison line gets no
    // index, and each admitted project point then counts as missing.
    if (matchNearest)
        nearestPoints.emplace(compareLine);
    else if (compareLine.lineMark)
        partners.emplace(comparePoints);
    for (const point_struct& point : projectPoints) {
        if (!projectLine.lineMark || !point.compareMark) continue;
        if (!PointHasCode(point.pointCode.view(), codeFilter)) continue;
        // Set before the index filter, so that a line whose points fail only by index is not
        // reported as lacking the code.
        codePassed = true;
        if (!PointHasIndex(point.pointIndex, indexFilter)) continue;

        const point_struct* partner = nullptr;
        if (matchNearest) {
            const int nearest = nearestPoints->Of(point);
            if (nearest >= 0 && static_cast<std::size_t>(nearest) < comparePoints.size())
                partner = &comparePoints[static_cast<std::size_t>(nearest)];
        } else if (compareLine.lineMark) {
            const int found = partners->Of(point, mode == ByTime);
            // Points are taken in the line's order: the message goes with the first point that
            // meets a point without a time on its way to its partner.
            if (!timeWarned && partners->MeetsUntimed(point, found)) {
                // Names the line the untimed point belongs to: the project line if its own point
                // has no time, else the comparison line.
                const std::string& name = !point.hasTime ? projectLine.name : compareLine.name;
                results_.compareMessages.push_back("Line " + name +
                                                   " has points without valid date/time - compare using "
                                                   "point number");
                timeWarned = true;
            }
            if (found >= 0) partner = &comparePoints[static_cast<std::size_t>(found)];
        }
        if (partner) {
            // Status, differences and count grow together only for a point with a partner, so
            // entry n of each of this pair's lists describes the same match.
            results_.matchStatuses[pairIndex].push_back(PlottedStatus);
            AddPointDifferences(pairIndex, lineBearing, previousBearing, point, *partner);
            ++results_.matchCounts[pairIndex];
        } else if (!missingReported) {
            results_.compareMessages.push_back("Line " + projectName + " " + codeLabel +
                                               " has missing points in comparison dataset");
            missingReported = true;
        }
    }
    // If no point passed the code filter, the match count is 0 too, and the message below follows
    // this one.
    if (!codePassed)
        results_.compareMessages.push_back("Error processing line " + projectName + ": line does not contain code " +
                                           codeFilter);
    if (results_.matchCounts[pairIndex] == 0)
        results_.compareMessages.push_back("Error processing line " + projectName + " " + codeLabel +
                                           ": line has no valid points to compare");
    return true;
}

// Positions are project minus comparison, split along and across the comparison line's bearing.
// Appends one entry to each per-match list except the status, which the caller adds.
void CompareProcess::AddPointDifferences(std::size_t pairIndex, double lineBearing, double& previousBearing,
                                         const point_struct& projectPoint, const point_struct& partner) {
    double radial = 0.0, crossline = 0.0, inline_ = 0.0, bearing = 0.0;
    if (SeriesSelected(0) || SeriesSelected(1) || SeriesSelected(2) || SeriesSelected(3)) {
        const double dE = projectPoint.easting - partner.easting;
        const double dN = projectPoint.northing - partner.northing;
        bearing = Utils::Bearing(dE, dN);
        // Whole turns leave the sine and cosine below unchanged, so the unwrapping shows only in
        // the bearing series.
        Utils::UnwrapAngleToPrevious(bearing, previousBearing, 2.0 * PI);
        previousBearing = bearing;
        // The angle is measured from the comparison line's direction: radial 5 at 30 degrees gives
        // crossline 2.5 and inline 4.33.
        const double angle = bearing - lineBearing;
        radial = std::hypot(dE, dN);
        crossline = radial * std::sin(angle);
        inline_ = radial * std::cos(angle);
        // An offset of 0.1 or less in size is ignored. A larger one shifts the crossline, and the
        // radial must follow: crossline 3, inline 4 and offset 5 give crossline 8 and radial 8.94.
        // The bearing stays that of the unshifted points.
        if (std::fabs(crosslineOffset) > 0.1) {
            crossline += crosslineOffset;
            radial = std::hypot(crossline, inline_);
        }
    }
    results_.matchPointNumbers[pairIndex].push_back(projectPoint.pointNumber);
    // Counts selected series only, since the value lists have no gaps: with series 0 and 4
    // selected, series 4 goes into list 1.
    std::size_t s = 0;
    for (int series = 0; series < CompareSeriesCount; ++series) {
        if (!SeriesSelected(series)) continue;
        double value = 0.0;
        switch (series) {
            case 0: value = radial; break;
            case 1: value = crossline; break;
            case 2: value = inline_; break;
            case 3: value = bearing * RadiansToDegrees; break;
            default: {
                // Comparison minus project, unlike the positions.
                const std::size_t a = static_cast<std::size_t>(series - 4);
                value = Attribute(partner, a) - Attribute(projectPoint, a);
            }
        }
        if (s < results_.matchSeriesValues[pairIndex].size()) results_.matchSeriesValues[pairIndex][s].push_back(value);
        ++s;
    }
    results_.matchProjectIndexes[pairIndex].push_back(projectPoint.pointIndex);
    results_.matchCompareIndexes[pairIndex].push_back(partner.pointIndex);
    results_.matchProjectCodes[pairIndex].push_back(projectPoint.pointCode.str());
}

}  // namespace QC
