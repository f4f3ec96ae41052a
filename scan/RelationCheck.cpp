// The relation check of a part: each record of its lines against the shot and receiver lines it names.
#include "scan/RelationCheck.h"

#include "scan/IntegrityParts.h"
#include "scan/RelationParts.h"
#include "scan/ReportText.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Scan {

using namespace IntegrityParts;
using Domain::SPS::relation_struct;

// Writes a text report on how the relation records agree with the loaded source and receiver
// lines. Construction splits the file into parts and stores for each its first line and the search
// hints to start from. Checking a part copies those hints and goes through its lines record by
// record: channel count against station count, then the shot line and shot, then the receiver line
// and both end stations. The hints carry over from record to record, so the order of the records
// matters. The plan is only read during a check; what changes is local to the call or belongs to
// the caller's report, progress and stop.
RelationCheck::RelationCheck(const TFileData& file, const std::vector<TFileData*>& sources,
                             const std::vector<TFileData*>& receivers, double stationIncrement, std::size_t parts,
                             std::size_t minRecords)
    : plan_(std::make_unique<plan>(file, sources, receivers, stationIncrement)) {
    plan_->Plan(parts, minRecords);
}

// Defaulted here because the header only declares plan, and unique_ptr needs the complete type to
// delete it.
RelationCheck::~RelationCheck() = default;

// The planned number of parts, which can be lower than the number asked for; CheckPart takes
// indexes below this one.
std::size_t RelationCheck::Parts() const { return plan_->starts.size(); }

void RelationCheck::CheckPart(std::size_t part, ReportText& report, IScanProgress* progress, ScanStop* stop) const {
    plan_->Check(part, report, progress, stop);
}

