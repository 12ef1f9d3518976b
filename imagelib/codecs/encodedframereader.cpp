/*
 * Works out which byte ranges of a DICOM file hold one frame and reads them into a single buffer.
 * frameByteRanges clamps the Pixel Data element to the file and past the first 8 bytes, then walks
 * the fragment list. readEncodedFrame sizes the buffer from those ranges and fills it with
 * positioned reads.
 */
#include "imagelib/codecs/encodedframereader.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

namespace gravon {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Every fragment follows its 8-byte item header, so no frame starts before that.
constexpr std::uint64_t itemHeaderBytes = 8;

bool readAt(std::FILE* file, std::uint64_t offset, void* dest, std::size_t bytes) {
    return fseeko(file, off_t(offset), SEEK_SET) == 0 && std::fread(dest, 1, bytes, file) == bytes;
}

} // namespace

std::vector<ByteRange> frameByteRanges(const EncodedFrame& source, std::uint64_t fileSize) {
    // Example: Pixel Data [100, 5000) in a 4000-byte file bounds reads to [100, 4000); an offset
    // of 200 with no fragments then gives [200, 4000).
    const ByteRange bounds{std::max(source.pixelData.begin, itemHeaderBytes),
                           std::min(source.pixelData.end, fileSize)};
    const std::uint64_t start = source.offset;
    if (start < bounds.begin || start >= bounds.end)
        return {};
    if (source.fragments.size() <= 1) {
        const std::uint64_t length =
            source.fragments.empty() ? bounds.end - start : source.fragments.front().length;
        return {ByteRange{start, std::min(start + length, bounds.end)}};
    }
    std::vector<ByteRange> ranges;
    // next is the end of the previous range. Fragments {200,50}, {250,30}, {240,10} yield
    // [200,250) and [250,280), and the third, going back, ends the list.
    std::uint64_t next = bounds.begin;
    for (const FrameFragment& fragment : source.fragments) {
        const std::uint64_t begin = fragment.offset;
        if (begin < next || begin >= bounds.end)
            break;
        ranges.push_back(ByteRange{begin, std::min(begin + fragment.length, bounds.end)});
        next = ranges.back().end;
    }
    return ranges;
}

std::optional<std::vector<std::uint8_t>> readEncodedFrame(const EncodedFrame& source) {
    File file(std::fopen(source.fileName, "rb"));
    if (!file)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    struct stat status;
    // A failed fstat gives an empty stream, not nullopt.
    if (fstat(fileno(file.get()), &status) != 0 || status.st_size < 0)
        return bytes;
    const std::vector<ByteRange> ranges = frameByteRanges(source, std::uint64_t(status.st_size));
    std::uint64_t total = 0;
    for (const ByteRange& range : ranges)
        total += range.end - range.begin;
    bytes.resize(std::size_t(total));
    std::size_t filled = 0;
    for (const ByteRange& range : ranges) {
        const std::size_t length = std::size_t(range.end - range.begin);
        if (!readAt(file.get(), range.begin, bytes.data() + filled, length))
            break;
        filled += length;
    }
    // A short read keeps only the bytes of the ranges read in full before it.
    bytes.resize(filled);
    return bytes;
}

} // namespace gravon
