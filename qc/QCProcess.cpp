/*
 * Runs the QC items of one line and gathers their results, messages and status. Run copies the
 * points and marks the range first, then ProcessItem hands each enabled item to QCItems, and the
 * line's status, statistics and report files follow from the results. Items and ItemTests belong
 * together by index. An item that reports failure adds a message to Errors and the next item still
 * runs, while an exception ends the whole run.
 */
#include "qc/QCProcess.h"

#include "app/MathUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "project/OpenProjectState.h"
#include "project/ProjectParms.h"
#include "qc/FailCodeCopies.h"
#include "qc/QCItems.h"
#include "qc/QCParms.h"
#include "qc/QCRun.h"
#include "qc/QCSpecFailures.h"
#include "qc/QCTests.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <tuple>
#include <utility>

namespace QC {

namespace {

// The item's series in slot order, up to the first slot without an attribute.
void AddSeries(qc_results_struct& result, const Domain::QCParmList& item, std::int32_t slots, double factor) {
    for (std::int32_t j = 0; j < slots; ++j) {
        qc_series_struct series = Domain::MakeQCSeries(item, j, factor);
        // Stops at the first gap: with slots 0, 1 and 3 filled, just 0 and 1 become series.
        if (series.type == -1) break;
        result.series.push_back(std::move(series));
    }
}

}  // namespace

QCProjectValues QCProjectValues::FromParms(const proj_parms_struct& parms) {
    QCProjectValues values;
    values.SpInc = parms.Sp_Inc;
    values.RxInc = parms.Rx_Inc;
    values.RlineInc = parms.Rline_Inc;
    values.KilledCodes = parms.Killed_Codes;
    values.KilledIndexes = parms.Killed_Indexes;
    return values;
}

void QCProcess::CopyPoints() {
    QCPoints.clear();
    if (Line) CopyPointsOf(*Line, QCPoints);
}

// Keeps the order of the line's points, so idx is also the position in the line. An empty line
// leaves an empty list.
void QCProcess::CopyPointsOf(const Domain::SPS::TLineData& line, std::vector<sps_qc_point_struct>& points) {
    points.clear();
    if (line.points.empty()) return;
    const double e0 = line.points.front().easting;
    const double n0 = line.points.front().northing;
    points.reserve(line.points.size());
    for (std::size_t i = 0; i < line.points.size(); ++i) {
        const Domain::SPS::point_struct& p = line.points[i];
        sps_qc_point_struct q;
        q.idx = static_cast<std::int32_t>(i);
        q.point_index = p.pointIndex;
        q.point_num = p.pointNumber;
        q.code = p.pointCode.str();
        q.E = p.easting;
        q.N = p.northing;
        // Straight distance from the first point, not the length along the track: offsets of 30
        // and 40 with a factor of 1 give 50.
        q.distance = std::hypot(p.easting - e0, p.northing - n0) * line.gridUnitFactor;
        points.push_back(std::move(q));
    }
}

// A range equal to the first and last records stands for the whole line and is widened to the
// lowest and highest numbers, because records need not be in order: points 101, 99, 105, 103 with
// range 101 to 103 give 99 to 105. Any other range is returned as it is.
std::pair<double, double> QCRangeOf(const Domain::SPS::TLineData& line) {
    const Domain::SPS::PointList& points = line.points;
    if (points.empty() || line.qcFirstPoint != points.front().pointNumber ||
        line.qcLastPoint != points.back().pointNumber)
        return {line.qcFirstPoint, line.qcLastPoint};
    const auto [lowest, highest] = std::minmax_element(
        points.begin(), points.end(), [](const auto& a, const auto& b) { return a.pointNumber < b.pointNumber; });
    // Keeps the direction of the line: points 105, 107, 99 give 107 to 99.
    if (points.front().pointNumber > points.back().pointNumber) return {highest->pointNumber, lowest->pointNumber};
    return {lowest->pointNumber, highest->pointNumber};
}

// Writes the widened range back to the line. Doing this again changes nothing, since the range
// then already spans the extremes.
void QCProcess::MarkQCRange() {
    if (!Line) return;
    Line->lineMark = true;
    std::tie(Line->qcFirstPoint, Line->qcLastPoint) = QCRangeOf(*Line);
    for (Domain::SPS::point_struct& p : Line->points)
        p.compareMark = Utils::IsBetween(p.pointNumber, Line->qcFirstPoint, Line->qcLastPoint);
}

QCProcess::QCProcess(Domain::SPS::TLineData* line, std::vector<Domain::QCParmList> items,
                     Domain::QCTestParms itemTests, std::string reportFolder, QCProjectValues project)
    : Line(line),
      Items(std::move(items)),
      ItemTests(std::move(itemTests)),
      ReportFolder(std::move(reportFolder)),
      Project(std::move(project)) {
    // Cleared on construction, even if Run is never called.
    if (Line) Line->qcValuesLoaded = false;
}

// True means the run got to its end, not that the line passed or the files were written: look at
// qcStatus, Errors and OutputFailed for those. False means there is no line or something was
// thrown.
bool QCProcess::Run() {
    if (!Line) return false;
    try {
        CopyPoints();
        MarkQCRange();
        std::vector<qc_results_struct> local;
        // Must come before BuildResults, which can set the error status that UpdateLineStatus then
        // leaves in place.
        Line->qcStatus = QCStatusNotProcessed;
        BuildResults(local);
        UpdateLineStatus(local);
        for (qc_results_struct& result : local) {
            if (Host) Host->ResultDone();
            ComputeResultStats(result);
            // Copied, not moved, because the spec failure file below is still written from the
            // local list.
            Results.push_back(result);
        }
        if (Utils::Trim(ReportFolder).empty()) {
            // Without a folder the file would go to the root of the file system.
            Errors.push_back("Cannot write SpecFailures.csv for line " + Line->name +
                             ": the QC category has no report folder");
            OutputFailed = true;
        } else if (!WriteSpecFailures(Utils::CombinePath(ReportFolder, "SpecFailures"), local, Errors)) {
            OutputFailed = true;
        }
        if (FailCodes && Domain::FailCodesInUse(ItemTests)) {
            FailCodeHeader = BuildFailCodeHeader(Items, ItemTests, FailCodes->Precedence());
            WriteFailCodeFile(local.size());
        }
        return true;
    } catch (...) {
        // Results appended before the exception stay in Results.
        Errors.push_back("Error processing line " + Line->name);
        return false;
    }
}

// Relies on Run having just appended this line's results at the end: with 12 results in the list
// and 5 from this line, entries 7 to 11 are passed on.
void QCProcess::WriteFailCodeFile(std::size_t lineResults) {
    FailCodes->Add(*Line, Results.end() - static_cast<std::ptrdiff_t>(lineResults), Results.end(), FailCodeHeader);
}

void QCProcess::BuildResults(std::vector<qc_results_struct>& results) {
    // Used for items past the end of ItemTests, which are still processed but have no tests.
    static const SeriesTests none;
    for (std::size_t i = 0; i < Items.size(); ++i) {
        // The item runs only if this text is exactly 1; a missing position skips it.
        if (Parm(Items[i], 1) != "1") continue;
        ProcessItem(Items[i], i < ItemTests.size() ? ItemTests[i] : none, results);
    }
}

// The type at position 0 picks the handler. A failed item leaves no result, except a comparison
// that finds no line to compare with.
void QCProcess::ProcessItem(const Domain::QCParmList& item, const SeriesTests& tests,
                            std::vector<qc_results_struct>& results) {
    QCItems items(*this);
    qc_results_struct result = Domain::MakeQCResults(item);
    result.line_name = Line->name;
    const double factor = Line->gridUnitFactor;
    bool failed = false;
    switch (ParmInt(item, 0)) {
        case 0:
            AddSeries(result, item, 14, factor);
            if (items.AttributeItem(item, tests, result)) results.push_back(std::move(result));
            else failed = true;
            break;
        case 1: {
            // Returns instead of breaking: an item meant for another file category is no failure
            // and leaves neither result nor message.
            if (Utils::ToInt(Parm(item, 5), -1) != Line->fileCategory) return;
            const std::vector<Domain::SPS::TLineData*> matched = FindMatchingLines(Utils::ToInt(Parm(item, 6), -1));
            if (matched.empty()) {
                failed = true;
                Errors.push_back("Error processing line " + Line->name + ": Comparison - Instr. " + Parm(item, 3) +
                                 ": no matching line");
                Line->qcStatus = QCStatusError;
                // The result is kept without series, so the item still appears among the line's
                // results.
                results.push_back(result);
                break;
            }
            for (const Domain::SPS::TLineData* line : matched) {
                // Each matched line gets its own result, told apart by compare_name: two matches
                // can give two results, and one failing does not drop the other.
                qc_results_struct copy = result;
                copy.compare_name = Utils::ExtractFileName(line->filePath);
                AddSeries(copy, item, 14, factor);
                if (items.CompareItem(*line, item, tests, copy)) results.push_back(std::move(copy));
                else failed = true;
            }
            break;
        }
        case 2:
            AddSeries(result, item, 3, factor);
            if (items.SourceSeparationItem(item, tests, result)) results.push_back(std::move(result));
            else failed = true;
            break;
        case 3:
        case 4: {
            result.series.push_back(Domain::MakeQCSeries(item, 0, factor));
            const bool ok = ParmInt(item, 0) == 3 ? items.KilledStationsItem(item, tests, result)
                                                  : items.MissedStationsItem(item, tests, result);
            if (ok) results.push_back(std::move(result));
            else failed = true;
            break;
        }
        default: failed = true;
    }
    // The name is still intact here, because result is moved from only when its item succeeded.
    if (failed) Errors.push_back("Error processing line " + Line->name + ": " + result.item_name);
}

// An error status stays. Otherwise only TestFail fails the line; the two too-long outcomes do not,
// and a line without results or tests passes.
void QCProcess::UpdateLineStatus(const std::vector<qc_results_struct>& results) {
    if (Line->qcStatus == QCStatusError) return;
    Line->qcStatus = QCStatusPassed;
    for (const qc_results_struct& result : results)
        for (const qc_test_results_struct& tests : result.test_results)
            for (const qc_test_result_struct& test : tests.tests)
                if (test.result == TestFail) Line->qcStatus = QCStatusFailed;
}

void QCProcess::LoadReferenceCodeValues() {
    for (const Domain::SPS::TLineData* line : FindMatchingLines(2)) {
        if (line->lineNumber != Line->lineNumber) continue;
        // Copied first, since the line found may be this very line and the store would then be
        // reading from what it changes.
        const std::map<char, double> values = line->codeBearings;
        Line->StoreCodeValues(values);
        break;
    }
    // Set even when no line was found: it records that the lookup was made, not that it gave
    // values.
    CodeValuesLoaded = true;
}

// Goes by line number over the loaded files of one kind, so the line itself can be among those
// found. A data set other than 0, 1 or 2, such as the -1 of a missing parameter, gives an empty
// list. The pointers lead into the files' own line lists and hold only while those stay unchanged.
std::vector<Domain::SPS::TLineData*> QCProcess::FindMatchingLines(std::int32_t dataSet) const {
    std::vector<Domain::SPS::TLineData*> found;
    int kind = -1;
    if (dataSet == 0) kind = App::KIND_SOURCE;
    if (dataSet == 1) kind = App::KIND_RECEIVER;
    if (dataSet == 2) kind = App::KIND_AUXILIARY;
    if (kind < 0 || !Line) return found;
    App::OpenProjectState::FileSlots& files = App::ProjectState().Files(kind);
    for (std::size_t f = 0; f < files.Size(); ++f) {
        Domain::SPS::TFileData* file = files.Find(f);
        if (!file || !file->loaded) continue;
        for (Domain::SPS::TLineData& line : file->lines)
            if (line.lineNumber == Line->lineNumber) found.push_back(&line);
    }
    return found;
}

// The tests run first, as the failures are collected from their outcomes. Series without
// configured tests collect nothing, and station items get no fail codes.
void QCProcess::RunTests(qc_results_struct& result, const SeriesTests& tests, std::int32_t decimals) {
    QCTests(QCPoints, Errors).Run(result, tests, decimals);
    for (std::size_t s = 0; s < result.series.size() && s < tests.size(); ++s)
        if (!tests[s].empty()) CollectSpecFailures(result, s, tests[s], decimals);
    if (result.qc_type != ItemKilledStations && result.qc_type != ItemMissedStations)
        AssignFailCodes(result, tests, decimals);
}

}  // namespace QC
