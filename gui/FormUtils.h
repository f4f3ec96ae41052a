#pragma once
// Placing forms relative to the screen or to another form, and scaling for the monitor's density.
class QWidget;
struct win_parms_struct;

namespace Gui {

// The form the program regards as its main window; the main window registers itself.
void SetMainForm(QWidget* form);
QWidget* GetMainForm();

void PlaceFormInWorkArea(QWidget* form, int dx, int dy);
// Offsets (0, 0) mean the usual cascade: 20 right of and 60 below the reference form.
void PlaceFormNear(QWidget* form, const QWidget* reference, int dx, int dy);
void PlaceFormNearMainForm(QWidget* form, int dx, int dy);
// A stored placement applied wholly inside the available area of the screen under its top-left
// corner (the primary screen's when none is), frame included once the window has one.
void PlaceWindow(QWidget* form, const win_parms_struct& stored);
// Where the window is now, for storing; state and visibility are kept from the stored one.
win_parms_struct WindowPlacement(const QWidget* form, const win_parms_struct& stored);

// Of the monitor that shows the control's window; the primary screen's for a control not shown.
int GetPixelsPerInch(const QWidget* control);
// value × pixelsPerInch / 96, rounded to the nearest integer.
int ScaleForPixelsPerInch(int value, int pixelsPerInch);
void ScaleForDpi(QWidget* control);
void ScaleFontForDpi(QWidget* control);

}  // namespace Gui
