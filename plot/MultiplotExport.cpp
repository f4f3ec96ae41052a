/*
 * Turns plots and window choices into texts, page slots and palette bytes, keeping no state of its
 * own between calls. A point's shot is found by adding the plot's lookup offset to x and taking
 * the nearest entry, so the CSV export, the data table and the read-out agree. PlotCsvHeader and
 * PlotCsvLines must get the same options or their columns drift apart. DataTableRows builds the
 * rows that DataTableText and DataTableCopyText then join.
 */
#include "plot/MultiplotExport.h"

#include "app/UserFolders.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/CsvText.h"
#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "app/StringUtils.h"
#include "domain/ShotEvents.h"

namespace MultiplotExport {

// The ".0" is cut before the test for a negative zero: -0.04 prints as "-0.0", becomes "-0" and
// ends as "0", while 3.04 gives "3" and 3.06 gives "3.1".
std::string FormatOneDecimalAtMost(double value) {
    std::string text = FormatValue("%.1f", value);
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    if (text == "-0") text = "0";
    return text;
}

std::string XColumnName(const std::string& caption) { return caption.empty() ? caption : caption.substr(0, caption.size() - 1); }

std::string PlotCsvHeader(const CsvOptions& options, const std::vector<std::string>& seriesNames) {
    std::vector<std::string> fields = {"Plot Name", options.XColumn};
    if (options.XIsShotPoint && options.TimeColumn) fields.push_back("Time");
    fields.insert(fields.end(), seriesNames.begin(), seriesNames.end());
    return Utils::CsvLine(fields) + "\r\n";
}

namespace {

// The list must be tested for emptiness first, since the index found is used on it directly; a
// plot without shots shows x itself.
std::string ShotLabel(const SinglePlot& plot, double x) {
    if (plot.shotSummaries.empty()) return FormatOneDecimalAtMost(x);
    const auto k = Domain::NearestShotIndex(plot.shotSummaries, x + plot.shotLookupOffset);
    return plot.shotSummaries[static_cast<std::size_t>(k)].ShotText(0);
}

}  // namespace

std::string PlotCsvLines(const SinglePlot& plot, const std::string& plotName, const CsvOptions& options) {
    std::string out;
    for (int i = 0; i < plot.pointCount; ++i) {
        std::vector<std::string> fields = {plotName};
        if (options.XIsShotPoint) {
            fields.push_back(ShotLabel(plot, plot.x[i]));
            // This is the sum ShotLabel looks the shot up by, not the time of the shot it found.
            if (options.TimeColumn) fields.push_back(FormatValue("%.1f", plot.x[i] + plot.shotLookupOffset));
        } else {
            fields.push_back(FormatOneDecimalAtMost(plot.x[i]));
        }
        // The series fields are left off here, not written blank, so such a line is shorter than
        // the header; DataTableRows pads its rows instead.
        if (plot.status[i] >= POINT_STATUS_USED)
            for (int s = 0; s < plot.seriesCount; ++s) fields.push_back(FormatValue(plot.yLabelFormat, plot.values[s][i]));
        out += Utils::CsvLine(fields) + "\r\n";
    }
    return out;
}

std::string ProposedCsvPath(const std::string& lastExportFolder, const std::string& projectFolder, const std::string& caption) {
    std::error_code ec;
    std::filesystem::path folder;
    for (const std::string& candidate : {lastExportFolder, projectFolder}) {
        // With an error code passed in, a path that cannot be examined does not throw; it counts
        // as no folder and the next candidate is tried.
        if (!candidate.empty() && std::filesystem::is_directory(candidate, ec)) {
            folder = candidate;
            break;
        }
    }
    if (folder.empty()) {
        const std::string home = Utils::GetHomeFolder();
        folder = home.empty() ? "." : home;
    }
    // A line name may carry any byte; a NUL would cut the path short and control bytes make names
    // nobody can type.
    std::string name = Utils::MakeValidFileName(caption, " ");
    // The cast matters where char is signed: bytes of UTF-8 letters would be negative there, pass
    // the test below 0x20 and be blanked.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    // Trimming follows the replacement so that blanks made from control bytes at the ends go too;
    // a caption of nothing else becomes "Plots".
    name = Utils::Trim(name);
    if (name.empty()) name = "Plots";
    return (folder / (name + ".csv")).string();
}

// Row 0 is the header, so point i stands in row i + 1. Each row has seriesCount + 2 cells: a point
// below the used status gets empty cells and a series without a name an empty heading, which keeps
// the columns aligned.
std::vector<std::vector<std::string>> DataTableRows(const SinglePlot& plot, const std::string& plotName,
                                                    const std::vector<std::string>& seriesNames,
                                                    const std::string& xColumn, bool xIsShotPoint) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> header = {"Point", xColumn};
    if (plot.seriesCount == 1)
        header.push_back(plotName);
    else
        for (int s = 0; s < plot.seriesCount; ++s)
            header.push_back(static_cast<std::size_t>(s) < seriesNames.size() ? seriesNames[static_cast<std::size_t>(s)] : std::string());
    rows.push_back(std::move(header));
    for (int i = 0; i < plot.pointCount; ++i) {
        std::vector<std::string> row = {std::to_string(i), xIsShotPoint ? ShotLabel(plot, plot.x[i]) : FormatOneDecimalAtMost(plot.x[i])};
        for (int s = 0; s < plot.seriesCount; ++s)
            row.push_back(plot.status[i] >= POINT_STATUS_USED ? FormatValue(plot.yLabelFormat, plot.values[s][i]) : std::string());
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string DataTableText(const std::vector<std::vector<std::string>>& rows, char separator) {
    std::string out;
    for (const auto& row : rows) out += Utils::CsvLine(row, separator) + "\r\n";
    return out;
}

// The corners may come in either order and may lie outside the table. They are swapped and cut to
// it, so top -1 starts at the header row and a right edge past the last cell just ends the line.
std::string DataTableCopyText(const std::vector<std::vector<std::string>>& rows, int top, int left, int bottom, int right) {
    std::string out;
    if (top > bottom) std::swap(top, bottom);
    if (left > right) std::swap(left, right);
    for (int r = std::max(top, 0); r <= bottom && r < static_cast<int>(rows.size()); ++r) {
        const auto& row = rows[static_cast<std::size_t>(r)];
        for (int c = std::max(left, 0); c <= right && c < static_cast<int>(row.size()); ++c) {
            if (c > std::max(left, 0)) out += '\t';
            out += row[static_cast<std::size_t>(c)];
        }
        out += "\r\n";
    }
    return out;
}

// When several modes are set, the first in the order tested here is the one named.
std::string DataTableCaption(const std::string& plotName, const std::string& comparedName, const DerivedModes& modes) {
    std::string caption = comparedName.empty() ? plotName : plotName + " - " + comparedName;
    if (modes.ROC)
        caption += " (ROC)";
    else if (modes.Delta)
        caption += " (Delta)";
    else if (modes.PolyD)
        caption += " (PolyD)";
    return caption;
}

PlotInfoTexts MakePlotInfo(const SinglePlot& plot, const std::string& plotName, const std::string& activeSeriesName,
                           const std::string& comparedName, const std::string& previousMean) {
    PlotInfoTexts t;
    t.PlotName = plotName;
    const DerivedModes& m = plot.derivedModes;
    t.SeriesType = (m.ROC ? "ROC " : m.Acc ? "Acc " : m.Delta ? "Delta " : m.PolyD ? "PolyD " : "") + activeSeriesName;
    // A plot without parameters counts as showing series 0. If the series has no statistics, Mean
    // keeps the previous text and Stdev stays empty.
    const int a = plot.parms ? plot.parms->ActiveSeries : 0;
    t.Mean = previousMean;
    if (a >= 0 && static_cast<std::size_t>(a) < plot.seriesStats.size()) {
        const SeriesStatValues& st = plot.seriesStats[static_cast<std::size_t>(a)];
        if (st.Mean != NO_VALUE) t.Mean = FormatValue(plot.valueFormat, st.Mean);
        t.Stdev = FormatValue("%.3lf", st.StdDev);
    }
    t.NumObs = std::to_string(plot.pointCount);
    if (plot.comparePlot != -1) {
        t.CompareLabel = "Vs";
        t.CompareName = comparedName;
    }
    return t;
}

ReadoutTexts MakeReadout(const SinglePlot& plot, int px, int activeSeries, bool xIsShotPoint, bool showDescription,
                         bool showShotText, const std::string& xFormat) {
    ReadoutTexts t;
    // Undoes the drawing scale: with a left margin of 50, xScale 2 and xMin 100, pixel 70 gives 20
    // / 2 + 100 = 110.
    const double xr = (px - plot.scale.leftMargin) / plot.scale.xScale + plot.scale.xMin;
    if (xIsShotPoint && !plot.shotSummaries.empty()) {
        const auto k = Domain::NearestShotIndex(plot.shotSummaries, xr + plot.shotLookupOffset);
        const shot_summary_struct& s = plot.shotSummaries[static_cast<std::size_t>(k)];
        t.X = showDescription ? s.DescriptionText() : (showShotText ? s.x_text : std::to_string(s.shot));
        t.Time = s.status_text;
    } else {
        t.X = FormatValue(xFormat, xr);
    }
    // The point number is shown even when the point is unused or holds no value; Y alone stays
    // blank then.
    if (plot.pointCount > 0) {
        const int i = plot.IndexNearX(xr);
        t.Point = std::to_string(i);
        if (activeSeries >= 0 && activeSeries < plot.seriesCount && plot.status[i] >= POINT_STATUS_USED &&
            plot.values[activeSeries][i] != NO_VALUE)
            t.Y = FormatValue(plot.valueFormat, plot.values[activeSeries][i]);
    }
    return t;
}

// Rounds up: 7 plots at 2 x 3 give (7 + 5) / 6 = 2 pages. Counts below 1 are raised so that the
// division cannot be by zero.
int PrintPageCount(int plots, int rowsPerPage, int columnsPerPage) {
    const int perPage = std::max(rowsPerPage, 1) * std::max(columnsPerPage, 1);
    return plots <= 0 ? 0 : (plots + perPage - 1) / perPage;
}

std::string PrintPageText(int page, int pageCount) {
    return "Page " + std::to_string(page + 1) + " of " + std::to_string(pageCount);
}

// The side margin, a twentieth of the width, stands before, between and after the columns. With
// width 1000 and 2 columns it is 50, each plot is 950 / 2 - 50 = 425 wide, and they start at 50
// and 525, ending at 950.
std::vector<PrintSlot> PrintLayout(int plots, int rowsPerPage, int columnsPerPage, const PrintArea& area) {
    rowsPerPage = std::clamp(rowsPerPage, 1, 10);
    columnsPerPage = std::clamp(columnsPerPage, 1, 10);
    const int mh = area.Width / 20;
    const int width = (area.Width - mh) / columnsPerPage - mh;
    // A cell holds a plot and the text below it: 400 with 120 of text leaves 280 for the plot,
    // while 100 with the same text falls back to a quarter, 25. A bottom above the top counts as
    // no room.
    const int cell = std::max(area.Bottom - area.Top, 0) / rowsPerPage;
    // A page too small for its text still gets plots of some height; their text then runs below.
    const int height = std::max(cell - area.TextBelow, cell / 4);
    std::vector<PrintSlot> placed;
    for (int k = 0; k < plots; ++k) {
        // Slots fill row by row: at 2 x 3, plot 7 is number 1 on page 1, so row 0, column 1.
        const int onPage = k % (rowsPerPage * columnsPerPage);
        const int row = onPage / columnsPerPage;
        const int column = onPage % columnsPerPage;
        placed.push_back({k / (rowsPerPage * columnsPerPage), (width + mh) * column + mh, area.Top + cell * row, width, height});
    }
    return placed;
}

std::string PrintJobTitle(const std::string& title) {
    std::string t = title;
    std::replace(t.begin(), t.end(), '.', ' ');
    return t;
}

std::string PlotPrintTitle(const std::string& caption, const std::string& plotName) {
    if (caption.empty()) return plotName;
    if (plotName.empty()) return caption;
    // The longest tail of the caption, from a word's start, that the name starts with.
    for (std::size_t at = 0; at < caption.size(); ++at) {
        // Tails start at word beginnings and are tried from the longest down, so the first match
        // is the longest.
        if (at > 0 && caption[at - 1] != ' ') continue;
        const std::string tail = caption.substr(at);
        if (tail.find_first_not_of(' ') == std::string::npos) break;
        if (plotName.compare(0, tail.size(), tail) == 0 &&
            (plotName.size() == tail.size() || plotName[tail.size()] == ' '))
            return caption.substr(0, at) + plotName;
    }
    return caption + " - " + plotName;
}

// Four bytes a colour, lowest first, whatever the machine's byte order: 0x0000FF is written as FF
// 00 00 00, and the sixteen colours take 64 bytes.
bool WritePalette(const std::string& path, const Palette& palette, std::string* errorText) {
    std::string bytes;
    for (Gui::Colour c : palette)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((c >> (8 * i)) & 0xFF));
    return Utils::WriteFileAtomically(path, bytes, errorText);
}

bool ReadPalette(const std::string& path, Palette& palette, std::string* errorText) {
    std::string bytes;
    if (!Utils::ReadWholeFile(path, bytes, errorText)) return false;
    // Takes whole colours only: a file of 10 bytes sets two and leaves the other fourteen as the
    // caller had them. Bytes past the sixteenth colour are ignored.
    for (std::size_t k = 0; k < palette.size() && (k + 1) * 4 <= bytes.size(); ++k) {
        Gui::Colour c = 0;
        // Going through unsigned char keeps a byte above 0x7F from spreading its sign into the
        // higher bytes.
        for (int i = 0; i < 4; ++i) c |= static_cast<Gui::Colour>(static_cast<unsigned char>(bytes[k * 4 + static_cast<std::size_t>(i)])) << (8 * i);
        palette[k] = c;
    }
    return true;
}

int FindNext(const std::vector<std::string>& items, int current, const std::string& text) {
    const std::string wanted = Utils::LowerAscii(text);
    // An empty text would be found in whatever item came next, so it is answered as no match.
    if (wanted.empty()) return -1;
    for (int i = std::max(current + 1, 0); i < static_cast<int>(items.size()); ++i)
        if (Utils::LowerAscii(items[static_cast<std::size_t>(i)]).find(wanted) != std::string::npos) return i;
    return -1;
}

int FindPrevious(const std::vector<std::string>& items, int current, const std::string& text) {
    const std::string wanted = Utils::LowerAscii(text);
    if (wanted.empty()) return -1;
    // A current index past the end starts at the last item, and one of 0 or less finds nothing.
    for (int i = std::min(current - 1, static_cast<int>(items.size()) - 1); i >= 0; --i)
        if (Utils::LowerAscii(items[static_cast<std::size_t>(i)]).find(wanted) != std::string::npos) return i;
    return -1;
}

int OverlayAtPixel(const QImage& image, int x, int y, int overlayCount) {
    if (overlayCount <= 0) return -1;
    for (int px = x - 2; px <= x + 2; ++px)
        for (int py = y - 2; py <= y + 2; ++py) {
            if (!image.valid(px, py)) continue;
            // The mask takes the alpha byte off, here and from the drawing colour below, so only
            // red, green and blue are compared. If two numbers share a colour, the lower wins.
            const QRgb pixel = image.pixel(px, py) & 0xFFFFFF;
            for (int i = 0; i <= overlayCount; ++i)
                if ((Gui::ToQColor(OverlayColour(i, overlayCount)).rgb() & 0xFFFFFF) == pixel) return i;
        }
    return -1;
}

void AppendOverlays(std::vector<std::int32_t>& overlays, const std::vector<int>& chosenRows) {
    for (int row : chosenRows) {
        if (static_cast<int>(overlays.size()) >= single_plot_attribute_struct::MAX_OVERLAYS) break;
        // The search runs over the growing list, so a row chosen twice is added once.
        if (std::find(overlays.begin(), overlays.end(), row) == overlays.end()) overlays.push_back(row);
    }
}

}  // namespace MultiplotExport
