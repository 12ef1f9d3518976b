// The Options (151) and About (100) dialogs offscreen: their controls, what OK does with values
// out of range and in range, and the About picture centred.
#include "viewertestapp.h"

#include "imagelib/gravon32_flat.h"
#include "platform/ui.h"
#include "viewer/core/aboutdlg.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/commandactions.h"
#include "viewer/core/commandids.h"
#include "viewer/core/mainframe.h"
#include "viewer/core/optionsdlg.h"
#include "viewer/core/splashwnd.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace tavion {
namespace {

using test::viewerApp;

// Runs the Options and About dialogs under the test application. control() finds a child widget by
// the object name "id" followed by a number. The tests read the values shown, then press OK with
// an out-of-range value and with a valid one. One test drives the Options command through the main
// frame, using a zero-delay timer to fill in the modal dialog. The last test checks that the About
// picture stays horizontally centred after a resize. Each test first calls viewerApp() so an
// application object exists before any widget is built.
template <typename T> T* control(QWidget* dialog, int id) {
    // Id 1068 looks up "id1068". A missing control gives a null pointer.
    return dialog->findChild<T*>(QStringLiteral("id%1").arg(id));
}

TEST(OptionsDialog, ShowsTheCurrentValuesInItsControls) {
    viewerApp();
    AppSettings current;
    current.zoomFactor = 175;
    current.verbose = true;
    COptionsDlg dialog(current);
    // ASSERT stops the test before the lookups below could dereference a null control.
    ASSERT_NE(control<QLineEdit>(&dialog, 1068), nullptr);
    EXPECT_EQ(control<QLineEdit>(&dialog, 1068)->text(), "175");
    EXPECT_EQ(control<QLineEdit>(&dialog, 1090)->text(), "200");
    EXPECT_EQ(control<QLineEdit>(&dialog, 1069)->text(), "200");
    EXPECT_EQ(control<QLineEdit>(&dialog, 1094)->text(), "75");
    EXPECT_EQ(control<QSpinBox>(&dialog, 1095)->minimum(), 1);
    EXPECT_EQ(control<QSpinBox>(&dialog, 1095)->maximum(), 99);
    EXPECT_FALSE(control<QCheckBox>(&dialog, 1080)->isChecked());
    EXPECT_TRUE(control<QCheckBox>(&dialog, 1079)->isChecked());
    EXPECT_EQ(control<QCheckBox>(&dialog, 1080)->text().remove('&'), "Debug");
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(
        "Logs are sent in the \"logfiles\" directory in the installation directory"));
    EXPECT_TRUE(texts.contains("Integer between\n1 (worst quality, best compression)\n"
                               "and 99 (best quality, worst compression)"));
    dialog.show();
    test::saveScreenshot(&dialog, "dialog151-options");
}

TEST(OptionsDialog, AValueOutOfRangeKeepsItOpenOnThatField) {
    viewerApp();
    // The scripted ui held here is where the dialog's warning is expected to appear.
    platform::ScriptedUi ui;
    COptionsDlg dialog{AppSettings{}};
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    control<QLineEdit>(&dialog, 1090)->setText("300");
    // 300 is outside 75 to 200. OK leaves the dialog open with a Rejected result, shows one
    // message and puts focus back on the field.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please enter an integer between 75 and 200.");
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(&dialog, 1090));

    control<QLineEdit>(&dialog, 1090)->setText("150");
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(OptionsDialog, OkWritesTheValuesAndHandsThemOn) {
    // The splash is turned off before the application starts, so it does not open a window during
    // the test.
    CSplashWnd::enableSplashScreen(false);
    ASSERT_TRUE(viewerApp().initInstance(StartOptions{}, {}));
    bool filled = false;
    // execute() below blocks until the modal dialog closes. The zero-delay timer fires inside that
    // loop, fills the controls and clicks OK. An ASSERT in the lambda only leaves the lambda,
    // which is why filled is checked afterwards.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        control<QLineEdit>(dialog, 1068)->setText("220");
        control<QLineEdit>(dialog, 1069)->setText("130");
        control<QSpinBox>(dialog, 1095)->setValue(42);
        control<QCheckBox>(dialog, 1079)->setChecked(true);
        filled = true;
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    viewerApp().mainFrame()->commands().execute(CmdOptions);
    ASSERT_TRUE(filled);
    EXPECT_EQ(appSettings().zoomFactor, 220);
    EXPECT_EQ(appSettings().magFactor, 130);
    EXPECT_EQ(appSettings().jpegQuality, 42);
    EXPECT_TRUE(appSettings().verbose);
    EXPECT_EQ(profile().readInt("Settings", "ZoomFactor", 0), 220);
    EXPECT_EQ(profile().readInt("Settings", "MagFactor", 0), 130);
    // MagSize was not edited and is still written, with its default of 200.
    EXPECT_EQ(profile().readInt("Settings", "MagSize", 0), 200);
    EXPECT_EQ(profile().readInt("Settings", "JpegQuality", 0), 42);
    EXPECT_EQ(profile().readInt("Settings", "BScuVerbose", 0), 1);
    // A default of 1 makes a missing key fail the check, so the 0 must have been written.
    EXPECT_EQ(profile().readInt("Settings", "BScuDebug", 1), 0);
    EXPECT_EQ(_kvGetJpegQuality(), 42);
    // The application is shut down so later tests start from a fresh instance.
    viewerApp().exitInstance();
}

TEST(AboutDialog, ShowsNameVersionCreditAndThePictureCentred) {
    viewerApp();
    CAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "About Tavion");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Tavion - Version 2.33b"));
    EXPECT_TRUE(texts.contains(
        "This software is based in part in the work of the Independent JPEG Group"));
    auto* picture = dialog.findChild<QLabel*>("id141");
    ASSERT_NE(picture, nullptr);
    const QRect inDialog(picture->mapTo(&dialog, QPoint(0, 0)), picture->size());
    // A difference of one pixel is allowed for rounding when centring an odd width.
    EXPECT_LE(std::abs(inDialog.center().x() - dialog.rect().center().x()), 1);
    // The dialog is widened by 120 pixels. The short wait lets the layout run before the picture
    // is measured again, and its top edge must not move.
    dialog.resize(dialog.width() + 120, dialog.height());
    QTest::qWait(10);
    const QRect wider(picture->mapTo(&dialog, QPoint(0, 0)), picture->size());
    EXPECT_LE(std::abs(wider.center().x() - dialog.rect().center().x()), 1);
    EXPECT_EQ(wider.top(), inDialog.top());
    test::saveScreenshot(&dialog, "dialog100-about");
}

} // namespace
} // namespace tavion
