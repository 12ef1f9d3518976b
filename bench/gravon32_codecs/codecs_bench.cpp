// Output megabytes per second of our RLE and lossless JPEG decoders and of DCMTK's codecs
// (DcmPixelData::getUncompressedFrame, as dcmdrle and dcmdjpeg decode) on the same frames,
// made at start by DCMTK's encoders from synthetic CT-like, 8-bit and colour images.
#include "imagelib/codecs/codecmessages.h"
#include "imagelib/codecs/framelayout.h"
#include "imagelib/codecs/losslessjpeg.h"
#include "imagelib/codecs/rledecoder.h"

#include <benchmark/benchmark.h>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dcrlerp.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// size is both rows and columns. bitsStored above 8 selects 16-bit allocation, and samples is 1
// for grey or 3 for RGB.
struct ImageKind {
    const char* name;
    Uint16 size;
    int bitsStored;
    int samples;
};

const ImageKind kinds[] = {
    {"CT512x512x12bit", 512, 12, 1}, {"Grey512x512x8bit", 512, 8, 1}, {"Rgb256x256", 256, 8, 3}};

// A body-like disc with smooth structures and noise, as CT and MR frames look to a coder.
int phantom(int x, int y, int sample, int size, int top, std::uint32_t& noise) {
    // u and v map the pixel to about −1 to 1 around the centre, and r is the distance from the
    // centre.
    const double u = (x - size / 2.0) / (size / 2.0), v = (y - size / 2.0) / (size / 2.0);
    const double r = std::sqrt(u * u + v * v);
    // A linear congruential step updates the shared noise state, so the values depend on the order
    // of calls. The grain takes bits 16 and up, giving −10 to +10.
    noise = noise * 1103515245u + 12345u;
    const double grain = double((noise >> 16) % 21) - 10.0;
    // Outside r > 0.9 the level is 0.02 (air). Inside, the texture depends on the sample index, so
    // RGB channels differ, and the core r < 0.25 is 0.3 brighter.
    double level = r > 0.9 ? 0.02 : 0.45 + 0.15 * std::sin(9 * u + sample) * std::cos(7 * v);
    if (r < 0.25)
        level += 0.3;
    // The grain is scaled by top / 1023. For 12 bits, 10 × 4095 / 1023 ≈ 40; for 8 bits it is
    // about 2.5. The result is clamped to 0..top.
    return std::clamp(int(level * top + grain * top / 1023.0), 0, top);
}

std::unique_ptr<DcmDataset> nativeImage(const ImageKind& kind) {
    auto data = std::make_unique<DcmDataset>();
    data->putAndInsertUint16(DCM_Rows, kind.size);
    data->putAndInsertUint16(DCM_Columns, kind.size);
    data->putAndInsertUint16(DCM_SamplesPerPixel, Uint16(kind.samples));
    data->putAndInsertString(DCM_PhotometricInterpretation,
                             kind.samples == 3 ? "RGB" : "MONOCHROME2");
    const int allocated = kind.bitsStored > 8 ? 16 : 8;
    data->putAndInsertUint16(DCM_BitsAllocated, Uint16(allocated));
    data->putAndInsertUint16(DCM_BitsStored, Uint16(kind.bitsStored));
    data->putAndInsertUint16(DCM_HighBit, Uint16(kind.bitsStored - 1));
    data->putAndInsertUint16(DCM_PixelRepresentation, 0);
    if (kind.samples == 3)
        data->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    // top is 4095 for 12 bits stored and 255 for 8 bits.
    const int top = (1 << kind.bitsStored) - 1;
    // The seed is fixed per image, so all three codings of one kind compress the same pixels.
    std::uint32_t noise = 7;
    std::vector<Uint16> wide;
    std::vector<Uint8> narrow;
    // The sample loop is innermost, so RGB values are interleaved, which matches
    // PlanarConfiguration 0.
    for (int y = 0; y < kind.size; ++y)
        for (int x = 0; x < kind.size; ++x)
            for (int s = 0; s < kind.samples; ++s) {
                const int value = phantom(x, y, s, kind.size, top, noise);
                if (allocated == 16)
                    wide.push_back(Uint16(value));
                else
                    narrow.push_back(Uint8(value));
            }
    if (allocated == 16)
        data->putAndInsertUint16Array(DCM_PixelData, wide.data(), unsigned(wide.size()));
    else
        data->putAndInsertUint8Array(DCM_PixelData, narrow.data(), unsigned(narrow.size()));
    return data;
}

struct EncodedImage {
    std::unique_ptr<DcmDataset> data; // only the encoded representation is kept
    std::vector<std::uint8_t> stream;
    gravon::FrameLayout layout;
};

