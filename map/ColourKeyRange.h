#pragma once
// The colour key's auto range: the smallest and largest value of an attribute over the loaded
// points, rounded out to whole numbers when the span is wide, spread evenly over a run of keys.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "project/ProjectParms.h"

namespace Map {

struct SurveyFiles;
class ILineDataLoader;

struct KeyRange {
    bool found = false;
    double min = 1e300;
    double max = -1e300;
};

// Over the categories ticked (source, receiver, auxiliary, intersection); killed points and
// values without a value are left out. Comparison attributes (11 to 13) are loaded first.
KeyRange FindAttributeRange(SurveyFiles& files, const std::array<bool, 4>& categories, int attribute,
                            const std::vector<std::string>& killedCodes, const std::vector<std::int32_t>& killedIndexes,
                            ILineDataLoader* loader);
// A span above 5 is rounded out to whole numbers.
KeyRange RoundRange(KeyRange r);

// Keys first to last (1-based, as the range dialog numbers them) take min to max evenly, their
// colours blended from the first key's to the last's. False, nothing changed, for key numbers
// outside 1 to count or not ascending.
bool InterpolateKeyValues(std::array<colour_key_value_struct, NUM_COLOUR_KEY_ENTRIES>& keys, int count, int first,
                          int last, double min, double max);

}  // namespace Map
