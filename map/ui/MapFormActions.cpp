// The map window's tool bar, its Options menu and the point pop-up menu: the buttons, what each does,
// and the button states the project stores.
#include "map/ui/MapForm.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <string>

#include "map/ui/MapImage.h"
#include "project/OpenProjectState.h"

namespace {

// Builds the map window's buttons and menus and passes their state to the map controller. Button
// pointers are kept by name, so a click, a restored project or a tool change all work through the
// same names. ToolClicked keeps the mouse tools exclusive, and ReadButtons copies the display
// switches to the controller in one go. The tool bar must be built before anything reads a button,
// and the relation panel must exist before ReadButtons runs. Project storage uses positions in the
// name list below, so reordering it would hand saved states to other buttons.
const char* const STORED_BUTTONS[] = {"PlotSBtn",       "PlotRBtn", "PlotABtn", "PlotSLabelsBtn",   "PlotRLabelsBtn",
                                      "PlotALabelsBtn", "DXFBtn",   "SHPBtn",   "HintBtn",          "ConnectPointsBtn",
                                      "TidalReductionBtn"};

// Status bar texts, indexed by the same number that BuildMenus casts to Map::SelectionMode; the
// order must match that enumeration and the menu captions.
const char* const SELECTION_MODE_NAMES[] = {"Rectangle", "Circle", "Freehand", "External Graphics"};

}  // namespace

// Gives null for a name that was never added. The callers here use the result unchecked, so each
// name they pass must stand in BuildToolBar's table.
QToolButton* TMap::Button(const char* name) const {
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

QToolButton* TMap::AddButton(const char* name, const QString& caption, const QString& hint, bool checkable, bool down) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    // Checkable has to be set before the checked state, because Qt ignores setChecked on a button
    // that is not checkable.
    b->setCheckable(checkable);
    b->setChecked(down);
    b->setMinimumSize(25, 25);
    buttons_[name] = b;
    return b;
}

void TMap::BuildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName("Header");
    bar->setMovable(false);
    addToolBar(bar);
    // The flags choose the wiring: a tool goes to ToolClicked, another checkable button re-reads
    // all the switches and redraws, and a plain button gets its own handler by name after the
    // loop. The field down is the state at start.
    struct Spec {
        const char* name;
        const char* caption;
        const char* hint;
        bool checkable, down, tool;
    } specs[] = {
        {"CloseBtn", "Close", "Close", false, false, false},
        {"PrintBtn", "Print", "Print", false, false, false},
        {"SaveBtn", "Save", "Save Bitmap", false, false, false},
        {"TrueScaleBtn", "1:1", "Both axes same scale", true, true, false},
        {"PanBtn", "Pan", "Pan using mouse", true, false, true},
        {"ZoomWindowBtn", "Zoom", "Zoom Window", true, false, true},
        {"ZoomInBtn", "+", "Zoom In", false, false, false},
        {"ZoomOutBtn", "-", "Zoom Out", false, false, false},
        {"ZoomExtentsBtn", "[ ]", "Zoom Extents", false, false, false},
        {"RelationalBtn", "Rel", "Click point to highlight related receivers or sources", true, false, true},
        {"EditPointBtn", "Edit", "Edit Point", true, false, true},
        {"PlotSBtn", "S", "Sources", true, true, false},
        {"PlotRBtn", "R", "Receivers", true, true, false},
        {"PlotABtn", "A", "Auxiliary points", true, true, false},
        {"PlotSLabelsBtn", "Sx", "Source labels", true, false, false},
        {"PlotRLabelsBtn", "Rx", "Receiver labels", true, false, false},
        {"PlotALabelsBtn", "Ax", "Auxiliary point labels", true, false, false},
        {"DXFBtn", "DXF", "Plot DXF", true, true, false},
        {"SHPBtn", "SHP", "Plot Shape", true, true, false},
        {"HintBtn", "?", "Show Hints", true, true, false},
        {"ConnectPointsBtn", "Join", "Connect Points", true, false, false},
        {"TidalReductionBtn", "Tide", "Apply Tidal Reductions", true, false, false},
        {"PlotIBtn", "I", "Intersections", true, false, false},
        {"AbsCurrentBtn", "Abs", "Absolute current", true, false, false},
        {"CrossCurrentBtn", "X", "Crossline current", true, false, false},
        {"SelectPointsBtn", "Sel", "Select points", true, false, true},
        {"InfoBtn", "Info", "Display info for selected points", false, false, false},
        {"CompareBtn", "A-B", "Compare selected points", false, false, false},
    };
    for (const Spec& s : specs) {
        QToolButton* b = AddButton(s.name, s.caption, s.hint, s.checkable, s.down);
        bar->addWidget(b);
        if (s.tool)
            connect(b, &QToolButton::clicked, this, [this, b] { ToolClicked(b); });
        else if (s.checkable)
            connect(b, &QToolButton::clicked, this, [this] {
                ReadButtons();
                RedrawMap();
            });
    }
    connect(Button("CloseBtn"), &QToolButton::clicked, this, &QWidget::close);
    connect(Button("PrintBtn"), &QToolButton::clicked, this, &TMap::PrintBtnClick);
    connect(Button("SaveBtn"), &QToolButton::clicked, this, &TMap::SaveBtnClick);
    connect(Button("ZoomExtentsBtn"), &QToolButton::clicked, this, [this] {
        map_.ZoomExtents();
        image_->update();
    });
    for (const char* name : {"ZoomInBtn", "ZoomOutBtn"}) {
        QToolButton* b = Button(name);
        // The sign gives the direction: -20 zooms in and 20 zooms out.
        const int step = std::string(name) == "ZoomOutBtn" ? 20 : -20;
        b->setAutoRepeat(true);  // held: one step per repeat
        // A short click makes one step; a held button waits 250 ms for its first repeat and then
        // steps about every 60 ms.
        b->setAutoRepeatDelay(250);
        b->setAutoRepeatInterval(60);
        connect(b, &QToolButton::clicked, this, [this, step] {
            map_.ZoomStep(step);
            image_->update();
        });
    }
    connect(Button("InfoBtn"), &QToolButton::clicked, this, &TMap::InfoBtnClick);
    connect(Button("CompareBtn"), &QToolButton::clicked, this, &TMap::CompareBtnClick);
}

