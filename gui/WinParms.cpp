/*
 * Reads a window's position, size and state into a record and later puts a window back from one.
 * Restoring takes two steps: the stored rectangle is clamped to the given screen figures, then
 * applied and tested against the monitors really present. If it touches none of them, the window
 * gets back the place and size it had before.
 */
#include "gui/WinParms.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace Gui {

namespace {

// The states as stored: normal, minimised, maximised.
std::int32_t StoredState(Qt::WindowStates state) {
    // Tested first, because a window minimised while maximised carries both flags and counts as
    // minimised.
    if (state & Qt::WindowMinimized) return 1;
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) return 2;
    return 0;
}

App::ScreenSize PrimaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return {screen->size().width(), screen->size().height()};
}

}  // namespace

ScreenGeometry GetScreenGeometry() {
    ScreenGeometry g;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Non-zero figures stand in when there is no screen; with a zero height the clamp would give a
    // top of -20.
    if (!screen) return {0, 0, 1920, 1080, 1920};
    const QRect work = screen->availableGeometry();
    g.WorkLeft = work.left();
    g.WorkTop = work.top();
    g.WorkWidth = work.width();
    g.WorkHeight = work.height();
    g.DesktopWidth = screen->virtualGeometry().width();
    return g;
}

std::optional<WindowRect> GetRestoredPlacement(const win_parms_struct& parms, const ScreenGeometry& screen) {
    if (parms.Height < 10 || parms.Width < 10) return std::nullopt;
    WindowRect r;
    // Leaves 20 pixels in reach: with a work height of 1040, a stored top of 1200 becomes 1020 and
    // one of -50 becomes 0.
    r.Top = std::min(std::max(parms.Top, 0), screen.WorkHeight - 20);
    r.Left = std::min(std::max(parms.Left, 0), screen.DesktopWidth - 20);
    r.Height = std::min(parms.Height, screen.WorkHeight);
    r.Width = std::min(parms.Width, screen.WorkWidth);
    return r;
}

win_parms_struct CaptureWindowPlacement(const QWidget* form) {
    win_parms_struct parms;
    if (!form) return parms;
    parms.Top = form->y();
    parms.Left = form->x();
    parms.Height = form->height();
    parms.Width = form->width();
    parms.State = StoredState(form->windowState());
    parms.Visible = form->isVisible();
    return parms;
}

void RestoreWindowPlacement(QWidget* form, const win_parms_struct& parms) {
    RestoreWindowPlacement(form, parms, GetScreenGeometry());
}

void RestoreWindowPlacement(QWidget* form, const win_parms_struct& parms, const ScreenGeometry& screen) {
    if (!form) return;
    const std::optional<WindowRect> r = GetRestoredPlacement(parms, screen);
    if (!r) return;
    // Kept because the monitor test reads the form itself, so it can run only after the move.
    const QPoint oldPos = form->pos();
    const QSize oldSize = form->size();
    form->move(r->Left, r->Top);
    form->resize(r->Width, r->Height);
    if (!IsOnAnyMonitor(form)) {
        form->move(oldPos);
        form->resize(oldSize);
    }
}

bool IsOnAnyMonitor(const QWidget* form) {
    if (!form) return false;
    const QRect frame(form->pos(), form->size());
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().intersects(frame)) return true;
    return false;
}

void InstallScreenSizeProvider() { App::SetScreenSizeProvider(&PrimaryScreenSize); }

}  // namespace Gui
