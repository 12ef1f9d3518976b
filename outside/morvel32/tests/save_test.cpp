// Building and changing trees, saving them (a modified copy in the read encoding, or explicit
// little endian with the meta group as given) and dumping them.
#include "contracts/morvel32.h"
#include "fixtures.h"

#include "korva_test_support.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

using namespace morvel::test;
using Bytes = std::vector<unsigned char>;

// The implementation UID of some other writer, which a meta group given by the data set keeps.
constexpr const char* kOtherImplementationUid = "1.2.999.5.71.3.9.1.99";

// InsertNode takes a non-const pointer, hence the cast. The length is the string's size without a
// terminator, so "" inserts a zero-length value.
void insertText(DCT_Node& root, ElementIdType id, const std::string& value) {
    ASSERT_TRUE(
        root.InsertNode(id, const_cast<char*>(value.data()), static_cast<unsigned>(value.size())))
        << id;
}

// The two bytes of the short are passed as the value.
void insertUS(DCT_Node& root, ElementIdType id, unsigned short value) {
    ASSERT_TRUE(root.InsertNode(id, &value, 2)) << id;
}

std::string dump(const std::filesystem::path& path) {
    // dcmdump serves as an independent reader of saved files.
    return korva::test::runCommand({"dcmdump", path.string()}).output;
}

