#include "gui/FormUtils.h"

#include <QFont>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace Gui {

namespace {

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
    if (dx == 0 && dy == 0) {
        dx = 20;
        dy = 60;
    }
    form->move(reference->x() + dx, reference->y() + dy);
}

void PlaceFormNearMainForm(QWidget* form, int dx, int dy) { PlaceFormNear(form, GetMainForm(), dx, dy); }

int GetPixelsPerInch(const QWidget* control) {
    const QScreen* screen = control ? control->window()->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
}

int ScaleForPixelsPerInch(int value, int pixelsPerInch) {
    return static_cast<int>(std::lround(static_cast<double>(value) * pixelsPerInch / 96.0));
}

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
    if (font.pointSize() <= 0) return;
    font.setPointSize(ScaleForPixelsPerInch(font.pointSize(), GetPixelsPerInch(control)));
    control->setFont(font);
}

}  // namespace Gui
