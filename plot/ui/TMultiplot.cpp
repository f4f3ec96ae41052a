#include "plot/ui/TMultiplot.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdlib>

#include "gui/BusyCursor.h"
#include "gui/DialogForm.h"
#include "gui/ModalResponder.h"
#include "plot/MultiplotColours.h"
#include "plot/ui/MultiplotSeriesCheckBox.h"
#include "plot/ui/TDataTable.h"
#include "plot/ui/TPlotLegend.h"
#include "plot/ui/TPrintPlot.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/FileUtils.h"
#include "app/PathUtils.h"
#include "gui/DialogUtils.h"
#include "gui/ListDialog.h"
#include "gui/MessageBoxes.h"
#include "gui/WinParms.h"

namespace {

// Both strips paint the window's row images, one row under the other.
class RowStrip : public QWidget {
public:
    RowStrip(TMultiplot* window, bool ordinate) : QWidget(window), window_(window), ordinate_(ordinate) {
        if (!ordinate) {
            setMouseTracking(true);
            setCursor(Qt::CrossCursor);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), ordinate_ ? palette().button() : QBrush(Qt::black));
        MultiplotModel& model = window_->Model();
        for (int i = 0; i < model.VisiblePlotCount(); ++i) {
            if (model.FirstVisiblePlot() + i >= model.PlotCount()) break;
            painter.drawImage(0, i * model.PlotHeight(), ordinate_ ? window_->OrdinateImage(i) : window_->PlotImage(i));
        }
        if (!ordinate_) DrawCursorCross(painter, model);
    }
    // The cross within the plotting area of the row under the mouse, in the cursor colour.
    void DrawCursorCross(QPainter& painter, MultiplotModel& model) {
        const int row = window_->CursorRow();
        const SinglePlot* plot = model.Plot(row);
        if (!plot) return;
        const int top = (row - model.FirstVisiblePlot()) * model.PlotHeight();
        const QPoint p = window_->CursorPosition();
        const int left = static_cast<int>(plot->scale.leftMargin);
        const int right = left + static_cast<int>(plot->scale.plotWidth);
        const int areaTop = top + static_cast<int>(plot->scale.topMargin);
        const int bottom = areaTop + static_cast<int>(plot->scale.plotHeight);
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

// The colour dialog, or the test's responder when one is installed.
bool PickColour(QWidget* owner, Gui::Colour current, Gui::Colour& chosen) {
    if (Gui::HasModalResponder()) {
        Gui::ModalQuestion q;
        q.Kind = Gui::ModalKind::Colour;
        q.Title = "Colour";
        const Gui::ModalAnswer a = Gui::AskModalResponder(q);
        if (a.Result != 1 || a.Values.empty()) return false;
        chosen = static_cast<Gui::Colour>(a.Values[0]);
        return true;
    }
    const QColor c = QColorDialog::getColor(Gui::ToQColor(current), owner);
    if (!c.isValid()) return false;
    chosen = Gui::FromQColor(c);
    return true;
}

}  // namespace

TMultiplot::TMultiplot(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("Multiplot");
    resize(1065, 490);
    BuildForm();
    BuildMenus();
    clock_.setSingleShot(true);
    clock_.setInterval(1);
    connect(&clock_, &QTimer::timeout, this, [this] { model_.RebuildVisiblePlots(); });
    model_.PageChanged = [this] { PageChanged(); };
    model_.Selected = [this](int row) {
        SyncSeriesCheckBoxes(row);
        if (ScaleBy && row >= 0 && row < model_.PlotCount()) {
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
    if (!settingsSaved_) StoreSettings();
}

std::string TMultiplot::StoreSettings() {
    settingsSaved_ = true;
    multiplot_parms_struct& p = model_.Parms();
    // A maximised window keeps the bounds the resize handler last recorded.
    p.Window.State = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
    if (p.Window.State == 0) {
        p.Window.Top = geometry().top();
        p.Window.Left = geometry().left();
        p.Window.Height = geometry().height();
        p.Window.Width = geometry().width();
    }
    p.ListShowing = plotList_ != nullptr;
    if (plotList_) {
        p.PlotListWindow = Gui::CaptureWindowPlacement(plotList_);
        plotList_->close();
    }
    p.DPolyOrder = DPolyOrderUpDown->value();
    p.LastExportFolder = LastExportFolder;
    std::string error;
    if (!attributesSaved_) model_.SaveAttributes(&error);
    attributesSaved_ = true;
    std::string settingsError;
    if (!model_.SaveSettings(&settingsError) && error.empty()) error = settingsError;
    return error;
}

TMultiplot* TMultiplot::Open(const multiplot_parms_struct& parms) {
    auto* window = new TMultiplot();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->NominalBtn->setToolTip("Plot Spec");
    window->NominalBtn->setChecked(true);
    window->SetUp(parms);
    window->Model().View().SeriesColours[0] = MultiplotColours::LIME;
    if (!window->SeriesCheckBoxes.empty()) window->SeriesCheckBoxes[0]->SetColour(MultiplotColours::LIME);
    window->show();
    return window;
}

void TMultiplot::BuildForm() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    auto* tools = addToolBar("Tools");
    tools->setMovable(false);
    const auto button = [&](const QString& text, const QString& hint, bool checkable = false) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(hint);
        b->setCheckable(checkable);
        tools->addWidget(b);
        return b;
    };
    ZoomInBtn = button("Zoom +", "Zoom In");
    ZoomOutBtn = button("Zoom -", "Zoom Out");
    ZoomOriginalBtn = button("1:1", "Zoom Original");
    ZoomWindowBtn = button("Window", "Enable Zoom Window", true);
    tools->addSeparator();
    const char* zoomHints[] = {"Zoom In Y", "Zoom Out Y", "Zoom In X", "Zoom Out X", "Pan Up", "Pan Down", "Pan Left", "Pan Right"};
    const char* zoomTexts[] = {"Y+", "Y-", "X+", "X-", "\u2191", "\u2193", "\u2190", "\u2192"};
    for (int code = 0; code < 8; ++code) {
        QToolButton* b = button(zoomTexts[code], zoomHints[code]);
        // Held down, the step repeats as the zoom timer did.
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(300);
        b->setAutoRepeatInterval(10);
        connect(b, &QToolButton::clicked, this, [this, code] { model_.ZoomStep(model_.SelectedPlot(), code); });
    }
    tools->addSeparator();
    UpBtn = button("\u25B2", "Previous Plot");
    DownBtn = button("\u25BC", "Next Plot");
    PageUpBtn = button("Page Up", "Previous Page");
    PageDownBtn = button("Page Down", "Next Page");
    tools->addSeparator();
    ROCBtn = button("ROC", "Rate of Change", true);
    AccBtn = button("Acc", "Acceleration", true);
    DeltaBtn = button("Delta", "Delta", true);
    PolyDeltaBtn = button("5", "Polynomial Delta", true);
    DPolyOrderUpDown = new QSpinBox(this);
    DPolyOrderUpDown->setRange(1, 25);
    DPolyOrderUpDown->setValue(5);
    tools->addWidget(DPolyOrderUpDown);
    tools->addSeparator();
    NominalBtn = button("Nominal", "Plot Nominal", true);
    PlotPointsBtn = button("Points", "Plot Points", true);
    Shot_TimeBtn = button("X=Time", "X=Time", true);
    connect(Shot_TimeBtn, &QToolButton::clicked, this, &TMultiplot::Shot_TimeBtnClick);
    tools->addSeparator();
    PrintBtn = button("Print", "Print Highlighted Plot");
    connect(PrintBtn, &QToolButton::clicked, this, &TMultiplot::PrintCurrentClick);
    ListBtn = button("List", "Plot List", true);
    connect(ListBtn, &QToolButton::clicked, this, [this](bool down) { ShowPlotList(down); });
    QToolButton* overlay = button("Overlay", "Overlay");
    connect(overlay, &QToolButton::clicked, this, &TMultiplot::OverlayBtnClick);
    QToolButton* compare = button("Compare", "Comparison");
    connect(compare, &QToolButton::clicked, this, &TMultiplot::DeltaABBtnClick);

    connect(UpBtn, &QToolButton::clicked, this, [this] { model_.PreviousPlot(); });
    connect(DownBtn, &QToolButton::clicked, this, [this] { model_.NextPlot(); });
    connect(PageUpBtn, &QToolButton::clicked, this, [this] { model_.PageUp(); });
    connect(PageDownBtn, &QToolButton::clicked, this, [this] { model_.PageDown(); });
    // The scroll position follows the zoom so that the view stays about where it was.
    connect(ZoomInBtn, &QToolButton::clicked, this, [this] {
        const Gui::BusyCursor busy;
        const double p = PlotScroll->horizontalScrollBar()->value();
        const double f = model_.ZoomFactor();
        model_.ZoomInPage();
        UpdateZoomButtons();
        PlotScroll->horizontalScrollBar()->setValue(
            static_cast<int>(p * f + ViewportWidth() / f - MultiplotModel::LEFT_MARGIN / f));
    });
    connect(ZoomOutBtn, &QToolButton::clicked, this, [this] {
        const Gui::BusyCursor busy;
        const double p = PlotScroll->horizontalScrollBar()->value();
        const double f = model_.ZoomFactor();
        model_.ZoomOutPage();
        UpdateZoomButtons();
        PlotScroll->horizontalScrollBar()->setValue(
            std::max(0, static_cast<int>(p / f - ViewportWidth() / f + MultiplotModel::LEFT_MARGIN / f)));
    });
    connect(ZoomOriginalBtn, &QToolButton::clicked, this, [this] {
        model_.ZoomOriginal();
        UpdateZoomButtons();
    });
    connect(ZoomWindowBtn, &QToolButton::toggled, this,
            [this](bool down) { ZoomWindowBtn->setToolTip(down ? "Disable Zoom Window" : "Enable Zoom Window"); });
    for (QToolButton* b : {ROCBtn, AccBtn, DeltaBtn, PolyDeltaBtn})
        connect(b, &QToolButton::clicked, this, [this, b] { ROCDeltaBtnClick(b); });
    connect(DPolyOrderUpDown, &QSpinBox::valueChanged, this, [this](int order) {
        PolyDeltaBtn->setText(QString::number(order));
        if (PolyDeltaBtn->isChecked()) ROCDeltaBtnClick(PolyDeltaBtn);
    });
    connect(NominalBtn, &QToolButton::toggled, this, [this](bool down) {
        model_.View().NominalDown = down;
        PageChanged();
    });
    connect(PlotPointsBtn, &QToolButton::toggled, this, [this](bool down) {
        model_.View().PlotPointsDown = down;
        PageChanged();
    });

    auto* plots = new QWidget(central);
    auto* plotsLayout = new QHBoxLayout(plots);
    plotsLayout->setContentsMargins(0, 0, 0, 0);
    plotsLayout->setSpacing(0);
    OrdinatePanel = new RowStrip(this, true);
    OrdinatePanel->setFixedWidth(OrdinateWidth());
    PlotScroll = new QScrollArea(plots);
    PlotScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PlotScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    PlotScroll->setFrameShape(QFrame::NoFrame);
    PlotScroll->setStyleSheet("background: black;");
    PlotBox = new RowStrip(this, false);
    PlotScroll->setWidget(PlotBox);
    plotsLayout->addWidget(OrdinatePanel);
    plotsLayout->addWidget(PlotScroll, 1);
    plots->setMinimumHeight(200);
    // The auxiliary panel shares the plots' room through the splitter; no owner fills it yet, so it
    // stays hidden, but its place and size follow the window settings.
    Splitter = new QSplitter(central);
    Splitter->setHandleWidth(3);
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(plots);
    AuxPanel = new QWidget(Splitter);
    AuxPanel->hide();
    Splitter->addWidget(AuxPanel);
    Splitter->setStretchFactor(0, 1);
    layout->addWidget(Splitter, 1);
    connect(Splitter, &QSplitter::splitterMoved, this, &TMultiplot::SplitterMoved);
    rubberBand_ = new QRubberBand(QRubberBand::Rectangle, PlotBox);

    auto* info = new QWidget(central);
    auto* infoLayout = new QHBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    auto* infoColumn = new QVBoxLayout();
    XLabel = new QLabel("SP:", info);
    InfoLabel = new QLabel(info);
    InfoLabel->setMinimumWidth(180);
    PlotLabel = new QLabel(info);
    SeriesType = new QLabel(info);
    MeanLabel = new QLabel(info);
    StdevLabel = new QLabel(info);
    NumObsLabel = new QLabel(info);
    PointLabel = new QLabel(info);
    XValueLabel = new QLabel(info);
    YValueLabel = new QLabel(info);
    CompareLabel = new QLabel(info);
    TimeValueLabel = new QLabel(info);
    infoColumn->addWidget(InfoLabel);
    auto* line1 = new QHBoxLayout();
    for (QLabel* l : {SeriesType, MeanLabel, StdevLabel, NumObsLabel}) line1->addWidget(l);
    auto* line2 = new QHBoxLayout();
    line2->addWidget(XLabel);
    for (QLabel* l : {XValueLabel, TimeValueLabel, PointLabel, YValueLabel, CompareLabel}) line2->addWidget(l);
    infoColumn->addLayout(line1);
    infoColumn->addLayout(line2);
    // The read-outs change with every mouse move; fixed room keeps them whole and the row still.
    for (auto [label, width] : {std::pair{XValueLabel, 48}, std::pair{TimeValueLabel, 56}, std::pair{PointLabel, 64},
                                std::pair{YValueLabel, 92}, std::pair{MeanLabel, 80}, std::pair{StdevLabel, 70}})
        label->setMinimumWidth(width);
    infoLayout->addLayout(infoColumn);
    SeriesBox = new QGroupBox("Series", info);
    SeriesBox->setFixedSize(670, 48);
    SeriesAllBtn = new QPushButton("All", SeriesBox);
    SeriesAllBtn->setGeometry(670 - 49, 16, 44, 24);
    infoLayout->addWidget(SeriesBox);
    auto* scaleBox = new QGroupBox("Scale", info);
    auto* scaleLayout = new QHBoxLayout(scaleBox);
    scaleLayout->setContentsMargins(4, 2, 4, 2);
    ScaleBy = new QComboBox(scaleBox);
    ScaleValueLabel = new QLabel(scaleBox);
    ScaleMin = new QLineEdit(scaleBox);
    ScaleMax = new QLineEdit(scaleBox);
    ScaleByValue = new QLineEdit(scaleBox);
    ScaleSelectBtn = new QPushButton("Select", scaleBox);
    ScaleAllBtn = new QPushButton("All", scaleBox);
    for (QWidget* w : std::initializer_list<QWidget*>{ScaleBy, ScaleValueLabel, ScaleMin, ScaleMax, ScaleByValue, ScaleSelectBtn, ScaleAllBtn})
        scaleLayout->addWidget(w);
    for (QLineEdit* e : {ScaleMin, ScaleMax, ScaleByValue}) e->setMaximumWidth(70);
    infoLayout->addWidget(scaleBox, 1);
    layout->addWidget(info);
    setCentralWidget(central);

    connect(ScaleBy, &QComboBox::currentIndexChanged, this, [this] {
        if (!settingUp_) SelectScaleClick();
    });
    connect(ScaleSelectBtn, &QPushButton::clicked, this, [this] { ApplyScaleBtnClick(false); });
    connect(ScaleAllBtn, &QPushButton::clicked, this, [this] { ApplyScaleBtnClick(true); });
    connect(SeriesAllBtn, &QPushButton::clicked, this, [this] { ApplySeriesSelectedBtnClick(true); });
    // Enter in an edit applies to the selected plot only.
    for (QLineEdit* edit : {ScaleMin, ScaleMax, ScaleByValue})
        connect(edit, &QLineEdit::returnPressed, this, [this] { ApplyScaleBtnClick(false); });
}

void TMultiplot::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&Print", this, [this] { PrintClick(); });
    file->addAction("Print to PDF...", this, [this] {
        std::string path;
        if (AskPdfPath(path)) PrintClick(path);
    });
    file->addAction("Print &Current", this, &TMultiplot::PrintCurrentClick);
    file->addAction("Printer &Setup", this, &TMultiplot::PrinterSetupClick);
    file->addAction("Print Current to PDF...", this, [this] {
        std::string path;
        if (AskPdfPath(path)) PrintCurrentToPdf(path);
    });
    file->addAction("Save Plot Data to CSV File", this, &TMultiplot::SavePlotsToCsvClick);
    file->addAction("Save Selected Plot &Bitmap", this,
                    [this] { SaveBitmap(PlotImage(model_.SelectedPlot() - model_.FirstVisiblePlot())); });
    file->addAction("Save &Form Bitmap", this, [this] { SaveBitmap(grab().toImage()); });
    file->addSeparator();
    file->addAction("E&xit", this, &QWidget::close);
    QMenu* view = menuBar()->addMenu("&View");
    QMenu* perScreen = view->addMenu("Plots per Screen");
    auto* perScreenGroup = new QActionGroup(this);
    for (int n = 1; n <= MULTIPLOT_MAX_VISIBLE; ++n) {
        QAction* item = perScreen->addAction(QString::number(n));
        item->setCheckable(true);
        item->setData(n);
        perScreenGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, n] { SetPlotsPerScreen(n); });
        PlotsPerScreenItems.push_back(item);
    }
    const auto toggle = [&](const char* text, bool on, auto apply) {
        QAction* item = view->addAction(text);
        item->setCheckable(true);
        item->setChecked(on);
        connect(item, &QAction::toggled, this, apply);
        return item;
    };
    MainMenuViewGridLines = toggle("Grid Lines", true, [this](bool on) {
        model_.View().ViewGridLines = on;
        PageChanged();
    });
    MainMenuViewPlotNames = toggle("Plot Names", true, [this](bool on) { model_.SetPlotNamesShown(on); });
    MainMenuViewMarkers = toggle("Markers", true, [this](bool on) {
        model_.View().ViewMarkers = on;
        PageChanged();
    });
    QMenu* cursor = view->addMenu("Cursor");
    MainMenuViewCursorHorizontal = cursor->addAction("&Horizontal");
    MainMenuViewCursorVertical = cursor->addAction("&Vertical");
    for (QAction* a : {MainMenuViewCursorHorizontal, MainMenuViewCursorVertical}) {
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, [this] {
            model_.View().ViewCursorHorizontal = MainMenuViewCursorHorizontal->isChecked();
            model_.View().ViewCursorVertical = MainMenuViewCursorVertical->isChecked();
            PlotBox->update();
        });
    }
    MainMenuViewCursorVertical->setChecked(true);
    view->addAction("&List", this, [this] { ShowPlotList(true); });
    MainMenuViewLayoutHorizontal = view->addAction("Layout Horizontal");
    MainMenuViewLayoutHorizontal->setCheckable(true);
    // Hidden until the auxiliary panel has content to show.
    MainMenuViewLayoutHorizontal->setVisible(false);
    connect(MainMenuViewLayoutHorizontal, &QAction::toggled, this, [this](bool horizontal) {
        model_.Parms().AuxPanelAlign = horizontal ? AUX_PANEL_LEFT : AUX_PANEL_BOTTOM;
        ApplyAuxPanelLayout();
        PlotBoxResized();
    });
    MainMenuViewColour = view->addMenu("Colour");
    view->addAction("Zoom Factor...", this, &TMultiplot::ZoomFactorClick);
    QMenu* options = menuBar()->addMenu("&Options");
    QMenu* wheel = options->addMenu("Mouse Wheel");
    auto* wheelGroup = new QActionGroup(this);
    MainMenuOptionsMouseWheelPlotUpDown = wheel->addAction("Plot Up/Down");
    MainMenuOptionsMouseWheelPageUpDown = wheel->addAction("Page Up/Down");
    for (QAction* a : {MainMenuOptionsMouseWheelPlotUpDown, MainMenuOptionsMouseWheelPageUpDown}) {
        a->setCheckable(true);
        wheelGroup->addAction(a);
    }
    MainMenuOptionsMouseWheelPageUpDown->setChecked(true);
    options->addAction("&Load Palette", this, [this] {
        std::string path;
        QFileDialog dialog(this, "Load Palette");
        dialog.setNameFilter("Palette files (*.pal)");
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (Gui::RunFileDialog(dialog, path)) LoadPalette(path);
    });
    options->addAction("&Save Palette", this, [this] {
        Gui::FileDialogParms parms;
        parms.Title = "Save Palette";
        parms.Filter = "Palette files (.pal)|*.pal|";
        std::string path;
        if (Gui::ExecuteSaveDialog(parms, path)) SavePalette(Utils::EnsureFileExtension(path, "pal"));
    });
}

