/*
 * Turns one encapsulated frame into a new global memory block. The compressed bytes are read from
 * the file, and the image's claimed size is checked against the stream length. Only then is a
 * block of layout.bytes() allocated and handed to the RLE or JPEG decoder. Reports go through the
 * caller's CodecMessages, and a failed decode frees its block, so callers get either a decoded
 * block or null.
 */
#include "imagelib/codecs/encodedframe.h"

#include "imagelib/codecs/encodedframereader.h"
#include "imagelib/codecs/jpegframe.h"
#include "imagelib/codecs/rledecoder.h"
#include "imagelib/files/pictureclaim.h"
#include "platform/globalmem.h"

#include <string>

namespace gravon {
namespace {

// A frame the image's attributes make larger than its compressed bytes can stand for is
// refused before its block is taken.
bool acceptFrameClaim(const char* step, const FrameLayout& layout, std::size_t streamBytes,
                      CodecMessages& messages) {
    // The claim pairs the layout's size with the stream's length as a coded picture; any refusal
    // text goes to the diagnostic stream and the frame is rejected.
    PictureClaim claim;
    claim.width = layout.width;
    claim.height = layout.height;
    claim.bytes = layout.bytes();
    claim.fileBytes = streamBytes;
    claim.coding = PixelCoding::Coded;
    const std::optional<std::string> refusal = pictureClaimRefusal(step, claim);
    if (refusal)
        messages.diagnostic(*refusal);
    return !refusal;
}

// Runs `decode` on a fresh block; the block is freed unless the decode succeeded.
template <typename Decode> void* decodeIntoBlock(const FrameLayout& layout, Decode decode) {
    // A zero-byte layout returns null without allocating. A failed lock counts as a failed decode,
    // so the block is freed.
    void* block = layout.bytes() ? platform::globalAlloc(layout.bytes()) : nullptr;
    if (!block)
        return nullptr;
    auto* bytes = static_cast<std::uint8_t*>(platform::globalLock(block));
    const bool decoded = bytes && decode(std::span<std::uint8_t>(bytes, layout.bytes()));
    // The block is unlocked before it is either returned or freed, whatever the decode's outcome.
    platform::globalUnlock(block);
    if (decoded)
        return block;
    platform::globalFree(block);
    return nullptr;
}

} // namespace

void* loadRleFrame(const EncodedFrame& source, const FrameLayout& layout, CodecMessages& messages) {
    messages.diagnostic("Have to decode RLE Image " + std::to_string(source.frame) + " in file " +
                        source.fileName);
    const auto stream = readEncodedFrame(source);
    if (!stream || !acceptFrameClaim("LoadRlePixelData", layout, stream->size(), messages))
        return nullptr;
    return decodeIntoBlock(layout, [&](std::span<std::uint8_t> out) {
        return decodeRleFrame(*stream, layout, out, messages);
    });
}

void* loadJpegFrame(const EncodedFrame& source, const char* transferSyntax,
                    const FrameLayout& layout, CodecMessages& messages) {
    const auto stream = readEncodedFrame(source);
    if (!stream) {
        // Lossless syntaxes report an unopenable file on standard error; other JPEG syntaxes
        // report it in a message box without the error icon.
        if (isLosslessJpegSyntax(transferSyntax))
            messages.error("Can't open " + std::string(source.fileName) + "\n");
        else
            messages.messageBox("JPEG :\nCan't open " + std::string(source.fileName) + "\n",
                                "Error", false);
        return nullptr;
    }
    if (!acceptFrameClaim("LoadEncodedPixelData", layout, stream->size(), messages))
        return nullptr;
    return decodeIntoBlock(layout, [&](std::span<std::uint8_t> out) {
        return decodeJpegFrame(*stream, transferSyntax, layout, out, messages);
    });
}

} // namespace gravon
