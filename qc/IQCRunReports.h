#pragma once
// What a QC run writes besides the database: the report of each processed line and, after the last
// line, the survey summaries. The run only knows this interface; the report library implements it and
// the QC window hands the implementation to the run. Failures are appended to the errors as texts,
// never thrown.
#include "domain/QCRecords.h"
#include "domain/QCVocabulary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QC {

struct QCReportSettings {
    std::string ReportFolder;
    // The category's report prefix as the project holds it.
    std::string ReportPrefix;
    std::int32_t PlotsPerPage = 1;
    // Project options: the SPS file's name in report names, a text file of the test results.
    bool IncludeSPSFileName = false;
    bool WriteTestResultsText = false;
    // "Include EN in compare csv".
    bool IncludeEN = false;
};

class IQCRunReports {
public:
    virtual ~IQCRunReports() = default;
    // The PDF (and, when asked for, text) report of one processed line; false when no PDF report was
    // written (no results, or the writing failed). A report may reach its name only as the run goes
    // on: all are there, or told in WriteSummaries' errors, when WriteSummaries returns.
    virtual bool WriteLineReport(const qc_line_struct& line, const std::vector<qc_results_struct>& results,
                                 const QCReportSettings& settings, std::vector<std::string>& errors) = 0;
    // True when WriteLineReport may run on threads of their own, several at once, beside the run's
    // calls of the others: the run then writes lines' reports while it goes on with the next lines.
    virtual bool WritesInBackground() const { return false; }
    // Each line of the run in order, processed or not, with its results: the summaries keep only what
    // they need of it, so that a long run does not hold every line's results.
    virtual void AddToSummaries(const qc_line_struct& line, const std::vector<qc_results_struct>& results,
                                const std::vector<Domain::QCParmList>& items, const QCReportSettings& settings,
                                std::vector<std::string>& errors) = 0;
    // After the last line: the comparison, attribute and source-separation summaries of the lines added.
    virtual void WriteSummaries(const std::vector<Domain::QCParmList>& items, const Domain::QCTestParms& tests,
                                const QCReportSettings& settings, std::vector<std::string>& errors) = 0;
};

}  // namespace QC
