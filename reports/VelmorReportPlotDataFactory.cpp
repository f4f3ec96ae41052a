#include "reports/VelmorReportPlotDataFactory.h"

#include "reports/VelmorReportPlotData.h"

namespace App {

std::unique_ptr<ReportPlotData> VelmorReportPlotDataFactory::Create(PlotReportParms& parms,
                                                                    const Domain::ShotEventsUsed& shots) {
    return std::make_unique<VelmorReportPlotData>(results, line ? *line : qc_line_struct{}, &parms, shots);
}

}  // namespace App
