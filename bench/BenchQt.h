#pragma once
// The offscreen Qt application that drawing benchmarks need for fonts, made once per process, with
// Qt's thread pool held as the program holds it, so that a benchmark draws as the program does.
#include <QGuiApplication>

#include "gui/canvas/QtThreadPool.h"

// The application is never destroyed: at exit Qt's own globals go first, and an application object
// destroyed after them crashes the benchmark on its way out. A benchmark of widgets asks for a
// QApplication.
template <class Application = QGuiApplication>
inline void EnsureOffscreenApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new Application(argc, argv);
        Gui::BoundQtThreadPool();
    }
}
