// Main of the dialogs' widget tests: one QApplication, and the viewer's profile in a temporary
// directory (set before the first profile() call, which reads XDG_CONFIG_HOME once).
#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    korva::test::TempDir config("korva-dialogs-config");
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    // Listing the tests at build time runs this program without a display too.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
