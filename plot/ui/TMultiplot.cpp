// The multiplot window's life: construction, set-up, settings, show, resize and close, the page of
// rows as drawn, and moving through it with buttons, keys and the wheel.
#include "plot/ui/TMultiplot.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QWheelEvent>
#include <cstdlib>

#include "gui/BusyCursor.h"
#include "gui/DialogForm.h"
#include "gui/GuiMediators.h"
#include "gui/MessageBoxes.h"
#include "gui/WinParms.h"
#include "gui/canvas/ShownText.h"
#include "plot/MultiplotColours.h"
#include "plot/ui/MultiplotSeriesCheckBox.h"

TMultiplot::TMultiplot(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Multiplot");
    resize(1065, 490);
    HintMediator = std::make_unique<Gui::HintWindowMediator>(this);
    BuildForm();
    BuildMenus();
    // Single shot, and restarted by each PlotBoxResized, so a run of resizes ends in one
    // RebuildVisiblePlots.
    clock_.setSingleShot(true);
    clock_.setInterval(1);
    connect(&clock_, &QTimer::timeout, this, [this] { model_.RebuildVisiblePlots(); });
    model_.PageChanged = [this] { PageChanged(); };
    model_.Selected = [this](int row) {
        SyncSeriesCheckBoxes(row);
        if (ScaleBy && row >= 0 && row < model_.PlotCount()) {
            // Setting the index would otherwise signal a change by the user. SelectScaleClick is
            // called by hand instead, so it runs once even when the index stays the same.
            const QSignalBlocker block(ScaleBy);
            ScaleBy->setCurrentIndex(model_.Data().Plots[static_cast<std::size_t>(row)].Attributes.ScaleBy);
            SelectScaleClick();
        }
        ShowPlotInfo(row);
        UpdateNavigationButtons();
        if (plotList_) plotList_->SetItemIndex(row);
        if (overlayKey_) ShowOverlayKey();
    };
}

TMultiplot::~TMultiplot() {
    // Covers a window destroyed without a close event; the error text is dropped here because
    // there is no longer a window to report it from.
    if (!settingsSaved_) StoreSettings();
}

std::string TMultiplot::StoreSettings() {
    // Set before the work starts, so that the destructor does not store a second time after
    // closeEvent has done so, even if a save failed.
    settingsSaved_ = true;
    multiplot_parms_struct& p = model_.Parms();
    // A maximised window keeps the bounds the resize handler last recorded.
    p.Window.State = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
    // State is 2 for maximised, 1 for minimised and 0 for normal. A minimised window has no useful
    // bounds either, so it too keeps the recorded ones.
    if (p.Window.State == 0) {
        p.Window.Top = geometry().top();
        p.Window.Left = geometry().left();
        p.Window.Height = geometry().height();
        p.Window.Width = geometry().width();
    }
    // Recorded before the list is closed below, so that showEvent can reopen it next time.
    p.ListShowing = plotList_ != nullptr;
    if (plotList_) {
        // A docked list has no place of its own on the screen to keep.
        if (!PlotListDocked()) p.PlotListWindow = Gui::CaptureWindowPlacement(plotList_);
        plotList_->close();
    }
    p.DPolyOrder = DPolyOrderUpDown->value();
    p.LastExportFolder = LastExportFolder;
    std::string error;
    if (!attributesSaved_) model_.SaveAttributes(&error);
    attributesSaved_ = true;
    std::string settingsError;
    // Both saves are attempted even if the first fails, and the first error is the one returned.
    if (!model_.SaveSettings(&settingsError) && error.empty()) error = settingsError;
    return error;
}

TMultiplot* TMultiplot::Open(const multiplot_parms_struct& parms) {
    auto* window = new TMultiplot();
    // The window frees itself on closing, so the returned pointer is good only until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->NominalBtn->setToolTip("Plot Spec");
    // Pressed before SetUp, which reads the button's state into the model's NominalDown.
    window->NominalBtn->setChecked(true);
    window->SetUp(parms);
    // Has to follow SetUp, which creates the check boxes. The colour is set in the model and on
    // the swatch so that the plot and its selector agree.
    window->Model().View().SeriesColours[0] = MultiplotColours::LIME;
    if (!window->SeriesCheckBoxes.empty()) window->SeriesCheckBoxes[0]->SetColour(MultiplotColours::LIME);
    window->show();
    return window;
}

