/*
 * Handles Save As: picks the type table and filter string for RGB or other images, asks for a file
 * name, remembers the last directory in the profile and the chosen filter for the run, then writes
 * the current frame with the matching image-library writer or hands RAW to the volume export. A
 * write that fails or cannot start ends in one "Save operation failed" message.
 */
#include "viewer/core/saveas.h"

#include "viewer/core/appsettings.h"
#include "viewer/core/exportmessage.h"
#include "viewer/core/fileask.h"
#include "viewer/core/rawexport.h"
#include "viewer/core/taviondoc.h"
#include "viewer/core/tavionview.h"

#include "imagelib/gravon32.h"
#include "platform/ui.h"

#include <QFile>

#include <span>

namespace tavion {

namespace {

using PictureWriter = int (*)(HWND, void*, const char*);

struct PictureType {
    const char* extension;
    PictureWriter write; // null: the RAW volume
};

// Entries are in the same order as the filter pairs below, so filter index n picks entry n - 1.
constexpr PictureType kRgbTypes[] = {
    {"bmp", kvWriteDib}, {"jpg", kvWriteJpeg}, {"raw", nullptr}, {"tif", kvWriteTiff}};
constexpr PictureType kOtherTypes[] = {{"bmp", kvWriteDib}, {"gif", kvWriteGif},
                                       {"jpg", kvWriteJpeg}, {"pct", kvWritePict},
                                       {"raw", nullptr},     {"tif", kvWriteTiff}};

// Each type is a description and a pattern, each followed by a tab.
const char* const kRgbFilter =
    "Windows Bitmap  *.bmp\t*.bmp\tJPEG Files *.jpg\t*.jpg\tRAW  Files *.raw\t*.raw\t"
    "TIFF Files *.tif\t*.tif\t";
const char* const kOtherFilter =
    "Windows Bitmap  *.bmp\t*.bmp\tGIF  Files *.gif\t*.gif\tJPEG Files *.jpg\t*.jpg\t"
    "PICT Files *.pct\t*.pct\tRAW  Files *.raw\t*.raw\tTIFF Files *.tif\t*.tif\t";

// The chosen type of each kind, kept for the run only.
int gRgbFilterIndex = 1;
// Both start at 1, the first type of their list.
int gOtherFilterIndex = 1;

} // namespace

QString picturePathWithExtension(const QString& path, const QString& extension) {
    const QString dotted = QStringLiteral(".") + extension;
    // Example: "scan.JPG" with "jpg" is kept as it is; "scan" becomes "scan.jpg".
    return path.right(4).toUpper() == dotted.toUpper() ? path : path + dotted.toLower();
}

void saveAs(CTavionView& view) {
    KVT_DicomImage& image = view.document()->image();
    const bool rgb = image.IsRGBImage() != 0;
    // A reference, so the new choice is stored back in the global of the image's kind.
    int& filterIndex = rgb ? gRgbFilterIndex : gOtherFilterIndex;
    const std::span<const PictureType> types =
        rgb ? std::span<const PictureType>(kRgbTypes) : std::span<const PictureType>(kOtherTypes);

    QString directory = profile().readString(QString::fromLatin1(kSettingsSection),
                                             QStringLiteral("LastSaveDir"), defaultDiskDirectory());
    QString path;
    const int chosen = askFileName(path, directory, false, QStringLiteral("Save as..."),
                                   QString::fromLatin1(rgb ? kRgbFilter : kOtherFilter),
                                   filterIndex);
    // A zero return is taken as cancel: nothing is stored and nothing is written.
    if (!chosen)
        return;
    // Kept before the index is range-checked, so the next dialog opens on the same choice.
    filterIndex = chosen;
    profile().writeString(QString::fromLatin1(kSettingsSection), QStringLiteral("LastSaveDir"),
                          directory);

    // The current frame's picture; when it is null nothing is written and the failure message
    // appears.
    void* dib = image.GetHDib(view.currentFrame());
    // A filter index the dialog made up (none selected) counts as the first type.
    const PictureType& type =
        types[std::size_t(chosen >= 1 && chosen <= int(types.size()) ? chosen - 1 : 0)];
    int written = 0;
    if (dib) {
        platform::WaitCursor wait;
        path = picturePathWithExtension(path, QString::fromLatin1(type.extension));
        // Writers get the view as window, the picture and the path in the local file-system
        // encoding; the RAW branch returns 0 only when its description file fails.
        written = type.write ? type.write(static_cast<QWidget*>(&view), dib,
                                          QFile::encodeName(path).constData())
                             : exportRawVolume(view, path);
    }
    if (!written)
        exportMessage(QStringLiteral("Save operation failed"));
}

} // namespace tavion
