/*
 * Lays a list of plots out in a grid over the pages of a report and optionally writes their data
 * as CSV. Print walks the list: it measures a page when its first cell is due, works out the cell,
 * and lets PrintPlot load, draw and release one plot at a time. Plots go straight onto the
 * writer's canvas, or, when the writer has none, into one bitmap per page that is placed once the
 * page ends. Marker entries in the list draw nothing; they start a new section with its own
 * layout, orientation and header.
 */
#include "reports/ReportMultiplot.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "gui/canvas/Canvas.h"
#include "reports/ReportPlot.h"
#include "reports/ReportWriter.h"

namespace App {

namespace {
// A null entry is no marker, so callers may pass list entries unchecked; Print skips nulls itself.
bool IsMarker(const ReportPlot* plot) { return plot && plot->parms.plot_kind == PLOT_PAGE_LAYOUT; }
}  // namespace

ReportMultiplot::ReportMultiplot(const std::vector<ReportPlot*>& plots, const plot_page_layout_struct& layout)
    : plots(plots), page_layout(layout) {}

// A section title takes the place of the second and third header lines, which are blanked so that
// no text of an earlier section stays there.
void ReportMultiplot::SetHeaderTexts(const MultiplotReportParms& settings, ReportWriter& writer,
                                     const std::string& title) {
    if (!title.empty()) {
        writer.SetHeaderCentre(settings.header_style, settings.header_text1 + " - " + title);
        writer.SetHeaderLine2("");
        writer.SetHeaderLine3("");
    } else {
        writer.SetHeaderCentre(settings.header_style, settings.header_text1);
        writer.SetHeaderLine2(settings.header_text2);
        writer.SetHeaderLine3(settings.header_text3);
    }
}

// A marker at the head of the list supplies layout and title before the document starts, so that
// the first page already has them. False means there is nothing to print or the document did not
// start.
bool ReportMultiplot::BeginDocument(const MultiplotReportParms& settings, ReportWriter* writer) {
    if (plots.empty() || !writer) return false;
    std::string title;
    if (IsMarker(plots.front())) {
        page_layout = plots.front()->parms.page_layout;
        title = plots.front()->parms.section_title;
    }
    SetHeaderTexts(settings, *writer, title);
    writer->SetTopMargin(0.4);
    writer->SetLeftMargin(0.4);
    writer->SetRightMargin(0.4);
    writer->SetBottomMargin(0.4);
    writer->SetOrientation(page_layout.orientation);
    if (settings.continue_document != 0) {
        writer->NewPage(1);
    } else {
        writer->EnableOutlines();
        if (!writer->BeginDocument()) return false;
    }
    // With a leading marker the outline entry is left to Print, which adds it on reaching the
    // marker if its layout asks for one; adding it here too would list the section twice.
    if (!IsMarker(plots.front()))
        writer->AddOutline(settings.outline_title.empty() ? "Plots" : settings.outline_title, 1);
    return true;
}

// Places one cell of the full grid, before free height is shared out. In bitmap mode the area is
// rescaled to about 1500 pixels wide and cells count from the bitmap's corner: an area of 3000 by
// 4000 gives scale 2 and 1500 by 2000, so two plots across are (1500 - 30) / 2 = 735 wide and the
// second starts at 765.
PlotCellLayout ReportMultiplot::GetCellLayout(ReportWriter& writer, bool bitmapMode,
                                              const plot_page_layout_struct& layout, int row, int column) {
    PlotCellLayout cell;
    const int across = std::max(layout.plots_across, 1), down = std::max(layout.plots_down, 1);
    cell.area_width = writer.InchesToPixels(writer.GetPageWidth() - writer.GetRightMargin() - writer.GetLeftMargin());
    // On the writer's canvas the cells start below the page header, which may reach past the top margin.
    const double top = bitmapMode ? writer.GetTopMargin() : writer.BodyTop();
    cell.area_height = writer.InchesToPixels(writer.GetPageHeight() - writer.GetBottomMargin() - top);
    if (bitmapMode && cell.area_width > 0) {
        cell.scale = cell.area_width / 1500.0;
        cell.area_width = static_cast<int>(cell.area_width / cell.scale);
        cell.area_height = static_cast<int>(cell.area_height / cell.scale);
    }
    const int gapAcross = cell.area_width / 50, gapDown = cell.area_height / 50;
    int gapsAcross = across >= 2 ? gapAcross * (across - 1) : 0;
    int gapsDown = down >= 2 ? gapDown * (down - 1) : 0;
    // Across, the margins are kept once more as air beside the plots; down, the area already ends at
    // the header and the bottom margin, and the plots take the rest of the page's height.
    if (!bitmapMode) gapsAcross += writer.InchesToPixels(writer.GetLeftMargin() + writer.GetRightMargin());
    cell.cell_width = (cell.area_width - gapsAcross) / across;
    cell.cell_height = (cell.area_height - gapsDown) / down;
    cell.cell_x = column * (cell.cell_width + gapAcross);
    cell.cell_y = row * (cell.cell_height + gapDown);
    if (!bitmapMode) {
        cell.cell_x += writer.InchesToPixels(writer.GetLeftMargin());
        cell.cell_y += writer.InchesToPixels(top);
    }
    return cell;
}

// Stretches a cell when the page has fewer rows than the grid. With area height 1000, three rows
// down and a gap of 20, a cell is 320 high; two rows with 200 kept below give (980 - 200) / 2 =
// 390. Keeping 400 would give 290, less than the grid's own height, so the room is dropped and the
// rows get 490.
void ReportMultiplot::ShareFreeHeight(PlotCellLayout& cell, int row, int rowsOnPage, int roomAfter) {
    const int rows = std::max(rowsOnPage, 1);
    // Must be the same gap as in GetCellLayout, or the top worked back from cell_y is wrong for
    // rows after the first.
    const int gap = cell.area_height / 50;
    const int top = cell.cell_y - row * (cell.cell_height + gap);
    const int free = cell.area_height - gap * (rows - 1);
    int height = (free - std::max(roomAfter, 0)) / rows;
    if (height < cell.cell_height) height = free / rows;
    cell.cell_height = std::max(height, cell.cell_height);
    cell.cell_y = top + row * (cell.cell_height + gap);
}

// False only when the user chooses to stop after a plot could not be read. Otherwise the report
// goes on, and a plot that failed still uses up its cell. A failed CSV never stops the printing.
bool ReportMultiplot::PrintPlot(const MultiplotReportParms& settings, ReportPlot& plot, Gui::Canvas* canvas,
                                int fontSize, int cellWidth, int cellHeight, int cellX, int cellY) {
    bool result = true;
    if (plot.BuildData()) {
        if (canvas) plot.Draw(*canvas, fontSize, cellWidth, cellHeight, cellX, cellY);
        std::string why;
        // The tests run left to right, so the CSV is written even when warnings are off or one was
        // already shown; only the message depends on those.
        if (settings.write_csv && (plot.parms.plot_kind != PLOT_EVENTS || plot.parms.HasSeries(3)) &&
            !plot.WriteCSV(settings.csv_file, settings.csv_line_name, settings.line_name, &why) &&
            !csv_failure_reported && settings.ask_on_error) {
            ShowWarning("Unable to write CSV file:\n\n" + (why.empty() ? settings.csv_file : why));
            csv_failure_reported = true;
        }
    } else if (settings.ask_on_error) {
        result = AskContinue("Plot " + plot.parms.GetTitle() +
                             " unable to read data\n\n Continue printing remaining plots?");
    }
    plot.ReleaseData();
    return result;
}

bool ReportMultiplot::Print(const MultiplotReportParms& settings, ReportWriter* writer, ReportPlotDataFactory* factory,
                            const Domain::ShotEventsUsed& shots) {
    if (!writer) return false;
    // A document that cannot be started stops the report instead of drawing into nothing.
    if (settings.set_up_document && !BeginDocument(settings, writer)) return false;
    if (shots.Count() == 0) return false;
    int row = 0, column = 0, fontSize = 8;
    // The canvas draws through the painter and the painter into the image; declared in this order,
    // they are destroyed in reverse when the function returns early or ends.
    std::unique_ptr<QImage> bitmap;
    std::unique_ptr<QPainter> bitmapPainter;
    std::unique_ptr<Gui::Canvas> bitmapCanvas;
    bool bitmapHoldsPlot = false, pageFull = false, ok = true;
    double scale = 1.0;
    // Canvas and painter are let go first, so that painting on the image has ended before the
    // writer reads it.
    auto placeBitmap = [&] {
        if (!bitmap || !bitmapHoldsPlot) return;
        bitmapCanvas.reset();
        bitmapPainter.reset();
        writer->DrawBitmap(*bitmap, scale, 0, true);
        bitmap.reset();
        bitmapHoldsPlot = false;
    };
    // The plots of the page being filled share its height: as many rows as they fill, and on the
    // list's last page the room the caller writes below them.
    int pageRows = 1, pageRoom = 0;
    // Counts the plots up to a full grid or the next marker, passing over nulls. Five plots in a
    // grid two across and three down give (5 + 1) / 2 = 3 rows. The rows of a page must share one
    // measurement, or their heights and positions would not match.
    const auto measurePage = [&](std::size_t first) {
        const int across = std::max(page_layout.plots_across, 1);
        const int capacity = across * std::max(page_layout.plots_down, 1);
        int count = 0;
        std::size_t j = first;
        for (; j < plots.size() && count < capacity; ++j) {
            if (!plots[j]) continue;
            if (IsMarker(plots[j])) break;
            ++count;
        }
        const bool last = std::none_of(plots.begin() + static_cast<std::ptrdiff_t>(j), plots.end(),
                                       [](const ReportPlot* p) { return p && !IsMarker(p); });
        pageRows = std::max((count + across - 1) / across, 1);
        pageRoom = last ? settings.room_after_plots : 0;
    };
    for (std::size_t k = 0; k < plots.size() && ok; ++k) {
        ReportPlot* plot = plots[k];
        if (!plot) continue;
        if (row == 0 && column == 0 && !IsMarker(plot)) measurePage(k);
        if (IsMarker(plot)) {
            pageFull = true;
        } else {
            if (plot->parms.plot_kind == PLOT_SINGLE) plot->parms.series_count = 1;
            // Going on skips the plot without using a cell, so the next one takes its place;
            // declining ends the loop. With questions off the plot is printed like the others.
            if (plot->parms.series_count == 0 && settings.ask_on_error) {
                if (!AskContinue("Plot " + plot->parms.GetTitle() +
                                 " has no series configured\n\n Continue printing remaining plots?"))
                    ok = false;
                else
                    continue;
            }
            if (ok) {
                plot->data_factory = factory;
                plot->shot_events = shots;
                Gui::Canvas* canvas = writer->GetCanvas();
                const bool bitmapMode = canvas == nullptr;
                PlotCellLayout cell = GetCellLayout(*writer, bitmapMode, page_layout, row, column);
                // The room is in the writer's pixels and is divided by the scale for the bitmap:
                // 300 at scale 2 is 150. The lower bound keeps a zero scale from dividing.
                ShareFreeHeight(cell, row, pageRows,
                                bitmapMode ? static_cast<int>(pageRoom / std::max(cell.scale, 1e-9)) : pageRoom);
                if (bitmapMode) {
                    fontSize = 12;
                    scale = cell.scale;
                    if (!bitmap) {
                        // As high as the page's rows reach, so that what follows comes right below.
                        const int gap = cell.area_height / 50;
                        // Two rows of 390 with a gap of 20 reach 2 * 410 - 20 = 800 of an area of
                        // 1000.
                        const int reach = std::min(cell.area_height, pageRows * (cell.cell_height + gap) - gap);
                        bitmap = std::make_unique<QImage>(std::max(cell.area_width, 1), std::max(reach, 1),
                                                          QImage::Format_RGB32);
                        // A new QImage holds undefined pixels until it is filled.
                        bitmap->fill(Qt::white);
                        bitmapPainter = std::make_unique<QPainter>(bitmap.get());
                        bitmapCanvas = std::make_unique<Gui::Canvas>(*bitmapPainter);
                    }
                    canvas = bitmapCanvas.get();
                } else {
                    fontSize = 8;
                }
                if (!PrintPlot(settings, *plot, canvas, fontSize, cell.cell_width, cell.cell_height, cell.cell_x,
                               cell.cell_y)) {
                    ok = false;
                } else {
                    if (!bitmapMode) writer->MoveToPixel(cell.cell_y + cell.cell_height);
                    bitmapHoldsPlot = bitmapHoldsPlot || bitmapMode;
                    if (++column >= std::max(page_layout.plots_across, 1)) {
                        column = 0;
                        if (++row >= std::max(page_layout.plots_down, 1)) pageFull = true;
                    }
                }
            }
        }
        // Reached when the grid is full or a marker comes, which ends a page even if cells are
        // left.
        if (ok && pageFull) {
            if (IsMarker(plot)) {
                page_layout = plot->parms.page_layout;
                writer->SetOrientation(page_layout.orientation);
                SetHeaderTexts(settings, *writer, plot->parms.section_title);
                if (page_layout.outline)
                    writer->AddOutline(plot->parms.section_title.empty() ? "Plots"
                                                                         : "Plots - " + plot->parms.section_title,
                                       1);
            }
            placeBitmap();
            // Before a marker no page is started here, as the marker starts it after setting its
            // own orientation and header. Nothing follows the last entry, so no empty page is
            // added.
            if (k + 1 < plots.size() && !IsMarker(plots[k + 1])) writer->NewPage(0);
            pageFull = false;
            row = column = 0;
        }
    }
    // Places a page that was only partly filled, also when the user stopped, so that plots already
    // drawn are kept.
    placeBitmap();
    return ok;
}

}  // namespace App
