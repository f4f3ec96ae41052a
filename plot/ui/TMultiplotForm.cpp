// The multiplot window's controls: the tool bar, the plot box with its value strip and the
// auxiliary panel, the info and scale boxes, and the main menu.
#include "plot/ui/TMultiplot.h"

#include <QActionGroup>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/PathUtils.h"
#include "gui/BusyCursor.h"
#include "gui/DialogUtils.h"
#include "gui/ReplaceQuestion.h"
#include "gui/MessageBoxes.h"

// Creates and wires the controls from top to bottom: tool bar, plots in a splitter, info row.
// Nothing is filled with plot data here. It has to run before BuildMenus, whose cursor items
// repaint PlotBox as soon as one is ticked.
void TMultiplot::BuildForm() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    auto* tools = addToolBar("Tools");
    tools->setMovable(false);
    // Each call appends to the tool bar, so the order of the calls below is the order on screen.
    // Captures are by reference, which holds because the lambda is used only inside this function.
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
    // Both arrays are indexed by the code handed to ZoomStep, so their order is part of that
    // call's meaning: entry 0 zooms in on Y, entry 7 pans right. Reordering one array alone would
    // mislabel the buttons.
    const char* zoomHints[] = {"Zoom In Y", "Zoom Out Y", "Zoom In X", "Zoom Out X", "Pan Up", "Pan Down", "Pan Left", "Pan Right"};
    const char* zoomTexts[] = {"Y+", "Y-", "X+", "X-", "\u2191", "\u2193", "\u2190", "\u2192"};
    for (int code = 0; code < 8; ++code) {
        QToolButton* b = button(zoomTexts[code], zoomHints[code]);
        // Held down, the step repeats as the zoom timer did.
        b->setAutoRepeat(true);
        // A click comes with each repeat. Held for one second, a button waits 300 ms and then
        // steps about (1000 - 300) / 10 = 70 times.
        b->setAutoRepeatDelay(300);
        b->setAutoRepeatInterval(10);
        // The code is captured by value, so each button keeps its own, while the selected plot is
        // asked for at each step and so follows the selection.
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
    // The caption is the polynomial order, not a name. It has to agree with the spin box's start
    // value of 5, because that value is set before the box is connected and so does not update the
    // caption.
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
    // Connected to clicked rather than toggled: a setChecked from code, to show whether the list
    // is open, does not come back into ShowPlotList.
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
        // Position and factor are read before the zoom, since the new position is worked out from
        // the old view.
        const double p = PlotScroll->horizontalScrollBar()->value();
        const double f = model_.ZoomFactor();
        model_.ZoomInPage();
        UpdateZoomButtons();
        // Set after the zoom, because the scroll bar clamps a value to its current range. With p
        // 100, f 2 and a viewport 800 wide, the result is 200 + 400 less half of LEFT_MARGIN. As f
        // is a double, the divisions keep their fractions until the cast.
        PlotScroll->horizontalScrollBar()->setValue(
            static_cast<int>(p * f + ViewportWidth() / f - MultiplotModel::LEFT_MARGIN / f));
    });
    connect(ZoomOutBtn, &QToolButton::clicked, this, [this] {
        const Gui::BusyCursor busy;
        const double p = PlotScroll->horizontalScrollBar()->value();
        const double f = model_.ZoomFactor();
        model_.ZoomOutPage();
        UpdateZoomButtons();
        // The reverse step divides the position and moves left, which can pass the left edge: p 0,
        // f 2 and a viewport of 800 give -400 plus half of LEFT_MARGIN. The floor of 0 catches a
        // negative result.
        PlotScroll->horizontalScrollBar()->setValue(
            std::max(0, static_cast<int>(p / f - ViewportWidth() / f + MultiplotModel::LEFT_MARGIN / f)));
    });
    connect(ZoomOriginalBtn, &QToolButton::clicked, this, [this] {
        model_.ZoomOriginal();
        UpdateZoomButtons();
    });
    // The button holds the zoom window mode in its checked state; this handler only changes the
    // tip, which names what the next click will do.
    connect(ZoomWindowBtn, &QToolButton::toggled, this,
            [this](bool down) { ZoomWindowBtn->setToolTip(down ? "Disable Zoom Window" : "Enable Zoom Window"); });
    for (QToolButton* b : {ROCBtn, AccBtn, DeltaBtn, PolyDeltaBtn})
        connect(b, &QToolButton::clicked, this, [this, b] { ROCDeltaBtnClick(b); });
    // A new order always changes the caption. Only while the polynomial delta is switched on is
    // its click handler run again, so that the plots take up the new order; otherwise the order
    // waits for the next press.
    connect(DPolyOrderUpDown, &QSpinBox::valueChanged, this, [this](int order) {
        PolyDeltaBtn->setText(QString::number(order));
        if (PolyDeltaBtn->isChecked()) ROCDeltaBtnClick(PolyDeltaBtn);
    });
    // Toggled also fires when code changes the button, so the view flag follows the button in both
    // cases. The flag is set before PageChanged so that the refresh sees the new value. The points
    // button below works the same way.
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
    // The value strip stands beside the scroll area, not in it, so the ordinates stay in place
    // while the plots scroll sideways.
    OrdinatePanel = MakeRowStrip(true);
    OrdinatePanel->setFixedWidth(OrdinateWidth());
    PlotScroll = new QScrollArea(plots);
    // Rows are reached by paging, so only the horizontal bar may appear, once a zoom makes the
    // plot box wider than the viewport.
    PlotScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PlotScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    PlotScroll->setFrameShape(QFrame::NoFrame);
    PlotScroll->setStyleSheet("background: black;");
    PlotBox = MakeRowStrip(false);
    PlotScroll->setWidget(PlotBox);
    plotsLayout->addWidget(OrdinatePanel);
    plotsLayout->addWidget(PlotScroll, 1);
    plotRow_ = plotsLayout;
    // The plots follow their box also when a docked plot list takes or gives back room.
    PlotScroll->viewport()->installEventFilter(this);
    plots->setMinimumHeight(200);
    // The auxiliary panel shares the plots' room through the splitter; no owner fills it yet, so it
    // stays hidden, but its place and size follow the window settings.
    Splitter = new QSplitter(central);
    Splitter->setHandleWidth(3);
    // Dragging the handle cannot squeeze either side to nothing; with the panel below, the plots
    // keep their minimum height of 200.
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(plots);
    AuxPanel = new QWidget(Splitter);
    // An explicit hide keeps the panel out of sight when the window, and with it the splitter's
    // other children, is shown.
    AuxPanel->hide();
    Splitter->addWidget(AuxPanel);
    // Index 0 is the plots, so they take the extra room when the window grows and the panel keeps
    // its size.
    Splitter->setStretchFactor(0, 1);
    layout->addWidget(Splitter, 1);
    connect(Splitter, &QSplitter::splitterMoved, this, &TMultiplot::SplitterMoved);
    // As a child of PlotBox the band uses the same coordinates as the PlotMouse methods and
    // scrolls with the plots. PlotBox must therefore exist by now.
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
    // The first line holds the figures of the series as a whole, the second the read-outs for a
    // single point.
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
    // The box has no layout, so its children are placed by hand and its size is fixed to match.
    // The button below spans x 621 to 665, 5 pixels short of the right edge, and y 16 to 40 within
    // the height of 48.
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
    // The list type is spelled out because the controls have different classes, from which a plain
    // braced list could not deduce a common pointer type.
    for (QWidget* w : std::initializer_list<QWidget*>{ScaleBy, ScaleValueLabel, ScaleMin, ScaleMax, ScaleByValue, ScaleSelectBtn, ScaleAllBtn})
        scaleLayout->addWidget(w);
    for (QLineEdit* e : {ScaleMin, ScaleMax, ScaleByValue}) e->setMaximumWidth(70);
    infoLayout->addWidget(scaleBox, 1);
    layout->addWidget(info);
    setCentralWidget(central);

    // Filling an empty combo box already changes its index and emits this signal. The flag keeps
    // such changes during set-up from being taken for a user's choice.
    connect(ScaleBy, &QComboBox::currentIndexChanged, this, [this] {
        if (!settingUp_) SelectScaleClick();
    });
    // The argument tells the two buttons apart: false applies the scale to the selected plot, true
    // to all plots.
    connect(ScaleSelectBtn, &QPushButton::clicked, this, [this] { ApplyScaleBtnClick(false); });
    connect(ScaleAllBtn, &QPushButton::clicked, this, [this] { ApplyScaleBtnClick(true); });
    connect(SeriesAllBtn, &QPushButton::clicked, this, [this] { ApplySeriesSelectedBtnClick(true); });
    // Enter in an edit applies to the selected plot only.
    for (QLineEdit* edit : {ScaleMin, ScaleMax, ScaleByValue})
        connect(edit, &QLineEdit::returnPressed, this, [this] { ApplyScaleBtnClick(false); });
}

