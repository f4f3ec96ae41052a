#include "map/ui/MapForm.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QListWidget>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <cstdio>

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "gui/BusyCursor.h"
#include "gui/canvas/Canvas.h"
#include "gui/DesktopOpen.h"
#include "gui/DialogForm.h"
#include "gui/DialogUtils.h"
#include "gui/ListDialog.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "map/MapCompare.h"
#include "map/MapPrinting.h"
#include "map/PointInfo.h"
#include "map/ui/MapImage.h"
#include "project/OpenProjectState.h"
#include "project/ProjectPaths.h"
#include "project/Settings.h"

TMap* MapForm = nullptr;

namespace {

const char* const STORED_BUTTONS[] = {"PlotSBtn",       "PlotRBtn", "PlotABtn", "PlotSLabelsBtn",   "PlotRLabelsBtn",
                                      "PlotALabelsBtn", "DXFBtn",   "SHPBtn",   "HintBtn",          "ConnectPointsBtn",
                                      "TidalReductionBtn"};

const char* const SELECTION_MODE_NAMES[] = {"Rectangle", "Circle", "Freehand", "External Graphics"};

QLabel* BoldLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

TMap::TMap(QWidget* parent) : QMainWindow(parent), map_(App::ProjectState().ProjParms) {
    setObjectName("MapForm");
    setWindowTitle("Velmor Map");
    resize(1109, 814);
    setMinimumSize(500, 500);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.right() - width(), area.bottom() - height());
    }
    BuildToolBar();
    BuildMenus();
    auto* splitter = new QSplitter(this);
    splitter->setObjectName("PanelAndImage");
    BuildInfoPanel();
    splitter->addWidget(infoPanel_);
    image_ = new TMapImage(map_, splitter);
    splitter->addWidget(image_);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    for (int i = 0; i < 7; ++i) {
        status_[static_cast<std::size_t>(i)] = new QLabel(this);
        status_[static_cast<std::size_t>(i)]->setMinimumWidth(95);
        statusBar()->addWidget(status_[static_cast<std::size_t>(i)]);
    }
    map_.SetStatusHandler([this](int panel, const std::string& text) {
        if (panel >= 0 && panel < 7) {
            // A panel narrower than its text still shows all of it under the mouse.
            QLabel* label = status_[static_cast<std::size_t>(panel)];
            label->setText(QString::fromStdString(text));
            label->setToolTip(label->text());
        }
    });
    map_.SetRelationPanelHandler([this](const std::vector<std::pair<std::string, std::string>>& rows) {
        for (std::size_t i = 0; i < rows.size() && i < 4; ++i) {
            relationNames_[i]->setText(QString::fromStdString(rows[i].first));
            relationValues_[i]->setText(QString::fromStdString(rows[i].second));
        }
    });
    resizeTimer_ = new QTimer(this);
    resizeTimer_->setSingleShot(true);
    resizeTimer_->setInterval(300);
    connect(resizeTimer_, &QTimer::timeout, this, [this] { RedrawMap(); });
    connect(image_, &TMapImage::Resized, this, &TMap::Resized);
    connect(image_, &TMapImage::RightClicked, this, &TMap::ShowPopup);
    // Point information follows the mouse.
    class InfoFilter : public QObject {
    public:
        explicit InfoFilter(TMap* map) : QObject(map), map_(map) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::MouseMove) {
                auto* image = static_cast<TMapImage*>(o);
                const QPoint p = image->ToImage(static_cast<QMouseEvent*>(e)->position().toPoint());
                map_->ShowPointInfo(p.x(), p.y());
            }
            return false;
        }

    private:
        TMap* map_;
    };
    image_->installEventFilter(new InfoFilter(this));
}

TMap::~TMap() = default;

