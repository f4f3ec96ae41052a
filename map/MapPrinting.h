#pragma once
// Prints the current map view on one page: a header band with the program's name and the title,
// a key panel with the point symbols (and the colour key of an attribute map), a footer with the
// maker's name, and the map in a frame drawn by the screen's own layers. The page has a view of
// its own: the screen's view is never touched, also when printing fails.
#include <string>

class QPagedPaintDevice;

namespace Map {

class MapController;

// False when the device could not be painted on.
bool PrintMap(QPagedPaintDevice& device, MapController& map, const std::string& title);

}  // namespace Map
