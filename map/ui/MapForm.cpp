// The map window's layout, the entry points the main window calls, and the close.
#include "map/ui/MapForm.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "domain/SPSReadHooks.h"
#include "gui/BusyCursor.h"
#include "gui/MessageBoxes.h"
#include "gui/canvas/ShownText.h"
#include "map/PointInfo.h"
#include "map/ui/MapImage.h"
#include "project/OpenProjectState.h"
#include "project/ProjectPaths.h"

// Starts null, and the constructor below does not set it.
TMap* MapForm = nullptr;

namespace {

// A status panel whose text, where it is longer than the panel, ends in an ellipsis instead of
// being cut off unseen; the whole text is the panel's tooltip.
class ElidingLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The width is the minimum set on the label, not that of its text, so a long status text
    // cannot force the window wider.
    QSize minimumSizeHint() const override { return QSize(minimumWidth(), QLabel::minimumSizeHint().height()); }

protected:
    // Replaces QLabel's own drawing. The text is shortened anew at each paint to the current
    // width, while text() keeps the whole of it for the tooltip.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect box = contentsRect();
        painter.drawText(box, static_cast<int>(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
    }
};

}  // namespace

// The controller works on the open project's parameters, and the image widget draws from that
// controller. The info panel has to be built before it goes into the splitter, since infoPanel_ is
// null until then, and the image has to exist before its signals and the event filter are
// connected.
TMap::TMap(QWidget* parent) : QMainWindow(parent), map_(App::ProjectState().ProjParms) {
    setObjectName("MapForm");
    setWindowTitle("Velmor Map");
    resize(1109, 814);
    setMinimumSize(500, 500);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Puts the window in the bottom right corner of the free screen area. With an area of 1920
        // by 1040 at the origin, right() is 1919 and bottom() 1039, so the window goes to 810,
        // 225.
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
    // Index 1 is the image: it takes the extra width when the window grows, and the info panel
    // keeps its own.
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    for (int i = 0; i < 7; ++i) {
        status_[static_cast<std::size_t>(i)] = new ElidingLabel(this);
        status_[static_cast<std::size_t>(i)]->setMinimumWidth(95);
        // The panel of the left-out vertices takes the room the others leave: its text is long.
        statusBar()->addWidget(status_[static_cast<std::size_t>(i)], i == 3 ? 1 : 0);
    }
    // The controller reports by panel number; numbers outside 0 to 6 have no label and are
    // dropped.
    map_.SetStatusHandler([this](int panel, const std::string& text) {
        if (panel >= 0 && panel < 7) {
            // A panel narrower than its text still shows all of it under the mouse.
            QLabel* label = status_[static_cast<std::size_t>(panel)];
            label->setText(Gui::ShownText(text));
            label->setToolTip(label->text());
        }
    });
    map_.SetRelationPanelHandler([this](const std::vector<std::pair<std::string, std::string>>& rows) {
        // There are four pairs of labels, so rows after the fourth are not shown.
        for (std::size_t i = 0; i < rows.size() && i < 4; ++i) {
            relationNames_[i]->setText(Gui::ShownText(rows[i].first));
            relationValues_[i]->setText(Gui::ShownText(rows[i].second));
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
        // The window is the filter's parent and deletes it.
        explicit InfoFilter(TMap* map) : QObject(map), map_(map) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::MouseMove) {
                // The cast holds because the filter is installed on image_ alone.
                auto* image = static_cast<TMapImage*>(o);
                const QPoint p = image->ToImage(static_cast<QMouseEvent*>(e)->position().toPoint());
                map_->ShowPointInfo(p.x(), p.y());
            }
            // False lets the image widget handle the event as well; true would swallow its mouse
            // moves.
            return false;
        }

    private:
        TMap* map_;
    };
    image_->installEventFilter(new InfoFilter(this));
}

TMap::~TMap() = default;

// Hands over the files, then the loader, then the graphics, and only then shows and draws.
// Messages come last, so a graphics file that fails does not keep the map from appearing.
void TMap::ShowSurvey() {
    App::OpenProjectState& state = App::ProjectState();
    map_.SetFiles(Map::SurveyFiles::FromProject(state));
    // The controller gets a plain pointer while the window owns the loader, so the new one must be
    // handed over right after the old one is replaced, before anything is drawn.
    loader_ = std::make_unique<Map::QCLineLoader>(state.ResolvedProjectFolder());
    map_.SetLineLoader(loader_.get());
    // Graphics paths are stored as written, "\" and all; relative ones hang off the project file.
    std::vector<file_data_struct> graphics = state.ProjParms.Graphics_Files;
    // This changes a copy; the project's parameters keep the paths as they were written.
    for (auto& g : graphics) g.FileName = App::ResolveProjectPath(state.ProjectFilePath, g.FileName);
    const App::ProjectCRS crs = projectCRS_ ? projectCRS_() : App::ProjectCRS{};
    const std::vector<std::string> failed = map_.ReconcileGraphics(
        graphics, [crs] { return std::make_unique<App::ProjectCoordConverter>(crs); }, crs.Key(),
        [this]() -> std::unique_ptr<Domain::SPS::IReadProgress> {
            return StartLongWork ? StartLongWork("Stop reading the background graphics?") : nullptr;
        });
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
    if (!map_.GraphicsStopText().empty())
        Gui::ShowInformationMessage(map_.GraphicsStopText() + "; the others are read when the map is shown again");
}

