// The parts of a line's report that source and receiver lines have alike: valid and killed counts,
// index ranges, missing points and duplicates.
#include "domain/SPSUtils.h"
#include "scan/Integrity.h"
#include "scan/IntegrityParts.h"
#include "scan/ReportText.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace Scan {

using namespace IntegrityParts;

namespace {

// Marks a run as not open. It is compared exactly, which works because it is only ever assigned
// and never computed with.
constexpr double NoPoint = -999999999.9;

// Returns the number of killed points and writes both counts, then the killed points in the order
// given. With both killed lists empty no point is tested, so the whole line counts as valid.
int KilledPoints(const TLineData& line, const PointOrder& order, const integrity_settings& s, ReportText& report) {
    std::vector<const point_struct*> killed;
    if (!s.KilledCodes.empty() || !s.KilledIndexes.empty())
        for (const point_struct* point : order)
            if (Domain::SPS::IsKilledPoint(s.KilledCodes, s.KilledIndexes, *point)) killed.push_back(point);
    const char* kind = Kind(line);
    const int count = static_cast<int>(killed.size());
    report.Format("Number of valid %ss:  %d\n", kind, line.RecordCount() - count);
    report.Format("Number of killed %ss: %d\n", kind, count);
    if (count > 0) {
        report.Format("Killed %ss:\n", kind);
        for (const point_struct* point : killed)
            report.Format("%s-%c\n", Number(line, point->pointNumber).c_str(),
                          Domain::SPS::PointIndexCharOrBlank(point->pointIndex));
    }
    return count;
}

// Works in two passes over the same order: first the number of points per index, then the ranges
// of point numbers each index covers. `increment` is the largest distance at which a range stays
// open.
void PointIndexes(const TLineData& line, const PointOrder& order, double increment, ReportText& report) {
    const char* kind = Kind(line);
    // Keyed by index so that any index the data holds has its entry.
    std::vector<std::pair<std::int32_t, std::int64_t>> counts;
    std::int32_t lastIndex = 0;
    // Points into `counts`, where an insertion may move the entries. It is therefore fetched again
    // at each change of index, the only moment an entry can be added.
    std::int64_t* lastCount = nullptr;
    for (const point_struct* point : order) {
        if (!lastCount || point->pointIndex != lastIndex) {
            lastIndex = point->pointIndex;
            lastCount = &ByIndex(counts, lastIndex);
        }
        ++*lastCount;
    }
    for (const auto& [index, count] : counts)
        if (index >= 1)
            report.Format("Number of %ss with index %c: %lld\n", kind, Domain::SPS::PointIndexCharOrBlank(index),
                          static_cast<long long>(count));

    struct run_struct {
        double last = NoPoint;
        double start = NoPoint;
    };
    // One run per index, open while its start is set. All open runs are looked at for every point,
    // so an index that stops appearing is closed by the points of the others.
    std::vector<std::pair<std::int32_t, run_struct>> runs;
    std::vector<std::string> ranges;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const point_struct& point = *order[i];
        run_struct& own = ByIndex(runs, point.pointIndex);
        // Set before the comparison below, so the point lies at distance zero from its own run and
        // can close only those of other indexes, unless it is the last point.
        own.last = point.pointNumber;
        if (own.start == NoPoint) own.start = point.pointNumber;
        const bool lastPoint = i + 1 == order.size();
        for (auto& [index, run] : runs) {
            if (run.start == NoPoint) continue;
            // With increment 1 and index 1 last seen at 102, a point 103 of index 2 leaves that
            // run open (distance 1), and 104 closes it (distance 2). The last point closes
            // whatever is still open, so no range is lost.
            if (std::fabs(point.pointNumber - run.last) > increment || lastPoint) {
                ranges.push_back(std::string("Index ") + Domain::SPS::PointIndexCharOrBlank(index) + ": " + kind + " " +
                                 Number(line, run.start) + " - " + Number(line, run.last));
                run.start = NoPoint;
            }
        }
    }
    // The order is that of the text, not of the numbers: 1000 comes before 101. Sorting also
    // brings equal lines together, which the removal of repeats below depends on.
    std::sort(ranges.begin(), ranges.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    ranges.erase(std::unique(ranges.begin(), ranges.end(),
                             [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }),
                 ranges.end());
    for (const std::string& entry : ranges) report.Format("%s\n", entry.c_str());
}

// The result is true for any step that differs from the increment, while lines are written only
// for forward gaps with a positive increment. It can therefore be true with nothing listed.
bool MissingPoints(const TLineData& line, const PointOrder& order, double increment, ReportText& report) {
    bool result = false;
    if (order.empty()) return false;
    const std::string value = std::string(NumberFormat(line)) + "\n";
    const std::string range = std::string(NumberFormat(line)) + " - " + NumberFormat(line) + ", %lld values\n";
    bool listed = false;
    // Writes the heading before the first gap only, so a line without gaps gets none.
    const auto list = [&] {
        if (!listed) report.Format("Missing %ss:\n", Kind(line));
        listed = true;
    };
    // Starts one increment before the first point, so that the first point itself is never taken
    // for a gap.
    double previous = order.front()->pointNumber - increment;
    for (const point_struct* point : order) {
        // The tolerance absorbs rounding when increments or point numbers are fractional.
        if (std::fabs(previous + increment - point->pointNumber) > 1e-6) {
            result = true;
            if (increment > 0.0 && point->pointNumber > previous + increment) {
                const double first = previous + increment;
                // From 101 to 105 with increment 1, `first` is 102 and the count is 3: 102, 103
                // and 104. The small subtraction keeps a quotient such as 3.0000000001 from being
                // rounded up to 4.
                const auto count = static_cast<std::int64_t>(std::ceil((point->pointNumber - first) / increment - 1e-9));
                list();
                if (count > MISSING_LIST_LIMIT) {
                    // One corrupt point number must not produce a report of millions of lines.
                    const double last = first + static_cast<double>(count - 1) * increment;
                    report.Format(range.c_str(), first, last, static_cast<long long>(count));
                } else {
                    for (double missing = first; missing < point->pointNumber; missing += increment)
                        report.Format(value.c_str(), missing);
                }
            }
        }
        previous = point->pointNumber;
    }
    return result;
}

}  // namespace

