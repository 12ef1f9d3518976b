// The image view driven by real mouse and key events, offscreen: windowing drag, zoom, overlay,
// pan, magnifier, copy, printing and cine playback.
#include "viewerfixtures.h"

#include "viewer/core/appsettings.h"
#include "viewer/core/commandids.h"
#include "viewer/core/taviondoc.h"
#include "viewer/core/tavionview.h"
#include "viewer/core/viewparams.h"

#include "korva_test_support.h"
#include "platform/ui.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

namespace tavion {
namespace {

using test::TestImage;

// This is pure green, so the cine progress bar can be counted by exact colour.
const QRgb kGreen = qRgb(0, 255, 0);

// Holds one document and the view built on it; open() replaces both. Pixels are grabbed from the
// screen, so they are only checked after the window has been exposed.
class ViewTest : public testing::Test {
protected:
    korva::test::TempDir dir{"tavion-view"};
    platform::ScriptedUi ui;
    std::unique_ptr<CTavionDoc> document;
    std::unique_ptr<CTavionView> view;

    // The view was built with the document's raw pointer, so it is destroyed first.
    ~ViewTest() override {
        view.reset();
        document.reset();
    }

    // Opens the file with its log discarded, then builds the view on it and runs onInitialUpdate,
    // which sizes it. Only then is the optional size applied and the window shown; waiting for
    // exposure makes later grabs see painted pixels.
    void open(const std::filesystem::path& path, QSize size = {}) {
        document = std::make_unique<CTavionDoc>();
        testing::internal::CaptureStdout();
        ASSERT_TRUE(document->onOpenDocument(QString::fromStdString(path)));
        testing::internal::GetCapturedStdout();
        view = std::make_unique<CTavionView>(document.get());
        view->onInitialUpdate();
        // A default QSize is invalid, so without a size the view keeps what onInitialUpdate chose.
        if (size.isValid())
            view->resize(size);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // Always writes "grey.dcm", so a second call overwrites the first image.
    std::filesystem::path grey(const TestImage& described) {
        const auto path = dir / "grey.dcm";
        test::writeGreyImage(path, described);
        return path;
    }
    // Mouse events and painting go to the viewport inside the scroll area, not to the view itself.
    QWidget* area() { return view->viewport(); }
    // What the window shows now, as painted so far (not painted again).
    QImage shown() {
        // Pending events are handled first so queued paints land before the grab.
        QCoreApplication::processEvents();
        // grabWindow takes coordinates relative to the top-level window, so the viewport's origin
        // is mapped into it.
        const QPoint at = area()->mapTo(view->window(), QPoint(0, 0));
        return view->screen()
            ->grabWindow(view->window()->winId(), at.x(), at.y(), area()->width(), area()->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage repainted() {
        // repaint() paints at once, unlike update(), so the grab shows a fresh paint.
        area()->repaint();
        return shown();
    }
    // Sends a move straight to the viewport with the held buttons and modifiers, which the drag
    // handlers read.
    void move(QPoint to, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {}) {
        // A move event has no triggering button; the held ones go in the buttons argument.
        QMouseEvent event(QEvent::MouseMove, to, area()->mapToGlobal(to), Qt::NoButton, buttons,
                          modifiers);
        QCoreApplication::sendEvent(area(), &event);
    }
    std::pair<long, long> window() {
        long width = 0, level = 0;
        document->image().GetWindowing(width, level);
        return {width, level};
    }
};

TEST_F(ViewTest, InitialUpdateSizesTheWindowToTheImageOrThePlaceholder) {
    open(test::copySample("CT/CT000001", dir.path()));
    // At zoom 1 the scroll size and the viewport both equal the 256 x 256 CT picture.
    EXPECT_EQ(view->scrollSize(), QSize(256, 256));
    EXPECT_EQ(area()->size(), QSize(256, 256));
    test::saveScreenshot(*view, "view-ct-overlay");

    // Inside a child frame of a work area, the frame takes the picture's size plus its borders.
    QMdiArea work;
    work.resize(800, 600);
    work.show();
    auto* child = new QMdiSubWindow;
    // setWidget and addSubWindow hand ownership to the sub window and the work area. This second
    // view shares the fixture's document.
    auto* framed = new CTavionView(document.get());
    child->setWidget(framed);
    work.addSubWindow(child);
    child->show();
    // onInitialUpdate runs after the child is shown, so it can resize the frame around the
    // picture.
    framed->onInitialUpdate();
    QCoreApplication::processEvents();
    EXPECT_EQ(framed->viewport()->size(), QSize(256, 256));
    // The resized frame must still fit inside the 800 x 600 work area.
    EXPECT_TRUE(work.viewport()->rect().contains(child->geometry()));
    test::saveScreenshot(work, "view-in-child-frame");

    CTavionDoc empty;
    // A new document has no image. Its view gets a placeholder of 256 + 20 in each direction, and
    // Copy is disabled.
    ASSERT_TRUE(empty.onNewDocument());
    CTavionView emptyView(&empty);
    emptyView.onInitialUpdate();
    EXPECT_EQ(emptyView.scrollSize(), QSize(256 + 20, 256 + 20));
    EXPECT_FALSE(emptyView.commandState(CmdCopy)->enabled);
    emptyView.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&emptyView));
    test::saveScreenshot(emptyView, "view-empty");
}

TEST_F(ViewTest, RightDragWindowsTenfoldWithShiftAndKeepsTheWindowInTheFile) {
    const auto path = grey({"CT", "P", 200, 200});
    ASSERT_TRUE(saveViewParams(QString::fromStdString(path), 400, 1064));
    open(path);
    // A fresh paint serves as the baseline the live drag must differ from.
    const QImage before = repainted();
    QTest::mousePress(area(), Qt::RightButton, Qt::ShiftModifier, QPoint(100, 100));
    EXPECT_EQ(area()->cursor().shape(), Qt::SizeAllCursor);
    move({90, 130}, Qt::RightButton, Qt::ShiftModifier);
    // No repaint is forced, so the change comes from the move itself.
    const QImage live = shown();
    EXPECT_NE(live, before); // the picture follows the mouse before the release
    QTest::mouseRelease(area(), Qt::RightButton, Qt::ShiftModifier, QPoint(90, 130));
    // From 400/1064 with Shift, 30 px down adds 300 to the width and 10 px left takes 100 from the
    // level, giving 700/964.
    EXPECT_EQ(window(), std::make_pair(700L, 964L));
    // The window at release is also stored for the file.
    const ViewParams stored = loadViewParams(QString::fromStdString(path));
    EXPECT_EQ(stored.width, 700);
    EXPECT_EQ(stored.level, 964);
    EXPECT_EQ(area()->cursor().shape(), Qt::ArrowCursor);

    // A drag far up and left stops at 0.
    QTest::mousePress(area(), Qt::RightButton, {}, QPoint(150, 150));
    // Only the release point decides the result. Unshifted from 700/964, the release at (0, 1)
    // gives width 700 - 149 = 551 and level 964 - 150 = 814.
    move({0, 0}, Qt::RightButton);
    QTest::mouseRelease(area(), Qt::RightButton, {}, QPoint(0, 1));
    EXPECT_EQ(window(), std::make_pair(551L, 814L));
    // With Shift the same release gives 551 - 1490 and 814 - 1500. Both fall below 0, so both stop
    // at 0.
    QTest::mousePress(area(), Qt::RightButton, Qt::ShiftModifier, QPoint(150, 150));
    QTest::mouseRelease(area(), Qt::RightButton, Qt::ShiftModifier, QPoint(0, 1));
    EXPECT_EQ(window(), std::make_pair(0L, 0L));
}

TEST_F(ViewTest, ColourImagesIgnoreTheRightButton) {
    open(test::copySample("US/US000001", dir.path()));
    const QImage before = repainted();
    QTest::mousePress(area(), Qt::RightButton, {}, QPoint(50, 50));
    // No size cursor appears and the move leaves the picture as it was.
    EXPECT_EQ(area()->cursor().shape(), Qt::ArrowCursor);
    move({80, 90}, Qt::RightButton);
    EXPECT_EQ(shown(), before);
    QTest::mouseRelease(area(), Qt::RightButton, {}, QPoint(80, 90));
    test::saveScreenshot(*view, "view-us-colour");
}

TEST_F(ViewTest, ZoomStepsByTheFactorAndResizesTheScrollArea) {
    // Each zoom step multiplies or divides by 1.5. The setting is made before the view is opened.
    appSettings().zoomFactor = 150;
    open(test::copySample("MR/MR000003", dir.path()), QSize(300, 300));
    double factor = 0;
    ZoomType type{};
    const auto zoomNow = [&] {
        document->image().GetZoom(factor, type);
        return factor;
    };
    view->onCommand(CmdZoomIn);
    view->onCommand(CmdZoomIn);
    // Two steps from 1 give 1.5 x 1.5 = 2.25. The 256 x 256 picture then needs a 576 x 576 scroll
    // area.
    EXPECT_DOUBLE_EQ(zoomNow(), 2.25);
    EXPECT_EQ(view->scrollSize(), QSize(576, 576));
    test::saveScreenshot(*view, "view-mr-zoomed");
    view->onCommand(CmdZoomOut);
    EXPECT_DOUBLE_EQ(zoomNow(), 1.5);
    EXPECT_EQ(view->scrollSize(), QSize(384, 384));
    // Ctrl+wheel zooms as well.
    QWheelEvent wheel(QPointF(50, 50), area()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area(), &wheel);
    EXPECT_DOUBLE_EQ(zoomNow(), 2.25);
    view->onCommand(CmdNoZoom);
    EXPECT_DOUBLE_EQ(zoomNow(), 1.0);
    // The check state follows the image's zoom type; type was last read by zoomNow just above.
    EXPECT_EQ(view->commandState(CmdDuplicatedZoom)->checked, type == ZoomDuplicate);
    view->onCommand(CmdDuplicatedZoom);
    document->image().GetZoom(factor, type);
    EXPECT_EQ(view->commandState(CmdDuplicatedZoom)->checked, type == ZoomDuplicate);
}

TEST_F(ViewTest, OverlayShowsGreenTextOnlyWhenOnAndTheWindowLineOnlyForGrey) {
    open(test::copySample("CT/CT000001", dir.path()));
    // This area covers the overlay's name line at y 10.
    const QRect names(0, 8, 200, 50);
    EXPECT_GT(test::countGreenish(repainted(), names), 20);
    view->onCommand(CmdOverlay);
    EXPECT_FALSE(view->commandState(CmdOverlay)->checked);
    EXPECT_EQ(test::countGreenish(repainted(), names), 0);
    view->onCommand(CmdOverlay);
    // The overlay state is class-wide rather than per view, so it is switched back on for the
    // tests that follow.
    EXPECT_TRUE(CTavionView::overlayOn());

    // The window line (y 25) is there for grey images, not for colour ones.
    const QRect windowLine(0, 26, 200, 11);
    EXPECT_GT(test::countGreenish(repainted(), windowLine), 5);
    // Opening again replaces the document and view with a colour image, which draws no window
    // line.
    open(test::copySample("US/US000001", dir.path()));
    EXPECT_EQ(test::countGreenish(repainted(), windowLine), 0);
}

TEST_F(ViewTest, PanModeMovesTheImageWithTheMouse) {
    // The 150 x 150 view is smaller than the 256 x 256 picture, so both scroll bars have room to
    // move.
    open(test::copySample("CT/CT000001", dir.path()), QSize(150, 150));
    view->onCommand(CmdPanMode);
    EXPECT_TRUE(view->commandState(CmdPanMode)->checked);
    EXPECT_EQ(area()->cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(area(), Qt::LeftButton, {}, QPoint(100, 100));
    move({60, 70}, Qt::LeftButton);
    // Scrolling follows the total offset from the press point. Moving to (60, 70) from (100, 100)
    // scrolls by 40 and 30.
    EXPECT_EQ(view->horizontalScrollBar()->value(), 40);
    EXPECT_EQ(view->verticalScrollBar()->value(), 30);
    move({80, 60}, Qt::LeftButton);
    // The second move is measured from the press again, not from (60, 70): 100 - 80 = 20 and 100 -
    // 60 = 40.
    EXPECT_EQ(view->horizontalScrollBar()->value(), 20);
    EXPECT_EQ(view->verticalScrollBar()->value(), 40);
    QTest::mouseRelease(area(), Qt::LeftButton, {}, QPoint(80, 60));
    // Toggling pan mode off gives back the arrow cursor.
    view->onCommand(CmdPanMode);
    EXPECT_EQ(area()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ViewTest, MagnifierLeavesNoTrail) {
    appSettings().magSize = 60;
    appSettings().magFactor = 200;
    open(test::copySample("CT/CT000001", dir.path()));
    view->onCommand(CmdOverlay); // the overlay off, so only the lens differs
    const QImage plain = repainted();
    QTest::mousePress(area(), Qt::LeftButton, {}, QPoint(60, 60));
    for (int step = 1; step <= 8; ++step)
        move({60 + step * 15, 60 + step * 12}, Qt::LeftButton);
    const QImage afterMoves = shown();
    test::saveScreenshot(*view, "view-magnifier");
    // If old lens positions had left remnants, the state after the moves would differ from a full
    // repaint.
    EXPECT_EQ(afterMoves, repainted()); // what the moves left is what a fresh paint shows
    EXPECT_NE(afterMoves, plain);
    QTest::mouseRelease(area(), Qt::LeftButton, {}, QPoint(180, 156));
    EXPECT_EQ(shown(), plain);
    // The class-wide overlay is switched back on for later tests.
    view->onCommand(CmdOverlay);
}

TEST_F(ViewTest, CopyPutsTheDisplayedPicturesOnTheClipboard) {
    open(test::copySample("CT/CT000001", dir.path()));
    // The baseline is grabbed with the overlay off, and the overlay is back on before copying.
    view->onCommand(CmdOverlay);
    const QImage displayed = repainted();
    view->onCommand(CmdOverlay);
    ASSERT_TRUE(view->commandState(CmdCopy)->enabled);
    view->onCommand(CmdCopy);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasImage());
    const QImage copied =
        qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), QSize(256, 256));
    // These points lie below or right of the overlay lines, so they compare the picture pixels
    // alone.
    for (QPoint p : {QPoint(128, 128), QPoint(40, 200), QPoint(255, 255)})
        EXPECT_EQ(copied.pixel(p), displayed.pixel(p)) << p.x() << "," << p.y();
    // Besides the image, the clipboard offers BMP bytes that start with the "BM" signature and
    // decode to the same pixels.
    const QByteArray bmp = data->data("image/bmp");
    EXPECT_TRUE(bmp.startsWith("BM"));
    QImage fromBmp;
    ASSERT_TRUE(fromBmp.loadFromData(bmp, "BMP"));
    EXPECT_EQ(fromBmp.convertToFormat(QImage::Format_RGB32).pixel(128, 128),
              displayed.pixel(128, 128));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ViewTest, PrintFitsTheFrameToThePageWithoutOverlay) {
    open(grey({"CT", "KORVA^PRINT", 120, 160}));
    const QString pdf = QString::fromStdString(dir / "print.pdf");
    // The page is written as an A4 portrait PDF, then rasterised at 40 dpi into a single
    // "page.png".
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    view->print(&printer);
    const auto result = korva::test::runCommand({"pdftoppm", "-r", "40", "-png", "-singlefile",
                                                 pdf.toStdString(), (dir / "page").string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const QImage page(QString::fromStdString(dir / "page.png"));
    ASSERT_FALSE(page.isNull());
    // 120 x 160 is higher than wide: the full printable height, centred across.
    QRect painted;
    // The painted area is the bounding box of every pixel that is not near white or not grey (red
    // differs from blue).
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 250 || qRed(page.pixel(x, y)) != qBlue(page.pixel(x, y)))
                painted |= QRect(x, y, 1, 1);
    ASSERT_TRUE(painted.isValid());
    const double ratio = double(painted.width()) / painted.height();
    EXPECT_NEAR(ratio, 120.0 / 160.0, 0.05);
    EXPECT_NEAR(painted.center().y(), page.height() / 2.0, 3);
    EXPECT_NEAR(painted.center().x(), page.width() / 2.0, 3);
    // A picture higher than wide fills more than 80% of the page height.
    EXPECT_GT(painted.height(), page.height() * 0.8);
    // No green pixels means the overlay is left out of printing.
    EXPECT_EQ(test::countGreenish(page, page.rect()), 0);
}

// The view paints exactly the frame the image library's converter writes for the same window
// and zoom: grey with a stored window, colour, and a zoomed grey frame.
TEST_F(ViewTest, PaintsWhatTheConverterWritesForTheSameWindow) {
    struct Case {
        std::string sample;
        std::vector<std::string> options;
        double zoom;
    };
    const Case cases[] = {
        {"CT/CT000001", {"--window", "400,1064"}, 1.0},
        {"US/US000001", {"--frame", "4"}, 1.0},
        {"MR/MR000003", {"--window", "300,200", "--zoom", "1.5"}, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        const auto path = test::copySample(c.sample, dir.path());
        const auto bmp = dir / "converted.bmp";
        // The converter's path comes from the build's KORVA_BIN_DIR definition.
        std::vector<std::string> argv{std::string(KORVA_BIN_DIR) + "/gravon32-convert"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.push_back(path.string());
        argv.push_back(bmp.string());
        const auto converted = korva::test::runCommand(argv);
        ASSERT_EQ(converted.exitCode, 0) << converted.output;
        const QImage expected =
            QImage(QString::fromStdString(bmp.string())).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull());

        open(path);
        // The first option decides how the view reaches the converter's state: a given window is
        // set on the document, and a frame is reached with keys.
        if (c.options[0] == "--window") {
            const QStringList window = QString::fromStdString(c.options[1]).split(',');
            document->setWindow(window[0].toLong(), window[1].toLong());
        } else {
            // The sample has 30 frames, so End then 26 steps back lands on index 29 - 26 = 3. The
            // test takes this as the frame the converter's "--frame 4" names.
            QTest::keyClick(view.get(), Qt::Key_End);
            for (int i = 0; i < 26; ++i)
                QTest::keyClick(view.get(), Qt::Key_Left);
        }
        // One zoom-in step is expected to reach the 1.5 the converter was given.
        if (c.zoom != 1.0)
            view->onCommand(CmdZoomIn);
        // The view takes the bitmap's size, and only that part of the grab is compared.
        view->resize(expected.size());
        // With the overlay off, only the picture is compared; it is switched back on afterwards.
        view->onCommand(CmdOverlay);
        const QImage painted = repainted().copy(QRect(QPoint(0, 0), expected.size()));
        view->onCommand(CmdOverlay);
        EXPECT_EQ(painted, expected);
    }
}

// Sets MovieBack in the profile before opening a three-frame image. It then plays the movie and
// collects the frames announced by currentFrameChanged until count arrive or one wait times out,
// and stops playback.
class CineTest : public ViewTest {
protected:
    std::vector<int> playedFrames(bool movieBack, int count) {
        profile().writeInt(kSettingsSection, "MovieBack", movieBack ? 1 : 0);
        open(grey({"XA", "P", 32, 32, 3}));
        QSignalSpy frames(view.get(), &CTavionView::currentFrameChanged);
        view->onCommand(CmdMovie);
        // wait returns false after 2 s with no signal. A stalled movie then ends the loop instead
        // of hanging, and the short result fails the comparison.
        while (frames.size() < count)
            if (!frames.wait(2000))
                break;
        view->onCommand(CmdMovie);
        std::vector<int> shown;
        for (int i = 0; i < count && i < frames.size(); ++i)
            shown.push_back(frames.at(i).at(0).toInt());
        return shown;
    }
};

TEST_F(CineTest, MovieLoopsOrSweepsTwoFramesPerTick) {
    // Looping from frame 0 wraps 2 to 0. Sweeping back turns at each end instead: 2 goes to 1,
    // then 0 goes to 1.
    EXPECT_EQ(playedFrames(false, 4), (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(playedFrames(true, 5), (std::vector<int>{1, 2, 1, 0, 1}));
}

TEST_F(CineTest, PlayingDisablesStepsShowsTheProgressBarAndTakesTheSpeedDrag) {
    open(test::copySample("US/US000001", dir.path()));
    EXPECT_TRUE(view->commandState(CmdNextImage)->enabled);
    // Speed changes are only possible while playing.
    EXPECT_FALSE(view->commandState(CmdSpeedOn)->enabled);
    view->onCommand(CmdMovie);
    EXPECT_TRUE(view->commandState(CmdMovie)->checked);
    for (int command : {CmdFirstImage, CmdPreviousImage, CmdNextImage, CmdLastImage})
        EXPECT_FALSE(view->commandState(command)->enabled) << command;
    QSignalSpy frames(view.get(), &CTavionView::currentFrameChanged);
    ASSERT_TRUE(frames.wait(2000));
    const QImage playing = shown();
    test::saveScreenshot(*view, "view-cine");
    // Pure green at the top left is the progress bar, at most 50 px wide, and no overlay text is
    // drawn below it while playing.
    EXPECT_GT(test::countColour(playing, QRect(10, 10, 51, 11), kGreen), 10); // the bar
    EXPECT_EQ(test::countGreenish(playing, QRect(0, 22, 200, 40)), 0);        // no text

    int speedOn = 0;
    // Presses are capped at 20 so a command that never disables cannot loop forever.
    while (view->commandState(CmdSpeedOn)->enabled && speedOn < 20) {
        view->onCommand(CmdSpeedOn);
        ++speedOn;
    }
    EXPECT_EQ(speedOn, 5);
    // After five presses SpeedOn disables, with the frame interval at 55.
    EXPECT_EQ(view->cine().interval(), 55);

    // A 100 px upward drag while playing sets the interval to its minimum, and playback goes on
    // after the release.
    QTest::mousePress(area(), Qt::LeftButton, {}, QPoint(60, 110));
    move({60, 10}, Qt::LeftButton);
    EXPECT_EQ(view->cine().interval(), kMinimumFrameInterval);
    QTest::mouseRelease(area(), Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_TRUE(view->cine().running());

    view->onCommand(CmdMovie);
    EXPECT_FALSE(view->cine().running());
    // Once playback stops, SpeedOff is disabled again.
    EXPECT_TRUE(view->commandState(CmdSpeedOff)->enabled == false);
}

TEST_F(CineTest, MovieBackIsAToggleKeptInTheSettings) {
    profile().writeInt(kSettingsSection, "MovieBack", 1);
    open(grey({"XA", "P", 32, 32, 3}));
    EXPECT_TRUE(view->commandState(CmdMovieBack)->checked);
    view->onCommand(CmdMovieBack);
    EXPECT_FALSE(view->commandState(CmdMovieBack)->checked);
    // The default passed to readInt is 1, so a 0 proves the toggle was written to the profile.
    EXPECT_EQ(profile().readInt(kSettingsSection, "MovieBack", 1), 0);
}

TEST_F(CineTest, KeysAndWheelStepThroughTheFrames) {
    open(grey({"XA", "P", 32, 32, 3}));
    QTest::keyClick(view.get(), Qt::Key_End);
    EXPECT_EQ(view->currentFrame(), 2);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->currentFrame(), 1);
    QTest::keyClick(view.get(), Qt::Key_Home);
    EXPECT_EQ(view->currentFrame(), 0);
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(view->currentFrame(), 1);
    // A negative delta is one notch down and steps to the next frame.
    QWheelEvent down(QPointF(5, 5), area()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area(), &down);
    EXPECT_EQ(view->currentFrame(), 2);
    // The last frame does not wrap to the first.
    QCoreApplication::sendEvent(area(), &down); // already the last
    EXPECT_EQ(view->currentFrame(), 2);
}

} // namespace
} // namespace tavion
