#include "project/ProjectParms.h"

// The Map window opens with its first three tool buttons pressed.
// The map's own first states: sources, receivers and auxiliary points, DXF and shapefile graphics
// and hints shown.
map_win_parms_struct::map_win_parms_struct() {
    for (const std::size_t down : {0u, 1u, 2u, 6u, 7u, 8u}) ButtonDown[down] = true;
}