QToolButton* TMap::Button(const char* name) const {
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

QToolButton* TMap::AddButton(const char* name, const QString& caption, const QString& hint, bool checkable, bool down) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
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
        const int step = std::string(name) == "ZoomOutBtn" ? 20 : -20;
        b->setAutoRepeat(true);  // held: one step per repeat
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
    selectionModes_ = new QActionGroup(this);
    const char* names[] = {"smRectangle", "smCircle", "smFreehand", "smFromExternalGraphics"};
    const char* captions[] = {"Rectangle", "Circle", "Freehand", "From external graphics"};
    for (int i = 0; i < 4; ++i) {
        QAction* a = modes->addAction(captions[i]);
        a->setObjectName(names[i]);
        a->setCheckable(true);
        a->setChecked(i == 0);
        selectionModes_->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] {
            map_.SetSelectionMode(static_cast<Map::SelectionMode>(i));
            if (Button("SelectPointsBtn")->isChecked()) status_[6]->setText(SELECTION_MODE_NAMES[i]);
        });
    }
    options->addSeparator();
    QMenu* font = options->addMenu("Font");
    QAction* inc = font->addAction("Increase size");
    inc->setObjectName("IncreaseFontSize");
    QAction* dec = font->addAction("Decrease size");
    dec->setObjectName("DecreaseFontSize");
    auto& size = App::ProjectState().ProjParms.Point_Num_Font_Size;
    connect(inc, &QAction::triggered, this, [this, &size] {
        size = (size == 0 ? -9 : size) - 1;
        RedrawMap();
    });
    connect(dec, &QAction::triggered, this, [this, &size] {
        size = std::min(-1, (size == 0 ? -9 : size) + 1);
        RedrawMap();
    });
    popup_ = new QMenu(this);
    popup_->setObjectName("PopupMenu");
    QAction* kill = popup_->addAction("Kill Point");
    kill->setObjectName("KillPoint");
    QAction* unkill = popup_->addAction("Un-kill Point");
    unkill->setObjectName("UnkillPoint");
    connect(kill, &QAction::triggered, this, [this] {
        map_.KillPoint(popupPoint_.x(), popupPoint_.y());
        image_->update();
    });
    connect(unkill, &QAction::triggered, this, [this] {
        map_.UnkillPoint(popupPoint_.x(), popupPoint_.y());
        image_->update();
    });
}

void TMap::BuildInfoPanel() {
    auto* panel = infoPanel_ = new QWidget(this);
    panel->setObjectName("InfoPanel");
    panel->setFixedWidth(240);
    auto* layout = new QVBoxLayout(panel);
    const char* titles[] = {"Source", "Receiver", "Auxiliary Point"};
    const char* panelNames[] = {"SourcePanel", "ReceiverPanel", "AuxPanel"};
    const char* fixed[3][5] = {{"File:", "Line:", "Num SP:", "Num Active SP:", "Station ID:"},
                               {"File:", "Line:", "Num Rx:", "Num Active Rx:", "Station ID:"},
                               {"File:", "Line:", "Num Points:", "", "ID:"}};
    const char* valueNames[3][5] = {{"SFile", "SLine", "NumS", "NumActiveS", "SID"},
                                    {"RFile", "RLine", "NumR", "NumActiveR", "RID"},
                                    {"AFile", "ALine", "NumA", "", "AID"}};
    for (int k = 0; k < 3; ++k) {
        auto* box = new QWidget(panel);
        box->setObjectName(panelNames[k]);
        auto* form = new QFormLayout(box);
        form->setContentsMargins(2, 2, 2, 2);
        form->addRow(BoldLabel(titles[k], box));
        for (int r = 0; r < 5; ++r) {
            auto* v = new QLabel(box);
            v->setObjectName(valueNames[k][r]);
            fixedLabels_[static_cast<std::size_t>(k)][static_cast<std::size_t>(r)] = v;
            if (r == Map::PointInfo::ActiveCount && k == 2) continue;  // auxiliary points have no relations
            auto* caption = new QLabel(fixed[k][r], box);
            if (r == Map::PointInfo::ActiveCount) activeCaptions_[static_cast<std::size_t>(k)] = caption;
            form->addRow(caption, v);
        }
        for (int r = 0; r < 4; ++r) {
            auto* n = new QLabel(box);
            auto* v = new QLabel(box);
            nameLabels_[static_cast<std::size_t>(k)][static_cast<std::size_t>(r)] = n;
            valueLabels_[static_cast<std::size_t>(k)][static_cast<std::size_t>(r)] = v;
            form->addRow(n, v);
        }
        layout->addWidget(box);
    }
    fixedLabels_[2][Map::PointInfo::ActiveCount]->hide();
    relationPanel_ = new QWidget(panel);
    relationPanel_->setObjectName("RelationPanel");
    auto* rform = new QFormLayout(relationPanel_);
    rform->addRow(BoldLabel("Relation", relationPanel_));
    const char* rnames[] = {"Active Srce Line:", "Active SP:", "Active Index:", "Total Active R:"};
    for (int r = 0; r < 4; ++r) {
        relationNames_[static_cast<std::size_t>(r)] = new QLabel(rnames[r], relationPanel_);
        relationNames_[static_cast<std::size_t>(r)]->setMinimumWidth(120);  // room for the longest caption
        relationValues_[static_cast<std::size_t>(r)] = new QLabel(relationPanel_);
        rform->addRow(relationNames_[static_cast<std::size_t>(r)], relationValues_[static_cast<std::size_t>(r)]);
    }
    relationPanel_->hide();
    layout->addWidget(relationPanel_);
    keyPanel_ = new QWidget(panel);
    keyPanel_->setObjectName("KeyPanel");
    auto* kl = new QVBoxLayout(keyPanel_);
    keyTitle_ = BoldLabel("", keyPanel_);
    keyTitle_->setObjectName("Title");
    keyTitle_->setAlignment(Qt::AlignHCenter);
    kl->addWidget(keyTitle_);
    for (auto& item : keyItems_) {
        item = new QLabel(keyPanel_);
        item->hide();
        kl->addWidget(item);
    }
    kl->addStretch();
    keyPanel_->hide();
    layout->addWidget(keyPanel_);
    layout->addStretch();
}

