/*
 * Exports a multi-frame image as an AVI movie. buildAviFile asks for a path and opens the user's
 * compressor against the first frame. It marks the document busy, switches the image to compressed
 * bitmaps, and gathers each frame's bitmap into a list, showing progress in the title and the
 * view. writeMovie passes those bitmaps to AviWriter: the stream settings come from the first
 * loaded frame, each frame becomes one key-frame sample, and bad frames are logged and skipped.
 * Only then are the compression setting, title and busy flag restored and the compressor closed,
 * because the bitmaps must stay alive until they are written.
 */
#include "viewer/core/avibuild.h"

#include "viewer/core/aviwriter.h"
#include "viewer/core/exportmessage.h"
#include "viewer/core/fileask.h"
#include "viewer/core/taviondoc.h"
#include "viewer/core/tavionview.h"

#include "imagelib/gravon32.h"
#include "platform/diblayout.h"
#include "platform/ui.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace tavion {

namespace {

// Passed to pumpMessages after each frame, so the progress in the title and the view can repaint
// during the loop.
constexpr int kPumpRounds = 10;

QString progressTitle(const QString& kept, const char* text, int done, int total) {
    // Example: frame 3 of 8 gives 37.5, which rounds to 38, so "%d%%" becomes "38%". total is at
    // least 1 in every call here.
    const int percent = int(std::lround(100.0 * done / total));
    return kept + QStringLiteral(" - ") + QString::asprintf(text, percent);
}

// The header with its colour table and the frame's bits, checked against the block's size.
struct FrameBytes {
    const std::uint8_t* format = nullptr;
    std::uint32_t formatSize = 0;
    const std::uint8_t* bits = nullptr;
    std::uint32_t bitsSize = 0;
};

std::optional<FrameBytes> frameBytes(const platform::LockedBlock& block) {
    if (!block || block.size() < sizeof(platform::BITMAPINFOHEADER))
        return std::nullopt;
    platform::BITMAPINFOHEADER header;
    std::memcpy(&header, block.bytes(), sizeof header);
    // biSize must cover the copied header and fit in the block; otherwise the offsets below would
    // point outside it.
    if (header.biSize < sizeof header || header.biSize > block.size())
        return std::nullopt;
    // The colour table holds 4-byte entries after the header. Example: a 40-byte header with 256
    // colours gives 40 + 1024 = 1064.
    const std::size_t formatSize = header.biSize + 4u * platform::dibColorCount(header);
    // An uncompressed frame without its size holds padded rows.
    const std::size_t bitsSize = header.biSizeImage
                                     ? header.biSizeImage
                                     : platform::dibStride(header.biWidth, header.biBitCount) *
                                           std::size_t(std::abs(header.biHeight));
    // formatSize is checked against the size first, so the subtraction cannot wrap; bits of size
    // zero are refused.
    if (bitsSize == 0 || formatSize > block.size() || bitsSize > block.size() - formatSize)
        return std::nullopt;
    return FrameBytes{block.bytes(), std::uint32_t(formatSize), block.bytes() + formatSize,
                      std::uint32_t(bitsSize)};
}

// Writes the loaded frames; a frame without bitmap is left out. Messages as the failures come.
void writeMovie(CTavionDoc& document, const QString& path, int framesPerSecond,
                const std::vector<void*>& dibs, const QString& keptTitle) {
    KVT_DicomImage& image = document.image();
    AviWriter writer;
    // Any old file is removed first. If the open fails, the function returns without a message.
    QFile::remove(path);
    if (writer.open(path) != AviOk)
        return;
    int first = 0;
    // The first frame that has a bitmap supplies the format. When no frame has one, the empty file
    // is closed and nothing is reported.
    while (first < int(dibs.size()) && !dibs[first])
        ++first;
    if (first == int(dibs.size())) {
        writer.close();
        return;
    }
    platform::LockedBlock sample(dibs[first]);
    const std::optional<FrameBytes> format = frameBytes(sample);
    AviStreamInfo info{platform::fourCC('v', 'i', 'd', 's'), platform::fourCC('m', 's', 'v', 'c')};
    info.rate = std::uint32_t(framesPerSecond);
    info.suggestedBufferSize = format ? format->bitsSize : 0;
    // The header frame size is the image's display size, not the size in the bitmap header.
    info.width = image.GetDisplayWidth();
    info.height = image.GetDisplayHeight();
    // A damaged first frame is reported as a format error, through the same message as a stream
    // failure.
    int code = format ? writer.createStream(info) : AviErrorFormat;
    if (code != AviOk) {
        exportMessage(QString::asprintf("Error creating AVI file (code 0x%04X)", code));
        writer.close();
        return;
    }
    // Reached only with a format present, because a missing format made code non-OK above.
    code = writer.setFormat(format->format, format->formatSize);
    int position = 0;
    // The loop stops at the first write error. Skipped frames use no position, so samples are
    // numbered 0, 1, 2 in written order, as writeSample requires.
    for (int w = 0; code == AviOk && w < int(dibs.size()); ++w) {
        document.setTitle(progressTitle(keptTitle, "Writing frames (%d%%)", w + 1, int(dibs.size())));
        if (!dibs[w]) {
            exportLogLine(QString::asprintf("Build AVI: frame %d left out, it has no picture", w));
            continue;
        }
        platform::LockedBlock block(dibs[w]);
        const std::optional<FrameBytes> frame = frameBytes(block);
        if (!frame) {
            exportLogLine(QString::asprintf("Build AVI: frame %d left out, its picture is damaged", w));
            continue;
        }
        code = writer.writeSample(position++, frame->bits, frame->bitsSize, true);
    }
    // close always runs. Its error is kept only when the frames were written without one, so the
    // message shows the first failure.
    const int closed = writer.close();
    if (code == AviOk)
        code = closed;
    if (code != AviOk)
        exportMessage(QString::asprintf("Error adding frame in AVI file (code 0x%04X)", code));
}

} // namespace

