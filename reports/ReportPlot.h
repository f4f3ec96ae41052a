#pragma once
// One plot of a printed report: its parameters, the line's shots and, while it is printed, its data
// and the plotter that draws it.
#include <memory>
#include <string>

#include "domain/ShotEvents.h"
#include "gui/canvas/Canvas.h"
#include "reports/ReportPlotData.h"
#include "reports/ReportPlotDefinitions.h"
#include "reports/ReportPlotter.h"

namespace App {

class ReportPlot {
public:
    ReportPlot(std::int32_t plotKind, const std::string& name, std::int32_t itemIndex);
    ~ReportPlot();
    ReportPlot(const ReportPlot&) = delete;
    ReportPlot& operator=(const ReportPlot&) = delete;

    void SetDefaults();
    // Makes and fills the data through the factory; false without a factory or data.
    bool BuildData();
    void ReleaseData();
    void Draw(Gui::Canvas& canvas, int fontSize, int width, int height, int left, int top);
    void BuildSeriesText();

    PlotReportParms parms;
    Domain::ShotEventsUsed shot_events;
    bool spare_flag = false;
    ReportPlotDataFactory* data_factory = nullptr;
    std::unique_ptr<ReportPlotData> data;
    std::unique_ptr<ReportPlotter> plotter;
    bool data_ok = false;
};

}  // namespace App
