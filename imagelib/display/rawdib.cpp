/*
 * Turns raw sample buffers into packed bitmaps that are filled bottom row first (source row y goes
 * to row height-1-y). Grey images go through a window table computed once over every possible
 * sample, then a per-pixel remap, with an AVX2 gather for 16-bit rows when the processor has it.
 * RGB images are reordered to BGR. Palette images get an 8-bit bitmap with the palette as its
 * colour table when it has at most 256 entries, and a 24-bit bitmap looked up pixel by pixel
 * otherwise. Each entry point checks the buffer through RawImageAccess, allocates with
 * newPackedDib, then locks and describes the block before writing.
 */
#include "rawdib.h"

#include "imagelib/bitmap/diagnostic.h"
#include "imagelib/zoom/rawimageaccess.h"
#include "platform/diblayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

using gravon::RawImageAccess;
using platform::DibLayout;
using platform::LockedBlock;

namespace {

// Header, table and rows of a bitmap that would be made, for the out-of-memory messages.
std::size_t dibBytes(const CRawImgDesc& desc, int bitCount, unsigned colors) {
    return sizeof(platform::BITMAPINFOHEADER) + 4 * std::size_t{colors} +
           platform::dibStride(desc.width, bitCount) * desc.height;
}

constexpr std::size_t kGatherSpare = 3;

// Index of every possible stored value under the window: the remap then costs one table read
// per pixel, whatever the window.
std::vector<std::uint8_t> windowTable(const CRawImgDesc& desc, std::size_t values,
                                      unsigned short levels) {
    // Example: center 100, width 50, levels 256 gives lo 75 and hi 125; values 0..75 map to 0,
    // value 100 to 25 * 255 / 50 = 127, and 125 and above to 255.
    const std::int64_t half = desc.windowWidth / 2;
    const std::int64_t lo = std::int64_t{desc.windowCenter} - half;
    std::int64_t hi = std::int64_t{desc.windowCenter} + half;
    // A width of 0 or 1 makes hi equal lo; one step avoids dividing by zero, and then every value
    // above lo maps to top.
    if (hi <= lo)
        hi = lo + 1;
    const auto top = static_cast<std::uint8_t>(levels - 1u);
    const auto count = static_cast<std::int64_t>(values);
    // At or below lo: 0; at or above hi: top; only the values inside the window need arithmetic.
    const std::int64_t first = std::clamp<std::int64_t>(lo + 1, 0, count);
    // Clamping keeps first and end inside the table when the window lies partly or wholly outside
    // 0..values.
    const std::int64_t end = std::clamp<std::int64_t>(hi, first, count);
    // Three spare bytes after the last value let a 4-byte gather read at any value's offset.
    std::vector<std::uint8_t> table(values + kGatherSpare, 0);
    for (std::int64_t v = first; v < end; ++v)
        table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(
            static_cast<double>(v - lo) * top / static_cast<double>(hi - lo));
    // The spare bytes after `count` stay 0; only stored values from `end` up are set to top.
    std::fill(table.begin() + end, table.begin() + count, top);
    return table;
}

#if defined(__x86_64__)
// Sixteen words per step through the processor's gather instruction: each lane reads the four
// table bytes at its value and keeps the first. Returns how many pixels it did.
__attribute__((target("avx2"))) std::size_t gatherRow(const std::uint16_t* source,
                                                      std::size_t width, const std::uint8_t* lookup,
                                                      std::uint8_t* dest) {
    // A gather with scale 1 reads four bytes starting at byte offset `value`. For value 65535 that
    // reaches offset 65538, which is what the three spare table bytes cover.
    const auto* table = reinterpret_cast<const int*>(lookup);
    // On x86 the first byte read is the lowest byte of the 32-bit lane, which this mask keeps.
    const __m256i lowByte = _mm256_set1_epi32(0xFF);
    std::size_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x));
        // The low eight and high eight words are zero-extended into two vectors of eight 32-bit
        // indices.
        const __m256i first = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(words));
        const __m256i second = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(words, 1));
        const __m256i a = _mm256_and_si256(_mm256_i32gather_epi32(table, first, 1), lowByte);
        const __m256i b = _mm256_and_si256(_mm256_i32gather_epi32(table, second, 1), lowByte);
        // Packing works per 128-bit half; the permute puts the eight words of `a` first.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
        // Every lane is already at most 255, so the saturating pack to bytes changes no value.
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(dest + x),
            _mm_packus_epi16(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1)));
    }
    // Always a multiple of 16; the scalar loop finishes the rest. A width of 37 gathers 32 and
    // does 5 by hand.
    return x;
}

bool canGather() {
    // The processor check runs once per process.
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}
#endif

