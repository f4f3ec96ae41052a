/*
 * Computes the values of one QC item for the line held by the QC process and passes them to its
 * tests. Each item method selects points, appends one value per series and one entry to
 * result.point_indexes for each point it keeps, and ends with RunTests; an early failure returns
 * false before that. Values and point indexes must stay in step, so a quantity that can't be
 * determined is stored as NO_VALUE instead of being left out. The indexes are positions in the
 * line's points, except in CompareItem, where they are positions in process_.QCPoints.
 */
#include "qc/QCItems.h"

#include "app/MathUtils.h"
#include "app/StringUtils.h"
#include "domain/QCVocabulary.h"
#include "domain/SPSLineData.h"
#include "domain/SPSUtils.h"
#include "qc/CompareProcess.h"
#include "qc/QCParms.h"
#include "qc/QCProcess.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

namespace QC {

namespace {

// One shot as seen from both sources: index 0 is the item's first code, index 1 the second. At
// first only the shot's own side is filled; NO_VALUE in easting marks the other side as unknown
// until SourceSeparationItem interpolates it.
struct source_pair_struct {
    double point_number = 0.0;
    double time = 0.0;
    double easting[2] = {NO_VALUE, NO_VALUE};
    double northing[2] = {NO_VALUE, NO_VALUE};
};

// A shot time (seconds since the start of its year) taken past the year end when it lies more than a
// day before the earlier shot's, so that a line across the year end stays in time order.
double UnwrapYearTime(double t, double earlier) {
    Domain::ShiftTimeAcrossYearEnd(earlier, t);
    return t;
}

// The nearest entry before (step -1) or after (step 1) from, whose side s is known; -1 when none.
std::int64_t NearestOfSide(const std::vector<source_pair_struct>& entries, std::int64_t from, int step, int s) {
    // The index is signed so that stepping back past entry 0 gives -1 and ends the loop.
    for (std::int64_t k = from + step; k >= 0 && k < static_cast<std::int64_t>(entries.size()); k += step)
        if (entries[static_cast<std::size_t>(k)].easting[s] != NO_VALUE) return k;
    return -1;
}

// The line's points in station order, run the way the line was shot (the direction in which more
// consecutive shots step forward in time), and each point's place in that order.
struct StationOrder {
    // Positions in line.points, by place in station order. rank is the inverse: point numbers 103,
    // 101, 102 give order {1, 2, 0} and rank {2, 0, 1}.
    std::vector<std::size_t> order;
    std::vector<std::size_t> rank;
};

// Sorts by ascending point number, counts how many neighbouring pairs step forward or backward in
// time, and turns the order round only when backward steps prevail. A tie, or a line without time
// steps, stays ascending.
StationOrder StationOrderOf(const Domain::SPS::TLineData& line) {
    const Domain::SPS::PointList& points = line.points;
    StationOrder result;
    result.order.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) result.order[i] = i;
    std::stable_sort(result.order.begin(), result.order.end(),
                     [&points](std::size_t a, std::size_t b) { return points[a].pointNumber < points[b].pointNumber; });
    std::size_t forward = 0;
    std::size_t backward = 0;
    for (std::size_t k = 1; k < result.order.size(); ++k) {
        const double step = line.TimeInterval(result.order[k], result.order[k - 1]);
        if (step > 0.0) ++forward;
        if (step < 0.0) ++backward;
    }
    // Sorted again instead of reversed, because a reversal would also swap points of equal number,
    // which are to keep their line order.
    if (backward > forward)
        std::stable_sort(result.order.begin(), result.order.end(), [&points](std::size_t a, std::size_t b) {
            return points[a].pointNumber > points[b].pointNumber;
        });
    result.rank.resize(points.size());
    for (std::size_t k = 0; k < result.order.size(); ++k) result.rank[result.order[k]] = k;
    return result;
}

// The time interval of point i from the point before it in station order, with the code and
// index filters, the same-code rule and the gap rule that the other step quantities follow in
// line order. A shot timed before the shot preceding it gives a negative interval.
double StationOrderTimeInterval(const Domain::SPS::TLineData& line, const StationOrder& stations, std::size_t i,
                                double tolerance, const std::string& codes, const std::vector<std::int32_t>& indexes,
                                bool sameCode) {
    using Domain::SPS::TLineData;
    const Domain::SPS::PointList& points = line.points;
    const std::size_t k = stations.rank[i];
    // The first station has no predecessor to measure from.
    if (k == 0) return NO_VALUE;
    const std::size_t before = stations.order[k - 1];
    // The gap is judged against the direct neighbour, even when the interval is then taken from an
    // earlier shot of the same code. With tolerance 1, a step from 101 to 103 gives NO_VALUE; a
    // negative tolerance turns the rule off.
    if (tolerance >= 0.0 && std::fabs(points[i].pointNumber - points[before].pointNumber) > tolerance) return NO_VALUE;
    const auto passes = [&](const Domain::SPS::point_struct& p) {
        return TLineData::PassesCodeFilter(p.pointCode.view(), codes) && TLineData::PassesIndexFilter(p.pointIndex, indexes);
    };
    if (!passes(points[i])) return NO_VALUE;
    std::size_t previous = before;
    if (sameCode) {
        std::size_t j = k;
        // Walks back to the nearest earlier station with the same code character; the body is
        // empty because the condition does the work. For codes A, B, A the third point skips B and
        // stops at place 0. If none matches, the last decrement wraps j round to the value tested
        // next.
        while (j-- > 0 && Domain::SPS::TLineData::CodeCharacter(points[stations.order[j]]) != Domain::SPS::TLineData::CodeCharacter(points[i])) {}
        if (j == static_cast<std::size_t>(-1)) return NO_VALUE;
        previous = stations.order[j];
    }
    // The earlier shot must pass the filters too. Without the same-code rule, a neighbour of a
    // filtered-out code gives NO_VALUE; the search does not go further back.
    if (!passes(points[previous])) return NO_VALUE;
    return line.TimeInterval(i, previous);
}

}  // namespace

