// Identifiers of each level and the filling of result records: which keys are sent, with
// which values, and how response values land in the fixed-width fields.
#include "queryretrieve/engine/querykeys.h"
#include "queryretrieve/engine/recordlist.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace fendra::engine;

namespace {

// Tag keys in the order of the data set, with the value of each.
std::vector<std::pair<DcmTagKey, std::string>> keysOf(DcmDataset& identifier) {
    // Walks the elements by index, in the data set's own order, which DCMTK keeps sorted by tag. A
    // multi-valued element comes back as one string joined with backslashes.
    std::vector<std::pair<DcmTagKey, std::string>> keys;
    for (unsigned long i = 0; i < identifier.card(); ++i) {
        DcmElement* element = identifier.getElement(i);
        OFString value;
        element->getOFStringArray(value);
        keys.emplace_back(element->getTag(), value.c_str());
    }
    return keys;
}

bool hasKey(DcmDataset& identifier, const DcmTagKey& key) {
    return identifier.tagExists(key);
}

// Returns "" both for a missing key and for an empty one, which is why the tests pair it with
// hasKey.
std::string valueOf(DcmDataset& identifier, const DcmTagKey& key) {
    OFString value;
    identifier.findAndGetOFStringArray(key, value);
    return value.c_str();
}

TEST(QueryKeys, StudyQueryWithoutPatientIdAsksForThePatientAttributes) {
    StudyRecord filter{};
    std::strcpy(filter.studyDate, "20230101-");
    std::strcpy(filter.studyDescription, "CHEST*");
    // With no patient ID, every patient attribute is sent as an empty return key, next to the
    // filter values.
    const auto identifier = studyQuery(nullptr, &filter);
    EXPECT_EQ(valueOf(*identifier, DCM_QueryRetrieveLevel), "STUDY");
    for (const DcmTagKey& key : {DCM_PatientID, DCM_PatientName, DCM_PatientBirthDate,
                                 DCM_PatientSex, DCM_StudyInstanceUID}) {
        EXPECT_TRUE(hasKey(*identifier, key)) << key.toString();
        EXPECT_EQ(valueOf(*identifier, key), "") << key.toString();
    }
    EXPECT_EQ(valueOf(*identifier, DCM_StudyDate), "20230101-");
    EXPECT_EQ(valueOf(*identifier, DCM_StudyDescription), "CHEST*");
    EXPECT_TRUE(hasKey(*identifier, DCM_NameOfPhysiciansReadingStudy));
    // Counts every element, so any added or dropped key shows up here.
    EXPECT_EQ(identifier->card(), 11u);
}

TEST(QueryKeys, StudyQueryWithPatientIdSendsOnlyThePatientId) {
    // Given a patient ID, the name, birth date and sex keys drop out: the 11 keys above become 8.
    const auto identifier = studyQuery("PID-7", nullptr);
    EXPECT_EQ(valueOf(*identifier, DCM_PatientID), "PID-7");
    EXPECT_FALSE(hasKey(*identifier, DCM_PatientName));
    EXPECT_FALSE(hasKey(*identifier, DCM_PatientBirthDate));
    EXPECT_FALSE(hasKey(*identifier, DCM_PatientSex));
    EXPECT_EQ(identifier->card(), 8u);
}

TEST(QueryKeys, LowerLevelsSendPatientIdOnlyWhenGiven) {
    SeriesRecord seriesFilter{};
    // A null patient ID omits the PatientID key entirely rather than sending it empty.
    const auto series = seriesQuery(nullptr, "1.2.3", &seriesFilter);
    EXPECT_EQ(valueOf(*series, DCM_QueryRetrieveLevel), "SERIES");
    EXPECT_FALSE(hasKey(*series, DCM_PatientID));
    EXPECT_TRUE(hasKey(*series, DCM_Modality));
    EXPECT_EQ(valueOf(*series, DCM_Modality), "");
    EXPECT_EQ(valueOf(*series, DCM_StudyInstanceUID), "1.2.3");

    // At image level, the SOP Instance UID and instance number are asked for as return keys.
    const auto image = imageQuery("P1", "1.2.3", "1.2.3.4");
    EXPECT_EQ(valueOf(*image, DCM_QueryRetrieveLevel), "IMAGE");
    EXPECT_EQ(valueOf(*image, DCM_PatientID), "P1");
    EXPECT_EQ(valueOf(*image, DCM_SeriesInstanceUID), "1.2.3.4");
    EXPECT_TRUE(hasKey(*image, DCM_SOPInstanceUID));
    EXPECT_TRUE(hasKey(*image, DCM_InstanceNumber));
}

TEST(QueryKeys, MoveOfAWholeSeriesIsAskedAtSeriesLevelAndOfAnImageAtImageLevel) {
    // The key count is the level plus the study and series UIDs, which makes 3. A patient ID and a
    // SOP Instance UID each add one when given.
    const struct {
        const char* patientId;
        const char* sopInstanceUid;
        const char* level;
        std::size_t keys;
    } cases[] = {
        {nullptr, nullptr, "SERIES", 3}, // no empty SOP Instance UID: it is no unique key
        {"P1", nullptr, "SERIES", 4},    // the patient ID goes with it when given
        {nullptr, "1.2.3.4.5", "IMAGE", 4},
        {"P1", "1.2.3.4.5", "IMAGE", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.patientId ? " with patient" : ""));
        // Both UIDs are fixed, so only the two optional arguments vary between cases.
        const auto identifier = moveIdentifier(c.patientId, "1.2.3", "1.2.3.4", c.sopInstanceUid);
        EXPECT_EQ(keysOf(*identifier).size(), c.keys);
        EXPECT_EQ(valueOf(*identifier, DCM_QueryRetrieveLevel), c.level);
        EXPECT_EQ(valueOf(*identifier, DCM_StudyInstanceUID), "1.2.3");
        EXPECT_EQ(valueOf(*identifier, DCM_SeriesInstanceUID), "1.2.3.4");
        EXPECT_EQ(hasKey(*identifier, DCM_PatientID), c.patientId != nullptr);
        EXPECT_EQ(hasKey(*identifier, DCM_SOPInstanceUID), c.sopInstanceUid != nullptr);
        if (c.sopInstanceUid)
            EXPECT_EQ(valueOf(*identifier, DCM_SOPInstanceUID), c.sopInstanceUid);
    }
}

