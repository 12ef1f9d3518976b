// Test files for Morvel32; see fixtures.h.
#include "fixtures.h"

#include "korva_test_support.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace morvel::test {

// A zeroed 256-byte buffer and the bounded GetValue leave a terminated text. An absent node gives
// "".
std::string textOf(const DCT_Node* node) {
    char value[256] = {};
    if (node) {
        node->GetValue(value, sizeof value);
    }
    return value;
}

// Word i of frame f is 0x0100 × (f + 1) + 0x1011 × i, kept to 16 bits. For example, frame 1, word
// 2 gives 0x0200 + 0x2022 = 0x2222. The frame term shifts the high byte per frame, and the index
// term changes both bytes.
std::uint16_t pixelValue(int frame, int index) {
    return static_cast<std::uint16_t>(0x0100 * (frame + 1) + 0x1011 * index);
}

// Low byte first: frame 0, word 0 (0x0100) gives 0x00 and then 0x01.
std::vector<unsigned char> frameBytes(int frame) {
    std::vector<unsigned char> bytes;
    for (int i = 0; i < kRows * kColumns; ++i) {
        bytes.push_back(static_cast<unsigned char>(pixelValue(frame, i) & 0xFF));
        bytes.push_back(static_cast<unsigned char>(pixelValue(frame, i) >> 8));
    }
    return bytes;
}

DcmFileFormat makeImage() {
    DcmFileFormat file;
    DcmDataset* d = file.getDataset();
    d->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    d->putAndInsertString(DCM_SOPInstanceUID, kSopUid);
    d->putAndInsertString(DCM_StudyInstanceUID, kStudyUid);
    d->putAndInsertString(DCM_SeriesInstanceUID, kSeriesUid);
    d->putAndInsertString(DCM_PatientName, kPatientName);
    d->putAndInsertString(DCM_PatientID, kPatientId);
    d->putAndInsertString(DCM_PatientBirthDate, "19500102");
    d->putAndInsertString(DCM_PatientSex, "M");
    d->putAndInsertString(DCM_Modality, "CT");
    d->putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL");
    d->putAndInsertString(DCM_StudyDate, "20240229");
    d->putAndInsertString(DCM_InstanceNumber, "7");
    d->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    // This count must agree with kFrames, the number of frames the pixel data below is built with.
    d->putAndInsertString(DCM_NumberOfFrames, "2");
    d->putAndInsertString(DCM_RescaleSlope, "1.5");
    d->putAndInsertString(DCM_RescaleIntercept, "-1024");
    d->putAndInsertString(DCM_PixelAspectRatio, "1\\2");
    d->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d->putAndInsertUint16(DCM_Rows, kRows);
    d->putAndInsertUint16(DCM_Columns, kColumns);
    d->putAndInsertUint16(DCM_BitsAllocated, 16);
    d->putAndInsertUint16(DCM_BitsStored, 16);
    d->putAndInsertUint16(DCM_HighBit, 15);
    d->putAndInsertUint16(DCM_PixelRepresentation, 0);
    // The descriptor words 256, 0 and 16 read back as the little-endian bytes 00 01 00 00 10 00.
    const Uint16 descriptor[] = {256, 0, 16};
    d->putAndInsertUint16Array(DCM_RedPaletteColorLookupTableDescriptor, descriptor, 3);
    for (int i = 0; i < 2; ++i) {
        DcmItem* item = nullptr;
        // With -2, DCMTK appends a new item on each pass, so the referenced image sequence ends up
        // with two items.
        d->findOrCreateSequenceItem(DCM_ReferencedImageSequence, item, -2);
        item->putAndInsertString(DCM_ReferencedSOPClassUID, UID_SecondaryCaptureImageStorage);
        item->putAndInsertString(DCM_ReferencedSOPInstanceUID,
                                 i == 0 ? "1.2.999.5.71.3.9.1.1.2.4" : "1.2.999.5.71.3.9.1.1.2.5");
    }
    // kFrames × kRows × kColumns = 24 words (48 bytes), laid out frame after frame.
    std::vector<Uint16> words;
    for (int f = 0; f < kFrames; ++f) {
        for (int i = 0; i < kRows * kColumns; ++i) {
            words.push_back(pixelValue(f, i));
        }
    }
    d->putAndInsertUint16Array(DCM_PixelData, words.data(), words.size());
    return file;
}

void writeImage(const std::filesystem::path& path, E_TransferSyntax xfer) {
    DcmFileFormat file = makeImage();
    ASSERT_TRUE(file.saveFile(path.c_str(), xfer).good()) << path;
}

void writeBareDataSet(const std::filesystem::path& path, E_TransferSyntax xfer) {
    DcmFileFormat file = makeImage();
    // Saving the data set alone writes no meta header.
    ASSERT_TRUE(file.getDataset()->saveFile(path.c_str(), xfer).good()) << path;
}

void writeEightBitImage(const std::filesystem::path& path, unsigned short rows,
                        unsigned short columns, int frames) {
    DcmFileFormat file = makeImage();
    DcmDataset* d = file.getDataset();
    // Overrides makeImage's size and bit depth, and removes the rescale attributes.
    d->putAndInsertUint16(DCM_Rows, rows);
    d->putAndInsertUint16(DCM_Columns, columns);
    d->putAndInsertUint16(DCM_BitsAllocated, 8);
    d->putAndInsertUint16(DCM_BitsStored, 8);
    d->putAndInsertUint16(DCM_HighBit, 7);
    d->putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
    d->findAndDeleteElement(DCM_RescaleSlope);
    d->findAndDeleteElement(DCM_RescaleIntercept);
    // Noise, so that compressed frames stay large.
    std::vector<Uint8> bytes(static_cast<size_t>(rows) * columns * frames);
    std::uint32_t state = 12345;
    for (Uint8& byte : bytes) {
        // A linear congruential step. Its top byte is used because the low bits of such a
        // generator repeat on short cycles.
        state = state * 1103515245u + 12345u;
        byte = static_cast<Uint8>(state >> 24);
    }
    d->putAndInsertUint8Array(DCM_PixelData, bytes.data(), bytes.size());
    ASSERT_TRUE(file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good()) << path;
}

bool runTool(const std::vector<std::string>& argv) {
    const korva::test::CommandResult result = korva::test::runCommand(argv);
    // Uses EXPECT rather than ASSERT so the caller decides whether to stop; the tool's output is
    // shown on failure.
    EXPECT_EQ(result.exitCode, 0) << argv.front() << ":\n" << result.output;
    return result.exitCode == 0;
}

std::vector<unsigned char> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace morvel::test
