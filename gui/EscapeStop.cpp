#include "gui/EscapeStop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

namespace Gui {

EscapeStop::EscapeStop(std::function<void()> stop) : stop_(std::move(stop)) { qApp->installEventFilter(this); }

EscapeStop::~EscapeStop() { qApp->removeEventFilter(this); }

bool EscapeStop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType() ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape || QApplication::activeModalWidget())
        return false;
    // Taken before any shortcut or window of its own sees it: while work runs, Esc means stop.
    event->accept();
    if (type == QEvent::KeyPress) stop_();
    return true;
}

}  // namespace Gui