void TMultiplot::SetUp(const multiplot_parms_struct& parms) {
    const Gui::BusyCursor busy;
    // Stays true after this method returns and is cleared at the end of the first showEvent. Until
    // then resizes do not rebuild the page and check box clicks are ignored.
    settingUp_ = true;
    setWindowTitle(Gui::ShownText(parms.Title));
    // The window is not laid out yet, so the viewport may be very small: a width of 98 is passed
    // as 300. showEvent supplies the real size.
    model_.SetUp(parms, std::max(ViewportWidth(), 300), std::max(PlotScroll->viewport()->height(), 200),
                 MainMenuViewPlotNames->isChecked());
    model_.View().ViewGridLines = MainMenuViewGridLines->isChecked();
    model_.View().ViewMarkers = MainMenuViewMarkers->isChecked();
    model_.View().ViewCursorHorizontal = MainMenuViewCursorHorizontal->isChecked();
    model_.View().ViewCursorVertical = MainMenuViewCursorVertical->isChecked();
    if (!parms.XReadoutLabel.empty()) XLabel->setText(QString::fromStdString(parms.XReadoutLabel));
    // A stored order outside 1 to 25 is pulled to the nearer end: 0 becomes 1 and 40 becomes 25.
    DPolyOrderUpDown->setValue(std::clamp(model_.Parms().DPolyOrder, 1, 25));
    LastExportFolder = model_.Parms().LastExportFolder;
    const int n = model_.SeriesCount();
    if (n == 1) SeriesBox->hide();
    for (int s = 0; s < n; ++s) {
        auto* box = new MultiplotSeriesCheckBox(this, model_.View().SeriesColours[static_cast<std::size_t>(s)],
                                                Gui::ShownText(model_.Data().SeriesNames[static_cast<std::size_t>(s)]), s,
                                                SeriesBox, SeriesBox->width());
        // The constructor left the box editable and ticked series 0; the model's selection
        // replaces that here.
        box->Editable = false;
        box->ReadOutInvalid = false;
        box->Selected = model_.SeriesSelected()[static_cast<std::size_t>(s)];
        box->setChecked(box->Selected);
        SeriesCheckBoxes.push_back(box);
    }
    for (const auto& [caption, tag] : model_.ColourItems()) {
        QAction* item = MainMenuViewColour->addAction(QString::fromStdString(caption));
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, tag = tag] { ViewColourClick(tag); });
        ColourItems.push_back(item);
    }
    {
        // Adding the first item to an empty combo box changes its index and would signal. The
        // scale is applied once, by SelectScaleClick at the end. With 3 series the index chosen is
        // 3, the fourth item.
        const QSignalBlocker block(ScaleBy);
        for (const std::string& item : model_.ScaleItems()) ScaleBy->addItem(QString::fromStdString(item));
        ScaleBy->setCurrentIndex(n);
    }
    // The model decides the button: with nominal values the owner's pressing stands; with spec
    // limits alone it is the pressed "Plot Spec"; with neither it is up and disabled.
    NominalBtn->setEnabled(model_.NominalButtonEnabled());
    if (!parms.Nominals) NominalBtn->setChecked(model_.View().NominalDown);
    if (!parms.Nominals && !parms.SpecLimits.empty()) NominalBtn->setToolTip("Plot Spec");
    // Copied back after all changes to the button, so that model and button start out equal.
    model_.View().NominalDown = NominalBtn->isChecked();
    // The items count from one plot per screen: 4 visible plots tick item 3.
    PlotsPerScreenItems[static_cast<std::size_t>(model_.VisiblePlotCount() - 1)]->setChecked(true);
    {
        // Ticking the item must not run its handler; the layout is applied directly just below.
        const QSignalBlocker block(MainMenuViewLayoutHorizontal);
        MainMenuViewLayoutHorizontal->setChecked(model_.Parms().AuxPanelAlign == AUX_PANEL_LEFT);
    }
    ApplyAuxPanelLayout();
    const win_parms_struct& w = model_.Parms().Window;
    // Set before maximising, so that the window has normal bounds to return to.
    setGeometry(w.Left, w.Top, w.Width, w.Height);
    if (w.State == 2) setWindowState(Qt::WindowMaximized);
    SelectScaleClick();
    UpdateZoomButtons();
}

