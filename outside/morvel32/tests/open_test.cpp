// Reading files in every uncompressed encoding, with and without meta header: typed getters,
// texts, binary values, native frames, sequences and the file position of each node.
#include "contracts/morvel32.h"
#include "fixtures.h"

#include "korva_test_support.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace morvel::test;

// One way of writing the test image: its transfer syntax, whether it is a bare data set with no
// meta header, and whether the data set is big-endian.
struct Encoding {
    const char* name;
    E_TransferSyntax xfer;
    bool bare;
    bool bigEndian;
};

// Each entry is combined with two open flags in the OpenEncoding instances. Bare files exist only
// in little-endian syntaxes.
const Encoding kEncodings[] = {
    {"ExplicitLittle", EXS_LittleEndianExplicit, false, false},
    {"ImplicitLittle", EXS_LittleEndianImplicit, false, false},
    {"ExplicitBig", EXS_BigEndianExplicit, false, true},
    {"BareImplicitLittle", EXS_LittleEndianImplicit, true, false},
    {"BareExplicitLittle", EXS_LittleEndianExplicit, true, false},
};

// Reads with the unbounded GetValue into exactly valueLength + 1 bytes, as callers do.
std::string exactText(const DCT_Node* node) {
    if (!node) {
        return "<absent>";
    }
    // The 0x7F fill shows up in the result if GetValue writes no terminator, because c_str() cuts
    // only at the first NUL written.
    std::string value(node->valueLength + 1, '\x7F');
    node->GetValue(value.data());
    return value.c_str();
}

class OpenEncoding : public ::testing::TestWithParam<std::tuple<Encoding, unsigned>> {
protected:
    void SetUp() override {
        const Encoding& e = encoding();
        path_ = dir_ / "image.dcm";
        if (e.bare) {
            writeBareDataSet(path_, e.xfer);
        } else {
            writeImage(path_, e.xfer);
        }
        bytes_ = readFile(path_);
        // The second tuple element holds the open flags.
        root_.reset(dcOpenDataSetFile(path_.c_str(), std::get<1>(GetParam())));
        ASSERT_TRUE(root_);
    }
    const Encoding& encoding() const { return std::get<0>(GetParam()); }
    // Reads a 16-bit value in the data set's byte order; the EXPECT flags any read past the end of
    // the file.
    unsigned short u16At(unsigned offset) const {
        EXPECT_LE(offset + 2, bytes_.size());
        return encoding().bigEndian
                   ? static_cast<unsigned short>(bytes_[offset] << 8 | bytes_[offset + 1])
                   : static_cast<unsigned short>(bytes_[offset + 1] << 8 | bytes_[offset]);
    }
    // The tag stored at a node's file position.
    std::pair<unsigned short, unsigned short> tagAt(unsigned offset, bool meta) const {
        // Group 2, the meta header, is always explicit little endian whatever the data set's
        // syntax, so its tags are read little-endian.
        if (meta) {
            return {static_cast<unsigned short>(bytes_[offset + 1] << 8 | bytes_[offset]),
                    static_cast<unsigned short>(bytes_[offset + 3] << 8 | bytes_[offset + 2])};
        }
        return {u16At(offset), u16At(offset + 2)};
    }

    korva::test::TempDir dir_{"morvel-open"};
    std::filesystem::path path_;
    std::vector<unsigned char> bytes_;
    Tree root_;
};