void TMultiplot::SetUp(const multiplot_parms_struct& parms) {
    const Gui::BusyCursor busy;
    settingUp_ = true;
    setWindowTitle(QString::fromStdString(parms.Title));
    model_.SetUp(parms, std::max(ViewportWidth(), 300), std::max(PlotScroll->viewport()->height(), 200),
                 MainMenuViewPlotNames->isChecked());
    model_.View().ViewGridLines = MainMenuViewGridLines->isChecked();
    model_.View().ViewMarkers = MainMenuViewMarkers->isChecked();
    model_.View().ViewCursorHorizontal = MainMenuViewCursorHorizontal->isChecked();
    model_.View().ViewCursorVertical = MainMenuViewCursorVertical->isChecked();
    if (!parms.XReadoutLabel.empty()) XLabel->setText(QString::fromStdString(parms.XReadoutLabel));
    DPolyOrderUpDown->setValue(std::clamp(model_.Parms().DPolyOrder, 1, 25));
    LastExportFolder = model_.Parms().LastExportFolder;
    const int n = model_.SeriesCount();
    if (n == 1) SeriesBox->hide();
    for (int s = 0; s < n; ++s) {
        auto* box = new MultiplotSeriesCheckBox(this, model_.View().SeriesColours[static_cast<std::size_t>(s)],
                                                QString::fromStdString(model_.Data().SeriesNames[static_cast<std::size_t>(s)]), s,
                                                SeriesBox, SeriesBox->width());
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
        const QSignalBlocker block(ScaleBy);
        for (const std::string& item : model_.ScaleItems()) ScaleBy->addItem(QString::fromStdString(item));
        ScaleBy->setCurrentIndex(n);
    }
    if (parms.Nominals) {
        NominalBtn->setEnabled(true);
    } else if (!parms.SpecLimits.empty()) {
        NominalBtn->setEnabled(true);
        NominalBtn->setChecked(true);
        NominalBtn->setToolTip("Plot Spec");
    } else {
        NominalBtn->setChecked(false);
        NominalBtn->setEnabled(false);
    }
    model_.View().NominalDown = NominalBtn->isChecked();
    PlotsPerScreenItems[static_cast<std::size_t>(model_.VisiblePlotCount() - 1)]->setChecked(true);
    {
        const QSignalBlocker block(MainMenuViewLayoutHorizontal);
        MainMenuViewLayoutHorizontal->setChecked(model_.Parms().AuxPanelAlign == AUX_PANEL_LEFT);
    }
    ApplyAuxPanelLayout();
    const win_parms_struct& w = model_.Parms().Window;
    setGeometry(w.Left, w.Top, w.Width, w.Height);
    if (w.State == 2) setWindowState(Qt::WindowMaximized);
    SelectScaleClick();
    UpdateZoomButtons();
}

