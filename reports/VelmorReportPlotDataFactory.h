#pragma once
// Makes the plot data of the QC report's plots over one QC result of a line.
#include "domain/QCRecords.h"
#include "reports/ReportPlotData.h"

namespace App {

class VelmorReportPlotDataFactory : public ReportPlotDataFactory {
public:
    // Both are the caller's and must outlive the factory and every data object it made.
    VelmorReportPlotDataFactory(const qc_results_struct* results, const qc_line_struct* line)
        : results(results), line(line) {}

    std::unique_ptr<ReportPlotData> Create(PlotReportParms& parms, const Domain::ShotEventsUsed& shots) override;

private:
    const qc_results_struct* results;
    const qc_line_struct* line;
};

}  // namespace App