TEST_P(OpenEncoding, ReadsTextsAndNumbersThroughTheTypedGetters) {
    DCT_Node& root = *root_;
    EXPECT_EQ(exactText(root.FindNode(dcPatientName)), kPatientName);
    // "Doe^John" has 8 characters, an even number, so it takes no padding and valueLength equals
    // its length.
    EXPECT_EQ(root.FindNode(dcPatientName)->valueLength, std::strlen(kPatientName));
    EXPECT_EQ(exactText(root.FindNode(0x0010, 0x0020)), kPatientId);
    // "M" is stored padded to an even length, and the value read back must leave that padding out.
    EXPECT_EQ(exactText(root.FindNode(dcPatientSex)), "M") << "padding is not part of the text";
    EXPECT_EQ(exactText(root.FindNode(dcImageType)), "ORIGINAL\\PRIMARY\\AXIAL");
    EXPECT_EQ(exactText(root.FindNode(dcSOPInstanceUID)), kSopUid);
    EXPECT_EQ(root.FindNode(dcRows)->GetUSValue(), kRows);
    EXPECT_EQ(root.FindNode(dcColumns)->GetUSValue(), kColumns);
    EXPECT_EQ(root.FindNode(dcNumberOfFrames)->GetDSIntValue(), kFrames);
    EXPECT_EQ(root.FindNode(dcInstanceNumber)->GetDSIntValue(), 7);
    EXPECT_DOUBLE_EQ(root.FindNode(dcRescaleSlope)->GetDSDoubleValue(), 1.5);
    EXPECT_EQ(root.FindNode(dcRescaleIntercept)->GetDSIntValue(), -1024);
    // Index 1 reads the second value of "1\2", which is 2.
    EXPECT_EQ(root.FindNode(dcPixelAspectRatio)->GetDSIntValue(1), 2);
    // BitsAllocated is a US value, yet the UL getter must still give 16.
    EXPECT_EQ(root.FindNode(dcBitsAllocated)->GetULValue(), 16u);
    EXPECT_EQ(root.FindNode(dcStudyDescription), nullptr);
    // Bare files have no meta header, so only Part 10 files are checked for their transfer syntax
    // UID.
    if (!encoding().bare) {
        EXPECT_EQ(exactText(root.FindNode(dcTransferSyntaxUID)),
                  DcmXfer(encoding().xfer).getXferID());
    }
}