int TMultiplot::ViewportWidth() const { return PlotScroll->viewport()->width(); }

void TMultiplot::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!settingUp_) return;
    model_.SetPlotBoxSize(ViewportWidth(), PlotScroll->viewport()->height());
    model_.GoToPlot(0);
    if (!model_.AttributesApplied()) model_.ApplySeriesSelection(true);
    SyncSeriesCheckBoxes(model_.SelectedPlot());
    settingUp_ = false;
    if (model_.Parms().ListShowing) ShowPlotList(true);
}

void TMultiplot::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (settingUp_) {
        lastState_ = windowState();
        return;
    }
    if (isMinimized()) {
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

void TMultiplot::PlotBoxResized() {
    // A drag sends a storm of resizes: the page is rebuilt once they stop.
    model_.SetPlotBoxSize(ViewportWidth(), PlotScroll->viewport()->height());
    clock_.start();
}

void TMultiplot::ApplyAuxPanelLayout() {
    const multiplot_parms_struct& p = model_.Parms();
    const bool left = p.AuxPanelAlign == AUX_PANEL_LEFT;
    Splitter->setOrientation(left ? Qt::Horizontal : Qt::Vertical);
    Splitter->insertWidget(left ? 0 : 1, AuxPanel);
    const int panel = std::max(left ? p.AuxPanelWidth : p.AuxPanelHeight, 0);
    const int whole = left ? Splitter->width() : Splitter->height();
    Splitter->setSizes(left ? QList<int>{panel, std::max(whole - panel, 1)} : QList<int>{std::max(whole - panel, 1), panel});
}

void TMultiplot::SplitterMoved() {
    PlotBoxResized();
    multiplot_parms_struct& p = model_.Parms();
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
    images_.assign(static_cast<std::size_t>(model_.VisiblePlotCount()), QImage());
    ordinates_.assign(images_.size(), QImage());
    imageValid_.assign(images_.size(), false);
    if (PlotBox) {
        const int height = model_.VisiblePlotCount() * model_.PlotHeight();
        PlotBox->resize(model_.PlotWidth(), std::max(height, PlotScroll->viewport()->height()));
        PlotBox->update();
        OrdinatePanel->update();
    }
    UpdateNavigationButtons();
}

void TMultiplot::DrawRow(std::size_t i) {
    const int row = model_.FirstVisiblePlot() + static_cast<int>(i);
    SinglePlot* plot = model_.Plot(row);
    if (!plot) return;
    images_[i] = QImage(plot->Width(), plot->Height(), QImage::Format_RGB32);
    ordinates_[i] = QImage(OrdinateWidth(), plot->Height(), QImage::Format_RGB32);
    {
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

const QImage& TMultiplot::PlotImage(int visibleIndex) {
    static const QImage none;
    if (visibleIndex < 0 || static_cast<std::size_t>(visibleIndex) >= images_.size()) return none;
    if (!imageValid_[static_cast<std::size_t>(visibleIndex)]) DrawRow(static_cast<std::size_t>(visibleIndex));
    return images_[static_cast<std::size_t>(visibleIndex)];
}

const QImage& TMultiplot::OrdinateImage(int visibleIndex) {
    static const QImage none;
    if (visibleIndex < 0 || static_cast<std::size_t>(visibleIndex) >= ordinates_.size()) return none;
    if (!imageValid_[static_cast<std::size_t>(visibleIndex)]) DrawRow(static_cast<std::size_t>(visibleIndex));
    return ordinates_[static_cast<std::size_t>(visibleIndex)];
}

int TMultiplot::RowAt(int y) const {
    const int h = std::max(model_.PlotHeight(), 1);
    const int row = model_.FirstVisiblePlot() + y / h;
    return y >= 0 && y / h < model_.VisiblePlotCount() && row < model_.PlotCount() ? row : -1;
}

void TMultiplot::PlotMouseDown(Qt::MouseButton button, QPoint p) {
    const int row = RowAt(p.y());
    if (row < 0) return;
    if (row != model_.SelectedPlot()) model_.GoToPlot(row);
    ShowPlotInfo(row);
    if (button == Qt::LeftButton) {
        if (const SinglePlot* plot = model_.Plot(row)) {
            const int y = p.y() - (row - model_.FirstVisiblePlot()) * model_.PlotHeight();
            const double value = plot->scale.yMin + (plot->scale.topMargin + plot->scale.plotHeight - y) / plot->scale.yScale;
            YValueLabel->setText("Value: " + QString::fromStdString(FormatValue(plot->valueFormat, value)));
        }
    }
    if (button == Qt::LeftButton && ZoomWindowBtn->isChecked()) {
        dragging_ = true;
        dragStart_ = p;
        rubberBand_->setGeometry(QRect(p, QSize()));
        rubberBand_->show();
    }
}

void TMultiplot::PlotMouseMove(QPoint p) {
    if (dragging_) rubberBand_->setGeometry(QRect(dragStart_, p).normalized());
    const int row = RowAt(p.y());
    SinglePlot* plot = model_.Plot(row);
    if (!plot) return;
    const MultiplotExport::ReadoutTexts r =
        MultiplotExport::MakeReadout(*plot, p.x(), model_.Data().Plots[static_cast<std::size_t>(row)].ActiveSeries,
                                     model_.View().XIsShotPoint, model_.Parms().ShowShotDescription, model_.Parms().ShowShotText);
    XValueLabel->setText(QString::fromStdString(r.X));
    TimeValueLabel->setText(QString::fromStdString(r.Time));
    PointLabel->setText("Point: " + QString::fromStdString(r.Point));
    if (!dragging_) YValueLabel->setText("Value: " + QString::fromStdString(r.Y));
    // Over a line of an overlaid plot, the hint names that plot.
    const int visible = row - model_.FirstVisiblePlot();
    const int top = visible * model_.PlotHeight();
    const int hit = MultiplotExport::OverlayAtPixel(PlotImage(visible), p.x(), p.y() - top, static_cast<int>(plot->overlays.size()));
    if (hit >= 0) {
        const int named = hit == 0 ? row : plot->overlays[static_cast<std::size_t>(hit - 1)];
        if (named >= 0 && named < model_.PlotCount())
            QToolTip::showText(PlotBox->mapToGlobal(p), QString::fromStdString(model_.Data().PlotNames[static_cast<std::size_t>(named)]), PlotBox);
    } else {
        QToolTip::hideText();
    }
    OverlayHint = hit;
    cursorRow_ = row;
    cursorPos_ = p;
    PlotBox->update();
}

void TMultiplot::PlotMouseLeave() {
    if (cursorRow_ < 0) return;
    cursorRow_ = -1;
    PlotBox->update();
}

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
        zoomOut->setEnabled(selected && (selected->xZoomed || selected->yFixed));
        menu.addAction("Reset", this, [this] { model_.ResetPlot(model_.SelectedPlot()); });
        if (!Gui::HasModalResponder()) menu.exec(PlotBox->mapToGlobal(p));
        return;
    }
    if (!dragging_) return;
    dragging_ = false;
    rubberBand_->hide();
    const QRect r = QRect(dragStart_, p).normalized();
    const int row = RowAt(dragStart_.y());
    SinglePlot* plot = model_.Plot(row);
    if (!plot || r.width() <= 10 || r.height() <= 10) return;
    const int top = (row - model_.FirstVisiblePlot()) * model_.PlotHeight();
    const double x1 = plot->PixelToWorldX(r.left());
    const double x2 = plot->PixelToWorldX(r.right());
    const auto worldY = [&](int py) { return plot->scale.yMin + (plot->scale.topMargin + plot->scale.plotHeight - (py - top)) / plot->scale.yScale; };
    const double yTop = worldY(r.top());
    const double yBottom = worldY(r.bottom());
    if (x1 == x2 || yTop == yBottom) return;
    plot->scale.xMin = x1;
    plot->scale.xMax = x2;
    plot->scale.yMax = yTop;
    plot->scale.yMin = yBottom;
    plot->xZoomed = true;
    plot->yFixed = true;
    PageChanged();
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
    const int shown = model_.SetPlotsPerScreen(n);
    if (shown >= 1 && shown <= static_cast<int>(PlotsPerScreenItems.size()))
        PlotsPerScreenItems[static_cast<std::size_t>(shown - 1)]->setChecked(true);
    ShowPlotInfo(model_.SelectedPlot());
}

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
    const Qt::KeyboardModifiers m = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    int code = -1;
    if (m == (Qt::ControlModifier | Qt::ShiftModifier))
        code = up ? MultiplotModel::WHEEL_IN : MultiplotModel::WHEEL_OUT;
    else if (m == Qt::ControlModifier)
        code = up ? MultiplotModel::ZOOM_IN_X : MultiplotModel::ZOOM_OUT_X;
    else if (m == Qt::ShiftModifier)
        code = up ? MultiplotModel::ZOOM_IN_Y : MultiplotModel::ZOOM_OUT_Y;
    if (code >= 0) {
        const QPoint p = PlotBox->mapFrom(this, event->position().toPoint());
        const int row = RowAt(p.y());
        SinglePlot* plot = model_.Plot(row);
        if (!plot) return;
        const int y = p.y() - (row - model_.FirstVisiblePlot()) * model_.PlotHeight();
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

void TMultiplot::SelectScaleClick() {
    const int n = model_.SeriesCount();
    const int item = ScaleBy->currentIndex();
    if (model_.PlotCount() <= 0) return;
    const single_plot_attribute_struct& a = model_.Data().Plots[static_cast<std::size_t>(model_.SelectedPlot())].Attributes;
    ScaleMin->setVisible(item == n + 1);
    ScaleMax->setVisible(item == n + 1);
    ScaleByValue->setVisible(item == n + 2 || item == n + 3);
    ScaleValueLabel->setVisible(item == n + 2 || item == n + 3);
    if (item == n + 1) {
        ScaleMin->setText(QString::number(a.ScaleMin));
        ScaleMax->setText(QString::number(a.ScaleMax));
    } else if (item == n + 2) {
        ScaleValueLabel->setText("Mean \u00b1");
        ScaleByValue->setText(QString::number(a.MeanRange));
    } else if (item == n + 3) {
        ScaleValueLabel->setText("Nominal \u00b1");
        ScaleByValue->setText(QString::number(a.NominalRange));
    }
}

void TMultiplot::ApplyScaleBtnClick(bool all) {
    const Gui::BusyCursor busy;
    // C conversion: a leading number, else 0.
    const auto number = [](QLineEdit* e) { return std::atof(e->text().toStdString().c_str()); };
    const auto [lo, hi] = model_.ApplyScale(ScaleBy->currentIndex(), number(ScaleMin), number(ScaleMax), number(ScaleByValue), all);
    if (ScaleBy->currentIndex() == model_.SeriesCount() + 1) {
        ScaleMin->setText(QString::number(lo));
        ScaleMax->setText(QString::number(hi));
    }
}

void TMultiplot::SeriesCheckBoxClick(MultiplotSeriesCheckBox* box) {
    const Gui::BusyCursor busy;
    for (MultiplotSeriesCheckBox* b : SeriesCheckBoxes) b->Selected = b->isChecked();
    model_.SeriesChecked(box->SeriesIndex(), box->isChecked());
    SyncSeriesCheckBoxes(model_.SelectedPlot());
    ShowPlotInfo(model_.SelectedPlot());
    if (overlayKey_) ShowOverlayKey();
}

void TMultiplot::ApplySeriesSelectedBtnClick(bool all) {
    const Gui::BusyCursor busy;
    model_.ApplySeriesSelection(all);
    SyncSeriesCheckBoxes(model_.SelectedPlot());
}

void TMultiplot::SyncSeriesCheckBoxes(int row) {
    if (row < 0 || row >= model_.PlotCount()) return;
    const auto& shown = model_.Data().Plots[static_cast<std::size_t>(row)].Attributes.ShownSeries;
    for (MultiplotSeriesCheckBox* b : SeriesCheckBoxes) {
        const QSignalBlocker block(b);
        b->setChecked(std::find(shown.begin(), shown.end(), b->SeriesIndex()) != shown.end());
    }
}

void TMultiplot::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) wasMinimised_ = true;
}