int aviFramesPerSecond(double frameTime) {
    // Example: 40 ms gives 25, and 33.3 ms gives 30. A time of 1 or less, including 0, gives 25.
    return frameTime > 1.0 ? int(std::lround(1000.0 / frameTime)) : 25;
}

QString aviPathWithExtension(const QString& path) {
    // Only the last three characters are compared. "scan.avi" and "scanavi" are kept as they are;
    // "scan.Avi" becomes "scan.Avi.avi".
    const QString last = path.right(3);
    return last == QLatin1String("avi") || last == QLatin1String("AVI")
               ? path
               : path + QStringLiteral(".avi");
}

bool buildAviEnabled(CTavionDoc& document) {
    // Needs at least two frames and no other operation running on the document.
    return !document.isBusy() && document.image().GetNumber() > 1;
}

void buildAviFile(CTavionView& view) {
    CTavionDoc& document = *view.document();
    KVT_DicomImage& image = document.image();
    QString path;
    QString directory;
    if (!askFileNamePair(path, directory, false, QStringLiteral("Save as AVI file..."),
                         QStringLiteral("AVI Files  *.avi"), QStringLiteral("*.avi"), 1))
        return;
    path = aviPathWithExtension(path);
    const int framesPerSecond = aviFramesPerSecond(image.GetFrameTime());
    const int frames = image.GetNumber();

    view.setExportProgress(true);
    // The compressor is opened against the first frame's bitmap. If that fails, the progress state
    // is cleared and nothing else has changed.
    if (!kvOpenCompressor(image.GetHDib(0), 1)) {
        view.setExportProgress(false);
        return;
    }
    document.setBusy(true);
    const int keptCompression = image.GetDibCompression();
    // Changing the compression before the loop makes GetHDib hand out compressed bitmaps;
    // refreshPicture redraws the view with them.
    image.SetDibCompression(1);
    view.refreshPicture();
    const QString keptTitle = document.title();

    // The image keeps every frame's bitmap until its compression setting changes again.
    std::vector<void*> dibs(std::size_t(frames), nullptr);
    for (int m = 0; m < frames; ++m) {
        document.setTitle(
            progressTitle(keptTitle, "Loading and Compressing frames (%d%%)", m + 1, frames));
        // The bitmap is taken before UnloadData. A null bitmap is reported, but its slot stays, so
        // writeMovie logs and skips it.
        dibs[std::size_t(m)] = image.GetHDib(m);
        image.UnloadData(m);
        view.showExportFrame(m);
        platform::ui().pumpMessages(kPumpRounds);
        if (!dibs[std::size_t(m)])
            exportMessage(QString::asprintf("Error loading frame %d", m));
    }
    view.setExportProgress(false);
    view.showExportFrame(0);
    platform::ui().pumpMessages(kPumpRounds);

    {
        platform::WaitCursor wait;
        writeMovie(document, path, framesPerSecond, dibs, keptTitle);
    }

    // The old compression is restored only after writeMovie, since changing it releases the
    // bitmaps held in dibs.
    image.SetDibCompression(keptCompression);
    view.refreshPicture();
    document.setTitle(keptTitle);
    document.setBusy(false);
    kvCloseCompressor();
}

} // namespace tavion
