/*
 * Builds the identifier datasets for C-FIND at PATIENT, STUDY, SERIES and IMAGE level and for
 * C-MOVE, and copies the attributes of each C-FIND response into a result record. Each identifier
 * starts with its Query/Retrieve Level. A key with a value is matched by the archive, while a
 * zero-length key asks for that attribute to be returned. Null filters and null texts both fall
 * back to empty keys, and attributes missing from a response leave empty fields.
 */
#include "queryretrieve/engine/querykeys.h"

#include "queryretrieve/engine/recordlist.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include <string>

namespace fendra::engine {

namespace {

// The element takes the VR of the data dictionary; an empty text gives a zero-length key.
void putKey(DcmDataset& identifier, const DcmTagKey& key, const std::string& value) {
    identifier.putAndInsertString(DcmTag(key), value.c_str());
}

// A null value leaves the key out entirely, so the archive neither matches on it nor returns it.
// An empty string still adds a return key.
void putKeyIfGiven(DcmDataset& identifier, const DcmTagKey& key, const char* value) {
    if (value)
        putKey(identifier, key, value);
}

std::string textOrEmpty(const char* value) {
    return value ? value : "";
}

// Every identifier begins with its level. For example, atLevel("SERIES") gives a dataset that
// holds only QueryRetrieveLevel=SERIES.
std::unique_ptr<DcmDataset> atLevel(const char* level) {
    auto identifier = std::make_unique<DcmDataset>();
    putKey(*identifier, DCM_QueryRetrieveLevel, level);
    return identifier;
}

// findAndGetOFStringArray joins all values of a multi-valued attribute with backslashes. A missing
// or unreadable attribute gives an empty field. A long value is cut: an 80-character description
// keeps its first 64 characters in a 65-wide field.
template <std::size_t N> void fill(char (&field)[N], DcmDataset& response, const DcmTagKey& key) {
    OFString value;
    if (response.findAndGetOFStringArray(key, value).bad())
        value.clear();
    setField(field, std::string(value.c_str(), value.length()));
}

} // namespace

std::unique_ptr<DcmDataset> patientQuery(const PatientRecord* filter) {
    // A null filter is replaced by a zero-filled record, so all four keys become zero-length and
    // every patient matches.
    const PatientRecord empty{};
    const PatientRecord& f = filter ? *filter : empty;
    auto identifier = atLevel("PATIENT");
    putKey(*identifier, DCM_PatientID, fieldText(f.patientId));
    putKey(*identifier, DCM_PatientName, fieldText(f.patientName));
    putKey(*identifier, DCM_PatientBirthDate, fieldText(f.birthDate));
    putKey(*identifier, DCM_PatientSex, fieldText(f.sex));
    return identifier;
}

std::unique_ptr<DcmDataset> studyQuery(const char* patientId, const StudyRecord* filter) {
    const StudyRecord empty{};
    const StudyRecord& f = filter ? *filter : empty;
    auto identifier = atLevel("STUDY");
    putKey(*identifier, DCM_PatientID, textOrEmpty(patientId));
    // Without a patient ID the study query is not tied to one patient, so the patient attributes
    // are requested as return keys. An empty but non-null ID does not request them.
    if (!patientId) {
        putKey(*identifier, DCM_PatientName, "");
        putKey(*identifier, DCM_PatientBirthDate, "");
        putKey(*identifier, DCM_PatientSex, "");
    }
    // Always sent empty: studies are not matched by UID here, and fillStudy reads the UID for each
    // record.
    putKey(*identifier, DCM_StudyInstanceUID, "");
    putKey(*identifier, DCM_StudyDate, fieldText(f.studyDate));
    putKey(*identifier, DCM_ReferringPhysicianName, fieldText(f.referringPhysician));
    putKey(*identifier, DCM_NameOfPhysiciansReadingStudy, fieldText(f.readingPhysician));
    putKey(*identifier, DCM_StudyDescription, fieldText(f.studyDescription));
    putKey(*identifier, DCM_StudyID, fieldText(f.studyId));
    return identifier;
}

std::unique_ptr<DcmDataset> seriesQuery(const char* patientId, const char* studyInstanceUid,
                                        const SeriesRecord* filter) {
    auto identifier = atLevel("SERIES");
    // Modality is the only filter field used at this level. A null filter sends an empty key.
    putKey(*identifier, DCM_Modality, filter ? fieldText(filter->modality) : std::string());
    putKeyIfGiven(*identifier, DCM_PatientID, patientId);
    putKey(*identifier, DCM_StudyInstanceUID, textOrEmpty(studyInstanceUid));
    putKey(*identifier, DCM_SeriesInstanceUID, "");
    putKey(*identifier, DCM_SeriesNumber, "");
    return identifier;
}

std::unique_ptr<DcmDataset> imageQuery(const char* patientId, const char* studyInstanceUid,
                                       const char* seriesInstanceUid) {
    auto identifier = atLevel("IMAGE");
    // The patient ID is sent only when given. The study and series UIDs are always present, and
    // empty when null.
    putKeyIfGiven(*identifier, DCM_PatientID, patientId);
    putKey(*identifier, DCM_StudyInstanceUID, textOrEmpty(studyInstanceUid));
    putKey(*identifier, DCM_SeriesInstanceUID, textOrEmpty(seriesInstanceUid));
    putKey(*identifier, DCM_SOPInstanceUID, "");
    putKey(*identifier, DCM_InstanceNumber, "");
    return identifier;
}

std::unique_ptr<DcmDataset> moveIdentifier(const char* patientId, const char* studyInstanceUid,
                                           const char* seriesInstanceUid,
                                           const char* sopInstanceUid) {
    // A whole series is asked for at SERIES level: an empty SOP Instance UID is no unique key.
    auto identifier = atLevel(sopInstanceUid ? "IMAGE" : "SERIES");
    // The patient ID and SOP Instance UID are added only when given, so a series move carries no
    // SOP key at all.
    putKeyIfGiven(*identifier, DCM_PatientID, patientId);
    putKey(*identifier, DCM_StudyInstanceUID, textOrEmpty(studyInstanceUid));
    putKey(*identifier, DCM_SeriesInstanceUID, textOrEmpty(seriesInstanceUid));
    putKeyIfGiven(*identifier, DCM_SOPInstanceUID, sopInstanceUid);
    return identifier;
}

void fillPatient(PatientRecord& record, DcmDataset& response) {
    fill(record.patientId, response, DCM_PatientID);
    fill(record.patientName, response, DCM_PatientName);
    fill(record.birthDate, response, DCM_PatientBirthDate);
    fill(record.sex, response, DCM_PatientSex);
}

void fillStudy(StudyRecord& record, DcmDataset& response, bool patientRoot) {
    fill(record.studyInstanceUid, response, DCM_StudyInstanceUID);
    fill(record.studyDate, response, DCM_StudyDate);
    fill(record.referringPhysician, response, DCM_ReferringPhysicianName);
    fill(record.readingPhysician, response, DCM_NameOfPhysiciansReadingStudy);
    fill(record.studyDescription, response, DCM_StudyDescription);
    fill(record.studyId, response, DCM_StudyID);
    // In Patient Root the patient fields are left as they are, which is zero-filled for records
    // made by RecordListBuilder.
    if (patientRoot)
        return;
    fill(record.patientId, response, DCM_PatientID);
    fill(record.patientName, response, DCM_PatientName);
    fill(record.birthDate, response, DCM_PatientBirthDate);
    fill(record.sex, response, DCM_PatientSex);
}

void fillSeries(SeriesRecord& record, DcmDataset& response) {
    fill(record.seriesInstanceUid, response, DCM_SeriesInstanceUID);
    fill(record.modality, response, DCM_Modality);
    fill(record.seriesNumber, response, DCM_SeriesNumber);
}

void fillImage(ImageRecord& record, DcmDataset& response) {
    fill(record.sopInstanceUid, response, DCM_SOPInstanceUID);
    fill(record.imageNumber, response, DCM_InstanceNumber);
}

} // namespace fendra::engine
