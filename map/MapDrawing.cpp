/*
 * Paints the survey map on a canvas: background graphics first, then auxiliary points, receivers,
 * sources and intersections, so a later layer covers an earlier one. A layer walks its shown files
 * line by line and takes a point through the same steps: old mark off, value and filter tests,
 * colour, pixel, marker, label. The walk also writes to the survey: the drawn flags, the relation
 * marks and the line values loaded on first need. With an index given, the pixels go there under
 * the points' running numbers. The picks in the relation state steer the marking, and the layers
 * write their counts back to it.
 */
#include "map/MapDrawing.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "domain/SPSUtils.h"
#include "gui/canvas/Canvas.h"
#include "gui/canvas/GraphicsUtils.h"
#include "map/BackgroundGraphics.h"
#include "map/MapView.h"
#include "map/MarkerStamp.h"
#include "map/PointIndex.h"
#include "project/ProjectParms.h"
#include "scan/RelationMarks.h"

namespace Map {

using Domain::SPS::point_struct;
using Domain::SPS::TFileData;
using Domain::SPS::TLineData;

namespace {

// The place in this table is the attribute number used throughout the drawing: 4 is the water
// depth that can be tide-reduced, and 11 to 13 are the compare values that a line loads on demand.
// Moving an entry means changing those tests too.
const char* const ATTRIBUTE_NAMES[ATTRIBUTE_COUNT] = {
    "Static Correction",    "Point Depth",          "Seismic Datum",       "Uphole Time",   "Water Depth",
    "Surface Elevation",    "Dist Interval Radial", "Dist Interval Across", "Dist Interval Along",
    "Time Interval",        "Speed",                "Compare Radial",      "Compare Across", "Compare Along",
};

// Places in the table above; SURFACE_ELEVATION is also the place of the value in a point's own
// attributes.
constexpr int WATER_DEPTH = 4;
constexpr int SURFACE_ELEVATION = 5;

// Negative sizes are character-cell heights in points, positive ones pixel heights.
void SetLabelFont(Gui::Canvas& canvas, int size) {
    // A size of 0 leaves the canvas font's size as it is; -9 gives 9 points, and 500 is held to
    // 400 pixels.
    QFont font = canvas.Font();
    if (size < 0)
        font.setPointSize(std::clamp(-size, 1, 200));
    else if (size > 0)
        font.setPixelSize(std::clamp(size, 1, 400));
    canvas.SetFont(font);
}

// Writes the text 4 pixels right of the pen in the pen's colour, so a label matches its marker.
// The pen goes back to the point, from where the next joining line has to start.
void LabelAtPen(Gui::Canvas& canvas, const char* text) {
    const int x = canvas.PenX(), y = canvas.PenY();
    const Gui::Colour font = canvas.FontColour();
    canvas.SetFontColour(canvas.PenColour());
    canvas.TextOut(x + 4, y, text);
    canvas.SetFontColour(font);
    canvas.MoveTo(x, y);
}

// The flags a drawing sets, written only where they change: a redraw that leaves a million points as
// they were then only reads their records, and memory is not made to take them back.
void SetDrawn(point_struct& p, bool drawn) {
    if (p.drawn != drawn) p.drawn = drawn;
}
void ClearMark(point_struct& p) {
    if (p.relationMark) p.relationMark = false;
}

// The layers' tests of a point's code and index (the plot filter, the kill state), kept for the code
// and index last met: the points of a line nearly all share them, and the lists of codes are walked
// once for each change instead of once for every point.
class CodeTests {
public:
    // A null filter lets every point pass. The settings and the filter are held by reference, not
    // copied, so an object of this class serves one layer's walk and is built anew for the next.
    CodeTests(const proj_parms_struct& pp, const PlotFilter* filter) : pp_(pp), filter_(filter) {}
    void Of(const point_struct& p, bool& passes, bool& killed) {
        // The code's two bytes as held and its length: equal keys are an equal code, and bytes past
        // the length that differ only cost a walk of the lists. Read one by one: a wider read of
        // bytes just copied waits for the copies.
        static_assert(decltype(p.pointCode)::capacity() == 2);
        // Bits 0 to 15 hold the two code bytes, 16 to 23 the length and 24 to 39 the index: code
        // "S1" with index 1 gives 0x01023153.
        const std::uint64_t key = std::uint64_t{static_cast<unsigned char>(p.pointCode[0])} |
                                  std::uint64_t{static_cast<unsigned char>(p.pointCode[1])} << 8 |
                                  std::uint64_t{p.pointCode.size()} << 16 |
                                  std::uint64_t{static_cast<std::uint16_t>(p.pointIndex)} << 24;
        if (key != key_) {
            key_ = key;
            passes_ = !filter_ || filter_->Passes(p.pointCode.view(), p.pointIndex);
            killed_ = Domain::SPS::IsKilledCode(pp_.Killed_Codes, pp_.Killed_Indexes, p.pointCode.view(), p.pointIndex);
        }
        passes = passes_;
        killed = killed_;
    }

private:
    const proj_parms_struct& pp_;
    const PlotFilter* filter_;
    // A key fills 40 bits at most, so the 24 bits above them, set here, make the first point
    // differ and fill the two answers.
    std::uint64_t key_ = ~std::uint64_t{0};  // no code and index give it
    bool passes_ = true, killed_ = false;
};

// A layer's walk waits on memory for each record: ask for the records a few ahead.
inline void Prefetch(const TLineData& line, std::size_t l) {
    // At l = 0 record 20 is asked for; near the end of a line the bound keeps the address inside
    // the vector.
    constexpr std::size_t AHEAD = 20;
    if (l + AHEAD < line.points.size()) {
        const char* at = reinterpret_cast<const char*>(&line.points[l + AHEAD]);
        // The 1 asks for the memory in order to write, since the walk may change the flags. The
        // last byte is asked for as well because a record can run over into another cache line.
        __builtin_prefetch(at, 1);
        __builtin_prefetch(at + sizeof(point_struct) - 1, 1);
    }
}

// To the point's pixel, with a line from the line's previous drawn point when points are joined.
// The pixel is given back as well: read from the pen just set, it would wait for the stores.
inline void PenToPoint(Gui::Canvas& canvas, const MapView& view, const point_struct& p, bool join, bool& lineStarted,
                       int& px, int& py) {
    // The caller clears lineStarted at the start of a line, so lines are not joined to each other.
    // Points skipped before this call leave the pen alone, and the joining line runs straight past
    // them.
    px = view.PixelX(p.easting);
    py = view.PixelY(p.northing);
    if (join && lineStarted)
        canvas.LineTo(px, py);
    else
        canvas.MoveTo(px, py);
    lineStarted = true;
}

}  // namespace

// An index outside the table gives an empty text, never null.
const char* AttributeName(int index) { return index >= 0 && index < ATTRIBUTE_COUNT ? ATTRIBUTE_NAMES[index] : ""; }

int MapDrawer::KeyCount(int a) const {
    // This test comes before the array is read, so -1 (no attribute) simply has no keys.
    if (a < 0 || a >= ATTRIBUTE_COUNT) return 0;
    // The count comes from the settings; the clamp keeps the walks in KeyColour within the key
    // table.
    return std::clamp(parms_->Num_Colour_Keys[static_cast<std::size_t>(a)], 0, MAX_KEY_ENTRIES);
}

// Gives the colour of the last key not above v, which needs the keys in ascending order; the
// result says whether the marker is shown. With keys 10, 20 and 30, v = 25 takes the colour of 20,
// v = 20 does too, and v = 5 keeps startColour. With Attribute_Plot_Exceptions set, 5 and 35
// return false, while 10 and 30 still return true.
bool MapDrawer::KeyColour(int a, double v, std::uint32_t startColour, std::uint32_t& colour) const {
    colour = startColour;
    const int n = KeyCount(a);
    // The clamp only keeps this reference valid for an attribute out of range; KeyCount is 0 then
    // and no key is read.
    const auto& keys = parms_->Colour_Key_Values[static_cast<std::size_t>(std::clamp(a, 0, ATTRIBUTE_COUNT - 1))];
    for (int i = 0; i < n && !(v < keys[static_cast<std::size_t>(i)].Value); ++i) colour = keys[static_cast<std::size_t>(i)].Colour;
    if (!parms_->Attribute_Plot_Exceptions) return true;
    // Without a key in use there is no range to keep the points in: all are drawn.
    if (n == 0) return true;
    return v >= keys[0].Value && v <= keys[static_cast<std::size_t>(n - 1)].Value;
}

// NO_VALUE is passed on unreduced, so that callers can still recognise it. With tidal reduction
// on, a depth of 50 and a surface elevation of 1.5 give 48.5.
double MapDrawer::AttributeValue(TLineData& line, std::size_t i, int a) const {
    double v = line.GetAttribute(i, a);
    if (a == WATER_DEPTH && buttons.tidalReduction && v != NO_VALUE) {
        const auto& attrs = line.points[i].attributes;
        // A surface elevation without a value reduces nothing.
        if (attrs.size() > SURFACE_ELEVATION && attrs[SURFACE_ELEVATION] != NO_VALUE) v -= attrs[SURFACE_ELEVATION];
    }
    return v;
}

// The attribute a layer is coloured by, or -1 for plain drawing. A result of 0 or more is a valid
// place in the attribute table, and callers index with it unchecked. Receivers have no switch of
// their own here: they follow the map type alone.
int MapDrawer::LayerAttribute(int category) const {
    if (parms_->Map_Type != 1) return -1;
    const int a = parms_->Map_Attr;
    if (a < 0 || a >= ATTRIBUTE_COUNT) return -1;
    switch (category) {
        case CAT_SOURCE: return parms_->Map_Show_Attribute[0] ? a : -1;
        case CAT_AUXILIARY: return parms_->Map_Show_Attribute[2] ? a : -1;
        case CAT_INTERSECTION: return parms_->Map_Show_Attribute[3] ? a : -1;
        default: return a;
    }
}

void MapDrawer::Draw(Gui::Canvas& canvas, const MapView& view, SurveyFiles& files, BackgroundGraphics& graphics,
                     std::int32_t markerBase, PointIndex* index) {
    // The graphics keep their own switches, so the buttons are copied before they draw.
    graphics.showDXF = buttons.dxf;
    graphics.showSHP = buttons.shp;
    graphics.Draw(canvas, view.MinX, view.MinY, view.ScaleX, view.ScaleY, view.OriginX, view.OriginY, view.DrawHeight);
    DrawPointLayer(canvas, view, files, CAT_AUXILIARY, markerBase, index);
    DrawReceivers(canvas, view, files, markerBase, index);
    DrawPointLayer(canvas, view, files, CAT_SOURCE, markerBase, index);
    DrawPointLayer(canvas, view, files, CAT_INTERSECTION, markerBase, index);
}

// Draws sources, auxiliary points or intersections. A current button alone is enough to walk the
// sources, as the arrows hang on their points. The early returns come before the index cursor is
// taken, so Take and Put stay paired.
void MapDrawer::DrawPointLayer(Gui::Canvas& canvas, const MapView& view, SurveyFiles& files, int category,
                               std::int32_t markerBase, PointIndex* index) {
    const proj_parms_struct& pp = *parms_;
    const bool currents = category == CAT_SOURCE && (buttons.absCurrent || buttons.crossCurrent);
    if (category == CAT_SOURCE && !buttons.plotS && !currents) return;
    if (category == CAT_AUXILIARY && !buttons.plotA) return;
    if (category == CAT_INTERSECTION && !buttons.plotI) return;
    const int a = LayerAttribute(category);
    // Whole-number sizes: a base of 4 gives 4 for plain markers and 6 on an attribute map, and S,
    // for replayed shots, is 6 or 9. A base of 0 or less counts as 1.
    int s = std::max(1, markerBase);
    if (a >= 0) s = s * 3 / 2;
    const int S = s * 3 / 2;
    const bool labels = category == CAT_SOURCE ? buttons.labelsS : buttons.labelsA;
    canvas.SetBrushStyle(Gui::BrushStyle::Clear);
    SetLabelFont(canvas, pp.Point_Num_Font_Size == 0 ? -9 : pp.Point_Num_Font_Size);
    // An ArrowScale of 3 gives 8 per unit of speed, and a scale of 0 still gives 2, so arrows do
    // not vanish.
    const double arrowFactor = 2.0 * pp.Current.ArrowScale + 2.0;
    // An interval below 1 would divide by zero: every point carries its arrow then.
    const std::int32_t arrowInterval = std::max(1, pp.Current.ArrowInterval);
    auto& list = files.Points(category);
    if (category == CAT_SOURCE) {
        // Each layer counts its own marks: the receivers are drawn before the sources.
        relation.relatedShotCount = 0;
        // Counts the passed sources across all files in drawing order; the replay's grey colour
        // compares against it.
        drawnPoints = 0;
    }
    // Labels, arrows and joining lines draw between the markers.
    MarkerStamp stamp(canvas, !labels && !currents && !buttons.connectPoints);
    // Intersections have no plot filter: the null pointer lets them all pass.
    const PlotFilter* filter = category == CAT_SOURCE      ? &filters[0]
                               : category == CAT_AUXILIARY ? &filters[2]
                                                           : nullptr;
    CodeTests tests(pp, filter);
    // The cursor is worked on locally during the walk and handed back by Put after the last file;
    // without an index it stays unused.
    PointIndex::Cursor placed = index ? index->Take() : PointIndex::Cursor{};
    const TLineData* pickedLine = LineAt(files.receivers, relation.selectedReceiver);
    const point_struct* picked = PointAt(files.receivers, relation.selectedReceiver);
    // The marking below uses pickedLine too, though only picked is tested: both come from the same
    // reference, and a point found there lies on a line found there.
    const bool marking = category == CAT_SOURCE && buttons.relational && relation.receiverPicked && picked;
    std::vector<char> reached;
    for (std::size_t j = 0; j < list.size(); ++j) {
        TFileData* file = list[j];
        if (!file) continue;
        if (!file->isShown) {
            // The points of a hidden file are not walked, so their old marks are taken off here.
            if (category == CAT_SOURCE) Scan::ClearRelationMarks({file});
            continue;
        }
        // One zeroed entry per line when marking, none otherwise; reached[k] may therefore be read
        // only after marking has been tested. The vector's memory is reused from file to file.
        reached.assign(marking ? file->lines.size() : 0, 0);
        // The marks must stand before the points are walked, because the colour choice below reads
        // them.
        if (marking)
            relation.relatedShotCount += Scan::MarkRelatedSources(*pickedLine, *picked, files.relations, *file, &reached);
        for (std::size_t k = 0; k < file->lines.size(); ++k) {
            TLineData& line = file->lines[k];
            // The index numbers points consecutively: with a line starting at 500, its point l = 3
            // is number 503.
            const std::uint32_t first = index ? index->LineStart(category, j, k) : 0;
            // The marks of earlier drawings go as the line is drawn, but for the lines the marking
            // above reached and cleared itself.
            const bool clearMarks = category == CAT_SOURCE && !(marking && reached[k]);
            // Loaded once per line, before its first value is read. The flag is set even without a
            // loader, so later drawings do not ask again until something clears it.
            if (a >= 11 && !line.qcValuesLoaded) {
                if (loader) loader->LoadCompareValues(line, a);
                line.qcValuesLoaded = true;
            }
            if (currents && !line.currentsLoaded) {
                if (loader) loader->LoadCurrents(line);
                line.currentsLoaded = true;
            }
            bool lineStarted = false;
            for (std::size_t l = 0; l < line.points.size(); ++l) {
                point_struct& p = line.points[l];
                Prefetch(line, l);
                // Done ahead of the tests that skip a point, so that one left undrawn loses its
                // old mark too.
                if (clearMarks) ClearMark(p);
                double v = 0.0;
                if (a >= 0) {
                    v = AttributeValue(line, l, a);
                    // A point without a value gets no marker and no place in the index, and a
                    // joining line passes over it.
                    if (v == NO_VALUE) {
                        SetDrawn(p, false);
                        continue;
                    }
                }
                bool passes, killed;
                tests.Of(p, passes, killed);
                // The flag follows the filter, not the colour key: a point whose value falls
                // outside the keys shows no marker but is still flagged and placed in the index.
                SetDrawn(p, passes);
                if (!passes) continue;
                std::uint32_t colour = static_cast<std::uint32_t>(file->drawColour);
                bool visible = true;
                if (a >= 0) {
                    // Values below the first key are drawn black.
                    visible = KeyColour(a, v, 0x000000, colour);
                } else if (category == CAT_SOURCE) {
                    // Index 1 takes slot 0 and index 100 slot 99; any other index keeps the file's
                    // colour.
                    const bool indexColour = pp.Use_Index_Colours && p.pointIndex >= 1 && p.pointIndex <= 100;
                    // The first match wins: selection, relation, kill, replay, then index colour.
                    // With replayedShots at 3, the sources counted 0, 1 and 2 turn grey unless an
                    // earlier rule colours them.
                    if (p.selected) colour = pp.Selected_Pnt_Colour;
                    else if (p.relationMark && buttons.relational) colour = pp.Active_Source_Colour;
                    else if (killed) colour = pp.Kl_Colour;
                    else if (relation.replayedShots >= 0 && drawnPoints < relation.replayedShots) colour = 0x808080;
                    else if (indexColour) colour = pp.Index_Colour[static_cast<std::size_t>(p.pointIndex - 1)];
                } else if (category == CAT_AUXILIARY) {
                    // Auxiliary points show selection and index colours but no kill colour;
                    // intersections keep their file's colour.
                    const bool indexColour = pp.Use_Index_Colours && p.pointIndex >= 1 && p.pointIndex <= 100;
                    if (p.selected) colour = pp.Selected_Pnt_Colour;
                    else if (indexColour) colour = pp.Index_Colour[static_cast<std::size_t>(p.pointIndex - 1)];
                }
                // Setting a pen is costly for a million points: only when the colour changes.
                if (canvas.PenColour() != colour) canvas.SetPenColour(colour);
                int px, py;
                PenToPoint(canvas, view, p, buttons.connectPoints, lineStarted, px, py);
                if (index) placed.Add(first + static_cast<std::uint32_t>(l), px, py);
                const bool active = category == CAT_SOURCE && p.replayMark;
                if (visible) {
                    if (a >= 0)
                        stamp.Draw(Marker::FilledSquare, active ? S : s, px, py);
                    else if (category == CAT_SOURCE)
                        stamp.Draw(Marker::Plus, active ? S : s, px, py);
                    else if (category == CAT_AUXILIARY)
                        stamp.Draw(Marker::Square, s, px, py);
                    else
                        stamp.Draw(Marker::Disc, s, px, py);
                }
                // The interval counts places in the line, not drawn points: with 5, the points at
                // 0, 5 and 10 carry arrows, and one of them that is filtered out leaves its arrow
                // out. IsSet has to be tested before the current is read.
                if (currents && p.current().IsSet() && l % static_cast<std::size_t>(arrowInterval) == 0 &&
                    p.current()->has_data) {
                    const auto& c = p.current().Get();
                    // The clamps come before the casts, since converting a double beyond the range
                    // of int is undefined.
                    if (buttons.absCurrent) {
                        canvas.SetPenColour(pp.Abs_Current_Colour);
                        canvas.MoveTo(px, py);
                        Gui::DrawArrow(canvas, c.a_dir, static_cast<int>(std::clamp(arrowFactor * c.a_spd, -1e5, 1e5)));
                        canvas.MoveTo(px, py);
                    }
                    // The sign of the cross speed is dropped, so x_dir alone gives this arrow's
                    // direction.
                    if (buttons.crossCurrent) {
                        canvas.SetPenColour(pp.Cross_Current_Colour);
                        canvas.MoveTo(px, py);
                        Gui::DrawArrow(canvas, c.x_dir,
                                       static_cast<int>(std::clamp(std::fabs(c.x_spd) * arrowFactor, 0.0, 1e5)));
                        canvas.MoveTo(px, py);
                    }
                    // The label takes its colour from the pen, and so does the next joining line
                    // until a point changes it.
                    canvas.SetPenColour(colour);
                }
                // Raised after the colour is chosen, so the first source is compared as 0; sources
                // hidden by the colour key count too.
                if (category == CAT_SOURCE) ++drawnPoints;
                if (labels && visible) {
                    char text[64];
                    // Number 1001.25 reads "1001" in a file of revision 1 and "1001.25" in others.
                    std::snprintf(text, sizeof text, file->revision == 1 ? "%.0f" : "%.2f", p.pointNumber);
                    LabelAtPen(canvas, text);
                }
            }
        }
    }
    if (index) index->Put(placed);
    // The picked shot's marker, in the active source colour.
    if (category == CAT_SOURCE) {
        // Drawn after the whole layer, so that other sources do not cover it, and without asking
        // the filter. Its size is at least 4: s = 1 gives 4, s = 3 gives 6.
        if (const point_struct* p = PointAt(list, relation.selectedShot)) {
            canvas.SetPenColour(pp.Active_Source_Colour);
            canvas.MoveTo(view.PixelX(p->easting), view.PixelY(p->northing));
            Gui::DrawPlusMarker(canvas, std::max(4, 2 * s));
        }
    }
}

// Walks the receivers as DrawPointLayer walks its layers, but without currents, replay or values
// loaded on demand. Related receivers stand out by their marker's colour on the plain map only;
// the attribute map keeps the key's colours.
void MapDrawer::DrawReceivers(Gui::Canvas& canvas, const MapView& view, SurveyFiles& files,
                              std::int32_t markerBase, PointIndex* index) {
    if (!buttons.plotR) return;
    const proj_parms_struct& pp = *parms_;
    const int a = LayerAttribute(CAT_RECEIVER);
    int s = std::max(1, markerBase);
    if (a >= 0) s = s * 3 / 2;
    canvas.SetBrushStyle(Gui::BrushStyle::Clear);
    SetLabelFont(canvas, -9);
    relation.relatedReceiverCount = 0;
    const TLineData* shotLine = LineAt(files.sources, relation.selectedShot);
    const point_struct* shot = PointAt(files.sources, relation.selectedShot);
    // The picked shot is read from the survey itself, so it does not matter that the sources are
    // drawn after this layer.
    const bool marking = !files.relations.empty() && buttons.relational && relation.shotPicked && shot;
    MarkerStamp stamp(canvas, !buttons.labelsR && !buttons.connectPoints);
    CodeTests tests(pp, &filters[1]);
    PointIndex::Cursor placed = index ? index->Take() : PointIndex::Cursor{};
    std::vector<char> reached;
    for (std::size_t j = 0; j < files.receivers.size(); ++j) {
        TFileData* file = files.receivers[j];
        if (!file) continue;
        if (!file->isShown) {
            Scan::ClearRelationMarks({file});
            continue;
        }
        reached.assign(marking ? file->lines.size() : 0, 0);
        if (marking)
            relation.relatedReceiverCount += Scan::MarkRelatedReceivers(*shotLine, *shot, files.relations, *file, &reached);
        for (std::size_t k = 0; k < file->lines.size(); ++k) {
            TLineData& line = file->lines[k];
            const std::uint32_t first = index ? index->LineStart(CAT_RECEIVER, j, k) : 0;
            // As for the sources: marks of earlier drawings go as the line is drawn.
            const bool clearMarks = !(marking && reached[k]);
            bool lineStarted = false;
            for (std::size_t l = 0; l < line.points.size(); ++l) {
                point_struct& p = line.points[l];
                Prefetch(line, l);
                if (clearMarks) ClearMark(p);
                bool passes, killed;
                tests.Of(p, passes, killed);
                SetDrawn(p, passes);
                if (!passes) continue;
                std::uint32_t colour = static_cast<std::uint32_t>(file->drawColour);
                bool visible = true;
                if (a >= 0) {
                    // Values below the first key take the background colour here, not black. There
                    // is no test for NO_VALUE: such a receiver keeps its drawn flag and its place
                    // in the index, and the key decides how it shows.
                    visible = KeyColour(a, AttributeValue(line, l, a), pp.Background_Colour, colour);
                } else {
                    if (p.selected) colour = pp.Selected_Pnt_Colour;
                    else if (killed) colour = pp.Kl_Colour;
                    else if (pp.Use_Index_Colours && p.pointIndex >= 1 && p.pointIndex <= 100)
                        colour = pp.Index_Colour[static_cast<std::size_t>(p.pointIndex - 1)];
                }
                // Setting a pen is costly for a million points: only when the colour changes.
                if (canvas.PenColour() != colour) canvas.SetPenColour(colour);
                int px, py;
                PenToPoint(canvas, view, p, buttons.connectPoints, lineStarted, px, py);
                if (index) placed.Add(first + static_cast<std::uint32_t>(l), px, py);
                if (visible) {
                    if (a >= 0) {
                        stamp.Draw(Marker::FilledSquare, s, px, py);
                    } else {
                        // The relational button need not be tested again: without marking, the
                        // mark was cleared a few steps above, so one still set comes from this
                        // drawing.
                        if (p.relationMark) {
                            canvas.SetPenColour(pp.Active_Receiver_Colour);
                            stamp.Draw(Marker::Circle, s, px, py);
                            // Puts the point's own colour back for its label and for the pen
                            // comparison at the next point.
                            canvas.SetPenColour(colour);
                        } else {
                            stamp.Draw(Marker::Circle, s, px, py);
                        }
                    }
                }
                if (buttons.labelsR && visible) {
                    char text[64];
                    // Number 1024 with index 1 reads "1024.00-1".
                    std::snprintf(text, sizeof text, "%.2f-%d", p.pointNumber, p.pointIndex);
                    LabelAtPen(canvas, text);
                }
            }
        }
    }
    if (index) index->Put(placed);
    // The picked receiver comes last, over its layer and whatever the filter says; sources drawn
    // afterwards may still cover it.
    if (const point_struct* p = PointAt(files.receivers, relation.selectedReceiver)) {
        canvas.SetPenColour(pp.Active_Receiver_Colour);
        canvas.MoveTo(view.PixelX(p->easting), view.PixelY(p->northing));
        Gui::DrawCircleMarker(canvas, std::max(4, 2 * s));
    }
}

}  // namespace Map
