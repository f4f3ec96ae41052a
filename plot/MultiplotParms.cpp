/*
 * Moves a multiplot window's settings between its record and one section of an INI file, and
 * supplies the default paths and screen area this needs. Loading builds defaults from the work
 * area, lets stored values replace them, then corrects the main window's placement, the hot keys
 * and a zero polynomial order. Saving writes the record to the path it carries. Only loading fills
 * in an empty path, so a record without one has to be loaded before it is saved. Nothing is kept
 * here between calls.
 */
#include "plot/MultiplotParms.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/UserFolders.h"
#include "app/IniSettings.h"

namespace MultiplotParms {

namespace {

const char* const SECTION = "MULTIPLOT";
const char* const DEFAULT_HOT_KEYS = "qazu";

// The multiplot's settings are the user's, kept with the program's other data.
std::string InUserDataFolder(const char* name) {
    return (std::filesystem::path(Utils::GetUserDataFolder()) / name).string();
}

// The plot settings are per-user INI settings, kept with the program's other INI files.
std::string InUserConfigFolder(const char* name) {
    return (std::filesystem::path(Utils::GetUserConfigFolder()) / name).string();
}

// Limits are fractions of the work area: with 0, 0, 1920, 1080, Top ends in 0..810, Left in
// 0..1440, Height in 270..1080 and Width in 480..1920. Position and size are limited separately,
// so a window may still reach past the right or bottom edge, but its top left corner stays at
// least a quarter of the area away from them.
void ClampIntoWorkArea(win_parms_struct& w, const WorkArea& a) {
    const int width = a.Right - a.Left;
    const int height = a.Bottom - a.Top;
    w.Top = std::max(w.Top, a.Top);
    w.Top = std::min(w.Top, a.Bottom - height / 4);
    w.Left = std::max(w.Left, a.Left);
    w.Left = std::min(w.Left, a.Right - width / 4);
    w.Height = std::max(w.Height, height / 4);
    w.Height = std::min(w.Height, height);
    w.Width = std::max(w.Width, width / 4);
    w.Width = std::min(w.Width, width);
}

// A short text keeps a hidden "u" after its terminator, as the stored field always has.
void ReadHotKeys(const App::IniSettings& ini, multiplot_parms_struct& parms) {
    parms.HotKeys.fill('\0');
    const std::string text = ini.ReadString(SECTION, "HOTKEYS", DEFAULT_HOT_KEYS);
    std::memcpy(parms.HotKeys.data(), text.data(), std::min<std::size_t>(text.size(), parms.HotKeys.size() - 1));
    // A three-letter text gains a visible fourth key: "qaz" becomes "qazu". With "qa" the
    // terminator at index 2 still ends the text before the "u".
    if (parms.HotKeys[3] == '\0') parms.HotKeys[3] = 'u';
    // Cuts longer texts to four keys.
    parms.HotKeys[4] = '\0';
    // Has to test the first character, since index 3 is already filled by now; the five bytes
    // include the terminator.
    if (parms.HotKeys[0] == '\0') std::memcpy(parms.HotKeys.data(), DEFAULT_HOT_KEYS, 5);
}

}  // namespace

WorkArea CurrentWorkArea() {
    WorkArea area;
    // The cast gives null without an application object or with a console-only one, where no
    // screen may be asked for.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen()) {
        const QRect r = QGuiApplication::primaryScreen()->availableGeometry();
        // Right and Bottom lie one past the last pixel, so that Right - Left is the width.
        // QRect::right() would give 1919 for a 1920 pixel screen starting at 0.
        area = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    } else {
        const App::ScreenSize size = App::GetScreenSize();
        area = {0, 0, size.Width, size.Height};
    }
    return area;
}

std::string DefaultSettingsPath() { return InUserDataFolder("multiplt.prm"); }
std::string StandardSettingsPath() { return InUserDataFolder("multiplotwinparms.ini"); }
std::string StandardAttributePath() { return InUserConfigFolder("multiplotparms.ini"); }