bool QCItems::AttributeItem(const Domain::QCParmList& item, const SeriesTests& tests, qc_results_struct& result) {
    Domain::SPS::TLineData& line = *process_.Line;
    const std::string& codes = Parm(item, 3);
    // Codes are kept separate for any text other than "0", an empty one included.
    const bool separate = Parm(item, 10) != "0";
    result.separate_codes = separate;
    const std::vector<std::int32_t> indexes = Utils::SplitToInts(Parm(item, 9), ',');
    // The reference code values are fetched before the point loop, only when a series of type 7 or
    // 8 asks for them and they are not loaded yet.
    if (!process_.CodeValuesLoaded) {
        for (const qc_series_struct& series : result.series) {
            if (series.type == 7 || series.type == 8) {
                process_.LoadReferenceCodeValues();
                break;
            }
        }
    }
    // The largest step between neighbouring points that is not a gap. It stays at -1, which turns
    // the gap rule off, for file category 2 and for record types other than 'S' and 'R' outside
    // category 3.
    double tolerance = -1.0;
    if (line.fileCategory == 3)
        tolerance = process_.Project.RlineInc;
    else if (line.fileCategory != 2 && line.recordType == 'S')
        tolerance = process_.Project.SpInc;
    else if (line.fileCategory != 2 && line.recordType == 'R')
        tolerance = process_.Project.RxInc;
    const bool timeIntervals = std::any_of(result.series.begin(), result.series.end(),
                                           [](const qc_series_struct& series) { return series.type == TimeIntervalSeries; });
    // Sorting is spared when no series needs it. The empty order has no ranks, so
    // StationOrderTimeInterval may be called only for a TimeIntervalSeries.
    const StationOrder stations = timeIntervals ? StationOrderOf(line) : StationOrder{};
    // A filter with exactly one code makes intervals run between shots of the same code, just as
    // separate codes do.
    const bool sameCode = separate || Domain::SPS::TLineData::CodeFilterCount(codes) == 1;
    for (std::size_t i = 0; i < line.points.size(); ++i) {
        const Domain::SPS::point_struct& p = line.points[i];
        if (!p.compareMark || !PointHasCode(p.pointCode.view(), codes) || !PointHasIndex(p.pointIndex, Parm(item, 9)))
            continue;
        // Measured from the previous point in line order, even if the filters above left that
        // point out.
        const bool gap = tolerance >= 0.0 && i > 0 &&
                         std::fabs(p.pointNumber - line.points[i - 1].pointNumber) > tolerance;
        for (qc_series_struct& series : result.series) {
            // Types 6 to 10 depend on a neighbouring point, so a gap blanks them; other types keep
            // their value. TimeIntervalSeries is handled first because it applies the gap rule in
            // station order itself.
            const bool derived = series.type >= 6 && series.type <= 10;
            // Shots are timed in the order they were shot, whatever order the line is held in.
            if (series.type == TimeIntervalSeries)
                series.values.push_back(StationOrderTimeInterval(line, stations, i, tolerance, codes, indexes, sameCode));
            else
                series.values.push_back(derived && gap ? NO_VALUE
                                                       : line.GetAttributeValue(i, series.type, codes, indexes, separate));
        }
        result.point_indexes.push_back(static_cast<std::int32_t>(i));
    }
    process_.RunTests(result, tests, ParmInt(item, 8));
    return true;
}

