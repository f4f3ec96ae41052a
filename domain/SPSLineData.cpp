/*
 * Orders the points of a line and derives from them its time range, point range and bearings, and
 * from its name the line number, sequence and QC name. The point list is the shared state: the
 * sort sets its order, and the first and last point, the QC range and the code bearings are read
 * from that order, so they have to be taken again once it changes. The time range looks at every
 * point and does not depend on the order. The comparison functions give the orders for points and
 * lines.
 */
#include "domain/SPSLineData.h"

#include "app/MathUtils.h"
#include "app/StringUtils.h"
#include "domain/SPSFileData.h"
#include "domain/SPSRecordEdits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace Domain::SPS {

namespace {

// Rounds to milliseconds before cutting to seconds, so that a fraction stored a hair below a whole
// second does not show the second before. 0.5 gives 43200000 ms and so 12:00:00. A fraction that
// rounds up to a full day wraps to 00:00:00 with the day unchanged, and one outside 0 to 1 shows
// as 00:00:00.
std::string DayTimeText(std::int32_t day, double fraction) {
    long long ms = 0;
    if (fraction >= 0.0 && fraction < 1.0)
        ms = std::llround(fraction * SecondsPerDay * 1000.0) % 86400000LL;
    const long long seconds = ms / 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%d - %02lld:%02lld:%02lld", day, seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

// Characters of the name from record column startColumn (character startColumn - 1), trimmed.
std::string NameCut(const std::string& name, int startColumn, int length) {
    // The name begins in record column 2, so column 4 with length 3 cuts "001" from "L1001".
    // Columns 1 and 2 both start at the first character.
    const int start = std::max(startColumn - 1, 1);
    if (length <= 0 || static_cast<std::size_t>(start) > name.size())
        return {};
    return Utils::Trim(std::string_view(name).substr(static_cast<std::size_t>(start - 1),
                                                     static_cast<std::size_t>(length)));
}

}  // namespace

std::int32_t TLineData::RecordCount() const {
    // A line counts its points when it has some, and its relations otherwise.
    return static_cast<std::int32_t>(!points.empty() ? points.size() : relations.size());
}

void TLineData::SortPoints() { SortPointsAs(recordType); }

// Gives one sort key per point, in the order of the points, that keeps rising over the turn of the
// year. For days 364, 365, 1 and 2 the widest gap lies between 2 and 364, so days 1 and 2 get 366
// days added and follow day 365. Days below 1 take no part in the search and keep their plain
// time.
std::vector<double> UnwrappedTimeKeys(const PointList& points) {
    std::vector<double> keys(points.size());
    std::set<std::int32_t> days;
    for (const point_struct& p : points)
        if (p.dayOfYear >= 1)
            days.insert(p.dayOfYear);
    std::int32_t lastOfYear = 0;  // days up to this one belong to the following year
    // Only a span of 364 days or more counts as a turn of the year; a shorter one leaves
    // lastOfYear at 0, so no key is shifted.
    if (!days.empty() && *days.rbegin() - *days.begin() >= 364) {
        // The turn of the year lies in the widest gap between the days the line was shot on.
        std::int32_t widest = -1;
        for (auto it = days.begin(), next = std::next(it); next != days.end(); ++it, ++next)
            if (*next - *it > widest) {
                widest = *next - *it;
                lastOfYear = *it;
            }
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        keys[i] = points[i].timeOfYear();
        if (points[i].dayOfYear >= 1 && points[i].dayOfYear <= lastOfYear)
            keys[i] += 366.0 * SecondsPerDay;
    }
    return keys;
}

// Source points go by time, receiver points by ReceiverPointLess; for another type the order
// stays, yet the line is marked sorted and its first and last point are taken again.
void TLineData::SortPointsAs(char type) {
    NoteRecordEdit();
    if (type == 'S') {
        const std::vector<double> keys = UnwrappedTimeKeys(points);
        std::vector<std::size_t> order(points.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Sorts indices instead of points: afterwards order[i] is the present place of the point
        // that belongs at i.
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        // The order is applied in place, cycle by cycle: a line with one shot out of order moves a few
        // points instead of all of them into fresh memory.
        for (std::size_t start = 0; start < order.size(); ++start) {
            if (order[start] == start)
                continue;
            // Holding one point frees its place, and each move fills the free place and opens the
            // next. With order {2, 0, 1}, point 0 is held, point 2 goes to place 0, point 1 to
            // place 2, and the held one to place 1.
            point_struct held = std::move(points[start]);
            std::size_t at = start;
            for (std::size_t from = order[at]; from != start; from = order[at]) {
                points[at] = std::move(points[from]);
                // Marks the place as settled, so that the outer loop passes over it later.
                order[at] = at;
                at = from;
            }
            points[at] = std::move(held);
            order[at] = at;
        }
    } else if (type == 'R') {
        std::sort(points.begin(), points.end(), ReceiverPointLess);
    }
    if (!points.empty()) {
        firstPoint = points.front().pointNumber;
        lastPoint = points.back().pointNumber;
    }
    sorted = true;
}

void TLineData::UpdateTimeRange() {
    if (points.empty()) {
        // An empty line gets zeros instead of the extreme starting values that a range search
        // would leave.
        firstDay = lastDay = 0;
        firstTime = lastTime = 0.0;
        return;
    }
    firstDay = lastDay = points.front().dayOfYear;
    firstTime = lastTime = PointTimeOfDay(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        const std::int32_t day = points[i].dayOfYear;
        const double time = PointTimeOfDay(points[i]);
        if (day < firstDay) {
            firstDay = day;
            firstTime = time;
        } else if (day > lastDay) {
            lastDay = day;
            lastTime = time;
        }
        // Both tests run for each point, since on a line shot within one day a point can widen
        // either end.
        if (day == firstDay)
            firstTime = std::min(firstTime, time);
        if (day == lastDay)
            lastTime = std::max(lastTime, time);
    }
}

std::string TLineData::FirstTimeText() const { return DayTimeText(firstDay, firstTime); }

std::string TLineData::LastTimeText() const { return DayTimeText(lastDay, lastTime); }

void TLineData::SetLineNumber(int startColumn, int length, bool overrideColumns) {
    // Revision 2 names hold the number in record columns 2 to 11, so the given columns count only
    // for other revisions or when overridden.
    const std::string text = revision == 2 && !overrideColumns ? NameCut(name, 2, 10) : NameCut(name, startColumn, length);
    lineNumber = Utils::ToDouble(text, 0.0);
}

void TLineData::SetSequence(int startColumn, int length) { sequence = Utils::ToInt(NameCut(name, startColumn, length), 0); }

void TLineData::SetPointFlags(bool value) {
    lineMark = value;
    for (point_struct& p : points)
        p.compareMark = value;
}

std::int32_t TLineData::CurrentStatus() {
    // Repairs the stored field too, so a value outside 0 to 2 is gone after the first call.
    if (currentStatus < 0 || currentStatus > 2)
        currentStatus = 0;
    return currentStatus;
}

void TLineData::ResetQCRange() {
    // Takes the ends of the list as it stands, so the points have to be sorted first.
    qcFirstPoint = points.empty() ? NoValue : points.front().pointNumber;
    qcLastPoint = points.empty() ? NoValue : points.back().pointNumber;
}

// The bearing runs from the first waypoint header to the last, whatever lies between; without one
// it is NoValue.
void TLineData::ComputeWaypointBearing(const std::vector<std::string>& headerLines) {
    double firstE = NoValue, firstN = 0.0, lastE = 0.0, lastN = 0.0;
    for (const std::string& header : headerLines) {
        if (header.compare(0, 12, "H26 WAYPOINT") != 0)
            continue;
        const std::string_view text(header);
        // The size is tested first because substr throws when it starts beyond the end of a short
        // record.
        const double e = Utils::ToDouble(text.size() > 46 ? text.substr(46, 9) : std::string_view(), 0.0);
        const double n = Utils::ToDouble(text.size() > 55 ? text.substr(55, 10) : std::string_view(), 0.0);
        // NoValue in firstE means that no waypoint has been met yet.
        if (firstE == NoValue) {
            firstE = e;
            firstN = n;
        }
        lastE = e;
        lastN = n;
    }
    waypointBearing = firstE == NoValue ? NoValue : Utils::Bearing(lastE - firstE, lastN - firstN);
}

void TLineData::ComputeCodeBearings() {
    // The first and last point of each code character, by the character's byte.
    std::array<std::size_t, 256> first{}, last{};
    std::array<bool, 256> seen{};
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The cast keeps codes above 127 from becoming negative indices.
        const auto c = static_cast<unsigned char>(CodeCharacter(points[i]));
        if (!seen[c]) {
            seen[c] = true;
            first[c] = i;
        }
        last[c] = i;
    }
    std::vector<CodeSpan> spans;
    for (std::size_t c = 0; c < seen.size(); ++c)
        if (seen[c])
            spans.push_back({static_cast<char>(c), first[c], last[c]});
    ComputeCodeBearings(spans);
}

// The spans are indices into points, so they must have been noted in the present order. A code
// with a single point has both ends on it and passes zero differences on.
void TLineData::ComputeCodeBearings(const std::vector<CodeSpan>& spans) {
    codeBearings.clear();
    for (const CodeSpan& span : spans) {
        const point_struct& a = points[span.first];
        const point_struct& b = points[span.last];
        codeBearings[span.code] = Utils::Bearing(b.easting - a.easting, b.northing - a.northing);
    }
}

// Index and code break ties, so points that share a number still get a fixed order.
bool ReceiverPointLess(const point_struct& a, const point_struct& b) {
    if (a.pointNumber != b.pointNumber)
        return a.pointNumber < b.pointNumber;
    if (a.pointIndex != b.pointIndex)
        return a.pointIndex < b.pointIndex;
    return a.pointCode < b.pointCode;
}

bool SourcePointLess(const point_struct& a, const point_struct& b) {
    if (a.dayOfYear == b.dayOfYear)
        return a.timeOfYear() < b.timeOfYear();
    // Days 364 or more apart are taken to lie on both sides of the turn of the year: day 365 comes
    // before day 1. This weighs one pair alone; over a whole line, days 1, 180 and 365 would run
    // in a circle, which is why SortPointsAs uses UnwrappedTimeKeys.
    if (b.dayOfYear - a.dayOfYear >= 364)
        return false;
    if (a.dayOfYear - b.dayOfYear >= 364)
        return true;
    return a.dayOfYear < b.dayOfYear;
}

bool ReadOrderLess(const point_struct& a, const point_struct& b) { return a.posInLine < b.posInLine; }

// Mode 1 compares point numbers and mode 0 times; another mode finds all points equal. Only the
// sign of the result counts, as the index branch returns a plain difference.
int ComparePoints(const point_struct& a, const point_struct& b, int mode, bool useIndex) {
    double d = 0.0;
    if (mode == 1) {
        if (a.pointNumber == b.pointNumber && useIndex)
            return a.pointIndex - b.pointIndex;
        d = a.pointNumber - b.pointNumber;
    } else if (mode == 0) {
        // Rounding lets times that differ only by floating-point noise count as equal.
        d = Utils::RoundTo(a.timeOfYear() - b.timeOfYear(), 6);
    }
    return d < 0.0 ? -1 : (d > 0.0 ? 1 : 0);
}

bool LineNumberLess(const TLineData& a, const TLineData& b) { return a.lineNumber < b.lineNumber; }

namespace {

// The QC name of a line whose name without blanks is `bare`, when another line of its file has that
// bare name too (shared) or not.
std::string QCNameOf(const TLineData& line, std::string_view bare, bool shared) {
    return shared ? line.name : std::string(bare);
}

}  // namespace

// Outer blanks are dropped unless that would give two lines one name: with " 1001" and "1001" in a
// file, the first keeps its blank.
std::string QCLineName(const TLineData& line) {
    const std::string_view bare = Utils::TrimView(line.name);
    bool shared = false;
    // A name without outer blanks is the same either way; a copy of a line is not another line.
    if (bare.size() != line.name.size() && line.owner)
        for (const TLineData& other : line.owner->lines)
            if (other.name.size() >= bare.size() && other.name != line.name && Utils::TrimView(other.name) == bare) {
                shared = true;
                break;
            }
    return QCNameOf(line, bare, shared);
}

// Follows the rule of QCLineName for many lines, but goes through each file once instead of once
// per line. The views point into the names of the files' lines, which must stay unchanged during
// the call.
std::vector<std::string> QCLineNames(const std::vector<const TLineData*>& lines) {
    // Per file, the bare names that lines of different names share.
    std::unordered_map<const TFileData*, std::unordered_set<std::string_view>> sharedOf;
    for (const TLineData* line : lines) {
        if (!line || !line->owner || sharedOf.count(line->owner)) continue;
        std::unordered_set<std::string_view>& shared = sharedOf[line->owner];
        std::unordered_map<std::string_view, const std::string*> first;
        for (const TLineData& other : line->owner->lines) {
            const auto [at, fresh] = first.emplace(Utils::TrimView(other.name), &other.name);
            // Comparing with the first name is enough: as soon as two names differ, one of them
            // differs from the first. Copies with the same name do not count as shared.
            if (!fresh && *at->second != other.name) shared.insert(at->first);
        }
    }
    std::vector<std::string> names;
    names.reserve(lines.size());
    for (const TLineData* line : lines) {
        if (!line) {
            // A null line gets an empty name, so that the results keep the positions of the input.
            names.emplace_back();
            continue;
        }
        const std::string_view bare = Utils::TrimView(line->name);
        const auto shared = line->owner ? sharedOf.find(line->owner) : sharedOf.end();
        names.push_back(QCNameOf(*line, bare, shared != sharedOf.end() && shared->second.count(bare) != 0));
    }
    return names;
}

// Relies on the range that UpdateTimeRange stores, so that has to be current before lines are
// sorted by it.
bool FirstTimeLess(const TLineData& a, const TLineData& b) {
    if (a.firstDay != b.firstDay)
        return a.firstDay < b.firstDay;
    return a.firstTime < b.firstTime;
}

double PointTimeOfDay(const point_struct& point) {
    // Fractions of a second are dropped: 12:30:15.7 gives 45015 / 86400, about 0.521.
    const double whole = std::trunc(point.seconds);
    return (point.hour * 3600.0 + point.minute * 60.0 + whole) / SecondsPerDay;
}

}  // namespace Domain::SPS
