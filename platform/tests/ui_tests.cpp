/*
 * Tests the UI layer: turning tab-separated file filters into Qt name filters, the ScriptedUi
 * double, and the Qt-backed service shown through real modal dialogs. While a ScriptedUi is alive,
 * ui() returns it; it records each request and answers from queues. When a queue is empty it gives
 * the first button, an empty result or a cancel. For the Qt dialogs, the answer must be arranged
 * before the blocking call. whenModalShown starts a timer that waits for the dialog to become the
 * active modal widget, then checks and answers it, so that the call inside ui() returns.
 */
#include "platform/ui.h"

#include "korva_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include <fstream>

namespace platform {
namespace {

// Descriptions and pattern lists alternate, separated by tabs. Patterns split on ';' and are
// trimmed, with empty patterns dropped, and "*.*" becomes "*". Commas and parentheses in a
// description are kept as text. A pattern field that is empty but closed by a tab gives "(*)", as
// in "Anything\t\t". A description followed by nothing, as in "Lonely description\t", is dropped.
// A last pattern field with no closing tab still counts.
TEST(FileFilter, TabSeparatedPairsBecomeQtNameFilters) {
    struct Case {
        QString filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"Dicom files *.dcm,*.dic\t*.dcm;*.dic\tDICOMDIR\tDICOMDIR\tAll files *.*\t*.*\t",
         {"Dicom files *.dcm,*.dic (*.dcm *.dic)", "DICOMDIR (DICOMDIR)", "All files *.* (*)"}},
        {"Dicom Files (*.dcm)\t*.dcm\t", {"Dicom Files (*.dcm) (*.dcm)"}},
        {"AVI movie\t*.avi", {"AVI movie (*.avi)"}},                // last tab missing
        {"Bitmaps\t *.bmp ; *.dib ;\t", {"Bitmaps (*.bmp *.dib)"}}, // blanks and empty patterns
        {"Anything\t\t", {"Anything (*)"}},
        {"Lonely description\t", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qtNameFilters(c.filter), c.expected) << c.filter.toStdString();

    // parseFileFilter keeps the raw patterns, "*.*" included; the change to "*" happens only in
    // qtNameFilters.
    std::vector<FileFilter> pairs = parseFileFilter("Raw\t*.raw;*.img\tAll\t*.*\t");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].description, "Raw");
    EXPECT_EQ(pairs[0].patterns, QStringList({"*.raw", "*.img"}));
    EXPECT_EQ(pairs[1].patterns, QStringList({"*.*"}));
}