void TMap::RedrawMap() {
    Gui::BusyCursor busy;
    ReadButtons();
    // The store may have been reloaded since the last drawing: take its files as they are now.
    if (!map_.Files().Empty() || App::ProjectState().DataLoaded) map_.SetFiles(Map::SurveyFiles::FromProject(App::ProjectState()));
    // The info panel describes no line the store has lost.
    for (std::size_t k = 0; k < 3; ++k) {
        // An empty File row means the panel shows nothing, so there is no line to look for.
        const std::string file = fixedLabels_[k][Map::PointInfo::File]->text().toStdString();
        if (file.empty() || Map::PanelLineExists(map_.Files(), static_cast<int>(k), file,
                                                 fixedLabels_[k][Map::PointInfo::Line]->text().toStdString()))
            continue;
        // The attribute names stay, as they do not depend on the line shown.
        for (QLabel* label : fixedLabels_[k]) if (label) label->clear();
        for (QLabel* label : valueLabels_[k]) if (label) label->clear();
    }
    map_.Redraw(image_->width(), image_->height());
    image_->update();
}

// The file index counts within the controller's list of source files, which leaves out slots that
// are not loaded, so it is not a store slot number.
void TMap::MarkReplayShot(int file, int line, int point) {
    map_.MarkReplayShot(Map::PointRef{file, line, point});
    Map::PointInfo info;
    // The source panel is filled only if the controller holds a selected shot after the call;
    // otherwise the image is just repainted.
    if (map_.Relation().selectedShot.IsSet()) {
        auto* f = map_.Files().sources[static_cast<std::size_t>(file)];
        const auto& l = f->lines[static_cast<std::size_t>(line)];
        const auto& p = l.points[static_cast<std::size_t>(point)];
        fixedLabels_[0][Map::PointInfo::File]->setText(Gui::ShownText(f->name));
        fixedLabels_[0][Map::PointInfo::Line]->setText(Gui::ShownText(l.name));
        fixedLabels_[0][Map::PointInfo::Count]->setText(QString::number(l.RecordCount()));
        fixedLabels_[0][Map::PointInfo::StationID]->setText(QString::asprintf("%.2f", p.pointNumber));
    }
    image_->update();
}

void TMap::ClearReplayShot() {
    // A default PointRef has file -1, which stands for no shot.
    map_.MarkReplayShot(Map::PointRef{});
    image_->update();
}

// The controller is cleared while the loader it was given still exists; the loader goes
// afterwards.
void TMap::ClearSurvey() {
    map_.ClearSurvey();
    loader_.reset();
}

// Cancel and a failed save return false and stop the close. No returns true without writing
// anything, and so does a window without edits, which is not asked about at all.
bool TMap::QueryUnsavedEdits() {
    if (!map_.HasUnsavedEdits()) return true;
    const int answer = Gui::ShowInformationMessage(
        "One or more points have been edited.\n\nDo you want to save edits to files?\n\nWARNING: this is not "
        "reversible. Changes can also be saved to file from the Database module.",
        Gui::MB_YESNOCANCEL);
    if (answer == Gui::IDCANCEL) return false;
    if (answer == Gui::IDNO) return true;
    std::vector<std::string> errors;
    // When saving fails, the collected errors are shown one to a line and the window stays open
    // with its edits.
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

// The zero timer runs ShowSurvey from the event loop, after this event is finished. When
// ShowSurvey itself shows the window, the files are already set, so a survey with point files is
// not taken twice.
void TMap::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Shown before the survey was handed over (a plain show of the window): take it now.
    if (map_.Files().Empty() && App::ProjectState().DataLoaded) QTimer::singleShot(0, this, [this] { ShowSurvey(); });
}

// Each call restarts the 300 ms timer, so dragging the border leads to one drawing: resizes at 0,
// 100 and 200 ms redraw the map at about 500 ms. A hidden window needs none, as ShowSurvey draws
// after showing it.
void TMap::Resized() {
    if (!isVisible()) return;
    resizeTimer_->start();
}
