// Test fixtures: small DICOM files written with DCMTK with exactly the attributes and pixel data
// a case needs, so that each case shows one rule of the image object.
#pragma once

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dctagkey.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace gravon::test {

class DicomFixture {
public:
    // An image with Rows, Columns, Bits Allocated/Stored, High Bit and Photometric Interpretation
    // (none when `photometric` is null); no pixel data yet.
    DicomFixture(std::uint16_t rows, std::uint16_t columns, std::uint16_t bitsAllocated,
                 const char* photometric);
    DicomFixture();

    DicomFixture& text(const DcmTagKey& tag, const std::string& value);
    DicomFixture& us(const DcmTagKey& tag, std::uint16_t value);
    DicomFixture& usValues(const DcmTagKey& tag, std::initializer_list<std::uint16_t> values);
    DicomFixture& remove(const DcmTagKey& tag);
    // Pixel Data as bytes (OB) or 16-bit words (OW).
    DicomFixture& pixelBytes(const std::vector<std::uint8_t>& bytes);
    DicomFixture& pixelWords(const std::vector<std::uint16_t>& words);
    // Any OW element (palette tables).
    DicomFixture& words(const DcmTagKey& tag, const std::vector<std::uint16_t>& words);

    // Explicit VR Little Endian Part 10 file; false when DCMTK could not write it.
    bool save(const std::filesystem::path& path);

private:
    DcmFileFormat file_;
};

} // namespace gravon::test
