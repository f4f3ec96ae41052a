#pragma once
// Prints a list of report plots into a report writer: several plots per page in a grid of cells,
// page-layout marker plots that change the grid, orientation and header between groups, outline
// entries for the groups and, when asked, each plot's data as CSV columns.
#include <functional>
#include <string>
#include <vector>

#include "domain/ShotEvents.h"
#include "reports/ReportPlotDefinitions.h"

namespace Gui {
class Canvas;
}

namespace App {

class ReportPlot;
class ReportPlotDataFactory;
class ReportWriter;

struct PlotCellLayout {
    double scale = 1.0;
    int area_width = 0, area_height = 0;
    int cell_x = 0, cell_y = 0, cell_width = 0, cell_height = 0;
};

class ReportMultiplot {
public:
    // The plots stay the caller's.
    ReportMultiplot(const std::vector<ReportPlot*>& plots, const plot_page_layout_struct& layout);

    // True when every plot was handled and the run was not stopped; false as well when the document
    // could not be started.
    bool Print(const MultiplotReportParms& settings, ReportWriter* writer, ReportPlotDataFactory* factory,
               const Domain::ShotEventsUsed& shots);

    bool BeginDocument(const MultiplotReportParms& settings, ReportWriter* writer);
    void SetHeaderTexts(const MultiplotReportParms& settings, ReportWriter& writer, const std::string& title);
    bool PrintPlot(const MultiplotReportParms& settings, ReportPlot& plot, Gui::Canvas* canvas, int fontSize,
                   int cellWidth, int cellHeight, int cellX, int cellY);
    // Counts below 1 are taken as 1, so that no grid divides by zero.
    static PlotCellLayout GetCellLayout(ReportWriter& writer, bool bitmapMode, const plot_page_layout_struct& layout,
                                        int row, int column);
    // A grid cell grown to the page's free height shared by the rows the page holds, less roomAfter
    // (the area's pixels written below them) as long as the cell keeps at least its grid share;
    // without that room when it does not fit. Never smaller than the grid's share.
    static void ShareFreeHeight(PlotCellLayout& cell, int row, int rowsOnPage, int roomAfter);

    const plot_page_layout_struct& PageLayout() const { return page_layout; }

    // The questions of a run, put through the caller (the window tier installs message boxes):
    // a warning with OK, and an error asking whether to go on (Yes gives true).
    std::function<void(const std::string&)> ShowWarning = [](const std::string&) {};
    std::function<bool(const std::string&)> AskContinue = [](const std::string&) { return true; };

private:
    std::vector<ReportPlot*> plots;
    plot_page_layout_struct page_layout;
    bool csv_failure_reported = false;
};

}  // namespace App
