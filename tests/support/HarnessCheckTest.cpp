// A suite that passes, fails, skips or asks an unanswered question as VELMOR_HARNESS_CHECK says: the
// check of the test registration (CheckHarness.cmake) runs it the way ctest runs every suite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gui/MessageBoxes.h"

namespace {

std::string Mode() {
    const char* mode = std::getenv("VELMOR_HARNESS_CHECK");
    return mode ? mode : "";
}

}  // namespace

TEST(HarnessCheck, DoesWhatItIsAsked) {
    if (Mode() == "skip") GTEST_SKIP() << "asked to skip";
    if (Mode() == "ask") Gui::ShowInformationMessage("Nobody answers this.");
    EXPECT_NE(Mode(), "fail") << "asked to fail";
}
