// Esc stops long work as its Stop button or question does, in whichever window has the focus: QC
// Process All and the QC plots' read of the stored results, the read of the survey, every phase of the Scan, the database window's long tools,
// the database window's saves of its files, the current tools' Process and Report, the map's
// reading of its background graphics, and the Utilities within the file they work on.
#include "currents/ui/CurrentUtilsForm.h"
#include "database/DatabaseFiles.h"
#include "gui/LogViewForm.h"
#include "gui/MessageBoxes.h"
#include "main/MainTestSupport.h"
#include "main/WiredFixture.h"
#include "map/MapTestUtils.h"
#include "map/ui/MapForm.h"
#include "plot/ui/TMultiplot.h"
#include "project/OpenProjectState.h"
#include "project/SPSStoreLoader.h"
#include "project/ui/SetupForm.h"
#include "qc/ui/QCForm.h"
#include "qc/ui/TSPSList.h"
#include "scan/ScanStop.h"
#include "shapefiles/ShapeFileReader.h"
#include "support/DesktopRecorder.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace {

namespace fs = MainTest::fs;

// `lines` lines of `points` records each, written over `name` in the demo's SPS folder with the
// header of the demo's `modelFile` and its first record as the model of every record: the line
// number in the 10 columns from `lineAt` (0-based), the point number in the 10 after them.
void WriteDemoRecords(MainTest::MainFixture& f, const std::string& name, const char* modelFile, std::size_t lineAt,
                      int firstLine, int lines, int points) {
    std::istringstream demo(TestSupport::ReadFileBytes((f.demo / "SPS" / modelFile).string()));
    std::string text, model;
    for (std::string record; std::getline(demo, record);) {
        if (record.rfind("H", 0) == 0) text += record + "\n";
        else if (model.empty()) model = record;
    }
    if (!model.empty() && model.back() == '\r') model.pop_back();
    char field[16];
    for (int l = 0; l < lines; ++l)
        for (int p = 0; p < points; ++p) {
            std::string record = model;
            std::snprintf(field, sizeof field, "%10.2f", static_cast<double>(firstLine + l));
            record.replace(lineAt, 10, field);
            std::snprintf(field, sizeof field, "%10.2f", static_cast<double>(101 + p));
            record.replace(lineAt + 10, 10, field);
            text += record + "\r\n";
        }
    TestSupport::WriteFileBytes((f.demo / "SPS" / name).string(), text);
}

// A source file of `lines` lines of `points` points each over `name` (of the demo's receiver file's
// model for a receiver file).
void WriteSourceFile(MainTest::MainFixture& f, const std::string& name, int firstLine, int lines, int points,
                     const char* modelFile = "Demo.s01") {
    WriteDemoRecords(f, name, modelFile, 1, firstLine, lines, points);
}

// Lists the files under the project's list of that name (S_Files, Graphics_Files) in place of what
// it held, in the colour given.
void ListProjectFiles(MainTest::MainFixture& f, const std::string& list, const std::vector<std::string>& names,
                      const std::string& colour) {
    std::string prj = TestSupport::ReadFileBytes(f.prj);
    std::string listed = list + "_Count=" + std::to_string(names.size()) + "\r\n";
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string n = std::to_string(i) + "_" + list;
        listed += n + "_Filename=" + names[i] + "\r\n" + n + "_Colour=" + colour + "\r\n" + n + "_Visible=1\r\n";
    }
    const std::size_t from = prj.find(list + "_Count=");
    ASSERT_NE(from, std::string::npos);
    // The count's line and its entries, the lines "<n>_<list>_...".
    std::size_t to = prj.find("\r\n", from) + 2;
    while (to < prj.size() && std::isdigit(static_cast<unsigned char>(prj[to])) &&
           prj.compare(prj.find('_', to), list.size() + 2, "_" + list + "_") == 0)
        to = prj.find("\r\n", to) + 2;
    prj.replace(from, to - from, listed);
    TestSupport::WriteFileBytes(f.prj, prj);
}

// Lists the demo's source folder files under the project's source files.
void ListSourceFiles(MainTest::MainFixture& f, const std::vector<std::string>& names) {
    ListProjectFiles(f, "S_Files", names, "0x000000FF");
}

// Once `running` holds, Esc is pressed on the widget that has the focus (the window itself when
// nothing in it has), as a user would press it.
void PressEscWhile(QWidget* window, std::function<bool()> running) {
    auto* timer = new QTimer(window);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, window, running] {
        if (!running()) return;
        timer->stop();
        timer->deleteLater();
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window, Qt::Key_Escape);
    });
    timer->start();
}

std::int64_t LoadedSourceLines() {
    std::int64_t lines = 0;
    App::OpenProjectState& state = App::ProjectState();
    for (std::int32_t i = 0; i < state.NumSFiles; ++i) lines += static_cast<std::int64_t>(state.SFileData[static_cast<std::size_t>(i)].lines.size());
    return lines;
}

// The QC window opened through its button on 8 source lines of 5 shots, one depth item configured.
void OpenQCOnEightLines(MainTest::MainFixture& f, int points = 5) {
    WriteSourceFile(f, "Demo.s01", 6001, 8, points);
    QCForm = new TQC();
    f.main->WireOtherForms();
    f.StartDemo();
    qc_parms_struct& source = App::ProjectState().ProjParms.QCParms[0];
    source.Report_Folder = (f.demo / "Reports").string();
    source.Parms = {{"0", "1", "1_____________", "", "", "1", "0", "0", "1", "", "0", "", ""}};
    source.Test_Parms = {{{{"0", "5", "", "-100", "100", "", "0"}}}};
    App::ProjectState().ProjParms.Current_Category_QC = 0;
    f.main->QCBtn->click();
    ASSERT_TRUE(QCForm->isVisible());
    ASSERT_EQ(QCForm->line_list->RowCount(), 8);
    ASSERT_TRUE(QTest::qWaitForWindowActive(QCForm));
}

TEST(MainStop, EscInTheQCWindowStopsProcessAllAfterTheLineItWasPressedIn) {
    MainTest::MainFixture f;
    OpenQCOnEightLines(f);
    if (HasFatalFailure()) return;

    // Pressed while the second line is processed.
    PressEscWhile(QCForm, [] { return QCForm->running && QCForm->StatusLabel->text().startsWith("Processing line 2 "); });
    QCForm->RunAllBtn->click();
    EXPECT_EQ(QCForm->lines.size(), 2u) << "the run stops before the next line";
    EXPECT_EQ(QCForm->StatusLabel->text().toStdString(),
              std::to_string(QCForm->lines.size()) + " of 8 lines processed (stopped)");
    int pdfs = 0;
    for (const auto& entry : fs::directory_iterator(f.demo / "Reports")) pdfs += entry.path().extension() == ".pdf";
    EXPECT_EQ(pdfs, static_cast<int>(QCForm->lines.size()));
    // The window is free again, and a run without Esc goes through.
    EXPECT_TRUE(QCForm->RunAllBtn->isEnabled());
    QCForm->RunAllBtn->click();
    EXPECT_EQ(QCForm->lines.size(), 8u);

    delete QCForm;
    QCForm = nullptr;
}

// Esc while Process All writes the fail-code copy after its last line: the copy stops between its
// lines, the status says so, and the copy of the run before stays byte for byte with no temporary
// file beside it; a run without Esc then writes the new copy.
TEST(MainStop, EscInTheQCWindowStopsTheFailCodeCopyAndLeavesTheOldOne) {
    MainTest::MainFixture f;
    // Lines long enough for the writer to look at the stop again within the copy.
    OpenQCOnEightLines(f, 1000);
    if (HasFatalFailure()) return;
    qc_parms_struct& source = App::ProjectState().ProjParms.QCParms[0];
    const fs::path folder = f.demo / "FailCodes";
    fs::create_directories(folder);
    source.Fail_Code_Precedence = "F";
    source.Fail_Code_SPS_Folder = folder.string();
    // Every point within the limits: the copy holds the points' own codes.
    source.Test_Parms = {{{{"0", "0", "", "-100", "100", "F", "1"}}}};
    QCForm->RunAllBtn->click();
    const fs::path copy = folder / "Demo.fail_codes.s01";
    const std::string first = TestSupport::ReadFileBytes(copy);
    ASSERT_FALSE(first.empty());

    // Every point out of them: each would be marked F.
    source.Test_Parms = {{{{"0", "0", "", "100000", "200000", "F", "1"}}}};
    PressEscWhile(QCForm, [] {
        return QCForm->running && QCForm->StatusLabel->text().startsWith("Writing fail-code copy 1 of 1: Demo.fail_codes.s01, 4096 of 8000 records");
    });
    QCForm->RunAllBtn->click();
    EXPECT_EQ(QCForm->lines.size(), 8u) << "the lines are all processed before the copy";
    EXPECT_EQ(QCForm->StatusLabel->text().toStdString(),
              "8 of 8 lines processed; fail-code copies stopped: 0 of 1 written, " + copy.string() + " left as it was");
    EXPECT_TRUE(TestSupport::ReadFileBytes(copy) == first) << "the copy was replaced";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Demo.fail_codes.s01"});
    EXPECT_TRUE(QCForm->RunAllBtn->isEnabled());

    QCForm->RunAllBtn->click();
    EXPECT_EQ(QCForm->StatusLabel->text().toStdString(), "8 of 8 lines processed");
    EXPECT_FALSE(TestSupport::ReadFileBytes(copy) == first) << "the run without Esc writes the new copy";

    delete QCForm;
    QCForm = nullptr;
}