TEST(ScriptedUi, RecordsWhatIsShownAndGivesQueuedAnswers) {
    {
        ScriptedUi scripted;
        // Constructing the double makes ui() return it.
        EXPECT_EQ(&ui(), &scripted);
        // Queued answers are used in order, one per message box.
        scripted.answers = {IDNO, IDCANCEL};
        EXPECT_EQ(ui().messageBox("Really Stop Nimbre32 ?", "Nimbre32", Buttons::YesNoCancel,
                                  Icon::Question),
                  IDNO);
        EXPECT_EQ(ui().messageBox("Save?", "Tavion", Buttons::OkCancel, Icon::Warning), IDCANCEL);
        // An empty queue answers the first button.
        EXPECT_EQ(ui().messageBox("Done", "Tavion", Buttons::Ok, Icon::Information), IDOK);
        // With the queue empty, a Yes/No box gets its first button, Yes.
        EXPECT_EQ(ui().messageBox("Replace?", "Tavion", Buttons::YesNo, Icon::Question), IDYES);
        ASSERT_EQ(scripted.messages.size(), 4u);
        EXPECT_EQ(scripted.messages[0].text, "Really Stop Nimbre32 ?");
        EXPECT_EQ(scripted.messages[0].title, "Nimbre32");
        EXPECT_EQ(scripted.messages[0].buttons, Buttons::YesNoCancel);
        EXPECT_EQ(scripted.messages[1].icon, Icon::Warning);

        // A file answer carries a path and the filter index to report back.
        scripted.fileAnswers.push_back({"/data/CT.1.dcm", 1});
        FileDialogRequest request;
        request.title = "Open DICOM File";
        request.filterIndex = 2;
        EXPECT_EQ(ui().askFileName(request).path, "/data/CT.1.dcm");
        // With the queue empty, the result is an empty path and filter index 0.
        FileDialogResult cancelled = ui().askFileName(request);
        EXPECT_TRUE(cancelled.path.isEmpty());
        EXPECT_EQ(cancelled.filterIndex, 0);
        ASSERT_EQ(scripted.fileRequests.size(), 2u);
        EXPECT_EQ(scripted.fileRequests[0].title, "Open DICOM File");
        EXPECT_EQ(scripted.fileRequests[0].filterIndex, 2);

        scripted.directoryAnswers.push_back("/data/images");
        EXPECT_EQ(ui().askDirectory("Select Directory", "/data"), "/data/images");
        EXPECT_TRUE(ui().askDirectory("Select Directory", "/data").isEmpty());
        // Requests are recorded even when no answer is queued.
        EXPECT_EQ(scripted.directoryRequests[1].start, "/data");

        {
            WaitCursor outer;
            WaitCursor inner;
            // waitCursorDepth follows nesting, so two live WaitCursors give 2 and their
            // destruction gives 0.
            EXPECT_EQ(scripted.waitCursorDepth, 2);
        }
        EXPECT_EQ(scripted.waitCursorDepth, 0);
        // waitCursorBegins counts every begin, the nested one included.
        EXPECT_EQ(scripted.waitCursorBegins, 2);
        ui().pumpMessages(3);
        ui().beep();
        EXPECT_EQ(scripted.pumpedRounds, 3);
        EXPECT_EQ(scripted.beeps, 1);

        BITMAPINFOHEADER format{};
        format.biWidth = 320;
        scripted.compressorAnswers.push_back(CompressorChoice{kMotionJpegHandler, 80});
        const std::optional<CompressorChoice> chosen = ui().chooseCompressor(&format);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->handler, kMotionJpegHandler);
        EXPECT_EQ(chosen->quality, 80);
        // With the queue empty, the choice is cancelled; a null format is accepted.
        EXPECT_FALSE(ui().chooseCompressor(nullptr)); // an empty queue cancels
        ASSERT_EQ(scripted.compressorRequests.size(), 2u);
        EXPECT_EQ(scripted.compressorRequests[0]->biWidth, 320);
        // The null format is recorded as null.
        EXPECT_FALSE(scripted.compressorRequests[1]);
    }
    // Gone with the double: the Qt service is back.
    EXPECT_EQ(dynamic_cast<ScriptedUi*>(&ui()), nullptr);
}

// Runs `check` on the first modal window of type W once it is shown; a window that never
// appears, or one the check leaves open, is closed so that exec() cannot hang the test.
template <typename W> void whenModalShown(std::function<void(W*)> check, bool* seen) {
    // Shared so that all copies of the lambda count the same attempts across timer ticks.
    auto attempts = std::make_shared<int>(0);
    // No parent: the timer frees itself with deleteLater once it stops. At 20 ms a tick, 500
    // attempts wait about 10 seconds.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, attempts, check, seen] {
        // Only a modal widget of type W matches; any other kind of modal window keeps the timer
        // waiting.
        if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            *seen = true;
            check(window);
        } else if (++*attempts > 500) {
            timer->stop();
            timer->deleteLater();
            // Closing the window lets the blocking exec() return. seen stays false, so the test's
            // check of seen fails instead of hanging.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start();
}

// OkCancel with Question maps to QMessageBox's Ok and Cancel buttons, a question icon and Ok as
// the default. Clicking Cancel must come back as IDCANCEL.
TEST(QtUi, MessageBoxShowsTextTitleButtonsAndIcon) {
    bool seen = false;
    whenModalShown<QMessageBox>(
        [](QMessageBox* box) {
            EXPECT_EQ(box->text(), "Really Stop Nimbre32 ?");
            EXPECT_EQ(box->windowTitle(), "Nimbre32");
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                      box->button(QMessageBox::Ok));
            box->button(QMessageBox::Cancel)->click();
        },
        &seen);
    int answer =
        ui().messageBox("Really Stop Nimbre32 ?", "Nimbre32", Buttons::OkCancel, Icon::Question);
    EXPECT_TRUE(seen);
    EXPECT_EQ(answer, IDCANCEL);

    seen = false;
    whenModalShown<QMessageBox>(
        [](QMessageBox* box) {
            EXPECT_EQ(box->standardButtons(),
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            // Icon::Error appears as QMessageBox::Critical.
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            box->button(QMessageBox::No)->click();
        },
        &seen);
    EXPECT_EQ(ui().messageBox("Overwrite?", "Tavion", Buttons::YesNoCancel, Icon::Error), IDNO);
    EXPECT_TRUE(seen);
}

