#pragma once
// Placing forms relative to the screen or to another form, and scaling for the monitor's density.
class QWidget;

namespace Gui {

// The form the program regards as its main window; the main window registers itself.
void SetMainForm(QWidget* form);
QWidget* GetMainForm();

void PlaceFormInWorkArea(QWidget* form, int dx, int dy);
// Offsets (0, 0) mean the usual cascade: 20 right of and 60 below the reference form.
void PlaceFormNear(QWidget* form, const QWidget* reference, int dx, int dy);
void PlaceFormNearMainForm(QWidget* form, int dx, int dy);

// Of the monitor that shows the control's window; the primary screen's for a control not shown.
int GetPixelsPerInch(const QWidget* control);
// value × pixelsPerInch / 96, rounded to the nearest integer.
int ScaleForPixelsPerInch(int value, int pixelsPerInch);
void ScaleForDpi(QWidget* control);
void ScaleFontForDpi(QWidget* control);

}  // namespace Gui
