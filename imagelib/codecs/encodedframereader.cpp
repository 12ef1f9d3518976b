#include "imagelib/codecs/encodedframereader.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

namespace gravon {
namespace {

struct Fragment {
    std::uint64_t offset;
    std::uint64_t length;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::uint32_t undefinedLength = 0xFFFFFFFFu;

bool readAt(std::FILE* file, std::uint64_t offset, void* dest, std::size_t bytes) {
    return fseeko(file, off_t(offset), SEEK_SET) == 0 && std::fread(dest, 1, bytes, file) == bytes;
}

// The value length of the item whose header starts at `offset`; nothing for anything else.
std::optional<std::uint32_t> itemLengthAt(std::FILE* file, std::uint64_t offset) {
    std::uint8_t header[8];
    if (!readAt(file, offset, header, sizeof header))
        return std::nullopt;
    if (header[0] != 0xFE || header[1] != 0xFF || header[2] != 0x00 || header[3] != 0xE0)
        return std::nullopt;
    const std::uint32_t length = std::uint32_t(header[4]) | std::uint32_t(header[5]) << 8 |
                                 std::uint32_t(header[6]) << 16 | std::uint32_t(header[7]) << 24;
    if (length == undefinedLength)
        return std::nullopt;
    return length;
}

std::vector<Fragment> frameFragments(std::FILE* file, std::uint64_t fileSize,
                                     std::span<const std::uint32_t> frameOffsets, int frame) {
    const std::uint64_t start = frameOffsets[std::size_t(frame)];
    // No frame starts inside the preamble: such an offset stands for a frame without data.
    if (start < 8 || start >= fileSize)
        return {};
    const std::optional<std::uint32_t> first = itemLengthAt(file, start - 8);
    if (!first)
        return {Fragment{start, fileSize - start}};
    std::vector<Fragment> fragments{
        Fragment{start, std::min<std::uint64_t>(*first, fileSize - start)}};
    // The next frame's first item header ends this frame; the last frame runs to the end of
    // the items (the sequence delimiter).
    const std::size_t next = std::size_t(frame) + 1;
    const std::uint64_t limit =
        next < frameOffsets.size() && frameOffsets[next] >= 8 ? frameOffsets[next] - 8 : fileSize;
    std::uint64_t position = start + fragments.front().length;
    while (position < limit && position + 8 <= fileSize) {
        const std::optional<std::uint32_t> length = itemLengthAt(file, position);
        if (!length)
            break;
        const std::uint64_t begin = position + 8;
        fragments.push_back(Fragment{begin, std::min<std::uint64_t>(*length, fileSize - begin)});
        position = begin + fragments.back().length;
    }
    return fragments;
}

} // namespace

std::optional<std::vector<std::uint8_t>>
readEncodedFrame(const char* path, std::span<const std::uint32_t> frameOffsets, int frame) {
    File file(std::fopen(path, "rb"));
    if (!file)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    if (frame < 0 || std::size_t(frame) >= frameOffsets.size())
        return bytes;
    struct stat status;
    if (fstat(fileno(file.get()), &status) != 0 || status.st_size < 0)
        return bytes;
    const std::uint64_t fileSize = std::uint64_t(status.st_size);
    const std::vector<Fragment> fragments =
        frameFragments(file.get(), fileSize, frameOffsets, frame);
    std::uint64_t total = 0;
    for (const Fragment& fragment : fragments)
        total += fragment.length;
    bytes.resize(std::size_t(total));
    std::size_t filled = 0;
    for (const Fragment& fragment : fragments) {
        if (!readAt(file.get(), fragment.offset, bytes.data() + filled,
                    std::size_t(fragment.length)))
            break;
        filled += std::size_t(fragment.length);
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace gravon