// The plot viewers open on the screen.
std::size_t ShownPlots() {
    std::size_t shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) shown += qobject_cast<TMultiplot*>(w) && w->isVisible();
    return shown;
}

// Esc while the QC window's Data Trend reads the stored results of the lines: the read ends before the
// next line, the status says how far it got, no plot opens, and a trend without Esc opens its plot.
TEST(MainStop, EscInTheQCWindowStopsTheTrendsReadOfTheStoredResults) {
    MainTest::MainFixture f;
    const TestSupport::ScopedEnv data{"XDG_DATA_HOME", f.dir.File("data").c_str()};
    OpenQCOnEightLines(f);
    if (HasFatalFailure()) return;
    QCForm->RunAllBtn->click();
    ASSERT_EQ(QCForm->lines.size(), 8u);

    PressEscWhile(QCForm, [] { return QCForm->running && QCForm->StatusLabel->text().startsWith("Reading the stored results of line 3 "); });
    QCForm->DataTrendBtn->click();
    QApplication::processEvents();
    EXPECT_EQ(QCForm->StatusLabel->text().toStdString(), "2 of 8 lines read (stopped)");
    EXPECT_EQ(ShownPlots(), 0u);
    EXPECT_FALSE(QCForm->running);
    EXPECT_TRUE(QCForm->DataTrendBtn->isEnabled());
    EXPECT_TRUE(QCForm->RunAllBtn->isEnabled());

    QCForm->DataTrendBtn->click();
    QApplication::processEvents();
    EXPECT_EQ(ShownPlots(), 1u);
    std::vector<QPointer<QWidget>> plots;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TMultiplot*>(w)) plots.emplace_back(w);
    for (const QPointer<QWidget>& plot : plots) delete plot.data();
    delete QCForm;
    QCForm = nullptr;
}

TEST(MainStop, EscInSetupWhileApplyReadsTheSurveyStopsTheReadAndTheNextToolReadsTheRest) {
    MainTest::MainFixture f;
    auto setup = std::make_unique<TSetup>();
    SetupForm = setup.get();
    f.main->WireOtherForms();
    f.StartDemo();
    // Source files long enough to be stopped in (reads report every 1000 records), listed in the
    // project file and taken into Setup by its Cancel.
    const std::vector<std::string> names = {"Big1.s01", "Big2.s01", "Big3.s01"};
    for (std::size_t i = 0; i < names.size(); ++i) WriteSourceFile(f, names[i], 6001 + 100 * static_cast<int>(i), 40, 60);
    ListSourceFiles(f, names);
    setup->CancelBtn->click();
    f.main->SetupBtn->click();
    ASSERT_TRUE(QTest::qWaitForWindowActive(setup.get()));

    PressEscWhile(setup.get(), [&f] { return f.main->RunningWork() == "Loading the survey"; });
    setup->ApplyBtn->click();
    EXPECT_FALSE(App::ProjectState().DataLoaded);
    EXPECT_LT(LoadedSourceLines(), 120) << "every file read whole";
    EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();
    EXPECT_TRUE(f.main->menuBar()->isEnabled());
    EXPECT_TRUE(setup->isEnabled());

    // What was not read is read when a tool needs the survey.
    f.main->MapBtn->click();
    EXPECT_TRUE(App::ProjectState().DataLoaded);
    EXPECT_EQ(LoadedSourceLines(), 120);
    setup.reset();
    SetupForm = nullptr;
}

// Esc while Setup's Apply reads again the files changed on disk: the file read again whole has its new
// records, the one being read is dropped, and the files after it keep what they held.
TEST(MainStop, EscWhileChangedFilesAreReadAgainKeepsTheFilesNotReachedAsTheyWere) {
    MainTest::MainFixture f;
    auto setup = std::make_unique<TSetup>();
    SetupForm = setup.get();
    f.main->WireOtherForms();
    const std::vector<std::string> names = {"Big1.s01", "Big2.s01", "Big3.s01"};
    for (std::size_t i = 0; i < names.size(); ++i) WriteSourceFile(f, names[i], 6001 + 100 * static_cast<int>(i), 40, 60);
    ListSourceFiles(f, names);
    f.StartDemo();
    ASSERT_TRUE(App::ProjectState().DataLoaded);
    ASSERT_EQ(LoadedSourceLines(), 120);
    f.main->SetupBtn->click();
    ASSERT_TRUE(QTest::qWaitForWindowActive(setup.get()));
    // A line more in each file, changed on disk.
    const auto later = fs::file_time_type::clock::now() + std::chrono::hours(1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        WriteSourceFile(f, names[i], 6001 + 100 * static_cast<int>(i), 41, 60);
        fs::last_write_time(f.demo / "SPS" / names[i], later);
    }
    PressEscWhile(setup.get(), [&f] { return f.main->statusBar()->currentMessage().startsWith("Reading Big2"); });
    setup->ApplyBtn->click();

    App::OpenProjectState& state = App::ProjectState();
    std::vector<std::pair<std::string, std::size_t>> held;
    for (std::int32_t i = 0; i < state.NumSFiles; ++i)
        held.emplace_back(state.SFileData[static_cast<std::size_t>(i)].name, state.SFileData[static_cast<std::size_t>(i)].lines.size());
    EXPECT_EQ(held, (std::vector<std::pair<std::string, std::size_t>>{{"Big1.s01", 41}, {"Big3.s01", 40}}));
    EXPECT_FALSE(state.DataLoaded);
    EXPECT_EQ(MainTest::Label(f.main->NoSLines), App::DatabaseCountText(81, 2));
    EXPECT_EQ(f.main->statusBar()->currentMessage().toStdString(), "Reading stopped: 2 of 3 source files read");
    setup.reset();
    SetupForm = nullptr;
}

// Esc while the map's read of the survey reads a source file: the files read whole before it stay
// loaded and counted, no file after it is read, and the status says how far the read got and that
// the map was not opened.
TEST(MainStop, EscWhileTheMapReadsTheSurveySaysHowFarItGot) {
    MainTest::MainFixture f;
    f.main->WireOtherForms();
    // The last file is too short to report progress: read, it would be read whole.
    const std::vector<std::string> names = {"Big1.s01", "Big2.s01", "Small3.s01"};
    WriteSourceFile(f, names[0], 6001, 40, 60);
    WriteSourceFile(f, names[1], 6101, 40, 60);
    WriteSourceFile(f, names[2], 6201, 5, 60);
    ListSourceFiles(f, names);
    const auto readingBig = [&f] { return f.main->statusBar()->currentMessage().startsWith("Reading Big"); };
    // The project's own read is stopped first, so that the map has a read to make.
    PressEscWhile(f.main.get(), readingBig);
    f.StartDemo();
    ASSERT_FALSE(App::ProjectState().DataLoaded);
    PressEscWhile(f.main.get(), readingBig);
    f.main->MapBtn->click();

    App::OpenProjectState& state = App::ProjectState();
    EXPECT_FALSE(state.DataLoaded);
    EXPECT_FALSE(MapForm && MapForm->isVisible());
    const std::int32_t files = state.NumSFiles;
    EXPECT_LT(files, 2);
    std::vector<std::string> loaded;
    for (std::int32_t i = 0; i < files; ++i) loaded.push_back(state.SFileData[static_cast<std::size_t>(i)].name);
    EXPECT_EQ(loaded, std::vector<std::string>(names.begin(), names.begin() + files)) << "a file after the stop was read";
    EXPECT_EQ(LoadedSourceLines(), 40 * files) << "a file read in part is not kept";
    EXPECT_EQ(MainTest::Label(f.main->NoSLines), App::DatabaseCountText(40 * files, files));
    EXPECT_EQ(f.main->statusBar()->currentMessage().toStdString(),
              "Reading stopped: " + std::to_string(files) + " of 3 source files read; the map was not opened");
    EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();

    // A read that goes to its end reads the rest, and what the stopped one said goes.
    f.main->MapBtn->click();
    EXPECT_TRUE(state.DataLoaded);
    EXPECT_EQ(LoadedSourceLines(), 85);
    EXPECT_EQ(f.main->statusBar()->currentMessage().toStdString().find("stopped"), std::string::npos);
}

// Esc from the program's first frame while it reads its project's survey at start: the file it was
// reading, and those after it, show nothing, their line-format and first records included, so that
// the records shown agree with the counts; the files it read whole show theirs; and a read that goes
// through shows them all again.
// A project opened before the window's first paint, as a script or a test opens one: the paint, and
// with it the start of the program, come while its survey is read. The start waits for the read: a
// project opened inside the read would free the lines the read fills.
TEST(MainStart, TheStartAfterTheFirstPaintWaitsForTheSurveyBeingRead) {
    MainTest::MainFixture f;
    WriteSourceFile(f, "Demo.s01", 6001, 300, 100);
    WriteSourceFile(f, "Demo.r01", 1001, 300, 100, "Demo.r01");
    f.main->show();
    // Each file's read lets the window paint as it begins.
    int looks = 0;
    bool startedInRead = false;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!f.main->statusBar()->currentMessage().startsWith("Reading Demo.")) return;
        ++looks;
        startedInRead = startedInRead || f.main->Started();
    });
    timer.start();
    f.StartDemo();
    timer.stop();
    ASSERT_GE(looks, 2);
    EXPECT_FALSE(startedInRead);
    ASSERT_TRUE(QTest::qWaitFor([&f] { return f.main->Started(); }, 30000));
    EXPECT_EQ(MainTest::Label(f.main->ProjectFileName), "Demo");
    EXPECT_EQ(MainTest::Label(f.main->NoSLines), "300 lines in 1 file ");
    EXPECT_EQ(MainTest::Label(f.main->NoRLines), "300 lines in 1 file ");
    EXPECT_EQ(LoadedSourceLines(), 300);
    EXPECT_TRUE(f.recorder.Asked().empty()) << f.recorder.Asked().front().Text;
}

