// Raw images: the image library's in-memory frames (rows top-down, no padding) and their
// descriptor. 8-bit layouts hold one byte per pixel, deeper grey/palette layouts one 16-bit word.
#pragma once

#include <cstdint>

struct CRawImgDesc {
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t bits;
    std::int32_t windowWidth;
    std::int32_t windowCenter;
    std::int32_t maxValue;
    std::int32_t minValue;
    std::int32_t invert;
};
