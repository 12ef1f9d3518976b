// Writes the seed corpora of the gravon32 fuzz targets: the first frame of every encapsulated
// file of the sample study, small frames made here with DCMTK's encoders and the test encoder
// of lossless streams with restart intervals, fragment lists of frames, and small whole data
// sets for the image object (native grey, colour and palette images, and every encoding).
//   make_gravon32_seeds <sample study dir> <output dir>
#include "fuzzinput.h"
#include "codecfixtures.h"
#include "losslessencoder.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dcrlerp.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmjpeg/djrploss.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Writes each seed as a file named after its kind and a running number under the output directory,
// and counts the seeds written per kind.
class SeedWriter {
public:
    // Only these five kinds get a directory here, so a seed of any other kind would have nowhere
    // to be written.
    explicit SeedWriter(const fs::path& dir) : dir_(dir) {
        for (const char* kind : {"rle", "lossless", "jpeg", "fragments", "dataset"})
            fs::create_directories(dir_ / kind);
    }
    void write(const std::string& kind, const Bytes& bytes) {
        // The number is taken before the increment, so the first seed of a kind is kind-0 and the
        // next kind-1; `operator[]` starts an unseen kind at 0.
        const fs::path path = dir_ / kind / (kind + "-" + std::to_string(count_[kind]++));
        // The stream is a temporary, so the file is closed and flushed at the end of this
        // statement.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Through `operator[]`, a kind never written reports 0 (and gains an entry).
    int count(const std::string& kind) { return count_[kind]; }

private:
    fs::path dir_;
    std::map<std::string, int> count_;
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
Bytes fileContents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The prefix is taken by value so it can be extended in place and returned.
Bytes prefixed(Bytes prefix, const Bytes& stream) {
    prefix.insert(prefix.end(), stream.begin(), stream.end());
    return prefix;
}

// The first frame of the data set's encapsulated pixel data (all fragments of a single frame).
bool firstFrame(DcmDataset& data, Bytes& frame) {
    DcmElement* element = nullptr;
    // A data set without Pixel Data yields no frame.
    if (data.findAndGetElement(DCM_PixelData, element).bad())
        return false;
    DcmPixelSequence* sequence = nullptr;
    // When the current transfer syntax is native there is no encapsulated representation, so
    // `sequence` stays null.
    static_cast<DcmPixelData*>(element)->getEncapsulatedRepresentation(data.getCurrentXfer(),
                                                                       nullptr, sequence);
    // Item 0 is the offset table, so at least one fragment item must follow.
    if (!sequence || sequence->card() < 2)
        return false;
    Sint32 frames = 1;
    if (data.findAndGetSint32(DCM_NumberOfFrames, frames).bad())
        frames = 1;
    // In a multi-frame set only item 1 is taken, one fragment per frame; otherwise every fragment
    // joins the frame, e.g. four items give items 1 to 3 concatenated.
    const unsigned long last = frames > 1 ? 1 : sequence->card() - 1;
    for (unsigned long i = 1; i <= last; ++i) {
        DcmPixelItem* item = nullptr;
        Uint8* value = nullptr;
        // A failure part way leaves `frame` partly filled, but false tells the caller to drop it.
        if (sequence->getItem(item, i).bad() || item->getUint8Array(value).bad() || !value)
            return false;
        frame.insert(frame.end(), value, value + item->getLength());
    }
    return true;
}

void writeFrameSeed(SeedWriter& seeds, DcmDataset& data, const Bytes& frame) {
    const DcmXfer syntax(data.getCurrentXfer());
    const std::string uid = syntax.getXferID();
    // RLE Lossless gets the three-byte prefix that `rleLayout` reads back: columns − 1, rows − 1,
    // then the kind bits. Missing attributes keep these defaults.
    if (uid == "1.2.840.10008.1.2.5") {
        Uint16 rows = 0, columns = 0, samples = 1, bits = 8;
        data.findAndGetUint16(DCM_Rows, rows);
        data.findAndGetUint16(DCM_Columns, columns);
        data.findAndGetUint16(DCM_SamplesPerPixel, samples);
        data.findAndGetUint16(DCM_BitsAllocated, bits);
        // Clamping keeps each size in one byte: 512 columns become 255, which `rleLayout` reads as
        // width 256, and a missing size of 0 becomes byte 0, width 1.
        const Bytes prefix = {std::uint8_t(std::clamp<int>(columns, 1, 256) - 1),
                              std::uint8_t(std::clamp<int>(rows, 1, 256) - 1),
                              std::uint8_t((samples == 3 ? 1 : 0) | (bits > 8 ? 2 : 0))};
        seeds.write("rle", prefixed(prefix, frame));
        return;
    }
    // Native syntaxes give no frame seed.
    if (!syntax.isEncapsulated())
        return;
    const auto& syntaxes = gravon::fuzz::jpegSyntaxes;
    const auto at = std::find_if(std::begin(syntaxes), std::end(syntaxes),
                                 [&](const char* s) { return uid == s; });
    OFString photometric;
    data.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    // The selector is the syntax's index in `jpegSyntaxes`, or 0 for an encapsulated syntax not
    // listed there, plus the top bit when the photometric interpretation starts with YBR.
    // `jpegSyntax` masks that bit before the modulo, so the index comes back unchanged.
    const std::uint8_t selector =
        std::uint8_t((at == std::end(syntaxes) ? 0 : at - std::begin(syntaxes)) |
                     (photometric.compare(0, 3, "YBR") == 0 ? gravon::fuzz::jpegYcbcrBit : 0));
    seeds.write("jpeg", prefixed({selector}, frame));
    // The two lossless syntaxes also go to the lossless corpus without a prefix, since that target
    // reads the whole input as the stream.
    if (uid == "1.2.840.10008.1.2.4.57" || uid == "1.2.840.10008.1.2.4.70")
        seeds.write("lossless", frame);
}

void seedsFromSampleStudy(SeedWriter& seeds, const fs::path& dir) {
    // The error-code overloads end the walk on an unreadable entry instead of throwing.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(dir, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file())
            continue;
        DcmFileFormat file;
        // Files DCMTK cannot load as DICOM are skipped.
        if (file.loadFile(it->path().c_str()).bad())
            continue;
        Bytes frame;
        if (firstFrame(*file.getDataset(), frame))
            writeFrameSeed(seeds, *file.getDataset(), frame);
    }
}

// A small native image, then its encoding by DCMTK.
void seedFromEncoder(SeedWriter& seeds, int bitsStored, int samples, E_TransferSyntax syntax,
                     const DcmRepresentationParameter* parameter) {
    const Uint16 rows = 20, columns = 24;
    DcmDataset data;
    data.putAndInsertUint16(DCM_Rows, rows);
    data.putAndInsertUint16(DCM_Columns, columns);
    data.putAndInsertUint16(DCM_SamplesPerPixel, Uint16(samples));
    data.putAndInsertString(DCM_PhotometricInterpretation, samples == 3 ? "RGB" : "MONOCHROME2");
    // Samples are stored in 8 or 16 bits, whichever holds `bitsStored`.
    const int bitsAllocated = bitsStored > 8 ? 16 : 8;
    data.putAndInsertUint16(DCM_BitsAllocated, Uint16(bitsAllocated));
    data.putAndInsertUint16(DCM_BitsStored, Uint16(bitsStored));
    data.putAndInsertUint16(DCM_HighBit, Uint16(bitsStored - 1));
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);
    if (samples == 3)
        data.putAndInsertUint16(DCM_PlanarConfiguration, 0);
    const std::size_t count = std::size_t(rows) * columns * samples;
    // Taking the pattern modulo top + 1 keeps every sample within the stored bits; 12 bits gives 0
    // to 4095.
    const int top = (1 << bitsStored) - 1;
    if (bitsAllocated == 8) {
        std::vector<Uint8> pixels(count);
        for (std::size_t i = 0; i < count; ++i)
            pixels[i] = Uint8((i * 7 + i / columns * 13) % (top + 1));
        data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), unsigned(count));
    } else {
        std::vector<Uint16> pixels(count);
        for (std::size_t i = 0; i < count; ++i)
            pixels[i] = Uint16((i * 331 + i / columns * 977) % (top + 1));
        data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), unsigned(count));
    }
    // An unregistered encoder or rejected parameters leave nothing to write, so this combination
    // gives no seed.
    if (data.chooseRepresentation(syntax, parameter).bad() || !data.canWriteXfer(syntax))
        return;
    // chooseRepresentation keeps the native form beside the encoded one: write and read back.
    DcmFileFormat file(&data);
    // The same temporary name serves every call, so calls must not overlap.
    const fs::path temporary = fs::temp_directory_path() / "gravon32-seed.dcm";
    if (file.saveFile(temporary.c_str(), syntax).bad())
        return;
    DcmFileFormat reread;
    Bytes frame;
    // The frame comes from the reread file, whose pixel data holds only the encoded form; the
    // whole data set is written as a seed even when no frame could be taken.
    if (reread.loadFile(temporary.c_str()).good() && firstFrame(*reread.getDataset(), frame))
        writeFrameSeed(seeds, *reread.getDataset(), frame);
    seeds.write("dataset", fileContents(temporary));
    fs::remove(temporary);
}