TEST(MainStop, AReadStoppedAtStartShowsNoRecordOfTheFilesItDidNotKeep) {
    struct read_case {
        const char* pressedWhile;  // the status
        bool sourcesKept;
        const char* said;
    };
    const read_case cases[] = {
        {"Reading Demo.s01", false, "Reading stopped: 0 of 1 source files read"},
        {"Reading Demo.r01", true, "Reading stopped: 0 of 1 receiver files read"},
    };
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.pressedWhile);
        MainTest::MainFixture f;
        // Long enough for the reads to look at the stop inside them (every 1000 records); the sources
        // hold the project's only line-format record.
        WriteSourceFile(f, "Demo.s01", 6001, 40, 60);
        WriteSourceFile(f, "Demo.r01", 1001, 40, 60, "Demo.r01");
        const fs::path sources = f.demo / "SPS" / "Demo.s01";
        std::string text = TestSupport::ReadFileBytes(sources);
        text.insert(text.find('\n') + 1, "H31 Line number format         Line 2-11 Point 12-21;\r\n");
        TestSupport::WriteFileBytes(sources, text);
        // Opened once, the project is the one the program starts with.
        f.StartDemo();
        const auto shown = [&f] {
            return std::vector<std::string>{MainTest::Label(f.main->H31), MainTest::Label(f.main->SRecord1),
                                            MainTest::Label(f.main->RRecord1), MainTest::Label(f.main->NoSLines),
                                            MainTest::Label(f.main->NoRLines)};
        };
        const std::vector<std::string> whole = shown();
        ASSERT_EQ(whole[0].rfind("H31 ", 0), 0u);
        ASSERT_EQ(whole[1].rfind("S   6001.00", 0), 0u);
        ASSERT_EQ(whole[2].rfind("R   1001.00", 0), 0u);

        f.main.reset();
        f.main = std::make_unique<TMain>();
        f.main->Session().ClearStore();
        PressEscWhile(f.main.get(), [&f, &c] { return f.main->statusBar()->currentMessage().startsWith(c.pressedWhile); });
        f.ShowStarted();
        EXPECT_FALSE(App::ProjectState().DataLoaded);
        EXPECT_EQ(f.main->statusBar()->currentMessage().toStdString(), c.said);
        const std::string none = "(none)", empty = App::DatabaseCountText(0, 0);
        const std::vector<std::string> kept = c.sourcesKept ? std::vector<std::string>{whole[0], whole[1], none, whole[3], empty}
                                                            : std::vector<std::string>{none, none, none, empty, empty};
        EXPECT_EQ(shown(), kept);
        EXPECT_TRUE(f.Errors().empty()) << f.Errors().front();

        f.main->MapBtn->click();
        EXPECT_TRUE(App::ProjectState().DataLoaded);
        EXPECT_EQ(shown(), whole);
    }
}

// Esc pressed as the user presses it, from the scan's hook on whichever thread counts the work: a
// worker waits until the window has seen it, so that its phase cannot end first; on the window's own
// thread the window looks at its events at once, as it does every few tens of milliseconds. The status
// the window shows as the key is pressed goes in `status`.
void PressEscFromScan(QMainWindow* window, Scan::ScanStop& stop, QString& status) {
    const auto press = [window, &status] {
        status = window->statusBar()->currentMessage();
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window, Qt::Key_Escape);
    };
    if (QThread::currentThread() == qApp->thread()) {
        press();
        stop.StoppedNow();
        return;
    }
    QMetaObject::invokeMethod(qApp, press, Qt::QueuedConnection);
    for (int waited = 0; waited < 20000 && !stop.Stopped(); ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

using PhaseWork = std::array<std::int64_t, Scan::ScanPhaseCount>;

std::int64_t Of(const PhaseWork& work, Scan::scan_phase phase) { return work[static_cast<std::size_t>(phase)]; }

// Runs the Scan through its button; with a phase, Esc is pressed in its middle: the first time it
// counts work done once it was entered `entries` times, or `asEntered` as it is entered the
// `entries`th time. What each phase did comes back, and the status shown at Esc in `statusAtEsc`.
PhaseWork ScanWithEscIn(MainTest::MainFixture& f, std::optional<Scan::scan_phase> phase, int entries = 1,
                        bool asEntered = false, QString* statusAtEsc = nullptr) {
    QString status;
    PhaseWork work{};
    Scan::ScanStop::watch& watch = Scan::ScanStop::Watch();
    std::atomic<int> entered = 0;
    std::atomic<bool> pressed = false;
    watch.entered = [&](Scan::scan_phase p, Scan::ScanStop& stop) {
        if (phase && p == *phase && ++entered == entries && asEntered && !pressed.exchange(true))
            PressEscFromScan(f.main.get(), stop, status);
    };
    watch.progressed = [&](Scan::scan_phase p, Scan::ScanStop& stop) {
        if (phase && p == *phase && entered >= entries && !pressed.exchange(true))
            PressEscFromScan(f.main.get(), stop, status);
    };
    watch.ended = [&work](const PhaseWork& done) { work = done; };
    f.main->ScanBtn->click();
    watch = {};
    if (statusAtEsc) *statusAtEsc = status;
    return work;
}

// Sets a key of the project file's [SCAN] section.
void SetScanOption(MainTest::MainFixture& f, const std::string& key, const char* value) {
    std::string prj = TestSupport::ReadFileBytes(f.prj);
    const std::size_t at = prj.find("\r\n" + key + "=");
    ASSERT_NE(at, std::string::npos) << key;
    const std::size_t from = at + 2 + key.size() + 1;
    prj.replace(from, prj.find("\r\n", from) - from, value);
    TestSupport::WriteFileBytes(f.prj, prj);
}

// A survey of 100 source lines of 120 shots, as many receiver lines of 120 stations and a relation
// line of a record per shot for each source line, over the demo's files: each phase of the Scan has
// lines enough to be stopped in its middle, each file more records than a format check reads between
// its looks at the stop, and each gather file several pieces to write.
void WriteScanSurvey(MainTest::MainFixture& f) {
    WriteSourceFile(f, "Demo.s01", 6001, 100, 120);
    WriteSourceFile(f, "Demo.r01", 2001, 100, 120, "Demo.r01");
    WriteDemoRecords(f, "Demo.x01", "Demo.x01", 17, 6001, 100, 120);
}

const char* const SideEndings[] = {".ShotGather.csv", ".RcvrGather.csv", ".RelSum.csv"};

// Esc in the middle of each phase of the Scan ends it there: the phase does not go on, no later phase
// does any work, no side file of the phase or after it is written or offered and none stands half
// written, and the report's last line and the status say where the Scan stopped.
TEST(MainStop, EscInTheMiddleOfEachPhaseOfTheScanStopsItThere) {
    using Scan::scan_phase;
    struct phase_case {
        const char* name;
        scan_phase phase;
        int entries;
        // The status and the report's last line; a file of the survey as "<SPS>/", of the reports as
        // "<Reports>/". Ending with "...": how it begins (the checks run side by side, and the line
        // says how far the report got).
        const char* note;
        std::vector<const char*> written;      // side files the Scan wrote before the stop
        std::vector<scan_phase> untouched;     // phases that did no work
        bool asEntered = false;                // Esc as the phase is entered, not in its middle
    };
    struct variant {
        const char* name;
        std::vector<const char*> off;  // options of the project turned off
        std::vector<phase_case> cases;
    };
    const std::vector<scan_phase> gathers = {scan_phase::ShotGathers, scan_phase::ReceiverGathers, scan_phase::SideFiles};
    const variant variants[] = {
        {"every check",
         {},
         {{"format", scan_phase::Format, 1, "Scan stopped while checking the format of ...", {}, gathers},
          {"relation summary", scan_phase::RelationSummary, 1, "Scan stopped while ...", {}, gathers},
          {"shot gathers", scan_phase::ShotGathers, 1, "Scan stopped while calculating shot gathers", {},
           {scan_phase::ReceiverGathers, scan_phase::SideFiles}},
          {"receiver gathers", scan_phase::ReceiverGathers, 1, "Scan stopped while calculating receiver gathers",
           {".ShotGather.csv"}, {}},
          {"writing the shot gathers", scan_phase::SideFiles, 1,
           "Scan stopped while writing the side file <Reports>/DemoScan.ShotGather.csv", {}, {scan_phase::ReceiverGathers}},
          {"writing the receiver gathers", scan_phase::SideFiles, 2,
           "Scan stopped while writing the side file <Reports>/DemoScan.RcvrGather.csv", {".ShotGather.csv"}, {}},
          {"writing the relation summary", scan_phase::SideFiles, 3,
           "Scan stopped while writing the side file <Reports>/DemoScan.RelSum.csv", {".ShotGather.csv", ".RcvrGather.csv"},
           {}, true}}},
        // One file's format alone: a check that went on after Esc would check it to its end.
        {"the source file's format only",
         {"Check_Receivers", "Check_Relational"},
         {{"source format", scan_phase::Format, 1, "Scan stopped while checking the format of Source file <SPS>/Demo.s01", {},
           gathers}}},
        {"source lines only",
         {"Check_Format", "Check_Receivers", "Check_Relational"},
         {{"source integrity", scan_phase::Integrity, 1,
           "Scan stopped while checking the record integrity of Source file <SPS>/Demo.s01", {}, {}}}},
        {"receiver lines only",
         {"Check_Format", "Check_Sources", "Check_Relational"},
         {{"receiver integrity", scan_phase::Integrity, 1,
           "Scan stopped while checking the record integrity of Receiver file <SPS>/Demo.r01", {}, {}}}},
        {"relation lines only",
         {"Check_Format", "Check_Sources", "Check_Receivers"},
         {{"relation integrity", scan_phase::Integrity, 1,
           "Scan stopped while checking the record integrity of Relation file <SPS>/Demo.x01", {}, gathers}}},
    };
    for (const variant& v : variants) {
        SCOPED_TRACE(v.name);
        MainTest::MainFixture f;
        WriteScanSurvey(f);
        for (const char* option : v.off) SetScanOption(f, option, "0");
        f.StartDemo();
        f.ShowStarted();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.main.get()));
        const fs::path reports = f.demo / "Reports";
        const auto clear = [&] {
            delete f.main->ScanReportView();
            for (const char* ending : SideEndings) fs::remove(reports / (std::string("DemoScan") + ending));
        };
        const PhaseWork whole = ScanWithEscIn(f, std::nullopt);
        for (const phase_case& c : v.cases) {
            SCOPED_TRACE(c.name);
            ASSERT_GT(Of(whole, c.phase), 2);
            clear();
            const std::size_t askedBefore = f.recorder.Asked().size();

            QString statusAtEsc;
            const PhaseWork done = ScanWithEscIn(f, c.phase, c.entries, c.asEntered, &statusAtEsc);
            EXPECT_LT(Of(done, c.phase), Of(whole, c.phase)) << "the phase went on after Esc";
            for (const scan_phase later : c.untouched) EXPECT_EQ(Of(done, later), 0) << Scan::ScanPhaseWords(later);
            const std::string report = TestSupport::ReadFileBytes((reports / "DemoScan.txt").string());
            const std::size_t last = report.rfind("\r\n", report.size() - 3);
            ASSERT_NE(last, std::string::npos);
            const std::string lastLine = report.substr(last + 2);
            std::string note = c.note;
            for (const auto& [mark, folder] : {std::pair{"<SPS>", f.demo / "SPS"}, std::pair{"<Reports>", reports}})
                if (const std::size_t at = note.find(mark); at != std::string::npos) note.replace(at, std::strlen(mark), folder.string());
            if (note.ends_with("...")) {
                EXPECT_EQ(lastLine.rfind(note.substr(0, note.size() - 3), 0), 0u) << lastLine;
            } else {
                EXPECT_EQ(lastLine, note + "\r\n");
            }
            EXPECT_EQ(f.main->statusBar()->currentMessage().toStdString() + "\r\n", lastLine);
            // While a side file was written the status said which, as the note that it stopped there does.
            const std::string writing = "Scan stopped while writing";
            if (c.phase == scan_phase::SideFiles) {
                EXPECT_EQ(statusAtEsc.toStdString(), "Writing" + note.substr(writing.size()));
            }
            EXPECT_EQ(report.find("TOTALS"), std::string::npos);
            EXPECT_NE(f.main->ScanReportView(), nullptr) << "the report shows what was checked";
            for (const char* ending : SideEndings) {
                const bool kept = std::any_of(c.written.begin(), c.written.end(),
                                              [&](const char* w) { return std::strcmp(w, ending) == 0; });
                EXPECT_EQ(fs::exists(reports / (std::string("DemoScan") + ending)), kept) << ending;
                for (std::size_t q = askedBefore; q < f.recorder.Asked().size(); ++q) {
                    const std::string& text = f.recorder.Asked()[q].Text;
                    if (!kept && text.find("Open file?") != std::string::npos) {
                        EXPECT_EQ(text.find(ending), std::string::npos) << text;
                    }
                }
            }
            for (const auto& entry : fs::directory_iterator(reports))
                EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
            EXPECT_TRUE(f.main->ScanBtn->isEnabled());
        }
        clear();
    }
}

