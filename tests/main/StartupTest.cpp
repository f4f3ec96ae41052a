/*
 * Runs the program's start-up with a callable in place of the event loop, so that the checks
 * happen while the windows exist. A start takes a list of names and factories: the first window is
 * made before the callable runs, and the others wait until CreateWaitingForm asks for them by
 * name. The global form pointers show which windows exist at a given moment, and those checked
 * after the run are null again. What is seen inside the callable is therefore kept in locals and
 * compared afterwards. One test goes through the real demo project, and the last covers exceptions
 * thrown by event handlers.
 */
#include "database/ui/DatabaseForm.h"
#include "domain/SPSFileData.h"
#include "epsg/gui/CRSSelectionFrame.h"
#include "gui/MessageBoxes.h"
#include "gui/ModalResponder.h"
#include "main/MainForm.h"
#include "main/ReplayControlForm.h"
#include "main/Startup.h"
#include "map/ui/MapForm.h"
#include "project/ui/SetupForm.h"
#include "project/OpenProjectState.h"
#include "project/Settings.h"
#include "qc/ui/QCForm.h"
#include "qc/ui/QCSetupPage.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QThreadPool>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

// Collects the messages that would be shown to the user. The installed handler holds this object's
// address, so the destructor takes it out before the list goes away.
struct DisplayRecorder {
    std::vector<std::string> shown;
    DisplayRecorder() {
        App::SetExceptionDisplay([this](const std::string& m) { shown.push_back(m); });
    }
    ~DisplayRecorder() { App::SetExceptionDisplay(nullptr); }
};

