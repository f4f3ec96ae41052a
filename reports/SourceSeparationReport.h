/*
 * Fixes the report kind to source separation and leaves all the work to QCSummaryReport.
 */
#pragma once
// The source-separation (item type 2) summaries of a QC run.
#include "reports/QCSummaryReport.h"

namespace App {

class SourceSeparationReport : public QCSummaryReport {
public:
    // The second summary option is always false here; callers choose only whether the SPS file
    // name is included.
    SourceSeparationReport(const std::vector<std::vector<qc_results_struct>>& results,
                           const std::vector<qc_line_struct>& lines, const std::vector<Domain::QCParmList>& items,
                           bool includeSPSFileName, std::vector<std::string>& errors)
        : QCSummaryReport(Kind::SourceSeparation, results, lines, items, QCSummaryOptions{includeSPSFileName, false},
                          errors) {}
};

}  // namespace App
