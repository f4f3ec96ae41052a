#pragma once
// The QC of the lines of one category: the statistical tests on the value series of each QC item's
// result, the values outside each spec, and the fail codes of the points. No windows here: the QC
// window collects the error list after a run.
#include "domain/QCRecords.h"
#include "domain/QCVocabulary.h"
#include "domain/SharedRecords.h"

#include <cstdint>
#include <string>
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
    // The H26 block of the fail-code copy.
    std::vector<std::string> FailCodeHeader;
    QCProjectValues Project;
    // Shows the comparison's boxes; none are shown without it.
    ICompareHost* CompareHost = nullptr;
    // The QC points of the line being processed; value position k takes its distance from
    // QCPoints[result.point_indexes[k]].
    std::vector<sps_qc_point_struct> QCPoints;
    // Messages of the run, shown after it.
    std::vector<std::string> Errors;

    void RunTests(qc_results_struct& result, const SeriesTests& tests, std::int32_t decimals);

    void TestTotal(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                   std::int32_t decimals);
    void TestPercent(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                     std::int32_t decimals);
    void TestConsecutive(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                         std::int32_t decimals);
    void TestWindowCount(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                         std::int32_t decimals);
    void TestDistanceCount(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                           std::int32_t decimals);
    void TestWindowAbsAverage(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                              std::int32_t decimals);
    void TestDistanceAbsAverage(qc_results_struct& result, std::size_t series,
                                const Domain::QCParmList& test, std::int32_t decimals);
    void TestAbsAverage(qc_results_struct& result, std::size_t series, const Domain::QCParmList& test,
                        std::int32_t decimals);

    // Summed failure weights of the values first..last, both included.
    static double CountWindowFailures(const std::vector<double>& values, std::int64_t first, std::int64_t last,
                                      double min, double max, std::int32_t decimals, std::int32_t itemType);

    void CollectSpecFailures(qc_results_struct& result, std::size_t series,
                             const std::vector<Domain::QCParmList>& tests, std::int32_t decimals);
    void AssignFailCodes(qc_results_struct& result, const SeriesTests& tests, std::int32_t decimals);

    void BuildResults(std::vector<qc_results_struct>& results);
    void ProcessItem(const Domain::QCParmList& item, const SeriesTests& tests, std::vector<qc_results_struct>& results);
    // Failed only by a FAIL test result; an error status stays.
    void UpdateLineStatus(const std::vector<qc_results_struct>& results);
    bool AttributeItem(const Domain::QCParmList& item, const SeriesTests& tests, qc_results_struct& result);
    // The per-code reference values of the auxiliary line of the same number, once per line.
    void LoadReferenceCodeValues();

    // QCPoints from the line's points, distances from its first point in grid units.
    void CopyPoints();
    static void CopyPointsOf(const Domain::SPS::TLineData& line, std::vector<sps_qc_point_struct>& points);
    // Only points within the line's QC point range take part in the items.
    void MarkQCRange();
    // Separation of the line's two sources, each shot against the other source's track at its time.
    bool SourceSeparationItem(const Domain::QCParmList& item, const SeriesTests& tests, qc_results_struct& result);
    // The loaded lines of data set 0 (source), 1 (receiver) or 2 (auxiliary) with the line's number.
    // Their flags are left alone, so that a comparison never changes what later items or the map take.
    std::vector<Domain::SPS::TLineData*> FindMatchingLines(std::int32_t dataSet) const;
    // The line against one line of the compare data set, every point of that line eligible.
    bool CompareItem(const Domain::SPS::TLineData& matched, const Domain::QCParmList& item, const SeriesTests& tests,
                     qc_results_struct& result);
    bool KilledStationsItem(const Domain::QCParmList& item, const SeriesTests& tests, qc_results_struct& result);
    // False, with a message, when the line's point increment is unknown or 0.
    bool MissedStationsItem(const Domain::QCParmList& item, const SeriesTests& tests, qc_results_struct& result);

    // The H26 block listing the fail codes in use, in the precedence order.
    void BuildFailCodeHeader(const std::string& precedence);
    // The line with the fail codes of its last results into its file's copy in FailCodes, which
    // writes the copies once the run is over.
    void WriteFailCodeFile(std::size_t lineResults);

    // Appends the rows of the results' specs with failures to folder/SpecFailures.csv; false, with a
    // message, when the folder or the file cannot be had.
    bool WriteSpecFailures(const std::string& folder, const std::vector<qc_results_struct>& results);

private:
    // M, or the whole series with a message when it has fewer than M values.
    std::int64_t WindowLength(const qc_test_result_struct& record, const qc_results_struct& result, std::int64_t n,
                              std::int32_t m);
    double DistanceAt(const qc_results_struct& result, std::size_t position) const;
};

}  // namespace QC
