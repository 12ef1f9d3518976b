/*
 * Builds DICOM files for the browser tests. imageAttributes assembles default string attributes
 * for one image of a patient, study and series, then applies overrides and removals.
 * writeDicomFile stores each attribute as a string and can add an 8-bit 4 x 4 MONOCHROME2 pixel
 * block per frame. It saves either a Part 10 file or a bare data set, so tests can build trees
 * mixing both forms.
 */
#include "browsefixtures.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace tavion::test {

Attributes imageAttributes(const std::string& patientId, const std::string& studyUid,
                           const std::string& seriesUid, const std::string& sopUid,
                           const Attributes& overrides, const std::vector<DcmTagKey>& removed) {
    Attributes attributes{
        {DCM_SOPClassUID, UID_SecondaryCaptureImageStorage},
        {DCM_SOPInstanceUID, sopUid},
        {DCM_StudyDate, "19980314"},
        {DCM_Modality, "OT"},
        {DCM_Manufacturer, "Korva"},
        {DCM_SeriesDescription, "Series " + seriesUid},
        {DCM_PatientName, "Patient^" + patientId},
        {DCM_PatientID, patientId},
        {DCM_StudyInstanceUID, studyUid},
        {DCM_SeriesInstanceUID, seriesUid},
        {DCM_InstanceNumber, "1"},
    };
    // An override of a tag already in the list replaces its value in place. Any other override is
    // appended at the end.
    for (const auto& override : overrides) {
        const auto found = std::find_if(attributes.begin(), attributes.end(),
                                        [&](const auto& a) { return a.first == override.first; });
        if (found == attributes.end()) {
            attributes.push_back(override);
        } else {
            found->second = override.second;
        }
    }
    // Removal runs after the overrides, so a tag that is both overridden and removed ends up
    // absent.
    std::erase_if(attributes, [&](const auto& a) {
        return std::find(removed.begin(), removed.end(), a.first) != removed.end();
    });
    return attributes;
}

void writeDicomFile(const std::filesystem::path& path, const Attributes& attributes, FileForm form,
                    bool pixels, int frames) {
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    for (const auto& [tag, value] : attributes) {
        // A value that cannot be inserted stops this helper and names the offending tag.
        ASSERT_TRUE(data.putAndInsertString(tag, value.c_str()).good()) << tag.toString();
    }
    if (pixels) {
        data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
        data.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        data.putAndInsertUint16(DCM_Rows, 4);
        data.putAndInsertUint16(DCM_Columns, 4);
        data.putAndInsertUint16(DCM_BitsAllocated, 8);
        data.putAndInsertUint16(DCM_BitsStored, 8);
        data.putAndInsertUint16(DCM_HighBit, 7);
        data.putAndInsertUint16(DCM_PixelRepresentation, 0);
        if (frames > 1) {
            data.putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
        }
        // 16 bytes per frame. i * 16 is truncated to 8 bits, so byte 16 gives 256, which wraps to
        // 0, and each frame repeats 0, 16, ..., 240.
        std::vector<Uint8> values(std::size_t(16) * std::size_t(frames));
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i] = Uint8(i * 16);
        }
        data.putAndInsertUint8Array(DCM_PixelData, values.data(), values.size());
    }
    // Part10 saves the file format with its meta header in explicit little endian. The other form
    // saves only the data set, in implicit little endian, without a meta header.
    const OFCondition written = form == FileForm::Part10
                                    ? file.saveFile(path.c_str(), EXS_LittleEndianExplicit)
                                    : data.saveFile(path.c_str(), EXS_LittleEndianImplicit);
    ASSERT_TRUE(written.good()) << path << ": " << written.text();
}

} // namespace tavion::test