TEST(Startup, MakesTheMainWindowFirstAndEachOtherWindowOnceWhenAskedFor) {
    DisplayRecorder recorder;
    const auto forms = App::DefaultStartupForms();
    std::vector<std::string> names;
    for (const auto& f : forms) names.push_back(f.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"TMain", "TReplayControl", "TMap", "TSetup", "TDatabase", "TQC"}));

    bool onlyMainBeforePaint = false;
    bool mainShown = false;
    bool allThereWhenAsked = false;
    bool eachMadeOnce = true;
    // The start bounds Qt's pool before the main window draws: left as Qt makes it, the pool takes a
    // thread for each processor beside the program's own workers.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int bound = pool->maxThreadCount();
    // The pool is first raised above Qt's own default, so that a value of 1 can only come from the
    // start. On a machine with one processor the default would already be 1; here it begins at 2.
    pool->setMaxThreadCount(QThread::idealThreadCount() + 1);
    int poolWhenShown = 0;
    const int rc = App::RunStartup(forms, [&] {
        poolWhenShown = pool->maxThreadCount();
        onlyMainBeforePaint = MainForm && !ReplayControl && !MapForm && !SetupForm && !DatabaseForm && !QCForm;
        mainShown = MainForm && MainForm->isVisible();
        // The call stands before the &&, so each window is still asked for after an earlier one
        // has failed.
        for (const char* name : {"TReplayControl", "TMap", "TSetup", "TDatabase", "TQC"}) eachMadeOnce = App::CreateWaitingForm(name) && eachMadeOnce;
        allThereWhenAsked = MainForm && ReplayControl && MapForm && SetupForm && DatabaseForm && QCForm;
        // TMap is no longer waiting once it is made, so asking again returns false and makes no
        // second map.
        eachMadeOnce = !App::CreateWaitingForm("TMap") && eachMadeOnce;
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(poolWhenShown, 1);
    // The pool belongs to the whole process, so its earlier bound is put back for the tests that
    // follow.
    pool->setMaxThreadCount(bound);
    EXPECT_TRUE(onlyMainBeforePaint);
    EXPECT_TRUE(mainShown);
    EXPECT_TRUE(allThereWhenAsked);
    EXPECT_TRUE(eachMadeOnce);
    EXPECT_TRUE(recorder.shown.empty());
    // Cleared when the forms are destroyed, and none is left waiting for a later start.
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_EQ(MapForm, nullptr);
    EXPECT_EQ(QCForm, nullptr);
    EXPECT_FALSE(App::CreateWaitingForm("TQC"));
}

TEST(Startup, AFailingMainWindowStopsTheStartUpAndALaterOneFailsWhereItIsAskedFor) {
    DisplayRecorder recorder;
    std::vector<std::string> created;
    const auto makeForms = [&created](const std::string& failing) {
        std::vector<App::StartupForm> forms;
        for (const char* name : {"TMain", "TReplayControl", "TMap", "TSetup", "TDatabase", "TQC"}) {
            forms.push_back({name, [name, failing, &created]() -> std::unique_ptr<QWidget> {
                                 // The throw comes before the name is recorded, so the list holds
                                 // just the windows that were really made. Comparing with a
                                 // std::string compares the text, not the pointers.
                                 if (name == failing) throw std::runtime_error(failing + " failed");
                                 created.push_back(name);
                                 return std::make_unique<QWidget>();
                             }});
        }
        return forms;
    };
    bool loopRan = false;
    int rc = App::RunStartup(makeForms("TMain"), [&] {
        loopRan = true;
        return 0;
    });
    // Without a main window there is nothing to run: the loop is skipped, the message goes to the
    // display and the start returns 1.
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(loopRan);
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(recorder.shown, (std::vector<std::string>{"TMain failed"}));

    // The map's failure reaches whoever asked (a button's handler shows it); the program goes on.
    recorder.shown.clear();
    std::string mapError;
    rc = App::RunStartup(makeForms("TMap"), [&] {
        EXPECT_TRUE(App::CreateWaitingForm("TReplayControl"));
        try {
            App::CreateWaitingForm("TMap");
        } catch (const std::exception& e) {
            mapError = e.what();
        }
        // A window that failed is not left waiting: the second request returns false instead of
        // throwing again.
        EXPECT_FALSE(App::CreateWaitingForm("TMap"));
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(mapError, "TMap failed");
    // The last three windows are missing because nobody asked for them.
    EXPECT_EQ(created, (std::vector<std::string>{"TMain", "TReplayControl"}));
    EXPECT_TRUE(recorder.shown.empty());
}

// The program's own start on the demo: the main window paints alone, the project's open makes the
// Setup and map windows, each other window comes with its button, bound to the main window, and a
// hidden window made that way is still asked on quit.
TEST(Startup, TheOtherWindowsComeWithTheStartAndTheirButtonsWiredAsBefore) {
    namespace fs = std::filesystem;
    TestSupport::TempDir dir;
    Gui::ScopedModalRecorder recorder;
    // The settings file is moved into the temporary folder before the first Settings object is
    // made, so the writes below go there.
    Settings::SetDefaultFilePath(dir.File("Velmor.ini"));
    Settings().SetDatabasesFolder(dir.File("Databases"));
    const fs::path demo = dir.Path() / "demo";
    const fs::path source = TestSupport::FixturesDir().parent_path().parent_path() / "examples/demo";
    fs::create_directories(demo / "SPS");
    fs::copy_file(source / "Demo.prj", demo / "Demo.prj");
    // The demo is copied because the program opens it as the current project and may write beside
    // it.
    for (const char* name : {"Demo.s01", "Demo.r01", "Demo.x01"}) fs::copy_file(source / "SPS" / name, demo / "SPS" / name);
    Settings().SetCurrentProject((demo / "Demo.prj").string());
    // The start tidies the working folder: a scratch one.
    const fs::path workingFolder = fs::current_path();
    fs::current_path(dir.Path());

    bool onlyMain = false;
    const int rc = App::RunStartup(App::DefaultStartupForms(), [&] {
        onlyMain = MainForm && !ReplayControl && !MapForm && !SetupForm && !DatabaseForm && !QCForm;
        QElapsedTimer waited;
        waited.start();
        // The project is opened from events after the loop starts, so they are pumped in slices of
        // up to 50 ms, for 30 seconds at most.
        while (!(SetupForm && App::ProjectState().DataLoaded) && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(MapForm && SetupForm && App::ProjectState().DataLoaded);
        // The lines below use the pointer, so the run gives up here. Returning from the callable
        // still reaches the restoring lines after RunStartup, and the 1 fails the check on rc.
        if (!SetupForm) return 1;
        // Setup took the project and the loaded survey, with its QC and geodetic pages installed.
        EXPECT_TRUE(MainForm->QCSetupPage && MainForm->CRSSelection);
        EXPECT_GT(SetupForm->StationLists[0]->count(), 0);
        EXPECT_FALSE(ReplayControl || DatabaseForm || QCForm);

        MainForm->MapBtn->click();
        EXPECT_TRUE(MapForm->isVisible());
        MainForm->ReplayBtn->click();
        EXPECT_TRUE(ReplayControl && ReplayControl->isVisible());
        if (ReplayControl) {
            // One button both starts and stops. No events are processed between the two clicks, so
            // the state must change within the click itself.
            ReplayControl->StartBtn->click();
            EXPECT_TRUE(MainForm->ReplayRunning());
            ReplayControl->StartBtn->click();
            EXPECT_FALSE(MainForm->ReplayRunning());
        }
        MainForm->QCBtn->click();
        EXPECT_TRUE(QCForm && QCForm->isVisible());

        // A line edited in the database window and not written; "No" hides the window with it.
        MainForm->DatabaseBtn->click();
        EXPECT_TRUE(DatabaseForm && DatabaseForm->isVisible());
        if (!DatabaseForm) return 1;
        App::ProjectState().SFileData[0].lines[0].saved = false;
        // Answers are queued before the call that raises the question. No lets the database window
        // hide with its line still unsaved, so closing the main window asks again, and Cancel
        // there keeps the program open.
        recorder.QueueResult(Gui::IDNO);
        EXPECT_TRUE(DatabaseForm->close());
        recorder.QueueResult(Gui::IDCANCEL);
        EXPECT_FALSE(MainForm->close());
        // Finding the text at position 0 means that the message starts with it; whatever follows
        // is left open.
        EXPECT_EQ(recorder.Last().Text.rfind("Save changes to files?", 0), 0u);
        // With the line marked as saved nothing is left to ask about, and the close goes through
        // without a queued answer.
        App::ProjectState().SFileData[0].lines[0].saved = true;
        EXPECT_TRUE(MainForm->close());
        return 0;
    });
    // The working folder is shared by the whole process and has to leave the temporary folder
    // before that is removed.
    fs::current_path(workingFolder);
    Settings::SetDefaultFilePath(std::string());
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(onlyMain);
}

TEST(Startup, ExceptionsInEventHandlersAreShownNotPropagated) {
    DisplayRecorder recorder;
    EXPECT_FALSE(App::DeliverGuarded([]() -> bool { throw std::runtime_error("handler failed"); }));
    EXPECT_FALSE(App::DeliverGuarded([]() -> bool { throw 42; }));
    EXPECT_TRUE(App::DeliverGuarded([] { return true; }));
    // Both kinds of throw give false and one message each. A thrown int carries no text, so its
    // message is empty, and the handler that returns true adds none.
    EXPECT_EQ(recorder.shown, (std::vector<std::string>{"handler failed", ""}));
}

}  // namespace
