// A suite that passes, fails, skips, asks an unanswered question, leaves a window or a box behind,
// starts a child that outlives its deadline or forks beside another thread, as VELMOR_HARNESS_CHECK says: the check of the test
// registration (CheckHarness.cmake) runs it the way ctest runs every suite.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QWidget>

#include <chrono>
#include <future>
#include <thread>
#include <cstdlib>
#include <string>

#include "gui/MessageBoxes.h"
#include "support/ChildProcess.h"

namespace {

std::string Mode() {
    const char* mode = std::getenv("VELMOR_HARNESS_CHECK");
    return mode ? mode : "";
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
    EXPECT_NE(Mode(), "fail") << "asked to fail";
}
