// A suite that passes, fails, skips, asks an unanswered question, leaves a window or a box behind,
// starts a child that outlives its deadline, forks beside another thread, keeps files in the user's
// folders or moves the mouse, as VELMOR_HARNESS_CHECK says: the check of the test registration
// (CheckHarness.cmake) runs it the way ctest runs every suite.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <cstdlib>
#include <string>

#include "app/UserFolders.h"
#include "gui/MessageBoxes.h"
#include "support/ChildProcess.h"

namespace {

std::string Mode() {
    const char* mode = std::getenv("VELMOR_HARNESS_CHECK");
    return mode ? mode : "";
}

// Each test of the suite finds the user's folders as no other test left them, and keeps a file there,
// and Qt its own settings, as its file dialog keeps its history.
void KeepFilesInTheUserFolders() {
    for (const std::string& folder : {Utils::GetUserConfigFolder(), Utils::GetUserDataFolder()}) {
        EXPECT_FALSE(std::filesystem::exists(folder)) << folder << " holds what an earlier test left";
        std::filesystem::create_directories(folder);
        std::ofstream(std::filesystem::path(folder) / "kept.ini") << "kept\n";
    }
    QSettings qt(QSettings::UserScope, "QtProject");
    qt.setValue("kept", true);
    qt.sync();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(Utils::GetConfigHome()) / "QtProject.conf"));
}

// The mouse moved onto a point of a window where each test of the suite puts it: the window sees it
// come in each.
void MoveTheMouseOntoAWindow() {
    struct Tracked : QWidget {
        int moves = 0;
        void mouseMoveEvent(QMouseEvent*) override { ++moves; }
    } window;
    window.setMouseTracking(true);
    window.setGeometry(100, 100, 200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseMove(&window, QPoint(50, 50));
    EXPECT_GT(window.moves, 0) << "the mouse was there already";
}

}  // namespace

TEST(HarnessCheck, DoesWhatItIsAsked) {
    if (Mode() == "skip") GTEST_SKIP() << "asked to skip";
    if (Mode() == "ask") Gui::ShowInformationMessage("Nobody answers this.");
    if (Mode() == "window") {
        auto* window = new QWidget;
        window->setWindowTitle("Left open");
        window->show();
    }
    if (Mode() == "box") {
        auto* box = new QMessageBox(QMessageBox::Question, "Left asking", "Still there?");
        box->open();
    }
    if (Mode() == "kept") (new QWidget)->setWindowTitle("Never shown");
    if (Mode() == "child") TestSupport::RunCommand("sleep 60", std::chrono::milliseconds(300));
    if (Mode() == "fork") {
        std::promise<void> release;
        std::thread other([done = release.get_future()] { done.wait(); });
        TestSupport::ChildProcess::Fork("a copy of a process with two threads", [] {}).Wait();
        release.set_value();
        other.join();
    }
    if (Mode() == "folders") KeepFilesInTheUserFolders();
    if (Mode() == "mouse") MoveTheMouseOntoAWindow();
    EXPECT_NE(Mode(), "fail") << "asked to fail";
}

// The same again after the test above: it finds nothing of what that one did.
TEST(HarnessCheck, DoesItAgainAsAlone) {
    if (Mode() == "folders") KeepFilesInTheUserFolders();
    else if (Mode() == "mouse") MoveTheMouseOntoAWindow();
    else GTEST_SKIP() << "only for the user's folders and the mouse";
}
