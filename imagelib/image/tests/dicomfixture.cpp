/*
 * Builds a small DICOM dataset in memory through chained setters and writes it out as a file on
 * request. The default constructor gives each fixture a Secondary Capture SOP Class UID and a
 * freshly generated SOP Instance UID. The sized constructor delegates to it and then adds the
 * image attributes. Each setter puts one element into the dataset of file_ and returns the fixture
 * for chaining, and nothing reaches disk until save.
 */
#include "dicomfixture.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>

namespace gravon::test {

DicomFixture::DicomFixture() {
    // dcmGenerateUniqueIdentifier writes the new UID into this buffer and returns it. A DICOM UID
    // is at most 64 characters, so 100 leaves room.
    char uid[100];
    DcmDataset* dataSet = file_.getDataset();
    dataSet->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    dataSet->putAndInsertString(DCM_SOPInstanceUID,
                                dcmGenerateUniqueIdentifier(uid, "1.2.999.5.71.3.9.7"));
}

DicomFixture::DicomFixture(std::uint16_t rows, std::uint16_t columns, std::uint16_t bitsAllocated,
                           const char* photometric)
    : DicomFixture() {
    us(DCM_Rows, rows);
    us(DCM_Columns, columns);
    us(DCM_BitsAllocated, bitsAllocated);
    // Bits Stored equals Bits Allocated, and High Bit is one below it. A depth of 0 gets high bit
    // 0 instead of wrapping to 65535.
    us(DCM_BitsStored, bitsAllocated);
    us(DCM_HighBit, bitsAllocated ? std::uint16_t(bitsAllocated - 1) : 0);
    if (photometric)
        text(DCM_PhotometricInterpretation, photometric);
}

DicomFixture& DicomFixture::text(const DcmTagKey& tag, const std::string& value) {
    file_.getDataset()->putAndInsertString(tag, value.c_str());
    return *this;
}

DicomFixture& DicomFixture::us(const DcmTagKey& tag, std::uint16_t value) {
    file_.getDataset()->putAndInsertUint16(tag, value);
    return *this;
}

DicomFixture& DicomFixture::usValues(const DcmTagKey& tag,
                                     std::initializer_list<std::uint16_t> values) {
    // putAndInsertUint16Array takes a pointer and a count, so the list is first copied into a
    // contiguous Uint16 vector.
    std::vector<Uint16> copy(values.begin(), values.end());
    file_.getDataset()->putAndInsertUint16Array(tag, copy.data(), unsigned(copy.size()));
    return *this;
}

DicomFixture& DicomFixture::remove(const DcmTagKey& tag) {
    file_.getDataset()->findAndDeleteElement(tag);
    return *this;
}

DicomFixture& DicomFixture::pixelBytes(const std::vector<std::uint8_t>& bytes) {
    // The byte count is narrowed to unsigned for the DCMTK call.
    file_.getDataset()->putAndInsertUint8Array(DCM_PixelData, bytes.data(), unsigned(bytes.size()));
    return *this;
}

DicomFixture& DicomFixture::pixelWords(const std::vector<std::uint16_t>& pixelWords) {
    return words(DCM_PixelData, pixelWords);
}

DicomFixture& DicomFixture::words(const DcmTagKey& tag, const std::vector<std::uint16_t>& values) {
    file_.getDataset()->putAndInsertUint16Array(tag, values.data(), unsigned(values.size()));
    return *this;
}

bool DicomFixture::save(const std::filesystem::path& path) {
    // The file is always written as Explicit VR Little Endian, and the DCMTK condition is reduced
    // to a bool.
    return file_.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

} // namespace gravon::test
