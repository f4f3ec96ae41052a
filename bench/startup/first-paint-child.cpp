// One start of a window for the start-up benchmark: an empty QMainWindow, or the program's own start
// (its windows, its hooks, the project given). The time from the parent's start of this process to
// the first paint event of the first top-level window goes to stdout, and the process ends there:
// what follows the first paint is not start-up.
#include "../BenchClock.h"
#include "main/Startup.h"

#include <QApplication>
#include <QMainWindow>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::int64_t startNs) : startNs_(startNs) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            std::printf("%lld\n", static_cast<long long>(MonotonicNs() - startNs_));
            std::fflush(stdout);
            ::_exit(0);
        }
        return false;
    }

private:
    std::int64_t startNs_;
};

}  // namespace

// first-paint-child empty|velmor <parent's CLOCK_MONOTONIC ns> [project file]
int main(int argc, char** argv) {
    if (argc < 3) return 2;
    // A start that waits on a question never paints: give up rather than hang the benchmark.
    ::alarm(60);
    const std::string mode = argv[1];
    const std::int64_t startNs = std::atoll(argv[2]);
    // The program sees only its own arguments: the project, when one is given.
    int appArgc = argc > 3 ? 2 : 1;
    char* appArgv[] = {argv[0], argc > 3 ? argv[3] : nullptr, nullptr};
    FirstPaint firstPaint(startNs);
    if (mode == "empty") {
        QApplication app(appArgc, appArgv);
        app.installEventFilter(&firstPaint);
        QMainWindow window;
        window.resize(508, 342);
        window.show();
        return QApplication::exec();
    }
    App::VelmorApplication app(appArgc, appArgv);
    setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Velmor");
    app.installEventFilter(&firstPaint);
    App::InstallWindowHooks();
    return App::RunStartup(App::DefaultStartupForms(), [] { return QApplication::exec(); });
}
