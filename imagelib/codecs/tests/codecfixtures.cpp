/*
 * Builds and reads back DICOM files for the codec tests through DCMTK's dcmdata. writeNativeImage
 * and writeEncapsulatedImage both write their attributes through putImageAttributes, so a native
 * source and a wrapped stream describe the same image. nativeFrames turns a native file, such as
 * one a DCMTK tool decompressed, into one byte vector per frame with interleaved samples and
 * little-endian words. encapsulatedFile loads an encapsulated file, finds each fragment's value in
 * the file's raw bytes, and groups the fragments into frames. runTool runs an external command and
 * fails the test when its exit code is not zero.
 */
#include "codecfixtures.h"

#include "korva_test_support.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace gravon::test {
namespace {

// A sample takes 8 bits for up to 8 stored bits, else 16. For example, 12 stored bits give 16
// allocated bits, which is two bytes per sample.
int bitsAllocatedOf(const ImageShape& shape) {
    return shape.bitsStored <= 8 ? 8 : 16;
}

// High Bit is bitsStored - 1, for example 11 for 12 bits. Planar Configuration is written only for
// three-sample images. Number of Frames is written only above one frame, so frameCount reads 1 for
// single-frame files.
void putImageAttributes(DcmDataset& data, const ImageShape& shape) {
    data.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    // Every file written here gets these same fixed instance UIDs.
    data.putAndInsertString(DCM_SOPInstanceUID, "1.2.999.5.71.9.1");
    data.putAndInsertString(DCM_StudyInstanceUID, "1.2.999.5.71.9.2");
    data.putAndInsertString(DCM_SeriesInstanceUID, "1.2.999.5.71.9.3");
    data.putAndInsertString(DCM_Modality, "OT");
    data.putAndInsertUint16(DCM_Rows, shape.rows);
    data.putAndInsertUint16(DCM_Columns, shape.columns);
    data.putAndInsertUint16(DCM_SamplesPerPixel, Uint16(shape.samples));
    data.putAndInsertString(DCM_PhotometricInterpretation, shape.photometric.c_str());
    data.putAndInsertUint16(DCM_BitsAllocated, Uint16(bitsAllocatedOf(shape)));
    data.putAndInsertUint16(DCM_BitsStored, Uint16(shape.bitsStored));
    data.putAndInsertUint16(DCM_HighBit, Uint16(shape.bitsStored - 1));
    data.putAndInsertUint16(DCM_PixelRepresentation, shape.isSigned ? 1 : 0);
    if (shape.samples == 3)
        data.putAndInsertUint16(DCM_PlanarConfiguration, shape.planar ? 1 : 0);
    if (shape.frames > 1)
        data.putAndInsertString(DCM_NumberOfFrames, std::to_string(shape.frames).c_str());
}

void save(DcmFileFormat& file, const std::filesystem::path& path, E_TransferSyntax syntax) {
    // Any failure from saveFile becomes an exception that carries the path and DCMTK's condition
    // text, so the calling test stops there.
    const OFCondition status = file.saveFile(path.c_str(), syntax);
    if (status.bad())
        throw std::runtime_error(std::string("cannot write ") + path.string() + ": " +
                                 status.text());
}

std::vector<std::uint8_t> readAll(const std::filesystem::path& path) {
    // A file that cannot be opened yields an empty vector rather than an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Offset of the item value equal to `value`, searched from `from` in `file`.
std::uint32_t offsetOfItem(const std::vector<std::uint8_t>& file, const Uint8* value,
                           std::size_t length, std::size_t& from) {
    // The search starts where the previous fragment ended, so fragments are found in file order. A
    // fragment can never match a position before an earlier one.
    const auto at =
        std::search(file.begin() + std::ptrdiff_t(from), file.end(), value, value + length);
    if (at == file.end())
        throw std::runtime_error("fragment not found in the file");
    // Moves the search start past this match, so the next call looks only beyond it.
    from = std::size_t(at - file.begin()) + length;
    // The result is the position of the value's first byte, not of the item tag.
    return std::uint32_t(at - file.begin());
}

Sint32 frameCount(DcmDataset& data) {
    Sint32 frames = 1;
    // A missing element, an unreadable value and a value below 1 all give one frame.
    if (data.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1)
        frames = 1;
    return frames;
}

} // namespace

void writeNativeImage(const std::filesystem::path& path, const ImageShape& shape) {
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    putImageAttributes(data, shape);
    // Each colour sample is counted. For example, 24 x 32 RGB gives 2304 samples per frame, and 3
    // frames give a total of 6912.
    const std::size_t samplesPerFrame = std::size_t(shape.rows) * shape.columns * shape.samples;
    const std::size_t total = samplesPerFrame * shape.frames;
    // This is the largest stored value: 255 for 8 bits and 4095 for 12.
    const int top = (1 << shape.bitsStored) - 1;
    // The fixed seed makes every run write the same pixels, so the tools' reference outputs are
    // reproducible.
    std::uint32_t noise = 12345;
    // Returns the i-th sample in interleaved order. A sine over position, frame and sample index
    // is scaled to between 0.05 and 0.95 of top. Jitter of -4..4 steps is added and the result is
    // clamped to 0..top. The step is top/255 + 1: that is 1 for 8 bits and 17 for 12 bits
    // (4095/255 = 16), so the noise survives when deep samples are reduced to 8 bits.
    auto sampleAt = [&](std::size_t i) {
        const std::size_t frame = i / samplesPerFrame;
        const std::size_t pixel = (i % samplesPerFrame) / shape.samples;
        const std::size_t sample = i % shape.samples;
        const double x = double(pixel % shape.columns) / shape.columns;
        const double y = double(pixel / shape.columns) / shape.rows;
        const double wave = 0.5 + 0.45 * std::sin(6.0 * x + 4.0 * y + double(frame + sample));
        // Linear congruential step. The state carries across calls, so the pixels depend on i
        // being visited in increasing order, as both loops do.
        noise = noise * 1103515245u + 12345u;
        // The state shifted right by 16, taken modulo 9, gives 0..8; subtracting 4 gives -4..4.
        const int jitter = int((noise >> 16) % 9) - 4;
        return std::clamp(int(wave * top) + jitter * (top / 255 + 1), 0, top);
    };
    // Sample i of the file: in planar frames the planes follow each other.
    auto stored = [&](std::size_t i) {
        // Interleaved and single-sample frames keep their index.
        if (!shape.planar || shape.samples != 3)
            return i;
        // Keeps the frame's base, then places the sample at plane (within % 3) times the pixel
        // count plus its pixel (within / 3). For example, with 4 pixels per frame, sample 7 (pixel
        // 2, green) goes to 1*4 + 2 = 6, and sample 2 (pixel 0, blue) goes to 8.
        const std::size_t pixels = samplesPerFrame / 3;
        const std::size_t within = i % samplesPerFrame;
        return i - within + (within % 3) * pixels + within / 3;
    };
    // Eight-bit samples are stored as bytes and deeper ones as 16-bit words. Saving as Explicit VR
    // Little Endian writes the words low byte first.
    if (bitsAllocatedOf(shape) == 8) {
        std::vector<Uint8> pixels(total);
        for (std::size_t i = 0; i < total; ++i)
            pixels[stored(i)] = Uint8(sampleAt(i));
        data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), unsigned(total));
    } else {
        std::vector<Uint16> pixels(total);
        for (std::size_t i = 0; i < total; ++i)
            pixels[stored(i)] = Uint16(sampleAt(i));
        data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), unsigned(total));
    }
    // The compressing tools take this native file as their input.
    save(file, path, EXS_LittleEndianExplicit);
}

