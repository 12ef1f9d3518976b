/*
 * Turns pictures from a file, the clipboard, a scanner or a capture sequence into one DICOM file
 * and opens it. Each command gets one or more picture memory blocks and passes them to
 * dicomizeAndOpen. That method calls makeDicomFile and then frees every block, whether or not a
 * file was written. makeDicomFile checks the first picture's colour depth and fills a
 * SecCaptureModel for the dialog runner. It then passes the model's fields and all the pictures to
 * the library's dicomize call. commandState enables paste and capture only when the library
 * reports that a source is available.
 */
#include "viewer/core/acquisition.h"

#include "contracts/calder32.h"
#include "imagelib/gravon32.h"
#include "platform/diblayout.h"
#include "platform/globalmem.h"
#include "platform/ui.h"
#include "viewer/browsers/dialogfields.h"
#include "viewer/browsers/seccapturedlg.h"
#include "viewer/core/appsettings.h"
#include "viewer/core/commandids.h"
#include "viewer/core/fileask.h"
#include "viewer/core/viewerservices.h"

#include <QFile>

#include <cstring>

namespace tavion {
namespace {

// Built once from the shared section name; both import keys live in this section.
const QString kSection = QString::fromLatin1(kSettingsSection);

using PictureReader = void* (*)(HWND, const char*);

// The reader of each import type, 1 to 4, in the filter's order.
PictureReader readerOfType(int type) {
    // Types follow the pairs in kImportFilter: 2 is GIF, 3 is JPEG and 4 is TIFF. 1, and any other
    // value, reads a bitmap file.
    switch (type) {
    case 2:
        return kvReadGif;
    case 3:
        return kvReadJpeg;
    case 4:
        return kvReadTiff;
    default:
        return kvReadDib;
    }
}

// "LastImportFormat" is 1 to 4; any other stored value starts the dialog on the first type.
int storedImportType(int stored) {
    // Example: a stored 7 or 0 gives 1, so the file dialog opens on the bitmap filter.
    return stored >= 1 && stored <= 4 ? stored : 1;
}

} // namespace

std::optional<PictureColours> pictureColours(void* picture) {
    const platform::LockedBlock block(picture);
    const std::size_t size = block.size();
    // A block that does not lock, or is smaller than the header, gives nothing; makeDicomFile then
    // shows the lock error.
    if (!block || size < sizeof(platform::BITMAPINFOHEADER))
        return std::nullopt;
    platform::BITMAPINFOHEADER header;
    // The header is copied out rather than cast, so its alignment inside the block does not
    // matter.
    std::memcpy(&header, block.bytes(), sizeof(header));
    PictureColours colours;
    colours.bitCount = header.biBitCount;
    colours.colours = platform::dibColorCount(header);
    // The grey test needs the whole 256-entry table right after the header. With a shorter block,
    // grey stays false even for 256 colours.
    const std::size_t tableEnd = sizeof(header) + 256 * sizeof(platform::RGBQUAD);
    if (colours.colours == 256 && size >= tableEnd) {
        colours.grey = true;
        // The loop stops at the first entry whose blue, green and red differ. So grey is true only
        // when all 256 entries have equal channels.
        for (int i = 0; i < 256 && colours.grey; ++i) {
            const std::uint8_t* entry = block.bytes() + sizeof(header) + 4 * i; // blue, green, red
            colours.grey = entry[0] == entry[1] && entry[1] == entry[2];
        }
    }
    return colours;
}

AcquisitionCommands::AcquisitionCommands(SecCaptureDialogRunner runDialog)
    : runDialog_(runDialog ? std::move(runDialog) : SecCaptureDialogRunner(runSecCaptureDialog)) {}

bool AcquisitionCommands::onCommand(int command) {
    switch (command) {
    case CmdImport:
        import();
        return true;
    case CmdPasteAsNewDataset:
        pasteAsNewDataset();
        return true;
    case CmdSelectSource:
        kvAcqSelectScannerSource();
        return true;
    case CmdAcquire:
        acquire();
        return true;
    case CmdCapture:
        capture();
        return true;
    default:
        return false;
    }
}

std::optional<CommandState> AcquisitionCommands::commandState(int command) const {
    switch (command) {
    case CmdImport:
    case CmdSelectSource:
    case CmdAcquire:
        // Import, Select Source and Acquire are always enabled, with the default state.
        return CommandState{};
    case CmdPasteAsNewDataset:
    case CmdCapture: {
        CommandState state;
        state.enabled = (command == CmdPasteAsNewDataset ? kvAcqCanPasteFromClipboard()
                                                         : kvAcqCanCaptureFromMeteor()) != 0;
        return state;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> AcquisitionCommands::makeDicomFile(void** pictures, int count) {
    // Only the first picture is checked; the others are passed on as they are.
    const std::optional<PictureColours> colours = pictureColours(pictures[0]);
    if (!colours) {
        showViewerMessage(QString::fromLatin1(kTextCantLockDib));
        return std::nullopt;
    }
    // 1- and 4-bit pictures are refused; 8-bit and deeper pictures go on.
    if (colours->bitCount <= 4) {
        showViewerMessage(QString::fromLatin1(kTextOnly256Colors));
        return std::nullopt;
    }

    SecCaptureModel model(profile());
    model.previewPicture = pictures[0];
    // A sequence starts with compression on, and a grey palette starts with monochrome forced.
    // Both flags are read back from the model after the dialog returns.
    model.compress = count > 1;
    model.forceMono = colours->grey;
    if (!runDialog_(model))
        return std::nullopt;

    platform::WaitCursor wait;
    // The byte arrays keep the UTF-8 text alive until the library call returns, so the constData
    // pointers stay valid.
    const QByteArray patientName = model.patientName.toUtf8();
    const QByteArray patientId = model.patientId.toUtf8();
    const QByteArray birthDate = model.birthDate.toUtf8();
    const QByteArray studyUid = model.studyUid.toUtf8();
    const QByteArray seriesUid = model.seriesUid().toUtf8();
    const QByteArray modality = model.modality.toUtf8();
    const QByteArray imageUid = model.imageUid().toUtf8();
    const QByteArray path = QFile::encodeName(model.fileName);
    // Empty strings fill the fields the dialog does not collect. Any result other than 1 gives
    // nothing, and no message is shown here.
    const int result = kvAcqDicomizeDibSequence(
        patientName.constData(), patientId.constData(), birthDate.constData(),
        model.male ? "M" : "F", studyUid.constData(), "", "", "", "", seriesUid.constData(), "",
        modality.constData(), model.seriesNumber, imageUid.constData(), model.imageNumber,
        model.compress ? 1 : 0, model.forceMono ? 1 : 0, path.constData(), pictures, count);
    if (result != 1)
        return std::nullopt;
    return model.fileName;
}

void AcquisitionCommands::dicomizeAndOpen(void** pictures, int count) {
    const std::optional<QString> written = makeDicomFile(pictures, count);
    // Every block is freed, even after a cancel or a failed write, so no caller may use the
    // pictures after this call.
    for (int i = 0; i < count; ++i)
        platform::globalFree(pictures[i]);
    // Opening is skipped when no viewer services are registered.
    if (written && viewerServices())
        viewerServices()->openDocument(*written);
}

void AcquisitionCommands::import() {
    platform::Profile& settings = profile();
    const int stored =
        storedImportType(settings.readInt(kSection, QStringLiteral("LastImportFormat"), 1));
    QString directory =
        settings.readString(kSection, QStringLiteral("LastImportDir"), defaultDiskDirectory());
    QString path;
    // A type of 0 means the user cancelled, and nothing is stored then. Otherwise the directory,
    // as askFileName leaves it, and the chosen type become the next defaults.
    const int type = askFileName(path, directory, true, QString::fromLatin1(kImportTitle),
                                 QString::fromLatin1(kImportFilter), stored);
    if (type == 0)
        return;
    settings.writeString(kSection, QStringLiteral("LastImportDir"), directory);
    settings.writeInt(kSection, QStringLiteral("LastImportFormat"), type);

    // The reader gets no window and the path in the file system's encoding; null means the file
    // gave no picture.
    void* picture = readerOfType(type)(nullptr, QFile::encodeName(path).constData());
    if (!picture) {
        showViewerMessage(QString::fromLatin1(kTextNotValidImage));
        return;
    }
    dicomizeAndOpen(&picture, 1);
}

void AcquisitionCommands::pasteAsNewDataset() {
    if (void* picture = kvAcqPasteFromClipboard())
        dicomizeAndOpen(&picture, 1);
}

void AcquisitionCommands::acquire() {
    if (void* picture = kvAcqAcquireFromScanner())
        dicomizeAndOpen(&picture, 1);
}

void AcquisitionCommands::capture() {
    void** pictures = nullptr;
    // The library fills an array of count blocks. Nothing happens when the count is zero or the
    // array is null.
    const int count = kvAcqCaptureSequenceFromMeteor(&pictures);
    if (count > 0 && pictures)
        dicomizeAndOpen(pictures, count);
}

} // namespace tavion