void TMultiplot::ViewColourClick(int tag) {
    const Gui::Colour current = tag >= 0 && tag < MULTIPLOT_COLOUR_SLOTS ? model_.View().SeriesColours[static_cast<std::size_t>(tag)] : 0;
    Gui::Colour chosen = current;
    if (!PickColour(this, current, chosen)) return;
    const Gui::BusyCursor busy;
    model_.SetSeriesColour(tag, chosen);
    PlotScroll->setStyleSheet(QString("background: %1;").arg(Gui::ToQColor(model_.View().BackgroundColour).name()));
    if (tag >= 0 && tag < static_cast<int>(SeriesCheckBoxes.size())) SeriesCheckBoxes[static_cast<std::size_t>(tag)]->SetColour(chosen);
}

void TMultiplot::ZoomFactorClick() {
    const DialogResult r = TDialog::InputString(this, "Zoom Factor", "Zoom Factor:", QString::number(model_.ZoomFactor()).toStdString());
    if (!r.Ok) return;
    model_.SetZoomFactor(std::atof(r.Text1.c_str()));
}

void TMultiplot::ROCDeltaBtnClick(QToolButton* sender) {
    const Gui::BusyCursor busy;
    // At most one of the four is down; pressing the one that is down releases it.
    for (QToolButton* b : {ROCBtn, AccBtn, DeltaBtn, PolyDeltaBtn})
        if (b != sender) b->setChecked(false);
    if (sender == PolyDeltaBtn && PolyDeltaBtn->isChecked()) model_.View().PolyDeltaOrder = DPolyOrderUpDown->value();
    DerivedModes modes;
    modes.ROC = ROCBtn->isChecked();
    modes.Acc = AccBtn->isChecked();
    modes.Delta = DeltaBtn->isChecked();
    modes.PolyD = PolyDeltaBtn->isChecked();
    model_.SetDerivedModes(modes);
}

