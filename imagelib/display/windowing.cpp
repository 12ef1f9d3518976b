#include "windowing.h"

#include "imagelib/bitmap/dibaccess.h"
#include "imagelib/display/indexwindow.h"
#include "imagelib/zoom/rawimageaccess.h"

#include <algorithm>
#include <cstdint>

using gravon::LockedBlock;

namespace {

template <typename Sample>
void findRange(const Sample* pixels, std::size_t count, CRawImgDesc& desc) {
    const auto [low, high] = std::minmax_element(pixels, pixels + count);
    desc.minValue = *low;
    desc.maxValue = *high;
    desc.windowWidth = desc.maxValue - desc.minValue;
    desc.windowCenter = desc.minValue + desc.windowWidth / 2;
}

} // namespace

unsigned short kvMakeWidthLevel(void* raw, CRawImgDesc* desc) {
    if (!desc)
        return 0;
    const std::size_t sampleBytes = gravon::rawSampleBytes(desc->bits);
    gravon::RawImageAccess source(raw, *desc, sampleBytes);
    if (!source.valid())
        return 0;
    if (sampleBytes == 1)
        findRange(source.bytes(), source.pixelCount(), *desc);
    else
        findRange(reinterpret_cast<const std::uint16_t*>(source.bytes()), source.pixelCount(),
                  *desc);
    return 0;
}

int kvChangeRawWindowing(void* dib, long width, long center, long max) {
    LockedBlock block(dib);
    const std::optional<gravon::DibLayout> layout = gravon::describeDib(block);
    if (!layout || layout->colors < gravon::kIndexLevels || max <= 0)
        return 0;
    platform::RGBQUAD* table = layout->table;
    const bool inverted = table[gravon::kIndexLevels - 1].rgbRed < table[0].rgbRed;
    const gravon::IndexLevels levels = gravon::indexWindowLevels(width, center, max);
    for (unsigned i = 0; i < gravon::kIndexLevels; ++i) {
        const std::uint8_t level = inverted ? 255 - levels[i] : levels[i];
        table[i] = {level, level, level, 0};
    }
    return 1;
}