// Closing the program while the Scan's checks run on another thread asks whether to stop it, and
// while the question is open the checks wait for the answer: No lets the Scan go on to its end, Yes
// stops it where it was, says so, and the program closes after it.
TEST(MainStop, TheScansChecksWaitWhileClosingAsksWhetherToStopIt) {
    // One thread for the checks beside the window's.
    const TestSupport::ScopedCpuLimit limit(2);
    ASSERT_TRUE(limit.Ok()) << "the process may not use 2 processors here";
    for (const int answer : {Gui::IDNO, Gui::IDYES}) {
        SCOPED_TRACE(answer == Gui::IDYES ? "Yes" : "No");
        MainTest::MainFixture f;
        WriteScanSurvey(f);
        f.StartDemo();
        f.ShowStarted();
        const fs::path reports = f.demo / "Reports";
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        std::atomic<Scan::ScanStop*> scan = nullptr;
        Scan::ScanStop::watch& watch = Scan::ScanStop::Watch();
        watch.holding = [&] {
            const std::lock_guard lock(mutex);
            holding = true;
            changed.notify_all();
        };
        bool asked = false, held = false;
        std::atomic<bool> workerWaited = false;
        // The user closes the program once the checks of the lines have begun; the checks' thread
        // waits for the question, so that it has lines left to check however slowly the window
        // comes to its events.
        watch.progressed = [&](Scan::scan_phase phase, Scan::ScanStop& stop) {
            if (phase != Scan::scan_phase::Integrity) return;
            if (!scan.exchange(&stop))
                QMetaObject::invokeMethod(f.main.get(), [&f] { f.main->close(); }, Qt::QueuedConnection);
            if (QThread::currentThread() == qApp->thread() || workerWaited.exchange(true)) return;
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return asked; });
        };
        PhaseWork whenHeld{}, later{};
        const auto doneNow = [&] {
            PhaseWork work{};
            for (std::size_t p = 0; p < Scan::ScanPhaseCount; ++p) work[p] = scan.load()->Done(static_cast<Scan::scan_phase>(p));
            return work;
        };
        const Gui::ModalResponder recorder = Gui::SetModalResponder([&](const Gui::ModalQuestion& q) {
            if (q.Text != "Scan is running.\n\nStop it and exit?") return Gui::ModalAnswer{};
            {
                std::unique_lock lock(mutex);
                asked = true;
                changed.notify_all();
                held = changed.wait_for(lock, std::chrono::seconds(10), [&] { return holding; });
            }
            whenHeld = doneNow();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            later = doneNow();
            return Gui::ModalAnswer{answer, {}, {}};
        });
        f.main->ScanBtn->click();
        Gui::SetModalResponder(recorder);
        watch = {};
        ASSERT_TRUE(asked);
        EXPECT_TRUE(held) << "the checks went on while the question was open";
        EXPECT_EQ(whenHeld, later);
        const std::string report = TestSupport::ReadFileBytes((reports / "DemoScan.txt").string());
        if (answer == Gui::IDNO) {
            EXPECT_NE(report.find("TOTALS"), std::string::npos);
            for (const char* ending : SideEndings) EXPECT_TRUE(fs::exists(reports / (std::string("DemoScan") + ending)));
        } else {
            const std::size_t last = report.rfind("\r\n", report.size() - 3);
            ASSERT_NE(last, std::string::npos);
            EXPECT_EQ(report.substr(last + 2).rfind("Scan stopped while ", 0), 0u) << report.substr(last + 2);
            EXPECT_EQ(f.main->statusBar()->currentMessage().toStdString() + "\r\n", report.substr(last + 2));
            for (const char* ending : SideEndings) EXPECT_FALSE(fs::exists(reports / (std::string("DemoScan") + ending)));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(f.main->isVisible(), answer == Gui::IDNO);
        delete f.main->ScanReportView();
    }
}

}  // namespace

namespace {

// Finds the database window's tool of that name, queues its answers and Yes to the stop question,
// presses Esc once `pressWhen` holds while the main window shows the progress, and runs the tool.
void StopDatabaseTool(MainTest::WiredFixture& f, const char* name, std::vector<Gui::ModalAnswer> answers,
                      std::function<bool()> pressWhen, const std::string& question = "Stop the interpolation?",
                      const std::function<void()>& select = {}) {
    f.ShowStarted();
    f.main->DatabaseBtn->click();
    // What the windows put off till the events are seen asks its questions before the tool's.
    QTest::qWait(50);
    if (select) select();
    QAction* tool = nullptr;
    for (QAction* action : f.database->findChildren<QAction*>())
        if (action->text() == QString::fromUtf8(name)) tool = action;
    ASSERT_NE(tool, nullptr) << name;
    for (Gui::ModalAnswer& answer : answers) f.recorder.Queue(std::move(answer));
    f.recorder.QueueResult(Gui::IDYES);
    PressEscWhile(f.database.get(), [&f, pressWhen] { return !f.main->ProgressBar->isHidden() && pressWhen(); });
    tool->trigger();
    ASSERT_GE(f.recorder.Asked().size(), 2u);
    EXPECT_EQ(f.recorder.Asked()[f.recorder.Asked().size() - 2].Text, question);
    EXPECT_TRUE(f.database->isEnabled());
    EXPECT_TRUE(f.main->menuBar()->isEnabled());
    EXPECT_TRUE(f.main->ProgressBar->isHidden());
}

// The box of a tool stopped part way: "<begins>N<ends>", N neither 0 nor all.
void ExpectStoppedPartWay(const std::string& text, const std::string& begins, const std::string& ends) {
    EXPECT_EQ(text.rfind(begins, 0), 0u) << text;
    EXPECT_NE(text.find(ends), std::string::npos) << text;
    EXPECT_EQ(text.find(begins + "0 "), std::string::npos) << text;
}

// How many points of the line `changed` holds for.
std::size_t ChangedPoints(const Domain::SPS::TLineData& line, const std::function<bool(const Domain::SPS::point_struct&)>& changed) {
    return static_cast<std::size_t>(std::count_if(line.points.begin(), line.points.end(), changed));
}

// The lines of the file changed whole, each line changed whole or not at all and the changed ones first.
std::size_t WholeLinesChanged(const Domain::SPS::TFileData& file,
                              const std::function<bool(const Domain::SPS::point_struct&)>& changed) {
    std::size_t whole = 0;
    for (std::size_t l = 0; l < file.lines.size(); ++l) {
        const std::size_t count = ChangedPoints(file.lines[l], changed);
        EXPECT_TRUE(count == 0 || count == file.lines[l].points.size()) << "line " << l << ": " << count << " points";
        EXPECT_TRUE(count == 0 || l == whole) << "the lines in order";
        whole += count > 0;
    }
    return whole;
}

}  // namespace

