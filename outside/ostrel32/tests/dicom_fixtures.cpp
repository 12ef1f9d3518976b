/*
 * Writes small monochrome CT test images with the DICOM toolkit and reads back a file's SOP
 * Instance UID. writeCtImage fills a data set with identity, geometry and pixel-format attributes,
 * using UIDs freshly generated below a fixed root. It then adds a generated pixel pattern of 8- or
 * 16-bit samples and saves the file in the requested uncompressed transfer syntax. Both functions
 * signal failure with an empty string.
 */
#include "dicom_fixtures.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <vector>

namespace korva::ostrel::test {
namespace {
// ExplicitLittle, and any value the switch does not name, fall through to explicit little endian.
E_TransferSyntax toolkitSyntax(UncompressedSyntax syntax) {
    switch (syntax) {
    case UncompressedSyntax::ImplicitLittle:
        return EXS_LittleEndianImplicit;
    case UncompressedSyntax::ExplicitBig:
        return EXS_BigEndianExplicit;
    case UncompressedSyntax::ExplicitLittle:
        break;
    }
    return EXS_LittleEndianExplicit;
}

// The network client's test images: a branch of the suite's own root.
constexpr const char* kUidRoot = "1.2.999.5.71.3.9.2";

// Each call generates a new UID, so every image gets its own study, series and instance UIDs.
std::string newUID() {
    char uid[100];
    return dcmGenerateUniqueIdentifier(uid, kUidRoot);
}

// The pixel pattern of one image, its values within `depth`.
template <typename Sample>
std::vector<Sample> pixelPattern(int rows, int columns, int patternSeed, PixelDepth depth) {
    // The mask keeps samples within the bits stored: 0..255 for 8-bit, 0..4095 for 12-bit. For
    // example, x=1, y=2, seed 0 gives 37+22+0+2 = 61.
    const int mask = depth == PixelDepth::EightBit ? 0xff : 0x0fff;
    // The count is computed in size_t so that rows times columns is not multiplied in int.
    std::vector<Sample> pixels(static_cast<std::size_t>(rows) * columns);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            pixels[static_cast<std::size_t>(y) * columns + x] =
                static_cast<Sample>((x * 37 + y * 11 + patternSeed * 101 + (x * y) % 17) & mask);
    return pixels;
}
} // namespace

std::string writeCtImage(const std::filesystem::path& path, UncompressedSyntax syntax,
                         PixelDepth depth, int rows, int columns, int patternSeed) {
    // This selects 8 bits stored in 8 allocated with high bit 7, or 12 in 16 with high bit 11.
    const bool eightBit = depth == PixelDepth::EightBit;
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    const std::string instance = newUID();
    // The && chain stops at the first attribute the toolkit rejects, leaving ok false.
    bool ok = data.putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage).good() &&
              data.putAndInsertString(DCM_SOPInstanceUID, instance.c_str()).good() &&
              data.putAndInsertString(DCM_StudyInstanceUID, newUID().c_str()).good() &&
              data.putAndInsertString(DCM_SeriesInstanceUID, newUID().c_str()).good() &&
              data.putAndInsertString(DCM_PatientName, "Test^Ostrel").good() &&
              data.putAndInsertString(DCM_PatientID, "OSTREL-1").good() &&
              data.putAndInsertString(DCM_Modality, "CT").good() &&
              data.putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL").good() &&
              data.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2").good() &&
              data.putAndInsertUint16(DCM_SamplesPerPixel, 1).good() &&
              data.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(rows)).good() &&
              data.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(columns)).good() &&
              data.putAndInsertUint16(DCM_BitsAllocated, eightBit ? 8 : 16).good() &&
              data.putAndInsertUint16(DCM_BitsStored, eightBit ? 8 : 12).good() &&
              data.putAndInsertUint16(DCM_HighBit, eightBit ? 7 : 11).good() &&
              data.putAndInsertUint16(DCM_PixelRepresentation, 0).good() &&
              data.putAndInsertString(DCM_RescaleIntercept, "-1024").good() &&
              data.putAndInsertString(DCM_RescaleSlope, "1").good();
    // The sample type follows BitsAllocated: a Uint8 array for 8 bits, a Uint16 array for 16.
    if (eightBit) {
        const auto pixels = pixelPattern<Uint8>(rows, columns, patternSeed, depth);
        ok = ok && data.putAndInsertUint8Array(DCM_PixelData, pixels.data(),
                                               static_cast<unsigned long>(pixels.size()))
                       .good();
    } else {
        const auto pixels = pixelPattern<Uint16>(rows, columns, patternSeed, depth);
        ok = ok && data.putAndInsertUint16Array(DCM_PixelData, pixels.data(),
                                                static_cast<unsigned long>(pixels.size()))
                       .good();
    }
    // The file is saved only if every attribute was inserted, and the instance UID is returned
    // only when the save succeeds.
    ok = ok && file.saveFile(path.c_str(), toolkitSyntax(syntax)).good();
    return ok ? instance : std::string();
}

// Returns an empty string if the file cannot be loaded or has no SOP Instance UID.
std::string sopInstanceUIDOf(const std::filesystem::path& path) {
    DcmFileFormat file;
    OFString uid;
    if (file.loadFile(path.c_str()).bad() ||
        file.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, uid).bad())
        return {};
    return uid.c_str();
}

} // namespace korva::ostrel::test
