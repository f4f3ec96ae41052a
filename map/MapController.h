#pragma once
// The map's logic behind its window: the view, the drawing, the background graphics and the mouse
// tools as one state machine (pan, zoom window, measure, pick and move a point, select points),
// zooming, kills and un-kills with their record of unsaved edits. The window forwards its events
// here and paints the prepared image; tests drive the same calls with synthetic events.
#include <QImage>
#include <QPoint>
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Definitions.h"
#include "domain/SPSDefinitions.h"
#include "map/BackgroundGraphics.h"
#include "map/MapDrawing.h"
#include "map/MapView.h"
#include "map/PointIndex.h"
#include "map/SurveyFiles.h"

struct proj_parms_struct;

namespace Domain::SPS {
class TFileData;
}
namespace Gui {
class Canvas;
}

namespace Map {

enum class Tool { None, Pan, ZoomWindow, Relational, EditPoint, SelectPoints };
enum class SelectionMode { Rectangle, Circle, Freehand, ExternalGraphics };
enum class MouseButton { Left, Right, Middle };

// What a drag shows over the map while a button is held.
struct DragFeedback {
    enum Kind { None, Rectangle, Line, Circle, Freehand, Marker } kind = None;
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // image pixels
    double radius = 0.0;
    std::vector<int_point_struct> polygon;
};

// The measuring line's readings: east and north differences, distance and azimuth in degrees.
struct Measure {
    double dE = 0.0, dN = 0.0, dist = 0.0, az = 0.0;
};
Measure MeasureBetween(const MapView& view, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

// A point found on the map, with the file and line that hold it.
struct PointHit {
    int category = -1;
    PointRef ref;
    Domain::SPS::TFileData* file = nullptr;
    Domain::SPS::point_struct* point = nullptr;
    bool IsSet() const { return point != nullptr; }
};

// The view, the drawing state, the survey and the background graphics are the controller's own:
// the window changes them only through the operations below and reads them through const views.
class MapController {
public:
    explicit MapController(proj_parms_struct& parms);

    // The survey to draw. Edits of files no longer among them are forgotten: their objects are gone.
    void SetFiles(SurveyFiles newFiles);
    // Forgets the survey, the background graphics, the pick, the edits and the zoom (another
    // project is opened).
    void ClearSurvey();
    // Keeps, drops and reads the background graphics as BackgroundGraphics::Reconcile does; the
    // messages of the files that failed.
    std::vector<std::string> ReconcileGraphics(const std::vector<file_data_struct>& listed,
                                               const BackgroundGraphics::ConverterFactory& converter,
                                               const std::string& crsKey,
                                               const BackgroundGraphics::ProgressFactory& startProgress = {});
    // How far the last ReconcileGraphics got when its progress stopped it; empty otherwise.
    const std::string& GraphicsStopText() const { return graphics_.StopText(); }
    // Where the attribute map reads a line's stored QC values and currents; none reads nothing.
    void SetLineLoader(ILineDataLoader* loader) { drawer_.loader = loader; }

    // The window's toggles, as its buttons stand; they take effect with the next drawing.
    void SetButtons(const MapButtons& buttons) { drawer_.buttons = buttons; }
    void SetTrueScale(bool on) { view_.TrueScale = on; }
    // The points of a category (0 source, 1 receiver, 2 auxiliary) the Stations page lets through.
    void SetPlotFilter(int category, PlotFilter filter);
    // While a replay runs, the shots played so far are drawn grey; -1 ends that.
    void SetReplayedShots(std::int32_t count) { drawer_.relation.replayedShots = count; }

    // Prepares the tripled screen image for a visible area and draws the whole map on it.
    void Redraw(std::int32_t viewWidth, std::int32_t viewHeight);
    void Redraw() { Redraw(view_.ViewWidth, view_.ViewHeight); }
    const QImage& Image() const { return image_; }
    // Draws the map on a page through the page's own view: the screen's view and the points'
    // screen positions stay as they are.
    void DrawPage(Gui::Canvas& canvas, const MapView& page, std::int32_t markerBase);

    const MapView& View() const { return view_; }
    // Where a point lies on the screen image as last drawn (printing leaves it).
    QPoint PixelOf(const Domain::SPS::point_struct& p) const {
        return {screenView_.PixelX(p.easting), screenView_.PixelY(p.northing)};
    }
    const SurveyFiles& Files() const { return files_; }
    const BackgroundGraphics& Graphics() const { return graphics_; }
    const MapButtons& Buttons() const { return drawer_.buttons; }
    const RelationState& Relation() const { return drawer_.relation; }
    // The colour key and attribute values as the drawing reads them.
    const MapDrawer& Drawer() const { return drawer_; }

    // What the map tells its window: status bar panels, the right click that asks for the pop-up
    // menu (image pixels), the relation panel's label/value pairs after a relational pick, and
    // every point edit.
    using StatusHandler = std::function<void(int panel, const std::string& text)>;
    using PopupHandler = std::function<void(std::int32_t x, std::int32_t y)>;
    using RelationPanelHandler = std::function<void(const std::vector<std::pair<std::string, std::string>>&)>;
    void SetStatusHandler(StatusHandler handler) { onStatus_ = std::move(handler); }
    void SetPopupHandler(PopupHandler handler) { onPopup_ = std::move(handler); }
    void SetRelationPanelHandler(RelationPanelHandler handler) { onRelationPanel_ = std::move(handler); }
    void SetEditedHandler(std::function<void()> handler) { onEdited_ = std::move(handler); }

    void MouseDown(MouseButton button, std::int32_t x, std::int32_t y);
    void MouseMove(std::int32_t x, std::int32_t y);
    void MouseUp(MouseButton button, std::int32_t x, std::int32_t y);
    // One wheel notch at image pixel (x, y).
    void Wheel(std::int32_t x, std::int32_t y, bool zoomIn);
    void ZoomStep(std::int32_t step);
    void ZoomExtents();
    // Press of the Select points button (down) or its release (up: every selection is cleared).
    void SetSelecting(bool down);

    // The points the last screen drawing drew within 2 pixels of (x, y) in both directions, of the
    // categories whose flag is set, in category, file, line and point order: at most `limit`.
    std::vector<PointHit> FindPointsAtPixel(std::int32_t x, std::int32_t y,
                                            const std::array<bool, CATEGORY_COUNT>& categories,
                                            std::size_t limit) const;
    // The first drawn point of a category within 2 pixels of (x, y).
    PointHit FindPointAtPixel(int category, std::int32_t x, std::int32_t y) const;
    // Sources, receivers, auxiliary points and intersections in that order, whatever the buttons: of
    // every layer the last drawing drew (the sources with their currents alone too).
    PointHit FindPointUnderCursor(std::int32_t x, std::int32_t y) const;
    // The information panel's active count of a hit's line: its live shots (sources), or the
    // receivers the picked shot relates. Counted once per drawing: a long line holds a million.
    std::int64_t ActiveCount(const PointHit& hit) const;
    // What the points' screen index holds, in bytes.
    std::size_t IndexBytes() const { return index_.Bytes(); }

    // Point edits. The code a point had before its first kill comes back with the un-kill; both
    // are edits to be written. A kill is remembered by the point's file, line, number, index and
    // place among the line's points of that number and index, not by its place in memory, which
    // every reload and many edits of the store give to other points; un-kill restores only a point
    // that is still killed.
    bool KillPoint(std::int32_t x, std::int32_t y);
    bool UnkillPoint(std::int32_t x, std::int32_t y);
    // The files edited here that are not written yet: one written since (by the database window, say)
    // or read again holds its edits on disk, or none, and is not asked about.
    std::vector<const Domain::SPS::TFileData*> UnsavedEditedFiles() const;
    bool HasUnsavedEdits() const { return !UnsavedEditedFiles().empty(); }
    // Writes every edited file not written yet to its own name; false (and the failed files kept as
    // edited) when any could not be written, with the reasons in errors.
    bool SaveEditedFiles(std::vector<std::string>& errors);
    void ForgetEdits() { editedFiles_.clear(); }

    // The replay's current shot, drawn large; none clears it.
    void MarkReplayShot(const PointRef& shot);
    const proj_parms_struct& Parms() const { return parms_; }

    // The mouse tool of the window's buttons; moving a point and the release of Select points
    // set it back to none here.
    Tool CurrentTool() const { return tool_; }
    void SetTool(Tool t) { tool_ = t; }
    void SetSelectionMode(SelectionMode m) { selectionMode_ = m; }
    // While the map is drawn for print the mouse does nothing.
    void SetPrinting(bool on) { printing_ = on; }
    bool Printing() const { return printing_; }
    // The picture moved by a pan drag, in pixels, until the mouse-up redraws it.
    std::int32_t PanDx() const { return panDx_; }
    std::int32_t PanDy() const { return panDy_; }
    const DragFeedback& Feedback() const { return feedback_; }

private:
    void Status(int panel, const std::string& text) {
        if (onStatus_) onStatus_(panel, text);
    }
    void Pick(std::int32_t x, std::int32_t y);
    void CommitMove(std::int32_t x, std::int32_t y);
    void CommitSelection(std::int32_t x, std::int32_t y);
    void SelectFromGraphics(double wx, double wy);
    void MarkEdited(Domain::SPS::TFileData* file);
    struct KillKey {
        std::string file, line;
        double number = 0.0;
        std::int32_t index = 0;
        std::int32_t duplicate = 0;
        auto operator<=>(const KillKey&) const = default;
    };
    static KillKey KeyOf(const PointHit& hit);
    void UpdateRelationPanel();

    MapView view_;
    // The view of the last screen drawing, which placed the points that the mouse finds, and where
    // it placed them.
    MapView screenView_;
    PointIndex index_;
    mutable std::vector<std::int64_t> activeCounts_;  // per line of the index; -1 until counted
    MapDrawer drawer_;
    SurveyFiles files_;
    BackgroundGraphics graphics_;
    StatusHandler onStatus_;
    PopupHandler onPopup_;
    RelationPanelHandler onRelationPanel_;
    std::function<void()> onEdited_;

    proj_parms_struct& parms_;
    QImage image_;
    Tool tool_ = Tool::None;
    SelectionMode selectionMode_ = SelectionMode::Rectangle;
    bool printing_ = false;
    std::int32_t panDx_ = 0, panDy_ = 0;
    DragFeedback feedback_;
    Measure measure_;
    enum class Mode { Idle, Panning, ZoomingWindow, Measuring, MovingPoint, Selecting } mode_ = Mode::Idle;
    std::int32_t downX_ = 0, downY_ = 0, lastX_ = 0, lastY_ = 0;
    PointHit moving_;
    std::set<Domain::SPS::TFileData*> editedFiles_;
    std::map<KillKey, std::string> savedCodes_;
};

}  // namespace Map
