// Test main of the logic tests.
#include <gtest/gtest.h>

#include "support/TestSupport.h"

int main(int argc, char** argv) {
    TestSupport::UseOwnUserFolders();
    ::testing::InitGoogleTest(&argc, argv);
    return TestSupport::RunAllTests();
}