std::vector<std::vector<std::uint8_t>> nativeFrames(const std::filesystem::path& path) {
    DcmFileFormat file;
    if (file.loadFile(path.c_str()).bad())
        throw std::runtime_error("cannot read " + path.string());
    DcmDataset& data = *file.getDataset();
    // These defaults remain when an attribute is absent: one sample, 8 bits allocated,
    // interleaved.
    Uint16 rows = 0, columns = 0, samples = 1, bitsAllocated = 8, planar = 0;
    data.findAndGetUint16(DCM_Rows, rows);
    data.findAndGetUint16(DCM_Columns, columns);
    data.findAndGetUint16(DCM_SamplesPerPixel, samples);
    data.findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
    data.findAndGetUint16(DCM_PlanarConfiguration, planar);
    const Sint32 frames = frameCount(data);
    const std::size_t pixels = std::size_t(rows) * columns;
    const std::size_t bytesPerSample = bitsAllocated / 8;
    std::vector<std::uint8_t> all;
    if (bytesPerSample == 1) {
        const Uint8* values = nullptr;
        data.findAndGetUint8Array(DCM_PixelData, values);
        // Copies exactly rows x columns x samples x frames bytes from the element.
        all.assign(values, values + pixels * samples * std::size_t(frames));
    } else {
        const Uint16* values = nullptr;
        data.findAndGetUint16Array(DCM_PixelData, values);
        // Each word is split low byte first, so the bytes are little-endian on any host. For
        // example, 0x0ABC becomes BC 0A.
        for (std::size_t i = 0; i < pixels * samples * std::size_t(frames); ++i) {
            all.push_back(std::uint8_t(values[i]));
            all.push_back(std::uint8_t(values[i] >> 8));
        }
    }
    // For example, a 48 x 40 monochrome 16-bit frame takes 3840 bytes.
    const std::size_t frameBytes = pixels * samples * bytesPerSample;
    std::vector<std::vector<std::uint8_t>> result;
    for (Sint32 f = 0; f < frames; ++f) {
        std::vector<std::uint8_t> frame(all.begin() + std::ptrdiff_t(frameBytes * f),
                                        all.begin() + std::ptrdiff_t(frameBytes * (f + 1)));
        // Planar colour frames are reordered to interleaved. Byte b of pixel j in plane p moves
        // from (p*pixels + j)*bps + b to (j*3 + p)*bps + b. For example, with 2-byte samples and 4
        // pixels, plane 1 pixel 2 moves from byte 12 to byte 14.
        if (planar && samples == 3) {
            std::vector<std::uint8_t> interleaved(frame.size());
            for (std::size_t p = 0; p < 3; ++p)
                for (std::size_t j = 0; j < pixels; ++j)
                    for (std::size_t b = 0; b < bytesPerSample; ++b)
                        interleaved[(j * 3 + p) * bytesPerSample + b] =
                            frame[(p * pixels + j) * bytesPerSample + b];
            frame = interleaved;
        }
        result.push_back(frame);
    }
    return result;
}

