/*
 * Carries out the view's subimage commands: toggling selection mode, clearing the points, moving
 * each point onto the bright block found near it, editing the rectangle size, and exporting the
 * selected rectangles of the current 8-bit frame as DICOM files. Export holds the image at zoom 1
 * through UnzoomedImage, locks the frame's pixel data and checks every rectangle against both the
 * image size and the buffer. Each file is built as a data set ending in an empty Pixel Data
 * element, saved, then reopened so the rectangle bytes and their length can be written at its end.
 * subimageCommandState decides which commands are enabled, and onSubimageCommand consults it
 * before acting.
 */
#include "viewer/core/subimagecommands.h"

#include "viewer/core/commandids.h"
#include "viewer/core/exportmessage.h"
#include "viewer/core/subimagedialogs.h"
#include "viewer/core/subimageselection.h"
#include "viewer/core/taviondoc.h"
#include "viewer/core/tavionview.h"

#include "contracts/morvel32.h"
#include "imagelib/gravon32.h"
#include "platform/lockedblock.h"
#include "platform/ui.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace tavion {

namespace {

const char* const kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";
const char* const kMultiframeGreyByteSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7.2";
const char* const kExplicitLittleEndian = "1.2.840.10008.1.2.1";
const char* const kImplementationVersion = "Morvel32 1.0 Korva 97";
constexpr int kSaveExplicitLittle = 4;

// The image at zoom 1 for the time of a command; its own zoom comes back whatever happens.
class UnzoomedImage {
public:
    // The constructor records the current zoom and sets 1 with duplication; the destructor puts it
    // back and repaints, on every return path of the command that holds it.
    explicit UnzoomedImage(CTavionView& view) : view_(view), image_(view.document()->image()) {
        image_.GetZoom(factor_, type_);
        image_.SetZoom(1.0, ZoomDuplicate);
    }
    ~UnzoomedImage() {
        image_.SetZoom(factor_, type_);
        view_.refreshPicture();
        view_.viewport()->update();
    }
    UnzoomedImage(const UnzoomedImage&) = delete;
    UnzoomedImage& operator=(const UnzoomedImage&) = delete;

private:
    CTavionView& view_;
    KVT_DicomImage& image_;
    double factor_ = 1.0;
    ZoomType type_ = ZoomDuplicate;
};

// The current frame's bytes at zoom 1, rows as long as the display width.
std::optional<BytePicture> framePicture(KVT_DicomImage& image, const platform::LockedBlock& block) {
    // A missing block or a zero width gives no picture, which also keeps the division below from
    // being by zero.
    const int width = image.GetDisplayWidth();
    if (!block || width <= 0)
        return std::nullopt;
    // The height is capped by the rows the block holds: 65536 bytes at width 256 give at most 256
    // rows even when the display height is larger.
    const int height = int(std::min<std::size_t>(image.GetDisplayHeight(), block.size() / std::size_t(width)));
    return BytePicture{block.bytes(), block.size(), width, height};
}

void insertText(DCT_Node& root, unsigned short group, unsigned short element, const QString& text) {
    // Characters outside Latin-1 become '?' in the file.
    QByteArray bytes = text.toLatin1();
    root.InsertNode(group, element, bytes.data(), unsigned(bytes.size()));
}

void insertWord(DCT_Node& root, unsigned short group, unsigned short element, unsigned value) {
    // Only the low 16 bits are kept: 70000 is stored as 4464.
    auto word = static_cast<std::uint16_t>(value);
    root.InsertNode(group, element, &word, sizeof word);
}

void insertMeta(DCT_Node& root, const char* sopClass, const QString& instance,
                const char* implementationClass) {
    // Version 1 is the bytes 00 01, not the 16-bit number 1 written little-endian.
    std::array<char, 2> version{0, 1};
    root.InsertNode(0x0002, 0x0001, version.data(), 2);
    insertText(root, 0x0002, 0x0002, QString::fromLatin1(sopClass));
    insertText(root, 0x0002, 0x0003, instance);
    insertText(root, 0x0002, 0x0010, QString::fromLatin1(kExplicitLittleEndian));
    insertText(root, 0x0002, 0x0012, QString::fromLatin1(implementationClass));
    insertText(root, 0x0002, 0x0013, QString::fromLatin1(kImplementationVersion));
}

// Patient, study and series as typed, the same in both kinds of file.
void insertIdentification(DCT_Node& root, const DicomBuilderFields& fields) {
    insertText(root, 0x0010, 0x0010, fields.patientName);
    insertText(root, 0x0010, 0x0020, fields.patientId);
    // Two characters, keeping the value at an even length.
    insertText(root, 0x0010, 0x0040, fields.male ? QStringLiteral("M ") : QStringLiteral("F "));
    insertText(root, 0x0010, 0x0030, fields.birthDate);
    insertText(root, 0x0020, 0x000D, fields.studyInstanceUid);
    insertText(root, 0x0008, 0x0020, {});
    insertText(root, 0x0008, 0x0030, {});
    insertText(root, 0x0008, 0x0090, {});
    // The study ID element gets the study instance UID as well.
    insertText(root, 0x0020, 0x0010, fields.studyInstanceUid);
    insertText(root, 0x0008, 0x0050, QStringLiteral("1"));
    insertText(root, 0x0008, 0x0060, QStringLiteral("CT"));
    insertText(root, 0x0020, 0x000E, fields.seriesInstanceUid);
}

void insertPixelDescription(DCT_Node& root, const SubimageParams& params) {
    // One sample of 8 stored bits with high bit 7, unsigned, for both kinds of file.
    insertWord(root, 0x0028, 0x0002, 1);
    insertText(root, 0x0028, 0x0004, QStringLiteral("MONOCHROME2"));
    insertWord(root, 0x0028, 0x0010, unsigned(params.height));
    insertWord(root, 0x0028, 0x0011, unsigned(params.width));
    insertWord(root, 0x0028, 0x0100, 8);
    insertWord(root, 0x0028, 0x0101, 8);
    insertWord(root, 0x0028, 0x0102, 7);
    insertWord(root, 0x0028, 0x0103, 0);
}

void insertEmptyPixelData(DCT_Node& root) {
    // A zero-length placeholder; patchPixelData later expects it as the last element of the saved
    // file.
    root.InsertNode(0x7FE0, 0x0010, const_cast<char*>(""), 0);
}

// The rectangles' rows, one point after the other, padded to an even length.
QByteArray subimageBytes(const BytePicture& picture, const std::vector<QPoint>& points,
                         const SubimageParams& params) {
    QByteArray bytes;
    // The extra byte leaves room for the even-length padding.
    bytes.reserve(qsizetype(params.width) * params.height * qsizetype(points.size()) + 1);
    for (const QPoint& point : points)
        for (int r = 0; r < params.height; ++r) {
            // Row r of the rectangle at (10, 20) in a 256-wide picture starts at byte (20 + r) *
            // 256 + 10, e.g. 5130 for r = 0.
            const std::size_t at =
                std::size_t(point.y() + r) * std::size_t(picture.width) + std::size_t(point.x());
            bytes.append(reinterpret_cast<const char*>(picture.pixels + at), params.width);
        }
    // Example: three 5 x 5 rectangles give 75 bytes, padded to 76.
    if (bytes.size() % 2)
        bytes.append('\0');
    return bytes;
}

// Whether every rectangle lies inside the frame's buffer.
bool insidePicture(const BytePicture& picture, const std::vector<QPoint>& points,
                   const SubimageParams& params) {
    // Checked against the buffer's width and height, which can be smaller than the image's.
    return !firstPointOutOfBounds(points, picture.width, picture.height, params);
}

// Puts the pixel bytes behind the empty Pixel Data element the data-set library wrote last.
void patchPixelData(const QString& path, const QByteArray& pixels) {
    QFile file(path);
    std::array<char, 12> tail{};
    // The conditions run in order and stop at the first failure; the last 12 bytes must begin with
    // the four expected bytes and end with a zero length, otherwise the file is left unchanged.
    const bool opened = file.open(QIODevice::ReadWrite) && file.size() >= 12 &&
                        file.seek(file.size() - 12) && file.read(tail.data(), 12) == 12 &&
                        std::memcmp(tail.data(), "\xE0\x7F\x10\x00", 4) == 0 &&
                        std::memcmp(tail.data() + 8, "\0\0\0\0", 4) == 0;
    if (!opened) {
        exportMessage(QStringLiteral("Error re-opening DICOM file"));
        return;
    }
    const auto count = static_cast<std::uint32_t>(pixels.size());
    // The length is written low byte first: 76 bytes give 4C 00 00 00.
    const std::array<char, 4> length{char(count), char(count >> 8), char(count >> 16),
                                     char(count >> 24)};
    // Overwrites the zero length; the pixel bytes then follow it at the end of the file.
    file.seek(file.size() - 4);
    if (file.write(length.data(), 4) != 4 || file.write(pixels) != pixels.size())
        exportMessage(QStringLiteral("Error re-opening DICOM file"));
}

void writeMultiframe(const BytePicture& picture, const std::vector<QPoint>& points,
                     const SubimageParams& params, const DicomBuilderFields& fields) {
    // The single multiframe file's instance UID is the root with ".1".
    const QString instance = fields.imageUidRoot + QStringLiteral(".1");
    DCT_Node root(dcDataSetNode, dcLittleEndian, 0, 0, 255, 0);
    insertMeta(root, kMultiframeGreyByteSecondaryCapture, instance, "99.99.99.99");
    insertIdentification(root, fields);
    insertText(root, 0x0020, 0x0011, QStringLiteral("1"));
    insertText(root, 0x0020, 0x0013, QStringLiteral("1"));
    // The frame count: one per selected point.
    insertText(root, 0x0028, 0x0008, QString::number(points.size()));
    insertPixelDescription(root, params);
    insertText(root, 0x0008, 0x0016, QString::fromLatin1(kMultiframeGreyByteSecondaryCapture));
    insertText(root, 0x0008, 0x0018, instance);
    insertEmptyPixelData(root);
    const QString path = fields.destination + QStringLiteral(".dcm");
    // A failed save is only logged, and the pixel patch is skipped.
    if (!root.SaveDataSetAs(QFile::encodeName(path).constData(), kSaveExplicitLittle)) {
        exportLogLine(QStringLiteral("Subimage export: cannot write ") + path);
        return;
    }
    patchPixelData(path, subimageBytes(picture, points, params));
}

void writeSingleFrame(const BytePicture& picture, QPoint point, int n,
                      const SubimageParams& params, const DicomBuilderFields& fields) {
    // n is 1-based, so the first file gets the root with ".1".
    const QString instance = fields.imageUidRoot + QStringLiteral(".%1").arg(n);
    DCT_Node root(dcDataSetNode, dcLittleEndian, 0, 0, 255, 0);
    insertMeta(root, kSecondaryCapture, instance, "1.999.999.999");
    insertText(root, 0x0008, 0x0016, QString::fromLatin1(kSecondaryCapture));
    insertText(root, 0x0008, 0x0018, instance);
    // The position steps 5 per file along the third axis: n = 3 gives
    // "0.000000\0.000000\10.000000".
    insertText(root, 0x0020, 0x0032,
               QString::asprintf("0.000000\\0.000000\\%d.000000", 5 * (n - 1)));
    insertText(root, 0x0020, 0x0020, QStringLiteral("L\\P"));
    insertText(root, 0x0018, 0x5100, QStringLiteral("HFS"));
    insertText(root, 0x0020, 0x0037,
               QStringLiteral("1.000000\\0.000000\\0.000000\\0.000000\\1.000000\\0.000000"));
    insertIdentification(root, fields);
    insertText(root, 0x0020, 0x0011, QStringLiteral("1"));
    insertText(root, 0x0020, 0x0013, QString::number(n));
    insertPixelDescription(root, params);
    insertEmptyPixelData(root);
    // Example: destination "out" and n = 2 write "out2.dcm".
    const QString path = fields.destination + QString::number(n) + QStringLiteral(".dcm");
    if (!root.SaveDataSetAs(QFile::encodeName(path).constData(), kSaveExplicitLittle)) {
        exportLogLine(QStringLiteral("Subimage export: cannot write ") + path);
        return;
    }
    patchPixelData(path, subimageBytes(picture, {point}, params));
}

} // namespace

