// The converter shows 16-bit colour files of every encoding as DCMTK's converter does: both
// pictures, read back by ImageMagick, agree within one level per channel.
#include "codecfixtures.h"
#include "korva_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

using korva::test::CommandResult;
using korva::test::runCommand;
using korva::test::TempDir;

// Has ImageMagick write the picture as raw 8-bit RGB next to it, with ".rgb" added to the name,
// and returns those bytes, three per pixel.
std::vector<std::uint8_t> magickRgb(const std::filesystem::path& picture) {
    const std::string raw = picture.string() + ".rgb";
    const CommandResult result =
        runCommand({"convert", picture.string(), "-depth", "8", "rgb:" + raw});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::ifstream in(raw, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Encoding {
    const char* name;
    int bitsStored;
    // When not empty, a compressor command line; the input and output paths are appended before it
    // runs.
    std::vector<std::string> compress; // empty: native
};

// Extended JPEG is given 12 stored bits, the other encodings 16.
TEST(DeepColourConversion, SixteenBitColourOfEachEncodingLooksAsDcmtkShowsIt) {
    TempDir dir{"gravon-convert-colour"};
    const Encoding encodings[] = {
        {"native", 16, {}},
        {"RLE", 16, {"dcmcrle"}},
        {"lossless", 16, {"dcmcjpeg", "+e1"}},
        {"extended", 12, {"dcmcjpeg", "+ee"}},
    };
    for (const Encoding& e : encodings) {
        SCOPED_TRACE(e.name);
        gravon::test::ImageShape shape;
        shape.rows = 20;
        shape.columns = 30;
        shape.samples = 3;
        shape.bitsStored = e.bitsStored;
        shape.photometric = "RGB";
        // Each encoding writes a fresh native file over the same path, and encoded copies over
        // encoded.dcm, so every case starts from its own source.
        const auto native = dir / "native.dcm";
        gravon::test::writeNativeImage(native, shape);
        auto file = native;
        if (!e.compress.empty()) {
            file = dir / "encoded.dcm";
            std::vector<std::string> compress = e.compress;
            compress.push_back(native.string());
            compress.push_back(file.string());
            ASSERT_NO_FATAL_FAILURE(gravon::test::runTool(compress));
        }
        const auto ours = dir / "ours.bmp";
        const auto theirs = dir / "theirs.bmp";
        const CommandResult converted =
            runCommand({KORVA_BIN_DIR "/gravon32-convert", file.string(), ours.string()},
                       std::chrono::seconds(60), {{"ASAN_OPTIONS", "detect_leaks=0"}});
        ASSERT_EQ(converted.exitCode, 0) << converted.output;
        // DCMTK's dcmj2pnm renders the same file to BMP as the reference.
        ASSERT_NO_FATAL_FAILURE(
            gravon::test::runTool({"dcmj2pnm", "+obt", file.string(), theirs.string()}));
        const std::vector<std::uint8_t> a = magickRgb(ours);
        const std::vector<std::uint8_t> b = magickRgb(theirs);
        // 20 rows × 30 columns × 3 channels gives 1800 bytes.
        ASSERT_EQ(a.size(), std::size_t(20 * 30 * 3));
        ASSERT_EQ(a.size(), b.size());
        // The largest absolute difference over every byte must be at most one level.
        int largest = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
        EXPECT_LE(largest, 1);
    }
}

} // namespace