void TMap::ReadButtons() {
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
    relationPanel_->setVisible(b.relational && map_.Parms().Map_Type == 0);
}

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

void TMap::UpdateInfoPanelLabels() {
    const auto& selected = map_.Parms().Map_Info_Selected;
    for (auto& row : nameLabels_)
        for (QLabel* l : row) l->clear();
    int r = 0;
    for (int a = 0; a < Map::INFO_ATTRIBUTE_COUNT && r < 4; ++a) {
        if (!selected[static_cast<std::size_t>(a)]) continue;
        for (auto& row : nameLabels_) row[static_cast<std::size_t>(r)]->setText(QString(Map::InfoAttributeName(a)) + ":");
        ++r;
    }
}

void TMap::UpdateKeyPanel() {
    const proj_parms_struct& pp = map_.Parms();
    if (pp.Map_Type == 1) {
        const int a = std::clamp(pp.Map_Attr, 0, Map::ATTRIBUTE_COUNT - 1);
        const int n = map_.Drawer().KeyCount(a);
        for (int i = 0; i < 20; ++i) {
            QLabel* item = keyItems_[static_cast<std::size_t>(i)];
            if (i < n) {
                const auto& k = pp.Colour_Key_Values[static_cast<std::size_t>(a)][static_cast<std::size_t>(i)];
                const QColor c(Gui::RedOf(k.Colour), Gui::GreenOf(k.Colour), Gui::BlueOf(k.Colour));
                item->setText(QString("<span style='background:%1'>&nbsp;&nbsp;&nbsp;</span> %2")
                                  .arg(c.name())
                                  .arg(QString::number(static_cast<float>(k.Value), 'g', 6)));
                item->show();
            } else {
                item->hide();
            }
        }
        keyTitle_->setText(Map::AttributeName(a));
        keyPanel_->show();
    } else {
        keyTitle_->clear();
        keyPanel_->hide();
    }
    // Active counts come from the relational map only.
    for (std::size_t k = 0; k < 2; ++k) {
        activeCaptions_[k]->setVisible(pp.Map_Type != 1);
        fixedLabels_[k][Map::PointInfo::ActiveCount]->setVisible(pp.Map_Type != 1);
    }
}

void TMap::ShowSurvey() {
    App::OpenProjectState& state = App::ProjectState();
    map_.SetFiles(Map::SurveyFiles::FromProject(state));
    loader_ = std::make_unique<Map::QCLineLoader>(state.ResolvedProjectFolder());
    map_.SetLineLoader(loader_.get());
    // Graphics paths are stored as written, "\" and all; relative ones hang off the project file.
    std::vector<file_data_struct> graphics = state.ProjParms.Graphics_Files;
    for (auto& g : graphics) g.FileName = App::ResolveProjectPath(state.ProjectFilePath, g.FileName);
    const Map::ProjectCRS crs = projectCRS_ ? projectCRS_() : Map::ProjectCRS{};
    const std::vector<std::string> failed = map_.ReconcileGraphics(
        graphics, [crs] { return std::make_unique<Map::ProjectCoordConverter>(crs); }, crs.Key());
    UpdateInfoPanelLabels();
    UpdateKeyPanel();
    ReadButtons();
    if (isHidden()) show();
    RedrawMap();
    if (!failed.empty()) {
        std::string text = "Some background graphics could not be read:\n\n";
        for (const auto& f : failed) text += f + "\n\n";
        Gui::ShowWarningMessage(text);
    }
}

