#pragma once
// The multiplot window's own settings file: placement, plots on screen, polynomial order, plot list,
// palette and auxiliary panel, in section "MULTIPLOT" of an INI file beside the program.
#include <string>

#include "plot/MultiplotRecords.h"

namespace MultiplotParms {

// The desktop less the task bar: left, top, right and bottom edges.
struct WorkArea {
    int Left = 0;
    int Top = 0;
    int Right = 1920;
    int Bottom = 1080;
};

// The primary screen's available area when a GUI application runs, else the screen size the
// window kit reports.
WorkArea CurrentWorkArea();

// "multiplt.prm" in the user's data folder.
std::string DefaultSettingsPath();
// The names every plot owner uses: the window settings in the user's data folder, the plot
// settings in the user's config folder.
std::string StandardSettingsPath();
std::string StandardAttributePath();

void LoadWindowSettings(multiplot_parms_struct& parms);
void LoadWindowSettings(multiplot_parms_struct& parms, const WorkArea& area);
// False when the file could not be written, with errorText naming it and the system's reason.
bool SaveWindowSettings(const multiplot_parms_struct& parms, std::string* errorText = nullptr);

}  // namespace MultiplotParms
