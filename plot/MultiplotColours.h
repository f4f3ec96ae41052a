#pragma once
// The default series colours (two sets of eight) and the six element colours of the multiplot
// viewer; the tables come from plot/data/multiplot-colours.txt.
#include <string>

#include "gui/canvas/Canvas.h"

namespace MultiplotColours {

inline constexpr int SERIES_SET_SIZE = 8;
inline constexpr int ELEMENT_COUNT = 6;
enum Element { BACKGROUND = 0, GRID, CURSOR, NOMINAL, INTERPOLATION, EDIT };

Gui::Colour DefaultSeriesColour(int index, bool alternative);
Gui::Colour DefaultElementColour(int element);
// "Background", "Grid", ... as the colour menu names them.
std::string ElementName(int element);

inline constexpr Gui::Colour RED = 0x0000FF;
inline constexpr Gui::Colour GREEN = 0x008000;
inline constexpr Gui::Colour LIME = 0x00FF00;
inline constexpr Gui::Colour BLUE = 0xFF0000;
inline constexpr Gui::Colour GREY = 0x808080;
inline constexpr Gui::Colour BUTTON_FACE = 0xF0F0F0;

}  // namespace MultiplotColours
