// Main of the test programs that need a QApplication: it runs offscreen (also when the test list
// is read at build time, without a display), and settings go to a temporary XDG_CONFIG_HOME set
// before anything reads it, so that no test touches the user's own.
#include "korva_test_support.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    korva::test::TempDir config("korva-test-config");
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
