// Test main of the tests that draw or show windows: one QApplication on the offscreen platform for
// the whole run.
#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QSettings>
#include <QThreadPool>
#include <QWidget>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "gui/canvas/QtThreadPool.h"
#include "support/TestSupport.h"

#ifdef VELMOR_TEST_WINDOWS
#include "gui/ModalResponder.h"
#endif

namespace {

// A window is the test's to close: one left open meets the tests after it (a box left behind takes
// the answer meant for the next question, a window left open asks its own at the next quit). The
// test that leaves one fails, naming it, and the window is hidden so that the others run as alone.
class WindowsLeftBehind : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        before_.clear();
        for (QWidget* window : QApplication::topLevelWidgets()) before_.insert(window);
    }

    void OnTestEnd(const ::testing::TestInfo& test) override {
        // What the test gave to deleteLater goes now, as it would at its next turn of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::string left;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // A hidden window the test made and kept: its own, not among those that were there.
            const bool kept = !window->isVisible() && !window->parentWidget() && !before_.count(window);
            if (!window->isVisible() && !kept) continue;
            left += std::string("\n  ") + window->metaObject()->className() + " \"" + window->windowTitle().toStdString() +
                    "\"" + (window->objectName().isEmpty() ? "" : " (" + window->objectName().toStdString() + ")") +
                    (window->isModal() ? ", modal" : "") + (kept ? ", hidden and not destroyed" : ", shown");
            if (window->isVisible()) window->hide();
        }
        if (!left.empty())
            ADD_FAILURE() << test.test_suite_name() << "." << test.name() << " left windows behind:" << left;
    }

private:
    std::set<QWidget*> before_;
};

// Each test starts with the mouse where the run found it: a move to the point where an earlier test
// left it would move nothing, and the widget under it would see no event.
class MouseWhereTheRunStarted : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { QCursor::setPos(start_); }

private:
    QPoint start_ = QCursor::pos();
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Each test's user folders, Qt's own settings (the file dialog's history) with them: Qt keeps
    // their folder from its first use unless told.
    TestSupport::UseOwnUserFolders([](const std::string& configHome) {
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(configHome));
    });
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    // As the program does at start-up.
    Gui::BoundQtThreadPool();
    // A forked copy of the process has none of the pool's threads: they go first.
    TestSupport::SetForkPreparation([] { QThreadPool::globalInstance()->waitForDone(); });
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new WindowsLeftBehind);
    ::testing::UnitTest::GetInstance()->listeners().Append(new MouseWhereTheRunStarted);
#ifdef VELMOR_TEST_WINDOWS
    // A question that no test prepared an answer for would wait for a click that never comes: it
    // fails the test at once and is answered Cancel, so the rest of the suite still runs.
    Gui::SetModalResponder([](const Gui::ModalQuestion& question) {
        ADD_FAILURE() << "A question was asked that the test did not answer: \"" << question.Title << "\": "
                      << question.Text;
        return Gui::ModalAnswer{2, {}, {}};
    });
#endif
    return TestSupport::RunAllTests();
}