TEST(QueryKeys, KeysTakeTheDictionaryVr) {
    // A null patient ID still yields the birth-date and name keys, whose VRs are checked here.
    const auto identifier = patientQuery(nullptr);
    DcmElement* birthDate = nullptr;
    ASSERT_TRUE(identifier->findAndGetElement(DCM_PatientBirthDate, birthDate).good());
    // Taking the VR from the dictionary gives DA for a date and PN for a person name.
    EXPECT_EQ(birthDate->ident(), EVR_DA);
    DcmElement* name = nullptr;
    ASSERT_TRUE(identifier->findAndGetElement(DCM_PatientName, name).good());
    EXPECT_EQ(name->ident(), EVR_PN);
}

TEST(RecordFill, CutsLongValuesAndLeavesMissingOnesEmpty) {
    DcmDataset response;
    const std::string longName(70, 'N');
    response.putAndInsertString(DCM_PatientName, longName.c_str());
    response.putAndInsertString(DCM_StudyInstanceUID, "1.2.840.1");
    response.putAndInsertString(DCM_StudyDate, "20230101\\20230202\\20230303");
    StudyRecord record{};
    // Every byte before `next` is set to 'x'. Any field the fill does not overwrite would show as
    // garbage rather than an empty string.
    std::memset(&record, 'x', offsetof(StudyRecord, next));
    fillStudy(record, response, false);
    // A 70-character name is cut to the 64 the field holds.
    EXPECT_EQ(std::string(record.patientName), longName.substr(0, 64));
    EXPECT_STREQ(record.studyInstanceUid, "1.2.840.1");
    EXPECT_EQ(std::string(record.studyDate), "20230101\\20230202\\"); // 18 of 26 characters
    EXPECT_STREQ(record.patientId, "");
    EXPECT_STREQ(record.studyDescription, "");
}

TEST(RecordFill, PatientRootLeavesThePatientFieldsOfAStudyEmpty) {
    DcmDataset response;
    response.putAndInsertString(DCM_PatientName, "DOE^JOHN");
    response.putAndInsertString(DCM_PatientID, "P1");
    StudyRecord record{};
    // With patientRoot true, patient values in the response are ignored at study level.
    fillStudy(record, response, true);
    EXPECT_STREQ(record.patientName, "");
    EXPECT_STREQ(record.patientId, "");
}

TEST(RecordList, AppendKeepsOrderAndClearFreesAll) {
    RecordListBuilder<ImageRecord> list;
    // 3000 records check that appending keeps insertion order over a long chain.
    for (int i = 0; i < 3000; ++i)
        setField(list.append().imageNumber, std::to_string(i));
    int expected = 0;
    for (ImageRecord* r = list.head(); r; r = r->next)
        EXPECT_EQ(std::string(r->imageNumber), std::to_string(expected++));
    EXPECT_EQ(expected, 3000);
    // clearList returns null so the caller can store the result back into its head pointer. A null
    // list is accepted as well.
    EXPECT_EQ(clearList(list.head()), nullptr);
    EXPECT_EQ(clearList<ImageRecord>(nullptr), nullptr);
}

} // namespace