void TMultiplot::ShowPlotInfo(int row) {
    if (!InfoLabel || row < 0 || row >= model_.PlotCount()) return;
    const MultiplotData& data = model_.Data();
    InfoLabel->setText(QString("%1 of %2: %3")
                           .arg(row + 1)
                           .arg(model_.PlotCount())
                           .arg(QString::fromStdString(data.PlotNames[static_cast<std::size_t>(row)])));
    const SinglePlot* plot = model_.Plot(row);
    if (!plot) return;
    const int active = data.Plots[static_cast<std::size_t>(row)].ActiveSeries;
    const std::string activeName = active >= 0 && static_cast<std::size_t>(active) < data.SeriesNames.size()
                                       ? data.SeriesNames[static_cast<std::size_t>(active)]
                                       : std::string();
    const std::string compared = plot->comparePlot >= 0 && static_cast<std::size_t>(plot->comparePlot) < data.PlotNames.size()
                                     ? data.PlotNames[static_cast<std::size_t>(plot->comparePlot)]
                                     : std::string();
    const MultiplotExport::PlotInfoTexts t = MultiplotExport::MakePlotInfo(
        *plot, data.PlotNames[static_cast<std::size_t>(row)], activeName, compared, MeanLabel->text().mid(6).toStdString());
    SeriesType->setText(QString::fromStdString(t.SeriesType));
    MeanLabel->setText("Mean: " + QString::fromStdString(t.Mean));
    StdevLabel->setText("SD: " + QString::fromStdString(t.Stdev));
    NumObsLabel->setText("No. Obs: " + QString::fromStdString(t.NumObs));
    CompareLabel->setText(QString::fromStdString(t.CompareLabel + (t.CompareLabel.empty() ? "" : " ") + t.CompareName));
}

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
    plotList_->setAttribute(Qt::WA_DeleteOnClose);
    const win_parms_struct& placement = model_.Parms().PlotListWindow;
    if (placement.IsOnScreen(true))
        Gui::RestoreWindowPlacement(plotList_, placement);
    else  // at the plots' top right, over their far end rather than their value axis or the tools
        plotList_->move(std::max(geometry().left(), geometry().right() - plotList_->frameGeometry().width()),
                        PlotScroll->mapToGlobal(QPoint(0, 0)).y());
    plotList_->SetItems(model_.Data().PlotNames, model_.SelectedPlot());
    plotList_->show();
}