// The words of a row that the gather path can take; none without it.
std::size_t gatheredPixels(const std::uint16_t* source, std::size_t width,
                           const std::uint8_t* lookup, std::uint8_t* dest) {
#if defined(__x86_64__)
    if (canGather())
        return gatherRow(source, width, lookup, dest);
#endif
    (void)source, (void)width, (void)lookup, (void)dest;
    return 0;
}

// 8-bit rows never take the gather path; the scalar loop does the whole row.
std::size_t gatheredPixels(const std::uint8_t*, std::size_t, const std::uint8_t*, std::uint8_t*) {
    return 0;
}

// Sizes and table are copied into locals: the byte stores may alias anything, and would
// otherwise force a reload of each of them for every pixel. A plain one-byte loop then keeps
// the remap bound by the table reads alone.
template <typename Sample>
void remapRows(const Sample* raw, const CRawImgDesc& desc, const std::vector<std::uint8_t>& table,
               const DibLayout& dib) {
    const std::size_t width = desc.width;
    const std::size_t height = desc.height;
    const std::size_t stride = dib.stride;
    const std::uint8_t* lookup = table.data();
    std::uint8_t* const bits = dib.bits;
    for (std::size_t y = 0; y < height; ++y) {
        // Source rows are packed back to back, with no padding between them.
        const Sample* source = raw + y * width;
        std::uint8_t* dest = bits + (height - 1 - y) * stride;
        for (std::size_t x = gatheredPixels(source, width, lookup, dest); x < width; ++x)
            dest[x] = lookup[source[x]];
    }
}

// 8-bit tables keep the low byte of each entry; any other width keeps the high byte. Example:
// 0x1234 gives 0x34 or 0x12.
std::uint8_t lutByte(unsigned short word, unsigned char lutBits) {
    return static_cast<std::uint8_t>(lutBits == 8 ? word & 0xFF : word >> 8);
}

// memcpy reads a 16-bit sample without relying on the buffer's alignment.
unsigned rawSample(const std::uint8_t* raw, std::size_t sampleBytes, std::size_t i) {
    if (sampleBytes == 1)
        return raw[i];
    std::uint16_t word;
    std::memcpy(&word, raw + 2 * i, sizeof(word));
    return word;
}

void* colorTableDib(const RawImageAccess& source, const CRawImgDesc& desc,
                    const unsigned short* lut[3], unsigned entries, unsigned char lutBits) {
    void* dib = platform::newPackedDib(desc.width, desc.height, 8, entries);
    if (!dib) {
        gravon::diagnostic("kvMakeDibFromRawPaletteImg () : Out of memory for " +
                           std::to_string(dibBytes(desc, 8, entries)) + " bytes");
        return nullptr;
    }
    LockedBlock block(dib);
    const DibLayout layout = *platform::describeDib(block);
    // Bitmap colour table entries are blue, green, red, reserved, hence lut[2] first.
    for (unsigned i = 0; i < entries; ++i)
        layout.table[i] = {lutByte(lut[2][i], lutBits), lutByte(lut[1][i], lutBits),
                           lutByte(lut[0][i], lutBits), 0};
    const std::size_t sampleBytes = gravon::rawSampleBytes(desc.bits);
    for (unsigned y = 0; y < desc.height; ++y) {
        std::uint8_t* dest = layout.bits + std::size_t{desc.height - 1u - y} * layout.stride;
        for (unsigned x = 0; x < desc.width; ++x) {
            // Wider stored indices are held inside the table that the bitmap carries.
            const unsigned index =
                rawSample(source.bytes(), sampleBytes, std::size_t{y} * desc.width + x);
            // 8-bit samples are stored as they are, even at or past `entries`; wider samples are
            // clamped. Example: with 100 entries, 150 becomes 99.
            dest[x] = static_cast<std::uint8_t>(sampleBytes == 1 || index < entries ? index
                                                                                    : entries - 1);
        }
    }
    return dib;
}