// Esc while the database window's Interpolate Depths from Bathymetry File reads the soundings, and
// while it interpolates: "Stop the interpolation?" Yes ends it there, whole lines changed or none,
// the file marked as edited only when a line of it was, and the box says how far it got.
TEST(MainStop, EscStopsTheBathymetryInterpolationBetweenLines) {
    enum class Phase { Reading, Interpolating };
    for (const Phase phase : {Phase::Reading, Phase::Interpolating}) {
        SCOPED_TRACE(phase == Phase::Reading ? "reading" : "interpolating");
        // 40 lines of 500 shots, all where the demo's first shot is.
        MainTest::WiredFixture f([](MainTest::WiredFixture& w) { WriteSourceFile(w, "Demo.s01", 6001, 40, 500); });
        f.ShowStarted();
        App::OpenProjectState& state = App::ProjectState();
        ASSERT_EQ(state.NumSFiles, 1);
        Domain::SPS::TFileData& file = state.SFileData[0];
        ASSERT_EQ(file.lines.size(), 40u);
        const double e = file.lines[0].points[0].easting, n = file.lines[0].points[0].northing;
        const auto deep = [](const Domain::SPS::point_struct& p) { return std::fabs(p.attributes[4] - 42.0) < 1e-6; };
        ASSERT_FALSE(deep(file.lines[0].points[0]));
        // 30,000 soundings of depth 42 on a 25 m grid round them, five of them within the radius.
        std::string records;
        char record[64];
        for (int i = -100; i < 100; ++i)
            for (int j = -75; j < 75; ++j) {
                std::snprintf(record, sizeof record, "%12.2f%12.2f%6.1f\n", e + 25.0 * i, n + 25.0 * j, 42.0);
                records += record;
            }
        const fs::path data = f.dir.Path() / "soundings.txt";
        TestSupport::WriteFileBytes(data, records);
        // Fixed width, sources only, radius 30.
        StopDatabaseTool(f, "Interpolate Depths from Bathymetry File",
                         {{1, {}, {0, 1, 30, 1, 0, 0, 0}, {data.string(), std::string(12, 'X') + std::string(12, 'Y') + "ZZZZZZ", ""}}},
                         [&] { return (phase == Phase::Reading) == (ChangedPoints(file.lines[0], deep) == 0); });
        const std::size_t whole = WholeLinesChanged(file, deep);
        if (phase == Phase::Reading) {
            EXPECT_EQ(whole, 0u);
            EXPECT_FALSE(file.unsaved);
            EXPECT_EQ(f.recorder.Last().Text, "Interpolate Depths from Bathymetry File stopped: " + data.string() +
                                                  " not read whole, no depth changed");
        } else {
            EXPECT_GT(whole, 0u);
            EXPECT_LT(whole, 40u);
            EXPECT_TRUE(file.unsaved);
            EXPECT_EQ(f.recorder.Last().Text, "Interpolate Depths from Bathymetry File stopped: " + std::to_string(whole) +
                                                  " of 40 lines interpolated\n\nSelect File | Save All from menu to save "
                                                  "all changes to file");
        }
    }
}

// Esc while Interpolate Receiver Depths from Source Depths gives the receivers the depths of the
// shots round them: "Stop the interpolation?" Yes ends it between lines and the box says how far it got.
TEST(MainStop, EscStopsTheReceiverDepthInterpolationBetweenLines) {
    // 40 lines of 500 receivers, all where the demo's first receiver is, and the demo's shots 17.5
    // deep in water.
    MainTest::WiredFixture f([](MainTest::WiredFixture& w) {
        WriteSourceFile(w, "Demo.r01", 1001, 40, 500, "Demo.r01");
        std::istringstream in(TestSupport::ReadFileBytes((w.demo / "SPS" / "Demo.s01").string()));
        std::string text;
        for (std::string record; std::getline(in, record);) {
            if (record.rfind("S", 0) == 0) record.replace(40, 6, "  17.5");
            text += record + "\n";
        }
        TestSupport::WriteFileBytes((w.demo / "SPS" / "Demo.s01").string(), text);
    });
    f.ShowStarted();
    App::OpenProjectState& state = App::ProjectState();
    ASSERT_EQ(state.NumRFiles, 1);
    Domain::SPS::TFileData& file = state.RFileData[0];
    ASSERT_EQ(file.lines.size(), 40u);
    const double before = file.lines[0].points[0].attributes[4];
    const auto changed = [before](const Domain::SPS::point_struct& p) { return p.attributes[4] != before; };
    StopDatabaseTool(f, "Interpolate Receiver Depths from Source Depths", {{1, {}, {}, {"32000"}}},
                     [&] { return ChangedPoints(file.lines[0], changed) > 0; });
    const std::size_t whole = WholeLinesChanged(file, changed);
    EXPECT_GT(whole, 0u);
    EXPECT_LT(whole, 40u);
    EXPECT_TRUE(file.unsaved);
    EXPECT_EQ(f.recorder.Last().Text,
              "Interpolate Receiver Depths from Source Depths stopped: " + std::to_string(whole) + " of 40 lines interpolated");
}

// Esc while Extract Bathymetry writes the receivers of a file: "Stop the extraction?" Yes leaves no
// file, whole or half, under the name chosen, and the box says so.
TEST(MainStop, EscStopsExtractBathymetryWithoutAFile) {
    MainTest::WiredFixture f([](MainTest::WiredFixture& w) { WriteSourceFile(w, "Demo.r01", 1001, 40, 500, "Demo.r01"); });
    f.ShowStarted();
    const fs::path folder = f.dir.Path() / "extracted";
    fs::create_directories(folder);
    const std::string path = (folder / "bathy.csv").string();
    int asked = 0;
    // Pressed at the second look at the stop, once some lines were written.
    StopDatabaseTool(f, "Extract Bathymetry", {{Gui::IDOK, {}, {}}, {1, path, {}}}, [&asked] { return ++asked == 2; },
                     "Stop the extraction?",
                     [&f] { f.database->Contents->setCurrentItem(f.database->CategoryNodes[App::KIND_RECEIVER]->child(0)); });
    const std::string text = f.recorder.Last().Text;
    ExpectStoppedPartWay(text, "Extract Bathymetry stopped after ", " of 40 lines: " + path + " not written");
    EXPECT_TRUE(fs::is_empty(folder)) << "no file, and no temporary file left";
}

// Esc while Import Data reads its file: "Stop the import?" Yes imports nothing and says so.
TEST(MainStop, EscStopsImportDataWhileItReads) {
    MainTest::WiredFixture f;
    f.ShowStarted();
    std::string records;
    char record[32];
    for (int sp = 1; sp <= 30000; ++sp) {
        std::snprintf(record, sizeof record, "%10d%8.1f\n", sp, 7.5);
        records += record;
    }
    const fs::path data = f.dir.Path() / "values.txt";
    TestSupport::WriteFileBytes(data, records);
    Domain::SPS::TFileData& file = App::ProjectState().SFileData[0];
    const double before = file.lines[0].points[0].attributes[0];
    // Fixed width, by point number, the first attribute replaced; every line of the sources chosen.
    StopDatabaseTool(f, "Import Data to Current Table", {{1, {}, {0, 1, 1, 0, 0}, {data.string(), std::string(10, 'p') + std::string(8, 'x'), ""}}},
                     [] { return true; }, "Stop the import?",
                     [&f] { f.database->Contents->setCurrentItem(f.database->CategoryNodes[App::KIND_SOURCE]->child(0)); });
    EXPECT_EQ(f.recorder.Last().Text, "Import Data stopped: " + data.string() + " not read whole, nothing imported");
    EXPECT_EQ(file.lines[0].points[0].attributes[0], before);
    EXPECT_FALSE(file.unsaved);
}

