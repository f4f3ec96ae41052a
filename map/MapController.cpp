/*
 * Holds the map window's state and turns mouse input into view changes, point picks, edits and
 * selections. Redraw is the centre: it prepares the view, paints the image and builds the index
 * that later picks search, so finding a point works on the map as last drawn. A press chooses a
 * mode from button and tool, moves update the feedback and the status fields, and the release
 * carries the action out and usually redraws. Edits go straight into the survey files' points, and
 * the files touched are remembered until they are saved, forgotten or replaced.
 */
#include "map/MapController.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/AngleUtils.h"
#include "app/GeometryUtils.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "domain/SPSUtils.h"
#include "gui/canvas/Canvas.h"
#include "project/ProjectParms.h"

namespace Map {

using Domain::SPS::point_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

namespace {

std::string Format(const char* format, double v) { return FormatNumber(format, v); }

// Up to 15 significant digits without trailing zeros: 1001 prints as "1001" and 1001.5 as
// "1001.5".
std::string General(double v) { return FormatNumber("%.15g", v); }

}  // namespace

// The scales are pixels per world unit. At scale 2, from (100, 100) to (160, 20) gives dE 30, dN
// 40, distance 50 and azimuth about 36.9 degrees.
Measure MeasureBetween(const MapView& view, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    Measure m;
    m.dE = (x1 - x0) / view.ScaleX;
    // Pixel rows count downwards while northing grows upwards, so the subtraction runs the other
    // way round from dE.
    m.dN = (y0 - y1) / view.ScaleY;
    m.dist = std::sqrt(m.dE * m.dE + m.dN * m.dN);
    if (m.dE == 0.0) {
        m.az = m.dN > 0.0 ? 0.0 : 180.0;
    } else {
        // East comes first in atan2 to get a bearing clockwise from north rather than an angle
        // from the x axis. Western directions come out negative and are brought into 0 to 360: dE
        // -10, dN 0 gives -90, then 270.
        m.az = std::atan2(m.dE, m.dN) * RAD_TO_DEG;
        if (m.az < 0.0) m.az += 360.0;
    }
    return m;
}

MapController::MapController(proj_parms_struct& parms) : drawer_(parms), parms_(parms) {}

// Swaps in a new set of files and drops whatever points into the old one. The saved codes of
// killed points stay, as their keys hold paths, names and numbers instead of pointers. Nothing is
// drawn here.
void MapController::SetFiles(SurveyFiles newFiles) {
    std::set<TFileData*> present;
    for (int c = 0; c < CATEGORY_COUNT; ++c)
        for (TFileData* f : newFiles.Points(c)) present.insert(f);
    // Edited files that are not in the new set are dropped, so the edit list holds only pointers
    // to files still on the map. Taking the iterator that erase returns keeps the loop valid.
    for (auto it = editedFiles_.begin(); it != editedFiles_.end();) it = present.count(*it) ? std::next(it) : editedFiles_.erase(it);
    files_ = std::move(newFiles);
    // The index numbers the points of the files it was made for: nothing is found until these are drawn.
    index_.Clear();
    // Swapping with an empty vector also gives the memory back, which clear would not do. The
    // counts belong to the index's line slots and mean nothing without it.
    std::vector<std::int64_t>().swap(activeCounts_);
    // A point being dragged is held by pointer into the old files, so the move is abandoned, and a
    // later release finds no mode to finish.
    moving_ = PointHit{};
    if (mode_ == Mode::MovingPoint) mode_ = Mode::Idle;
}

void MapController::ClearSurvey() {
    SetFiles(SurveyFiles{});
    drawer_.loader = nullptr;
    graphics_.Clear();
    drawer_.relation = RelationState{};
    ForgetEdits();
    savedCodes_.clear();
    // The next Redraw then computes the extents afresh instead of keeping the zoom of the old
    // survey.
    view_.Zoomed = false;
}

std::vector<std::string> MapController::ReconcileGraphics(const std::vector<file_data_struct>& listed,
                                                          const BackgroundGraphics::ConverterFactory& converter,
                                                          const std::string& crsKey,
                                                          const BackgroundGraphics::ProgressFactory& startProgress) {
    std::vector<std::string> failed = graphics_.Reconcile(listed, converter, crsKey, startProgress);
    // Status field 3 is shared with the measuring tool, which overwrites this text with dN.
    Status(3, graphics_.LeftOutText());
    return failed;
}

void MapController::SetPlotFilter(int category, PlotFilter filter) {
    // A category out of range is ignored. The new filter shows at the next redraw, which is left
    // to the caller.
    if (category >= 0 && category < static_cast<int>(drawer_.filters.size()))
        drawer_.filters[static_cast<std::size_t>(category)] = std::move(filter);
}

void MapController::Redraw(std::int32_t viewWidth, std::int32_t viewHeight) {
    // Small or zero sizes, such as those of a collapsed window, are raised to 110 pixels.
    viewWidth = std::max(viewWidth, 110);
    viewHeight = std::max(viewHeight, 110);
    graphics_.showDXF = drawer_.buttons.dxf;
    graphics_.showSHP = drawer_.buttons.shp;
    // While zoomed, the extents stay as the user left them; otherwise they follow the files and
    // the graphics shown, which is why the show flags are set first.
    if (!view_.Zoomed) {
        view_.ComputeExtents(files_, graphics_);
        const std::int64_t n = view_.LeftOutOfExtents;
        Status(2, n ? std::to_string(n) + (n == 1 ? " point" : " points") + " without coordinates (E 0, N 0) left out"
                    : std::string());
    }
    // Must come before the image is checked, because the image takes its size from the view. The
    // image is allocated again only when that size changes.
    view_.PrepareScreen(viewWidth, viewHeight);
    if (image_.width() != view_.ImageWidth || image_.height() != view_.ImageHeight)
        image_ = QImage(view_.ImageWidth, view_.ImageHeight, QImage::Format_RGB32);
    const std::uint32_t bg = parms_.Background_Colour;
    image_.fill(QColor(Gui::RedOf(bg), Gui::GreenOf(bg), Gui::BlueOf(bg)));
    QPainter painter(&image_);
    Gui::Canvas canvas(painter);
    QFont font("Liberation Mono");
    font.setPixelSize(12);
    font.setStyleHint(QFont::Monospace);
    canvas.SetFont(font);
    canvas.SetFontColour(0x808080);
    view_.DrawGrid(canvas, view_.ImageWidth / 2, view_.ImageHeight / 2);
    // When the index cannot be started, the map is still drawn, only without recording points for
    // picking.
    const bool indexed = index_.Begin(files_, view_.ImageWidth, view_.ImageHeight);
    drawer_.Draw(canvas, view_, files_, graphics_, 2, indexed ? &index_ : nullptr);
    index_.Finish();
    // One entry per indexed line, with -1 for not counted yet. Each redraw thus discards the old
    // counts, and ActiveCount fills them again on demand.
    activeCounts_.assign(index_.LineCount(), -1);
    // Picks are looked up with this copy, the view the image and the index were made with, even if
    // view_ changes before the next redraw.
    screenView_ = view_;
    // The new image already contains the pan, so the offset of the drag must not be applied to it
    // again.
    panDx_ = panDy_ = 0;
}

void MapController::DrawPage(Gui::Canvas& canvas, const MapView& page, std::int32_t markerBase) {
    // No index is passed, so drawing a page leaves the one for the screen as it was.
    drawer_.Draw(canvas, page, files_, graphics_, markerBase);
}

// --- Mouse tools -------------------------------------------------------------------------------

void MapController::MouseDown(MouseButton button, std::int32_t x, std::int32_t y) {
    // The middle button acts on release only, in MouseUp.
    if (button == MouseButton::Middle || printing_) return;
    // Any left or right press drops the current pick; Pick sets one of the flags again when it
    // hits a point.
    drawer_.relation.shotPicked = drawer_.relation.receiverPicked = false;
    downX_ = lastX_ = x;
    downY_ = lastY_ = y;
    // The right button measures whatever tool is active; released without a drag, it opens the
    // popup instead.
    if (button == MouseButton::Right) {
        mode_ = Mode::Measuring;
        return;
    }
    switch (tool_) {
        case Tool::Pan: mode_ = Mode::Panning; break;
        case Tool::ZoomWindow: mode_ = Mode::ZoomingWindow; break;
        case Tool::SelectPoints:
            if (selectionMode_ == SelectionMode::ExternalGraphics) {
                // This selection is finished on the press itself. No mode is set, so the release
                // that follows does nothing.
                SelectFromGraphics(view_.PixelToWorldX(x), view_.PixelToWorldY(y));
            } else {
                mode_ = Mode::Selecting;
                feedback_ = DragFeedback{};
                if (selectionMode_ == SelectionMode::Freehand) {
                    feedback_.kind = DragFeedback::Freehand;
                    feedback_.polygon.emplace_back(x, y);
                }
                Status(6, "");
            }
            break;
        default: Pick(x, y); break;
    }
}

void MapController::MouseMove(std::int32_t x, std::int32_t y) {
    if (printing_) return;
    if (mode_ == Mode::Panning) {
        // During the drag only an offset is kept; the view moves once, on release. Until then
        // view_ does not match the shifted picture, so the coordinates in the status fields are
        // not updated.
        panDx_ = x - downX_;
        panDy_ = y - downY_;
        return;
    }
    Status(0, Format("E: %.1lf", view_.PixelToWorldX(x)));
    Status(1, Format("N: %.1lf", view_.PixelToWorldY(y)));
    switch (mode_) {
        case Mode::MovingPoint:
            lastX_ = x;
            lastY_ = y;
            feedback_ = DragFeedback{DragFeedback::Marker, x, y, x, y, moving_.category == CAT_SOURCE ? 0.0 : 4.0, {}};
            break;
        case Mode::ZoomingWindow:
            lastX_ = x;
            lastY_ = y;
            feedback_ = DragFeedback{DragFeedback::Rectangle, downX_, downY_, x, y, 0.0, {}};
            break;
        case Mode::Selecting:
            lastX_ = x;
            lastY_ = y;
            if (selectionMode_ == SelectionMode::Rectangle) {
                feedback_ = DragFeedback{DragFeedback::Rectangle, downX_, downY_, x, y, 0.0, {}};
                // Pixel lengths divided by the scale give world lengths: 200 by 100 pixels at
                // scale 2 reads "100 x 50 area 5000".
                const double w = std::abs(downX_ - lastX_) / view_.ScaleX, h = std::abs(downY_ - lastY_) / view_.ScaleY;
                char text[128];
                std::snprintf(text, sizeof text, "Rectangle: %.0f x %.0f area %.0f", w, h, w * h);
                Status(6, text);
            } else if (selectionMode_ == SelectionMode::Circle) {
                const double r = std::hypot(lastX_ - downX_, lastY_ - downY_);
                feedback_ = DragFeedback{DragFeedback::Circle, downX_, downY_, x, y, r, {}};
                // The feedback circle keeps its radius in pixels; only the text uses world units.
                const double radius = r / view_.ScaleX;
                char text[128];
                std::snprintf(text, sizeof text, "Circle: radius %.0f area %.1f", radius, PI * radius * radius);
                Status(6, text);
            } else {
                // The distance is taken from the press point, not from the last vertex, so small
                // movements around the start add no vertices.
                if (std::hypot(x - downX_, y - downY_) > 20) feedback_.polygon.emplace_back(x, y);
                // An area in pixels has to be divided by both scales: 8000 square pixels at scale
                // 2 are 2000 square units.
                const double area = Utils::PolygonArea(feedback_.polygon) / view_.ScaleX / view_.ScaleY;
                Status(6, Format("Freehand: area %.1f", area));
            }
            break;
        case Mode::Measuring: {
            lastX_ = x;
            lastY_ = y;
            // Measures from the press point to the cursor on each move, so the last result stays
            // in measure_ after the release.
            measure_ = MeasureBetween(view_, downX_, downY_, x, y);
            Status(2, Format("dE: %.1lf", measure_.dE));
            Status(3, Format("dN: %.1lf", measure_.dN));
            Status(4, Format("Dist: %.1lf", measure_.dist));
            Status(5, Format("Az: %.1lf", measure_.az));
            feedback_ = DragFeedback{DragFeedback::Line, downX_, downY_, x, y, 0.0, {}};
            break;
        }
        default: break;
    }
}

void MapController::MouseUp(MouseButton button, std::int32_t x, std::int32_t y) {
    if (button == MouseButton::Middle) {
        ZoomExtents();
        return;
    }
    if (printing_) return;
    // The mode is taken and reset first, so the drag has ended whichever branch runs, also when
    // that branch returns early.
    const Mode mode = mode_;
    mode_ = Mode::Idle;
    feedback_ = DragFeedback{};
    switch (mode) {
        case Mode::Panning:
            // Applies the whole drag at once, and the redraw then sets the temporary offset back
            // to zero.
            view_.Pan(x - downX_, y - downY_);
            Redraw();
            break;
        case Mode::MovingPoint: CommitMove(x, y); break;
        case Mode::ZoomingWindow:
            lastX_ = x;
            lastY_ = y;
            // A window that the view refuses leaves the map as it is, without a redraw.
            if (view_.ZoomWindow(downX_, downY_, lastX_, lastY_)) Redraw();
            break;
        case Mode::Measuring:
            // The popup needs press, last move and release on the same pixel; anything else was a
            // measurement.
            if (x == downX_ && y == downY_ && lastX_ == downX_ && lastY_ == downY_ && onPopup_) onPopup_(x, y);
            break;
        case Mode::Selecting: CommitSelection(x, y); break;
        default: break;
    }
}

void MapController::ZoomStep(std::int32_t step) {
    view_.ZoomStep(step);
    Redraw();
}

void MapController::Wheel(std::int32_t x, std::int32_t y, bool zoomIn) {
    // The world position under the cursor is passed along with the direction, so it has to be
    // computed before the view changes.
    view_.WheelZoom(view_.PixelToWorldX(x), view_.PixelToWorldY(y), zoomIn);
    Redraw();
}

void MapController::ZoomExtents() {
    // With the flag cleared, Redraw computes the extents again.
    view_.Zoomed = false;
    Redraw();
}

// --- Picking and edits -------------------------------------------------------------------------

std::vector<PointHit> MapController::FindPointsAtPixel(std::int32_t x, std::int32_t y,
                                                     const std::array<bool, CATEGORY_COUNT>& categories,
                                                     std::size_t limit) const {
    std::vector<PointHit> hits;
    // Pixels are matched against the index of the last redraw, so before the first one, or just
    // after SetFiles, nothing is found.
    for (const IndexedPoint& found : index_.Find(x, y, categories, limit, files_, screenView_)) {
        auto& list = files_.Points(found.category);
        point_struct* p = PointAt(list, found.ref);
        // A reference that no longer leads to a point is skipped. The hits hold pointers into the
        // files and are valid only while those stay unchanged.
        if (p) hits.push_back(PointHit{found.category, found.ref, list[static_cast<std::size_t>(found.ref.file)], p});
    }
    return hits;
}

PointHit MapController::FindPointAtPixel(int category, std::int32_t x, std::int32_t y) const {
    // A category out of range leaves all flags false, so no category is searched.
    std::array<bool, CATEGORY_COUNT> only{};
    if (category >= 0 && category < CATEGORY_COUNT) only[static_cast<std::size_t>(category)] = true;
    const std::vector<PointHit> hits = FindPointsAtPixel(x, y, only, 1);
    return hits.empty() ? PointHit{} : hits[0];
}

PointHit MapController::FindPointUnderCursor(std::int32_t x, std::int32_t y) const {
    const std::vector<PointHit> hits = FindPointsAtPixel(x, y, {true, true, true, true}, 1);
    return hits.empty() ? PointHit{} : hits[0];
}

// Counts the active points on the hit's line: for a source line those not killed, for a receiver
// line those with the relation mark. A source line of 100 points with 3 killed gives 97. The
// result is kept per line until the next redraw; other categories give 0.
std::int64_t MapController::ActiveCount(const PointHit& hit) const {
    if (hit.category != CAT_SOURCE && hit.category != CAT_RECEIVER) return 0;
    const Domain::SPS::TLineData* line = LineAt(files_.Points(hit.category), hit.ref);
    if (!line) return 0;
    const std::size_t slot = index_.LineSlot(hit.category, static_cast<std::size_t>(hit.ref.file),
                                             static_cast<std::size_t>(hit.ref.line));
    std::int64_t counted = 0;
    // Refers to the kept count, or to the local variable when the line has no slot; in that case
    // the points are counted again on each call.
    std::int64_t& n = slot < activeCounts_.size() ? activeCounts_[slot] : counted;
    if (slot >= activeCounts_.size() || n < 0) {
        n = 0;
        for (const point_struct& q : line->points)
            if (hit.category == CAT_SOURCE ? !Domain::SPS::IsKilledPoint(parms_.Killed_Codes, parms_.Killed_Indexes, q)
                                           : q.relationMark)
                ++n;
    }
    return n;
}

void MapController::Pick(std::int32_t x, std::int32_t y) {
    if (parms_.Map_Type == 1) return;
    RelationState& r = drawer_.relation;
    PointHit hit;
    // Sources win over receivers: a receiver is looked for only when no source lies at the pixel.
    // Picking one kind clears the reference of the other, so only one of them is set.
    if (drawer_.buttons.plotS) hit = FindPointAtPixel(CAT_SOURCE, x, y);
    r.shotPicked = hit.IsSet();
    if (r.shotPicked) {
        r.selectedShot = hit.ref;
        r.selectedReceiver = PointRef{};
    } else if (drawer_.buttons.plotR) {
        hit = FindPointAtPixel(CAT_RECEIVER, x, y);
        r.receiverPicked = hit.IsSet();
        if (r.receiverPicked) {
            r.selectedReceiver = hit.ref;
            r.selectedShot = PointRef{};
        }
    }
    // A miss ends here without a redraw, so the map still shows the earlier pick although its
    // flags are cleared.
    if (!hit.IsSet()) return;
    // Editing starts a drag instead of a redraw; the point keeps its old coordinates until
    // CommitMove.
    if (tool_ == Tool::EditPoint) {
        moving_ = hit;
        mode_ = Mode::MovingPoint;
        feedback_ = DragFeedback{DragFeedback::Marker, x, y, x, y, hit.category == CAT_SOURCE ? 0.0 : 4.0, {}};
        return;
    }
    // The panel is filled after the redraw, from the counts held in the drawer's relation state.
    Redraw();
    if (tool_ == Tool::Relational) UpdateRelationPanel();
}

void MapController::UpdateRelationPanel() {
    if (!onRelationPanel_) return;
    const RelationState& r = drawer_.relation;
    std::vector<std::pair<std::string, std::string>> rows;
    auto pointOf = [this](int category, const PointRef& ref) {
        return std::make_pair(LineAt(files_.Points(category), ref), PointAt(files_.Points(category), ref));
    };
    if (r.shotPicked) {
        auto [line, p] = pointOf(CAT_SOURCE, r.selectedShot);
        // A reference that leads to no point leaves the panel with its former rows; the receiver
        // branch does the same.
        if (!p) return;
        rows = {{"Active Src Line:", General(line->lineNumber)},
                {"Active SP:", General(p->pointNumber)},
                {"Active Index:", std::to_string(p->pointIndex)},
                {"Total Active Rvrs:", std::to_string(r.relatedReceiverCount)}};
    } else if (r.receiverPicked) {
        auto [line, p] = pointOf(CAT_RECEIVER, r.selectedReceiver);
        if (!p) return;
        rows = {{"Active Rvr Line:", General(line->lineNumber)},
                {"Active Rvr:", General(p->pointNumber)},
                {"Active Index:", std::to_string(p->pointIndex)},
                {"Total Active SPs:", std::to_string(r.relatedShotCount)}};
    }
    if (!rows.empty()) onRelationPanel_(rows);
}

void MapController::CommitMove(std::int32_t x, std::int32_t y) {
    if (!moving_.IsSet()) return;
    // The point takes the world position of the release pixel, so its precision is that of the
    // zoom: at 0.5 pixels per unit, neighbouring pixels lie 2 units apart.
    moving_.point->easting = view_.PixelToWorldX(x);
    moving_.point->northing = view_.PixelToWorldY(y);
    MarkEdited(moving_.file);
    // Dropping the hit before the redraw makes sure a second release cannot move the same point
    // again.
    moving_ = PointHit{};
    tool_ = Tool::None;  // one press of Edit Point moves one point
    Redraw();
}

void MapController::MarkEdited(TFileData* file) {
    if (!file) return;
    // The file is the store's: the database window and quitting see the edit too.
    file->unsaved = true;
    // A set, so a file edited several times is listed, and later saved, once.
    editedFiles_.insert(file);
    if (onEdited_) onEdited_();
}

// Identifies a point by values rather than by address, so the key still fits after the file is
// read again. The hit must be set, as its file and point are used unchecked.
MapController::KillKey MapController::KeyOf(const PointHit& hit) {
    const TLineData& line = hit.file->lines[static_cast<std::size_t>(hit.ref.line)];
    const point_struct& p = *hit.point;
    std::int32_t duplicate = 0;
    // Counts the earlier points of the line with the same number and index. Three points 101 with
    // index 1 get 0, 1 and 2, so each keeps its own saved code.
    for (std::size_t i = 0; i < static_cast<std::size_t>(hit.ref.point); ++i)
        if (line.points[i].pointNumber == p.pointNumber && line.points[i].pointIndex == p.pointIndex) ++duplicate;
    return {hit.file->fullPath, line.name, p.pointNumber, p.pointIndex, duplicate};
}

bool MapController::KillPoint(std::int32_t x, std::int32_t y) {
    // Searches all four categories, not just the one a tool works on, and returns false when no
    // point lies there.
    PointHit hit = FindPointUnderCursor(x, y);
    if (!hit.IsSet()) return false;
    // A point killed again keeps the code of its first kill; one that is not killed (never, or
    // un-killed, read again or edited since) gives its code now.
    const KillKey key = KeyOf(hit);
    if (hit.point->pointCode != "KL" || !savedCodes_.count(key)) savedCodes_[key] = hit.point->pointCode.str();
    hit.point->pointCode = "KL";
    MarkEdited(hit.file);
    Redraw();
    return true;
}

bool MapController::UnkillPoint(std::int32_t x, std::int32_t y) {
    PointHit hit = FindPointUnderCursor(x, y);
    if (!hit.IsSet()) return false;
    if (hit.point->pointCode != "KL") return false;
    // Works only for points killed through KillPoint; one that already had the code "KL" when read
    // has no entry and stays killed. The entry is kept after restoring, and the next kill
    // overwrites it.
    auto it = savedCodes_.find(KeyOf(hit));
    if (it == savedCodes_.end() || it->second.empty()) return false;
    hit.point->pointCode = it->second;
    // Restoring a code changes the file as much as killing did: it must be written too.
    MarkEdited(hit.file);
    Redraw();
    return true;
}

std::vector<const TFileData*> MapController::UnsavedEditedFiles() const {
    // A file may have been saved elsewhere since its edit, so being in the set is not enough and
    // each file is asked.
    std::vector<const TFileData*> files;
    for (const TFileData* f : editedFiles_)
        if (f->HoldsUnsavedEdits()) files.push_back(f);
    return files;
}

bool MapController::SaveEditedFiles(std::vector<std::string>& errors) {
    bool ok = true;
    for (auto it = editedFiles_.begin(); it != editedFiles_.end();) {
        TFileData* f = *it;
        // Files without unsaved edits leave the set without being written. A file that fails stays
        // in it for another try, and the loop goes on, so one failure does not keep the others
        // from being saved.
        if (!f->HoldsUnsavedEdits() || f->Save("", true)) {
            it = editedFiles_.erase(it);
        } else {
            ok = false;
            errors.push_back("The edited file " + f->fullPath + " could not be written.");
            ++it;
        }
    }
    return ok;
}

void MapController::MarkReplayShot(const PointRef& shot) {
    // Old marks are cleared in all source files first, so at most one shot carries the mark. An
    // unset reference therefore just removes it.
    for (TFileData* f : files_.sources)
        for (auto& line : f->lines)
            for (auto& p : line.points) p.replayMark = false;
    // The reference may be older than the files, so file, line and point are each checked before
    // use. A negative file number becomes huge in the cast and fails the test as well.
    if (shot.IsSet() && static_cast<std::size_t>(shot.file) < files_.sources.size()) {
        TFileData* f = files_.sources[static_cast<std::size_t>(shot.file)];
        if (shot.line >= 0 && static_cast<std::size_t>(shot.line) < f->lines.size() && shot.point >= 0 &&
            static_cast<std::size_t>(shot.point) < f->lines[static_cast<std::size_t>(shot.line)].points.size()) {
            f->lines[static_cast<std::size_t>(shot.line)].points[static_cast<std::size_t>(shot.point)].replayMark = true;
            // The shot is also made the picked one, so the redraw treats it like one chosen with
            // the mouse.
            drawer_.relation.selectedShot = shot;
            drawer_.relation.shotPicked = true;
        }
    }
    Redraw();
}

// --- Selection ---------------------------------------------------------------------------------

void MapController::SetSelecting(bool down) {
    // Releasing the button drops the tool only if it is still the selecting one; a tool chosen in
    // the meantime stays active.
    tool_ = down ? Tool::SelectPoints : (tool_ == Tool::SelectPoints ? Tool::None : tool_);
    if (down) {
        // Indexed by the selection mode, so the order must follow that enumeration.
        static const char* const names[] = {"Rectangle", "Circle", "Freehand", "External Graphics"};
        Status(6, names[static_cast<int>(selectionMode_)]);
        return;
    }
    Status(6, "");
    // Leaving the tool clears the selection in all four categories, including those not shown at
    // the moment.
    for (int c = 0; c < CATEGORY_COUNT; ++c)
        for (TFileData* f : files_.Points(c))
            for (auto& line : f->lines)
                for (auto& p : line.points) p.selected = false;
    Redraw();
}

void MapController::CommitSelection(std::int32_t x, std::int32_t y) {
    lastX_ = x;
    lastY_ = y;
    std::int32_t x0 = downX_, y0 = downY_, x1 = lastX_, y1 = lastY_;
    // A drag may go in any direction; the corners are put in order first. From (200, 150) to (50,
    // 40) becomes 50 to 200 across and 40 to 150 down.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    const double r = std::hypot(lastX_ - downX_, lastY_ - downY_);
    const std::vector<int_point_struct> polygon = feedback_.polygon;
    const bool shown[CATEGORY_COUNT] = {drawer_.buttons.plotS, drawer_.buttons.plotR, drawer_.buttons.plotA,
                                        drawer_.buttons.plotI};
    ForEachPlottedPoint(files_, shown, [&](point_struct& p) {
        // Points that were not drawn cannot be selected, even when their category is shown.
        if (!p.drawn) return;
        const QPoint at = PixelOf(p);
        bool inside = false;
        // Borders are excluded: a point exactly on the rectangle or circle stays out, and a click
        // without a drag selects nothing in these two modes.
        if (selectionMode_ == SelectionMode::Rectangle)
            inside = x0 < at.x() && at.x() < x1 && y0 < at.y() && at.y() < y1;
        else if (selectionMode_ == SelectionMode::Circle)
            inside = std::hypot(at.x() - downX_, at.y() - downY_) < r;
        else
            inside = Utils::IsPointInIntPolygon(int_point_struct(at.x(), at.y()), polygon) == Utils::POLYGON_INSIDE;
        // Only ever sets the flag, so successive selections add up until SetSelecting(false)
        // clears them.
        if (inside) p.selected = true;
    });
    Redraw();
}

void MapController::SelectFromGraphics(double wx, double wy) {
    GraphicsOutline outline;
    // Copied from the buttons again, as these may have changed since the last redraw, so the
    // search uses the current choice.
    graphics_.showDXF = drawer_.buttons.dxf;
    graphics_.showSHP = drawer_.buttons.shp;
    // Without an outline near the position, the selection stays as it was and nothing is redrawn.
    if (!graphics_.NearestOutline(wx, wy, outline)) return;
    const bool shown[CATEGORY_COUNT] = {drawer_.buttons.plotS, drawer_.buttons.plotR, drawer_.buttons.plotA,
                                        drawer_.buttons.plotI};
    ForEachPlottedPoint(files_, shown, [&](point_struct& p) {
        // Tested in world coordinates rather than pixels, so the zoom does not affect the result.
        // As in CommitSelection, points are added to the selection and never removed.
        if (p.drawn && outline.Contains(p.easting, p.northing)) p.selected = true;
    });
    Redraw();
}

}  // namespace Map
