// The check of a receiver file, line by line: summaries, line and station increments, index
// sequences within a station group, repeated instrument codes, and codes.
#include "domain/SPSFileData.h"
#include "scan/Integrity.h"
#include "scan/IntegrityParts.h"
#include "scan/ReportText.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace Scan {

using namespace IntegrityParts;

// Each line is summarised first and then walked record by record in number order. Given held
// orders, `held` must have an entry for each line index used here.
line_counts CheckReceiverFile(TFileData& file, const integrity_settings& s, ReportText& report, IScanProgress* progress,
                              const std::vector<HeldOrder>* held, std::size_t from, std::size_t to, ScanStop* stop) {
    line_counts total;
    const double inc = s.StationIncrement;
    // At least one, because the group counter below restarts only on reaching this value and would
    // never meet zero.
    const int components = std::max(1, s.NumComponents);
    to = std::min(to, file.lines.size());
    // One increment back, so that the first line of the file has the number the check expects.
    double previousLine = file.lines.empty() ? 0.0 : file.lines.front().lineNumber - s.LineIncrement;
    std::string previousCode;
    if (from > 0 && from < to) {
        // A run starting further down takes the real number of the line before it, so its first
        // line is checked like any other. Since `to` is limited to the number of lines, `from`
        // below `to` keeps this position valid.
        previousLine = file.lines[from - 1].lineNumber;
        // The code of the last station, in number order, of the last line before with stations.
        for (std::size_t l = from; l-- > 0;) {
            if (file.lines[l].points.empty()) continue;
            previousCode = NumberOrder(file.lines[l], held ? &(*held)[l] : nullptr).back()->pointCode.str();
            break;
        }
    }
    for (std::size_t l = from; l < to; ++l) {
        if (stop && stop->Stopped()) break;
        TLineData& line = file.lines[l];
        bool exception = false;
        line_counts counts;
        counts.records = line.RecordCount();
        // Holds pointers into the line's points, so the points must not be moved until the walk is
        // over.
        PointOrder order = NumberOrder(line, held ? &(*held)[l] : nullptr);
        const double first = order.empty() ? 0.0 : order.front()->pointNumber;
        const double last = order.empty() ? 0.0 : order.back()->pointNumber;
        report.Format(
            (std::string("\nReceiver line %s\nStation ") + NumberFormat(line) + " to " + NumberFormat(line) + "\n")
                .c_str(),
            line.name.c_str(), first, last);
        report.Format("Total number of stations:  %d\n", line.RecordCount());
        PointSummaries(line, order, s, inc, report, counts, exception);
        if (s.CheckLineIncrement && previousLine + s.LineIncrement != line.lineNumber) {
            report.Format("Exception: line number increment, receiver line %s\n", line.name.c_str());
            exception = true;
        }
        // Taken over even after a mismatch, so one jump is reported once: 100, 120, 130 with
        // increment 10 gives an exception at 120 only.
        previousLine = line.lineNumber;
        if (Duplicates(line, order, report)) exception = true;

        // One step back, so the first station counts as a regular step and is expected to have
        // index 1.
        double previousStation = first - inc;
        std::int32_t previousIndex = 0;
        // Position of the record within its group of `components` records. It advances by record
        // count, not by change of station, and starts afresh on each line.
        int group = 0;
        Progress step(progress, 10, stop);
        const char* name = line.name.c_str();
        for (const point_struct* point : order) {
            const point_struct& p = *point;
            if (!step.Point()) break;
            const long long record = Record(p.posInLine);
            auto indexException = [&] {
                report.Format(
                    "Exception: receiver index increment, database record %lld, file rec %d, receiver line %s, "
                    "station %.2f, index %d\n",
                    record, p.fileLineNumber, name, p.pointNumber, p.pointIndex);
                exception = true;
            };
            auto numberException = [&] {
                report.Format(
                    "Exception: receiver number increment, database record %lld, file rec %d, receiver line %s, "
                    "station %.2f\n",
                    record, p.fileLineNumber, name, p.pointNumber);
                exception = true;
            };
            const std::string_view code = p.pointCode.view();
            // A group's first record may open the next station, with index 1, or continue the same
            // station with the next index. After station 101 index 2 with increment 1, both 102
            // index 1 and 101 index 3 pass. At 104 only the number is reported, since no index can
            // be expected there.
            if (group == 0) {
                if (previousStation + inc == p.pointNumber) {
                    if (p.pointIndex != 1 && s.CheckFirstIndex) indexException();
                } else if (previousStation == p.pointNumber) {
                    if (previousIndex + 1 != p.pointIndex && s.CheckIndexIncrement) indexException();
                } else if (s.CheckPointIncrement) {
                    numberException();
                }
            } else {
                // The other records of a group must repeat the number and index of the record
                // before. The two tests are independent, so one record can give two exceptions.
                if (p.pointNumber != previousStation && s.CheckPointIncrement) numberException();
                if (p.pointIndex != previousIndex && s.CheckIndexIncrement) indexException();
                // Codes shorter than two characters are compared as they stand; two empty codes say nothing.
                if (!code.empty() && code.substr(0, 2) == std::string_view(previousCode).substr(0, 2)) {
                    report.Format(
                        "Exception: receiver instrument code repeated, database record %lld, file rec %d, "
                        "receiver line %s, station %.2f, code %s\n",
                        record, p.fileLineNumber, name, p.pointNumber, std::string(code).c_str());
                    exception = true;
                }
            }
            // The record becomes the new reference even when it was reported, so that one wrong
            // step does not make all later records fail.
            previousStation = p.pointNumber;
            previousIndex = p.pointIndex;
            previousCode.assign(code);
            if (++group == components) group = 0;
            // Here the whole code must match an entry. With an empty list every record is
            // reported, so the caller has to fill in the receiver codes before turning this check
            // on.
            if (s.CheckInstrumentCodes && !InList(s.ReceiverCodes, code)) {
                report.Format(
                    "Exception: code not in header, database record %lld, file rec %d, receiver line %s, station "
                    "%.2f, code %s\n",
                    record, p.fileLineNumber, name, p.pointNumber, std::string(code).c_str());
                exception = true;
            }
        }
        if (!exception) report.Append("No exceptions found\n");
        // Comes last because it may move the points and so invalidate the pointers used above.
        // With held orders the line is only read.
        if (!held) LeaveInRecordOrder(line, std::move(order));
        if (stop) stop->Did(scan_phase::Integrity, 1);
        total.records += counts.records;
        total.killed += counts.killed;
    }
    return total;
}

}  // namespace Scan
