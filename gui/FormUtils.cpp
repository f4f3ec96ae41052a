/*
 * Positions windows on a screen or next to another window, captures their placement for storing,
 * and scales geometry and fonts from a base of 96 pixels per inch. PlaceWindow and WindowPlacement
 * are counterparts, one applying a stored placement and the other reading it back. The registered
 * main form is shared state that PlaceFormNearMainForm relies on.
 */
#include "gui/FormUtils.h"

#include "project/SetupRules.h"

#include <QFont>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace Gui {

namespace {

// QPointer turns null when the form is destroyed, so GetMainForm then returns null instead of a
// dangling pointer.
QPointer<QWidget>& MainForm() {
    static QPointer<QWidget> form;
    return form;
}

}  // namespace

void SetMainForm(QWidget* form) { MainForm() = form; }

QWidget* GetMainForm() { return MainForm().data(); }

void PlaceFormInWorkArea(QWidget* form, int dx, int dy) {
    if (!form) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect();
    form->move(work.left() + dx, work.top() + dy);
}

void PlaceFormNear(QWidget* form, const QWidget* reference, int dx, int dy) {
    if (!form || !reference) return;
    // The cascade replaces the offsets only when both are 0; (0, 5) is used as given.
    if (dx == 0 && dy == 0) {
        dx = 20;
        dy = 60;
    }
    form->move(reference->x() + dx, reference->y() + dy);
}

void PlaceFormNearMainForm(QWidget* form, int dx, int dy) { PlaceFormNear(form, GetMainForm(), dx, dy); }

void PlaceWindow(QWidget* form, const win_parms_struct& stored) {
    if (!form) return;
    const QScreen* screen = QGuiApplication::screenAt(QPoint(stored.Left, stored.Top));
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Both are 0 until the window system has given the window a frame. resize() counts without the
    // frame, so its size is taken off the area: 1920 wide with 16 of frame leaves 1904.
    const int frameWidth = std::max(0, form->frameGeometry().width() - form->width());
    const int frameHeight = std::max(0, form->frameGeometry().height() - form->height());
    const QSize least = form->minimumSizeHint().expandedTo(form->minimumSize());
    const win_parms_struct placed = App::FitPlacement(stored, area.left(), area.top(), area.width() - frameWidth,
                                                      area.height() - frameHeight, least.width(), least.height());
    form->move(placed.Left, placed.Top);
    form->resize(placed.Width, placed.Height);
}

win_parms_struct WindowPlacement(const QWidget* form, const win_parms_struct& stored) {
    // Starts as a copy so that fields not set here survive. Position includes the frame and size
    // does not, just as move() and resize() in PlaceWindow expect.
    win_parms_struct now = stored;
    now.Top = form->y();
    now.Left = form->x();
    now.Height = form->height();
    now.Width = form->width();
    return now;
}

int GetPixelsPerInch(const QWidget* control) {
    const QScreen* screen = control ? control->window()->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
}

int ScaleForPixelsPerInch(int value, int pixelsPerInch) {
    // Halves round away from zero: 15 at 144 gives 22.5 and so 23.
    return static_cast<int>(std::lround(static_cast<double>(value) * pixelsPerInch / 96.0));
}

// Child geometry is relative to the parent, so each level is scaled by itself; child windows are
// left out. A second call would scale again.
void ScaleForDpi(QWidget* control) {
    if (!control) return;
    const int ppi = GetPixelsPerInch(control);
    if (ppi == 96) return;
    const QRect g = control->geometry();
    control->setGeometry(ScaleForPixelsPerInch(g.x(), ppi), ScaleForPixelsPerInch(g.y(), ppi),
                         ScaleForPixelsPerInch(g.width(), ppi), ScaleForPixelsPerInch(g.height(), ppi));
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) ScaleForDpi(child);
}

void ScaleFontForDpi(QWidget* control) {
    if (!control) return;
    QFont font = control->font();
    // The point size is -1 for a font set in pixels, which is left as it is.
    if (font.pointSize() <= 0) return;
    font.setPointSize(ScaleForPixelsPerInch(font.pointSize(), GetPixelsPerInch(control)));
    control->setFont(font);
}

}  // namespace Gui