// More than 256 entries cannot fit an 8-bit colour table, so each pixel is looked up into 24-bit
// blue, green, red bytes.
void* trueColorLookupDib(const RawImageAccess& source, const CRawImgDesc& desc,
                         const unsigned short* lut[3], unsigned entries, unsigned char lutBits) {
    void* dib = platform::newPackedDib(desc.width, desc.height, 24, 0);
    if (!dib) {
        gravon::diagnostic("kvMakeDibFromRawPaletteImg () : Out of memory for " +
                           std::to_string(dibBytes(desc, 24, 0)) + " bytes");
        return nullptr;
    }
    LockedBlock block(dib);
    const DibLayout layout = *platform::describeDib(block);
    const std::size_t sampleBytes = gravon::rawSampleBytes(desc.bits);
    for (unsigned y = 0; y < desc.height; ++y) {
        std::uint8_t* dest = layout.bits + std::size_t{desc.height - 1u - y} * layout.stride;
        for (unsigned x = 0; x < desc.width; ++x) {
            unsigned k = rawSample(source.bytes(), sampleBytes, std::size_t{y} * desc.width + x);
            // Indices past the table use its last entry.
            if (k >= entries)
                k = entries - 1;
            dest[3 * x] = lutByte(lut[2][k], lutBits);
            dest[3 * x + 1] = lutByte(lut[1][k], lutBits);
            dest[3 * x + 2] = lutByte(lut[0][k], lutBits);
        }
    }
    return dib;
}

} // namespace

void* kvMakeDibFromRawImg(void* raw, CRawImgDesc* desc, unsigned short levels) {
    // Indices must fit one byte, and the grey ramp below divides by levels - 1, so levels must lie
    // in 2..256.
    if (!desc || levels < 2 || levels > 256)
        return nullptr;
    const std::size_t sampleBytes = gravon::rawSampleBytes(desc->bits);
    RawImageAccess source(raw, *desc, sampleBytes);
    if (!source.valid())
        return nullptr;
    void* dib = platform::newPackedDib(desc->width, desc->height, 8, levels);
    if (!dib) {
        gravon::diagnostic("kvMakeDibFromRawImg () : Out of Memory");
        return nullptr;
    }
    LockedBlock block(dib);
    const DibLayout layout = *platform::describeDib(block);
    for (unsigned i = 0; i < levels; ++i) {
        // Evenly spaced greys: 4 levels give 0, 85, 170, 255.
        const auto grey = static_cast<std::uint8_t>(i * 255 / (levels - 1u));
        // Inversion flips only the colour table; the indices written per pixel stay the same.
        const std::uint8_t shown = desc->invert ? 255 - grey : grey;
        layout.table[i] = {shown, shown, shown, 0};
    }
    const std::vector<std::uint8_t> table =
        windowTable(*desc, sampleBytes == 1 ? 256 : 65536, levels);
    if (sampleBytes == 1)
        remapRows(source.bytes(), *desc, table, layout);
    else
        remapRows(reinterpret_cast<const std::uint16_t*>(source.bytes()), *desc, table, layout);
    return dib;
}

void* kvMakeDibFromRawRGBImg(void* raw, CRawImgDesc* desc) {
    if (!desc)
        return nullptr;
    // RGB pixels are taken as three interleaved bytes, red first.
    RawImageAccess source(raw, *desc, gravon::kRgbPixelBytes);
    if (!source.valid())
        return nullptr;
    void* dib = platform::newPackedDib(desc->width, desc->height, 24, 0);
    if (!dib) {
        gravon::diagnostic("kvMakeDibFromRawRGBImg () : Out of Memory");
        return nullptr;
    }
    LockedBlock block(dib);
    const DibLayout layout = *platform::describeDib(block);
    for (unsigned y = 0; y < desc->height; ++y) {
        const std::uint8_t* rgb = source.bytes() + std::size_t{y} * desc->width * 3;
        std::uint8_t* bgr = layout.bits + std::size_t{desc->height - 1u - y} * layout.stride;
        // `x` steps through bytes, three per pixel, and the same offset serves both rows.
        for (unsigned x = 0; x < 3u * desc->width; x += 3) {
            bgr[x] = rgb[x + 2];
            bgr[x + 1] = rgb[x + 1];
            bgr[x + 2] = rgb[x];
        }
    }
    return dib;
}

void* kvMakeDibFromRawPaletteImg(void* raw, CRawImgDesc* desc, unsigned short* red,
                                 unsigned short* green, unsigned short* blue,
                                 unsigned short entries, unsigned char lutBits,
                                 std::size_t lutWords) {
    // A descriptor count of 0 stands for a full 16-bit table.
    const unsigned tableEntries = entries == 0 ? 65536u : entries;
    // The lookups read up to index tableEntries - 1, so each table must hold at least that many
    // words.
    if (!desc || !red || !green || !blue || lutWords < tableEntries)
        return nullptr;
    RawImageAccess source(raw, *desc, gravon::rawSampleBytes(desc->bits));
    if (!source.valid())
        return nullptr;
    const unsigned short* lut[3] = {red, green, blue};
    // Up to 256 entries the palette fits the bitmap's own colour table.
    if (tableEntries <= 256)
        return colorTableDib(source, *desc, lut, tableEntries, lutBits);
    return trueColorLookupDib(source, *desc, lut, tableEntries, lutBits);
}