TEST_P(OpenEncoding, CopiesBinaryValuesLittleEndianAndFramesWithinBounds) {
    DCT_Node& root = *root_;
    unsigned char descriptor[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    DCT_Node* lut = root.FindNode(dcRedPaletteColorLookupTableDescriptor);
    ASSERT_TRUE(lut);
    EXPECT_EQ(lut->valueLength, 6u);
    // For a binary value, the unbounded GetValue copies exactly valueLength bytes with no
    // terminator, so bytes 6 and 7 keep 0xAA. The words come out little-endian even from
    // big-endian files.
    EXPECT_EQ(lut->GetValue(descriptor), 6);
    const unsigned char expected[8] = {0x00, 0x01, 0x00, 0x00, 0x10, 0x00, 0xAA, 0xAA};
    EXPECT_EQ(0, std::memcmp(descriptor, expected, 8));

    DCT_Node* pixels = root.FindNode(dcPixelData);
    ASSERT_TRUE(pixels);
    EXPECT_FALSE(pixels->IsEncodedPixelData());
    // 3 × 4 pixels × 2 bytes = 24 bytes per frame, and 48 bytes in the whole value.
    const unsigned frameSize = kRows * kColumns * 2;
    EXPECT_EQ(pixels->valueLength, frameSize * kFrames);
    for (int f = 0; f < kFrames; ++f) {
        std::vector<unsigned char> frame(frameSize + 4, 0xEE);
        EXPECT_EQ(pixels->GetPixelData(f, frameSize, frame.data()), static_cast<int>(frameSize));
        EXPECT_EQ(std::vector<unsigned char>(frame.begin(), frame.begin() + frameSize),
                  frameBytes(f));
        // The byte just after the frame must be left untouched.
        EXPECT_EQ(frame[frameSize], 0xEE);
    }
    // A request larger than what remains gets only what remains.
    std::vector<unsigned char> big(frameSize * 4, 0xEE);
    // A frame starts at frame × the requested size. Frame 1 of 34 bytes starts at byte 34, which
    // leaves 48 − 34 = 14 bytes to copy, so byte 14 of the buffer keeps its fill.
    EXPECT_EQ(pixels->GetPixelData(1, frameSize + 10, big.data()),
              static_cast<int>(frameSize - 10));
    EXPECT_EQ(big[frameSize - 10], 0xEE);
    // Frame 2 starts at byte 48, the end of the value, and frame -1 is invalid; neither copies
    // anything.
    EXPECT_EQ(pixels->GetPixelData(kFrames, frameSize, big.data()), 0);
    EXPECT_EQ(pixels->GetPixelData(-1, frameSize, big.data()), 0);
}

TEST_P(OpenEncoding, WalksSequenceItemsAndKnowsWhereEveryNodeIsInTheFile) {
    DCT_Node& root = *root_;
    // This is the sequence makeImage fills with two items.
    DCT_Node* sequence = root.FindNode(0x0008, 0x1140);
    ASSERT_TRUE(sequence);
    DCT_Node* first = sequence->SeqGetHead();
    ASSERT_TRUE(first && first->nextSibling);
    EXPECT_EQ(exactText(first->FindNode(dcReferencedSOPInstanceUID)), "1.2.999.5.71.3.9.1.1.2.4");
    EXPECT_EQ(exactText(first->nextSibling->FindNode(dcReferencedSOPInstanceUID)),
              "1.2.999.5.71.3.9.1.1.2.5");
    EXPECT_EQ(first->nextSibling->nextSibling, nullptr);

    // Each top-level node's file position must hold its own tag. The tag is read little-endian for
    // group 2 and in the data set's byte order otherwise.
    for (DCT_Node* node = root.GetFirstChild(); node; node = node->nextSibling) {
        EXPECT_EQ(tagAt(node->filePosition, node->GetGroup() == 2),
                  std::make_pair(node->GetGroup(), node->GetElement()))
            << "at " << node->filePosition;
    }
    // An item's position lies 8 bytes past its item tag (FFFE,E000) and length, and it is also
    // where its first element's tag begins.
    for (DCT_Node* item = first; item; item = item->nextSibling) {
        const std::pair<unsigned short, unsigned short> itemTag(0xFFFE, 0xE000);
        EXPECT_EQ(tagAt(item->filePosition - 8, false), itemTag);
        DCT_Node* firstElement = item->GetFirstChild();
        EXPECT_EQ(firstElement->filePosition, item->filePosition);
        EXPECT_EQ(tagAt(item->filePosition, false),
                  std::make_pair(firstElement->GetGroup(), firstElement->GetElement()));
    }
}

// Every text of the tree equals what DCMTK itself reads from the file; returns how many.
int expectTextsAsDcmtkReads(const DCT_Node& root, const std::filesystem::path& path) {
    DcmFileFormat reference;
    EXPECT_TRUE(reference.loadFile(path.c_str()).good());
    int compared = 0;
    for (DCT_Node* node = root.GetFirstChild(); node; node = node->nextSibling) {
        DcmElement* element = nullptr;
        const DcmTagKey key(node->GetGroup(), node->GetElement());
        // Group 2 elements live in DCMTK's meta info; all others live in its data set.
        DcmItem* holder = node->GetGroup() == 2 ? static_cast<DcmItem*>(reference.getMetaInfo())
                                                : reference.getDataset();
        EXPECT_TRUE(holder->findAndGetElement(key, element).good()) << key.toString();
        // Only string values are compared; values of other VRs are skipped and not counted.
        if (!element || !element->isaString()) {
            continue;
        }
        OFString expected;
        element->getOFStringArray(expected, OFFalse);
        // DCMTK keeps the trailing space or NUL padding, and stripping it matches the texts as the
        // getter returns them.
        while (!expected.empty() && (expected.back() == ' ' || expected.back() == '\0')) {
            expected.erase(expected.size() - 1);
        }
        EXPECT_EQ(exactText(node), expected.c_str()) << key.toString();
        ++compared;
    }
    return compared;
}

TEST_P(OpenEncoding, TextsEqualDcmtksOwnReading) {
    // The count must exceed 15, so a tree that yields too few string attributes fails the test.
    EXPECT_GT(expectTextsAsDcmtkReads(*root_, path_), 15);
}

INSTANTIATE_TEST_SUITE_P(Files, OpenEncoding,
                         ::testing::Combine(::testing::ValuesIn(kEncodings),
                                            ::testing::Values(dcOpenAttributes, dcOpenEverything)),
                         [](const auto& info) {
                             // Each instance name joins the encoding's name and the flags' numeric
                             // value.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(OpenFile, RecognisesPartTenFilesOnly) {
    korva::test::TempDir dir("morvel-open");
    writeImage(dir / "part10.dcm", EXS_LittleEndianExplicit);
    writeBareDataSet(dir / "bare.dcm", EXS_LittleEndianImplicit);
    // Only the file with a meta header counts as Part 10. A missing path, a folder or null gives
    // false, and opening any of them returns null.
    EXPECT_TRUE(dcIsDicomFile((dir / "part10.dcm").c_str()));
    EXPECT_FALSE(dcIsDicomFile((dir / "bare.dcm").c_str()));
    EXPECT_FALSE(dcIsDicomFile((dir / "missing.dcm").c_str()));
    EXPECT_FALSE(dcIsDicomFile(dir.path().c_str()));
    EXPECT_FALSE(dcIsDicomFile(nullptr));
    EXPECT_EQ(dcOpenDataSetFile((dir / "missing.dcm").c_str(), dcOpenEverything), nullptr);
    EXPECT_EQ(dcOpenDataSetFile(dir.path().c_str(), dcOpenEverything), nullptr);
    EXPECT_EQ(dcOpenDataSetFile(nullptr, dcOpenEverything), nullptr);
    // With dcOpenPartTen added, every open level rejects the bare file; without it, the bare file
    // opens at every level.
    for (const unsigned flags : {dcOpenHeader, dcOpenAttributes, dcOpenEverything}) {
        Tree part10(dcOpenDataSetFile((dir / "part10.dcm").c_str(), flags | dcOpenPartTen));
        EXPECT_TRUE(part10) << flags;
        EXPECT_EQ(dcOpenDataSetFile((dir / "bare.dcm").c_str(), flags | dcOpenPartTen), nullptr)
            << flags;
        Tree bare(dcOpenDataSetFile((dir / "bare.dcm").c_str(), flags));
        EXPECT_TRUE(bare) << flags;
    }
}

TEST(OpenFile, GetValueWithASizeCutsTextsAndBinaryValues) {
    korva::test::TempDir dir("morvel-open");
    writeImage(dir / "image.dcm", EXS_LittleEndianExplicit);
    Tree root(dcOpenDataSetFile((dir / "image.dcm").c_str(), dcOpenEverything));
    ASSERT_TRUE(root);
    char cut[5] = {'x', 'x', 'x', 'x', 'x'};
    // The size counts the terminator: 4 bytes give "Doe" plus a NUL, and cut[4] stays 'x'.
    EXPECT_EQ(root->FindNode(dcPatientName)->GetValue(cut, 4), 4);
    EXPECT_STREQ(cut, "Doe");
    EXPECT_EQ(cut[4], 'x');
    unsigned char word[3] = {0, 0, 0xAA};
    // For a binary value the size is all data, with no terminator: 2 bytes give the first pixel
    // word, and word[2] keeps 0xAA.
    EXPECT_EQ(root->FindNode(dcPixelData)->GetValue(word, 2), 2);
    EXPECT_EQ(word[0], frameBytes(0)[0]);
    EXPECT_EQ(word[1], frameBytes(0)[1]);
    EXPECT_EQ(word[2], 0xAA);
}

} // namespace

namespace {

// Attributes that do not fit the first read, a private value too large to be read with them,
// attributes after it, large pixel data and an element after the pixel data: each part of the
// file comes from a different kind of read.
void writeLaidOutAroundLargeValues(const std::filesystem::path& path) {
    DcmFileFormat file = makeImage();
    DcmDataset& data = *file.getDataset();
    // 700 extra items push the attributes after this sequence past the first read. Together with
    // the image's own two items, the sequence holds 702.
    for (int i = 0; i < 700; ++i) {
        DcmItem* item = nullptr;
        ASSERT_TRUE(data.findOrCreateSequenceItem(DCM_ReferencedImageSequence, item, -2).good());
        item->putAndInsertString(DCM_ReferencedSOPClassUID, "1.2.840.10008.5.1.4.1.1.7");
        item->putAndInsertString(DCM_ReferencedSOPInstanceUID,
                                 ("1.2.999.5.71.3.9.1.7." + std::to_string(i)).c_str());
    }
    // The private creator for the block that holds the 300 KiB value below.
    data.putAndInsertString(DcmTagKey(0x0009, 0x0010), "KORVA TEST");
    std::vector<Uint8> opaque(300 * 1024, 0x5A);
    // Distinct first and last bytes show that the whole value was copied, not just its start.
    opaque.front() = 0x01;
    opaque.back() = 0x02;
    DcmTag opaqueTag(0x0009, 0x1001, "KORVA TEST");
    opaqueTag.setVR(EVR_OB);
    auto* element = DcmItem::newDicomElement(opaqueTag);
    ASSERT_TRUE(element);
    element->putUint8Array(opaque.data(), opaque.size());
    // Passing true replaces any existing element with this tag.
    ASSERT_TRUE(data.insert(element, true).good());
    data.putAndInsertUint16(DCM_Rows, 512);
    data.putAndInsertUint16(DCM_Columns, 512);
    data.putAndInsertString(DCM_NumberOfFrames, "4");
    // 512 × 512 × 4 words make 2 MiB of pixel data; each word is its index × 7, kept to 16 bits.
    std::vector<Uint16> pixels(std::size_t(512) * 512 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<Uint16>(i * 7);
    }
    ASSERT_TRUE(data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), pixels.size()).good());
    const Uint8 padding[16] = {};
    // The trailing padding (FFFC,FFFC) puts one element after the pixel data.
    data.putAndInsertUint8Array(DCM_DataSetTrailingPadding, padding, sizeof padding);
    ASSERT_TRUE(file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());
}

