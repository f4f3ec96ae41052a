#include "reports/QCRunReports.h"

#include "reports/AttributeReport.h"
#include "reports/QCLineReport.h"
#include "reports/SourceSeparationReport.h"

namespace App {

bool QCRunReports::WriteLineReport(const qc_line_struct& line, const std::vector<qc_results_struct>& results,
                                   const QC::QCReportSettings& settings, std::vector<std::string>& errors) {
    const qc_report_parms_struct parms(results, line, settings.ReportFolder, settings.ReportPrefix,
                                       settings.PlotsPerPage, errors);
    return WriteQCReports(parms, Domain::QCReportOptions{project_name, settings.IncludeSPSFileName,
                                                         settings.WriteTestResultsText});
}

void QCRunReports::WriteSummaries(const std::vector<qc_line_struct>& lines,
                                  const std::vector<std::vector<qc_results_struct>>& results,
                                  const std::vector<Domain::QCParmList>& items, const Domain::QCTestParms&,
                                  const QC::QCReportSettings& settings, std::vector<std::string>& errors) {
    CompareReport(results, lines, items, settings.IncludeSPSFileName, settings.IncludeEN, errors).Write();
    AttributeReport(results, lines, items, settings.IncludeSPSFileName, errors).Write();
    SourceSeparationReport(results, lines, items, settings.IncludeSPSFileName, errors).Write();
}

}  // namespace App