// Esc while Export Data from Current Table writes the lines chosen: "Stop the export?" Yes leaves
// the file that stood under the name as it was, no temporary file beside it, and the box says how
// far it got.
TEST(MainStop, EscStopsTheTableExportWithoutReplacingTheFile) {
    MainTest::WiredFixture f([](MainTest::WiredFixture& w) { WriteSourceFile(w, "Demo.s01", 6001, 40, 500); });
    f.ShowStarted();
    const fs::path folder = f.dir.Path() / "exported";
    fs::create_directories(folder);
    const std::string path = (folder / "table.csv").string();
    TestSupport::WriteFileBytes(path, "mine\r\n");
    // CSV with a title row, the file there replaced; pressed once some lines were written.
    const auto written = [&folder, &path] {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path() != path && entry.file_size() > 0) return true;
        return false;
    };
    StopDatabaseTool(f, "Export Data from Current Table", {{1, path, {1, 1}}, {Gui::IDYES, {}, {}}}, written,
                     "Stop the export?",
                     [&f] { f.database->Contents->setCurrentItem(f.database->CategoryNodes[App::KIND_SOURCE]->child(0)); });
    const std::string text = f.recorder.Last().Text;
    ExpectStoppedPartWay(text, "Export Data stopped after ", " of 40 lines: " + path + " not written");
    EXPECT_TRUE(TestSupport::ReadFileBytes(path) == "mine\r\n") << "the file was replaced";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "a temporary file left";
}

// Esc while the database window writes its edited files, by Save All and by the Yes to the quit's
// "Save changes to files?": "Stop the save?" Yes leaves the file being written as it was on disk, no
// temporary file beside it, its edits in memory and its unsaved mark, so that the quit asks again;
// the box says how far it got. Saved again without Esc, the file holds what the writer writes.
TEST(MainStop, EscStopsTheSaveOfTheDatabaseFilesLeavingTheFileAsItWas) {
    enum class Road { SaveAll, Quit };
    for (const Road road : {Road::SaveAll, Road::Quit}) {
        SCOPED_TRACE(road == Road::SaveAll ? "Save All" : "quit");
        // 40 receiver lines of 500 points: the stop is looked at several times in the file.
        MainTest::WiredFixture f([](MainTest::WiredFixture& w) { WriteSourceFile(w, "Demo.r01", 1001, 40, 500, "Demo.r01"); });
        f.ShowStarted();
        f.main->DatabaseBtn->click();
        QTest::qWait(50);
        App::OpenProjectState& state = App::ProjectState();
        ASSERT_EQ(state.NumSFiles, 1);
        ASSERT_EQ(state.NumRFiles, 1);
        const Domain::SPS::TFileData& sources = state.SFileData[0];
        const Domain::SPS::TFileData& receivers = state.RFileData[0];
        const fs::path folder = fs::path(receivers.fullPath).parent_path();
        const std::string sourcesBefore = TestSupport::ReadFileBytes(sources.fullPath);
        const std::string receiversBefore = TestSupport::ReadFileBytes(receivers.fullPath);
        // A line of each file deleted in the window; with Save All the sources are written first.
        const auto deleteLine = [&f](const char* category, const char* line) {
            QTreeWidgetItem* node = MainTest::LineNode(*f.database, category, line);
            ASSERT_NE(node, nullptr) << line;
            f.database->Contents->setCurrentItem(node);
            f.recorder.QueueResult(Gui::IDOK);
            f.database->DeleteLines->trigger();
        };
        if (road == Road::SaveAll) deleteLine("Source", "5002.00");
        deleteLine("Receiver", "1001.00");
        ASSERT_EQ(receivers.lines.size(), 39u);
        ASSERT_TRUE(receivers.HoldsUnsavedEdits());
        const std::size_t files = road == Road::SaveAll ? 2 : 1;

        // Pressed once part of the receivers is in the temporary file.
        const auto writingReceivers = [&folder] {
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind(".Demo.r01.", 0) == 0 && entry.path().extension() == ".tmp" && entry.file_size() > 0) return true;
            }
            return false;
        };
        PressEscWhile(f.database.get(), [&f, writingReceivers] { return !f.main->ProgressBar->isHidden() && writingReceivers(); });
        const std::size_t asked = f.recorder.Asked().size();
        if (road == Road::SaveAll) {
            f.recorder.QueueResult(Gui::IDOK);   // "All unsaved files will be overwritten ..."
            f.recorder.QueueResult(Gui::IDYES);  // "Stop the save?"
            f.database->SaveAll->trigger();
        } else {
            f.recorder.QueueResult(Gui::IDYES);  // "Save changes to files?"
            f.recorder.QueueResult(Gui::IDYES);  // "Stop the save?"
            EXPECT_FALSE(f.main->close()) << "the program stays with the edits";
        }
        ASSERT_EQ(f.recorder.Asked().size(), asked + 3);
        EXPECT_EQ(f.recorder.Asked()[asked + 1].Text, "Stop the save?");
        EXPECT_EQ(f.recorder.Last().Text, std::string(road == Road::SaveAll ? "Save All stopped" : "Save stopped") +
                                              " after " + std::to_string(files - 1) + " of " + std::to_string(files) +
                                              (files == 1 ? " file: " : " files: ") + receivers.fullPath + " not written");
        EXPECT_TRUE(TestSupport::ReadFileBytes(receivers.fullPath) == receiversBefore) << "the receivers were written";
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
        EXPECT_EQ(receivers.lines.size(), 39u);
        EXPECT_TRUE(receivers.HoldsUnsavedEdits());
        EXPECT_TRUE(f.main->isVisible());
        EXPECT_TRUE(f.main->ProgressBar->isHidden());
        EXPECT_TRUE(f.database->isEnabled());
        if (road == Road::SaveAll) {
            EXPECT_FALSE(sources.HoldsUnsavedEdits()) << "the sources were written before the stop";
            EXPECT_FALSE(TestSupport::ReadFileBytes(sources.fullPath) == sourcesBefore);
        }

        // The quit asks about the receivers still; Cancel stays.
        const std::size_t beforeQuit = f.recorder.Asked().size();
        f.recorder.QueueResult(Gui::IDCANCEL);
        EXPECT_FALSE(f.main->close());
        ASSERT_EQ(f.recorder.Asked().size(), beforeQuit + 1);
        EXPECT_EQ(f.recorder.Last().Text.rfind("Save changes to files?", 0), 0u) << f.recorder.Last().Text;

        // Without Esc the file is written whole, as the writer writes it with no progress.
        const std::string reference = (f.dir.Path() / "reference.r01").string();
        ASSERT_TRUE(Database::SaveFile(state.RFileData[0], reference).ok);
        f.recorder.QueueResult(Gui::IDOK);
        f.database->SaveAll->trigger();
        EXPECT_EQ(f.recorder.Last().Text, "All unsaved files will be overwritten with the latest database changes");
        EXPECT_FALSE(receivers.HoldsUnsavedEdits());
        EXPECT_TRUE(TestSupport::ReadFileBytes(receivers.fullPath) == TestSupport::ReadFileBytes(reference));
        EXPECT_EQ(MainTest::ReadBack('R', receivers.fullPath).lines.size(), 39u);
    }
}

namespace {

// A current file of one record a second from 07:50 to 08:50 on the demo's day, the vessel going north
// and the current setting east, listed as the project's current file.
void ListCurrentFile(MainTest::WiredFixture& f) {
    std::string text = "DATE_TIME,Note,gpsEast,GPSNorth,Lat,Lon,LayerVel_avg,LayerDir_avg\r\n";
    char record[96];
    for (int s = 0; s < 3600; ++s) {
        std::snprintf(record, sizeof record, "2026-12-15T%02d:%02d:%02d,ok,0,2,55.9,11.5,1.0,80\r\n", 7 + (50 + s / 60) / 60,
                      (50 + s / 60) % 60, s % 60);
        text += record;
    }
    const std::string csv = (f.demo / "currents.csv").string();
    TestSupport::WriteFileBytes(csv, text);
    std::string project = TestSupport::ReadFileBytes(f.prj);
    const std::string none = "[Current]\r\nNumFiles=0\r\nFileFormat=0\r\n";
    ASSERT_NE(project.find(none), std::string::npos);
    project.replace(project.find(none), none.size(),
                    "[Current]\r\nNumFiles=1\r\nPath_0=" + csv + "\r\nName_0=currents.csv\r\nStatus_0=0\r\nFileFormat=1\r\n");
    TestSupport::WriteFileBytes(f.prj, project);
}

// The shots of the open survey's source lines that carry a current.
std::size_t ShotsWithCurrents() {
    std::size_t shots = 0;
    App::OpenProjectState& state = App::ProjectState();
    for (std::int32_t i = 0; i < state.NumSFiles; ++i)
        for (const Domain::SPS::TLineData& line : state.SFileData[static_cast<std::size_t>(i)].lines)
            for (const auto& p : line.points) shots += p.current().IsSet() && p.current()->has_data;
    return shots;
}

}  // namespace