// Measures how far the two sources lie apart at each shot. Only one source has a position at a
// given shot, so the other's is interpolated by time along its own track, and the offset is then
// split into parts across and along that track. Entries and point_indexes are filled in the first
// loop, series values in the second, in the same order.
bool QCItems::SourceSeparationItem(const Domain::QCParmList& item, const SeriesTests& tests,
                                   qc_results_struct& result) {
    const std::string& firstCode = Parm(item, 3);
    const std::string& secondCode = Parm(item, 4);
    bool firstSeen = false;
    bool secondSeen = false;
    std::vector<source_pair_struct> entries;
    for (std::size_t i = 0; process_.Line && i < process_.Line->points.size(); ++i) {
        const Domain::SPS::point_struct& p = process_.Line->points[i];
        if (!p.compareMark) continue;
        const bool m1 = PointHasCode(p.pointCode.view(), firstCode);
        const bool m2 = PointHasCode(p.pointCode.view(), secondCode);
        if (!m1 && !m2) continue;
        firstSeen = firstSeen || m1;
        secondSeen = secondSeen || m2;
        // A point that matches both codes is placed on the first side, although it marks both
        // codes as seen. If no other point fills the second side, the search below finds nothing
        // and the values become NO_VALUE.
        const int side = m1 ? 0 : 1;
        source_pair_struct entry;
        entry.point_number = p.pointNumber;
        entry.time = p.timeOfYear();
        entry.easting[side] = p.easting;
        entry.northing[side] = p.northing;
        entries.push_back(entry);
        result.point_indexes.push_back(static_cast<std::int32_t>(i));
    }
    // With one source absent the line is flagged and the collected indexes are dropped, because no
    // values are stored for them. RunTests still runs, on empty series.
    if (!firstSeen || !secondSeen) {
        if (process_.Line) process_.Line->qcStatus = 1;
        result.point_indexes.clear();
    } else {
        for (std::int64_t k = 0; k < static_cast<std::int64_t>(entries.size()); ++k) {
            source_pair_struct& entry = entries[static_cast<std::size_t>(k)];
            // The side to be filled in: 1 for a shot of the first source, 0 for one of the second.
            const int s = entry.easting[0] != NO_VALUE ? 1 : 0;
            // Looks for two positions of the other source, ideally one on each side of this shot.
            // At the start of the line both come from after it, at the end both from before it.
            // With A shot at 0 and 20 and B at 10 and 30, A at 20 lies midway between the B shots,
            // while A at 0 uses the same two from outside their span.
            std::int64_t prev = NearestOfSide(entries, k, -1, s);
            if (prev < 0) prev = NearestOfSide(entries, k, 1, s);
            std::int64_t next = prev < 0 ? -1 : NearestOfSide(entries, prev, 1, s);
            if (prev >= 0 && next < 0) next = NearestOfSide(entries, prev, -1, s);
            if (prev < 0 || next < 0) {
                // Fewer than two shots of the other source: no track to measure against.
                for (qc_series_struct& series : result.series) series.values.push_back(NO_VALUE);
                continue;
            }
            // A side filled in for an earlier shot counts as known, so p or n may be an
            // interpolated position; it lies on the same straight piece of track.
            const source_pair_struct& p = entries[static_cast<std::size_t>(prev)];
            const source_pair_struct& n = entries[static_cast<std::size_t>(next)];
            const double tp = p.time;
            // Both times are unwrapped against tp, so that the three share one time scale across a
            // year end.
            const double tn = UnwrapYearTime(n.time, tp);
            const double t = UnwrapYearTime(entry.time, tp);
            entry.easting[s] = Utils::Interpolate(p.easting[s], n.easting[s], tp, tn, t);
            entry.northing[s] = Utils::Interpolate(p.northing[s], n.northing[s], tp, tn, t);
            // The track's bearing turned by a quarter circle. Whether p comes before or after n
            // does not matter, since the signs are dropped below.
            const double normal =
                Utils::Bearing(p.easting[s] - n.easting[s], p.northing[s] - n.northing[s]) + PI / 2.0;
            const double dE = entry.easting[1] - entry.easting[0];
            const double dN = entry.northing[1] - entry.northing[0];
            const double angle = Utils::Bearing(dE, dN) - normal;
            const double distance = std::hypot(dE, dN);
            for (qc_series_struct& series : result.series) {
                // Type 0 is the full distance, type 1 the part across the track and the others the
                // part along it. On a track due north, an offset of 30 east and 40 north gives 50,
                // 30 and 40.
                if (series.type == 0)
                    series.values.push_back(distance);
                else if (series.type == 1)
                    series.values.push_back(std::fabs(std::cos(angle)) * distance);
                else
                    series.values.push_back(std::fabs(std::sin(angle)) * distance);
            }
        }
    }
    process_.RunTests(result, tests, ParmInt(item, 8));
    return true;
}

