#pragma once
// One plot of a printed report: its parameters, the line's shots and, while it is printed, its data
// and the plotter that draws it; it also writes its numbers as CSV columns.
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
    // Writes the file, or adds this plot's columns to the right of an existing one (rows for points
    // the file does not have yet are added); false, with the file and the reason in errorText, when it
    // cannot be read or written.
    bool WriteCSV(const std::string& path, bool lineNameColumn, const std::string& lineName,
                  std::string* errorText = nullptr);
    std::string GetColumnHeader() const;
    std::string GetValuesRow(std::int32_t point) const;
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
