#pragma once
// A window's stored placement: captured into win_parms_struct and put back inside the screen.
#include <optional>

#include "app/Definitions.h"

class QWidget;

namespace Gui {

struct ScreenGeometry {
    int WorkLeft = 0;
    int WorkTop = 0;
    int WorkWidth = 0;
    int WorkHeight = 0;
    // All monitors side by side.
    int DesktopWidth = 0;
};

struct WindowRect {
    int Top = 0;
    int Left = 0;
    int Height = 0;
    int Width = 0;
};

// The primary screen's work area and the width of the whole desktop.
ScreenGeometry GetScreenGeometry();
// Where a stored placement puts a window on that screen; none when its size is below 10 pixels.
std::optional<WindowRect> GetRestoredPlacement(const win_parms_struct& parms, const ScreenGeometry& screen);

// A null form gives the record's defaults.
win_parms_struct CaptureWindowPlacement(const QWidget* form);
// State and visibility are the caller's to apply. A placement that would put the window on no
// monitor is undone.
void RestoreWindowPlacement(QWidget* form, const win_parms_struct& parms);
void RestoreWindowPlacement(QWidget* form, const win_parms_struct& parms, const ScreenGeometry& screen);
bool IsOnAnyMonitor(const QWidget* form);

// Hands the primary screen's size to the logic tier (win_parms_struct::IsOnScreen); called once
// the application object exists.
void InstallScreenSizeProvider();

}  // namespace Gui
