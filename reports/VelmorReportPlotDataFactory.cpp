#include "reports/VelmorReportPlotDataFactory.h"

#include "reports/VelmorReportPlotData.h"

namespace App {

std::unique_ptr<ReportPlotData> VelmorReportPlotDataFactory::Create(PlotReportParms& parms,
                                                                    const Domain::ShotEventsUsed& shots) {
    // The line is the caller's for the whole print; a plot copy of its points would cost one per plot.
    static const qc_line_struct none;
    return std::make_unique<VelmorReportPlotData>(results, line ? *line : none, &parms, shots);
}

}  // namespace App
