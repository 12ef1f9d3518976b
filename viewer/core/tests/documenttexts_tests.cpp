// The texts a document takes from its file and the names it proposes.
#include "viewer/core/documenttexts.h"

#include <gtest/gtest.h>

namespace tavion {
namespace {

// Trailing spaces are dropped from a stored modality, but a leading space is kept. An empty or
// all-blank value shows as two question marks.
TEST(DocumentTexts, PatientNameAndModalityFallBackWhenMissing) {
    EXPECT_EQ(patientNameText(""), "unknown patient");
    EXPECT_EQ(patientNameText("KORVA^PHANTOM"), "KORVA^PHANTOM");
    const std::pair<QString, QString> modalities[] = {
        {"CT", "CT"}, {"CT ", "CT"}, {"CT   ", "CT"}, {" CT", " CT"}, {"", "??"}, {"  ", "??"}};
    for (const auto& [stored, shown] : modalities)
        EXPECT_EQ(modalityText(stored), shown) << stored.toStdString();
}

// Only the extension of the last path component is swapped. The dot in the directory "data.d" is
// ignored, so a name without an extension gets ".dmp" appended.
TEST(DocumentTexts, DumpFileReplacesOnlyTheFileNamesExtension) {
    EXPECT_EQ(proposedDumpFileName("/data/CT.1.2.3.dcm"), "/data/CT.1.2.3.dmp");
    EXPECT_EQ(proposedDumpFileName("/data/CT000001"), "/data/CT000001.dmp");
    EXPECT_EQ(proposedDumpFileName("/data.d/CT000001"), "/data.d/CT000001.dmp");
    EXPECT_EQ(dumpSuccessQuestion("/tmp/a.dmp"),
              "Dump Successful in /tmp/a.dmp\nDo you want to view it using NotePad ?");
}

} // namespace
} // namespace tavion