TEST(QtUi, FileDialogUsesTheFiltersAndReportsTheChosenIndex) {
    korva::test::TempDir dir{"korva-ui"};
    // A real file, so that the dialog has something to select and accept.
    std::ofstream(dir / "DICOMDIR") << "x";
    bool seen = false;
    whenModalShown<QFileDialog>(
        [&dir](QFileDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Open DICOM File");
            EXPECT_EQ(dialog->nameFilters(),
                      QStringList({"Dicom files *.dcm,*.dic (*.dcm *.dic)", "DICOMDIR (DICOMDIR)",
                                   "All files *.* (*)"}));
            EXPECT_EQ(dialog->selectedNameFilter(), "All files *.* (*)");
            dialog->selectNameFilter("DICOMDIR (DICOMDIR)");
            dialog->selectFile(QString::fromStdString((dir / "DICOMDIR").string()));
            // accept is a slot, so it can be called by name through the meta-object system.
            QMetaObject::invokeMethod(dialog, "accept");
        },
        &seen);
    FileDialogRequest request;
    request.title = "Open DICOM File";
    request.filter =
        "Dicom files *.dcm,*.dic\t*.dcm;*.dic\tDICOMDIR\tDICOMDIR\tAll files *.*\t*.*\t";
    // Filter indexes are 1-based: 3 preselects the third filter, "All files". Choosing the second
    // filter reports 2 below.
    request.filterIndex = 3;
    request.directory = QString::fromStdString(dir.path().string());
    FileDialogResult result = ui().askFileName(request);
    EXPECT_TRUE(seen);
    EXPECT_EQ(result.path.toStdString(), (dir / "DICOMDIR").string());
    EXPECT_EQ(result.filterIndex, 2);
}

TEST(QtUi, WaitCursorNestsAndUnbalancedEndIsHarmless) {
    {
        WaitCursor outer;
        WaitCursor inner;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // Both nested WaitCursors are gone, and no override cursor is left behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // An end with no begin open leaves the cursor stack as it was.
    ui().endWaitCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    bool ran = false;
    // A zero-delay timer runs only when events are processed, so pumpMessages(2) must process it.
    QTimer::singleShot(0, [&ran] { ran = true; });
    ui().pumpMessages(2);
    EXPECT_TRUE(ran);
}

// Picks compressor `item` with `quality` in the compressor dialog, then presses OK or cancels.
void answerCompressorDialog(int item, int quality, bool accept, bool* seen) {
    whenModalShown<QDialog>(
        [=](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Video Compression");
            // The controls are found by object name; the dialog must keep these names for this
            // test.
            auto* list = dialog->findChild<QComboBox*>("compressorList");
            auto* spin = dialog->findChild<QSpinBox*>("qualitySpin");
            ASSERT_TRUE(list && spin);
            EXPECT_EQ(list->itemText(0), "Full Frames (Uncompressed)");
            EXPECT_EQ(list->itemText(1), "Motion JPEG");
            list->setCurrentIndex(item);
            // The quality spin box is enabled only while Motion JPEG is selected.
            EXPECT_EQ(spin->isEnabled(), item == 1); // quality only means something for JPEG
            spin->setValue(quality);
            // When KORVA_SCREENSHOT_DIR is set, the dialog is also saved as an image there.
            if (const QString dir = qEnvironmentVariable("KORVA_SCREENSHOT_DIR"); !dir.isEmpty())
                dialog->grab().save(dir + "/compressor_chooser.png");
            accept ? dialog->accept() : dialog->reject();
        },
        seen);
}

// Accepting with Motion JPEG or Full Frames returns that handler; rejecting returns no choice.
TEST(QtUi, CompressorDialogOffersBothCompressorsAndCancels) {
    bool seen = false;
    answerCompressorDialog(1, 60, true, &seen);
    std::optional<CompressorChoice> choice = ui().chooseCompressor(nullptr);
    EXPECT_TRUE(seen);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->handler, kMotionJpegHandler);
    EXPECT_EQ(choice->quality, 60);

    // seen is already true from the first round and is not reset, so later rounds rely on the
    // returned choice alone.
    answerCompressorDialog(0, 60, true, &seen);
    choice = ui().chooseCompressor(nullptr);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->handler, kFullFramesHandler);

    answerCompressorDialog(1, 60, false, &seen);
    EXPECT_FALSE(ui().chooseCompressor(nullptr));
}

} // namespace
} // namespace platform
