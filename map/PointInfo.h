#pragma once
// What lies under the cursor on the map: up to ten plotted points within 2 pixels, in category,
// file, line and point order, with the hint text that names them and their shown attributes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "map/MapController.h"

namespace Map {

struct PointInfo {
    std::vector<PointHit> hits;
    std::string hint;
    // The fixed rows of a panel, in the order the panel shows them. The auxiliary panel has no
    // active count.
    enum Row { File, Line, Count, ActiveCount, StationID, ROW_COUNT };
    // Per panel (source, receiver, auxiliary), the fixed rows of the last hit of that category.
    std::array<std::array<std::string, ROW_COUNT>, 3> panel;
    // Per panel, the values of the first four shown attributes, in the rows of their names.
    std::array<std::array<std::string, 4>, 3> values;
};

// The display names of the seventeen information attributes.
const char* InfoAttributeName(int i);
inline constexpr int INFO_ATTRIBUTE_COUNT = 17;

PointInfo FindPointInfo(const MapController& map, std::int32_t x, std::int32_t y);

// Whether the files of a point panel (source, receiver, auxiliary) still hold the line its File
// and Line rows name: a panel whose line went (Delete Lines, a reload) is cleared.
bool PanelLineExists(const SurveyFiles& files, int panel, const std::string& file, const std::string& line);

}  // namespace Map
