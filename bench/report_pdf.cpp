// A QC-sized PDF report: 100 pages of 400 plots (2 by 2 per page) of 1,000 points each, drawn through
// the report multiplot onto the PDF writer and saved. Shown: seconds per report and the file size.
#include "BenchQt.h"
#include "reports/PdfReportWriter.h"
#include "reports/ReportMultiplot.h"
#include "reports/ReportPlot.h"
#include "reports/ReportPlotData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Builds the shots and plots once, outside the timed loop, then has each pass print them through a
// fresh writer, factory and multiplot. The plots carry no samples themselves: the factory hands
// out one generated wave for each Create call. Page count and file size are read only after both
// Print and SaveDocument succeed.
constexpr int Points = 1000;
constexpr int Plots = 400;

class WaveData : public App::ReportPlotData {
public:
    WaveData(const Domain::ShotEventsUsed& shots, int phase) : ReportPlotData(shots), phase(phase) {}
    bool Build() override {
        AddSeries(0, "m", false);
        Allocate(1, Points, false);
        for (int i = 0; i < Points; ++i) {
            x_values[static_cast<std::size_t>(i)] = i;
            y_values[0][static_cast<std::size_t>(i)] = std::sin((i + phase) / 40.0) * 3 + (i % 7) * 0.1;
            // Every 97th point, starting with 0, gets status 0 instead of usable: 11 of the 1,000
            // (0, 97, up to 970).
            point_status[static_cast<std::size_t>(i)] = i % 97 == 0 ? 0 : App::STATUS_USABLE;
        }
        return true;
    }
    int phase;
};

class WaveFactory : public App::ReportPlotDataFactory {
public:
    std::unique_ptr<App::ReportPlotData> Create(App::PlotReportParms& parms,
                                                const Domain::ShotEventsUsed& shots) override {
        // Must match the single series that WaveData::Build adds and allocates.
        parms.series_count = 1;
        return std::make_unique<WaveData>(shots, next++);
    }
    // Goes up by one per Create call, shifting each wave by one sample; a new factory per pass
    // restarts it at 0.
    int next = 0;
};

void ReportOf400Plots(benchmark::State& state) {
    EnsureOffscreenApp();
    Domain::ShotEventsUsed shots;
    // One shot per plotted point: numbers 1001 to 2000, relative times 0 to 999.
    for (int i = 0; i < Points; ++i) {
        Domain::Shot shot(1001 + i, Domain::ShotTime());
        shot.SetRelativeTime(i);
        shots.Add(shot);
    }
    // Owns the plots; the raw pointers in plots stay valid only while this vector keeps them.
    std::vector<std::unique_ptr<App::ReportPlot>> owned;
    std::vector<App::ReportPlot*> plots;
    for (int i = 0; i < Plots; ++i) {
        owned.push_back(std::make_unique<App::ReportPlot>(App::PLOT_SINGLE, "Plot " + std::to_string(i), 0));
        plots.push_back(owned.back().get());
    }
    App::plot_page_layout_struct grid;
    grid.plots_across = 2;
    grid.plots_down = 2;
    const auto file = std::filesystem::temp_directory_path() / "velmor-bench-report.pdf";
    std::uintmax_t bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        // Clears any earlier report, so the size read below belongs to this pass. A file that does
        // not exist is not an error here.
        std::filesystem::remove(file);
        App::PdfReportWriter writer(file.string());
        WaveFactory factory;
        App::MultiplotReportParms settings;
        settings.set_up_document = true;
        App::ReportMultiplot multiplot(plots, grid);
        if (!multiplot.Print(settings, &writer, &factory, shots) || !writer.SaveDocument()) {
            state.SkipWithError("the report was not written");
            // After a failure the loop must be left, and pages and bytes keep their previous
            // values, 0 on the first pass.
            break;
        }
        pages = writer.PageCount();
        bytes = std::filesystem::file_size(file);
    }
    state.counters["pages"] = pages;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    std::filesystem::remove(file);
}

}  // namespace

BENCHMARK(ReportOf400Plots)->Unit(benchmark::kSecond)->Iterations(1);
