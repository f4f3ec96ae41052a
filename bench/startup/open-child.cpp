// One open of a project for the opening benchmark: the program's own start with the project named
// on its command line, as a user starts it. Once the survey is loaded, with its stored QC values put
// back, the wall time since the parent started this process, the process's processor seconds and
// its peak memory go to stdout, and the process ends.
#include "../BenchClock.h"
#include "main/Startup.h"
#include "project/OpenProjectState.h"

#include <QApplication>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// open-child <parent's CLOCK_MONOTONIC ns> <project file>
int main(int argc, char** argv) {
    if (argc < 3) return 2;
    // A load that waits on a question never ends: give up rather than hang the benchmark.
    ::alarm(900);
    const std::int64_t startNs = std::atoll(argv[1]);
    int appArgc = 2;
    char* appArgv[] = {argv[0], argv[2], nullptr};
    App::VelmorApplication app(appArgc, appArgv);
    setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Velmor");
    App::InstallWindowHooks();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [startNs] {
        if (!App::ProjectState().DataLoaded) return;
        std::printf("%lld %.6f %lld\n", static_cast<long long>(MonotonicNs() - startNs), ProcessSeconds(),
                    static_cast<long long>(PeakRssBytes()));
        std::fflush(stdout);
        ::_exit(0);
    });
    poll.start(1);
    return App::RunStartup(App::DefaultStartupForms(), [] { return QApplication::exec(); });
}
