// The database window's data grid over a line of 1,000,000 points: filling the grid model from the
// line, and a table view over it jumping to the last row and painting it. Run offscreen.
#include "database/ui/RecordTableModel.h"
#include "domain/SPSLineData.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <cstdlib>

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "bench_database_grid";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed: destroyed after Qt's own globals at exit, it would crash the benchmark.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

const Domain::SPS::TLineData& MillionPointLine() {
    static const Domain::SPS::TLineData line = [] {
        Domain::SPS::TLineData l;
        l.recordType = 'S';
        l.name = "5001";
        l.points.resize(1'000'000);
        for (std::size_t i = 0; i < l.points.size(); ++i) {
            auto& p = l.points[i];
            p.recordType = 'S';
            p.pointNumber = 1000.0 + static_cast<double>(i);
            p.easting = 450000.0 + 0.5 * static_cast<double>(i);
            p.northing = 6200000.0;
            p.pointCode = "E1";
            p.dayOfYear = 349;
            p.SetTimeText("08:14:00", false);
            p.attributes.resize(6);
        }
        return l;
    }();
    return line;
}

void BM_FillGridModel(benchmark::State& state) {
    Application();
    const auto& line = MillionPointLine();
    TRecordTableModel model;
    for (auto _ : state) {
        model.Load(&line);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_FillGridModel)->Unit(benchmark::kMillisecond);

void BM_FillAndScrollToEnd(benchmark::State& state) {
    QApplication& app = Application();
    const auto& line = MillionPointLine();
    TRecordTableModel model;
    QTableView view;
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(20);
    view.resize(1000, 600);
    view.setModel(&model);
    view.show();
    for (auto _ : state) {
        model.Load(&line);
        view.scrollToBottom();
        view.viewport()->repaint();
        app.processEvents();
    }
    const QModelIndex last = view.indexAt(QPoint(5, view.viewport()->height() - 5));
    state.counters["last_row_shown"] = last.row() + 1;
}
BENCHMARK(BM_FillAndScrollToEnd)->Unit(benchmark::kMillisecond);

}  // namespace
