#include "dicomfixtures.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <ctime>

namespace fendra::test {

std::filesystem::path writeImage(const std::filesystem::path& dir, const ImageSpec& spec) {
    DcmFileFormat file;
    DcmDataset* ds = file.getDataset();
    const std::pair<DcmTagKey, const std::string*> texts[] = {
        {DCM_PatientID, &spec.patientId},
        {DCM_PatientName, &spec.patientName},
        {DCM_PatientBirthDate, &spec.birthDate},
        {DCM_PatientSex, &spec.sex},
        {DCM_StudyInstanceUID, &spec.studyInstanceUid},
        {DCM_StudyDate, &spec.studyDate},
        {DCM_StudyDescription, &spec.studyDescription},
        {DCM_StudyID, &spec.studyId},
        {DCM_ReferringPhysicianName, &spec.referringPhysician},
        {DCM_SeriesInstanceUID, &spec.seriesInstanceUid},
        {DCM_Modality, &spec.modality},
        {DCM_SeriesNumber, &spec.seriesNumber},
        {DCM_SOPInstanceUID, &spec.sopInstanceUid},
        {DCM_InstanceNumber, &spec.instanceNumber},
    };
    for (const auto& [key, value] : texts)
        ds->putAndInsertString(key, value->c_str());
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
    Uint8 pixels[64];
    for (int i = 0; i < 64; ++i)
        pixels[i] = static_cast<Uint8>(i * 4);
    ds->putAndInsertUint8Array(DCM_PixelData, pixels, sizeof pixels);
    const std::filesystem::path path = dir / (spec.sopInstanceUid + ".dcm");
    if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad())
        return {};
    return path;
}

std::string todayDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

std::vector<ImageSpec> sampleArchive() {
    const std::string root = "1.2.999.5.71.3.9.4.77.";
    std::vector<ImageSpec> images;
    auto add = [&](const ImageSpec& base, int seriesNo, const std::string& modality, int count) {
        for (int i = 1; i <= count; ++i) {
            ImageSpec spec = base;
            spec.seriesInstanceUid = base.studyInstanceUid + "." + std::to_string(seriesNo);
            spec.modality = modality;
            spec.seriesNumber = std::to_string(seriesNo);
            spec.sopInstanceUid = spec.seriesInstanceUid + "." + std::to_string(i);
            spec.instanceNumber = std::to_string(i);
            images.push_back(spec);
        }
    };
    auto patientStudy = [&](const char* id, const char* name, const char* birth, const char* sex,
                            int study, const std::string& date, const char* description,
                            const char* referring) {
        ImageSpec spec;
        spec.patientId = id;
        spec.patientName = name;
        spec.birthDate = birth;
        spec.sex = sex;
        spec.studyInstanceUid = root + std::to_string(study);
        spec.studyDate = date;
        spec.studyDescription = description;
        spec.studyId = "ST" + std::to_string(study);
        spec.referringPhysician = referring;
        return spec;
    };
    const ImageSpec john =
        patientStudy("P1", "DOE^JOHN", "19700101", "M", 1, "20230105", "CHEST CT", "HOUSE^GREG");
    add(john, 1, "CT", 3);
    add(john, 2, "MR", 2);
    add(patientStudy("P2", "SMITH^ANNA", "19801231", "F", 2, todayDate(), "HEAD", ""), 1, "CT", 1);
    add(patientStudy("P3", "DOE^JANE", "", "O", 3, "19990209", "KNEE", ""), 1, "MR", 1);
    return images;
}

} // namespace fendra::test