EncapsulatedFile encapsulatedFile(const std::filesystem::path& path) {
    DcmFileFormat file;
    if (file.loadFile(path.c_str()).bad())
        throw std::runtime_error("cannot read " + path.string());
    DcmDataset& data = *file.getDataset();
    EncapsulatedFile result;
    // The transfer syntax the file was read in, as its UID string.
    result.transferSyntax = DcmXfer(data.getOriginalXfer()).getXferID();
    OFString photometric;
    data.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    result.photometric = photometric.c_str();
    const Sint32 frames = frameCount(data);
    DcmElement* element = nullptr;
    data.findAndGetElement(DCM_PixelData, element);
    DcmPixelSequence* sequence = nullptr;
    // The element's encapsulated representation is requested in the file's own syntax. The
    // sequence stays null when there is none, as for a native file.
    static_cast<DcmPixelData*>(element)->getEncapsulatedRepresentation(data.getOriginalXfer(),
                                                                       nullptr, sequence);
    if (!sequence)
        throw std::runtime_error("not encapsulated: " + path.string());
    // The raw file bytes are searched for each fragment, so the offsets are positions in the file
    // rather than values taken from dcmdata.
    const std::vector<std::uint8_t> bytes = readAll(path);
    const unsigned long items = sequence->card();
    // Item 0 is the basic offset table, so only the remaining items are fragments. For example, 4
    // items mean 3 fragments.
    result.fragmentCount = items - 1;
    std::vector<std::uint32_t> offsets;
    std::vector<std::pair<const Uint8*, std::size_t>> values;
    std::size_t searchFrom = 0;
    for (unsigned long i = 1; i < items; ++i) {
        DcmPixelItem* item = nullptr;
        sequence->getItem(item, i);
        Uint8* value = nullptr;
        item->getUint8Array(value);
        const std::size_t length = item->getLength();
        // Records where each fragment's value starts in the file, keeping the value bytes and
        // their length in the same order.
        offsets.push_back(offsetOfItem(bytes, value, length, searchFrom));
        values.emplace_back(value, length);
    }
    // Where frames begin: from the basic offset table (item starts relative to the first
    // fragment's item), else one fragment per frame, or all fragments for a single frame.
    std::vector<std::uint32_t> tableStarts;
    DcmPixelItem* table = nullptr;
    sequence->getItem(table, 0);
    // An empty table item means there is no table. Otherwise each group of four little-endian
    // bytes is one frame's start.
    if (table->getLength() > 0) {
        Uint8* entries = nullptr;
        table->getUint8Array(entries);
        // Trailing bytes short of four are skipped. For example, the bytes 00 00 00 00 1C 0A 00 00
        // give the starts 0 and 0x0A1C = 2588.
        for (std::size_t k = 0; k + 4 <= table->getLength(); k += 4)
            tableStarts.push_back(std::uint32_t(entries[k]) | std::uint32_t(entries[k + 1]) << 8 |
                                  std::uint32_t(entries[k + 2]) << 16 |
                                  std::uint32_t(entries[k + 3]) << 24);
    }
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        // Each item has the same 8-byte header, so the distance between two values equals the
        // distance between their items, which is what the table holds. For example, values at 1200
        // and 3796 give 2596 for the second, matching a table entry of 2596.
        const std::uint32_t relative = offsets[i] - offsets[0];
        bool starts;
        // With a table, a fragment starts a frame only if its relative position is listed. Without
        // one, a single frame takes every fragment, and several frames need exactly one fragment
        // each; anything else throws.
        if (!tableStarts.empty())
            starts =
                std::find(tableStarts.begin(), tableStarts.end(), relative) != tableStarts.end();
        else if (frames == 1)
            starts = i == 0;
        else if (offsets.size() == std::size_t(frames))
            starts = true;
        else
            throw std::runtime_error("cannot tell the frames' fragments apart");
        // A frame start opens new fragment and stream lists, which the following fragments append
        // to.
        if (starts) {
            result.frameOffsets.push_back(offsets[i]);
            result.frameFragments.emplace_back();
            result.frameStreams.emplace_back();
        }
        result.frameFragments.back().push_back(
            FrameFragment{offsets[i], std::uint32_t(values[i].second)});
        // The frame's fragment values are joined in order into one coded stream, which the tests
        // read for header checks.
        result.frameStreams.back().insert(result.frameStreams.back().end(), values[i].first,
                                          values[i].first + values[i].second);
    }
    return result;
}

