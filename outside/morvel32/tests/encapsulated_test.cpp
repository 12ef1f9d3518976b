// Encapsulated pixel data made by DCMTK's compressors: every frame's fragments are found at
// their absolute file offsets, with and without a Basic Offset Table, one fragment per frame
// or several.
#include "contracts/morvel32.h"
#include "encapsulated_frames.h"
#include "fixtures.h"

#include "korva_test_support.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

#include <gtest/gtest.h>

namespace {

using namespace morvel::test;
using Bytes = std::vector<unsigned char>;

// One compressor run: the DCMTK tool with its options, and whether its frames are JPEG (checked
// for start and end markers) or RLE (checked for the segment header).
struct Compression {
    const char* name;
    std::vector<std::string> command; // tool and options; input and output are appended
    bool jpeg;
};

// Named by its name: the raw bytes gtest prints otherwise hold heap addresses, which would give
// the ctest entries other names after every build.
void PrintTo(const Compression& compression, std::ostream* out) {
    *out << compression.name;
}

// Each entry becomes one instance of the CompressedFile tests. Entries with "-ot" write no offset
// table, and entries with "+fs 1" cut the fragments small.
const Compression kCompressions[] = {
    {"RleWithOffsetTable", {"dcmcrle"}, false},
    {"RleWithoutOffsetTable", {"dcmcrle", "-ot"}, false},
    {"JpegBaseline", {"dcmcjpeg", "+eb"}, true},
    {"JpegBaselineWithoutOffsetTable", {"dcmcjpeg", "+eb", "-ot"}, true},
    {"JpegExtended", {"dcmcjpeg", "+ee"}, true},
    {"JpegLossless", {"dcmcjpeg", "+el"}, true},
    {"JpegLosslessFirstOrder", {"dcmcjpeg", "+e1"}, true},
    // Small fragments: every frame spreads over several of them.
    {"JpegSplitFramesWithOffsetTable", {"dcmcjpeg", "+eb", "+fs", "1"}, true},
    {"JpegSplitFramesWithoutOffsetTable", {"dcmcjpeg", "+eb", "+fs", "1", "-ot"}, true},
    {"RleSplitFramesWithOffsetTable", {"dcmcrle", "+fs", "1"}, false},
};

// The number of frames written to native.dcm before compressing; every test expects this count
// back.
constexpr int kCompressedFrames = 3;

// Fragment values as DCMTK reads them, in file order (the offset table left out).
std::vector<Bytes> dcmtkFragments(const std::filesystem::path& path) {
    DcmFileFormat file;
    EXPECT_TRUE(file.loadFile(path.c_str()).good());
    DcmDataset* d = file.getDataset();
    DcmElement* element = nullptr;
    EXPECT_TRUE(d->findAndGetElement(DCM_PixelData, element).good());
    DcmPixelSequence* sequence = nullptr;
    EXPECT_TRUE(static_cast<DcmPixelData*>(element)
                    ->getEncapsulatedRepresentation(d->getOriginalXfer(), nullptr, sequence)
                    .good());
    std::vector<Bytes> fragments;
    // Item 0 of a pixel sequence is the Basic Offset Table, so fragments start at item 1. A null
    // sequence yields an empty list.
    for (unsigned long i = 1; sequence && i < sequence->card(); ++i) {
        DcmPixelItem* item = nullptr;
        sequence->getItem(item, i);
        Uint8* data = nullptr;
        item->getUint8Array(data);
        fragments.emplace_back(data, data + item->getLength());
    }
    return fragments;
}

class CompressedFile : public ::testing::TestWithParam<Compression> {
protected:
    void SetUp() override {
        // Noise keeps JPEG frames larger than one 1 KiB fragment.
        writeEightBitImage(dir_ / "native.dcm", 64, 64, kCompressedFrames);
        // The command's own options come first, then the input path and then the output path.
        std::vector<std::string> argv = GetParam().command;
        argv.push_back((dir_ / "native.dcm").string());
        argv.push_back((dir_ / "compressed.dcm").string());
        ASSERT_TRUE(runTool(argv));
        bytes_ = readFile(dir_ / "compressed.dcm");
        // The tree is opened with dcOpenAttributes. pixels_ must be found here so that the tests
        // can use it without checks.
        root_.reset(dcOpenDataSetFile((dir_ / "compressed.dcm").c_str(), dcOpenAttributes));
        ASSERT_TRUE(root_);
        pixels_ = root_->FindNode(dcPixelData);
        ASSERT_TRUE(pixels_);
    }
    // Reads a little-endian 32-bit value from the raw bytes. The top byte is widened to unsigned
    // before the shift, so a byte of 0x80 or more cannot reach an int's sign bit. The bytes FE FF
    // 00 E0 give 0xE000FFFE, an item tag.
    unsigned u32At(unsigned offset) const {
        return bytes_[offset] | bytes_[offset + 1] << 8 | bytes_[offset + 2] << 16 |
               static_cast<unsigned>(bytes_[offset + 3]) << 24;
    }

