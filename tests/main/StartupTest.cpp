#include "database/ui/DatabaseForm.h"
#include "main/MainForm.h"
#include "main/ReplayControlForm.h"
#include "main/Startup.h"
#include "map/ui/MapForm.h"
#include "project/ui/SetupForm.h"
#include "qc/ui/QCForm.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct DisplayRecorder {
    std::vector<std::string> shown;
    DisplayRecorder() {
        App::SetExceptionDisplay([this](const std::string& m) { shown.push_back(m); });
    }
    ~DisplayRecorder() { App::SetExceptionDisplay(nullptr); }
};

TEST(Startup, CreatesTheSixWindowsInOrderAndRunsTheLoop) {
    DisplayRecorder recorder;
    const auto forms = App::DefaultStartupForms();
    std::vector<std::string> names;
    for (const auto& f : forms) names.push_back(f.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"TMain", "TReplayControl", "TMap", "TSetup", "TDatabase", "TQC"}));

    bool allThereInLoop = false;
    bool mainShown = false;
    const int rc = App::RunStartup(forms, [&] {
        allThereInLoop = MainForm && ReplayControl && MapForm && SetupForm && DatabaseForm && QCForm;
        mainShown = MainForm && MainForm->isVisible();
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(allThereInLoop);
    EXPECT_TRUE(mainShown);
    EXPECT_TRUE(recorder.shown.empty());
    EXPECT_EQ(MainForm, nullptr);  // cleared when the forms are destroyed
}

TEST(Startup, AFailingWindowStopsTheStartUpIsShownAndExitsNonZero) {
    DisplayRecorder recorder;
    std::vector<std::string> created;
    std::vector<App::StartupForm> forms;
    for (const char* name : {"TMain", "TReplayControl", "TMap", "TSetup", "TDatabase", "TQC"}) {
        forms.push_back({name, [name, &created]() -> std::unique_ptr<QWidget> {
                             if (std::string(name) == "TMap") throw std::runtime_error("map failed");
                             created.push_back(name);
                             return std::make_unique<QWidget>();
                         }});
    }
    bool loopRan = false;
    const int rc = App::RunStartup(forms, [&] {
        loopRan = true;
        return 0;
    });
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(loopRan);
    EXPECT_EQ(created, (std::vector<std::string>{"TMain", "TReplayControl"}));
    EXPECT_EQ(recorder.shown, (std::vector<std::string>{"map failed"}));
}

TEST(Startup, ExceptionsInEventHandlersAreShownNotPropagated) {
    DisplayRecorder recorder;
    EXPECT_FALSE(App::DeliverGuarded([]() -> bool { throw std::runtime_error("handler failed"); }));
    EXPECT_FALSE(App::DeliverGuarded([]() -> bool { throw 42; }));
    EXPECT_TRUE(App::DeliverGuarded([] { return true; }));
    EXPECT_EQ(recorder.shown, (std::vector<std::string>{"handler failed", ""}));
}

}  // namespace
