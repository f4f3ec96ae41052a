// One open of a project for the opening benchmark: the program's own start with the project named
// on its command line, as a user starts it. Once the survey is loaded, with its stored QC values put
// back, the wall time since the parent started this process, the process's processor seconds, its
// peak memory and the source shots that got a stored current go to stdout (and, with
// VELMOR_BENCH_SMAPS=file, the process's mappings to that file), and the process ends.
#include "../BenchClock.h"
#include "main/Startup.h"
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "project/OpenProjectState.h"

#include <QApplication>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
        const double seconds = ProcessSeconds();
        const std::int64_t peak = PeakRssBytes();
        // The shots that got a stored current back, so that the benchmark sees what the open read.
        long long currents = 0;
        const App::OpenProjectState& state = App::ProjectState();
        for (std::int32_t i = 0; i < state.NumSFiles; ++i)
            if (const auto* file = state.SFileData.Find(static_cast<std::size_t>(i)); file && file->loaded)
                for (const auto& line : file->lines)
                    for (const auto& point : line.points) currents += point.current().IsSet() && point.current()->has_data;
        std::printf("%lld %.6f %lld %lld\n", static_cast<long long>(MonotonicNs() - startNs), seconds,
                    static_cast<long long>(peak), currents);
        std::fflush(stdout);
        // The mappings as the open left them, for a look at where its memory went.
        if (const char* path = std::getenv("VELMOR_BENCH_SMAPS")) {
            std::ifstream in("/proc/self/smaps", std::ios::binary);
            std::ofstream(path, std::ios::binary) << in.rdbuf();
        }
        ::_exit(0);
    });
    poll.start(1);
    return App::RunStartup(App::DefaultStartupForms(), [] { return QApplication::exec(); });
}
