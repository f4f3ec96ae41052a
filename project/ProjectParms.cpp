#include "project/ProjectParms.h"

// The Map window opens with its first three tool buttons pressed.
map_win_parms_struct::map_win_parms_struct() { ButtonDown[0] = ButtonDown[1] = ButtonDown[2] = true; }
