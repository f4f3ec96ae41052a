// The Scan stopped with Esc as a user stops it: the main window opens a project over a generated
// survey (bench/ScanShapes.h, VELMOR_BENCH_ESC_RECORDS records, 2,900,000 by default: about 235 MB)
// with every check, both gathers and the relation summary on, its Scan button is clicked, and Esc is
// posted to the window from another thread at a moment after the click (0.5, 1.5, 2.5 or 3.5 s) or
// from the window's own thread as the status bar shows a phase (the shot gathers begin, the receiver
// gathers reach 100%, which is followed by the writing of the side files) or as the shot or receiver
// gather file is being written. The key is seen only when the window looks at its events, as the
// user's key is.
// Counters, in seconds after the click: esc_s when Esc was pressed (-1: the Scan was over first),
// stop_s when the Scan's work returned, idle_s when the click was over (the report shown, the side
// files offered); esc_to_stop_ms and esc_to_idle_ms from the key; stopped 1 when the Scan said it
// stopped; side_files how many of its side files it wrote; whole_s the same Scan without Esc.
#include "BenchQt.h"
#include "ScanBench.h"
#include "ScanShapes.h"
#include "gui/LogViewForm.h"
#include "gui/ModalResponder.h"
#include "main/MainForm.h"
#include "project/OpenProjectState.h"
#include "project/ProjectParms.h"
#include "project/Settings.h"
#include "project/VelmorProjectFile.h"
#include "scan/ScanStop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStatusBar>
#include <QToolButton>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

const char* const SideEndings[] = {".ShotGather.csv", ".RcvrGather.csv", ".RelSum.csv"};

// The project over a survey, in a folder beside it that also holds the program's own settings.
struct SurveyProject {
    fs::path folder;
    std::string prj, report;
    explicit SurveyProject(const ScanShapes::Survey& survey) {
        const fs::path data = fs::path(survey.sources).parent_path();
        folder = data / "esc-project";
        fs::remove_all(folder);
        fs::create_directories(folder / "Reports");
        proj_parms_struct parms;
        parms.NAME = "ScanEsc";
        parms.DIR = folder.string();
        parms.S_Folder = parms.R_Folder = parms.X_Folder = data.string();
        parms.S_Files = {{"survey.sps", 0, 0, 0x0000FF, true}};
        parms.R_Files = {{"survey.rps", 0, 0, 0x00FF00, true}};
        parms.X_Files = {{"survey.xps", 0, 0, 0xFF0000, true}};
        // The files have no headers: their revision is given, not asked.
        for (const char* name : {"survey.sps", "survey.rps", "survey.xps"})
            parms.Format_List.push_back(App::OpenProjectState::RevisionKey(data.string(), name) + "=2");
        report = (folder / "Reports" / "scan.txt").string();
        ScanBench::CheckEverything(parms, true, report);
        prj = (folder / "ScanEsc.prj").string();
        if (!VelmorProjectFile(prj).Save(parms)) std::abort();
    }
};

// When Esc is pressed: a time after the click, a status text the window shows, or as a side file
// is being written (its temporary file is there).
struct esc_moment {
    int afterMs;             // -1: by the status or the side file
    const char* status;      // the status text's beginning
    const char* sideFile;    // the side file's ending
};
const esc_moment Moments[] = {
    {-2, nullptr, nullptr},  // no Esc: the whole Scan
    {500, nullptr, nullptr}, {1500, nullptr, nullptr}, {2500, nullptr, nullptr}, {3500, nullptr, nullptr},
    {-1, "Checking Relation file", nullptr},
    {-1, "Calculating shot gathers", nullptr},
    {-1, "Calculating receiver gathers 100%", nullptr},
    {-1, nullptr, ".ShotGather.csv"},
    {-1, nullptr, ".RcvrGather.csv"},
};

// Whether the side file's temporary file is in its folder.
bool BeingWritten(const std::string& sideFile) {
    const fs::path path(sideFile);
    const std::string prefix = "." + path.filename().string() + ".";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(path.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".tmp")) return true;
    }
    return false;
}

TMain& MainOver(const ScanShapes::Survey& survey) {
    EnsureOffscreenApp<QApplication>();
    static std::map<const ScanShapes::Survey*, std::unique_ptr<SurveyProject>> projects;
    // Never destroyed, as the application is not: at exit Qt's globals go first.
    static TMain* main = nullptr;
    static const ScanShapes::Survey* opened = nullptr;
    if (opened != &survey) {
        delete main;
        auto& project = projects[&survey];
        if (!project) project = std::make_unique<SurveyProject>(survey);
        setenv("XDG_CONFIG_HOME", (project->folder / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (project->folder / "data").c_str(), 1);
        Settings::SetDefaultFilePath((project->folder / "Velmor.ini").string());
        main = new TMain();
        main->show();
        // The start that follows the first paint opens the default project; the survey's is opened
        // after it, so that it is read once and nothing starts while a Scan runs.
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !main->Started() && std::chrono::steady_clock::now() < until;)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        main->StartProject({project->prj}, project->folder.string());
        opened = &survey;
    }
    return *main;
}

