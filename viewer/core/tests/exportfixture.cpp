/*
 * Helpers for the export tests. `open` builds a fresh document and view, hides the document's
 * console output while the file loads, and points the watching UI at the view. Each message pump
 * then records the document's title. It also counts whether the document was busy while the
 * export-blocking commands were disabled. `shownFrames` turns every frame into a 24-bit picture,
 * and `largestDifference` compares two such pictures one colour channel at a time.
 */
#include "exportfixture.h"

#include "viewer/core/commandids.h"

#include "imagelib/gravon32.h"
#include "platform/dibimage.h"

#include <QTest>

namespace tavion::test {

// The base pumping runs first, so each record shows the state after queued events were handled. A
// pump counts as busy only when the document is busy and all three commands are disabled at once.
void WatchingUi::pumpMessages(int rounds) {
    ScriptedUi::pumpMessages(rounds);
    CTavionDoc& document = *view->document();
    titles.push_back(document.title());
    const bool disabled = !view->commandState(CmdBuildAvi)->enabled &&
                          !view->commandState(CmdNextImage)->enabled &&
                          !view->commandState(CmdMovie)->enabled;
    (document.isBusy() && disabled ? busyPumps : freePumps) += 1;
}

ExportViewTest::~ExportViewTest() {
    // The view goes before the document it was built on.
    view.reset();
    document.reset();
}

void ExportViewTest::open(const std::filesystem::path& path) {
    view.reset();
    document = std::make_unique<CTavionDoc>();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(document->onOpenDocument(QString::fromStdString(path)));
    testing::internal::GetCapturedStdout();
    view = std::make_unique<CTavionView>(document.get());
    view->onInitialUpdate();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ui.view = view.get();
}

std::vector<QImage> ExportViewTest::shownFrames() {
    std::vector<QImage> frames;
    KVT_DicomImage& image = document->image();
    for (int m = 0; m < image.GetNumber(); ++m)
        frames.push_back(
            platform::dibImage(image.GetHDib(m)).convertToFormat(QImage::Format_RGB888));
    return frames;
}

int largestDifference(const QImage& a, const QImage& b) {
    // For pictures of different sizes the result is 256, one more than any real component
    // difference, which lies between 0 and 255.
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

} // namespace tavion::test