void LoadWindowSettings(multiplot_parms_struct& parms) { LoadWindowSettings(parms, CurrentWorkArea()); }

void LoadWindowSettings(multiplot_parms_struct& parms, const WorkArea& area) {
    // Stored in the record, so a later save goes to the same file.
    if (parms.SettingsFile.empty()) parms.SettingsFile = DefaultSettingsPath();
    win_parms_struct window;
    window.Top = 150;
    window.Left = area.Left;
    window.Height = area.Bottom - area.Top - 150;
    // One more than the area's width; the clamp below brings it back, 1921 to 1920.
    window.Width = area.Right - area.Left + 1;
    window.State = 0;
    window.Visible = true;
    const win_parms_struct list;  // all zero, visible

    App::IniSettings ini(parms.SettingsFile, 100);
    parms.Window = ini.ReadWindowPlacement(SECTION, "Window", window);
    parms.PlotListWindow = ini.ReadWindowPlacement(SECTION, "PlotListWindow", list);
    ReadHotKeys(ini, parms);
    parms.NumVizPlots = ini.ReadInteger(SECTION, "NumVizPlots", 4);
    parms.DPolyOrder = ini.ReadInteger(SECTION, "DPolyOrder", 5);
    parms.ListShowing = ini.ReadBool(SECTION, "ListShowing", true);
    parms.PaletteFile = ini.ReadString(SECTION, "PaletteFile", "");
    parms.PrinterName = ini.ReadString(SECTION, "PrinterName", "");
    parms.LastExportFolder = ini.ReadString(SECTION, "LastExportFolder", "");
    parms.AuxPanelAlign = ini.ReadInteger(SECTION, "AuxPanelAlign", 2);
    parms.AuxPanelHeight = ini.ReadInteger(SECTION, "AuxPanelHeight", 200);
    parms.AuxPanelWidth = ini.ReadInteger(SECTION, "AuxPanelWidth", 200);
    // Must follow the reading, because a stored placement may come from a larger or differently
    // arranged screen. The plot list's placement is taken as read.
    ClampIntoWorkArea(parms.Window, area);
    if (parms.DPolyOrder == 0) parms.DPolyOrder = 5;
    ini.UpdateFile();
}

bool SaveWindowSettings(const multiplot_parms_struct& parms, std::string* errorText) {
    App::IniSettings ini(parms.SettingsFile, 100);
    ini.WriteWindowPlacement(SECTION, "Window", parms.Window);
    ini.WriteWindowPlacement(SECTION, "PlotListWindow", parms.PlotListWindow);
    ini.WriteString(SECTION, "HotKeys", parms.HotKeysText());
    ini.WriteInteger(SECTION, "NumVizPlots", parms.NumVizPlots);
    ini.WriteInteger(SECTION, "DPolyOrder", parms.DPolyOrder);
    ini.WriteBool(SECTION, "ListShowing", parms.ListShowing);
    ini.WriteString(SECTION, "PaletteFile", parms.PaletteFile);
    // Only a chosen printer is written, so files of sessions that never printed stay as they were.
    if (!parms.PrinterName.empty()) ini.WriteString(SECTION, "PrinterName", parms.PrinterName);
    // An empty folder is skipped too, unlike the palette file, which is written even when empty.
    if (!parms.LastExportFolder.empty()) ini.WriteString(SECTION, "LastExportFolder", parms.LastExportFolder);
    ini.WriteInteger(SECTION, "AuxPanelAlign", parms.AuxPanelAlign);
    ini.WriteInteger(SECTION, "AuxPanelHeight", parms.AuxPanelHeight);
    ini.WriteInteger(SECTION, "AuxPanelWidth", parms.AuxPanelWidth);
    ini.UpdateFile();
    // The result is known only after UpdateFile; on success errorText keeps its old content.
    if (!ini.IsOk() && errorText) *errorText = ini.GetErrorText();
    return ini.IsOk();
}

}  // namespace MultiplotParms
