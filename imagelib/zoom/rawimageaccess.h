// Checked access to a raw image block: the descriptor's size and sample layout must fit inside
// the block before any pixel is read, whatever the descriptor claims.
#pragma once

#include "imagelib/rawimage.h"
#include "platform/lockedblock.h"

#include <cstddef>
#include <cstdint>

namespace gravon {

// Grey and palette raw images hold bytes at 8 bits, 16-bit words otherwise; RGB ones 3 bytes.
inline std::size_t rawSampleBytes(int bits) {
    return bits == 8 ? 1 : 2;
}
constexpr std::size_t kRgbPixelBytes = 3;

class RawImageAccess {
public:
    RawImageAccess(void* raw, const CRawImgDesc& desc, std::size_t pixelBytes)
        : block_(raw), pixelBytes_(pixelBytes),
          pixels_(std::size_t{desc.width} * std::size_t{desc.height}) {}

    // False for a null, unknown or too small block, or an image without pixels.
    bool valid() const { return block_ && pixels_ != 0 && block_.size() / pixelBytes_ >= pixels_; }
    const std::uint8_t* bytes() const { return block_.bytes(); }
    std::size_t pixelCount() const { return pixels_; }

private:
    platform::LockedBlock block_;
    std::size_t pixelBytes_;
    std::size_t pixels_;
};

} // namespace gravon
