// Encapsulated (compressed) frames of the image object: each frame is read at its offset and
// decoded on demand by the decoder of its transfer syntax, into the image's raw layout.
#include "imagelib/image/dicomimage.h"

#include "imagelib/codecs/encodedframe.h"
#include "imagelib/codecs/framelayout.h"

#include <cstring>
#include <span>

namespace {

gravon::EncodedFrame encodedFrame(const char* fileName, const std::uint32_t* frameOffsets,
                                  std::uint16_t frameCount, int frame) {
    return gravon::EncodedFrame{fileName, std::span<const std::uint32_t>(frameOffsets, frameCount),
                                frame};
}

} // namespace

int KVT_DicomImage::LoadEncodedPixelData(int frame) {
    if (!IsFrameInRange(frame) || !frameOffsets)
        return 0;
    if (std::strcmp(transferSyntax, gravon::rleTransferSyntax) == 0)
        return LoadRlePixelData(frame);
    gravon::FrameLayout layout;
    void* block = nullptr;
    if (gravon::encodedFrameLayout(rows, columns, bitsAllocated, photometric, layout))
        block = gravon::loadJpegFrame(encodedFrame(fileName, frameOffsets.get(), frameCount, frame),
                                      transferSyntax, layout, gravon::processMessages());
    StoreRawFrame(frame, block);
    return block != nullptr;
}

int KVT_DicomImage::LoadRlePixelData(int frame) {
    gravon::FrameLayout layout;
    if (!IsFrameInRange(frame) || !frameOffsets ||
        !gravon::encodedFrameLayout(rows, columns, bitsAllocated, photometric, layout))
        return 0;
    void* block =
        gravon::loadRleFrame(encodedFrame(fileName, frameOffsets.get(), frameCount, frame), layout,
                             gravon::processMessages());
    if (!block)
        return 0;
    StoreRawFrame(frame, block);
    return 1;
}
