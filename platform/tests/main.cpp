// The platform tests need a QApplication (painting, dialogs); it runs offscreen, also when the
// test list is read at build time.
#include <QApplication>
#include <gtest/gtest.h>

// Allocation failures are part of what is tested; under AddressSanitizer a huge request must
// come back as null as it does without it, instead of ending the run.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
