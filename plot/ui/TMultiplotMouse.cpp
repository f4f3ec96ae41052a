// The multiplot window under the mouse: the plot box's strips, presses, drags and the read-out,
// the info box, the plot list and the data table.
#include "plot/ui/TMultiplot.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>

#include <algorithm>

#include "gui/BusyCursor.h"
#include "gui/GuiMediators.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "gui/WinParms.h"
#include "gui/canvas/ShownText.h"
#include "plot/ui/TDataTable.h"

namespace {

// Both strips paint the window's row images, one row under the other.
class RowStrip : public QWidget {
public:
    // Only the plot strip tracks the mouse. Without tracking, Qt sends move events just while a
    // button is held, and the read-out and cross would not follow a plain hover.
    RowStrip(TMultiplot* window, bool ordinate) : QWidget(window), window_(window), ordinate_(ordinate) {
        if (!ordinate) {
            setMouseTracking(true);
            setCursor(Qt::CrossCursor);
        }
    }

protected:
    // Row i is painted at i * PlotHeight, the layout that RowAt turns back into a row number, so
    // the two must change together.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), ordinate_ ? palette().button() : QBrush(Qt::black));
        MultiplotModel& model = window_->Model();
        for (int i = 0; i < model.VisiblePlotCount(); ++i) {
            // The last page may hold fewer plots than rows: with 10 plots, 4 rows and the first
            // visible plot at 8, only i = 0 and 1 are drawn and the rest stays background.
            if (model.FirstVisiblePlot() + i >= model.PlotCount()) break;
            painter.drawImage(0, i * model.PlotHeight(), ordinate_ ? window_->OrdinateImage(i) : window_->PlotImage(i));
        }
        // The cross goes over the finished row images, so a mouse move needs only a repaint of the
        // strip and no new plot image.
        if (!ordinate_) DrawCursorCross(painter, model);
    }
    // The cross within the plotting area of the row under the mouse, in the cursor colour.
    void DrawCursorCross(QPainter& painter, MultiplotModel& model) {
        // The row is an index over all plots, while the painter works in strip pixels. Hence the
        // first visible plot is subtracted to find the row's top. The cursor row is -1 while the
        // mouse is away, and drawing relies on the null check for that.
        const int row = window_->CursorRow();
        const SinglePlot* plot = model.Plot(row);
        if (!plot) return;
        const int top = (row - model.FirstVisiblePlot()) * model.PlotHeight();
        const QPoint p = window_->CursorPosition();
        const int left = static_cast<int>(plot->scale.leftMargin);
        const int right = left + static_cast<int>(plot->scale.plotWidth);
        const int areaTop = top + static_cast<int>(plot->scale.topMargin);
        const int bottom = areaTop + static_cast<int>(plot->scale.plotHeight);
        // Margins and axis labels get no cross. The bounds are inclusive: with a left margin of 50
        // and a plot width of 400, x from 50 to 450 draws it.
        if (p.x() < left || p.x() > right || p.y() < areaTop || p.y() > bottom) return;
        painter.setPen(QPen(Gui::ToQColor(model.View().CursorColour), 1));
        if (model.View().ViewCursorVertical) painter.drawLine(p.x(), areaTop, p.x(), bottom);
        if (model.View().ViewCursorHorizontal) painter.drawLine(left, p.y(), right, p.y());
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!ordinate_) window_->PlotMouseDown(e->button(), e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!ordinate_) window_->PlotMouseMove(e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!ordinate_) window_->PlotMouseUp(e->button(), e->position().toPoint());
    }
    void leaveEvent(QEvent*) override {
        if (!ordinate_) window_->PlotMouseLeave();
    }

private:
    TMultiplot* window_;
    bool ordinate_;
};

}  // namespace

QWidget* TMultiplot::MakeRowStrip(bool ordinate) { return new RowStrip(this, ordinate); }

// Turns a y pixel of the plot box into an index over all plots, or -1 where no plot is drawn. With
// rows 200 pixels high and first visible plot 4, y = 450 gives 450 / 200 = 2 and so plot 6.
int TMultiplot::RowAt(int y) const {
    // The lower limit of 1 keeps the division below valid while the rows have no height yet.
    const int h = std::max(model_.PlotHeight(), 1);
    const int row = model_.FirstVisiblePlot() + y / h;
    // Integer division rounds towards zero, so y = -5 would count as the first row without the
    // test for a negative y.
    return y >= 0 && y / h < model_.VisiblePlotCount() && row < model_.PlotCount() ? row : -1;
}

