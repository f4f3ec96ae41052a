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
    // written (no results, or the writing failed).
    virtual bool WriteLineReport(const qc_line_struct& line, const std::vector<qc_results_struct>& results,
                                 const QCReportSettings& settings, std::vector<std::string>& errors) = 0;
    // The comparison, attribute and source-separation summaries, in that order, over the processed
    // lines; results[i] belongs to lines[i].
    virtual void WriteSummaries(const std::vector<qc_line_struct>& lines,
                                const std::vector<std::vector<qc_results_struct>>& results,
                                const std::vector<Domain::QCParmList>& items, const Domain::QCTestParms& tests,
                                const QCReportSettings& settings, std::vector<std::string>& errors) = 0;
};

}  // namespace QC
