// One plot of 1,000,000 points drawn onto a 1920 × 200 image, as the viewer redraws a row: the whole
// redraw (statistics, scale, axes, series) and, apart, the aggregation of the points into polylines,
// so that its share of the redraw shows. Two shapes: every 1000th point is not used, so the line
// breaks a thousand times; or every 10th, a hundred thousand short runs.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gui/canvas/Canvas.h"
#include "gui/canvas/QtThreadPool.h"
#include "plot/PlotLineAggregator.h"
#include "plot/SinglePlot.h"

namespace {

// Times a very long series drawn by SinglePlot and, on the same arrays, PlotLineAggregator by
// itself. Both benchmarks take their plot from Plot(), so they share its data, scale and image. A
// status of 3 marks a point that belongs to the line, and the 2 set at regular steps breaks it.
// The redraw lends the plot a canvas for one pass at a time, then turns the final image into a
// label.
constexpr int POINTS = 1000000;

// Has to stay where it was built: ys and view.Data point at its own members, and the plot is given
// the address of parms. The plot is declared after these, so it is destroyed before them.
struct BigPlot {
    std::vector<double> x;
    std::vector<double> y;
    double* ys[1];
    std::vector<std::int32_t> status;
    MultiplotData data;
    MultiplotViewState view;
    single_plot_parms_struct parms;
    std::unique_ptr<SinglePlot> plot;
    QImage image{1920, 200, QImage::Format_RGB32};

    explicit BigPlot(int breakEvery) {
        x.resize(POINTS);
        y.resize(POINTS);
        status.assign(POINTS, 3);
        for (int i = 0; i < POINTS; ++i) {
            x[static_cast<std::size_t>(i)] = i;
            y[static_cast<std::size_t>(i)] = std::sin(i * 0.001) * 10.0 + (i % 7) * 0.1;
            // With breakEvery = 10 the points 9, 19, 29 and so on get status 2, which leaves runs
            // of nine points; with 1000 the runs have 999.
            if (i % breakEvery == breakEvery - 1) status[static_cast<std::size_t>(i)] = 2;
        }
        ys[0] = y.data();
        data.PlotNames = {"1 Big plot"};
        data.SeriesNames = {"Value"};
        view.Data = &data;
        view.SeriesColours.fill(0x00FF00);
        parms.Attributes.ScaleBy = 1;
        parms.Attributes.ShownSeries = {0};
        plot = std::make_unique<SinglePlot>(view, &parms);
        plot->seriesCount = 1;
        plot->SetData(x.data(), ys, status.data(), POINTS);
        plot->ResizeSeriesStats(1);
        plot->scale.xFullMax = POINTS - 1;
        plot->scale.leftMargin = 15;
        plot->scale.rightMargin = 20;
        plot->scale.topMargin = 20;
        plot->scale.bottomMargin = 18;
        plot->SetSize(1920, 200);
        plot->ComputeAllRangeStats();
    }
};

BigPlot& Plot(int breakEvery) {
    // Both plots are built on the first call, which the benchmarks make ahead of their timed
    // loops.
    static BigPlot longRuns(1000), shortRuns(10);
    return breakEvery == 10 ? shortRuns : longRuns;
}

void BM_RedrawMillionPointPlot(benchmark::State& state) {
    BigPlot& big = Plot(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        big.image.fill(Qt::black);
        QPainter painter(&big.image);
        Gui::Canvas canvas(painter);
        big.plot->SetCanvas(&canvas);
        big.plot->Prepare();
        big.plot->DrawSeries(0);
        // The canvas ends with this pass, so the plot must let go of its pointer first.
        big.plot->SetCanvas(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
    // What was drawn, to be the same before and after a change.
    std::uint64_t h = 1469598103934665603ULL;
    // Each byte is XORed in and the sum multiplied by an odd number modulo 2^64, so one differing
    // byte is enough to change the label.
    for (int row = 0; row < big.image.height(); ++row) {
        const uchar* b = big.image.constScanLine(row);
        for (qsizetype i = 0; i < big.image.bytesPerLine(); ++i) h = (h ^ b[i]) * 1099511628211ULL;
    }
    char label[32];
    std::snprintf(label, sizeof label, "image %016llx", static_cast<unsigned long long>(h));
    state.SetLabel(label);
}
BENCHMARK(BM_RedrawMillionPointPlot)->ArgName("break_every")->Arg(1000)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_AggregateMillionPoints(benchmark::State& state) {
    BigPlot& big = Plot(static_cast<int>(state.range(0)));
    // The aggregator works from the plot's scale, and this benchmark can be run alone, with no
    // redraw ahead of it to call Prepare.
    big.plot->ComputeScale();
    for (auto _ : state) {
        Gui::PlotLineAggregator aggregator(big.plot->scale);
        const double* v = big.y.data();
        const std::int32_t* s = big.status.data();
        aggregator.StartLine(big.x[0], v[0], 0x00FF00);
        for (int i = 1; i < POINTS; ++i) {
            if (s[i] != 3) continue;
            // A used point after an unused one opens a new line: with a break every 10, point 9 is
            // skipped, 10 starts a line and 11 to 18 extend it. Looking back one point is why the
            // loop begins at 1.
            if (s[i - 1] == 3)
                aggregator.AddPoint(big.x[static_cast<std::size_t>(i)], v[i], 0x00FF00);
            else
                aggregator.StartLine(big.x[static_cast<std::size_t>(i)], v[i], 0x00FF00);
        }
        benchmark::DoNotOptimize(aggregator.Lines().data());
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_AggregateMillionPoints)->ArgName("break_every")->Arg(1000)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The last argument, 0, keeps a platform already set in the environment. This must come before
    // the application object, which picks its platform when it is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    Gui::BoundQtThreadPool();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
