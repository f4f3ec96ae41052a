#pragma once
// The hour-glass cursor for the length of a scope; message boxes show the arrow while they are up.
#include <QCursor>
#include <QGuiApplication>

namespace Gui {

class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace Gui