int TMultiplot::ViewportWidth() const { return PlotScroll->viewport()->width(); }

void TMultiplot::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show completes the set-up; later ones, such as a return from the task bar,
    // must not jump back to plot 0.
    if (!settingUp_) return;
    // The viewport now has its laid-out size, so the model gets it before the first page is
    // chosen.
    model_.SetPlotBoxSize(ViewportWidth(), PlotScroll->viewport()->height());
    model_.GoToPlot(0);
    // Attributes that were applied already carry their own series selection, which a fresh one
    // would overwrite.
    if (!model_.AttributesApplied()) model_.ApplySeriesSelection(true);
    SyncSeriesCheckBoxes(model_.SelectedPlot());
    settingUp_ = false;
    if (model_.Parms().ListShowing) ShowPlotList(true);
}

void TMultiplot::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (settingUp_) {
        // Remembers the state the window opens in, as the later test for a return from the task
        // bar compares against it.
        lastState_ = windowState();
        return;
    }
    if (isMinimized()) {
        // The page is left alone while minimised; the flag lets the next resize recognise the
        // return.
        wasMinimised_ = true;
        return;
    }
    // Back from the task bar in the state it left: the page is as it was.
    if (wasMinimised_ && windowState() == lastState_) return;
    lastState_ = windowState();
    wasMinimised_ = false;
    // Maximised bounds too: a window closed maximised stores them, and the next load clamps them.
    win_parms_struct& w = model_.Parms().Window;
    w.Top = geometry().top();
    w.Left = geometry().left();
    w.Height = geometry().height();
    w.Width = geometry().width();
    PlotBoxResized();
}

bool TMultiplot::eventFilter(QObject* watched, QEvent* event) {
    // Catches viewport changes that come without a resize of the window itself. The comparison
    // with the model's size avoids a second rebuild for a size already passed on.
    if (event->type() == QEvent::Resize && PlotScroll && watched == PlotScroll->viewport() && !settingUp_ &&
        !isMinimized() && model_.PlotBoxSize() != PlotScroll->viewport()->size())
        PlotBoxResized();
    return QMainWindow::eventFilter(watched, event);
}

void TMultiplot::PlotBoxResized() {
    // A drag sends a storm of resizes: the page is rebuilt once they stop.
    model_.SetPlotBoxSize(ViewportWidth(), PlotScroll->viewport()->height());
    // Starting a running timer begins its interval again, which puts the rebuild off until control
    // returns to the event loop.
    clock_.start();
}

void TMultiplot::ApplyAuxPanelLayout() {
    const multiplot_parms_struct& p = model_.Parms();
    const bool left = p.AuxPanelAlign == AUX_PANEL_LEFT;
    Splitter->setOrientation(left ? Qt::Horizontal : Qt::Vertical);
    // Inserting a widget the splitter already holds moves it, so this also serves to switch the
    // layout later.
    Splitter->insertWidget(left ? 0 : 1, AuxPanel);
    const int panel = std::max(left ? p.AuxPanelWidth : p.AuxPanelHeight, 0);
    const int whole = left ? Splitter->width() : Splitter->height();
    // Sizes follow the widget order. With a whole of 1000 and a panel of 250 the list is 250, 750
    // on the left and 750, 250 below; the plots keep at least 1 pixel.
    Splitter->setSizes(left ? QList<int>{panel, std::max(whole - panel, 1)} : QList<int>{std::max(whole - panel, 1), panel});
}

void TMultiplot::SplitterMoved() {
    PlotBoxResized();
    multiplot_parms_struct& p = model_.Parms();
    // Only the dimension the splitter controls is stored, so each of the two layouts keeps its own
    // panel size.
    if (p.AuxPanelAlign == AUX_PANEL_LEFT) p.AuxPanelWidth = AuxPanel->width();
    else p.AuxPanelHeight = AuxPanel->height();
}

void TMultiplot::closeEvent(QCloseEvent* event) {
    // Saved here rather than when the window goes, so that a failure can still be told.
    const std::string error = StoreSettings();
    if (!error.empty()) Gui::ShowErrorMessage("Unable to save the plot settings:\n\n" + error);
    event->accept();
}