void TMultiplot::OnPlotListSelect(int row) {
    const Gui::BusyCursor busy;
    model_.GoToPlot(row);
}

void TMultiplot::OnPlotListClosed() {
    plotList_ = nullptr;
    if (ListBtn) ListBtn->setChecked(false);
}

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
    table->setWindowTitle(QString::fromStdString(MultiplotExport::DataTableCaption(name, compared, model_.GetDerivedModes())));
    table->move(geometry().right() - table->width(), geometry().top());
    // The table opens at the point last read out under the mouse.
    bool known = false;
    const int point = PointLabel->text().mid(7).toInt(&known);
    if (known && point >= 0 && point < table->Grid->rowCount())
        table->Grid->scrollToItem(table->Grid->item(point, 0), QAbstractItemView::PositionAtTop);
    PlotMouseLeave();
    table->show();
    return table;
}

void TMultiplot::OverlayBtnClick() {
    const int row = model_.SelectedPlot();
    if (row < 0 || row >= model_.PlotCount()) return;
    std::vector<std::int32_t>& overlays = model_.Data().Overlays[static_cast<std::size_t>(row)];
    if (static_cast<int>(overlays.size()) >= single_plot_attribute_struct::MAX_OVERLAYS) {
        if (Gui::ShowInformationMessage("Maximum " + std::to_string(single_plot_attribute_struct::MAX_OVERLAYS) +
                                            " overlays allowed\n\nDelete current overlays?",
                                        Gui::MB_YESNO) != Gui::IDYES)
            return;
        overlays.clear();
    }
    TListDialog dialog(this);
    dialog.setWindowTitle(QString("Overlay Plots (max %1)").arg(single_plot_attribute_struct::MAX_OVERLAYS));
    dialog.ListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const std::string& n : model_.Data().PlotNames) dialog.ListBox->addItem(QString::fromStdString(n));
    dialog.ListBox->setCurrentRow(row);
    dialog.Execute();
    const Gui::BusyCursor busy;
    std::vector<int> chosen;
    for (int i = 0; i < dialog.ListBox->count(); ++i)
        if (dialog.ListBox->item(i)->isSelected()) chosen.push_back(i);
    MultiplotExport::AppendOverlays(overlays, chosen);
    if (SinglePlot* plot = model_.Plot(row)) plot->overlays = overlays;
    PageChanged();
    ShowOverlayKey();
}