// Expects part to be below starts.size(), which is not checked here. Findings go into the report
// as text; nothing is returned, even when a stop cuts the part short.
void RelationCheck::plan::Check(std::size_t part, ReportText& report, IScanProgress* progress, ScanStop* stop) const {
    using relation_search::FindLine;
    using relation_search::hint_struct;
    // Copies, since the searches move the hints while the plan stays const and may be in use by
    // other threads.
    hint_struct sourceHint = starts[part].sourceHint, receiverHint = starts[part].receiverHint;
    const std::size_t to = part + 1 < starts.size() ? starts[part + 1].from : file.lines.size();
    // Each record of a shot usually names another receiver line, so a single hint would start every
    // station search afresh: each receiver line keeps where its last first and last stations were
    // found instead. Only whether a station is there matters, not where the search starts.
    std::vector<std::vector<std::array<std::size_t, 2>>> stationHints(receivers.size());
    // A null file keeps an empty entry, so that the outer index still agrees with
    // receiverHint.file.
    for (std::size_t f = 0; f < receivers.size(); ++f)
        if (receivers[f]) stationHints[f].assign(receivers[f]->lines.size(), {0, 0});
    for (std::size_t l = starts[part].from; l < to; ++l) {
        if (stop && stop->Stopped()) return;
        const TLineData& line = file.lines[l];
        bool exception = false;
        bool countsCompared = false;
        const char* name = line.name.c_str();
        // The first and last records as listed, not the lowest and highest numbers; a line without
        // records prints 0 for both.
        const double firstShot = line.relations.empty() ? 0.0 : line.relations.front().srcPointNumber;
        const double lastShot = line.relations.empty() ? 0.0 : line.relations.back().srcPointNumber;
        report.Format(
            (std::string("\nRelation line %s SP ") + NumberFormat(line) + " to " + NumberFormat(line) + "\n").c_str(),
            name, firstShot, lastShot);
        Progress step(progress, 20, stop);
        for (std::size_t i = 0; i < line.relations.size(); ++i) {
            const relation_struct& r = line.relations[i];
            // A stop here leaves the whole part, so the line gets no closing text and is not
            // counted as done.
            if (!step.Point()) return;
            const long long record = Record(static_cast<std::int32_t>(i));
            bool lineInSequence = true;
            bool shotInSequence = true;
            // A zero increment would divide by zero below, so it is reported instead. A zero
            // station increment skips the comparison without a message. Either way the record goes
            // on to the line searches.
            if (r.channelIncrement == 0) {
                report.Format(
                    "Exception: Database record %lld, file rec %d, line %s, shot %.2f, channel increment is zero\n",
                    record, r.fileLineNumber, name, r.srcPointNumber);
                exception = true;
            } else if (stationIncrement != 0.0) {
                // Both ends count: channels 1 to 239 with increment 2 give 238 / 2 + 1 = 120.
                const int channels = std::abs(r.toChannel - r.fromChannel) / r.channelIncrement + 1;
                // The fraction is dropped after the 1 is added: stations 100 to 105 at an
                // increment of 2 give 3.5, so 3.
                const auto stations =
                    static_cast<long long>(std::trunc(std::fabs(r.toReceiver - r.fromReceiver) / stationIncrement + 1));
                if (channels != stations) {
                    report.Format(
                        "Exception: Database record %lld, file rec %d, line %s, shot %.2f, number of channels: %d, "
                        "does not match number of receivers: %lld\n",
                        record, r.fileLineNumber, name, r.srcPointNumber, channels, stations);
                    exception = true;
                }
            }

            bool forward = false;
            const bool shotLine =
                FindLine(sourceIndex, sourceHint, std::string_view(line.name), &lineInSequence, &forward);
            if (!shotLine) {
                report.Format("Exception: shot line not found, database record %lld, file rec %d, source line %.*s\n",
                              record, r.fileLineNumber, static_cast<int>(line.name.size()), line.name.data());
                exception = true;
                // Without a shot line there is nothing to search the shot in, and the record's
                // receiver side is left unchecked too.
                continue;
            }
            const TLineData& source = sources[sourceHint.file]->lines[sourceHint.line];
            if (forward) {
                // Compared at most once for each relation line, at the first record whose search
                // sets forward; otherwise every such record could repeat the message.
                if (!countsCompared && source.RecordCount() != line.shotCount) {
                    report.Format(
                        "Exception: relation line %s has %d unique shot number records, shot line %s has %lld "
                        "records\n",
                        name, line.shotCount, source.name.c_str(), static_cast<long long>(source.RecordCount()));
                    exception = true;
                }
                countsCompared = true;
            }
            const long shot = sourcePoints.Find(source, sourceHint.file, sourceHint.line, sourceHint.point,
                                                r.srcPointNumber, r.srcPointIndex, &shotInSequence);
            // A failed search is negative and would turn into a huge position, so the hint then
            // stays at the last shot found.
            if (shot >= 0) sourceHint.point = static_cast<std::size_t>(shot);
            if (!lineInSequence) {
                report.Format(
                    "Exception: line sequence mismatch, database record %lld, file rec %d, source line %.*s\n", record,
                    r.fileLineNumber, static_cast<int>(line.name.size()), line.name.data());
                exception = true;
            }
            // A missing shot is reported as not found whatever the sequence flag says. Both texts
            // take the same arguments, so one call serves both. The receiver side is still checked
            // afterwards.
            if (shot < 0 || !shotInSequence) {
                report.Format(
                    shot < 0 ? "Exception: shot record not found, database record %lld, file rec %d, source line "
                               "%.*s, shotpoint %.2f, index %d\n"
                             : "Exception: SP sequence mismatch, database record %lld, file rec %d, source line %.*s, "
                               "shotpoint %.2f, index %d\n",
                    record, r.fileLineNumber, static_cast<int>(line.name.size()), line.name.data(), r.srcPointNumber,
                    r.srcPointIndex);
                exception = true;
            }

            // Receiver lines are looked up by number, not by name, and without a sequence flag:
            // their order is not reported.
            const bool rcvLine = FindLine(receiverIndex, receiverHint, r.rcvLineNumber, nullptr, &forward);
            if (!rcvLine) {
                report.Format(
                    "Exception: receiver line not found, database record %lld, file rec %d, receiver line %.*s\n",
                    record, r.fileLineNumber, Size(r.rcvLineName), r.rcvLineName.view().data());
                exception = true;
                continue;
            }
            const TLineData& receiver = receivers[receiverHint.file]->lines[receiverHint.line];
            // A reference, so that positions found now serve later records that name the same
            // receiver line.
            std::array<std::size_t, 2>& hints = stationHints[receiverHint.file][receiverHint.line];
            // Only the two ends are looked up, not the stations between them. The order matches
            // the hints: 0 for From, 1 for To. A record with both ends missing gets two messages.
            const std::pair<const char*, double> ends[2] = {{"From", r.fromReceiver}, {"To", r.toReceiver}};
            for (std::size_t end = 0; end < 2; ++end) {
                const auto& [which, station] = ends[end];
                const long found = receiverPoints.Find(receiver, receiverHint.file, receiverHint.line, hints[end],
                                                       station, r.rcvIndex, nullptr);
                if (found >= 0) {
                    hints[end] = static_cast<std::size_t>(found);
                    continue;
                }
                report.Format(
                    "Exception: station not found, database record %lld, file rec %d, %s receiver line %.*s, station "
                    "%.2f, index %d\n",
                    record, r.fileLineNumber, which, Size(r.rcvLineName), r.rcvLineName.view().data(), station,
                    r.rcvIndex);
                exception = true;
            }
        }
        // One finding in any record of the line, including those that ended early with continue,
        // suppresses this text.
        if (!exception) report.Append("No exceptions found\n");
        if (stop) stop->Did(scan_phase::Integrity, 1);
    }
}

}  // namespace Scan
