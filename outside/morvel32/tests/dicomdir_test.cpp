// A DICOMDIR made by dcmmkdir: every record link (plus 8) finds the file position of the item
// it names, so the patient/study/series/image hierarchy can be walked by links alone.
#include "contracts/morvel32.h"
#include "fixtures.h"

#include "korva_test_support.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace morvel::test;

// Returns the offset held in the record's (0004,element) link, or 0 when the record has no such
// element. A link that points nowhere also holds 0, so callers treat both cases as "no record".
unsigned link(const DCT_Node& record, unsigned short element) {
    const DCT_Node* node = record.FindNode(0x0004, element);
    return node ? node->GetULValue() : 0;
}

TEST(DicomDir, RecordLinksFindTheItemsByFilePosition) {
    korva::test::TempDir dir("morvel-dicomdir");
    std::set<std::string> instances;
    // Two patients, each with one study of two series of two images, give 8 files named
    // IM<patient><series><image>; IM101, for example, is patient 1, series 0, image 1. Each SOP
    // instance UID is collected so the walk can be checked against all 8.
    for (int patient = 0; patient < 2; ++patient) {
        for (int series = 0; series < 2; ++series) {
            for (int image = 0; image < 2; ++image) {
                DcmFileFormat file = makeImage();
                DcmDataset* d = file.getDataset();
                const std::string p = std::to_string(patient), s = std::to_string(series),
                                  i = std::to_string(image);
                d->putAndInsertString(DCM_PatientID, ("PAT" + p).c_str());
                d->putAndInsertString(DCM_StudyInstanceUID,
                                      (std::string(kStudyUid) + "." + p).c_str());
                d->putAndInsertString(DCM_SeriesInstanceUID,
                                      (std::string(kSeriesUid) + "." + p + "." + s).c_str());
                const std::string sop = std::string(kSopUid) + "." + p + "." + s + "." + i;
                d->putAndInsertString(DCM_SOPInstanceUID, sop.c_str());
                d->putAndInsertString(DCM_StudyTime, "101010");
                d->putAndInsertString(DCM_SeriesNumber, s.c_str());
                d->putAndInsertString(DCM_StudyID, "1");
                instances.insert(sop);
                ASSERT_TRUE(
                    file.saveFile((dir / ("IM" + p + s + i)).c_str(), EXS_LittleEndianExplicit)
                        .good());
            }
        }
    }
    // +id names the folder to scan and +D names the DICOMDIR to write.
    ASSERT_TRUE(runTool(
        {"dcmmkdir", "+I", "+id", dir.path().string(), "+D", (dir / "DICOMDIR").string(), "+r"}));

    Tree root(dcOpenDataSetFile((dir / "DICOMDIR").c_str(), dcOpenEverything));
    ASSERT_TRUE(root);
    const DCT_Node* sequence = root->FindNode(0x0004, 0x1220);
    ASSERT_TRUE(sequence);
    // Items are keyed by file position, which lies 8 bytes past the item's tag and length, so a
    // link offset plus 8 finds the item. A failed emplace would mean two items claim one position.
    std::map<unsigned, const DCT_Node*> byPosition;
    for (const DCT_Node* item = sequence->SeqGetHead(); item; item = item->nextSibling) {
        EXPECT_TRUE(byPosition.emplace(item->filePosition, item).second);
    }
    const std::map<std::string, std::string> below = {
        {"PATIENT", "STUDY"}, {"STUDY", "SERIES"}, {"SERIES", "IMAGE"}};
    std::set<std::string> reached;
    std::vector<const DCT_Node*> pending;
    // The root's (0004,1200) offset names the first top-level record. The FindNode result is used
    // with no null check, so the element must be there.
    const unsigned first = root->FindNode(0x0004, 0x1200)->GetULValue();
    ASSERT_TRUE(byPosition.count(first + 8));
    pending.push_back(byPosition[first + 8]);
    // The walk is depth-first over next and lower links, and it stops once 100 distinct images
    // have been reached.
    while (!pending.empty() && reached.size() < 100) {
        const DCT_Node* record = pending.back();
        pending.pop_back();
        const std::string type = textOf(record->FindNode(dcDirectoryRecordType));
        if (type == "IMAGE") {
            reached.insert(textOf(record->FindNode(dcReferencedSOPInstanceUIDInFile)));
        }
        // A next link must land on a record of the same type as the current one.
        if (const unsigned next = link(*record, 0x1400)) {
            ASSERT_TRUE(byPosition.count(next + 8)) << "next record at " << next;
            EXPECT_EQ(textOf(byPosition[next + 8]->FindNode(dcDirectoryRecordType)), type);
            pending.push_back(byPosition[next + 8]);
        }
        // A lower link must land on the type one level down. below.at throws for IMAGE, so an
        // image record that has a lower link fails the test.
        if (const unsigned lower = link(*record, 0x1420)) {
            ASSERT_TRUE(byPosition.count(lower + 8)) << "lower record at " << lower;
            EXPECT_EQ(textOf(byPosition[lower + 8]->FindNode(dcDirectoryRecordType)),
                      below.at(type));
            pending.push_back(byPosition[lower + 8]);
        }
    }
    // Every image written must be reached, and no other instance.
    EXPECT_EQ(reached, instances);
}

} // namespace
