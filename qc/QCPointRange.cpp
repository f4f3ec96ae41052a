/*
 * Changes a line's QC range in three steps: the input is resolved to two ends, a warning is worded
 * for ends that are no point of the line, and the found ends are applied. The two found flags
 * carry the decision between the steps, so one valid end can be applied while the other stays as
 * it was.
 */
#include "qc/QCPointRange.h"

#include "app/StringUtils.h"
#include "app/VectorUtils.h"
#include "db/QCDBManager.h"
#include "domain/SPSLineData.h"
#include "qc/QCRun.h"
#include "qc/SPSListRows.h"

#include <exception>

namespace QC {

namespace {

bool IsPointOf(const Domain::SPS::TLineData& line, double number) {
    // Compared exactly, without rounding: 101.4 does not find point 101.
    for (const Domain::SPS::point_struct& point : line.points)
        if (point.pointNumber == number) return true;
    return false;
}

}  // namespace

PointRangeEdit ResolvePointRange(const Domain::SPS::TLineData& line, const std::string& firstText,
                                 const std::string& lastText, bool revert) {
    PointRangeEdit edit;
    // A line without points has no ends to revert to, so the texts are used and neither end is
    // found.
    if (revert && !line.points.empty()) {
        edit.First = line.points.front().pointNumber;
        edit.Last = line.points.back().pointNumber;
        edit.FirstText = GeneralNumberText(edit.First);
        edit.LastText = GeneralNumberText(edit.Last);
    } else {
        edit.FirstText = Utils::Trim(firstText);
        edit.LastText = Utils::Trim(lastText);
        edit.First = Utils::ToDoubleTrimmed(edit.FirstText, 0.0);
        edit.Last = Utils::ToDoubleTrimmed(edit.LastText, 0.0);
    }
    edit.FirstFound = IsPointOf(line, edit.First);
    edit.LastFound = IsPointOf(line, edit.Last);
    return edit;
}

std::string PointRangeWarning(const std::string& lineName, const PointRangeEdit& edit) {
    if (edit.FirstFound && edit.LastFound) return {};
    std::string text = "Line " + lineName;
    if (!edit.FirstFound) text += "\n\nPoint " + edit.FirstText + " does not exist in line";
    if (!edit.LastFound) text += "\n\nPoint " + edit.LastText + " does not exist in line";
    return text;
}

bool ApplyPointRange(const std::string& projectFolder, Domain::SPS::TLineData& line, const PointRangeEdit& edit,
                     std::string& error) {
    error.clear();
    // Nothing to change counts as success, and the database is not opened.
    if (!edit.FirstFound && !edit.LastFound) return true;
    const double oldFirst = line.qcFirstPoint;
    const double oldLast = line.qcLastPoint;
    if (edit.FirstFound) line.qcFirstPoint = edit.First;
    if (edit.LastFound) line.qcLastPoint = edit.Last;
    bool stored = false;
    try {
        if (projectFolder.empty()) {
            error = "the project has no folder";
        } else {
            qc_line_struct record;
            MakeQCLine(line, Domain::SPS::QCLineName(line), record, true);
            DB::QCDBManager manager(projectFolder);
            // Read into a copy, so that a failed read leaves the built record whole.
            qc_line_struct readBack = record;
            // A stored line keeps its stored record and points; a new one takes the built ones.
            if (manager.ReadLinePoints(readBack, true)) record = readBack;
            // Clears what the read may have reported, so the text fetched after a failed write
            // belongs to the write.
            manager.ClearErrors();
            // Set after the read, because a stored record brings its old range with it.
            if (edit.FirstFound) record.fsp = edit.First;
            if (edit.LastFound) record.lsp = edit.Last;
            stored = manager.WriteLinePoints(record);
            if (!stored) {
                error = Utils::Trim(manager.GetErrorText());
                if (error.empty()) error = "Unable to write the QC database " + manager.Path();
            }
        }
    } catch (const std::exception& failure) {
        error = failure.what();
    }
    // Reached by an empty folder, a failed write and a caught exception alike.
    if (!stored) {
        line.qcFirstPoint = oldFirst;
        line.qcLastPoint = oldLast;
    }
    return stored;
}

}  // namespace QC