void PressEsc(QWidget* window) {
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
}

struct scan_times {
    double esc = -1, stop = 0, idle = 0;
    bool stopped = false;
    int sideFiles = 0;
};

scan_times ScanWithEsc(TMain& main, const std::string& report, const esc_moment& moment) {
    Gui::ScopedModalRecorder answers;
    for (const char* ending : SideEndings) fs::remove(Scan::SideFilePath(report, ending));
    scan_times times;
    const Clock::time_point start = Clock::now();
    std::atomic<bool> pressed = false;
    Clock::time_point escAt, stopAt;
    Scan::ScanStop::Watch().ended = [&](const auto&) { stopAt = Clock::now(); };
    QMetaObject::Connection watching;
    if (moment.status)
        watching = QObject::connect(main.statusBar(), &QStatusBar::messageChanged, [&](const QString& text) {
            if (pressed || !text.startsWith(QString::fromUtf8(moment.status))) return;
            pressed = true;
            escAt = Clock::now();
            PressEsc(&main);
        });
    std::mutex mutex;
    std::condition_variable over;
    bool ended = false;
    std::thread timer;
    if (moment.afterMs >= 0)
        timer = std::thread([&] {
            std::unique_lock lock(mutex);
            if (over.wait_until(lock, start + std::chrono::milliseconds(moment.afterMs), [&] { return ended; })) return;
            escAt = Clock::now();
            pressed = true;
            PressEsc(&main);
        });
    else if (moment.sideFile)
        timer = std::thread([&, sideFile = Scan::SideFilePath(report, moment.sideFile)] {
            std::unique_lock lock(mutex);
            while (!over.wait_for(lock, std::chrono::milliseconds(1), [&] { return ended; }))
                if (BeingWritten(sideFile)) {
                    escAt = Clock::now();
                    pressed = true;
                    PressEsc(&main);
                    return;
                }
        });
    main.ScanBtn->click();
    const Clock::time_point idleAt = Clock::now();
    {
        const std::lock_guard lock(mutex);
        ended = true;
    }
    over.notify_all();
    if (timer.joinable()) timer.join();
    QObject::disconnect(watching);
    Scan::ScanStop::Watch() = {};
    // A key pressed after the Scan is not left for the next.
    QCoreApplication::processEvents();
    times.stop = Since(start, stopAt);
    times.idle = Since(start, idleAt);
    if (pressed) times.esc = Since(start, escAt);
    times.stopped = main.statusBar()->currentMessage().startsWith(QStringLiteral("Scan stopped"));
    for (const char* ending : SideEndings) times.sideFiles += fs::exists(Scan::SideFilePath(report, ending)) ? 1 : 0;
    delete main.ScanReportView();
    return times;
}

void BM_ScanEsc(benchmark::State& state) {
    static const char* const shapes[] = {"usual", "short", "long", "wide"};
    const int kind = static_cast<int>(state.range(0));
    const esc_moment& moment = Moments[state.range(1)];
    const ScanShapes::Survey& survey = ScanShapes::Survey::Get(kind, "VELMOR_BENCH_ESC_RECORDS", 2900000L);
    TMain& main = MainOver(survey);
    const std::string report = App::ProjectState().ProjParms.Report_File;
    static std::map<int, double> whole;
    if (!whole.count(kind)) whole[kind] = ScanWithEsc(main, report, Moments[0]).idle;
    scan_times times;
    for (auto _ : state) times = ScanWithEsc(main, report, moment);
    state.SetLabel(std::string(shapes[kind]) +
                   (moment.status     ? std::string(", at \"") + moment.status + "\""
                    : moment.sideFile ? std::string(", writing ") + moment.sideFile
                    : moment.afterMs >= 0 ? ", at " + std::to_string(moment.afterMs) + " ms"
                                          : std::string(", no Esc")));
    state.counters["whole_s"] = whole[kind];
    state.counters["esc_s"] = times.esc;
    state.counters["stop_s"] = times.stop;
    state.counters["idle_s"] = times.idle;
    state.counters["esc_to_stop_ms"] = times.esc >= 0 ? (times.stop - times.esc) * 1e3 : 0;
    state.counters["esc_to_idle_ms"] = times.esc >= 0 ? (times.idle - times.esc) * 1e3 : 0;
    state.counters["stopped"] = times.stopped ? 1 : 0;
    state.counters["side_files"] = times.sideFiles;
}

}  // namespace

BENCHMARK(BM_ScanEsc)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 2, 3, 4, 5, 6, 7, 8, 9}})
    ->ArgNames({"shape", "esc"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
