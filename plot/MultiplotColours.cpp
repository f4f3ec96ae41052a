/*
 * Looks colours and element names up in constant tables, and answers black or an empty name for an
 * index outside them, so callers need no range check.
 */
#include "plot/MultiplotColours.h"

#include <array>

namespace {

struct MultiplotElementColour {
    const char* Name;
    Gui::Colour Colour;
};

#include "plot/MultiplotTables.inc"

// The lookups test an index against the header's constants, not the table's own size, so a table
// of another length has to stop the build.
static_assert(DEFAULT_SERIES_COLOURS.size() == MultiplotColours::SERIES_SET_SIZE);
static_assert(ALT_SERIES_COLOURS.size() == MultiplotColours::SERIES_SET_SIZE);
static_assert(ELEMENT_COLOURS.size() == MultiplotColours::ELEMENT_COUNT);

}  // namespace

namespace MultiplotColours {

Gui::Colour DefaultSeriesColour(int index, bool alternative) {
    if (index < 0 || index >= SERIES_SET_SIZE) return Gui::COLOUR_BLACK;
    return alternative ? ALT_SERIES_COLOURS[static_cast<std::size_t>(index)]
                       : DEFAULT_SERIES_COLOURS[static_cast<std::size_t>(index)];
}

Gui::Colour DefaultElementColour(int element) {
    if (element < 0 || element >= ELEMENT_COUNT) return Gui::COLOUR_BLACK;
    return ELEMENT_COLOURS[static_cast<std::size_t>(element)].Colour;
}

std::string ElementName(int element) {
    if (element < 0 || element >= ELEMENT_COUNT) return std::string();
    return ELEMENT_COLOURS[static_cast<std::size_t>(element)].Name;
}

}  // namespace MultiplotColours