// The multi-frame subimage export: meta group given by the data set, Pixel Data left empty
// and patched afterwards by appending the pixels and writing the length into the last 4 bytes.
TEST(SaveExplicitLittle, EndsWithTheEmptyPixelDataLengthSoThatThePixelsCanBeAppended) {
    korva::test::TempDir dir("morvel-save");
    // An empty little-endian data set. Meta elements are inserted like any other, so the save
    // takes its meta group from the data set.
    DCT_Node root(dcDataSetNode, dcLittleEndian, 0, 0, 255, 0);
    insertUS(root, dcFileMetaInformationVersion, 1);
    insertText(root, dcMediaStorageSOPClassUID, "SC");
    insertText(root, dcMediaStorageSOPInstanceUID, kSopUid);
    insertText(root, dcTransferSyntaxUID, "1.2.840.10008.1.2.1");
    insertText(root, dcImplementationClassUID, kOtherImplementationUid);
    insertText(root, dcImplementationVersionName, "Morvel32 1.0 Korva 97");
    insertText(root, dcPatientName, "Doe^Jane");
    // Inserted with its pad space; it reads back below without it.
    insertText(root, dcPatientSex, "F ");
    insertText(root, dcStudyDate, "");
    insertText(root, dcModality, "CT");
    insertText(root, dcNumberOfFrames, "2");
    insertUS(root, dcSamplesPerPixel, 1);
    insertText(root, dcPhotometricInterpretation, "MONOCHROME2");
    insertUS(root, dcRows, 2);
    insertUS(root, dcColumns, 3);
    insertUS(root, dcBitsAllocated, 8);
    insertUS(root, dcBitsStored, 8);
    insertUS(root, dcHighBit, 7);
    insertUS(root, dcPixelRepresentation, 0);
    insertText(root, dcSOPClassUID, "1");
    insertText(root, dcSOPInstanceUID, kSopUid);
    // Pixel Data with no value. Its tag sorts last, so it is the final element of the file.
    ASSERT_TRUE(root.InsertNode(dcPixelData, nullptr, 0));
    const auto path = dir / "multi.dcm";
    ASSERT_TRUE(root.SaveDataSetAs(path.c_str(), dcSaveExplicitLittle));

    Bytes bytes = readFile(path);
    // The file must be longer than the 132 bytes of preamble and prefix plus the 12-byte group
    // length element.
    ASSERT_GT(bytes.size(), 144u);
    // The last 12 bytes are (7FE0,0010) in little endian, the VR, two reserved bytes and a 4-byte
    // length that must be zero.
    const Bytes tail(bytes.end() - 12, bytes.end());
    EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 4), (Bytes{0xE0, 0x7F, 0x10, 0x00}));
    EXPECT_EQ(tail[4], 'O');
    EXPECT_EQ(tail[5], 'B') << "8 bits allocated";
    EXPECT_EQ(Bytes(tail.begin() + 8, tail.end()), (Bytes{0, 0, 0, 0}));

    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    {
        // The 12 written as the length is 2 frames × 2 rows × 3 columns × 1 byte; the same 12
        // bytes are then appended after it.
        std::fstream patch(path, std::ios::in | std::ios::out | std::ios::binary);
        patch.seekp(-4, std::ios::end);
        const unsigned char length[4] = {12, 0, 0, 0};
        patch.write(reinterpret_cast<const char*>(length), 4);
        patch.seekp(0, std::ios::end);
        patch.write(reinterpret_cast<const char*>(pixels.data()), 12);
    }
    Tree reread(dcOpenDataSetFile(path.c_str(), dcOpenEverything));
    ASSERT_TRUE(reread);
    EXPECT_EQ(textOf(reread->FindNode(dcImplementationClassUID)), kOtherImplementationUid);
    EXPECT_EQ(textOf(reread->FindNode(dcMediaStorageSOPClassUID)), "SC");
    EXPECT_EQ(textOf(reread->FindNode(dcPatientSex)), "F");
    EXPECT_EQ(reread->FindNode(dcRows)->GetUSValue(), 2);
    Bytes frame(6);
    // Frame 1 starts 6 bytes into the value, so it holds the values 7 through 12.
    EXPECT_EQ(reread->FindNode(dcPixelData)->GetPixelData(1, 6, frame.data()), 6);
    EXPECT_EQ(frame, Bytes(pixels.begin() + 6, pixels.end()));

    // Meta group length counts exactly the group; elements follow in ascending tag order.
    const DCT_Node* groupLength = reread->FindNode(0x0002, 0x0000);
    ASSERT_TRUE(groupLength);
    const DCT_Node* firstDataSetElement = reread->FindNode(dcSOPClassUID);
    // 132 is the preamble plus the four-byte prefix. 144 is 132 plus this explicit-VR UL element's
    // 12 bytes (tag 4, VR 2, length 2, value 4), so the length counts exactly the bytes up to the
    // first data set element.
    EXPECT_EQ(groupLength->filePosition, 132u);
    EXPECT_EQ(groupLength->GetULValue(), firstDataSetElement->filePosition - 144);
    unsigned lastPosition = 0;
    // Nodes walked in tree order must sit at strictly rising file positions.
    for (const DCT_Node* node = reread->GetFirstChild(); node; node = node->nextSibling) {
        EXPECT_GT(node->filePosition, lastPosition);
        lastPosition = node->filePosition;
    }
    const std::string listing = dump(path);
    // The version name given by the data set is kept, and dcmdump prints no "E: " error lines.
    EXPECT_NE(listing.find("Morvel32 1.0 Korva 97"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("E: "), std::string::npos) << listing;
}

TEST(SaveExplicitLittle, GivesAMetaHeaderOfOurOwnWhenTheDataSetHasNone) {
    korva::test::TempDir dir("morvel-save");
    // No group 0002 elements are inserted, so the saver must make the whole meta group.
    DCT_Node root(dcDataSetNode, dcLittleEndian, 0, 0, 255, 0);
    insertText(root, dcSOPClassUID, "1.2.840.10008.5.1.4.1.1.7");
    insertText(root, dcSOPInstanceUID, kSopUid);
    insertText(root, dcPatientName, "Solo");
    ASSERT_TRUE(root.SaveDataSetAs((dir / "plain.dcm").c_str(), dcSaveExplicitLittle));
    Tree reread(dcOpenDataSetFile((dir / "plain.dcm").c_str(), dcOpenEverything));
    ASSERT_TRUE(reread);
    // The made-up meta group names the saver's own implementation, explicit little endian, and the
    // data set's SOP Instance UID as the media storage instance.
    EXPECT_EQ(textOf(reread->FindNode(dcImplementationClassUID)), "1.2.999.5.71.3.0.3.3.1");
    EXPECT_EQ(textOf(reread->FindNode(dcImplementationVersionName)), "KORVA_DCMTK_331");
    EXPECT_EQ(textOf(reread->FindNode(dcTransferSyntaxUID)), "1.2.840.10008.1.2.1");
    EXPECT_EQ(textOf(reread->FindNode(dcMediaStorageSOPInstanceUID)), kSopUid);
}

