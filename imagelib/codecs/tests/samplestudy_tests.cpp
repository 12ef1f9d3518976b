// Every encapsulated file of the sample study (RLE, lossless and baseline JPEG copies of its
// CT, MR, ultrasound cine and secondary captures) shows through the image object as DCMTK
// decompresses it.
#include "imagelib/image/dicomimage.h"
#include "platform/globalmem.h"

#include "codecfixtures.h"
#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gravon {
namespace {

// Checks each encoded sample file: DCMTK writes a decompressed reference file (dcmdrle for the RLE
// transfer syntax, dcmdjpeg for every other one), and every frame from the image object must match
// it byte for byte. Baseline JPEG may differ by at most 1 per byte.
TEST(SampleStudyEncodedFiles, RawFramesEqualDcmtkDecompression) {
    korva::test::TempDir dir{"korva-codecs"};
    int checked = 0;
    for (const auto& path : korva::test::dicomFilesBelow(KORVA_SAMPLE_DIR)) {
        KVT_DicomImage image(path.c_str());
        if (!image.IsEncoded())
            continue;
        SCOPED_TRACE(path.string());
        const test::EncapsulatedFile file = test::encapsulatedFile(path);
        const bool rle = file.transferSyntax == "1.2.840.10008.1.2.5";
        const bool lossy = file.transferSyntax == "1.2.840.10008.1.2.4.50";
        // References are numbered by the running count, so each file gets its own name in the
        // temporary directory.
        const auto reference = dir / ("reference" + std::to_string(checked) + ".dcm");
        ASSERT_NO_FATAL_FAILURE(
            test::runTool({rle ? "dcmdrle" : "dcmdjpeg", path.string(), reference.string()}));
        const auto expected = test::nativeFrames(reference);
        ASSERT_EQ(expected.size(), image.GetNumber());
        for (int frame = 0; frame < image.GetNumber(); ++frame) {
            void* block = image.GetPixelData(frame);
            ASSERT_NE(block, nullptr) << "frame " << frame;
            // The frame comes back as a global block; its bytes are copied while it is locked and
            // compared only after it is unlocked.
            const auto* bytes = static_cast<const std::uint8_t*>(platform::globalLock(block));
            const std::vector<std::uint8_t> decoded(bytes, bytes + platform::globalSize(block));
            platform::globalUnlock(block);
            ASSERT_EQ(decoded.size(), expected[std::size_t(frame)].size()) << "frame " << frame;
            int largest = 0;
            for (std::size_t i = 0; i < decoded.size(); ++i)
                largest = std::max(
                    largest, std::abs(int(decoded[i]) - int(expected[std::size_t(frame)][i])));
            EXPECT_LE(largest, lossy ? 1 : 0) << "frame " << frame;
            // Each frame is unloaded once it has been compared.
            image.UnloadData(frame);
        }
        ++checked;
    }
    // At least three encoded files must have been checked.
    EXPECT_GE(checked, 3) << "the sample study has RLE, lossless and baseline copies";
}

} // namespace
} // namespace gravon
