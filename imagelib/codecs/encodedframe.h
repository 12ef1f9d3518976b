// One encapsulated frame of a DICOM file turned into a raw image block: read at its offset
// (fragments joined), decoded by the transfer syntax's decoder into the image's layout.
#pragma once

#include "imagelib/codecs/codecmessages.h"
#include "imagelib/codecs/encodedframesource.h"
#include "imagelib/codecs/framelayout.h"

namespace gravon {

inline constexpr const char* rleTransferSyntax = "1.2.840.10008.1.2.5";

// A new zero-filled global memory block of layout.bytes() holding the decoded frame, or null
// (nothing allocated) on failure. The RLE form reports itself on the diagnostic stream and
// fails silently when the file cannot be opened; the JPEG form reports an unopenable file as
// its decoder does ("Can't open" on standard error or in a box).
void* loadRleFrame(const EncodedFrame& source, const FrameLayout& layout, CodecMessages& messages);
void* loadJpegFrame(const EncodedFrame& source, const char* transferSyntax,
                    const FrameLayout& layout, CodecMessages& messages);

} // namespace gravon
