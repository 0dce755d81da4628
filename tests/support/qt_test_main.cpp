// Entry point of every test program: the tests run in the process RunTestsInApplication sets up
// (a QApplication for the whole run, so logic tests and window tests run alike, on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise).

#include <gtest/gtest.h>

#include "support/test_application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return pelmora::test::RunTestsInApplication(argc, argv);
}