// Esc while the current tools read the current file, match it to the shots, or write the report:
// "Stop the ...?" Yes ends the work there and the box says how far it got. A file read in part is
// read again next time, a matching stopped stores nothing and leaves the shots as they were, and a
// report stopped leaves the file that stood under its name.
TEST(MainStop, EscStopsTheCurrentToolsProcessAndReport) {
    enum class Phase { Reading, Matching, Reporting };
    struct phase_case {
        Phase phase;
        const char* question;
        // What the tools' status says when Esc is pressed.
        std::function<bool(const QString&)> pressWhen;
    };
    const phase_case cases[] = {
        {Phase::Reading, "Stop the processing?", [](const QString& status) { return status.startsWith("Read file: "); }},
        {Phase::Matching, "Stop the processing?", [](const QString& status) { return status.startsWith("Processing file "); }},
        {Phase::Reporting, "Stop the report?",
         [](const QString& status) { return !status.isEmpty() && !status.startsWith("Compute crossline"); }},
    };
    for (const phase_case& c : cases) {
        SCOPED_TRACE(c.question + std::to_string(static_cast<int>(c.phase)));
        // 40 lines of 60 shots, all at the time of the demo's first shot.
        MainTest::WiredFixture f([](MainTest::WiredFixture& w) {
            WriteSourceFile(w, "Demo.s01", 6001, 40, 60);
            ListCurrentFile(w);
        });
        f.ShowStarted();
        f.main->CurrentBtn->click();
        auto* tools = f.main->findChild<TCurrentUtilsForm*>();
        ASSERT_NE(tools, nullptr);
        const std::string report = tools->ReportBase() + ".csv";
        if (c.phase == Phase::Reporting) {
            tools->ProcessBtn->click();
            ASSERT_EQ(ShotsWithCurrents(), 40u * 60u);
            fs::create_directories(fs::path(report).parent_path());
            TestSupport::WriteFileBytes(report, "mine\r\n");
        }
        f.recorder.QueueResult(Gui::IDYES);
        PressEscWhile(tools, [&f, tools, &c] { return !f.main->ProgressBar->isHidden() && c.pressWhen(tools->ProgressStatus->currentMessage()); });
        (c.phase == Phase::Reporting ? tools->ReportBtn : tools->ProcessBtn)->click();
        ASSERT_GE(f.recorder.Asked().size(), 2u);
        EXPECT_EQ(f.recorder.Asked()[f.recorder.Asked().size() - 2].Text, c.question);
        const std::string text = f.recorder.Last().Text;
        EXPECT_EQ(tools->LogLines().back(), text);
        EXPECT_TRUE(tools->isEnabled());
        EXPECT_TRUE(f.main->ProgressBar->isHidden());
        const Domain::current_file_struct& file = App::ProjectState().ProjParms.Current.Files.at(0);
        switch (c.phase) {
        case Phase::Reading:
            EXPECT_EQ(text, "Process stopped: 0 of 1 current files read, no shot matched");
            EXPECT_TRUE(file.records.empty());
            EXPECT_EQ(file.status, 0) << "read again by the next run";
            EXPECT_EQ(ShotsWithCurrents(), 0u);
            break;
        case Phase::Matching:
            ExpectStoppedPartWay(text, "Process stopped after ", " of 40 lines matched: no current was stored");
            EXPECT_EQ(ShotsWithCurrents(), 0u) << "the shots matched before the stop keep no current";
            break;
        case Phase::Reporting:
            ExpectStoppedPartWay(text, "Report stopped after ", " of 40 lines: " + report + " not written");
            EXPECT_TRUE(TestSupport::ReadFileBytes(report) == "mine\r\n") << "the report was replaced";
            for (const auto& entry : fs::directory_iterator(fs::path(report).parent_path()))
                EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
            EXPECT_EQ(ShotsWithCurrents(), 40u * 60u) << "the stored currents stay";
            break;
        }
        // A run without Esc goes through.
        if (c.phase != Phase::Reporting) {
            tools->ProcessBtn->click();
            EXPECT_EQ(ShotsWithCurrents(), 40u * 60u);
        }
        tools->ExitBtn->click();
        delete tools;
    }
}

namespace {

// A drawing of one line.
std::string SmallDrawing() {
    return MapTest::Dxf({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "10"}, {0, "EOF"}});
}

}  // namespace

// Esc while the map reads a large background shapefile or DXF drawing, or converts a shapefile's
// coordinates into the project's CRS: "Stop reading the background graphics?" Yes ends the reading
// in that file, the files read whole before it are drawn, the box says how far it got, and the next
// showing of the map reads the rest, each file once.
TEST(MainStop, EscStopsTheReadingOfTheMapsBackgroundGraphics) {
    enum class Big { Shapes, Drawing, Converted };
    const std::string reference = TestSupport::ReferenceDatabasePath();
    for (const Big kind : {Big::Shapes, Big::Drawing, Big::Converted}) {
        SCOPED_TRACE(static_cast<int>(kind));
        if (kind == Big::Converted && reference.empty()) continue;  // the project's CRS needs the EPSG database
        std::string big;
        MainTest::WiredFixture f([&](MainTest::WiredFixture& w) {
            const fs::path folder = w.dir.Path();
            const std::string first = (folder / "first.dxf").string(), last = (folder / "last.dxf").string();
            TestSupport::WriteFileBytes(first, SmallDrawing());
            TestSupport::WriteFileBytes(last, SmallDrawing());
            if (kind == Big::Shapes) {
                // 5000 points, one shape each.
                big = (folder / "big.shp").string();
                std::vector<MapTest::Shape> points(5000);
                for (std::size_t i = 0; i < points.size(); ++i) points[i] = {{}, {static_cast<double>(i)}, {1.0}, {}};
                MapTest::WriteShapefile(big, SHPT_POINT, points);
            } else if (kind == Big::Drawing) {
                // 40,000 lines, five pairs each.
                big = (folder / "big.dxf").string();
                std::string text = "0\nSECTION\n2\nENTITIES\n";
                for (int i = 0; i < 40000; ++i)
                    text += "0\nLINE\n10\n" + std::to_string(i) + "\n20\n0\n11\n" + std::to_string(i) + "\n21\n5\n";
                text += "0\nENDSEC\n0\nEOF\n";
                TestSupport::WriteFileBytes(big, text);
            } else {
                // One line of 300,000 vertices in degrees north of the survey, brought into its UTM zone.
                big = (folder / "coast.shp").string();
                MapTest::Shape coast;
                for (int i = 0; i < 300000; ++i) {
                    coast.x.push_back(2.2 + i * 1e-6);
                    coast.y.push_back(56.0);
                }
                MapTest::WriteShapefile(big, SHPT_ARC, {coast});
                fs::copy_file(TestSupport::FixturesDir() / "prj" / "gdal" / "4326.prj", fs::path(big).replace_extension(".prj"));
                fs::create_directories(folder / "Databases" / "EPSG");
                fs::copy_file(reference, folder / "Databases" / "EPSG" / "epsg.db");
            }
            ListProjectFiles(w, "Graphics_Files", {first, big, last}, "0x00FFFFFF");
        });
        ASSERT_EQ(App::ProjectState().ProjParms.Graphics_Files.size(), 3u);
        f.ShowStarted();
        const Map::BackgroundGraphics& graphics = f.map->Controller().Graphics();
        const auto loaded = [&graphics] {
            std::vector<bool> all;
            for (std::size_t i = 0; i < graphics.Count(); ++i) all.push_back(graphics.File(i).loaded);
            return all;
        };
        f.recorder.QueueResult(Gui::IDYES);
        // Pressed once the big file's read (or the conversion of its one shape) has reported some of it done.
        PressEscWhile(f.main.get(), [&f] { return !f.main->ProgressBar->isHidden() && f.main->ProgressBar->value() > 0; });
        f.main->MapBtn->click();
        ASSERT_GE(f.recorder.Asked().size(), 2u);
        EXPECT_EQ(f.recorder.Asked()[f.recorder.Asked().size() - 2].Text, "Stop reading the background graphics?");
        EXPECT_EQ(f.recorder.Last().Text, "Reading the background graphics stopped: 1 of 3 files read; the others are "
                                          "read when the map is shown again");
        EXPECT_EQ(loaded(), (std::vector<bool>{true, false, false}));
        EXPECT_TRUE(f.map->isVisible());
        EXPECT_TRUE(f.map->isEnabled());
        EXPECT_TRUE(f.main->ProgressBar->isHidden());
        for (const auto& question : f.recorder.Asked()) EXPECT_EQ(question.Text.find(big), std::string::npos) << question.Text;

        // Shown again, the map reads the rest, the big file whole and once.
        const std::size_t asked = f.recorder.Asked().size();
        f.main->MapBtn->click();
        EXPECT_EQ(loaded(), (std::vector<bool>{true, true, true}));
        const App::GraphicsFile& read = graphics.File(1);
        switch (kind) {
        case Big::Shapes: EXPECT_EQ(read.shapeReader->Points.size(), 5000u); break;
        case Big::Drawing: EXPECT_EQ(read.dxfReader.Lines.size(), 40000u); break;
        case Big::Converted:
            ASSERT_EQ(read.shapeReader->Polylines.size(), 1u);
            EXPECT_EQ(read.shapeReader->Polylines[0].points.size(), 300000u);
            EXPECT_EQ(read.LeftOutVertices, 0u);
            // In metres of the zone, every vertex.
            EXPECT_GT(read.shapeReader->Polylines[0].points.back().x, 100000.0);
            break;
        }
        EXPECT_EQ(f.recorder.Asked().size(), asked) << f.recorder.Last().Text;
    }
}

namespace {

// The files of a folder by name, with their bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = TestSupport::ReadFileBytes(entry.path());
    return files;
}

// The size of the temporary file a writer has beside its target, -1 while there is none.
std::intmax_t TempFileSize(const fs::path& folder, const std::string& target) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("." + target + ".", 0) == 0 && entry.path().extension() == ".tmp")
            return static_cast<std::intmax_t>(entry.file_size());
    }
    return -1;
}

