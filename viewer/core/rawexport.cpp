/*
 * Writes the frames of an RGB image into one RAW file, first asking whether to include all frames
 * and whether to write a ".dim" description beside it. Each frame's 24-bit picture is fetched from
 * the image, shown in the view, then copied row by row into the open file. While this runs the
 * document is marked busy and its title shows the progress. The title and busy flag are restored
 * after the loop however it ends.
 */
#include "viewer/core/rawexport.h"

#include "viewer/core/exportmessage.h"
#include "viewer/core/taviondoc.h"
#include "viewer/core/tavionview.h"

#include "imagelib/gravon32.h"
#include "platform/diblayout.h"
#include "platform/ui.h"

#include <QFile>

#include <cmath>
#include <vector>

namespace tavion {

namespace {

constexpr int kPumpRounds = 10;
constexpr int kModalityId = 100;

// Appends the picture's rows, top row first, as red-green-blue; false when the disk refused.
bool appendFrame(QFile& file, const platform::DibLayout& dib) {
    // One output row, reused for every row; three bytes per pixel.
    std::vector<char> row(std::size_t(dib.width) * 3);
    // Walking y from height - 1 down to 0 reverses the buffer's row order; rows are stride bytes
    // apart, which may be more than width * 3.
    for (int y = dib.height - 1; y >= 0; --y) {
        const std::uint8_t* in = dib.bits + std::size_t(y) * dib.stride;
        for (int x = 0; x < dib.width; ++x) {
            // The bytes of each pixel are reversed: the third input byte becomes the first output
            // byte.
            row[std::size_t(x) * 3] = char(in[x * 3 + 2]);
            row[std::size_t(x) * 3 + 1] = char(in[x * 3 + 1]);
            row[std::size_t(x) * 3 + 2] = char(in[x * 3]);
        }
        // A short write ends the frame with false so the caller can report a full disk.
        if (file.write(row.data(), qint64(row.size())) != qint64(row.size()))
            return false;
    }
    return true;
}

} // namespace

// Example: 256 x 256 with 10 frames and modality CT gives "256 256 1 10", "-offset 0", "-type
// RGB", "-bo SUN" and "-mod CT", one per line.
QString rawDescription(int width, int height, int frames, const QString& modality) {
    return QString::asprintf("%d %d 1 %d\n", width, height, frames) +
           QStringLiteral("-offset 0\n-type RGB\n-bo SUN\n-mod ") + modality +
           QStringLiteral("\n");
}

int exportRawVolume(CTavionView& view, const QString& path) {
    CTavionDoc& document = *view.document();
    KVT_DicomImage& image = document.image();
    if (!image.IsRGBImage()) {
        exportMessage(QStringLiteral("This saving is currently only available on RGB images..."));
        return 1;
    }
    // Single-frame images, and a No answer, export only frame 0.
    int frames = 1;
    if (image.GetNumber() > 1) {
        const int answer =
            exportMessage(QStringLiteral("Do you wish to build a RAW file containing all frames ?"),
                          platform::Buttons::YesNoCancel, platform::Icon::Question);
        if (answer == platform::IDCANCEL)
            return 1;
        if (answer == platform::IDYES)
            frames = image.GetNumber();
    }
    QFile volume(path);
    if (!volume.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        exportMessage(path + QStringLiteral("\nCannot create file..."), platform::Buttons::Ok,
                      platform::Icon::Warning);
        return 1;
    }
    const int answer = exportMessage(
        QStringLiteral("Do you wish to create a GIS compatible description file ?"),
        platform::Buttons::YesNoCancel, platform::Icon::Question);
    if (answer == platform::IDCANCEL)
        return 1;
    if (answer == platform::IDYES) {
        // Replaces the last four characters, so "scan.raw" gets "scan.dim" beside it.
        QFile description(path.left(path.size() - 4) + QStringLiteral(".dim"));
        // GetInformationData fills this zeroed 80-byte buffer; fromLatin1 reads it up to the first
        // zero byte.
        char modality[80] = {};
        image.GetInformationData(kModalityId, modality);
        const QByteArray text = rawDescription(image.GetDisplayWidth(), image.GetDisplayHeight(),
                                               frames, QString::fromLatin1(modality))
                                    .toLatin1();
        if (!description.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            description.write(text) != text.size()) {
            exportMessage(path + QStringLiteral("\nCannot create GIS compatible description file..."),
                          platform::Buttons::Ok, platform::Icon::Warning);
            // Returns 0 here, before any frame has been written.
            return 0;
        }
    }

    // From here the document is marked busy, which disables the subimage commands, and the view
    // shows export progress.
    document.setBusy(true);
    view.setExportProgress(true);
    const QString keptTitle = document.title();
    for (int i = 0; i < frames; ++i) {
        // Example: frame index 1 of 4 shows 50%; the last frame always shows 100%.
        const int percent = int(std::lround(100.0 * (i + 1) / frames));
        document.setTitle(keptTitle + QStringLiteral(" ") +
                          QString::asprintf("loading / saving frames (%d%%)", percent));
        // The frame's picture is fetched before its data is unloaded; a null picture ends the
        // export early, keeping the frames written so far.
        void* dib = image.GetHDib(i);
        image.UnloadData(i);
        if (!dib)
            break;
        view.showExportFrame(i);
        platform::ui().pumpMessages(kPumpRounds);
        // Releases the previous frame's picture once the current one has been fetched and shown.
        if (i > 0)
            image.ForgetDib(i - 1);
        platform::LockedBlock block(dib);
        const std::optional<platform::DibLayout> layout = platform::describeDib(block);
        // Only 24-bit pictures can be copied; anything else ends the loop without a message.
        if (!layout || layout->bitCount != 24)
            break;
        // Flushing after every frame makes a full disk show up at the frame that hit it.
        if (!appendFrame(volume, *layout) || !volume.flush()) {
            exportMessage(QStringLiteral("Error writing output file\nDisk full ?"));
            break;
        }
    }
    // Every exit from the loop reaches this cleanup, which puts frame 0 back in the view and
    // restores the saved title; the function then returns 1 even after a write error, which has
    // already been reported.
    volume.close();
    view.setExportProgress(false);
    view.showExportFrame(0);
    platform::ui().pumpMessages(kPumpRounds);
    document.setTitle(keptTitle);
    document.setBusy(false);
    return 1;
}

} // namespace tavion