// chooseRepresentation compresses with the registered DCMTK encoder, and any failure ends the
// process. Removing the native representation makes runDcmtk really decode rather than reuse the
// uncompressed pixels.
EncodedImage encode(const ImageKind& kind, E_TransferSyntax syntax,
                    const DcmRepresentationParameter* parameter) {
    EncodedImage image;
    image.data = nativeImage(kind);
    if (image.data->chooseRepresentation(syntax, parameter).bad()) {
        std::fprintf(stderr, "DCMTK cannot encode %s\n", kind.name);
        std::exit(1);
    }
    image.data->removeAllButCurrentRepresentations();
    DcmElement* element = nullptr;
    image.data->findAndGetElement(DCM_PixelData, element);
    DcmPixelSequence* sequence = nullptr;
    static_cast<DcmPixelData*>(element)->getEncapsulatedRepresentation(syntax, parameter, sequence);
    DcmPixelItem* item = nullptr;
    // In encapsulated pixel data, item 0 is the basic offset table and item 1 the first fragment.
    // Only that fragment's bytes are copied into the stream our decoders read.
    sequence->getItem(item, 1);
    Uint8* value = nullptr;
    item->getUint8Array(value);
    image.stream.assign(value, value + item->getLength());
    // Two bytes per sample above 8 bits stored, otherwise one.
    image.layout =
        gravon::FrameLayout{kind.size, kind.size, kind.samples, kind.bitsStored > 8 ? 2 : 1};
    return image;
}

template <typename Decode>
void runOurs(benchmark::State& state, const EncodedImage& image, Decode decode) {
    std::vector<std::uint8_t> out(image.layout.bytes());
    gravon::SilentMessages messages;
    for (auto _ : state) {
        if (!decode(image.stream, image.layout, std::span<std::uint8_t>(out), messages))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
}

void runDcmtk(benchmark::State& state, const EncodedImage& image) {
    std::vector<std::uint8_t> out(image.layout.bytes());
    DcmElement* element = nullptr;
    image.data->findAndGetElement(DCM_PixelData, element);
    auto* pixels = static_cast<DcmPixelData*>(element);
    for (auto _ : state) {
        // The fragment index is reset every iteration, so each call decodes frame 0 from its first
        // fragment.
        Uint32 fragment = 0;
        OFString colourModel;
        if (pixels
                ->getUncompressedFrame(image.data.get(), 0, fragment, out.data(),
                                       Uint32(out.size()), colourModel)
                .bad())
            state.SkipWithError("DCMTK decode failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size()));
}

struct Registrations {
    // Registers DCMTK's RLE and JPEG encoders and decoders. This must happen before encode calls
    // chooseRepresentation or runDcmtk decodes.
    Registrations() {
        DcmRLEEncoderRegistration::registerCodecs();
        DcmRLEDecoderRegistration::registerCodecs();
        DJEncoderRegistration::registerCodecs();
        DJDecoderRegistration::registerCodecs();
    }
};

void registerBenchmarks() {
    // These statics outlive registration because the registered lambdas use them when the
    // benchmarks run. The images are held through unique_ptr so each one's address stays fixed as
    // the vector grows. 3 kinds × 3 codings × 2 decoders = 18 benchmarks.
    static Registrations registrations;
    static const DcmRLERepresentationParameter rle;
    // The first argument is the JPEG lossless predictor (1 or 6) and the second the point
    // transform (0, no shift).
    static const DJ_RPLossless firstOrder(1, 0);
    static const DJ_RPLossless predictor6(6, 0);
    static std::vector<std::unique_ptr<EncodedImage>> images;
    for (const ImageKind& kind : kinds) {
        struct Coding {
            const char* name;
            E_TransferSyntax syntax;
            const DcmRepresentationParameter* parameter;
        };
        for (const Coding& coding : {Coding{"Rle", EXS_RLELossless, &rle},
                                     Coding{"LosslessSv1", EXS_JPEGProcess14SV1, &firstOrder},
                                     Coding{"LosslessSv6", EXS_JPEGProcess14, &predictor6}}) {
            images.push_back(
                std::make_unique<EncodedImage>(encode(kind, coding.syntax, coding.parameter)));
            const EncodedImage& image = *images.back();
            const std::string suffix = std::string(coding.name) + "/" + kind.name;
            // isRle picks our decoder. The lambda captures the image by reference, which stays
            // valid because the image lives on the heap and is owned by the static vector.
            const bool isRle = coding.syntax == EXS_RLELossless;
            benchmark::RegisterBenchmark(("Ours" + suffix).c_str(),
                                         [&image, isRle](benchmark::State& s) {
                                             if (isRle)
                                                 runOurs(s, image, gravon::decodeRleFrame);
                                             else
                                                 runOurs(s, image, gravon::decodeLosslessJpeg);
                                         });
            benchmark::RegisterBenchmark(("Dcmtk" + suffix).c_str(),
                                         [&image](benchmark::State& s) { runDcmtk(s, image); });
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // All frames are encoded here, before Initialize, so encoding is never timed.
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
