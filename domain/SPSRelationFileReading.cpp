/*
 * Reads the relation records (X) of a survey file into lines, grouped by the line name in the
 * record. ReadRecords hands text to a callback that finds or makes the line, lets the stage add a
 * relation to it, parses the record in place and counts shots. A record that fails the parse is
 * taken back and noted with its reason. After the pass the stage is finished, the read is closed,
 * and warnings are given for what was refused or ignored.
 */
#include "domain/SPSFileData.h"

#include "domain/SPSFields.h"
#include "domain/SPSFileReading.h"
#include "domain/SPSReadStaging.h"
#include "domain/SPSRecordChecks.h"
#include "domain/SPSRefusedRecords.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace Domain::SPS {

bool TFileData::ReadRelationFile(IReadProgress* progress) {
    using namespace Reading;
    // Kept over ResetContent and put back, so the value set before the call outlives the reset.
    const double keptFirstTime = firstTime;
    ResetContent();
    firstTime = keptFirstTime;
    int sequence = -1;
    std::unique_ptr<App::TDataSource> source = BeginRead(sequence);
    if (!source)
        return false;

    const bool rev1 = revision == Revision10;
    const int nameColumn = rev1 ? 14 : 18;
    const int nameWidth = rev1 ? 16 : 10;
    const auto isRecord = [](std::string_view line) { return line[0] == 'X'; };
    RunEnds runEnds([this] { return OpenSource(false); }, isRecord, nameColumn, nameWidth);
    RunStage<relation_struct, RelationList> stage(
        &TLineData::relations, source->FileSize,
        [&] { return CountRestByLine(*source, isRecord, nameColumn, nameWidth); },
        [&](std::string_view name, std::int64_t from, std::int64_t bytes, std::size_t records) {
            return runEnds.RecordsAhead(name, from, bytes, records);
        });
    std::string held;  // a record kept while the rest of the file is counted
    IgnoredLines ignored;
    RefusedRecords malformed("not read: a line name is blank or its point number or receivers are not numbers",
                             "not read: line names are blank or their point numbers or receivers are not numbers",
                             "does not read as a record", "do not read as records");
    RefusedRecords controls(ControlsOne, ControlsMany, ControlsReason, ControlsReasons);
    bool cutAtZero = false;  // as in ReadPointFile
    const auto refuse = [&](std::string_view line, std::int32_t lineCount) {
        (HoldsControl(line, cutAtZero) ? controls : malformed).Note(lineCount);
    };
    LineFinder finder;
    bool switched = false;
    // The previous record's shot; a new shot starts when either differs.
    double previousPoint = -32767.0;
    std::int32_t previousIndex = -32767;
    RelationTexts lastTexts;

    const bool cancelled = !ReadRecords(*source, progress, false, [&](std::string_view line, std::int32_t lineCount) {
        if (line[0] != 'X') {
            ignored.Note(line, lineCount);
            return;
        }
        // Taken before WillCount, which may have the rest of the file read from the same source;
        // refuse needs the answer for this record.
        cutAtZero = source->LineCutAtZero();
        bool made = false;
        const int current = finder.Find(
            Fields::Cut(line, nameColumn, nameWidth),
            [&](const std::string& name) {
                const int position = static_cast<int>(lines.size());
                made = true;
                TLineData& created = StartLine(name);
                created.lineNumber = Fields::Real(line, xSrcLineCol, xSrcLineLen);
                // A sequence still at -1, meaning none was found, is stored as 0.
                created.sequence = std::max(sequence, 0);
                created.firstTime = 1e300;
                created.shotCount = 0;
                return position;
            },
            switched, HoldsName);
        if (current < 0) {
            refuse(line, lineCount);
            return;
        }
        // After a change of line the next relation counts as a new shot even when it repeats the
        // point and index last seen on the other line.
        if (switched) {
            previousPoint = -32767.0;
            previousIndex = -32767;
        }
        if (stage.WillCount(lines, current)) {
            held.assign(line);
            line = held;
        }
        stage.Start(lines, current, source->GetPosition());
        TLineData& target = lines[static_cast<std::size_t>(current)];
        relation_struct& relation = stage.Add();
        relation.fileLineNumber = lineCount;
        bool numbers = true;
        ParseRelationRecord(relation, line, &numbers, &lastTexts);
        if (!numbers) {
            // The relation is taken back before ForgetMadeLine runs; made tells it whether this
            // record was the one that created its line. Returning here also leaves previousPoint
            // and previousIndex alone, so a refused record cannot start a shot.
            stage.RemoveLast();
            refuse(line, lineCount);
            ForgetMadeLine(made, lines, finder, stage);
            return;
        }
        // Fractional shot points (151.5) are compared whole, not by their integer part.
        if (relation.srcPointNumber != previousPoint || relation.srcPointIndex != previousIndex)
            ++target.shotCount;
        // Relations at 151.0, 151.0 and 151.5 with the same index count as two shots.
        previousPoint = relation.srcPointNumber;
        previousIndex = relation.srcPointIndex;
    });
    stage.Finish(lines, source->GetPosition());
    if (!FinishRead(*source, cancelled))
        return false;
    // When no relation was kept, stray S, R and other lines help to explain it and are reported
    // with the refusals; otherwise they pass without a warning.
    if (RecordsOf(lines) == 0) {
        ignored.Report(fullPath, "relation", {&controls, &malformed});
    } else {
        controls.Report(fullPath);
        malformed.Report(fullPath);
    }
    return true;
}

}  // namespace Domain::SPS