void seedsFromEncoders(SeedWriter& seeds) {
    // The encoders must be registered for `chooseRepresentation` to find them, and are removed
    // again once the DCMTK-encoded seeds are made.
    DcmRLEEncoderRegistration::registerCodecs();
    DJEncoderRegistration::registerCodecs();
    const DcmRLERepresentationParameter rle;
    // Three depths by grey and colour give six RLE data sets.
    for (int bits : {8, 12, 16})
        for (int samples : {1, 3})
            seedFromEncoder(seeds, bits, samples, EXS_RLELossless, &rle);
    // Three depths by seven predictors give twenty-one grey lossless streams.
    for (int bits : {8, 12, 16})
        for (int predictor = 1; predictor <= 7; ++predictor) {
            const DJ_RPLossless lossless(predictor, 0);
            seedFromEncoder(seeds, bits, 1, EXS_JPEGProcess14, &lossless);
        }
    // Process 14 selection value 1 only allows predictor 1.
    const DJ_RPLossless colour(1, 0);
    seedFromEncoder(seeds, 8, 3, EXS_JPEGProcess14SV1, &colour);
    seedFromEncoder(seeds, 16, 3, EXS_JPEGProcess14SV1, &colour);
    // Quality 90 serves both the 12-bit extended process and the 8-bit baseline.
    const DJ_RPLossy lossy(90);
    seedFromEncoder(seeds, 12, 1, EXS_JPEGProcess2_4, &lossy);
    seedFromEncoder(seeds, 12, 3, EXS_JPEGProcess2_4, &lossy);
    seedFromEncoder(seeds, 8, 1, EXS_JPEGProcess1, &lossy);
    seedFromEncoder(seeds, 8, 3, EXS_JPEGProcess1, &lossy);
    DJEncoderRegistration::cleanup();
    DcmRLEEncoderRegistration::cleanup();

    // Restart intervals, which DCMTK's encoder does not write.
    for (auto [precision, components, restartRows] :
         {std::tuple{8, 1, 1}, std::tuple{12, 3, 2}, std::tuple{16, 1, 3}}) {
        gravon::test::LosslessOptions o;
        o.precision = precision;
        o.components = components;
        o.restartRows = restartRows;
        o.predictor = 4;
        const Bytes stream = gravon::test::encodeLossless(gravon::test::losslessSamples(o), o);
        seeds.write("lossless", stream);
        // Prefix byte 2 selects `jpegSyntaxes[2]`, the .57 lossless syntax, without the YCbCr bit.
        seeds.write("jpeg", prefixed({2}, stream));
    }
}

