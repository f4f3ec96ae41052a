// A multiplot window over 200 plots of 10,000 points: opening it (set-up and the first page) and
// paging through every row with Page Down, each page built and drawn as the screen shows it. The
// settings and attribute files go to a temporary folder removed at exit.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gui/canvas/QtThreadPool.h"
#include "plot/ui/TMultiplot.h"

namespace {

// Drives a complete viewer window through its model and asks for the image of each visible plot,
// as a screen would need them. MakeParms generates the curves and names the two settings files;
// the window takes the result in SetUp, and is sized before that and shown after it. One benchmark
// makes a new window for each pass, the other keeps one window and moves its selection. The
// application object in main has to exist before either creates a window.
constexpr int PLOTS = 200;
constexpr int POINTS = 10000;

std::filesystem::path Folder() {
    static const std::filesystem::path folder = [] {
        // A writable array, since mkdtemp puts the final name in place of the X characters.
        char pattern[] = "/tmp/velmor-bench-multiplot-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::filesystem::path(made ? made : "/tmp");
    }();
    return folder;
}

multiplot_parms_struct MakeParms() {
    MultiplotParmsBuilder builder("Bench", {"Value"});
    std::vector<double> x(POINTS);
    std::vector<std::vector<double>> v(1, std::vector<double>(POINTS));
    for (int r = 0; r < PLOTS; ++r) {
        for (int i = 0; i < POINTS; ++i) {
            x[static_cast<std::size_t>(i)] = i;
            // The plot number shifts the phase of the slow wave, so the plots differ from one
            // another.
            v[0][static_cast<std::size_t>(i)] = std::sin(i * 0.01 + r) + 0.1 * std::sin(i * 0.7);
        }
        builder.AddPlot(std::to_string(r + 1) + " Line " + std::to_string(r + 1), x, v);
    }
    multiplot_parms_struct parms = builder.Build();
    parms.SettingsFile = (Folder() / "multiplotwinparms.ini").string();
    parms.AttributeFile = (Folder() / "multiplotparms.ini").string();
    return parms;
}

void DrawPage(TMultiplot& window) {
    for (int i = 0; i < window.Model().VisiblePlotCount(); ++i) benchmark::DoNotOptimize(window.PlotImage(i).constBits());
}

void BM_OpenViewer(benchmark::State& state) {
    for (auto _ : state) {
        // Generating the curves is kept out of the time. The window's destruction at the end of
        // the pass is inside it.
        state.PauseTiming();
        const multiplot_parms_struct parms = MakeParms();
        state.ResumeTiming();
        TMultiplot window;
        window.resize(1600, 900);
        window.SetUp(parms);
        window.show();
        DrawPage(window);
    }
}
BENCHMARK(BM_OpenViewer)->Unit(benchmark::kMillisecond);

void BM_PageThroughAllPlots(benchmark::State& state) {
    TMultiplot window;
    window.resize(1600, 900);
    window.SetUp(MakeParms());
    window.show();
    DrawPage(window);
    int pages = 0;
    for (auto _ : state) {
        // The pass before ended on the last plot, so the selection goes back to the first;
        // otherwise the loop below would have nothing to do.
        window.Model().GoToPlot(0);
        DrawPage(window);
        while (window.Model().SelectedPlot() < PLOTS - 1) {
            window.Model().PageDown();
            DrawPage(window);
            ++pages;
        }
    }
    // Divided by the number of passes. The first page of a pass is drawn but not counted, as pages
    // grows only after a PageDown.
    state.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kAvgIterations);
    state.counters["ms_per_page"] =
        benchmark::Counter(pages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PageThroughAllPlots)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    Gui::BoundQtThreadPool();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    return 0;
}