void writeEncapsulatedImage(const std::filesystem::path& path, const ImageShape& shape,
                            const std::string& transferSyntax,
                            const std::vector<std::vector<std::uint8_t>>& frames) {
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    putImageAttributes(data, shape);
    // Maps the UID string to DCMTK's enum, so the pixel representation and the saved file both use
    // this syntax.
    const E_TransferSyntax syntax = DcmXfer(transferSyntax.c_str()).getXfer();
    // The sequence and its items are created with new and inserted into dcmdata containers, which
    // own them from then on.
    auto* sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
    // An empty first item leaves the basic offset table empty, so encapsulatedFile falls back to
    // one fragment per frame.
    sequence->insert(new DcmPixelItem(DCM_PixelItemTag));
    for (const std::vector<std::uint8_t>& frame : frames) {
        std::vector<Uint8> even(frame.begin(), frame.end());
        // Item values must have even length, so an odd stream gets one zero byte. For example, a
        // 1001-byte stream is stored as 1002 bytes.
        if (even.size() % 2)
            even.push_back(0);
        auto* item = new DcmPixelItem(DCM_PixelItemTag);
        item->putUint8Array(even.data(), unsigned(even.size()));
        sequence->insert(item);
    }
    auto* pixelData = new DcmPixelData(DCM_PixelData);
    // Registers the sequence as the pixel data in this syntax, so saveFile writes the streams as
    // they are.
    pixelData->putOriginalRepresentation(syntax, nullptr, sequence);
    data.insert(pixelData);
    save(file, path, syntax);
}

void runTool(const std::vector<std::string>& argv) {
    const korva::test::CommandResult result = korva::test::runCommand(argv);
    std::string line;
    for (const std::string& arg : argv)
        line += arg + " ";
    // A nonzero exit fails the test with the command line and the tool's output. This assertion
    // only returns from the helper, which is why callers wrap runTool in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(result.exitCode, 0) << line << "\n" << result.output;
}

} // namespace gravon::test
