/*
 * Builds the test archives' data. writeImage turns one InstanceAttributes into a minimal 8x8,
 * 8-bit monochrome secondary-capture file with DCMTK. sampleArchive composes the attribute sets of
 * three patients, and todayDate dates one of them so that a query for today's studies matches it
 * on any day. Callers pass each sampleArchive entry to writeImage to get the files an archive is
 * loaded with. The attribute sets share UID prefixes, so each series and image UID extends the UID
 * of its parent.
 */
#include "dicomfixtures.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <ctime>

namespace fendra::test {

std::filesystem::path writeImage(const std::filesystem::path& dir,
                                 const InstanceAttributes& instance) {
    DcmFileFormat file;
    DcmDataset* ds = file.getDataset();
    // Pairs each tag with a pointer to the matching member, so one loop writes all fourteen text
    // attributes in the same way.
    const std::pair<DcmTagKey, const std::string*> texts[] = {
        {DCM_PatientID, &instance.patientId},
        {DCM_PatientName, &instance.patientName},
        {DCM_PatientBirthDate, &instance.birthDate},
        {DCM_PatientSex, &instance.sex},
        {DCM_StudyInstanceUID, &instance.studyInstanceUid},
        {DCM_StudyDate, &instance.studyDate},
        {DCM_StudyDescription, &instance.studyDescription},
        {DCM_StudyID, &instance.studyId},
        {DCM_ReferringPhysicianName, &instance.referringPhysician},
        {DCM_SeriesInstanceUID, &instance.seriesInstanceUid},
        {DCM_Modality, &instance.modality},
        {DCM_SeriesNumber, &instance.seriesNumber},
        {DCM_SOPInstanceUID, &instance.sopInstanceUid},
        {DCM_InstanceNumber, &instance.instanceNumber},
    };
    for (const auto& [key, value] : texts)
        ds->putAndInsertString(key, value->c_str());
    // Everything from here on is fixed for every image: the SOP class, the study time, and an
    // image pixel description. The pixel description gives one sample per pixel, 8 bits allocated
    // and stored with high bit 7, unsigned.
    ds->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    ds->putAndInsertString(DCM_StudyTime, "101010");
    ds->putAndInsertUint16(DCM_Rows, 8);
    ds->putAndInsertUint16(DCM_Columns, 8);
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    ds->putAndInsertUint16(DCM_BitsAllocated, 8);
    ds->putAndInsertUint16(DCM_BitsStored, 8);
    ds->putAndInsertUint16(DCM_HighBit, 7);
    ds->putAndInsertUint16(DCM_PixelRepresentation, 0);
    // A ramp of 64 values, one per pixel of the 8x8 image: 0, 4, 8, … up to 63*4 = 252, which
    // still fits in a Uint8.
    Uint8 pixels[64];
    for (int i = 0; i < 64; ++i)
        pixels[i] = static_cast<Uint8>(i * 4);
    ds->putAndInsertUint8Array(DCM_PixelData, pixels, sizeof pixels);
    // The file is named after the SOP instance UID, so two instances with the same UID write to
    // the same file.
    const std::filesystem::path path = dir / (instance.sopInstanceUid + ".dcm");
    // Saved as Explicit VR Little Endian. On a failed save the path is empty, and callers such as
    // the upload loop treat that as not ready.
    if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad())
        return {};
    return path;
}

// Uses local time, not UTC, through the reentrant localtime_r. The 16-byte buffer holds the eight
// digits and the terminator.
std::string todayDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

std::vector<InstanceAttributes> sampleArchive() {
    const std::string root = "1.2.999.5.71.3.9.4.77.";
    std::vector<InstanceAttributes> images;
    // Appends `count` images to series `seriesNo` of the base study. The series UID is the study
    // UID plus "." plus seriesNo, and the SOP UID adds "." plus the image number. For example,
    // John's MR image 2 gets root + "1.2.2".
    auto add = [&](const InstanceAttributes& base, int seriesNo, const std::string& modality,
                   int count) {
        for (int i = 1; i <= count; ++i) {
            InstanceAttributes instance = base;
            instance.seriesInstanceUid = base.studyInstanceUid + "." + std::to_string(seriesNo);
            instance.modality = modality;
            instance.seriesNumber = std::to_string(seriesNo);
            instance.sopInstanceUid = instance.seriesInstanceUid + "." + std::to_string(i);
            instance.instanceNumber = std::to_string(i);
            images.push_back(instance);
        }
    };
    // Fills the patient and study attributes only, leaving the series and image fields to add().
    // Study number 3 gives the UID root + "3" and the study ID "ST3".
    auto patientStudy = [&](const char* id, const char* name, const char* birth, const char* sex,
                            int study, const std::string& date, const char* description,
                            const char* referring) {
        InstanceAttributes instance;
        instance.patientId = id;
        instance.patientName = name;
        instance.birthDate = birth;
        instance.sex = sex;
        instance.studyInstanceUid = root + std::to_string(study);
        instance.studyDate = date;
        instance.studyDescription = description;
        instance.studyId = "ST" + std::to_string(study);
        instance.referringPhysician = referring;
        return instance;
    };
    // John's study holds a CT series of 3 images and an MR series of 2. With Anna's and Jane's
    // single images, that makes 7 images in 4 series.
    const InstanceAttributes john =
        patientStudy("P1", "DOE^JOHN", "19700101", "M", 1, "20230105", "CHEST CT", "HOUSE^GREG");
    add(john, 1, "CT", 3);
    add(john, 2, "MR", 2);
    // Anna's study is the one dated today. Jane's has an empty birth date, and both have no
    // referring physician.
    add(patientStudy("P2", "SMITH^ANNA", "19801231", "F", 2, todayDate(), "HEAD", ""), 1, "CT", 1);
    add(patientStudy("P3", "DOE^JANE", "", "O", 3, "19990209", "KNEE", ""), 1, "MR", 1);
    return images;
}

} // namespace fendra::test
