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
BENCHMARK(BM_RunThroughList)->Arg(50)->Arg(100)->Arg(1000)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The status of every line of a run set on its row alone, the lines in run order, one file's among
// two files' lines and, every tenth, a pair whose names differ only where their blanks stand. Shown:
// time for all the lines, and a digest of every row's status in the order of the rows.
void BM_StatusOfEachLine(benchmark::State& state) {
    EnsureOffscreenApp<QApplication>();
    const int count = static_cast<int>(state.range(0));
    Domain::SPS::TFileData files[2];
    for (int f = 0; f < 2; ++f) {
        files[f].fullPath = f == 0 ? "/survey/demo.s01" : "/survey/other.s01";
        for (int i = 0; i < count / 2; ++i) {
            Domain::SPS::TLineData& line = files[f].lines.emplace_back();
            char name[16];
            std::snprintf(name, sizeof name, i % 10 == 9 ? "%-10d" : "%10d", 1000 + i - (i % 10 == 9 ? 1 : 0));
            line.name = name;
            line.lineNumber = 1000 + i;
            line.filePath = files[f].fullPath;
        }
        for (auto& line : files[f].lines) line.owner = &files[f];
    }
    std::vector<qc_line_struct> done;
    for (int f = 0; f < 2; ++f)
        for (const Domain::SPS::TLineData& line : files[f].lines) {
            qc_line_struct& l = done.emplace_back();
            l.name = Domain::SPS::QCLineName(line);
            l.file_name = f == 0 ? "demo.s01" : "other.s01";
            l.qc_status = 1 + static_cast<int>(done.size() % 3);
        }
    std::uint64_t digest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& file : files)
            for (auto& line : file.lines) line.qcStatus = 0;
        QWidget owner;
        QC::TSPSList list(&owner, true);
        list.AddLines({&files[0], &files[1]});
        state.ResumeTiming();
        for (const qc_line_struct& line : done) list.SetLineStatus(line);
        state.PauseTiming();
        std::uint64_t h = 1469598103934665603ull;
        for (const QC::SPSListItem* row : list.Rows())
            h = (h ^ static_cast<unsigned char>(row->Row.line->qcStatus)) * 1099511628211ull;
        digest = h;
        state.ResumeTiming();
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    state.SetLabel(std::string("digest ") + text);
}

// Lines in the list.
BENCHMARK(BM_StatusOfEachLine)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