std::pair<unsigned short, unsigned short> littleEndianTagAt(const std::vector<unsigned char>& b,
                                                             unsigned offset) {
    return {static_cast<unsigned short>(b[offset + 1] << 8 | b[offset]),
            static_cast<unsigned short>(b[offset + 3] << 8 | b[offset + 2])};
}

TEST(OpenFile, AFileLaidOutAroundLargeValuesReadsAsDcmtkReadsIt) {
    korva::test::TempDir dir("morvel-open");
    const std::filesystem::path path = dir / "laid-out.dcm";
    writeLaidOutAroundLargeValues(path);
    // An ASSERT that fails inside the helper only returns from the helper, so the test must stop
    // here itself.
    if (HasFatalFailure()) {
        return;
    }
    const std::vector<unsigned char> bytes = readFile(path);
    for (const unsigned flags : {dcOpenAttributes, dcOpenEverything}) {
        Tree root(dcOpenDataSetFile(path.c_str(), flags));
        ASSERT_TRUE(root) << flags;
        EXPECT_GT(expectTextsAsDcmtkReads(*root, path), 15);
        for (DCT_Node* node = root->GetFirstChild(); node; node = node->nextSibling) {
            // Each position must leave room for the 4 tag bytes read below. The whole file, meta
            // header included, is explicit little endian.
            ASSERT_LT(node->filePosition + 4, bytes.size());
            EXPECT_EQ(littleEndianTagAt(bytes, node->filePosition),
                      std::make_pair(node->GetGroup(), node->GetElement()))
                << "at " << node->filePosition;
        }
        int items = 0;
        for (DCT_Node* item = root->FindNode(0x0008, 0x1140)->SeqGetHead(); item;
             item = item->nextSibling, ++items) {
            const std::pair<unsigned short, unsigned short> itemTag(0xFFFE, 0xE000);
            EXPECT_EQ(littleEndianTagAt(bytes, item->filePosition - 8), itemTag);
        }
        EXPECT_EQ(items, 2 + 700) << "the image's own two items and those added";

        const DCT_Node* opaque = root->FindNode(0x0009, 0x1001);
        ASSERT_TRUE(opaque);
        std::vector<unsigned char> value(opaque->valueLength);
        ASSERT_EQ(opaque->GetValue(value.data(), unsigned(value.size())), 300 * 1024);
        EXPECT_EQ(value.front(), 0x01);
        EXPECT_EQ(value.back(), 0x02);
        EXPECT_EQ(value[1000], 0x5A);

        const DCT_Node* pixels = root->FindNode(dcPixelData);
        ASSERT_TRUE(pixels);
        const unsigned frameBytes = 512 * 512 * 2;
        std::vector<unsigned char> frame(frameBytes);
        // Frame 3 of 512 × 512 × 2 = 524288 bytes is the last frame; its first word must be word 3
        // × 512 × 512 of the pattern.
        ASSERT_EQ(pixels->GetPixelData(3, frameBytes, frame.data()), int(frameBytes));
        const std::size_t first = std::size_t(3) * 512 * 512;
        EXPECT_EQ(frame[0] | frame[1] << 8, static_cast<Uint16>(first * 7));
        // The element after the pixel data must be read at both open levels.
        EXPECT_TRUE(root->FindNode(0xFFFC, 0xFFFC)) << flags;
    }

    // Up to the pixel data: the same attributes in the same places, nothing from there on, and
    // no save of an image without its pixels.
    Tree header(dcOpenDataSetFile(path.c_str(), dcOpenHeader));
    ASSERT_TRUE(header);
    Tree whole(dcOpenDataSetFile(path.c_str(), dcOpenAttributes));
    ASSERT_TRUE(whole);
    // The dcOpenHeader tree must match the full tree node for node, with the same tag, position
    // and length, up to group 0x7FE0, and must hold nothing after it.
    const DCT_Node* node = header->GetFirstChild();
    for (const DCT_Node* expected = whole->GetFirstChild(); expected;
         expected = expected->nextSibling) {
        if (expected->GetGroup() == 0x7FE0) {
            break;
        }
        ASSERT_TRUE(node);
        EXPECT_EQ(std::make_pair(node->GetGroup(), node->GetElement()),
                  std::make_pair(expected->GetGroup(), expected->GetElement()));
        EXPECT_EQ(node->filePosition, expected->filePosition);
        EXPECT_EQ(node->valueLength, expected->valueLength);
        node = node->nextSibling;
    }
    EXPECT_EQ(node, nullptr) << "after the attributes: " << node->GetGroup();
    EXPECT_EQ(textOf(header->FindNode(dcPatientName)), kPatientName);
    // Saving a tree read without its pixel data must fail with 0 and leave no file behind.
    EXPECT_EQ(header->SaveDataSetAs((dir / "copy.dcm").c_str(), dcSaveModifiedCopy), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "copy.dcm"));
}

// A scan opens thousands of files this way: the stop at the pixel data is no news to log.
TEST(OpenFile, AnOpenUpToThePixelDataLogsNothing) {
    korva::test::TempDir dir("morvel-open");
    writeImage(dir / "image.dcm", EXS_LittleEndianExplicit);
    ::testing::internal::CaptureStderr();
    Tree root(dcOpenDataSetFile((dir / "image.dcm").c_str(), dcOpenHeader));
    // Everything written to stderr while opening with dcOpenHeader.
    const std::string logged = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(root);
    EXPECT_EQ(textOf(root->FindNode(dcPatientName)), kPatientName);
    EXPECT_EQ(logged, "");
}

// A FIFO would keep an open waiting for a writer.
TEST(OpenFile, AFifoIsNotOpened) {
    korva::test::TempDir dir("morvel-open");
    const std::filesystem::path fifo = dir / "fifo.dcm";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The open must return null rather than wait on the FIFO.
    EXPECT_EQ(dcOpenDataSetFile(fifo.c_str(), dcOpenAttributes), nullptr);
}

} // namespace
