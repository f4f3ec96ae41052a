// The check of a source line: its summaries, duplicates, time reversals and increments, and codes.
#include "domain/SPSReadHooks.h"
#include "scan/Integrity.h"
#include "scan/IntegrityParts.h"
#include "scan/ReportText.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace Scan {

using namespace IntegrityParts;

namespace {

// Shots of a line are timed in the order of their numbers, up or down the line. Each shot is compared
// with the shot of the same index before it in number order; the direction most of these steps take
// is the line's, and a shot timed against it is a time reversal.
bool TimeReversals(const TLineData& line, const PointOrder& order, ReportText& report) {
    // Walks the order from the start on each call and hands over every pair of consecutive shots
    // of one index whose times differ. It runs twice, since the direction of the line is known
    // only after all steps are counted; sharing the walk keeps both passes on the same pairs.
    const auto steps = [&](auto onStep) {
        std::vector<std::pair<std::int32_t, const point_struct*>> previous;
        for (const point_struct* p : order) {
            if (!p->hasTime) continue;
            // A reference into the list, so setting it at the end of the loop stores this shot for
            // the next one of its index.
            const point_struct*& before = ByIndex(previous, p->pointIndex);
            // A repeated shot number has no place up or down the line: of shot 101 recorded twice
            // at one index, the first with a time stays the one that shot 102 is compared with.
            if (before && before->pointNumber == p->pointNumber) continue;
            if (before && p->timeOfYear() != before->timeOfYear()) onStep(*before, *p);
            before = p;
        }
    };
    std::int64_t up = 0, down = 0;
    steps([&](const point_struct& before, const point_struct& p) { ++(p.timeOfYear() > before.timeOfYear() ? up : down); });
    // A tie counts as upwards. With times 10, 20, 15, 30 in number order, two steps go up and one
    // down, so the step from 20 to 15 is reported.
    const bool upwards = up >= down;
    bool found = false;
    steps([&](const point_struct& before, const point_struct& p) {
        if ((p.timeOfYear() > before.timeOfYear()) == upwards) return;
        report.Format(
            "Exception: time reversal, database record %lld, file rec %d, source line %s, shot %.2f, index %d, "
            "previous shot %.2f\n",
            Record(p.posInLine), p.fileLineNumber, line.name.c_str(), p.pointNumber, p.pointIndex, before.pointNumber);
        found = true;
    });
    return found;
}

}  // namespace

line_counts CheckSourceLine(TLineData& line, const integrity_settings& s, ReportText& report, IScanProgress* progress,
                            bool* scanFailed, const HeldOrder* held, ScanStop* stop) {
    bool exception = false;
    line_counts counts;
    counts.records = line.RecordCount();
    PointOrder order = NumberOrder(line, held);
    // The number format of the line is spliced in twice, for its first and last point, so the
    // arguments must keep the order name, first, last.
    report.Format(
        (std::string("\nSource line %s\nSP ") + NumberFormat(line) + " to " + NumberFormat(line) + "\n").c_str(),
        line.name.c_str(), line.firstPoint, line.lastPoint);
    report.Format("Total number of shots:  %d\n", line.RecordCount());
    PointSummaries(line, order, s, s.SourceIncrement, report, counts, exception);
    if (Duplicates(line, order, report)) exception = true;
    // Needs the order by shot number, so it has to run before the sort by time below.
    if (s.CheckTimeIncrement && TimeReversals(line, order, report)) exception = true;

    // From here on the order is by time of year, and the reports of the loop below come out in
    // that sequence.
    SortOrder(order, [](const point_struct& a, const point_struct& b) { return a.timeOfYear() < b.timeOfYear(); });
    double previous = 0.0;
    Progress step(progress, 10, stop);
    try {
        for (const point_struct* point : order) {
            if (!step.Point()) break;
            if (s.CheckTimeIncrement && previous > point->timeOfYear()) {
                report.Format(
                    "Exception: time increment, database record %lld, file rec %d, source line %s, shot %.2f, "
                    "index %d\n",
                    Record(point->posInLine), point->fileLineNumber, line.name.c_str(), point->pointNumber,
                    point->pointIndex);
                exception = true;
            }
            previous = std::trunc(point->timeOfYear());
            if (s.CheckInstrumentCodes && !InList(s.SourceCodes, point->pointCode.view())) {
                report.Format(
                    "Exception: code not in header, database record %lld, file rec %d, source line %s, shot %.2f, "
                    "code %s\n",
                    Record(point->posInLine), point->fileLineNumber, line.name.c_str(), point->pointNumber,
                    point->pointCode.str().c_str());
                exception = true;
            }
        }
    } catch (const std::exception&) {
        // The exception goes no further: a caller that passed a flag learns of it there, and
        // otherwise a message is shown.
        if (scanFailed) *scanFailed = true;
        else Domain::SPS::GetMessageSink().ShowError("Error scanning");
    }
    // The order is moved from here, so nothing after this may use it. An order held by the caller
    // is left alone.
    if (!held) LeaveInRecordOrder(line, std::move(order));
    if (!exception) report.Append("No exceptions found\n");
    return counts;
}

}  // namespace Scan