// Answers each "Stop ...?" a moment after it is asked, as a user would, with the answer the test
// queued for it; meanwhile the work must wait, every file of the folder staying as it was.
class SlowStopAnswers {
public:
    explicit SlowStopAnswers(fs::path folder) : folder_(std::move(folder)) {
        previous_ = Gui::SetModalResponder([this](const Gui::ModalQuestion& question) {
            if (question.Text.rfind("Stop ", 0) == 0) {
                const std::map<std::string, std::string> before = FolderBytes(folder_);
                QTest::qWait(100);
                workedWhileAsked = workedWhileAsked || FolderBytes(folder_) != before;
            }
            return previous_(question);
        });
    }
    ~SlowStopAnswers() { Gui::SetModalResponder(std::move(previous_)); }
    bool workedWhileAsked = false;

private:
    fs::path folder_;
    Gui::ModalResponder previous_;
};

// The lines of an SPS text but its headers, each ended by CR LF, as Remove Headers writes them.
std::string WithoutHeaders(const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() != 'H') kept += line + "\r\n";
    }
    return kept;
}

// Where Esc is pressed in a run of a utility, and the answer to its question.
struct stop_case {
    const char* name;
    bool lastFileWhole;  // once the last output is written whole, as it is put in place; else in the first
    int answer;
};

const stop_case StopCases[] = {
    {"Yes within the first file", false, Gui::IDYES},
    {"Yes as the last file is put in place", true, Gui::IDYES},
    {"No", false, Gui::IDNO},
};

}  // namespace

// Esc during Remove Headers, within the records of its first file or once its last file is written
// whole and synced: while "Stop Remove Headers?" is asked the work waits; Yes leaves the file it was
// in as it was, with the files finished before it, no temporary file beside them, and says how far
// it got; No goes on to the end.
TEST(MainStop, EscStopsRemoveHeadersInTheFileItWasPressedIn) {
    for (const stop_case& c : StopCases) {
        SCOPED_TRACE(c.name);
        MainTest::MainFixture f;
        // 5000 source records: the stop is looked at within the file.
        WriteSourceFile(f, "Demo.s01", 6001, 50, 100);
        f.StartDemo();
        const fs::path folder = f.demo / "SPS";
        const std::vector<std::string> names = {"Demo.r01", "Demo.s01", "Demo.x01"};
        std::map<std::string, std::string> before = FolderBytes(folder), processed;
        for (const std::string& name : names) processed[name] = WithoutHeaders(before[name]);
        PressEscWhile(f.main.get(), [&] {
            if (c.lastFileWhole) return TempFileSize(folder, "Demo.x01") == static_cast<std::intmax_t>(processed["Demo.x01"].size());
            const std::intmax_t written = TempFileSize(folder, "Demo.s01");
            return written > 0 && written < static_cast<std::intmax_t>(processed["Demo.s01"].size());
        });
        SlowStopAnswers slow(folder);
        f.recorder.QueueResult(Gui::IDOK);  // "Header will be removed ..."
        f.recorder.QueueResult(c.answer);
        f.main->MainMenuUtilitiesRemoveHeaders->trigger();

        ASSERT_GE(f.recorder.Asked().size(), 3u);
        EXPECT_EQ(f.recorder.Asked()[1].Text, "Stop Remove Headers?");
        EXPECT_FALSE(slow.workedWhileAsked) << "the work went on behind the question";
        const std::string said = f.recorder.Asked()[2].Text;
        const std::string expected = c.answer == Gui::IDNO ? "1 S file \n1 R file \n1 X file \n\nProcessed"
                                     : c.lastFileWhole     ? "1 S file \n1 R file \n0 X files\n\nRemove Headers stopped: 2 of 3 files finished"
                                                           : "0 S files\n0 R files\n0 X files\n\nRemove Headers stopped: 0 of 3 files finished";
        EXPECT_EQ(said.rfind("Remove Headers\n\n" + expected + " ", 0), 0u) << said;
        std::map<std::string, std::string> now = FolderBytes(folder);
        EXPECT_EQ(now.size(), names.size()) << "a temporary file is left";
        for (const std::string& name : names) {
            const bool done = c.answer == Gui::IDNO || (c.lastFileWhole && name != "Demo.x01");
            EXPECT_TRUE(now[name] == (done ? processed[name] : before[name])) << name << (done ? " is not processed" : " was changed");
        }
    }
}

// Esc while SPS to P1/90 converts a file, within its records or once its output is written whole
// and synced: while "Stop the conversion?" is asked the conversion waits; Yes leaves the output of
// the run before as it was, no temporary file beside it, and says how far it got; No writes the
// output whole.
TEST(MainStop, EscStopsTheConversionOfAFileWithinIt) {
    MainTest::MainFixture f;
    WriteSourceFile(f, "Demo.s01", 6001, 50, 100);
    const fs::path folder = f.demo / "SPS";
    const std::string input = (folder / "Demo.s01").string();
    f.recorder.Queue({1, input, {}});
    f.main->MainMenuUtilitiesSPStoP190->trigger();
    const std::string whole = TestSupport::ReadFileBytes(folder / "Demo.P190");
    ASSERT_GT(whole.size(), 5000u * 80u);

    for (const stop_case& c : StopCases) {
        SCOPED_TRACE(c.name);
        TestSupport::WriteFileBytes(folder / "Demo.P190", "the output of the run before\r\n");
        const std::map<std::string, std::string> before = FolderBytes(folder);
        PressEscWhile(f.main.get(), [&] {
            const std::intmax_t written = TempFileSize(folder, "Demo.P190");
            return c.lastFileWhole ? written == static_cast<std::intmax_t>(whole.size())
                                   : written > 0 && written < static_cast<std::intmax_t>(whole.size());
        });
        SlowStopAnswers slow(folder);
        const std::size_t asked = f.recorder.Asked().size();
        f.recorder.Queue({1, input, {}});
        f.recorder.QueueResult(Gui::IDYES);  // replace the output
        f.recorder.QueueResult(c.answer);
        f.main->MainMenuUtilitiesSPStoP190->trigger();

        ASSERT_GE(f.recorder.Asked().size(), asked + 3);
        EXPECT_EQ(f.recorder.Asked()[asked + 2].Text, "Stop the conversion?");
        EXPECT_FALSE(slow.workedWhileAsked) << "the work went on behind the question";
        if (c.answer == Gui::IDYES) {
            EXPECT_EQ(f.recorder.Last().Text, "The conversion stopped: 0 of 1 file finished");
            EXPECT_TRUE(FolderBytes(folder) == before) << "the output was replaced, or a temporary file is left";
        } else {
            EXPECT_EQ(f.recorder.Asked().size(), asked + 3) << f.recorder.Last().Text;
            EXPECT_TRUE(TestSupport::ReadFileBytes(folder / "Demo.P190") == whole);
            EXPECT_EQ(FolderBytes(folder).size(), before.size());
        }
    }
}

// Esc while Export to Shape File reads a file, or as it puts the set of a short file in place, and
// once Split by Point Index has written its piece whole, as the piece is put in place: "Stop ...?"
// Yes writes nothing of the file and says how far the run got.
TEST(MainStop, EscStopsTheShapefileExportAndTheSplitInTheFile) {
    struct utility_case {
        const char* name;
        QAction* TMain::*action;
        bool big;  // 10,000 records, else the demo's 61
        const char* question;
        const char* said;
    };
    const utility_case cases[] = {
        {"Export to Shape File", &TMain::MainMenuUtilitiesExporttoShapeFile, true, "Stop the conversion?",
         "The conversion stopped: 0 of 1 file finished"},
        {"Export to Shape File of a short file", &TMain::MainMenuUtilitiesExporttoShapeFile, false,
         "Stop the conversion?", "The conversion stopped: 0 of 1 file finished"},
        {"Split by Point Index", &TMain::SplitbyPointIndex, true, "Stop splitting?", "Splitting stopped: 0 of 1 file finished"},
    };
    for (const utility_case& c : cases) {
        SCOPED_TRACE(c.name);
        MainTest::MainFixture f;
        TestSupport::DesktopRecorder desktop;
        // Of one point index.
        if (c.big) WriteSourceFile(f, "Demo.s01", 6001, 100, 100);
        const fs::path folder = f.demo / "SPS", pieces = folder / "Demo_lines";
        const std::string input = (folder / "Demo.s01").string();
        const std::map<std::string, std::string> before = FolderBytes(folder);
        PressEscWhile(f.main.get(), [&] {
            if (c.action == &TMain::SplitbyPointIndex)
                return fs::is_directory(pieces) && TempFileSize(pieces, "Demo.1.s01") == static_cast<std::intmax_t>(before.at("Demo.s01").size());
            // The set is written in a folder of its own beside the target.
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (!entry.is_directory() || entry.path().filename().string().rfind(".Demo.", 0) != 0) continue;
                std::error_code error;
                const std::uintmax_t shapes = fs::file_size(entry.path() / "Demo.s01.shp", error);
                // A point with its depth and number is 44 bytes: pressed in the first half.
                return !error && (!c.big || (shapes > 0 && shapes < 10000 * 44 / 2));
            }
            return false;
        });
        f.recorder.Queue({1, input, {}});
        f.recorder.QueueResult(Gui::IDYES);
        (f.main.get()->*c.action)->trigger();

        ASSERT_GE(f.recorder.Asked().size(), 3u);
        EXPECT_EQ(f.recorder.Asked()[1].Text, c.question);
        EXPECT_EQ(f.recorder.Last().Text, c.said);
        std::map<std::string, std::string> now = FolderBytes(folder);
        EXPECT_TRUE(now == before) << "an output was written";
        EXPECT_TRUE(!fs::exists(pieces) || fs::is_empty(pieces)) << "a piece was written";
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_TRUE(entry.is_regular_file() || entry.path() == pieces) << entry.path() << " is left";
    }
}