void TMap::RedrawMap() {
    Gui::BusyCursor busy;
    ReadButtons();
    // The store may have been reloaded since the last drawing: take its files as they are now.
    if (!map_.Files().Empty() || App::ProjectState().DataLoaded) map_.SetFiles(Map::SurveyFiles::FromProject(App::ProjectState()));
    map_.Redraw(image_->width(), image_->height());
    image_->update();
}

void TMap::MarkReplayShot(int file, int line, int point) {
    map_.MarkReplayShot(Map::PointRef{file, line, point});
    Map::PointInfo info;
    if (map_.Relation().selectedShot.IsSet()) {
        auto* f = map_.Files().sources[static_cast<std::size_t>(file)];
        const auto& l = f->lines[static_cast<std::size_t>(line)];
        const auto& p = l.points[static_cast<std::size_t>(point)];
        fixedLabels_[0][Map::PointInfo::File]->setText(QString::fromStdString(f->name));
        fixedLabels_[0][Map::PointInfo::Line]->setText(QString::fromStdString(l.name));
        fixedLabels_[0][Map::PointInfo::Count]->setText(QString::number(l.RecordCount()));
        fixedLabels_[0][Map::PointInfo::StationID]->setText(QString::asprintf("%.2f", p.pointNumber));
    }
    image_->update();
}

void TMap::ClearReplayShot() {
    map_.MarkReplayShot(Map::PointRef{});
    image_->update();
}

void TMap::ClearSurvey() {
    map_.ClearSurvey();
    loader_.reset();
}

bool TMap::QueryUnsavedEdits() {
    if (!map_.HasUnsavedEdits()) return true;
    const int answer = Gui::ShowInformationMessage(
        "One or more points have been edited.\n\nDo you want to save edits to files?\n\nWARNING: this is not "
        "reversible. Changes can also be saved to file from the Database module.",
        Gui::MB_YESNOCANCEL);
    if (answer == Gui::IDCANCEL) return false;
    if (answer == Gui::IDNO) return true;
    std::vector<std::string> errors;
    if (map_.SaveEditedFiles(errors)) return true;
    std::string text;
    for (const auto& e : errors) text += e + "\n";
    Gui::ShowErrorMessage(text);
    return false;
}

void TMap::closeEvent(QCloseEvent* event) {
    if (QueryUnsavedEdits())
        event->accept();
    else
        event->ignore();
}

void TMap::RestoreButtonStates(const std::array<bool, 17>& down) {
    for (std::size_t i = 0; i < std::size(STORED_BUTTONS); ++i) Button(STORED_BUTTONS[i])->setChecked(down[i]);
    ReadButtons();
}

void TMap::StoreButtonStates(std::array<bool, 17>& down) const {
    for (std::size_t i = 0; i < std::size(STORED_BUTTONS); ++i) down[i] = Button(STORED_BUTTONS[i])->isChecked();
}

void TMap::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Shown before the survey was handed over (a plain show of the window): take it now.
    if (map_.Files().Empty() && App::ProjectState().DataLoaded) QTimer::singleShot(0, this, [this] { ShowSurvey(); });
}

void TMap::Resized() {
    if (!isVisible()) return;
    resizeTimer_->start();
}

void TMap::ShowPointInfo(int x, int y) {
    const Map::PointInfo info = Map::FindPointInfo(map_, x, y);
    for (std::size_t k = 0; k < 3; ++k) {
        if (info.panel[k][Map::PointInfo::File].empty()) continue;
        for (std::size_t r = 0; r < Map::PointInfo::ROW_COUNT; ++r)
            fixedLabels_[k][r]->setText(QString::fromStdString(info.panel[k][r]));
        for (std::size_t r = 0; r < 4; ++r) valueLabels_[k][r]->setText(QString::fromStdString(info.values[k][r]));
    }
    if (Button("HintBtn")->isChecked() && !info.hint.empty())
        QToolTip::showText(QCursor::pos(), QString::fromStdString(info.hint), image_);
    else
        QToolTip::hideText();
}