// Compares the line with its matched partner through CompareProcess and carries the values over to
// the QC points. Messages of the comparison are passed on whether it succeeded or not, and values
// it delivered are tested even if it reports failure, which then shows in the return value.
bool QCItems::CompareItem(const Domain::SPS::TLineData& matched, const Domain::QCParmList& item,
                          const SeriesTests& tests, qc_results_struct& result) {
    if (!process_.Line) return false;
    Domain::SPS::TLineData& line = *process_.Line;
    std::vector<bool> flags(CompareSeriesCount, false);
    const std::string& seriesText = Parm(item, 2);
    for (std::size_t j = 0; j < seriesText.size() && j < static_cast<std::size_t>(CompareSeriesCount); ++j) {
        const int code = Domain::SPS::FindPointIndexOfChar(seriesText[j]);
        // A character that is no code ends the reading, whereas a code beyond the known series is
        // only passed over.
        if (code < 0) break;
        if (code < CompareSeriesCount) flags[static_cast<std::size_t>(code)] = true;
    }
    double offset = 0.0;
    std::int32_t nearest = 0;
    // An empty offset or nearest-point text keeps its default of 0; only text that doesn't parse
    // is an error.
    if ((!Parm(item, 11).empty() && !Utils::TryParseDouble(Parm(item, 11), offset)) ||
        (!Parm(item, 12).empty() && !Utils::TryParseInt(Parm(item, 12), nearest))) {
        process_.Errors.push_back("Error processing line " + line.name + ": Comparison - X offset \"" +
                                  Parm(item, 11) + "\" or nearest point \"" + Parm(item, 12) + "\" is not a number");
        return false;
    }

    // The matched line is compared as a whole without marking the line itself.
    Domain::SPS::TLineData compareLine = matched;
    compareLine.SetPointFlags(true);
    CompareResults compared;
    compared.seriesFlags = flags;
    CompareProcess process(Parm(item, 3), Parm(item, 9), compared, offset, nearest != 0, process_.CompareHost);
    const bool ok = process.RunPair(line, compareLine);
    process_.Errors.insert(process_.Errors.end(), compared.compareMessages.begin(), compared.compareMessages.end());
    result.compare.compare_file = matched.filePath;
    result.compare.compare_line = matched.name;
    // Entry 0 of the match lists is read below, so an empty list must stop here; the tests are not
    // run then.
    if (compared.matchCounts.empty()) return false;

    const std::vector<sps_qc_point_struct>& points = process_.QCPoints;
    std::map<std::pair<double, std::int32_t>, std::int32_t> qcPointOf;
    // emplace keeps the first of several QC points with the same number and index. The lookup
    // below needs both to be exactly equal.
    for (std::size_t q = 0; q < points.size(); ++q)
        qcPointOf.emplace(std::make_pair(points[q].point_num, points[q].point_index), static_cast<std::int32_t>(q));
    const std::size_t count = static_cast<std::size_t>(compared.matchCounts[0]);
    // Guards the inner loop against fewer value lists than series were selected; the loop is also
    // limited by the series the result holds.
    const std::size_t delivered =
        std::min(static_cast<std::size_t>(compared.selectedSeriesCount), compared.matchSeriesValues[0].size());
    for (std::size_t k = 0; k < count; ++k) {
        const auto found =
            qcPointOf.find({compared.matchPointNumbers[0][k], compared.matchProjectIndexes[0][k]});
        // A value without its point would shift every later value onto the wrong point.
        if (found == qcPointOf.end()) continue;
        for (std::size_t s = 0; s < delivered && s < result.series.size(); ++s)
            result.series[s].values.push_back(compared.matchSeriesValues[0][s][k]);
        result.compare.compare_point_indexes.push_back(compared.matchCompareIndexes[0][k]);
        result.point_indexes.push_back(found->second);
    }
    process_.RunTests(result, tests, ParmInt(item, 8));
    return ok;
}