// A press with any button selects the plot under it first. The context menu and the middle button
// act on the selected plot at release, so they depend on this step.
void TMultiplot::PlotMouseDown(Qt::MouseButton button, QPoint p) {
    const int row = RowAt(p.y());
    if (row < 0) return;
    if (row != model_.SelectedPlot()) model_.GoToPlot(row);
    ShowPlotInfo(row);
    if (button == Qt::LeftButton) {
        if (const SinglePlot* plot = model_.Plot(row)) {
            const int y = p.y() - (row - model_.FirstVisiblePlot()) * model_.PlotHeight();
            // Inverts the vertical scale. Pixels grow downwards, so the value is measured up from
            // the bottom of the plotting area. With yMin 10, top margin 20, plot height 200 and
            // yScale 4, y = 120 gives 10 + (220 - 120) / 4 = 35.
            const double value = plot->scale.yMin + (plot->scale.topMargin + plot->scale.plotHeight - y) / plot->scale.yScale;
            YValueLabel->setText("Value: " + QString::fromStdString(FormatValue(plot->valueFormat, value)));
        }
    }
    // The drag begins only from a press on a plot, since presses elsewhere have returned above.
    // PlotMouseUp takes the plot to zoom from dragStart_, not from where the button is released.
    if (button == Qt::LeftButton && ZoomWindowBtn->isChecked()) {
        dragging_ = true;
        dragStart_ = p;
        rubberBand_->setGeometry(QRect(p, QSize()));
        rubberBand_->show();
    }
}

// Updates the read-out labels, the overlay hint and the cross position for the point under the
// mouse. The cross itself is drawn later by the strip's paint event from cursorRow_ and
// cursorPos_.
void TMultiplot::PlotMouseMove(QPoint p) {
    // The band is resized before the row is looked up, so it still follows the mouse when a drag
    // runs past the last plot.
    if (dragging_) rubberBand_->setGeometry(QRect(dragStart_, p).normalized());
    const int row = RowAt(p.y());
    SinglePlot* plot = model_.Plot(row);
    if (!plot) return;
    const MultiplotExport::ReadoutTexts r =
        MultiplotExport::MakeReadout(*plot, p.x(), model_.Data().Plots[static_cast<std::size_t>(row)].ActiveSeries,
                                     model_.View().XIsShotPoint, model_.Parms().ShowShotDescription, model_.Parms().ShowShotText);
    XValueLabel->setText(Gui::ShownText(r.X));
    TimeValueLabel->setText(Gui::ShownText(r.Time));
    PointLabel->setText("Point: " + Gui::ShownText(r.Point));
    // During a drag the value label keeps what the press put there.
    if (!dragging_) YValueLabel->setText("Value: " + Gui::ShownText(r.Y));
    // Over a line of an overlaid plot, the hint names that plot.
    const int visible = row - model_.FirstVisiblePlot();
    const int top = visible * model_.PlotHeight();
    // The line is found from the row's painted image, so the y passed in is relative to the top of
    // that image and not to the strip.
    const int hit = MultiplotExport::OverlayAtPixel(PlotImage(visible), p.x(), p.y() - top, static_cast<int>(plot->overlays.size()));
    if (hit >= 0) {
        // Hit 0 is the row's own plot and hit k is overlay k - 1, so hit 3 names overlays[2]. A
        // negative hit means no line is there.
        const int named = hit == 0 ? row : plot->overlays[static_cast<std::size_t>(hit - 1)];
        if (named >= 0 && named < model_.PlotCount())
            HintMediator->Show(PlotBox->mapToGlobal(p), model_.Data().PlotNames[static_cast<std::size_t>(named)]);
    } else {
        HintMediator->Hide();
    }
    OverlayHint = hit;
    cursorRow_ = row;
    cursorPos_ = p;
    PlotBox->update();
}

// Clears the hint and the cross. A second call finds cursorRow_ already at -1 and skips the
// repaint. ShowDataTable calls this too, as its window takes over from the mouse.
void TMultiplot::PlotMouseLeave() {
    HintMediator->Hide();
    if (cursorRow_ < 0) return;
    cursorRow_ = -1;
    PlotBox->update();
}

