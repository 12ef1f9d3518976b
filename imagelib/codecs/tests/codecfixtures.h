// Fixtures of the codec tests: native DICOM images made with dcmdata, the frames of an
// encapsulated file as our decoders see them (offsets and fragments found in the file's bytes),
// and the pixels of a file that DCMTK's tools decompressed, in the raw image layout.
#pragma once

#include "imagelib/codecs/codecmessages.h"
#include "imagelib/codecs/encodedframesource.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace gravon::test {

struct ImageShape {
    std::uint16_t rows = 48;
    std::uint16_t columns = 40;
    int bitsStored = 8; // bits allocated 8 up to 8 bits, else 16
    int samples = 1;
    int frames = 1;
    bool isSigned = false;
    bool planar = false; // colour samples as three planes (Planar Configuration 1)
    std::string photometric = "MONOCHROME2";
};

// A native Explicit VR Little Endian file with a smooth, noisy pattern over the full range.
void writeNativeImage(const std::filesystem::path& path, const ImageShape& shape);

// The same pixels, in raw image layout (interleaved samples, little-endian words), per frame.
std::vector<std::vector<std::uint8_t>> nativeFrames(const std::filesystem::path& path);

// Frame offsets and fragments are found in the file's bytes, apart from the data-set library.
struct EncapsulatedFile {
    std::string transferSyntax;
    std::string photometric;
    std::vector<std::uint32_t> frameOffsets;
    std::vector<std::vector<FrameFragment>> frameFragments;
    std::vector<std::vector<std::uint8_t>> frameStreams; // the frames' fragments joined
    std::size_t fragmentCount = 0;

    // The frame as the image object hands it to the decoders (whole file as its bounds).
    EncodedFrame frame(const std::filesystem::path& path, int frame) const {
        return EncodedFrame{path.c_str(), frame, frameOffsets[std::size_t(frame)],
                            frameFragments[std::size_t(frame)], ByteRange{}};
    }
};

EncapsulatedFile encapsulatedFile(const std::filesystem::path& path);

// Wraps single-fragment streams into an encapsulated file of that transfer syntax.
void writeEncapsulatedImage(const std::filesystem::path& path, const ImageShape& shape,
                            const std::string& transferSyntax,
                            const std::vector<std::vector<std::uint8_t>>& frames);

// Runs a DCMTK or GDCM tool; fails the test when it does not succeed.
void runTool(const std::vector<std::string>& argv);

// Keeps every message for the test to look at.
class RecordedMessages : public CodecMessages {
public:
    void diagnostic(std::string_view line) override { diagnostics.emplace_back(line); }
    void error(std::string_view text) override { errors.emplace_back(text); }
    void header(std::string_view text) override { headers.emplace_back(text); }
    void messageBox(std::string_view text, std::string_view title, bool errorIcon) override {
        boxes.push_back({std::string(text), std::string(title), errorIcon});
    }
    struct Box {
        std::string text;
        std::string title;
        bool errorIcon;
    };
    std::vector<std::string> diagnostics;
    std::vector<std::string> errors;
    std::vector<std::string> headers;
    std::vector<Box> boxes;
};

} // namespace gravon::test