void TMultiplot::DeltaABBtnClick() {
    const int row = model_.SelectedPlot();
    if (row < 0 || row >= model_.PlotCount()) return;
    TListDialog dialog(this);
    dialog.setWindowTitle("Comparison Plot");
    for (const std::string& n : model_.Data().PlotNames) dialog.ListBox->addItem(QString::fromStdString(n));
    dialog.ListBox->setCurrentRow(row);
    if (dialog.Execute() != 1 || dialog.SelectedIndex < 0) return;
    const Gui::BusyCursor busy;
    model_.View().ComparisonPlot[static_cast<std::size_t>(row)] = dialog.SelectedIndex;
    if (SinglePlot* plot = model_.Plot(row)) {
        plot->comparePlot = dialog.SelectedIndex;
        plot->BuildComparison();
        plot->ComputeAllRangeStats();
    }
    PageChanged();
    ShowPlotInfo(row);
}

void TMultiplot::SaveBitmap(const QImage& image) {
    Gui::FileDialogParms parms;
    parms.Title = "Save Active Plot";
    parms.Filter = "Bitmaps (*.bmp)|*.bmp|PNG images (*.png)|*.png|";
    std::string path;
    if (Gui::ExecuteSaveDialog(parms, path) && !image.save(QString::fromStdString(path)))
        Gui::ShowErrorMessage("Unable to write to file:\n\n" + path);
}

bool TMultiplot::AskPdfPath(std::string& path) {
    Gui::FileDialogParms parms;
    parms.Title = "Print to PDF";
    parms.Filter = "PDF files|*.pdf|";
    parms.DefaultFolder = LastExportFolder;
    if (!Gui::ExecuteSaveDialog(parms, path)) return false;
    path = Utils::EnsureFileExtension(path, "pdf");
    return true;
}

bool TMultiplot::PrintPages(QPagedPaintDevice& device, const std::vector<int>& rows, const std::string& title, int rowsPerPage,
                            int columnsPerPage, const std::string& target) {
    const Gui::BusyCursor busy;
    if (model_.PrintPlots(device, rows, title, rowsPerPage, columnsPerPage)) return true;
    Gui::ShowErrorMessage("Unable to print to " + target);
    return false;
}

bool TMultiplot::PrintToPdf(const std::string& path, const std::vector<int>& rows, const std::string& title, int rowsPerPage,
                            int columnsPerPage, bool landscape) {
    bool printed = false;
    {
        QPdfWriter writer(QString::fromStdString(path));
        writer.setTitle(QString::fromStdString(MultiplotExport::PrintJobTitle(title)));
        writer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        printed = PrintPages(writer, rows, title, rowsPerPage, columnsPerPage, "file:\n\n" + path);
    }
    // The next PDF is proposed where this one went.
    if (printed) LastExportFolder = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    return printed;
}

bool TMultiplot::PrintCurrentToPdf(const std::string& path) {
    const int row = model_.SelectedPlot();
    return PrintToPdf(path, {row}, windowTitle().toStdString() + model_.Data().PlotNames[static_cast<std::size_t>(row)], 1, 1, true);
}

void TMultiplot::PrintCurrentClick() {
    QPrinter printer;
    UseKeptPrinter(printer);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (Gui::HasModalResponder() || dialog.exec() != QDialog::Accepted) return;
    KeepPrinter(printer);
    const int row = model_.SelectedPlot();
    printer.setDocName(QString::fromStdString(MultiplotExport::PrintJobTitle(windowTitle().toStdString())));
    PrintPages(printer, {row}, windowTitle().toStdString() + model_.Data().PlotNames[static_cast<std::size_t>(row)], 1, 1,
               PrinterTarget(printer));
}

bool TMultiplot::SavePlotsToCsv(const std::string& path, const std::vector<int>& rows) {
    const Gui::BusyCursor busy;
    MultiplotExport::CsvOptions options;
    options.XColumn = MultiplotExport::XColumnName(XLabel->text().toStdString());
    options.XIsShotPoint = model_.View().XIsShotPoint;
    options.TimeColumn = Shot_TimeBtn->isEnabled();
    std::string out = MultiplotExport::PlotCsvHeader(
        options, std::vector<std::string>(model_.Data().SeriesNames.begin(), model_.Data().SeriesNames.begin() + model_.SeriesCount()));
    for (int row : rows) {
        if (row < 0 || row >= model_.PlotCount()) continue;
        std::unique_ptr<SinglePlot> plot = model_.CreatePlot(row, true, false);
        plot->ComputeScale();
        plot->ChooseValueFormats();
        out += MultiplotExport::PlotCsvLines(*plot, model_.Data().PlotNames[static_cast<std::size_t>(row)], options);
    }
    if (!Utils::WriteFileAtomically(path, out)) {
        Gui::ShowErrorMessage("Unable to write to file:\n\n" + path);
        return false;
    }
    LastExportFolder = QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
    return true;
}

