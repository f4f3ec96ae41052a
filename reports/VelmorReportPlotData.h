#pragma once
// The data of one QC report plot: the series of a line's QC result that the plot selects, one point
// per position of the result's point list with its position as x. Building the data also sets the
// plot's kind, caption, series flag and spec limits from the result.
#include "domain/QCRecords.h"
#include "reports/ReportPlotData.h"

namespace App {

class VelmorReportPlotData : public ReportPlotData {
public:
    // The result and the line must outlive the data.
    VelmorReportPlotData(const qc_results_struct* results, const qc_line_struct& line, PlotReportParms* parameters,
                         const Domain::ShotEventsUsed& shots);
    ~VelmorReportPlotData() override;

    // Any failure while filling gives false with the data as far as it was filled; a series index
    // that names no series of the result gives false, never a read past the series.
    bool Build() override;

private:
    const qc_series_struct* SeriesAt(std::int32_t index) const;

    const qc_results_struct* results;
    const qc_line_struct& line;
    PlotReportParms* parameters;
};

}  // namespace App