void TMultiplot::PageChanged() {
    // Drops the cached drawings without making new ones; PlotImage and OrdinateImage draw a row
    // when it is first asked for. The three vectors must keep the same length, as one index serves
    // them all.
    images_.assign(static_cast<std::size_t>(model_.VisiblePlotCount()), QImage());
    ordinates_.assign(images_.size(), QImage());
    imageValid_.assign(images_.size(), false);
    if (PlotBox) {
        const int height = model_.VisiblePlotCount() * model_.PlotHeight();
        // At least as high as the viewport: 3 plots of 200 in a viewport of 700 give 700, not 600.
        PlotBox->resize(model_.PlotWidth(), std::max(height, PlotScroll->viewport()->height()));
        PlotBox->update();
        OrdinatePanel->update();
    }
    UpdateNavigationButtons();
}

// Draws visible row i into both caches. The index must lie within images_, which the two callers
// check first.
void TMultiplot::DrawRow(std::size_t i) {
    const int row = model_.FirstVisiblePlot() + static_cast<int>(i);
    SinglePlot* plot = model_.Plot(row);
    // The row stays marked as not valid, so the next request tries again.
    if (!plot) return;
    images_[i] = QImage(plot->Width(), plot->Height(), QImage::Format_RGB32);
    ordinates_[i] = QImage(OrdinateWidth(), plot->Height(), QImage::Format_RGB32);
    {
        // The inner block ends the painters before the images are marked valid and handed out. The
        // canvases are declared after the painters they use and so go first.
        QPainter painter(&images_[i]);
        QPainter ordinatePainter(&ordinates_[i]);
        Gui::Canvas canvas(painter);
        Gui::Canvas ordinateCanvas(ordinatePainter);
        model_.DrawPlot(row, canvas, &ordinateCanvas, OrdinateWidth());
    }
    imageValid_[i] = true;
    // The statistics of the info box are those of the drawing just made.
    if (row == model_.SelectedPlot()) ShowPlotInfo(row);
}

// Draws on demand and returns a reference into the cache, which holds only until PageChanged
// replaces the images. An index outside the page gives an empty image.
const QImage& TMultiplot::PlotImage(int visibleIndex) {
    static const QImage none;
    if (visibleIndex < 0 || static_cast<std::size_t>(visibleIndex) >= images_.size()) return none;
    if (!imageValid_[static_cast<std::size_t>(visibleIndex)]) DrawRow(static_cast<std::size_t>(visibleIndex));
    return images_[static_cast<std::size_t>(visibleIndex)];
}

const QImage& TMultiplot::OrdinateImage(int visibleIndex) {
    static const QImage none;
    if (visibleIndex < 0 || static_cast<std::size_t>(visibleIndex) >= ordinates_.size()) return none;
    // DrawRow fills both images, so whichever of the two is asked for first does the work for the
    // other.
    if (!imageValid_[static_cast<std::size_t>(visibleIndex)]) DrawRow(static_cast<std::size_t>(visibleIndex));
    return ordinates_[static_cast<std::size_t>(visibleIndex)];
}

void TMultiplot::UpdateNavigationButtons() {
    if (!UpBtn) return;
    UpBtn->setEnabled(model_.CanGoUp());
    PageUpBtn->setEnabled(model_.CanGoUp() && model_.CanPage());
    DownBtn->setEnabled(model_.CanGoDown());
    PageDownBtn->setEnabled(model_.CanGoDown() && model_.CanPage());
}

void TMultiplot::UpdateZoomButtons() {
    ZoomInBtn->setEnabled(model_.PlotWidth() < model_.MaxPlotWidth());
    ZoomOutBtn->setEnabled(model_.WidthZoomed());
    ZoomOriginalBtn->setEnabled(model_.WidthZoomed());
}

void TMultiplot::SetPlotsPerScreen(int n) {
    // The model returns the number it settled on, which may differ from n; the menu is ticked to
    // match that.
    const int shown = model_.SetPlotsPerScreen(n);
    if (shown >= 1 && shown <= static_cast<int>(PlotsPerScreenItems.size()))
        PlotsPerScreenItems[static_cast<std::size_t>(shown - 1)]->setChecked(true);
    ShowPlotInfo(model_.SelectedPlot());
}