// Fills the menu bar and connects each item to its method or straight to the model's view flags.
// Items kept in members let other code tick or read them later.
void TMultiplot::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    // Wrapped in a lambda so that the default empty path applies, which sends the pages to the
    // printer; the next item passes a path and gets a PDF instead.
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
    // PlotImage counts from the top of the page, whereas the selection counts over all plots. With
    // plot 4 first on the page and plot 6 selected, the index is 2.
    file->addAction("Save Selected Plot &Bitmap", this,
                    [this] { SaveBitmap(PlotImage(model_.SelectedPlot() - model_.FirstVisiblePlot())); });
    // Captures the whole window with its controls, not just the plots.
    file->addAction("Save &Form Bitmap", this, [this] { SaveBitmap(grab().toImage()); });
    file->addSeparator();
    file->addAction("E&xit", this, &QWidget::close);
    QMenu* view = menuBar()->addMenu("&View");
    QMenu* perScreen = view->addMenu("Plots per Screen");
    // An action group is exclusive by default, so ticking one count clears the others.
    auto* perScreenGroup = new QActionGroup(this);
    for (int n = 1; n <= MULTIPLOT_MAX_VISIBLE; ++n) {
        QAction* item = perScreen->addAction(QString::number(n));
        item->setCheckable(true);
        item->setData(n);
        perScreenGroup->addAction(item);
        // Triggered fires on the user's choice only; ticking an item from code does not call
        // SetPlotsPerScreen. The item for n plots lies at index n - 1 of PlotsPerScreenItems.
        connect(item, &QAction::triggered, this, [this, n] { SetPlotsPerScreen(n); });
        PlotsPerScreenItems.push_back(item);
    }
    const auto toggle = [&](const char* text, bool on, auto apply) {
        QAction* item = view->addAction(text);
        item->setCheckable(true);
        // The start state is set before the connection, so building the menu neither writes to the
        // model nor redraws.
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
    // These two are in no group, so both lines, one or neither can be shown. Either item's change
    // writes both flags, and update only queues a repaint of the plot box, without a PageChanged.
    for (QAction* a : {MainMenuViewCursorHorizontal, MainMenuViewCursorVertical}) {
        a->setCheckable(true);
        connect(a, &QAction::toggled, this, [this] {
            model_.View().ViewCursorHorizontal = MainMenuViewCursorHorizontal->isChecked();
            model_.View().ViewCursorVertical = MainMenuViewCursorVertical->isChecked();
            PlotBox->update();
        });
    }
    // Ticked after connecting, unlike the toggles above, so the handler runs at once and puts both
    // cursor flags into the model. It reads both items, which is why both are created before the
    // loop.
    MainMenuViewCursorVertical->setChecked(true);
    view->addAction("&List", this, [this] { ShowPlotList(true); });
    MainMenuViewLayoutHorizontal = view->addAction("Layout Horizontal");
    MainMenuViewLayoutHorizontal->setCheckable(true);
    // Hidden until the auxiliary panel has content to show.
    MainMenuViewLayoutHorizontal->setVisible(false);
    connect(MainMenuViewLayoutHorizontal, &QAction::toggled, this, [this](bool horizontal) {
        // The side is stored first because ApplyAuxPanelLayout takes no argument; the plots are
        // then fitted to the room the new layout leaves them.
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
    // The wheel items have no handler; the choice lives in their checked state, and the group
    // keeps it to one of the two.
    MainMenuOptionsMouseWheelPageUpDown->setChecked(true);
    options->addAction("&Load Palette", this, [this] {
        std::string path;
        QFileDialog dialog(this, "Load Palette");
        dialog.setNameFilter("Palette files (*.pal)");
        // Only a file that already exists can be picked, and a cancelled dialog leaves the palette
        // as it is.
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (Gui::RunFileDialog(dialog, path)) LoadPalette(path);
    });
    options->addAction("&Save Palette", this, [this] {
        Gui::FileDialogParms parms;
        parms.Title = "Save Palette";
        parms.Filter = "Palette files (.pal)|*.pal|";
        std::string path;
        if (!Gui::ExecuteSaveDialog(parms, path)) return;
        // The extension is settled before the replace question, so the user is asked about the
        // very path that SavePalette then gets.
        path = Utils::EnsureFileExtension(path, "pal");
        if (Gui::MayReplaceFile(path)) SavePalette(path);
    });
}