// Parameterized by the transfer syntax the source file is written in.
class SaveModifiedCopy : public ::testing::TestWithParam<E_TransferSyntax> {};

TEST_P(SaveModifiedCopy, KeepsTheEncodingAndPixelsAndMarksTheMetaHeaderAsOurs) {
    korva::test::TempDir dir("morvel-save");
    writeImage(dir / "source.dcm", GetParam());
    Tree root(dcOpenDataSetFile((dir / "source.dcm").c_str(), dcOpenEverything));
    ASSERT_TRUE(root);
    std::string anonymous = "Anonymous";
    DCT_Node* name = root->FindNode(dcPatientName);
    ASSERT_TRUE(name->SetValue(anonymous.data(), static_cast<unsigned>(anonymous.size())));
    EXPECT_EQ(textOf(name), anonymous);
    // "Anonymous" has 9 characters, so it is stored as 10.
    EXPECT_EQ(name->valueLength, anonymous.size() + 1) << "padded to an even length";
    // Inserting a tag that already exists returns the same node and replaces its value, here with
    // the first 4 bytes.
    EXPECT_EQ(root->InsertNode(dcPatientName, anonymous.data(), 4), name) << "replaces the value";
    EXPECT_EQ(textOf(name), "Anon");
    insertText(*root, dcStudyDescription, "Head");
    unsigned short rows = kRows;
    EXPECT_TRUE(root->FindNode(dcRows)->SetValue(&rows, 2));
    // A 1-byte value for the US Rows is refused.
    EXPECT_FALSE(root->FindNode(dcRows)->SetValue(&rows, 1));
    ASSERT_TRUE(root->SaveDataSetAs((dir / "copy.dcm").c_str(), dcSaveModifiedCopy));

    Tree copy(dcOpenDataSetFile((dir / "copy.dcm").c_str(), dcOpenEverything));
    ASSERT_TRUE(copy);
    EXPECT_EQ(textOf(copy->FindNode(dcPatientName)), "Anon");
    EXPECT_EQ(textOf(copy->FindNode(dcStudyDescription)), "Head");
    // The copy keeps the source's transfer syntax.
    EXPECT_EQ(textOf(copy->FindNode(dcTransferSyntaxUID)), DcmXfer(GetParam()).getXferID());
    // The buffer is sized at 2 bytes per pixel. Frame 1 of the copy must equal the fixture's frame
    // 1.
    std::vector<unsigned char> frame(kRows * kColumns * 2);
    EXPECT_EQ(copy->FindNode(dcPixelData)
                  ->GetPixelData(1, static_cast<unsigned>(frame.size()), frame.data()),
              static_cast<int>(frame.size()));
    EXPECT_EQ(frame, frameBytes(1));
    const std::string listing = dump(dir / "copy.dcm");
    // Unlike the export above, which kept the given meta group, the copy's meta header names the
    // saver's own implementation.
    EXPECT_NE(listing.find("1.2.999.5.71.3.0.3.3.1"), std::string::npos) << listing;
    EXPECT_NE(listing.find("KORVA_DCMTK_331"), std::string::npos) << listing;
}

// Covers both byte orders and both VR encodings.
INSTANTIATE_TEST_SUITE_P(Encodings, SaveModifiedCopy,
                         ::testing::Values(EXS_LittleEndianExplicit, EXS_LittleEndianImplicit,
                                           EXS_BigEndianExplicit));

