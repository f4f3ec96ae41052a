#pragma once
// The QC of one line of a category: its points copied and its QC range marked, each enabled item
// computed (QCItems) and judged by its tests (QCTests), the line's status set, and its spec failures
// and fail codes recorded (QCSpecFailures). No windows here: the QC window collects the error list
// after a run.
#include "domain/QCRecords.h"
#include "domain/QCVocabulary.h"
#include "domain/SharedRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct proj_parms_struct;

namespace Domain::SPS {
class TLineData;
}

namespace QC {

class ICompareHost;
class IQCRunHost;
class FailCodeCopies;

// The project values that the station counts use.
struct QCProjectValues {
    double SpInc = 0.0;
    double RxInc = 0.0;
    double RlineInc = 0.0;
    std::vector<std::string> KilledCodes;
    std::vector<std::int32_t> KilledIndexes;

    static QCProjectValues FromParms(const proj_parms_struct& parms);
};

// The QC range of the line as its first and last point number. A range from the line's first to its
// last record is the whole line: its lowest to its highest point number, in the direction the line
// runs. A source line runs in time order, so one shot timed before its neighbour can put a middle
// station at an end of it. A range narrowed in the QC window is taken as it is.
std::pair<double, double> QCRangeOf(const Domain::SPS::TLineData& line);

class QCProcess {
public:
    // Per series of the item, its configured tests in order.
    using SeriesTests = std::vector<std::vector<Domain::QCParmList>>;

    enum : std::int32_t { QCStatusNotProcessed = 0, QCStatusError = 1, QCStatusPassed = 2, QCStatusFailed = 3 };

    QCProcess() = default;
    // The line's stored QC values are to be read again by the map after this run.
    QCProcess(Domain::SPS::TLineData* line, std::vector<Domain::QCParmList> items, Domain::QCTestParms itemTests,
              std::string reportFolder, QCProjectValues project);

    // The whole QC of the line: its results are appended to Results, its spec failures to the
    // report folder's "SpecFailures/SpecFailures.csv". False when an exception ended it.
    bool Run();

    // The line being processed; observed, not owned.
    Domain::SPS::TLineData* Line = nullptr;
    // The category's configured items and, per item, per series, their tests.
    std::vector<Domain::QCParmList> Items;
    Domain::QCTestParms ItemTests;
    std::string ReportFolder;
    // The results of the lines run so far.
    std::vector<qc_results_struct> Results;
    // Told once per result of the line, so that a window can show progress; it must not touch the
    // line or the results.
    IQCRunHost* Host = nullptr;
    // "SpecFailures.csv" could not be written for this line (the message is in Errors).
    bool OutputFailed = false;
    bool CodeValuesLoaded = false;
    // Gathers the fail-code copy of the line when a test uses fail codes; none without it.
    FailCodeCopies* FailCodes = nullptr;
    // The H26 block of the fail-code copy (QC::BuildFailCodeHeader).
    std::vector<std::string> FailCodeHeader;
    QCProjectValues Project;
    // Shows the comparison's boxes; none are shown without it.
    ICompareHost* CompareHost = nullptr;
    // The QC points of the line being processed; value position k takes its distance from
    // QCPoints[result.point_indexes[k]].
    std::vector<sps_qc_point_struct> QCPoints;
    // Messages of the run, shown after it.
    std::vector<std::string> Errors;

    // The item's tests on its result, then the spec counts of each series and, but for killed and
    // missed stations, the fail codes of its failed points.
    void RunTests(qc_results_struct& result, const SeriesTests& tests, std::int32_t decimals);

    void BuildResults(std::vector<qc_results_struct>& results);
    void ProcessItem(const Domain::QCParmList& item, const SeriesTests& tests, std::vector<qc_results_struct>& results);
    // Failed only by a FAIL test result; an error status stays.
    void UpdateLineStatus(const std::vector<qc_results_struct>& results);
    // The per-code reference values of the auxiliary line of the same number, once per line.
    void LoadReferenceCodeValues();

    // QCPoints from the line's points, distances from its first point in grid units.
    void CopyPoints();
    static void CopyPointsOf(const Domain::SPS::TLineData& line, std::vector<sps_qc_point_struct>& points);
    // Only points within the line's QC point range take part in the items; the line's range becomes
    // QCRangeOf(line).
    void MarkQCRange();
    // The loaded lines of data set 0 (source), 1 (receiver) or 2 (auxiliary) with the line's number.
    // Their flags are left alone, so that a comparison never changes what later items or the map take.
    std::vector<Domain::SPS::TLineData*> FindMatchingLines(std::int32_t dataSet) const;
    // The line with the fail codes of its last results into its file's copy in FailCodes, which
    // writes the copies once the run is over.
    void WriteFailCodeFile(std::size_t lineResults);
};

}  // namespace QC