void TMultiplot::SavePlotsToCsvClick() {
    TPlotListWindow picker(this, nullptr, "Select Plots to Save");
    picker.SetItems(model_.Data().PlotNames, model_.SelectedPlot());
    picker.EnableMultiSelect();
    if (!Gui::HasModalResponder() && picker.exec() != QDialog::Accepted) return;
    const std::vector<int> rows = picker.GetSelectedIndexes();
    Gui::FileDialogParms parms;
    parms.Title = "Select CSV File Path";
    parms.Filter = "CSV files|*.csv|";
    parms.ProposeFileName = true;
    std::string path = MultiplotExport::ProposedCsvPath(LastExportFolder, model_.Parms().ExportFolder, windowTitle().toStdString());
    if (!Gui::ExecuteSaveDialog(parms, path)) return;
    SavePlotsToCsv(Utils::EnsureFileExtension(path, "csv"), rows);
}

namespace {

MultiplotExport::Palette PaletteOf(const MultiplotViewState& v) {
    MultiplotExport::Palette palette{};
    // All ten series slots: series without a check box keep the window's colour.
    for (int i = 0; i < 10; ++i) palette[static_cast<std::size_t>(i)] = v.SeriesColours[static_cast<std::size_t>(i)];
    palette[10] = v.InterpolationColour;
    palette[11] = v.EditColour;
    palette[12] = v.CursorColour;
    palette[13] = v.NominalColour;
    palette[14] = v.GridColour;
    palette[15] = v.BackgroundColour;
    return palette;
}

void ApplyPalette(const MultiplotExport::Palette& palette, MultiplotViewState& v) {
    for (int i = 0; i < 10; ++i) v.SeriesColours[static_cast<std::size_t>(i)] = palette[static_cast<std::size_t>(i)];
    v.InterpolationColour = palette[10];
    v.EditColour = palette[11];
    v.CursorColour = palette[12];
    v.NominalColour = palette[13];
    v.GridColour = palette[14];
    v.BackgroundColour = palette[15];
}

}  // namespace

bool TMultiplot::LoadPalette(const std::string& path) {
    MultiplotExport::Palette palette = PaletteOf(model_.View());
    if (!MultiplotExport::ReadPalette(path, palette)) {
        Gui::ShowErrorMessage("Unable to read the palette file:\n\n" + path);
        return false;
    }
    ApplyPalette(palette, model_.View());
    for (MultiplotSeriesCheckBox* box : SeriesCheckBoxes)
        box->SetColour(model_.View().SeriesColours[static_cast<std::size_t>(box->SeriesIndex())]);
    model_.Parms().PaletteFile = path;
    PageChanged();
    return true;
}

bool TMultiplot::SavePalette(const std::string& path) {
    if (!MultiplotExport::WritePalette(path, PaletteOf(model_.View()))) {
        Gui::ShowErrorMessage("Unable to write to file:\n\n" + path);
        return false;
    }
    model_.Parms().PaletteFile = path;
    return true;
}

bool TMultiplot::PrintClick(const std::string& pdfPath) {
    if (!printDialog_) printDialog_ = new TPrintPlot(this);
    if (!printDialog_->Execute(model_.Data().PlotNames, windowTitle().toStdString())) return false;
    const std::vector<int> rows = printDialog_->SelectedPlots();
    if (rows.empty()) return false;
    if (!pdfPath.empty())
        return PrintToPdf(pdfPath, rows, printDialog_->Title(), printDialog_->Rows(), printDialog_->Columns(), printDialog_->Landscape());
    QPrinter printer;
    UseKeptPrinter(printer);
    printer.setPageOrientation(printDialog_->Landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, this);
    if (Gui::HasModalResponder() || dialog.exec() != QDialog::Accepted) return false;
    KeepPrinter(printer);
    printer.setDocName(QString::fromStdString(MultiplotExport::PrintJobTitle(printDialog_->Title())));
    return PrintPages(printer, rows, printDialog_->Title(), printDialog_->Rows(), printDialog_->Columns(), PrinterTarget(printer));
}

std::string TMultiplot::PrinterTarget(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) return "file:\n\n" + printer.outputFileName().toStdString();
    return "the printer \"" + printer.printerName().toStdString() + "\"";
}

void TMultiplot::ShowOverlayKey() {
    const int row = model_.SelectedPlot();
    if (row < 0 || row >= model_.PlotCount()) return;
    if (!overlayKey_) {
        overlayKey_ = new TPlotLegend(this);
        overlayKey_->setAttribute(Qt::WA_DeleteOnClose);
    }
    const int active = model_.Data().Plots[static_cast<std::size_t>(row)].ActiveSeries;
    overlayKey_->ShowOverlays(row, model_.Data().Overlays[static_cast<std::size_t>(row)], model_.Data().PlotNames,
                              model_.View().SeriesColours[static_cast<std::size_t>(std::clamp(active, 0, MULTIPLOT_COLOUR_SLOTS - 1))]);
    overlayKey_->show();
    activateWindow();
}

void TMultiplot::Shot_TimeBtnClick() {
    const Gui::BusyCursor busy;
    model_.View().XIsShotPoint = !Shot_TimeBtn->isChecked();
    XLabel->setText(model_.View().XIsShotPoint ? "SP:" : "Secs:");
    PageChanged();
}

void TMultiplot::UseKeptPrinter(QPrinter& printer) const {
    const QString name = QString::fromStdString(model_.Parms().PrinterName);
    // A printer removed since it was chosen leaves the system's default.
    if (!name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull()) printer.setPrinterName(name);
}

void TMultiplot::KeepPrinter(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
        model_.Parms().PrinterName = printer.printerName().toStdString();
}

void TMultiplot::PrinterSetupClick() {
    if (Gui::HasModalResponder()) {
        Gui::ModalQuestion q;
        q.Kind = Gui::ModalKind::Options;
        q.Title = "Printer Setup";
        q.Fields = {model_.Parms().PrinterName};
        const Gui::ModalAnswer a = Gui::AskModalResponder(q);
        if (a.Result == 1 && !a.Texts.empty()) model_.Parms().PrinterName = a.Texts[0];
        return;
    }
    QPrinter printer;
    UseKeptPrinter(printer);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle("Printer Setup");
    if (dialog.exec() == QDialog::Accepted) KeepPrinter(printer);
}
