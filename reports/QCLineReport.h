#pragma once
// The QC report of one processed line: the text of its test report, one section per QC result, and
// the PDF and text reports written from it by the QC report manager.
#include <cstdint>
#include <string>
#include <vector>

#include "domain/QCRecords.h"
#include "reports/QCReportManager.h"

struct qc_report_parms_struct {
    qc_report_parms_struct(const std::vector<qc_results_struct>& results, const qc_line_struct& line,
                           const std::string& reportFolder, const std::string& reportPrefix,
                           std::int32_t plotsPerPage, std::vector<std::string>& errors)
        : results(results), line(line), report_folder(reportFolder), report_prefix(reportPrefix),
          plots_per_page(plotsPerPage), errors(errors) {}

    const std::vector<qc_results_struct>& results;
    const qc_line_struct& line;
    const std::string& report_folder;
    const std::string& report_prefix;
    std::int32_t plots_per_page;
    std::vector<std::string>& errors;
};

// One section per result. A failing range that points outside the result's point list or the
// line's points is reported in errors instead of being printed.
std::vector<std::vector<std::string>> QCReportSections(const std::vector<qc_results_struct>& results,
                                                       const qc_line_struct& line, std::vector<std::string>& errors);

// True when the line's PDF report was written. False, with a message, when the line has no results
// or the report could not be written (its failures go to the errors).
bool WriteQCReports(const qc_report_parms_struct& parms, const Domain::QCReportOptions& options);
