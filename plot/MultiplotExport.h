#pragma once
// What the multiplot window writes and shows about its plots, without the window: the CSV export
// of plot data, the data table's rows with their copy and save texts, the info-panel texts, the
// printed page layout, the palette file, the plot-list search and the overlay choice.
#include <array>
#include <string>
#include <vector>

#include "gui/canvas/Canvas.h"

class QImage;
#include "plot/SinglePlot.h"

namespace MultiplotExport {

// "0.#": one decimal, a trailing ".0" dropped.
std::string FormatOneDecimalAtMost(double value);
// The X label's caption less its last character ("SP:" gives "SP").
std::string XColumnName(const std::string& xLabelCaption);

// The plot-data CSV: header, then one line per point of each plot (lines of points below status 3
// end after the X columns). Lines end with CR LF.
struct CsvOptions {
    std::string XColumn = "SP";
    bool XIsShotPoint = true;
    bool TimeColumn = false;
};
std::string PlotCsvHeader(const CsvOptions& options, const std::vector<std::string>& seriesNames);
std::string PlotCsvLines(const SinglePlot& plot, const std::string& plotName, const CsvOptions& options);

// Where the CSV export proposes its file: the user's last export folder, else the project folder,
// else the home folder; never the root of the file system.
std::string ProposedCsvPath(const std::string& lastExportFolder, const std::string& projectFolder,
                            const std::string& caption);

// The data table of one plot: header "Point", the X column, the series (one series: the plot's name).
std::vector<std::vector<std::string>> DataTableRows(const SinglePlot& plot, const std::string& plotName,
                                                    const std::vector<std::string>& seriesNames,
                                                    const std::string& xColumn, bool xIsShotPoint);
// Every row, fields quoted as they need for that separator, CR LF after each line.
std::string DataTableText(const std::vector<std::vector<std::string>>& rows, char separator);
// The block [top..bottom] × [left..right], cells joined by tabs, CR LF after each line.
std::string DataTableCopyText(const std::vector<std::vector<std::string>>& rows, int top, int left, int bottom, int right);
// "name", "name - other", then " (ROC)", " (Delta)" or " (PolyD)".
std::string DataTableCaption(const std::string& plotName, const std::string& comparedName, const DerivedModes& modes);

struct PlotInfoTexts {
    std::string PlotName;
    std::string SeriesType;
    std::string Mean;
    std::string Stdev;
    std::string NumObs;
    std::string CompareLabel;
    std::string CompareName;
};
// previousMean is kept when the mean is the no-value marker.
PlotInfoTexts MakePlotInfo(const SinglePlot& plot, const std::string& plotName, const std::string& activeSeriesName,
                           const std::string& comparedName, const std::string& previousMean);

struct ReadoutTexts {
    std::string X;
    std::string Time;
    std::string Point;
    std::string Y;
};
// The read-out for a mouse at pixel x of the plot.
ReadoutTexts MakeReadout(const SinglePlot& plot, int px, int activeSeries, bool xIsShotPoint, bool showDescription,
                         bool showShotText, const std::string& xFormat = "%.1f");

// Printed pages: plots placed rows × columns per page.
struct PrintSlot {
    int Page = 0;  // from 0
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};
int PrintPageCount(int plots, int rowsPerPage, int columnsPerPage);
std::string PrintPageText(int page, int pageCount);  // "Page 1 of 2"
// The room a printed page gives its plots: the page's width, the band between the header's bottom and
// the footer's top, and the height each plot's text under it takes (axis labels, title, statistics).
struct PrintArea {
    int Width = 0;
    int Top = 0;
    int Bottom = 0;
    int TextBelow = 0;
};
// Slots rows × columns per page inside the area; each slot's text under it ends above the next row and
// above the area's bottom.
std::vector<PrintSlot> PrintLayout(int plots, int rowsPerPage, int columnsPerPage, const PrintArea& area);
// The printer's job title: every "." a blank.
std::string PrintJobTitle(const std::string& title);
// The title of one printed plot: the window caption and the plot's name. A name that begins with
// the caption's last words ("ROV OR - Line 5002" and "Line 5002 - Depth") repeats them once, and
// otherwise the two are joined by " - ".
std::string PlotPrintTitle(const std::string& caption, const std::string& plotName);

// Sixteen colours: series 0..9, interpolation, edit, cursor, nominal, grid, background.
using Palette = std::array<Gui::Colour, 16>;
bool WritePalette(const std::string& path, const Palette& palette, std::string* errorText = nullptr);
// A short file changes only the colours it holds; false when it cannot be read.
bool ReadPalette(const std::string& path, Palette& palette, std::string* errorText = nullptr);

// Case-insensitive search from after (or before) the current item; no wrap; -1 when none matches.
int FindNext(const std::vector<std::string>& items, int current, const std::string& text);
int FindPrevious(const std::vector<std::string>& items, int current, const std::string& text);

// The overlay hint: of the 5 x 5 pixels centred on (x, y), scanned column by column from the left
// and each column from the top, the first whose colour is the drawing colour of the plot (0) or of
// one of its overlays (1..count); -1 when none is, or the plot has no overlays.
int OverlayAtPixel(const QImage& image, int x, int y, int overlayCount);

// Appends the chosen rows not yet overlaid, in list order, up to 50 in all.
void AppendOverlays(std::vector<std::int32_t>& overlays, const std::vector<int>& chosenRows);

}  // namespace MultiplotExport
