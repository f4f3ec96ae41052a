/*
 * Scans survey points for the least and greatest value of an attribute, widens a large span to
 * whole numbers, and spreads a span over a run of colour keys. A range starts inverted, with min
 * far above max, so found has to be tested before its ends are used.
 */
#include "map/ColourKeyRange.h"

#include <algorithm>
#include <cmath>

#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "domain/SPSUtils.h"
#include "gui/canvas/GraphicsUtils.h"
#include "map/MapDrawing.h"
#include "map/SurveyFiles.h"

namespace Map {

KeyRange FindAttributeRange(SurveyFiles& files, const std::array<bool, 4>& categories, int attribute,
                            const std::vector<std::string>& killedCodes, const std::vector<std::int32_t>& killedIndexes,
                            ILineDataLoader* loader) {
    KeyRange r;
    if (attribute < 0 || attribute >= ATTRIBUTE_COUNT) return r;
    for (int c = 0; c < CATEGORY_COUNT; ++c) {
        if (!categories[static_cast<std::size_t>(c)]) continue;
        for (Domain::SPS::TFileData* f : files.Points(c)) {
            for (auto& line : f->lines) {
                if (attribute >= 11 && !line.qcValuesLoaded) {
                    if (loader) loader->LoadCompareValues(line, attribute);
                    line.qcValuesLoaded = true;
                }
                for (std::size_t i = 0; i < line.points.size(); ++i) {
                    if (Domain::SPS::IsKilledPoint(killedCodes, killedIndexes, line.points[i])) continue;
                    const double v = line.GetAttribute(i, attribute);
                    // NaN compares unequal to everything, so it needs its own test. Without it a
                    // NaN would leave both ends alone and still set found.
                    if (v == NO_VALUE || std::isnan(v)) continue;
                    r.min = std::min(r.min, v);
                    r.max = std::max(r.max, v);
                    r.found = true;
                }
            }
        }
    }
    return r;
}

KeyRange RoundRange(KeyRange r) {
    // The ends 1.2 and 8.7 become 1 and 9, while 1.2 and 4.7 stay as they are; a span of exactly 5
    // is not rounded either.
    if (r.found && r.max - r.min > 5) {
        r.min = std::floor(r.min);
        r.max = std::ceil(r.max);
    }
    return r;
}

bool InterpolateKeyValues(std::array<colour_key_value_struct, NUM_COLOUR_KEY_ENTRIES>& keys, int count, int first,
                          int last, double min, double max) {
    count = std::clamp(count, 0, NUM_COLOUR_KEY_ENTRIES);
    // With first below last, l - f is at least 1, so the division for t below cannot be by zero.
    if (first < 1 || last > count || first >= last) return false;
    const auto f = static_cast<std::size_t>(first - 1), l = static_cast<std::size_t>(last - 1);
    const std::uint32_t c0 = keys[f].Colour, c1 = keys[l].Colour;
    for (std::size_t i = f; i <= l; ++i) {
        const double t = static_cast<double>(i - f) / static_cast<double>(l - f);
        // Keys 1 to 5 over 0 to 100 take 0, 25, 50, 75 and 100.
        keys[i].Value = min + t * (max - min);
        if (i != f && i != l) keys[i].Colour = Gui::BlendColour(c0, c1, static_cast<float>(t));
    }
    // Set once more because min + (max - min) can miss max by a rounding error.
    keys[l].Value = max;
    return true;
}

}  // namespace Map
