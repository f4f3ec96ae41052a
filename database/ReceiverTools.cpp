/*
 * Changes the points of lines in place: fills gaps in the numbering, shifts positions along the
 * line, gives killed points interpolated positions, numbers repeated shots and renumbers whole
 * lines. The functions are independent of each other and can be called in any order, but the two
 * interpolations share InterpolateFields. The line changes go through MarkLineUnsaved, and the
 * return value tells the caller what happened: a count, a flag or a list of messages.
 */
#include "database/ReceiverTools.h"

#include "app/MathUtils.h"
#include "database/DatabaseContents.h"
#include "database/RecordTable.h"
#include "domain/SPSFileData.h"
#include "domain/SPSRecordEdits.h"
#include "domain/SPSUtils.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace Database {

using Domain::SPS::point_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

namespace {

// f = 0 gives a and f = 1 gives b; values outside that range extrapolate.
double Between(double a, double b, double f) { return a + (b - a) * f; }

// Sets only the coordinates and the attributes that both neighbours have; everything else in
// target stays. With 6 and 4 attributes in the neighbours and 2 in target, target grows to 4 and
// all four are set. A longer list in target is not cut.
void InterpolateFields(point_struct& target, const point_struct& a, const point_struct& b, double f) {
    target.easting = Between(a.easting, b.easting, f);
    target.northing = Between(a.northing, b.northing, f);
    const std::size_t n = std::min(a.attributes.size(), b.attributes.size());
    target.attributes.resize(std::max(target.attributes.size(), n));
    for (std::size_t k = 0; k < n; ++k)
        target.attributes[k] = Between(a.attributes[k], b.attributes[k], f);
}

}  // namespace

int InterpolateReceivers(TLineData& line, double increment) {
    // Sign and fraction are dropped, so -2.7 works as 2; anything that leaves less than 1 is
    // refused, which also keeps the division below away from zero.
    const double step = std::trunc(std::fabs(increment));
    if (step < 1.0 || line.points.size() < 2)
        return 0;
    const std::size_t n = line.points.size();
    Domain::SPS::PointList made;
    for (std::size_t k = 1; k < n; ++k) {
        const point_struct& a = line.points[k - 1];
        const point_struct& b = line.points[k];
        const double gap = b.pointNumber - a.pointNumber;
        // The gap is split into m equal parts, so the spacing can exceed the step. From 100 to
        // 110, step 2 gives 102, 104, 106 and 108, while step 3 gives m = 3 and the numbers 103.33
        // and 106.67. A falling gap, or one shorter than two steps, adds nothing.
        const double m = std::trunc(gap / step);
        for (double l = 1; l < m; ++l) {
            point_struct p = a;
            const double f = l / m;
            p.pointNumber = Between(a.pointNumber, b.pointNumber, f);
            InterpolateFields(p, a, b, f);
            p.pointIndex = 1;
            // Collected aside because inserting into line.points here could move its storage and
            // leave a and b dangling.
            made.push_back(std::move(p));
        }
    }
    if (made.empty())
        return 0;
    line.points.insert(line.points.end(), made.begin(), made.end());
    // The new points stand at the end, so the line is out of order until the sort; posInLine can
    // be set only after it.
    line.sorted = false;
    line.SortPoints();
    for (std::size_t i = 0; i < line.points.size(); ++i)
        line.points[i].posInLine = static_cast<std::int32_t>(i);
    SummariseEditedLine(line);
    MarkLineUnsaved(line);
    return static_cast<int>(made.size());
}