    korva::test::TempDir dir_{"morvel-encapsulated"};
    Bytes bytes_;
    Tree root_;
    DCT_Node* pixels_ = nullptr;
};

TEST_P(CompressedFile, FindsEachFramesFragmentsAtTheirFileOffsets) {
    ASSERT_TRUE(pixels_->IsEncodedPixelData());
    ASSERT_EQ(pixels_->GetEncodedFrameCount(), kCompressedFrames);
    std::vector<Bytes> ours;
    for (int f = 0; f < kCompressedFrames; ++f) {
        unsigned length = 0, offset = 0;
        ASSERT_GT(pixels_->GetEncodedPixelInfo(f, &length, &offset), 0) << "frame " << f;
        // The first call, with no buffer, returns the fragment count; the second call fills
        // exactly that many.
        const int count = pixels_->GetEncodedFrameFragments(f, nullptr, 0);
        ASSERT_GT(count, 0);
        std::vector<DCT_Fragment> fragments(static_cast<size_t>(count));
        ASSERT_EQ(pixels_->GetEncodedFrameFragments(f, fragments.data(), count), count);
        // The first fragment must match what GetEncodedPixelInfo reports for the frame.
        EXPECT_EQ(fragments.front().offset, offset);
        EXPECT_EQ(fragments.front().length, length);
        Bytes frame;
        for (const DCT_Fragment& fragment : fragments) {
            ASSERT_LE(fragment.offset + fragment.length, bytes_.size());
            // Each fragment value sits right after an 8-byte item header: the tag is at offset − 8
            // and the length at offset − 4.
            EXPECT_EQ(u32At(fragment.offset - 8), 0xE000FFFEu)
                << "an item tag precedes each fragment";
            EXPECT_EQ(u32At(fragment.offset - 4), fragment.length);
            ours.emplace_back(bytes_.begin() + fragment.offset,
                              bytes_.begin() + fragment.offset + fragment.length);
            frame.insert(frame.end(), ours.back().begin(), ours.back().end());
        }
        // Once its fragments are joined, a JPEG frame must start with SOI (FF D8) and end with EOI
        // (FF D9). This shows no fragment was lost or taken from another frame.
        if (GetParam().jpeg) {
            EXPECT_EQ(frame[0], 0xFF);
            EXPECT_EQ(frame[1], 0xD8);
            EXPECT_EQ(frame[frame.size() - 2], 0xFF);
            EXPECT_EQ(frame[frame.size() - 1], 0xD9) << "frame " << f << " ends with its image";
        } else {
            // An RLE frame starts with a 64-byte header. It holds the segment count, which is 1
            // for 8-bit grey, then the first segment's offset, 64, just past the header.
            EXPECT_EQ(u32At(offset), 1u) << "an 8-bit grey RLE frame has one segment";
            EXPECT_EQ(u32At(offset + 4), 64u);
        }
    }
    // The fragments of all frames, in frame order, must equal DCMTK's fragments in file order. So
    // none is skipped, repeated or out of order.
    EXPECT_EQ(ours, dcmtkFragments(dir_ / "compressed.dcm"));
    // Frame index 3 is one past the last frame and yields 0. GetPixelData also yields 0, since the
    // value holds no native frames.
    EXPECT_EQ(pixels_->GetEncodedPixelInfo(kCompressedFrames, nullptr, nullptr), 0);
    unsigned char none[4] = {};
    EXPECT_EQ(pixels_->GetPixelData(0, sizeof none, none), 0) << "no native frames in it";
}

TEST_P(CompressedFile, SavedCopyKeepsTheCompressedFrames) {
    const auto copyPath = dir_ / "copy.dcm";
    // A modified copy must keep the fragments byte for byte and must still read as encapsulated
    // with 3 frames.
    ASSERT_TRUE(root_->SaveDataSetAs(copyPath.c_str(), dcSaveModifiedCopy));
    EXPECT_EQ(dcmtkFragments(copyPath), dcmtkFragments(dir_ / "compressed.dcm"));
    Tree copy(dcOpenDataSetFile(copyPath.c_str(), dcOpenAttributes));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->FindNode(dcPixelData)->IsEncodedPixelData());
    EXPECT_EQ(copy->FindNode(dcPixelData)->GetEncodedFrameCount(), kCompressedFrames);
}