namespace IntegrityParts {

// `exception` is only ever raised here, so what the caller has already found is kept. The killed
// count stays as it was when counting is off.
void PointSummaries(const TLineData& line, const PointOrder& order, const integrity_settings& s, double increment,
                    ReportText& report, line_counts& counts, bool& exception) {
    if (s.CountValidKilledPoints) counts.killed = KilledPoints(line, order, s, report);
    if (s.ListIndexRanges) PointIndexes(line, order, increment, report);
    if (s.ListMissingPoints && MissingPoints(line, order, increment, report)) exception = true;
}

// Only neighbours are compared, so the order must be sorted by number and index, or equal records
// may stand apart unseen. Three equal records give two lines, one for each after the first.
bool Duplicates(const TLineData& line, const PointOrder& order, ReportText& report) {
    const bool shots = line.recordType == 'S';
    bool found = false;
    for (std::size_t i = 1; i < order.size(); ++i) {
        const point_struct& p = *order[i];
        const point_struct& before = *order[i - 1];
        if (p.pointNumber != before.pointNumber || p.pointIndex != before.pointIndex ||
            (!shots && p.pointCode != before.pointCode))
            continue;
        report.Format(
            shots
                ? "Exception: duplicate shot, database record %lld, file rec %d, source line %s, shot %.2f, index %d\n"
                : "Exception: duplicate station, database record %lld, file rec %d, receiver line %s, station %.2f, "
                  "index %d\n",
            Record(p.posInLine), p.fileLineNumber, line.name.c_str(), p.pointNumber, p.pointIndex);
        found = true;
    }
    return found;
}

}  // namespace IntegrityParts

int ReportValidKilledPoints(const TLineData& line, const integrity_settings& s, ReportText& report) {
    return KilledPoints(line, CurrentOrder(line), s, report);
}

void ReportPointIndexes(const TLineData& line, double increment, ReportText& report) {
    PointIndexes(line, CurrentOrder(line), increment, report);
}

// Walks the points as the line holds them now, without sorting. The steps judged are those between
// neighbours in that order.
bool ReportMissingPoints(const TLineData& line, double increment, ReportText& report) {
    return MissingPoints(line, CurrentOrder(line), increment, report);
}

}  // namespace Scan