// A positive shift moves the points towards rising numbers and a negative one moves them back. At
// least two different numbers are needed, since otherwise there is no direction to follow.
bool ShiftReceivers(TLineData& line, double shift) {
    Domain::SPS::PointList& p = line.points;
    const std::size_t n = p.size();
    if (shift == 0.0 || n < 2)
        return false;
    // The bearing of each point towards its next different number, in the direction of rising
    // numbers; computed before anything moves.
    std::vector<double> bearings(n, 0.0);
    bool any = false;
    double bearing = 0.0;
    // Only the two end points decide which way the numbers run, and with it the direction of the
    // walk.
    const bool rising = p.back().pointNumber > p.front().pointNumber;
    const auto bearingTo = [&](std::size_t from, std::size_t to) {
        return Utils::Bearing(p[to].easting - p[from].easting, p[to].northing - p[from].northing);
    };
    if (rising) {
        for (std::size_t i = 0; i + 1 < n; ++i) {
            std::size_t j = i + 1;
            // Passes over points that repeat the number, so in 1, 1, 2 both first points aim at
            // the third. If no other number follows, the loop stops at the last point and the
            // bearing found before is kept.
            while (j + 1 < n && p[j].pointNumber == p[i].pointNumber)
                ++j;
            if (p[j].pointNumber != p[i].pointNumber) {
                bearing = bearingTo(i, j);
                any = true;
            }
            bearings[i] = bearing;
        }
        bearings[n - 1] = bearing;
    } else {
        // The mirror of the walk above: with falling numbers the next higher number lies at a
        // lower position. Stopping at 1 keeps i - 1 from wrapping below zero.
        for (std::size_t i = n - 1; i >= 1; --i) {
            std::size_t j = i - 1;
            while (j > 0 && p[j].pointNumber == p[i].pointNumber)
                --j;
            if (p[j].pointNumber != p[i].pointNumber) {
                bearing = bearingTo(i, j);
                any = true;
            }
            bearings[i] = bearing;
        }
        bearings[0] = bearing;
    }
    if (!any)
        return false;
    // The bearing of a point before the first known one is the first known one.
    for (std::size_t i = 0; i < n; ++i) {
        // Bearings are measured from north, hence sine for easting and cosine for northing: on a
        // line running due east a shift of 5 adds 5 to easting and nothing to northing.
        p[i].easting += std::sin(bearings[i]) * shift;
        p[i].northing += std::cos(bearings[i]) * shift;
    }
    MarkLineUnsaved(line);
    return true;
}

int InterpolateKilledPoints(TLineData& line, const std::vector<std::string>& killedCodes,
                            const std::vector<std::int32_t>& killedIndexes) {
    Domain::SPS::PointList& p = line.points;
    const auto killed = [&](const point_struct& q) { return Domain::SPS::IsKilledPoint(killedCodes, killedIndexes, q); };
    int moved = 0;
    // The nearest live point of the same index after each point, as the line is before any change:
    // the points after the one at hand are not changed yet. Walks over a long killed stretch from
    // each of its points would cost its length squared.
    std::vector<std::ptrdiff_t> next(p.size(), -1);
    std::unordered_map<std::int16_t, std::ptrdiff_t> nearest;
    for (std::size_t i = p.size(); i-- > 0;) {
        const auto found = nearest.find(p[i].pointIndex);
        // Looked up before the point itself is entered, so a live point does not become its own
        // neighbour.
        if (found != nearest.end())
            next[i] = found->second;
        if (!killed(p[i]))
            nearest[p[i].pointIndex] = static_cast<std::ptrdiff_t>(i);
    }
    // The nearest live point of the same index before, an interpolated one among them.
    nearest.clear();
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (!killed(p[i])) {
            nearest[p[i].pointIndex] = static_cast<std::ptrdiff_t>(i);
            continue;
        }
        const auto found = nearest.find(p[i].pointIndex);
        const std::ptrdiff_t before = found == nearest.end() ? -1 : found->second;
        const std::ptrdiff_t after = next[i];
        // A killed stretch at either end of the line has a live point on one side only and stays
        // as it is.
        if (before < 0 || after < 0)
            continue;
        const point_struct& a = p[static_cast<std::size_t>(before)];
        const point_struct& b = p[static_cast<std::size_t>(after)];
        // Equal numbers would make the division below one by zero.
        if (b.pointNumber == a.pointNumber)
            continue;
        // The weight follows the point numbers, not the count of points between. With live points
        // 100 and 110 at eastings 1000 and 1100, killed point 104 gets f = 0.4 and easting 1040.
        const double f = (p[i].pointNumber - a.pointNumber) / (b.pointNumber - a.pointNumber);
        InterpolateFields(p[i], a, b, f);
        p[i].pointCode = a.pointCode;
        ++moved;
        // The code taken from the earlier neighbour can make the point live. It then becomes the
        // earlier neighbour of the next killed point, so a stretch is filled step by step.
        if (!killed(p[i]))
            nearest[p[i].pointIndex] = static_cast<std::ptrdiff_t>(i);
    }
    MarkLineUnsaved(line);
    return moved;
}