void TMap::BuildMenus() {
    QMenu* options = menuBar()->addMenu("Options");
    QMenu* modes = options->addMenu("Selection Mode");
    // An action group is exclusive by default, so choosing one mode unchecks the previous one.
    selectionModes_ = new QActionGroup(this);
    const char* names[] = {"smRectangle", "smCircle", "smFreehand", "smFromExternalGraphics"};
    const char* captions[] = {"Rectangle", "Circle", "Freehand", "From external graphics"};
    for (int i = 0; i < 4; ++i) {
        QAction* a = modes->addAction(captions[i]);
        a->setObjectName(names[i]);
        a->setCheckable(true);
        // Only marks the menu entry: setChecked does not fire triggered, so the controller is not
        // told of a mode until the user picks one.
        a->setChecked(i == 0);
        selectionModes_->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] {
            map_.SetSelectionMode(static_cast<Map::SelectionMode>(i));
            // The mode is named in the status bar only while the selection tool is down; the
            // controller takes the new mode either way.
            if (Button("SelectPointsBtn")->isChecked()) status_[6]->setText(SELECTION_MODE_NAMES[i]);
        });
    }
    options->addSeparator();
    QMenu* font = options->addMenu("Font");
    QAction* inc = font->addAction("Increase size");
    inc->setObjectName("IncreaseFontSize");
    QAction* dec = font->addAction("Decrease size");
    dec->setObjectName("DecreaseFontSize");
    // Both font actions keep a reference to this project field, so it must stay in place for as
    // long as the actions can fire.
    auto& size = App::ProjectState().ProjParms.Point_Num_Font_Size;
    connect(inc, &QAction::triggered, this, [this, &size] {
        // Sizes are negative, and further below zero is larger; zero stands for -9. From 0 an
        // increase gives -10, and from -10 it gives -11.
        size = (size == 0 ? -9 : size) - 1;
        RedrawMap();
    });
    connect(dec, &QAction::triggered, this, [this, &size] {
        // The cap at -1 keeps a decrease from reaching zero, which would jump back to the -9
        // default: 0 becomes -8, -2 becomes -1, and -1 stays.
        size = std::min(-1, (size == 0 ? -9 : size) + 1);
        RedrawMap();
    });
    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu");
    QAction* kill = popup_->addAction("Kill Point");
    kill->setObjectName("KillPoint");
    QAction* unkill = popup_->addAction("Un-kill Point");
    unkill->setObjectName("UnkillPoint");
    // Both actions use the point ShowPopup stored, not the mouse position at the time of the
    // choice, which by then lies over the menu.
    connect(kill, &QAction::triggered, this, [this] {
        map_.KillPoint(popupPoint_.x(), popupPoint_.y());
        image_->update();
    });
    connect(unkill, &QAction::triggered, this, [this] {
        map_.UnkillPoint(popupPoint_.x(), popupPoint_.y());
        image_->update();
    });
}