// Native images of every class the image object shows, small enough for the fuzzer's inputs.
void seedsOfNativeDataSets(SeedWriter& seeds) {
    // One temporary file is rewritten for every native and palette form and removed at the end.
    const fs::path temporary = fs::temp_directory_path() / "gravon32-native-seed.dcm";
    struct Form {
        int bits, samples, frames;
        bool isSigned, planar;
        const char* photometric;
    };
    // The forms cover both monochrome kinds, signed samples, planar and interleaved colour, and
    // two frames.
    const Form forms[] = {{8, 1, 2, false, false, "MONOCHROME2"},
                          {12, 1, 1, true, false, "MONOCHROME1"},
                          {16, 1, 1, false, false, "MONOCHROME2"},
                          {8, 3, 1, false, true, "RGB"},
                          {16, 3, 1, false, false, "RGB"},
                          {12, 3, 2, false, true, "RGB"}};
    for (const Form& form : forms) {
        gravon::test::ImageShape shape;
        shape.rows = 12;
        shape.columns = 10;
        shape.bitsStored = form.bits;
        shape.samples = form.samples;
        shape.frames = form.frames;
        shape.isSigned = form.isSigned;
        shape.planar = form.planar;
        shape.photometric = form.photometric;
        gravon::test::writeNativeImage(temporary, shape);
        seeds.write("dataset", fileContents(temporary));
    }
    // Palette images: 8-bit indices into 256-entry tables of 8-bit data, 16-bit indices into
    // 4096-entry tables of 16-bit data.
    for (const auto& [bits, entries] : {std::pair{8, 256}, std::pair{16, 4096}}) {
        DcmFileFormat file;
        DcmDataset& data = *file.getDataset();
        data.putAndInsertUint16(DCM_Rows, 8);
        data.putAndInsertUint16(DCM_Columns, 8);
        data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
        data.putAndInsertString(DCM_PhotometricInterpretation, "PALETTE COLOR");
        data.putAndInsertUint16(DCM_BitsAllocated, Uint16(bits));
        data.putAndInsertUint16(DCM_BitsStored, Uint16(bits));
        data.putAndInsertUint16(DCM_HighBit, Uint16(bits - 1));
        data.putAndInsertUint16(DCM_PixelRepresentation, 0);
        // Each descriptor gives the entry count, the first mapped pixel value 0, and the bits per
        // entry.
        const Uint16 descriptor[3] = {Uint16(entries), 0, Uint16(bits)};
        for (const DcmTagKey& tag : {DCM_RedPaletteColorLookupTableDescriptor,
                                     DCM_GreenPaletteColorLookupTableDescriptor,
                                     DCM_BluePaletteColorLookupTableDescriptor})
            data.putAndInsertUint16Array(tag, descriptor, 3);
        std::vector<Uint16> table(static_cast<std::size_t>(entries));
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = Uint16(i * 65535 / (table.size() - 1));
        for (const DcmTagKey& tag : {DCM_RedPaletteColorLookupTableData,
                                     DCM_GreenPaletteColorLookupTableData,
                                     DCM_BluePaletteColorLookupTableData})
            data.putAndInsertUint16Array(tag, table.data(), unsigned(table.size()));
        if (bits == 8) {
            std::vector<Uint8> pixels(64);
            // Steps of 4 over 64 pixels reach 252, spreading the indices across the 256-entry
            // table.
            for (std::size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = Uint8(i * 4);
            data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), unsigned(pixels.size()));
        } else {
            std::vector<Uint16> pixels(64);
            for (std::size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = Uint16(i * 64);
            data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), unsigned(pixels.size()));
        }
        // A palette image that fails to save is left out without stopping the others.
        if (file.saveFile(temporary.c_str(), EXS_LittleEndianExplicit).good())
            seeds.write("dataset", fileContents(temporary));
    }
    fs::remove(temporary);
}

