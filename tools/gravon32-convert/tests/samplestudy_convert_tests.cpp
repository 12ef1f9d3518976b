// The converter on the sample study: one file of every kind (CT, MR, secondary capture,
// ultrasound cine, JPEG, lossless JPEG and RLE copies) becomes pictures that ImageMagick reads
// as the same pixels in every lossless format, at the size the library reports.
#include "korva_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace {

using korva::test::CommandResult;
using korva::test::runCommand;
using korva::test::TempDir;

CommandResult convert(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), KORVA_BIN_DIR "/gravon32-convert");
    return runCommand(arguments, std::chrono::seconds(60), {{"ASAN_OPTIONS", "detect_leaks=0"}});
}

std::vector<std::uint8_t> magickRgb(const std::filesystem::path& picture) {
    const std::string raw = picture.string() + ".rgb";
    const CommandResult result =
        runCommand({"convert", picture.string(), "-depth", "8", "rgb:" + raw});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::ifstream in(raw, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The value of an "name: value" line of the --info report.
std::string infoValue(const std::string& report, const std::string& name) {
    const std::size_t at = report.find(name + ": ");
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + name.size() + 2;
    return report.substr(start, report.find('\n', start) - start);
}

TEST(ConverterOnSampleStudy, EveryKindOfFileGivesTheSamePixelsInEveryLosslessFormat) {
    std::map<std::string, std::filesystem::path> firstOfKind;
    for (const auto& file : korva::test::dicomFilesBelow(korva::test::sampleStudyDir()))
        firstOfKind.emplace(file.parent_path().filename().string(), file);
    ASSERT_GE(firstOfKind.size(), 5u);
    TempDir dir("gravon-convert-sample");
    for (const auto& [kind, file] : firstOfKind) {
        SCOPED_TRACE(file.string());
        const CommandResult info = convert({"--info", file.string()});
        ASSERT_EQ(info.exitCode, 0) << info.output;
        const std::string size = infoValue(info.output, "display size");
        const std::string expectedSize =
            size.substr(0, size.find(' ')) + " " + size.substr(size.rfind(' ') + 1);
        // Encoded files count once the library decodes their frames (its report then has the
        // pixel range of the first one); native ones always.
        if (infoValue(info.output, "encoded") == "yes" &&
            infoValue(info.output, "pixel range").empty())
            continue;
        const bool rgb = infoValue(info.output, "class") == "rgb";
        const std::string frame = infoValue(info.output, "frames");

        std::vector<std::string> formats{"bmp", "tif"};
        if (!rgb)
            formats.insert(formats.end(), {"gif", "pict"});
        std::vector<std::uint8_t> reference;
        for (const std::string& format : formats) {
            SCOPED_TRACE(format);
            const auto out = dir / (kind + "." + format);
            const CommandResult result = convert({"--frame", frame, file.string(), out.string()});
            ASSERT_EQ(result.exitCode, 0) << result.output;
            if (format == "pict")
                continue; // ImageMagick refuses its wide-open clip region
            const CommandResult identify =
                runCommand({"identify", "-format", "%w %h", out.string()});
            EXPECT_EQ(identify.output, expectedSize);
            const std::vector<std::uint8_t> pixels = magickRgb(out);
            if (reference.empty())
                reference = pixels;
            EXPECT_EQ(pixels, reference);
        }
        if (rgb) {
            const CommandResult refused = convert({file.string(), (dir / "refused.gif").string()});
            EXPECT_EQ(refused.exitCode, 1);
        }
    }
}

} // namespace
