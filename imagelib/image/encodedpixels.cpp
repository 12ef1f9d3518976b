// Encapsulated (compressed) frames of the image object: where each frame lies is kept when the
// file is loaded; each frame is then read at its offset and decoded on demand by the decoder of
// its transfer syntax, into the image's raw layout.
#include "imagelib/image/dicomimage.h"

#include "contracts/morvel32.h"
#include "imagelib/codecs/encodedframe.h"
#include "imagelib/codecs/framelayout.h"
#include "imagelib/image/encodedframetable.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The most an explicit VR element header takes (tag, VR, reserved bytes, 32-bit length).
constexpr std::uint64_t longElementHeaderBytes = 12;

// Asks the node twice, first for the count with no buffer and then for the list. The copied count
// is clamped to 0..count, so a shorter second answer trims the list and a negative one empties it.
std::vector<gravon::FrameFragment> fragmentsOf(const DCT_Node& pixelData, int frame) {
    const int count = pixelData.GetEncodedFrameFragments(frame, nullptr, 0);
    if (count <= 0)
        return {};
    std::vector<DCT_Fragment> listed(std::size_t(count), DCT_Fragment{0, 0});
    const int copied = pixelData.GetEncodedFrameFragments(frame, listed.data(), count);
    listed.resize(std::size_t(std::clamp(copied, 0, count)));
    std::vector<gravon::FrameFragment> fragments;
    fragments.reserve(listed.size());
    for (const DCT_Fragment& fragment : listed)
        fragments.push_back(gravon::FrameFragment{fragment.offset, fragment.length});
    return fragments;
}

} // namespace

// Rebuilds the whole table, storing each frame's offset and fragment list. LoadEncodedPixelData
// and LoadRlePixelData need it and fail if it is missing.
void KVT_DicomImage::LocateEncodedFrames(const DCT_Node& pixelData) {
    isEncoded = 1;
    frameOffsets = std::make_unique<std::uint32_t[]>(frameCount);
    encodedFrames = std::make_unique<gravon::EncodedFrameTable>();
    encodedFrames->fragments.assign(frameCount, {});
    for (int frame = 0; frame < int(frameCount); ++frame) {
        unsigned length = 0;
        unsigned offset = 0;
        pixelData.GetEncodedPixelInfo(frame, &length, &offset);
        frameOffsets[frame] = offset;
        encodedFrames->fragments[std::size_t(frame)] = fragmentsOf(pixelData, frame);
    }
    // The range is set only when the node knows its file position, and it spans the longest header
    // plus the value: position 1000 with value length 5000 gives 1000..6012.
    if (pixelData.filePosition != 0)
        encodedFrames->pixelData =
            gravon::ByteRange{pixelData.filePosition, std::uint64_t(pixelData.filePosition) +
                                                          longElementHeaderBytes +
                                                          pixelData.valueLength};
}

// RLE goes to its own loader and every other syntax to the JPEG loader. The result is stored even
// when null, which frees any raw image held before.
int KVT_DicomImage::LoadEncodedPixelData(int frame) {
    if (!IsFrameInRange(frame) || !frameOffsets || !encodedFrames)
        return 0;
    if (std::strcmp(transferSyntax, gravon::rleTransferSyntax) == 0)
        return LoadRlePixelData(frame);
    gravon::FrameLayout layout;
    void* block = nullptr;
    if (gravon::encodedFrameLayout(rows, columns, bitsAllocated, photometric, layout))
        block = gravon::loadJpegFrame(encodedFrames->frame(fileName, frame, frameOffsets[frame]),
                                      transferSyntax, layout,
                                      gravon::processMessages());
    StoreRawFrame(frame, block);
    return block != nullptr;
}

// Unlike the JPEG path, a failed decode here leaves the previously held raw image in place.
int KVT_DicomImage::LoadRlePixelData(int frame) {
    gravon::FrameLayout layout;
    if (!IsFrameInRange(frame) || !frameOffsets || !encodedFrames ||
        !gravon::encodedFrameLayout(rows, columns, bitsAllocated, photometric, layout))
        return 0;
    void* block = gravon::loadRleFrame(encodedFrames->frame(fileName, frame, frameOffsets[frame]),
                                       layout, gravon::processMessages());
    if (!block)
        return 0;
    StoreRawFrame(frame, block);
    return 1;
}