void ajustSelections(CTavionView& view) {
    platform::WaitCursor wait;
    KVT_DicomImage& image = view.document()->image();
    // Zoom goes to 1 before the pixel data is locked; locals are destroyed in reverse order, so
    // the block is released before the zoom comes back.
    UnzoomedImage unzoomed(view);
    platform::LockedBlock block(image.GetPixelData(view.currentFrame()));
    const std::optional<BytePicture> picture = framePicture(image, block);
    if (!picture) {
        exportMessage(QStringLiteral("Can't get pixel data information"));
        return;
    }
    // Frames that are not 8-bit end silently here, after the picture check.
    if (image.GetBitsPerPixel() != 8)
        return;
    // Points are moved in place; a point with no block found stays where it was and gets its own
    // message.
    for (QPoint& point : view.subimageSelection().points()) {
        if (const std::optional<QPoint> found = findBrightBlock(*picture, point, subimageParams()))
            point = *found;
        else
            exportMessage(QStringLiteral("Pixel not found"));
    }
}

void exportSubimages(CTavionView& view, bool multiframe, const DicomBuilderFields& fields) {
    KVT_DicomImage& image = view.document()->image();
    const SubimageParams params = subimageParams();
    const std::vector<QPoint>& points = view.subimageSelection().points();
    // The checks against the image come before the zoom changes, so these returns leave the view
    // untouched.
    if (image.GetBitsPerPixel() != 8) {
        exportMessage(QStringLiteral("Sorry\nOnly available on 8 bit images"));
        return;
    }
    if (const std::optional<QPoint> outside =
            firstPointOutOfBounds(points, image.GetWidth(), image.GetHeight(), params)) {
        // The message shows the offending point's x and y.
        exportMessage(QString::asprintf("SubImage %dx%d out of bounds", outside->x(), outside->y()));
        return;
    }
    UnzoomedImage unzoomed(view);
    platform::LockedBlock block(image.GetPixelData(view.currentFrame()));
    const std::optional<BytePicture> picture = framePicture(image, block);
    // A frame narrower in memory than the image says cannot give every rectangle.
    if (!picture || !insidePicture(*picture, points, params)) {
        exportMessage(QStringLiteral("Can't get pixel data information"));
        return;
    }
    // Multiframe gives one file for all points; otherwise one file per point, numbered from 1.
    if (multiframe) {
        writeMultiframe(*picture, points, params, fields);
        return;
    }
    for (std::size_t n = 0; n < points.size(); ++n)
        writeSingleFrame(*picture, points[n], int(n) + 1, params, fields);
}