// The lambda gives each instance its Compression name as the test name.
INSTANTIATE_TEST_SUITE_P(Compressors, CompressedFile, ::testing::ValuesIn(kCompressions),
                         [](const auto& info) { return std::string(info.param.name); });

// The grouping rules on their own, with fragments laid out as in a file.
TEST(SplitIntoFrames, UsesTheOffsetTableThenOneFragmentPerFrameThenImageStarts) {
    // Fragments of 10, 20, 30 and 40 bytes, items back to back from file offset 1000.
    const std::vector<DCT_Fragment> fragments = {{1008, 10}, {1026, 20}, {1054, 30}, {1092, 40}};
    const auto noImages = [](const DCT_Fragment&) { return false; };
    // Marks fragments 0 and 2 as the start of an image, for the image-start rule.
    const auto imagesAt0And2 = [](const DCT_Fragment& f) {
        return f.offset == 1008 || f.offset == 1054;
    };
    using Frames = std::vector<std::vector<DCT_Fragment>>;
    struct Case {
        const char* name;
        std::vector<std::uint32_t> table;
        int frames;
        bool images;
        Frames expected;
    };
    // Table offsets count from the first item's tag at 1000. Offset 0 hits the item at 1000
    // (fragment 1008), 18 the item at 1018 (fragment 1026), and 46 the item at 1046 (fragment
    // 1054). Three table entries give three frames even though the frame count is 2. Offset 47 is
    // not an item start, so that table is dropped and the 4 frames take one fragment each. With no
    // table, image starts at fragments 0 and 2 split 2 frames there. With 3 frames but only 2
    // image starts, or with a frame count of 1 or 0, all fragments form one frame.
    const Case cases[] = {
        {"table", {0, 46}, 2, false, {{fragments[0], fragments[1]}, {fragments[2], fragments[3]}}},
        {"table wins over frame count",
         {0, 18, 46},
         2,
         false,
         {{fragments[0]}, {fragments[1]}, {fragments[2], fragments[3]}}},
        {"table off the item tags",
         {0, 47},
         4,
         false,
         {{fragments[0]}, {fragments[1]}, {fragments[2]}, {fragments[3]}}},
        {"one per frame",
         {},
         4,
         false,
         {{fragments[0]}, {fragments[1]}, {fragments[2]}, {fragments[3]}}},
        {"fewer fragments than frames",
         {},
         6,
         false,
         {{fragments[0]}, {fragments[1]}, {fragments[2]}, {fragments[3]}}},
        {"image starts", {}, 2, true, {{fragments[0], fragments[1]}, {fragments[2], fragments[3]}}},
        {"no way to split", {}, 3, true, {fragments}},
        {"single frame", {}, 1, false, {fragments}},
        {"frame count absent", {}, 0, false, {fragments}},
    };
    for (const Case& c : cases) {
        // The conditional needs one type for both lambdas, hence the std::function on one arm.
        const Frames frames = morvel::splitIntoFrames(
            fragments, c.table, c.frames,
            c.images ? std::function<bool(const DCT_Fragment&)>(imagesAt0And2) : noImages);
        ASSERT_EQ(frames.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < frames.size(); ++i) {
            ASSERT_EQ(frames[i].size(), c.expected[i].size()) << c.name << " frame " << i;
            for (size_t j = 0; j < frames[i].size(); ++j) {
                EXPECT_EQ(frames[i][j].offset, c.expected[i][j].offset) << c.name;
            }
        }
    }
    // No fragments give no frames, even with a table and a frame count.
    EXPECT_TRUE(morvel::splitIntoFrames({}, {0}, 1, noImages).empty());
}

} // namespace