// Values still in the source file are copied from it into the new file.
TEST(SaveModifiedCopyOf, AFileWithLargeValuesCopiesThemFromTheSource) {
    korva::test::TempDir dir("morvel-save");
    writeEightBitImage(dir / "large.dcm", 64, 64, 3);
    // Opened with attributes only, so the pixels the copy holds must have been taken from the
    // source file.
    Tree root(dcOpenDataSetFile((dir / "large.dcm").c_str(), dcOpenAttributes));
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->SaveDataSetAs((dir / "copy.dcm").c_str(), dcSaveModifiedCopy));
    Tree source(dcOpenDataSetFile((dir / "large.dcm").c_str(), dcOpenEverything));
    Tree copy(dcOpenDataSetFile((dir / "copy.dcm").c_str(), dcOpenEverything));
    ASSERT_TRUE(copy);
    // 64 × 64 × 1 byte = 4096 per frame, times 3 frames = 12288.
    ASSERT_EQ(copy->FindNode(dcPixelData)->valueLength, 3u * 4096u);
    std::vector<unsigned char> expected(4096), frame(4096);
    for (int f = 0; f < 3; ++f) {
        ASSERT_EQ(source->FindNode(dcPixelData)->GetPixelData(f, 4096, expected.data()), 4096);
        ASSERT_EQ(copy->FindNode(dcPixelData)->GetPixelData(f, 4096, frame.data()), 4096);
        EXPECT_EQ(frame, expected) << "frame " << f;
    }
}

TEST(SaveModifiedCopyOf, ABareDataSetBecomesAPartTenFile) {
    korva::test::TempDir dir("morvel-save");
    // The source has no meta header.
    writeBareDataSet(dir / "bare.dcm", EXS_LittleEndianImplicit);
    Tree root(dcOpenDataSetFile((dir / "bare.dcm").c_str(), dcOpenEverything));
    ASSERT_TRUE(root);
    ASSERT_TRUE(root->SaveDataSetAs((dir / "copy.dcm").c_str(), dcSaveModifiedCopy));
    // The copy gains a Part 10 header whose media storage instance UID comes from the data set.
    EXPECT_TRUE(dcIsDicomFile((dir / "copy.dcm").c_str()));
    Tree copy(dcOpenDataSetFile((dir / "copy.dcm").c_str(), dcOpenEverything));
    ASSERT_TRUE(copy);
    EXPECT_EQ(textOf(copy->FindNode(dcMediaStorageSOPInstanceUID)), kSopUid);
}

// Large values are read from the source on demand; saving over the source must not lose them.
TEST(SaveModifiedCopyOf, TheSourceFileItselfKeepsItsLargeValues) {
    korva::test::TempDir dir("morvel-save");
    const auto path = dir / "large.dcm";
    writeEightBitImage(path, 64, 64, 3);
    Tree reference(dcOpenDataSetFile(path.c_str(), dcOpenEverything));
    std::vector<unsigned char> expected(64 * 64);
    // Expected pixels are read through a separate tree, which reset closes before the file is
    // opened again.
    ASSERT_EQ(reference->FindNode(dcPixelData)->GetPixelData(2, 4096, expected.data()), 4096);
    reference.reset();

    Tree root(dcOpenDataSetFile(path.c_str(), dcOpenEverything));
    std::string name = "Over^Written";
    root->FindNode(dcPatientName)->SetValue(name.data(), static_cast<unsigned>(name.size()));
    // Saved over the same path the open tree still reads its large values from.
    ASSERT_TRUE(root->SaveDataSetAs(path.c_str(), dcSaveModifiedCopy));
    std::vector<unsigned char> frame(4096);
    EXPECT_EQ(root->FindNode(dcPixelData)->GetPixelData(2, 4096, frame.data()), 4096)
        << "the open tree still reads its pixels";
    EXPECT_EQ(frame, expected);
    Tree saved(dcOpenDataSetFile(path.c_str(), dcOpenEverything));
    ASSERT_TRUE(saved);
    EXPECT_EQ(textOf(saved->FindNode(dcPatientName)), name);
    EXPECT_EQ(saved->FindNode(dcPixelData)->GetPixelData(2, 4096, frame.data()), 4096);
    EXPECT_EQ(frame, expected);
}