// Where frames lie in a file: in one fragment, and spread over three after an offset table.
void seedsOfFragmentLists(SeedWriter& seeds) {
    using gravon::fuzz::FragmentListInput;
    // One fragment from 1500 of 1490 bytes ends at 2990, inside Pixel Data 1400 to 3000 and the
    // 4000-byte file.
    seeds.write("fragments", gravon::fuzz::fragmentListBytes(
                                 FragmentListInput{1500, 4000, {1400, 3000}, {{1500, 1490}}}));
    // Each fragment starts 8 bytes after the last one ends (3524 to 3532, 5532 to 5540), and the
    // last ends at 7984, before Pixel Data ends at 8000.
    seeds.write("fragments",
                gravon::fuzz::fragmentListBytes(FragmentListInput{
                    1524, 9000, {1500, 8000}, {{1524, 2000}, {3532, 2000}, {5540, 2444}}}));
}

} // namespace

// Gives exit status 2 for a wrong argument count.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <sample study dir> <output dir>\n", argv[0]);
        return 2;
    }
    SeedWriter seeds(argv[2]);
    seedsFromSampleStudy(seeds, argv[1]);
    seedsFromEncoders(seeds);
    seedsOfFragmentLists(seeds);
    seedsOfNativeDataSets(seeds);
    for (const char* kind : {"rle", "lossless", "jpeg", "fragments", "dataset"})
        std::printf("%s: %d seeds\n", kind, seeds.count(kind));
    // Fails with 1 only when the RLE, lossless or JPEG corpus is empty; fragment and data-set
    // seeds are not checked.
    return seeds.count("rle") && seeds.count("lossless") && seeds.count("jpeg") ? 0 : 1;
}
