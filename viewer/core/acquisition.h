// The acquisition and import commands: Import (32815), Paste as new dataset (32807), Select
// Source (32808), Acquire (32809) and Capture (32818). Each ends in the same step: the secondary
// capture dialog, Calder32 writes the DICOM file, and the file is opened as a document.
#pragma once

#include "viewer/browsers/seccapturemodel.h"
#include "viewer/core/commandtarget.h"

#include <QString>

#include <functional>
#include <optional>

namespace tavion {

inline constexpr const char* kTextCantLockDib = "Can't lock DIB !\nInternal error #983783";
inline constexpr const char* kTextOnly256Colors =
    "Sorry...\nOnly 256 colors or RGB images allowed !";
inline constexpr const char* kTextNotValidImage = "Not a valid image file !";
inline constexpr const char* kImportTitle = "Import from...";
inline constexpr const char* kImportFilter =
    "Windows Bitmaps *.bmp\t*.bmp\tGIF files *.gif\t*.gif\t"
    "JPEG files *.jpg\t*.jpg\tTIFF files *.tif\t*.tif\t";

// What the step before the dialog learns from the first picture.
struct PictureColours {
    int bitCount = 0;
    // The colour count rule: colours used, or 2, 16 and 256 for 1, 4 and 8 bits; else 0.
    int colours = 0;
    // 256 colours whose table entries are all grey.
    bool grey = false;
};

// Nothing when the picture cannot be locked.
std::optional<PictureColours> pictureColours(void* picture);

// Shows the secondary capture dialog over the model; true on OK.
using SecCaptureDialogRunner = std::function<bool(SecCaptureModel&)>;

class AcquisitionCommands : public CommandTarget {
public:
    // `runDialog` replaces the modal dialog in tests.
    explicit AcquisitionCommands(SecCaptureDialogRunner runDialog = {});

    bool onCommand(int command) override;
    std::optional<CommandState> commandState(int command) const override;

    void import();
    void pasteAsNewDataset();
    void acquire();
    void capture();

    // Makes one DICOM file from `count` pictures (the caller keeps them); the written path,
    // or nothing when a check, the dialog or the library said no.
    std::optional<QString> makeDicomFile(void** pictures, int count);

private:
    // Makes the file from pictures the command owns, frees them and opens what was written.
    void dicomizeAndOpen(void** pictures, int count);

    SecCaptureDialogRunner runDialog_;
};

} // namespace tavion
