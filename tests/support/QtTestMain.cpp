// Test main of the tests that draw or show windows: one QApplication on the offscreen platform for
// the whole run.
#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

#include "gui/canvas/QtThreadPool.h"
#include "support/TestSupport.h"

#ifdef VELMOR_TEST_WINDOWS
#include "gui/ModalResponder.h"
#endif

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    // As the program does at start-up.
    Gui::BoundQtThreadPool();
    ::testing::InitGoogleTest(&argc, argv);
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
