// The QC window's list of lines through a run, as the run's host drives it: before each line the row
// of that line alone selected, after it the row's status picture. Shapes: few lines and many, each at
// two sizes (the points of a line do not reach the list). Shown: time per run and a digest of every
// row's selection, in the list and in the view, and status at the end, the same whatever the speed.
#include "domain/SPSFileData.h"
#include "domain/SPSLineData.h"
#include "BenchQt.h"
#include "domain/QCRecords.h"
#include "qc/ui/TSPSList.h"

#include <QApplication>
#include <QTreeWidget>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void BM_RunThroughList(benchmark::State& state) {
    EnsureOffscreenApp<QApplication>();
    const int count = static_cast<int>(state.range(0));
    Domain::SPS::TFileData file;
    file.fullPath = "/survey/demo.s01";
    for (int i = 0; i < count; ++i) {
        Domain::SPS::TLineData& line = file.lines.emplace_back();
        line.name = std::to_string(1000 + i);
        line.lineNumber = 1000 + i;
        line.filePath = file.fullPath;
    }
    std::uint64_t digest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& line : file.lines) line.qcStatus = 0;
        QWidget owner;
        QC::TSPSList list(&owner, true);
        list.AddLines({&file});
        std::vector<std::string> names;
        for (const QC::SPSListItem* row : list.Rows()) names.push_back(row->Row.line->name);
        state.ResumeTiming();
        for (int i = 0; i < list.RowCount(); ++i) {
            list.SelectOnly(i);
            qc_line_struct done;
            done.name = names[static_cast<std::size_t>(i)];
            done.file_name = "demo.s01";
            done.qc_status = 1 + i % 3;
            list.SetLineStatus(done);
        }
        state.PauseTiming();
        std::uint64_t h = 1469598103934665603ull;
        const std::vector<const QC::SPSListItem*> rows = list.Rows();
        for (int i = 0; i < list.RowCount(); ++i) {
            const QC::SPSListItem& row = *rows[static_cast<std::size_t>(i)];
            const unsigned char bits[3] = {static_cast<unsigned char>(row.Selected),
                                           static_cast<unsigned char>(list.List->topLevelItem(i)->isSelected()),
                                           static_cast<unsigned char>(row.Row.line->qcStatus)};
            for (unsigned char b : bits) h = (h ^ b) * 1099511628211ull;
        }
        digest = h;
        state.ResumeTiming();
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    state.SetLabel(std::string("digest ") + text);
}

// Lines in the list.
BENCHMARK(BM_RunThroughList)->Arg(50)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
