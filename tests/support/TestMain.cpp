// Test main of the logic tests.
#include <gtest/gtest.h>

#include "support/TestSupport.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return TestSupport::RunAllTests();
}