TEST(SaveFailure, LeavesNoFileBehindAndReportsZero) {
    korva::test::TempDir dir("morvel-save");
    writeImage(dir / "source.dcm", EXS_LittleEndianExplicit);
    Tree root(dcOpenDataSetFile((dir / "source.dcm").c_str(), dcOpenEverything));
    // The parent directory does not exist.
    EXPECT_EQ(root->SaveDataSetAs((dir / "missing" / "copy.dcm").c_str(), dcSaveModifiedCopy), 0);
    EXPECT_EQ(root->SaveDataSetAs((dir / "copy.dcm").c_str(), 3), 0) << "unknown option";
    // Saving from an element node rather than the root fails.
    EXPECT_EQ(root->FindNode(dcPatientName)->SaveDataSetAs((dir / "copy.dcm").c_str(), 0), 0);
    // None of the three failures leaves a file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "copy.dcm"));
}

// Saves are files of the user's: a new one gets the mode the umask gives, not a temporary
// file's owner-only mode, and a file saved over keeps the mode it had.
TEST(SaveModes, NewFilesGetTheUmaskModeAndReplacedFilesKeepTheirs) {
    korva::test::TempDir dir("morvel-save");
    // With umask 022 a new file gets 0666 & ~022 = 0644. The old mask is kept so it can be
    // restored.
    const mode_t saved = ::umask(022);
    writeImage(dir / "source.dcm", EXS_LittleEndianExplicit);
    Tree root(dcOpenDataSetFile((dir / "source.dcm").c_str(), dcOpenEverything));
    const auto modeOf = [](const std::filesystem::path& p) {
        struct stat info {};
        ::stat(p.c_str(), &info);
        return info.st_mode & 07777;
    };
    for (int option : {dcSaveModifiedCopy, dcSaveExplicitLittle}) {
        SCOPED_TRACE(option);
        const auto fresh = dir / ("new" + std::to_string(option) + ".dcm");
        ASSERT_EQ(root->SaveDataSetAs(fresh.c_str(), option), 1);
        EXPECT_EQ(modeOf(fresh), 0644u);
        ::chmod(fresh.c_str(), 0640);
        ASSERT_EQ(root->SaveDataSetAs(fresh.c_str(), option), 1);
        EXPECT_EQ(modeOf(fresh), 0640u);
    }
    ::chmod((dir / "source.dcm").c_str(), 0644);
    ASSERT_EQ(root->SaveDataSetAs((dir / "source.dcm").c_str(), dcSaveModifiedCopy), 1);
    EXPECT_EQ(modeOf(dir / "source.dcm"), 0644u);
    ::umask(saved);
}

TEST(Dump, ListsTheDataSetAsText) {
    korva::test::TempDir dir("morvel-save");
    writeImage(dir / "source.dcm", EXS_LittleEndianImplicit);
    Tree root(dcOpenDataSetFile((dir / "source.dcm").c_str(), dcOpenEverything));
    ASSERT_TRUE(root->Dump((dir / "dump.txt").c_str()));
    std::ifstream in(dir / "dump.txt");
    const std::string listing((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    // Each line gives the tag in lowercase hex, the VR and the value in brackets.
    EXPECT_NE(listing.find("(0010,0010) PN [Doe^John]"), std::string::npos) << listing;
    EXPECT_NE(listing.find("(0020,000d) UI [" + std::string(kStudyUid) + "]"), std::string::npos);
    // A dump file that cannot be created gives 0.
    EXPECT_EQ(root->Dump((dir / "missing" / "dump.txt").c_str()), 0);
}

} // namespace
