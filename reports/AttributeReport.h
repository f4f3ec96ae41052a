/*
 * Two fixed forms of QCSummaryReport: each constructor picks the report's Kind, packs the flags
 * into QCSummaryOptions and hands everything else to the base unchanged. Neither class adds state
 * or overrides anything.
 */
#pragma once
// The attribute (item type 0) and comparison (item type 1) summaries of a QC run.
#include "reports/QCSummaryReport.h"

namespace App {

class AttributeReport : public QCSummaryReport {
public:
    // The second option is fixed to false, so includeEN can be chosen for the comparison report
    // but not here.
    AttributeReport(const std::vector<std::vector<qc_results_struct>>& results, const std::vector<qc_line_struct>& lines,
                    const std::vector<Domain::QCParmList>& items, bool includeSPSFileName,
                    std::vector<std::string>& errors)
        : QCSummaryReport(Kind::Attribute, results, lines, items, QCSummaryOptions{includeSPSFileName, false}, errors) {}
};

class CompareReport : public QCSummaryReport {
public:
    CompareReport(const std::vector<std::vector<qc_results_struct>>& results, const std::vector<qc_line_struct>& lines,
                  const std::vector<Domain::QCParmList>& items, bool includeSPSFileName, bool includeEN,
                  std::vector<std::string>& errors)
        : QCSummaryReport(Kind::Compare, results, lines, items, QCSummaryOptions{includeSPSFileName, includeEN},
                          errors) {}
};

}  // namespace App
