#pragma once
// The survey map drawing: background graphics, auxiliary points, receivers, sources with their
// current vectors and intersections, in that order, each point coloured by the relational rules
// (selection, relation, kill state, index, file) or by the colour key of an attribute, with the
// relation marks of a picked shot or receiver. Every point drawn is marked `drawn`; the screen
// drawing also places it in the points' screen index, through which the mouse tools find it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/SPSUtils.h"
#include "map/SurveyFiles.h"

struct proj_parms_struct;

namespace Domain::SPS {
class TLineData;
struct point_struct;
}
namespace Gui {
class Canvas;
}

namespace Map {

class MapView;
class BackgroundGraphics;
class PointIndex;

// The map window's toggles the drawing reads.
struct MapButtons {
    bool plotS = true, plotR = true, plotA = true, plotI = false;
    bool labelsS = false, labelsR = false, labelsA = false;
    bool dxf = true, shp = true;
    bool connectPoints = false, tidalReduction = false, relational = false;
    bool absCurrent = false, crossCurrent = false;
};

// Which points of a category are plotted: by point index 1 to 100 and by code.
struct PlotFilter {
    std::array<bool, 101> index;  // [1..100]; indexes outside that range always pass
    std::vector<std::pair<std::string, bool>> codes;
    PlotFilter() { index.fill(true); }
    // Whether a point of this code and index is plotted; inline, for the drawing's every point.
    bool Passes(std::string_view code, std::int32_t pointIndex) const {
        if (pointIndex >= 1 && pointIndex <= 100 && !index[static_cast<std::size_t>(pointIndex)]) return false;
        for (const auto& [c, plot] : codes)
            if (Domain::SPS::SameCode(code, c)) return plot;
        return true;
    }
};

// What the pick, the replay and the drawing share.
struct RelationState {
    PointRef selectedShot;      // in the source files
    PointRef selectedReceiver;  // in the receiver files
    bool shotPicked = false;
    bool receiverPicked = false;
    std::int32_t relatedReceiverCount = 0;
    std::int32_t relatedShotCount = 0;
    std::int32_t replayedShots = -1;  // while a replay runs, the shots played so far
};

// Reads a line's stored QC compare values or current data into its points, once.
class ILineDataLoader {
public:
    virtual ~ILineDataLoader() = default;
    virtual void LoadCompareValues(Domain::SPS::TLineData& line, int attribute) = 0;
    virtual void LoadCurrents(Domain::SPS::TLineData& line) = 0;
};

// The fourteen attributes of the attribute map, by index.
const char* AttributeName(int index);
inline constexpr int ATTRIBUTE_COUNT = 14;
inline constexpr int MAX_KEY_ENTRIES = 20;

class MapDrawer {
public:
    explicit MapDrawer(const proj_parms_struct& parms) : parms_(&parms) {}

    // The whole pipeline on a prepared canvas; a page gets markers of its size (markerBase = the
    // longer page side / 400). The screen drawing places every point it draws in `index`, which
    // Begin has numbered for these files.
    void Draw(Gui::Canvas& canvas, const MapView& view, SurveyFiles& files, BackgroundGraphics& graphics,
              std::int32_t markerBase = 2, PointIndex* index = nullptr);
    void DrawPointLayer(Gui::Canvas& canvas, const MapView& view, SurveyFiles& files, int category,
                        std::int32_t markerBase, PointIndex* index = nullptr);
    void DrawReceivers(Gui::Canvas& canvas, const MapView& view, SurveyFiles& files, std::int32_t markerBase,
                       PointIndex* index = nullptr);

    // The colour of an attribute value by the key of attribute a; false when the value lies
    // outside the key and points outside it are not plotted.
    bool KeyColour(int a, double v, std::uint32_t startColour, std::uint32_t& colour) const;
    // The attribute value the map shows for a point: with the tidal reduction of water depth.
    double AttributeValue(Domain::SPS::TLineData& line, std::size_t i, int a) const;
    // The number of key entries of attribute a that may be read (never more than the table holds).
    int KeyCount(int a) const;

    MapButtons buttons;
    RelationState relation;
    std::array<PlotFilter, 3> filters;  // source, receiver, auxiliary
    ILineDataLoader* loader = nullptr;
    std::int32_t drawnPoints = 0;

private:
    int LayerAttribute(int category) const;
    const proj_parms_struct* parms_;
};

}  // namespace Map
