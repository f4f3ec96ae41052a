/*
 * Reads a source or receiver file into lines of points in one pass. Each record is tested by its
 * first character and length, matched to a line by its name, parsed into a staged point, and then
 * used to widen the line's point and time extents and to check its order. Records that cannot be
 * used are noted by reason and reported after the pass. The stage is finished before the lines are
 * counted and summarised, and the lines are sorted last.
 */
#include "domain/SPSFileData.h"

#include "app/StringUtils.h"
#include "domain/SPSFields.h"
#include "domain/SPSFileReading.h"
#include "domain/SPSReadStaging.h"
#include "domain/SPSRecordChecks.h"
#include "domain/SPSRefusedRecords.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace Domain::SPS {

// False when the source cannot be opened or FinishRead refuses the result. ResetContent runs
// before either is known, so a failed read starts from reset content too.
bool TFileData::ReadPointFile(IReadProgress* progress) {
    using namespace Reading;
    ResetContent();
    int sequence = -1;
    std::unique_ptr<App::TDataSource> source = BeginRead(sequence);
    if (!source)
        return false;

    const bool rev1 = revision == Revision10;
    // The name starts in column 2, so it fills columns 2 to 17 in revision 1.0 and 2 to 11 in any
    // other case, an undetermined revision included.
    const int nameWidth = rev1 ? 16 : 10;
    // Has to accept the same records as the two checks in the loop below, or the counts made ahead
    // would not fit what is read. It looks at the first character, so a line must not be empty.
    const auto isRecord = [](std::string_view line) { return IsPointType(line[0]) && line.size() >= CoordinatesEnd; };
    // Looks ahead through a source of its own, which leaves the reading position of the main one
    // alone.
    RunEnds runEnds([this] { return OpenSource(false); }, isRecord, 2, nameWidth);
    RunStage<point_struct, PointList, true> stage(
        &TLineData::points, source->FileSize, [&] { return CountRestByLine(*source, isRecord, 2, nameWidth); },
        [&](std::string_view name, std::int64_t from, std::int64_t bytes, std::size_t records) {
            return runEnds.RecordsAhead(name, from, bytes, records);
        });
    std::string held;  // a record kept while the rest of the file is counted
    int micro = -1;  // not yet settled
    LineFinder finder;
    bool switched = false;
    RefusedRecords shortRecords("too short to hold its coordinates not read",
                                "too short to hold their coordinates not read",
                                "is too short to hold its coordinates", "are too short to hold their coordinates");
    RefusedRecords malformed(
        "not read: its line name is blank or its point number or coordinates are not numbers",
        "not read: their line names are blank or their point numbers or coordinates are not numbers",
        "does not read as a record", "do not read as records");
    RefusedRecords controls(ControlsOne, ControlsMany, ControlsReason, ControlsReasons);
    // A refused record that holds a NUL byte or a control character is reported as such: that is
    // what a user would look for. Whether the line reader cut it at a NUL byte is asked as the
    // record is read, since counting the rest of the file moves the source on.
    bool cutAtZero = false;
    const auto refuse = [&](RefusedRecords& why, std::string_view line, std::int32_t lineCount) {
        (HoldsControl(line, cutAtZero) ? controls : why).Note(lineCount);
    };
    IgnoredLines ignored;
    CodeSpanNotes codeSpans;

    const bool cancelled = !ReadRecords(*source, progress, true, [&](std::string_view line, std::int32_t lineCount) {
        if (!IsPointType(line[0])) {
            ignored.Note(line, lineCount);
            return;
        }
        cutAtZero = source->LineCutAtZero();
        // A record cut before its northing (a file cut short, a broken line) would become a point at 0 / 0.
        if (line.size() < CoordinatesEnd) {
            refuse(shortRecords, line, lineCount);
            return;
        }
        if (!IsPointType(recType)) {
            // A cleared object read again: the first record tells.
            recType = line[0];
            fileType = FileTypeOf(recType);
            UpdateColumns();
        }
        // Settled once, by the decimal point in column 81 of the first record long enough, and
        // then used for the whole file.
        if (micro < 0)
            micro = Fields::At(line, 81) == '.' ? 1 : 0;
        bool made = false;
        const int current = finder.Find(
            Fields::Cut(line, 2, nameWidth),
            [&](const std::string& name) {
                // Taken before the line is added, so it is the new line's index.
                const int position = static_cast<int>(lines.size());
                made = true;
                TLineData& created = StartLine(name);
                created.gridUnitFactor = gridUnitFactor;
                created.preciseSeconds = micro == 1;
                created.firstRecord.assign(line);
                created.lineNumber = Fields::Real(line, lineNumCol, lineNumLen);
                created.sequence = recType == 'S' ? Fields::Integer(line, seqNumCol, seqNumLen) : 0;
                // Holds until the first point that is out of order.
                created.sorted = true;
                return position;
            },
            switched, HoldsName);
        // No line was found or made for this name, so there is nothing to undo.
        if (current < 0) {
            refuse(malformed, line, lineCount);
            return;
        }
        // Counting the rest reads on in the same source, and the view may point into that source's
        // buffer, so the record is copied first and parsed from the copy.
        if (stage.WillCount(lines, current)) {
            held.assign(line);
            line = held;
        }
        stage.Start(lines, current, source->GetPosition());
        TLineData& target = lines[static_cast<std::size_t>(current)];
        // The point is parsed in place, so each refusal below has to take it off the stage again.
        point_struct& point = stage.Add();
        const std::size_t count = stage.Count();
        point.posInLine = static_cast<std::int32_t>(count - 1);
        point.fileLineNumber = lineCount;
        double timeOfDay = 0.0;
        bool numbers = true;
        if (!ParsePointRecord(point, line, timeOfDay, micro == 1, &numbers)) {
            stage.RemoveLast();
            // Unreadable numbers also drop a line that was made for this record alone. A record
            // with good numbers but an impossible time is only counted, and its line stays.
            if (!numbers) {
                refuse(malformed, line, lineCount);
                ForgetMadeLine(made, lines, finder, stage);
                return;
            }
            if (skippedRecords++ == 0)
                firstSkippedLine = lineCount;
            return;
        }
        // Noted only after the record has parsed, so that refused records do not move the spans;
        // count - 1 is the point's place in the line.
        codeSpans.Note(static_cast<std::size_t>(current), TLineData::CodeCharacter(point), count - 1);
        if (count == 1) {
            target.firstPoint = target.lastPoint = target.minPoint = target.maxPoint = point.pointNumber;
        } else {
            target.lastPoint = point.pointNumber;
            target.minPoint = std::min(target.minPoint, point.pointNumber);
            target.maxPoint = std::max(target.maxPoint, point.pointNumber);
        }
        // A time of 0 leaves the time extents alone.
        if (timeOfDay != 0.0) {
            const std::int32_t day = point.dayOfYear;
            // The starting values, 999 for the first day and 0 for the last, let the first timed
            // point set both ends.
            if (day < target.firstDay) {
                target.firstDay = day;
                target.firstTime = timeOfDay;
            }
            if (day > target.lastDay) {
                target.lastDay = day;
                target.lastTime = timeOfDay;
            }
            // Several points may share the first or last day, and they need not come in time
            // order: 0.5 followed by 0.4 on the first day moves the first time to 0.4.
            if (day == target.firstDay)
                target.firstTime = std::min(target.firstTime, timeOfDay);
            if (day == target.lastDay)
                target.lastTime = std::max(target.lastTime, timeOfDay);
        }
        // Once a line is out of order it stays so, and no further points are compared. Equal keys
        // count as in order; sources go by time, receivers by point number and then index.
        if (const point_struct* before = target.sorted ? stage.BeforeLast() : nullptr) {
            const point_struct& last = *before;
            if (recType == 'S')
                target.sorted = !(point.timeOfYear() < last.timeOfYear());
            else
                target.sorted = !(point.pointNumber < last.pointNumber ||
                                  (point.pointNumber == last.pointNumber && point.pointIndex < last.pointIndex));
        }
    });
    stage.Finish(lines, source->GetPosition());
    if (!FinishRead(*source, cancelled))
        return false;
    source.reset();
    // With no record read, a single report takes in the ignored lines and all three kinds of
    // refusal; otherwise each kind reports for itself.
    if (RecordsOf(lines) == 0) {
        ignored.Report(fullPath, "source or receiver", {&controls, &malformed, &shortRecords});
    } else {
        controls.Report(fullPath);
        shortRecords.Report(fullPath);
        malformed.Report(fullPath);
    }
    // Every line once, also those that were taken up again after another line.
    for (std::size_t i = 0; i < lines.size(); ++i)
        SummariseLine(lines[i], codeSpans.Of(i));
    // The code spans are kept by the lines' order of reading, so sorting has to wait until every
    // line is summarised.
    SortLines(1);
    if (skippedRecords > 0)
        GetMessageSink().ShowWarning(fullPath + ": " + Utils::CountText(skippedRecords, "record", "records") +
                                     " with an impossible time of day skipped (the first on line " +
                                     std::to_string(firstSkippedLine) + ")");
    return true;
}

}  // namespace Domain::SPS
