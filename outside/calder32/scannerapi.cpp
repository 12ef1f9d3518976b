// The scanner functions: Select Source and Acquire.
#include "contracts/calder32.h"

#include "failure.h"
#include "imagepicture.h"
#include "scanner.h"
#include "scannerchoice.h"
#include "sourcedialog.h"

#include <QApplication>

// Select Source lists the devices SANE finds now. With none, it reports a failure and shows
// nothing. A confirmed choice is remembered by the dialog's accept, not here.
extern "C" CALDER32_API void kvAcqSelectScannerSource(void) {
    calder::SourceChoice choice(calder::scannerDevices());
    if (choice.devices().empty()) {
        calder::reportFailure(QStringLiteral("No scanner was found."));
        return;
    }
    // Widgets need a QApplication, so in a process with only a core or GUI application the call
    // returns quietly, without a message.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    calder::SourceDialog dialog(choice, QApplication::activeWindow());
    dialog.exec();
}

extern "C" CALDER32_API void* kvAcqAcquireFromScanner(void) {
    // A remembered name is used as it stands, without checking it against SANE's current list.
    std::string device = calder::rememberedScanner();
    if (device.empty()) {
        const std::vector<calder::ScannerDevice> devices = calder::scannerDevices();
        if (devices.empty()) {
            calder::reportFailure(QStringLiteral("No scanner was found."));
            return nullptr;
        }
        device = devices.front().name;
    }
    const calder::ScannedPage page = calder::scanPage(device);
    // A null image means the scan failed, and the page's own problem text is what gets reported.
    if (page.image.isNull()) {
        calder::reportFailure(page.problem);
        return nullptr;
    }
    void* picture = calder::pictureFromImage(page.image);
    if (!picture)
        calder::reportFailure(QStringLiteral("Not enough memory for the scanned page."));
    return picture;
}