// Gives killed stations the value 1 and live ones 0, and keeps the number of killed ones in the
// series' num_missed.
bool QCItems::KilledStationsItem(const Domain::QCParmList& item, const SeriesTests& tests,
                                 qc_results_struct& result) {
    const std::string& codes = Parm(item, 3);
    if (!codes.empty()) result.code = codes;
    if (result.series.empty()) return false;
    qc_series_struct& series = result.series.front();
    series.num_missed = 0;
    for (std::size_t i = 0; process_.Line && i < process_.Line->points.size(); ++i) {
        const Domain::SPS::point_struct& p = process_.Line->points[i];
        if (!p.compareMark) continue;
        if (!Domain::PointCodeCharInList(p.pointCode.str(), codes)) continue;
        double value = 0.0;
        // A killed point needs only the code character test above. A live point must also match
        // the full code list, otherwise it is left out and gets neither a value nor an index.
        if (Domain::SPS::IsKilledPoint(process_.Project.KilledCodes, process_.Project.KilledIndexes, p)) {
            value = 1.0;
            ++series.num_missed;
        } else if (!PointHasCode(p.pointCode.view(), codes)) {
            continue;
        }
        series.values.push_back(value);
        result.point_indexes.push_back(static_cast<std::int32_t>(i));
    }
    // Passes 0 instead of the item's precision, because the values are only 0 and 1.
    process_.RunTests(result, tests, 0);
    return true;
}

// Gives each marked point the number of stations missing between it and its predecessor in station
// order. The item's own parameters play no part; the spacing comes from the project.
bool QCItems::MissedStationsItem(const Domain::QCParmList&, const SeriesTests& tests, qc_results_struct& result) {
    if (!process_.Line || result.series.empty()) return false;
    const Domain::SPS::TLineData& line = *process_.Line;
    double increment = 0.0;
    const char* missing = "the point increment of the project is 0";
    // The increment stays 0 in this branch, so a crossline of category 2 ends with the error
    // below.
    if (line.fileCategory == 2) {
        // A crossline's stations are the numbers of the lines it crosses; the project holds no
        // increment of source line numbers.
        missing = "the project has no source line increment";
    } else if (line.fileCategory == 3) {
        increment = process_.Project.RlineInc;
        missing = "the receiver line increment of the project is 0";
    } else if (line.recordType == 'S') {
        increment = process_.Project.SpInc;
    } else if (line.recordType == 'R') {
        increment = process_.Project.RxInc;
    } else {
        return false;
    }
    if (increment == 0.0) {
        process_.Errors.push_back("Error processing line " + line.name + ": Missed Stations - " + missing);
        return false;
    }
    // A station is missed when no point of the line has its number: each point is measured against
    // the point before it in station order, so a shot timed before its neighbour leaves no gap. The
    // order runs the way the line runs, so a line in station order keeps its gaps where they were.
    const Domain::SPS::PointList& points = line.points;
    std::vector<std::size_t> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The direction comes from the first and last point alone; if their numbers are equal, the
    // order is ascending.
    const bool descending = !points.empty() && points.front().pointNumber > points.back().pointNumber;
    std::stable_sort(order.begin(), order.end(), [&points, descending](std::size_t a, std::size_t b) {
        return descending ? points[a].pointNumber > points[b].pointNumber
                          : points[a].pointNumber < points[b].pointNumber;
    });
    // Indexed by position in the line, not by station order, so the last loop can read it in line
    // order. The first station keeps 0.
    std::vector<double> missed(points.size(), 0.0);
    for (std::size_t k = 1; k < order.size(); ++k) {
        // The sign of the increment is ignored. With increment 2, a step from 101 to 107 gives 6 /
        // 2 - 1 = 2 missed stations, 103 and 105, and a normal step to 103 gives 0.
        const double step = std::fabs(points[order[k]].pointNumber - points[order[k - 1]].pointNumber);
        // A repeated or closer point is not a station found again: it never offsets a gap.
        missed[order[k]] = std::max(0.0, step / std::fabs(increment) - 1.0);
    }
    qc_series_struct& series = result.series.front();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Unmarked points are left out only here. They took part in the gaps above, so a station
        // hidden by a filter isn't reported as missed.
        if (!points[i].compareMark) continue;
        series.values.push_back(missed[i]);
        result.point_indexes.push_back(static_cast<std::int32_t>(i));
    }
    process_.RunTests(result, tests, 0);
    return true;
}

}  // namespace QC
