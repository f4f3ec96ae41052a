#include "qc/CompareProcess.h"

#include "app/MathUtils.h"
#include "app/StringUtils.h"
#include "domain/SPSLineData.h"
#include "domain/SPSUtils.h"
#include "project/OpenProjectState.h"

#include <array>
#include <cmath>

namespace QC {

namespace {

using Domain::SPS::point_struct;
using Domain::SPS::TLineData;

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

double Attribute(const point_struct& point, std::size_t i) { return i < point.attributes.size() ? point.attributes[i] : 0.0; }

}  // namespace

bool PointHasCode(std::string_view code, std::string_view filter) {
    if (IsBlank(filter)) return true;
    const std::string wanted = Utils::Trim(code);
    std::size_t start = 0;
    while (start <= filter.size()) {
        std::size_t end = filter.find_first_of(", ", start);
        if (end == std::string_view::npos) end = filter.size();
        const std::string_view entry = filter.substr(start, end - start);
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
        if (Utils::TryParseInt(Utils::Trim(filter.substr(start, end - start)), value) && value == index) return true;
        start = end + 1;
    }
    return false;
}

CompareProcess::CompareProcess(std::string codeFilterText, std::string indexFilterText, CompareResults& results,
                               double offset, bool nearest, ICompareHost* host)
    : codeFilter(std::move(codeFilterText)),
      indexFilter(std::move(indexFilterText)),
      crosslineOffset(offset),
      matchNearest(nearest),
      results_(results),
      host_(host) {}

bool CompareProcess::SeriesSelected(int series) const {
    return static_cast<std::size_t>(series) < results_.seriesFlags.size() &&
           results_.seriesFlags[static_cast<std::size_t>(series)];
}

bool CompareProcess::Run(const std::vector<const TLineData*>& projectLines,
                         const std::vector<const TLineData*>& compareLines) {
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

    std::vector<std::pair<const TLineData*, const TLineData*>> pairs;
    for (const TLineData* project : projectLines) {
        if (!project) continue;
        for (const TLineData* compare : compareLines) {
            if (!compare) continue;
            if (project->filePath == compare->filePath && project->name == compare->name) continue;
            if (project->lineNumber != compare->lineNumber) continue;
            bool reversed = false;
            for (const auto& accepted : pairs) {
                if (accepted.second->filePath == project->filePath && accepted.first->filePath == compare->filePath) {
                    reversed = true;
                    break;
                }
            }
            if (!reversed) pairs.emplace_back(project, compare);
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
    results_.matchCounts.assign(count, 0);
    results_.matchPointNumbers.assign(count, {});
    results_.matchSeriesValues.assign(count, {});
    results_.matchStatuses.assign(count, {});
    results_.matchProjectIndexes.assign(count, {});
    results_.matchCompareIndexes.assign(count, {});
    results_.matchProjectCodes.assign(count, {});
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

bool CompareProcess::RunPair(const TLineData& projectLine, const TLineData& compareLine) {
    return Run({&projectLine}, {&compareLine});
}

bool CompareProcess::CompareLinePair(std::size_t pairIndex, const TLineData& projectLine,
                                     const TLineData& compareLine) {
    const Domain::SPS::PointList& projectPoints = projectLine.points;
    const Domain::SPS::PointList& comparePoints = compareLine.points;
    // A line without points has no first point to choose the mode or the bearing from: its
    // points simply find no partner.
    int mode = ByPointNumber;
    double lineBearing = 0.0;
    if (!projectPoints.empty() && !comparePoints.empty()) {
        const bool byNumber = projectPoints.front().recordType == 'R' || projectPoints.front().dayOfYear == 0 ||
                              comparePoints.front().dayOfYear == 0;
        mode = byNumber ? ByPointNumber : ByTime;
        lineBearing = Utils::Bearing(comparePoints.back().easting - comparePoints.front().easting,
                                     comparePoints.back().northing - comparePoints.front().northing);
    }
    results_.matchSeriesValues[pairIndex].assign(static_cast<std::size_t>(results_.selectedSeriesCount), {});
    double previousBearing = NO_VALUE;
    results_.matchCounts[pairIndex] = 0;
    bool codePassed = false;
    bool timeWarned = false;
    bool missingReported = false;
    const std::string projectName = TrimmedRight(projectLine.name);
    const std::string codeLabel = codeFilter.empty() ? "(all codes)" : "(" + codeFilter + ")";

    for (const point_struct& point : projectPoints) {
        if (!projectLine.lineMark || !point.compareMark) continue;
        if (!PointHasCode(point.pointCode.view(), codeFilter)) continue;
        codePassed = true;
        if (!PointHasIndex(point.pointIndex, indexFilter)) continue;

        const point_struct* partner = nullptr;
        if (matchNearest) {
            const int nearest = Domain::SPS::NearestPointIndex(point, compareLine);
            if (nearest >= 0 && static_cast<std::size_t>(nearest) < comparePoints.size())
                partner = &comparePoints[static_cast<std::size_t>(nearest)];
        } else if (compareLine.lineMark) {
            for (const point_struct& candidate : comparePoints) {
                if (!candidate.compareMark) continue;
                int candidateMode = mode;
                if (!point.hasTime || !candidate.hasTime) {
                    if (!timeWarned) {
                        const std::string& name = !point.hasTime ? projectLine.name : compareLine.name;
                        results_.compareMessages.push_back("Line " + name +
                                                           " has points without valid date/time - compare using "
                                                           "point number");
                        timeWarned = true;
                    }
                    candidateMode = ByPointNumber;
                }
                if (Domain::SPS::ComparePoints(point, candidate, candidateMode, false) == 0) {
                    partner = &candidate;
                    break;
                }
            }
        }
        if (partner) {
            results_.matchStatuses[pairIndex].push_back(PlottedStatus);
            AddPointDifferences(pairIndex, lineBearing, previousBearing, point, *partner);
            ++results_.matchCounts[pairIndex];
        } else if (!missingReported) {
            results_.compareMessages.push_back("Line " + projectName + " " + codeLabel +
                                               " has missing points in comparison dataset");
            missingReported = true;
        }
    }
    if (!codePassed)
        results_.compareMessages.push_back("Error processing line " + projectName + ": line does not contain code " +
                                           codeFilter);
    if (results_.matchCounts[pairIndex] == 0)
        results_.compareMessages.push_back("Error processing line " + projectName + " " + codeLabel +
                                           ": line has no valid points to compare");
    return true;
}

void CompareProcess::AddPointDifferences(std::size_t pairIndex, double lineBearing, double& previousBearing,
                                         const point_struct& projectPoint, const point_struct& partner) {
    double radial = 0.0, crossline = 0.0, inline_ = 0.0, bearing = 0.0;
    if (SeriesSelected(0) || SeriesSelected(1) || SeriesSelected(2) || SeriesSelected(3)) {
        const double dE = projectPoint.easting - partner.easting;
        const double dN = projectPoint.northing - partner.northing;
        bearing = Utils::Bearing(dE, dN);
        Utils::UnwrapAngleToPrevious(bearing, previousBearing, 2.0 * PI);
        previousBearing = bearing;
        const double angle = bearing - lineBearing;
        radial = std::hypot(dE, dN);
        crossline = radial * std::sin(angle);
        inline_ = radial * std::cos(angle);
        if (std::fabs(crosslineOffset) > 0.1) {
            crossline += crosslineOffset;
            radial = std::hypot(crossline, inline_);
        }
    }
    results_.matchPointNumbers[pairIndex].push_back(projectPoint.pointNumber);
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