// The earliest shot of a group keeps its index and each later one gets the index before it plus
// one: 1, 1, 1 becomes 1, 2, 3. Groups span all the files given. The shots hold pointers into
// those files, so no line or point may be added or removed while this runs.
std::vector<std::string> AutoIndexSourcePoints(const std::vector<TFileData*>& files) {
    struct Shot {
        int day;
        double time;
        std::size_t order;
        TFileData* file;
        TLineData* line;
        point_struct* point;
    };
    // Shots by line number and point number, each group then put in time order.
    std::map<std::pair<double, double>, std::vector<Shot>> groups;
    std::size_t order = 0;
    for (TFileData* file : files)
        for (TLineData& line : file->lines)
            for (point_struct& point : line.points)
                groups[{line.lineNumber, point.pointNumber}].push_back(
                    {point.dayOfYear, point.timeOfYear(), order++, file, &line, &point});
    std::vector<std::string> log;
    std::vector<std::tuple<std::size_t, std::string>> entries;
    for (auto& [key, shots] : groups) {
        if (shots.size() < 2)
            continue;
        // Shots with equal day and time keep the order in which the files were walked.
        std::stable_sort(shots.begin(), shots.end(), [](const Shot& a, const Shot& b) {
            return a.day != b.day ? a.day < b.day : a.time < b.time;
        });
        for (std::size_t k = 1; k < shots.size(); ++k) {
            point_struct& point = *shots[k].point;
            // The previous shot already has its final index here, so a change carries on through
            // the group.
            const std::int32_t next = shots[k - 1].point->pointIndex + 1;
            if (point.pointIndex == next)
                continue;
            // The message is built before the index is overwritten, as it quotes the old value.
            entries.emplace_back(shots[k].order, "File " + shots[k].file->name + " line " + shots[k].line->name +
                                                     " point " + ShortestNumber(point.pointNumber) +
                                                     " index changed from " + std::to_string(point.pointIndex) +
                                                     " to " + std::to_string(next));
            point.pointIndex = next;
            Domain::SPS::NoteRecordEdit();
            MarkLineUnsaved(*shots[k].line);
        }
    }
    // Listed in the order the points lie in the files.
    std::sort(entries.begin(), entries.end());
    for (auto& [o, text] : entries)
        log.push_back(std::move(text));
    return log;
}

// The number and the name change together or not at all: if the new number cannot be put into the
// name, both are restored.
bool RenumberLine(TLineData& line, double increment) {
    const double old = line.lineNumber;
    const std::string oldName = line.name;
    line.lineNumber = old + increment;
    const int column = line.owner ? line.owner->lineNumCol : 2;
    const int length = line.owner ? line.owner->lineNumLen : static_cast<int>(line.name.size());
    if (!line.PutLineNumberInName(column, length)) {
        line.lineNumber = old;
        line.name = oldName;
        return false;
    }
    // A field that was right-aligned with blanks stays so: the writer pads with zeros.
    const std::size_t first = static_cast<std::size_t>(std::max(column - 2, 0));
    if (first < oldName.size() && oldName[first] == ' ') {
        const std::size_t end = std::min(line.name.size(), first + static_cast<std::size_t>(length));
        // Leading zeros turn to blanks, but the last character and a zero before a decimal point
        // stay: "0100" becomes " 100" and "00.5" becomes " 0.5".
        for (std::size_t i = first; i + 1 < end && line.name[i] == '0' && line.name[i + 1] != '.'; ++i)
            line.name[i] = ' ';
    }
    Domain::SPS::NoteRecordEdit();
    MarkLineUnsaved(line);
    return true;
}

}  // namespace Database