void TMap::ShowPopup(QPoint global) {
    popupPoint_ = image_->ToImage(image_->mapFromGlobal(global));
    popup_->popup(global);
}

bool TMap::SaveImage(const std::string& path) {
    const QImage& full = map_.Image();
    return !full.isNull() && full.save(QString::fromStdString(path));
}

bool TMap::PrintToPdf(const std::string& path, const std::string& title) {
    QPdfWriter pdf(QString::fromStdString(path));
    pdf.setTitle(QString::fromStdString(title));
    pdf.setResolution(300);
    return Map::PrintMap(pdf, map_, title);
}

bool TMap::PrintToPrinter(const std::string& printerName, const std::string& title) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromStdString(printerName));
    if (!printer.isValid() || printer.printerName() != QString::fromStdString(printerName)) return false;
    printer.setDocName(QString::fromStdString(title));
    return Map::PrintMap(printer, map_, title);
}

void TMap::PrintBtnClick() {
    const DialogResult title = TDialog::InputString(this, "Plot Title", "Plot Title", printTitle_);
    if (!title.Ok) return;
    printTitle_ = title.Text1;
    // The system's printers besides a PDF file; the printer of Printer Setup comes first chosen.
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    int choice = 0;
    if (!printers.isEmpty()) {
        TListDialog list(this);
        list.setWindowTitle("Print Map");
        list.ListBox->addItem("PDF file");
        list.ListBox->addItems(printers);
        const int chosen = static_cast<int>(printers.indexOf(QString::fromStdString(Settings().GetDefaultPrinterName())));
        list.ListBox->setCurrentRow(chosen >= 0 ? chosen + 1 : 0);
        if (list.Execute() != 1 || list.SelectedIndex < 0) return;
        choice = list.SelectedIndex;
    }
    if (choice > 0) {
        const std::string name = printers[choice - 1].toStdString();
        Gui::BusyCursor busy;
        if (!PrintToPrinter(name, printTitle_)) Gui::ShowErrorMessage("The map could not be printed on " + name);
        return;
    }
    std::string path;
    Gui::FileDialogParms parms;
    parms.Title = "Print Map";
    parms.Filter = "PDF files|*.pdf|";
    parms.DefaultFolder = App::ProjectState().ResolvedProjectFolder();
    if (!Gui::ExecuteSaveDialog(parms, path)) return;
    Gui::BusyCursor busy;
    if (!PrintToPdf(path, printTitle_)) Gui::ShowErrorMessage("The map could not be printed to " + path);
}

void TMap::SaveBtnClick() {
    std::string path;
    Gui::FileDialogParms parms;
    parms.Title = "Save Bitmap";
    parms.Filter = "PNG image (*.png)|*.png|Windows Bitmap (*.bmp)|*.bmp|";
    parms.DefaultFolder = App::ProjectState().ResolvedProjectFolder();
    if (!Gui::ExecuteSaveDialog(parms, path)) return;
    Gui::BusyCursor busy;
    if (!SaveImage(path)) Gui::ShowErrorMessage("The map image could not be saved to " + path);
}

void TMap::InfoBtnClick() {
    const std::vector<std::string> lines = Map::SelectedPointsReport(map_);
    if (lines.size() < 2) return;  // the header alone: nothing selected
    ShowLog("Point Info", lines);
}

void TMap::ShowLog(const char* title, const std::vector<std::string>& lines) {
    auto* log = new TLogView(this);
    log->setWindowTitle(title);
    log->AddLines(lines);
    log->MoveCaretToStart();
    log->SetReleaseOnClose(true);
    log->show();
}

void TMap::CompareBtnClick() {
    Map::CompareOutcome out = Map::RunMapCompare(map_, App::ProjectState().ResolvedProjectFolder());
    if (!out.message.empty()) {
        if (out.failed)
            Gui::ShowErrorMessage(out.message);
        else
            Gui::ShowInformationMessage(out.message);
        return;
    }
    ShowLog("Comparison Summary", out.summary);
    if (Gui::ShowInformationMessage("Open result file?", Gui::MB_YESNO) == Gui::IDYES) Gui::OpenWithDesktop(out.csvPath);
}