// Finishes what PlotMouseDown began: the middle button zooms out, the right button opens the menu,
// and the end of a drag zooms into the box drawn.
void TMultiplot::PlotMouseUp(Qt::MouseButton button, QPoint p) {
    if (button == Qt::MiddleButton) {
        model_.ZoomOutPlot(model_.SelectedPlot());
        return;
    }
    if (button == Qt::RightButton && RowAt(p.y()) >= 0) {
        QMenu menu(this);
        menu.addAction("Table", this, [this] { ShowDataTable(); });
        menu.addAction("Overlay Key", this, [this] { ShowOverlayKey(); });
        QAction* zoomOut = menu.addAction("Zoom Out", this, [this] { model_.ZoomOutPlot(model_.SelectedPlot()); });
        const SinglePlot* selected = model_.Plot(model_.SelectedPlot());
        // Zooming out is offered only if the plot has a zoomed x range or a fixed y range, the two
        // flags that a drag sets below.
        zoomOut->setEnabled(selected && (selected->xZoomed || selected->yFixed));
        menu.addAction("Reset", this, [this] { model_.ResetPlot(model_.SelectedPlot()); });
        // exec waits for a choice by the user, so the menu is built but not opened while a modal
        // responder stands in for the user.
        if (!Gui::HasModalResponder()) menu.exec(PlotBox->mapToGlobal(p));
        return;
    }
    if (!dragging_) return;
    dragging_ = false;
    rubberBand_->hide();
    // Normalizing lets the box be dragged in any direction; the left and top edges are the smaller
    // pixels from here on.
    const QRect r = QRect(dragStart_, p).normalized();
    const int row = RowAt(dragStart_.y());
    SinglePlot* plot = model_.Plot(row);
    // Keeps a click or a slip of the hand from zooming. QRect counts both end pixels, so a drag
    // from x = 100 to 109 has width 10 and is dropped, while one to 110 has width 11 and passes.
    if (!plot || r.width() <= 10 || r.height() <= 10) return;
    const int top = (row - model_.FirstVisiblePlot()) * model_.PlotHeight();
    const double x1 = plot->PixelToWorldX(r.left());
    const double x2 = plot->PixelToWorldX(r.right());
    // The same inversion as in PlotMouseDown, with the row's top taken off because r is in strip
    // pixels. It reads yMin when called, so all the corners must be converted before the scale is
    // changed.
    const auto worldY = [&](int py) { return plot->scale.yMin + (plot->scale.topMargin + plot->scale.plotHeight - (py - top)) / plot->scale.yScale; };
    const double yTop = worldY(r.top());
    const double yBottom = worldY(r.bottom());
    // Equal ends would give the plot a range of zero width or height.
    if (x1 == x2 || yTop == yBottom) return;
    plot->scale.xMin = x1;
    plot->scale.xMax = x2;
    // The top edge of the box is the smaller pixel but the larger value, so it becomes yMax.
    plot->scale.yMax = yTop;
    plot->scale.yMin = yBottom;
    plot->xZoomed = true;
    plot->yFixed = true;
    PageChanged();
}

// Fills the info box for one plot. The heading needs only the data, so it is set even if the model
// has no plot object for the row; the statistics labels then keep their text.
void TMultiplot::ShowPlotInfo(int row) {
    if (!InfoLabel || row < 0 || row >= model_.PlotCount()) return;
    const MultiplotData& data = model_.Data();
    InfoLabel->setText(QString("%1 of %2: %3")
                           .arg(row + 1)
                           .arg(model_.PlotCount())
                           .arg(Gui::ShownText(data.PlotNames[static_cast<std::size_t>(row)])));
    const SinglePlot* plot = model_.Plot(row);
    if (!plot) return;
    const int active = data.Plots[static_cast<std::size_t>(row)].ActiveSeries;
    // The active series and the compared plot may be unset or out of range; either is then passed
    // on as an empty name.
    const std::string activeName = active >= 0 && static_cast<std::size_t>(active) < data.SeriesNames.size()
                                       ? data.SeriesNames[static_cast<std::size_t>(active)]
                                       : std::string();
    const std::string compared = plot->comparePlot >= 0 && static_cast<std::size_t>(plot->comparePlot) < data.PlotNames.size()
                                     ? data.PlotNames[static_cast<std::size_t>(plot->comparePlot)]
                                     : std::string();
    // The mean now on display is handed in as the last argument. mid(6) cuts off "Mean: ", six
    // characters, so the prefix written below must keep that length.
    const MultiplotExport::PlotInfoTexts t = MultiplotExport::MakePlotInfo(
        *plot, data.PlotNames[static_cast<std::size_t>(row)], activeName, compared, MeanLabel->text().mid(6).toStdString());
    SeriesType->setText(QString::fromStdString(t.SeriesType));
    MeanLabel->setText("Mean: " + QString::fromStdString(t.Mean));
    StdevLabel->setText("SD: " + QString::fromStdString(t.Stdev));
    NumObsLabel->setText("No. Obs: " + QString::fromStdString(t.NumObs));
    CompareLabel->setText(Gui::ShownText(t.CompareLabel + (t.CompareLabel.empty() ? "" : " ") + t.CompareName));
}

