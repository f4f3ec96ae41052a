// QC memory over a loaded survey, through the program's own windows: the main window opens the
// source and receiver files of the reading benchmark's generated survey (bench/ReadingSurvey.h:
// VELMOR_BENCH_SCALE, 1 by default, 800 receiver lines of 1,000 points; VELMOR_BENCH_LAYOUT=long for
// lines a hundred times as long) as a project, and the QC window's Process Selected runs over the
// first 1 or 20 receiver lines with a fail code in use, line reports and all, as a user starts it.
// Shown, in MiB: the run's peak above what the loaded survey took (the high-water mark is reset
// before the run), what the run leaves resident and how much of that is still allocated, and the
// processed lines' own records (the size of a point record each), which the run's memory is to follow.
// VELMOR_BENCH_REPORTS=0 runs without line reports. Each case is best run in a process of its own
// (--benchmark_filter), so that it starts from the survey alone.
#include "BenchClock.h"
#include "ReadingSurvey.h"
#include "gui/ModalResponder.h"
#include "main/MainForm.h"
#include "project/OpenProjectState.h"
#include "project/ProjectParms.h"
#include "project/Settings.h"
#include "project/VelmorProjectFile.h"
#include "qc/ui/QCForm.h"
#include "qc/ui/TSPSList.h"

#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// What the program holds of the allocator's memory, in the heap and in blocks of their own.
double HeldBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The project over the survey, its receiver category with one attribute item whose test writes the
// fail code F, in a scratch folder that also holds the program's own settings.
struct SurveyProject {
    fs::path folder;
    std::string prj;
    SurveyProject() {
        const ReadingSurvey::Survey& survey = ReadingSurvey::Survey::Get();
        folder = survey.Folder() / "qc-memory";
        fs::remove_all(folder);
        fs::create_directories(folder);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        proj_parms_struct parms;
        parms.NAME = "QCMemory";
        parms.DIR = folder.string();
        parms.S_Folder = parms.R_Folder = survey.Folder().string();
        parms.S_Files = {{"survey.s01", 0, 0, 0x0000FF, true}};
        parms.R_Files = {{"survey.r01", 0, 0, 0x00FF00, true}};
        parms.QCParms.resize(4);
        qc_parms_struct& receivers = parms.QCParms[1];
        // VELMOR_BENCH_REPORTS=0: a report folder under a regular file, so the run writes no reports.
        const char* reports = std::getenv("VELMOR_BENCH_REPORTS");
        std::ofstream(folder / "plain") << "x";
        receivers.Report_Folder = (folder / (reports && *reports == '0' ? "plain/Reports" : "Reports")).string();
        receivers.Fail_Code_SPS_Folder = (folder / "FailCodes").string();
        receivers.Fail_Code_Precedence = "F";
        receivers.Parms = {{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""}};
        receivers.Test_Parms = {{{{"0", "5", "", "-100", "100", "F", "1"}}}};
        parms.Current_Category_QC = 1;
        prj = (folder / "QCMemory.prj").string();
        if (!VelmorProjectFile(prj).Save(parms)) std::abort();
        Settings::SetDefaultFilePath((folder / "Velmor.ini").string());
        Settings().SetDatabasesFolder((folder / "Databases").string());
    }
};

void BM_QCMemory(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    static SurveyProject project;
    Gui::ScopedModalRecorder answers;
    static TMain* main = [] {
        auto* made = new TMain();
        QCForm = new TQC();
        made->WireOtherForms();
        made->StartProject({project.prj}, project.folder.string());
        return made;
    }();
    const int lines = static_cast<int>(state.range(0));
    main->QCBtn->click();
    if (!QCForm->isVisible() || QCForm->line_list->RowCount() < lines) {
        state.SkipWithError("the survey's receiver lines are not listed");
        return;
    }
    double records = 0;
    for (int i = 0; i < QCForm->line_list->RowCount(); ++i) QCForm->line_list->SetSelected(i, i < lines);
    for (const QC::SPSListItem* row : QCForm->line_list->Rows())
        if (row->Selected && row->Row.line) records += static_cast<double>(row->Row.line->points.size());
    double peak = 0, kept = 0, held = 0;
    for (auto _ : state) {
        const double before = StatusKB("VmRSS");
        const double heldBefore = HeldBytes();
        ResetPeakMemory();
        QCForm->RunSelectedBtn->click();
        peak = (StatusKB("VmHWM") - before) / 1024.0;
        kept = (StatusKB("VmRSS") - before) / 1024.0;
        held = (HeldBytes() - heldBefore) / 1048576.0;
        if (QCForm->lines.size() != static_cast<std::size_t>(lines)) state.SkipWithError("not every line was processed");
    }
    const ReadingSurvey::Survey& survey = ReadingSurvey::Survey::Get();
    state.counters["survey_MiB"] = static_cast<double>(survey.sources.size + survey.receivers.size) / 1048576.0;
    state.counters["peak_over_loaded_MiB"] = peak;
    state.counters["resident_after_MiB"] = kept;
    // Of what stays, the part that is still allocated.
    state.counters["held_after_MiB"] = held;
    state.counters["lines_records_MiB"] = records * static_cast<double>(sizeof(Domain::SPS::point_struct)) / 1048576.0;
    QCForm->close();
}
BENCHMARK(BM_QCMemory)->Arg(1)->Arg(20)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