// The enabled state of the buttons serves as the range check for the keys, so
// UpdateNavigationButtons must run after each move.
void TMultiplot::HandleKey(int key) {
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            if (UpBtn->isEnabled()) model_.PreviousPlot();
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            if (DownBtn->isEnabled()) model_.NextPlot();
            break;
        case Qt::Key_PageUp:
            if (PageUpBtn->isEnabled()) model_.PageUp();
            break;
        case Qt::Key_PageDown:
            if (PageDownBtn->isEnabled()) model_.PageDown();
            break;
        case Qt::Key_End:
            if (DownBtn->isEnabled()) model_.GoToPlot(model_.PlotCount() - 1);
            break;
        case Qt::Key_Home:
            if (UpBtn->isEnabled()) model_.GoToPlot(0);
            break;
        default: break;
    }
}

void TMultiplot::keyPressEvent(QKeyEvent* event) {
    // These inputs need the arrow, Home and End keys for themselves, so plots do not move while
    // one has the focus.
    if (qobject_cast<QLineEdit*>(focusWidget()) || qobject_cast<QComboBox*>(focusWidget()) ||
        qobject_cast<QSpinBox*>(focusWidget())) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    HandleKey(event->key());
}

void TMultiplot::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (event->buttons() & Qt::MiddleButton) return;
    const bool up = event->angleDelta().y() > 0;
    // Drops other flags, such as the keypad's, that would spoil the exact comparisons below. Alt
    // and Meta are kept so that combinations with them match no case and do nothing.
    const Qt::KeyboardModifiers m = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    int code = -1;
    if (m == (Qt::ControlModifier | Qt::ShiftModifier))
        code = up ? MultiplotModel::WHEEL_IN : MultiplotModel::WHEEL_OUT;
    else if (m == Qt::ControlModifier)
        code = up ? MultiplotModel::ZOOM_IN_X : MultiplotModel::ZOOM_OUT_X;
    else if (m == Qt::ShiftModifier)
        code = up ? MultiplotModel::ZOOM_IN_Y : MultiplotModel::ZOOM_OUT_Y;
    if (code >= 0) {
        // The event is in window coordinates; mapping to PlotBox also takes the scroll position
        // into account.
        const QPoint p = PlotBox->mapFrom(this, event->position().toPoint());
        const int row = RowAt(p.y());
        SinglePlot* plot = model_.Plot(row);
        if (!plot) return;
        // Makes y relative to the row's own top: with plots 200 high and first visible plot 4, a y
        // of 250 in row 5 becomes 50.
        const int y = p.y() - (row - model_.FirstVisiblePlot()) * model_.PlotHeight();
        // The position as a fraction of the plot area: x 160 with a margin of 60 and a width of
        // 400 gives 0.25. Over the margins it falls below 0 or above 1. The lower limit of 1.0
        // prevents division by zero.
        const double bx = (p.x() - plot->scale.leftMargin) / std::max(plot->scale.plotWidth, 1.0);
        const double by = (y - plot->scale.topMargin) / std::max(plot->scale.plotHeight, 1.0);
        model_.WheelZoom(row, bx, by, code);
        return;
    }
    if (m != Qt::NoModifier) return;
    const bool byPage = MainMenuOptionsMouseWheelPageUpDown->isChecked();
    if (up && UpBtn->isEnabled()) {
        if (byPage) model_.PageUp();
        else model_.PreviousPlot();
    } else if (!up && DownBtn->isEnabled()) {
        if (byPage) model_.PageDown();
        else model_.NextPlot();
    }
}

void TMultiplot::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Minimising need not bring a resize event, so the flag is set here as well for resizeEvent to
    // find on the way back.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) wasMinimised_ = true;
}

void TMultiplot::ZoomFactorClick() {
    const DialogResult r = TDialog::InputString(this, "Zoom Factor", "Zoom Factor:", QString::number(model_.ZoomFactor()).toStdString());
    if (!r.Ok) return;
    // Text that does not start with a number reaches the model as 0.
    model_.SetZoomFactor(std::atof(r.Text1.c_str()));
}