bool onSubimageCommand(CTavionView& view, int command) {
    const std::optional<CommandState> state = subimageCommandState(view, command);
    // No state means the command is not a subimage command, and false leaves it to the caller.
    if (!state)
        return false;
    // A disabled command is reported as handled but does nothing.
    if (!state->enabled)
        return true;
    switch (command) {
    case CmdSubimageMode:
        view.setSubimageMode(!view.subimageMode());
        break;
    case CmdClearSelection:
        view.subimageSelection().clear();
        view.viewport()->update();
        break;
    case CmdAjustSelections:
        ajustSelections(view);
        break;
    case CmdSubimageParameters:
        // Redrawn only when the dialog returns true.
        if (runSubimageParamsDialog(subimageParams()))
            view.viewport()->update();
        break;
    case CmdExportMultiframe:
    case CmdExportSingleFrames:
        // Cancelling the builder dialog exports nothing.
        if (const std::optional<DicomBuilderFields> fields = runDicomBuilderDialog())
            exportSubimages(view, command == CmdExportMultiframe, *fields);
        break;
    }
    return true;
}

std::optional<CommandState> subimageCommandState(const CTavionView& view, int command) {
    const bool busy = view.document()->isBusy();
    const bool selected = view.subimageSelection().count() > 0;
    switch (command) {
    case CmdSubimageMode:
        // Only the mode command can show as checked; all commands but Parameters are disabled
        // while the document is busy, and clear, adjust and both exports also need at least one
        // point.
        return CommandState{!busy, view.subimageMode(), std::nullopt};
    case CmdClearSelection:
    case CmdAjustSelections:
    case CmdExportMultiframe:
    case CmdExportSingleFrames:
        return CommandState{!busy && selected, false, std::nullopt};
    case CmdSubimageParameters:
        // Parameters stays enabled even while the document is busy.
        return CommandState{true, false, std::nullopt};
    default:
        return std::nullopt;
    }
}

} // namespace tavion
