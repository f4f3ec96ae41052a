#pragma once
// Draws one report plot into a rectangular cell of a canvas: axes with ticks and grid, the series as
// lines, bars or markers, spec-limit lines, a title and a legend line with each series' statistics,
// or a red message when there is nothing to draw. Everything is in canvas pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "app/Definitions.h"
#include "gui/canvas/Canvas.h"
#include "plot/AxisTicks.h"
#include "reports/ReportPlotDefinitions.h"
#include "reports/ReportPlotterRules.h"

namespace App {

class ReportPlotData;

class ReportPlotter {
public:
    // The definition and the data stay the caller's; the data may be absent.
    ReportPlotter(PlotReportParms& parms, const ReportPlotData* data);

    void Plot(bool hasData, Gui::Canvas& canvas, int fontSize, int cellWidth, int cellHeight, int cellLeft, int cellTop);

    // What the last drawing decided, for callers and tests.
    double YMin() const { return y_min; }
    double YMax() const { return y_max; }
    double XMax() const { return x_max; }
    const PlotFormats& Formats() const { return formats; }
    // The value axis' labels where they stand; none when the plot hides its values.
    const std::vector<AxisTick>& YTicks() const { return y_ticks; }
    // The across axis' ticks; a label left out because it would touch the one before is empty.
    const std::vector<AxisTick>& XTicks() const { return x_ticks; }
    const std::vector<SeriesStatValues>& SeriesStats() const { return series_stats; }
    int Passes() const { return passes; }
    int Failures() const { return failures; }
    int PointsDrawn() const { return drawn; }
    const std::string& LegendText() const { return legend_text; }

private:
    void ComputeRanges();
    void LayOut();
    void ComputeScales();
    void DrawAxes();
    int DrawSeries(const ReportPlotData& data, std::size_t i, Gui::Colour colour);
    void DrawLegend();
    void DrawScatterLegend();
    void DrawSpecLimits();
    void DrawNoData(bool hasData);

    int PixelX(double x) const;
    int PixelY(double y) const;
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    // A series' strokes gathered into polylines, each drawn once reduced to the device's columns.
    void StrokeMove(double x, double y);
    void StrokeLine(double x, double y);
    void StrokeFlush();
    double ClampX(double x) const;
    double ClampY(double y) const;
    std::string Format(const std::string& pattern, double value) const;
    int TextHeight() const;
    bool Scatter() const { return parms.plot_mode == MODE_SCATTER; }

    PlotReportParms& parms;
    const ReportPlotData* data;
    Gui::Canvas* canvas = nullptr;
    std::vector<SeriesStatValues> series_stats;
    int left_margin = 0, right_margin = 0, top_margin = 0, label_height = 0;
    int cell_width = 0, cell_height = 0, cell_left = 0, cell_top = 0;
    double y_min = 0, y_max = 0, x_min = 0, x_max = 0;
    double x_factor = 1, y_factor = 1, plot_width = 0, plot_height = 0;
    int title_y = 0, legend_y = 0, footer_height = 0;
    int font_size = 8;
    int passes = 0, failures = 0;
    int drawn = 0;
    PlotFormats formats;
    std::vector<AxisTick> x_ticks;
    std::vector<AxisTick> y_ticks;
    std::string legend_text;
    std::vector<DevicePoint> stroke;
};

}  // namespace App