void TMap::ReadButtons() {
    // Starts from the controller's current set, so a field that is not assigned below keeps its
    // value. HintBtn is left out because ShowPointInfo asks that button directly.
    Map::MapButtons b = map_.Buttons();
    auto down = [this](const char* n) { return Button(n)->isChecked(); };
    b.plotS = down("PlotSBtn");
    b.plotR = down("PlotRBtn");
    b.plotA = down("PlotABtn");
    b.plotI = down("PlotIBtn");
    b.labelsS = down("PlotSLabelsBtn");
    b.labelsR = down("PlotRLabelsBtn");
    b.labelsA = down("PlotALabelsBtn");
    b.dxf = down("DXFBtn");
    b.shp = down("SHPBtn");
    b.connectPoints = down("ConnectPointsBtn");
    b.tidalReduction = down("TidalReductionBtn");
    b.relational = down("RelationalBtn");
    b.absCurrent = down("AbsCurrentBtn");
    b.crossCurrent = down("CrossCurrentBtn");
    map_.SetButtons(b);
    map_.SetTrueScale(down("TrueScaleBtn"));
    // The relation panel needs both the tool down and map type 0, so this must run again when
    // either changes.
    relationPanel_->setVisible(b.relational && map_.Parms().Map_Type == 0);
}

// Qt has already toggled the button when this runs, so isChecked gives the new state; clicking the
// active tool again leaves Tool::None. Unchecking the others with setChecked emits no clicked
// signal and so does not come back here.
void TMap::ToolClicked(QToolButton* button) {
    // At most one tool is down, and none may be.
    for (const char* name : {"PanBtn", "ZoomWindowBtn", "RelationalBtn", "EditPointBtn", "SelectPointsBtn"})
        if (Button(name) != button) Button(name)->setChecked(false);
    const std::string name = button->objectName().toStdString();
    const bool down = button->isChecked();
    Map::Tool tool = Map::Tool::None;
    if (down) {
        if (name == "PanBtn") tool = Map::Tool::Pan;
        else if (name == "ZoomWindowBtn") tool = Map::Tool::ZoomWindow;
        else if (name == "RelationalBtn") tool = Map::Tool::Relational;
        else if (name == "EditPointBtn") tool = Map::Tool::EditPoint;
        else tool = Map::Tool::SelectPoints;
    }
    // Read before SetTool replaces it, so that pressing Pan, for example, during a selection also
    // ends selecting and resets the hint.
    const bool wasSelecting = map_.CurrentTool() == Map::Tool::SelectPoints;
    map_.SetTool(tool);
    ReadButtons();
    if (name == "SelectPointsBtn" || wasSelecting) {
        map_.SetSelecting(tool == Map::Tool::SelectPoints);
        Button("SelectPointsBtn")->setToolTip(tool == Map::Tool::SelectPoints ? "Clear selection" : "Select points");
    } else if (name == "RelationalBtn") {
        RedrawMap();
    }
    image_->update();
}

// Only the leading entries that have a name in STORED_BUTTONS are used, so down[0] is PlotSBtn and
// down[10] TidalReductionBtn. Setting the buttons from code fires no click handler, hence the one
// ReadButtons at the end; the redraw is left to the caller.
void TMap::RestoreButtonStates(const std::array<bool, 17>& down) {
    for (std::size_t i = 0; i < std::size(STORED_BUTTONS); ++i) Button(STORED_BUTTONS[i])->setChecked(down[i]);
    ReadButtons();
}

// Writes the same positions RestoreButtonStates reads and leaves the rest of the array as the
// caller had it.
void TMap::StoreButtonStates(std::array<bool, 17>& down) const {
    for (std::size_t i = 0; i < std::size(STORED_BUTTONS); ++i) down[i] = Button(STORED_BUTTONS[i])->isChecked();
}

void TMap::ShowPopup(QPoint global) {
    // Stored first, in image pixels, because popup returns at once and the chosen action runs
    // later.
    popupPoint_ = image_->ToImage(image_->mapFromGlobal(global));
    popup_->popup(global);
}