// Opens the list, raises it if it is already open, or closes it. plotList_ is non-null just while
// the list exists, and that is how the cases are told apart.
void TMultiplot::ShowPlotList(bool show) {
    ListBtn->setChecked(show);
    if (!show) {
        if (plotList_) plotList_->close();
        return;
    }
    if (plotList_) {
        plotList_->raise();
        return;
    }
    plotList_ = new TPlotListWindow(this, this, windowTitle());
    // Qt deletes the list when it closes, so plotList_ must be reset at that point.
    // OnPlotListClosed does that.
    plotList_->setAttribute(Qt::WA_DeleteOnClose);
    const win_parms_struct& placement = model_.Parms().PlotListWindow;
    // A kept placement is used only if it is still on a screen; otherwise the list is placed
    // afresh beside the window.
    if (placement.IsOnScreen(true))
        Gui::RestoreWindowPlacement(plotList_, placement);
    else
        PlacePlotList();
    plotList_->SetItems(model_.Data().PlotNames, model_.SelectedPlot());
    plotList_->show();
}

void TMultiplot::PlacePlotList() {
    // Level with the plots' top, beside the window's frame on its screen: right, else left.
    const QRect frame = frameGeometry();
    const QScreen* where = screen();
    const QRect room = where ? where->availableGeometry() : frame;
    const int width = plotList_->frameGeometry().width();
    // A list taller than the screen would make the upper limit smaller than the lower one, which
    // std::clamp does not allow. The max makes both equal to the screen's top in that case.
    const int top = std::clamp(PlotScroll->mapToGlobal(QPoint(0, 0)).y(), room.top(),
                               std::max(room.top(), room.bottom() + 1 - plotList_->frameGeometry().height()));
    // QRect's right() is the last pixel inside, hence the + 1. With a frame ending at 999, a list
    // 200 wide and a screen ending at 1199, 1199 < 1200 holds and the list fills 1000 to 1199.
    if (frame.right() + width < room.right() + 1) {
        plotList_->move(frame.right() + 1, top);
    } else if (frame.left() - width >= room.left()) {
        plotList_->move(frame.left() - width, top);
    } else {
        // The window fills the screen's width: the list takes a strip at the plots' right.
        plotList_->setParent(PlotScroll->parentWidget(), Qt::Widget);
        // A fixed width keeps the row's layout from stretching the list at the plots' expense.
        // Changing the parent has also hidden the widget, so it appears only with the show() in
        // ShowPlotList.
        plotList_->setFixedWidth(plotList_->width());
        plotRow_->addWidget(plotList_);
    }
}

void TMultiplot::OnPlotListSelect(int row) {
    const Gui::BusyCursor busy;
    model_.GoToPlot(row);
}

// The list deletes itself on closing, so the pointer is dropped here; the next ShowPlotList then
// builds a new one. The button is released as well, since the user may have closed the list by its
// own frame.
void TMultiplot::OnPlotListClosed() {
    plotList_ = nullptr;
    if (ListBtn) ListBtn->setChecked(false);
}

// Opens a table of the selected plot's points and returns it, or null if there is no such plot.
// The table is a child of this window, so Qt deletes it with the window at the latest.
TDataTable* TMultiplot::ShowDataTable() {
    const Gui::BusyCursor busy;
    const int row = model_.SelectedPlot();
    SinglePlot* plot = model_.Plot(row);
    if (!plot) return nullptr;
    const MultiplotData& data = model_.Data();
    const std::string name = data.PlotNames[static_cast<std::size_t>(row)];
    auto* table = new TDataTable(this, MultiplotExport::DataTableRows(*plot, name, data.SeriesNames,
                                                                     MultiplotExport::XColumnName(XLabel->text().toStdString()),
                                                                     model_.View().XIsShotPoint));
    const std::string compared = plot->comparePlot >= 0 ? data.PlotNames[static_cast<std::size_t>(plot->comparePlot)] : std::string();
    table->setWindowTitle(Gui::ShownText(MultiplotExport::DataTableCaption(name, compared, model_.GetDerivedModes())));
    // Lines up the table with the right edge and the top of this window's contents.
    table->move(geometry().right() - table->width(), geometry().top());
    // The table opens at the point last read out under the mouse.
    bool known = false;
    // mid(7) cuts off "Point: ", seven characters, and must match the prefix set in PlotMouseMove.
    // Text that is not a number leaves known false, and the table then stays at its first row.
    const int point = PointLabel->text().mid(7).toInt(&known);
    if (known && point >= 0 && point < table->Grid->rowCount())
        table->Grid->scrollToItem(table->Grid->item(point, 0), QAbstractItemView::PositionAtTop);
    PlotMouseLeave();
    table->show();
    return table;
}
