/*
 * Reads a TIFF file into a new 8-bit grey or palette bitmap, or a 24-bit bitmap. kvReadTiff opens
 * the file with libtiff's messages silenced and gathers depth, sample count, photometric form and
 * size into a TiffImage. It refuses depths outside 1 to 16 and sample counts other than 1, 3 or 4.
 * It then sizes one scanline buffer, has the whole allocation accepted as a picture claim, and
 * lets newBitmapFor pick the bitmap kind and fill any palette table. Each scanline is read by
 * libtiff and turned by convertRow into one bitmap row, from the top of the picture down.
 */
#include "tifffile.h"

#include "imagelib/bitmap/diagnostic.h"
#include "imagelib/files/dibrows.h"
#include "imagelib/files/pictureclaim.h"
#include "imagelib/files/tiffhandle.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

#include <tiffio.h>

using gravon::diagnostic;
using platform::DibLayout;

namespace {

// The tag values the reader decides by, read once by readAttributes. Width and height stay 0 when
// their tags are missing, since the struct starts zeroed.
struct TiffImage {
    std::uint16_t bits;
    std::uint16_t samples;
    std::uint16_t photometric;
    std::uint32_t width;
    std::uint32_t height;
};

// One grey or palette sample, or three colour samples with at most one extra (alpha) sample,
// which is passed over.
bool showableSampleCount(std::uint16_t samples) {
    return samples == 1 || samples == 3 || samples == 4;
}

TiffImage readAttributes(TIFF* tiff) {
    TiffImage image{};
    // A missing depth or sample count takes libtiff's default. Photometric has no default, so its
    // absence is reported and the image is read as one grey sample.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &image.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &image.samples);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &image.photometric)) {
        diagnostic("error getting photometric");
        image.photometric = PHOTOMETRIC_MINISBLACK;
    }
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &image.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &image.height);
    // These checks only print. kvReadTiff makes the decision, and it accepts depths up to 16
    // despite the second message.
    if (!showableSampleCount(image.samples))
        diagnostic("can only handle 1-channel gray scale or 1- or 3-channel color");
    if (image.bits > 10)
        diagnostic("bits/sample is too large - try reconfiguring with PGM_BIGGRAYS\n"
                   "or without PPM_PACKCOLORS");
    return image;
}

// Sample `index` of a row packed most significant bits first, `bits` wide (1 to 16).
unsigned sampleAt(const std::uint8_t* line, std::size_t index, int bits) {
    if (bits == 8)
        return line[index];
    if (bits == 16) {
        std::uint16_t word;
        // memcpy reads the two bytes in host order without assuming the row is aligned for a
        // 16-bit load.
        std::memcpy(&word, line + 2 * index, 2);
        return word;
    }
    unsigned value = 0;
    std::size_t bit = index * static_cast<std::size_t>(bits);
    // Other depths are gathered bit by bit. With 4 bits, sample 3 starts at bit 12 and is the low
    // half of byte 1.
    for (int i = 0; i < bits; ++i, ++bit)
        value = value << 1 | ((line[bit / 8] >> (7 - bit % 8)) & 1);
    return value;
}

// A sample of any depth on the 0 to 255 scale; 8-bit samples are kept as they are.
std::uint8_t toByte(unsigned sample, unsigned maximum) {
    // The product stays below 2^32 even for 16-bit samples. A 4-bit 15 gives 255, and a 12-bit
    // 2048 gives 2048 × 255 / 4095 = 127 after truncation.
    return static_cast<std::uint8_t>(maximum == 255 ? sample : sample * 255 / maximum);
}

// The low byte of a 16-bit component is only its copy in ×257-coded maps; the high byte holds
// the colour in every map.
bool setPaletteTable(TIFF* tiff, const DibLayout& dib) {
    std::uint16_t *red, *green, *blue;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) {
        diagnostic("error getting colormaps");
        return false;
    }
    // Entries are stored blue, green, red, as the bitmap table wants. A component of 0x7B00 or
    // 0x7B7B both give 0x7B.
    for (unsigned i = 0; i < dib.colors; ++i)
        dib.table[i] = {static_cast<std::uint8_t>(blue[i] >> 8),
                        static_cast<std::uint8_t>(green[i] >> 8),
                        static_cast<std::uint8_t>(red[i] >> 8), 0};
    return true;
}

void convertRow(const TiffImage& image, const std::uint8_t* line, std::uint8_t* row) {
    // For 16 bits this is 65535, which toByte divides by.
    const unsigned maximum = (1u << image.bits) - 1;
    const std::size_t samples = image.samples;
    for (std::size_t x = 0; x < image.width; ++x) {
        // A pixel's samples lie next to each other, so stepping by the sample count passes over
        // the fourth sample of RGBA without reading it.
        const std::size_t first = x * samples;
        switch (image.photometric) {
        case PHOTOMETRIC_MINISWHITE:
            row[x] = toByte(maximum - sampleAt(line, first, image.bits), maximum);
            break;
        case PHOTOMETRIC_MINISBLACK:
            row[x] = toByte(sampleAt(line, first, image.bits), maximum);
            break;
        case PHOTOMETRIC_RGB:
            for (int c = 0; c < 3; ++c)
                row[3 * x + 2 - c] = toByte(sampleAt(line, first + c, image.bits), maximum);
            break;
        case PHOTOMETRIC_PALETTE:
            // Palette indices are copied without scaling, since they address the table.
            row[x] = static_cast<std::uint8_t>(sampleAt(line, first, image.bits));
            break;
        default:
            // Any other photometric form leaves the row as newBitmapFor made it.
            return;
        }
    }
}

void* newBitmapFor(TIFF* tiff, const TiffImage& image) {
    switch (image.photometric) {
    case PHOTOMETRIC_RGB:
        // Only 1, 3 and 4 samples get past kvReadTiff's check, so this catches an RGB file with
        // one sample.
        if (image.samples < 3) {
            diagnostic("can only handle 1-channel gray scale or 1- or 3-channel color");
            return nullptr;
        }
        return platform::newPackedDib(image.width, image.height, 24, 0);
    case PHOTOMETRIC_PALETTE: {
        if (image.bits > 8) {
            // An index of more than 8 bits has no place in an 8-bit bitmap.
            if (image.bits > 10)
                diagnostic("too many colors");
            return nullptr;
        }
        // The table has 1 << bits entries: 16 for a 4-bit file, 256 for 8 bits.
        void* dib = platform::newPackedDib(image.width, image.height, 8, 1u << image.bits);
        platform::LockedBlock block(dib);
        if (const std::optional<DibLayout> layout = platform::describeDib(block))
            setPaletteTable(tiff, *layout);
        return dib;
    }
    case PHOTOMETRIC_MASK:
        diagnostic("don't know how to handle PHOTOMETRIC_MASK");
        [[fallthrough]];
    default:
        // Mask, separated and every other form become a grey bitmap.
        return gravon::newGreyDib(image.width, image.height);
    }
}

} // namespace

void* kvReadTiff(HWND, const char* path) {
    const gravon::TiffFile tiff = gravon::openQuietTiff(path, "r");
    if (!tiff) {
        diagnostic("error opening input file as TIFF");
        return nullptr;
    }
    const TiffImage image = readAttributes(tiff.get());
    // sampleAt handles depths 1 to 16 only.
    if (image.bits == 0 || image.bits > 16 || !showableSampleCount(image.samples))
        return nullptr;
    // Big enough for the samples the conversion reads, whatever the file's layout (planes,
    // tiles) makes libtiff's own scanline size. The sample count and depth are small now, so
    // that the product cannot overflow.
    const std::uint64_t needed =
        (std::uint64_t{image.width} * image.samples * image.bits + 7) / 8;
    // For a 23-pixel RGB row of 16-bit samples, needed is 23 × 3 × 16 = 1104 bits, or 138 bytes.
    // libtiff's scanline size is used instead when it is larger.
    const std::uint64_t lineBytes =
        std::max<std::uint64_t>(needed, std::max<std::uint64_t>(0, TIFFScanlineSize64(tiff.get())));
    const bool colour = image.photometric == PHOTOMETRIC_RGB;
    gravon::PictureClaim claim;
    claim.width = image.width;
    claim.height = image.height;
    // The claim counts the bitmap header and room for a 1024-entry table unless the bitmap is
    // 24-bit. It adds the pixel rows, at the width capped by kMaxPictureSide, and the scanline
    // buffer.
    claim.bytes = sizeof(platform::BITMAPINFOHEADER) + (colour ? 0 : 4 * 1024) +
                  platform::dibStride(std::min<std::uint64_t>(image.width, gravon::kMaxPictureSide),
                                      colour ? 24 : 8) *
                      std::uint64_t{image.height} +
                  lineBytes;
    std::error_code error;
    // A file whose size cannot be read is refused, just like a refused claim.
    claim.fileBytes = std::filesystem::file_size(path, error);
    claim.coding = gravon::PixelCoding::Coded;
    if (error || !gravon::acceptPictureClaim("kvReadTiff", claim))
        return nullptr;
    void* dib = newBitmapFor(tiff.get(), image);
    if (!dib)
        return nullptr;
    // Zero-filled, so any padding past the samples starts as 0.
    std::unique_ptr<std::uint8_t[]> line(new (std::nothrow) std::uint8_t[lineBytes]());
    if (!line) {
        diagnostic("can't allocate memory for scanline buffer");
        platform::globalFree(dib);
        return nullptr;
    }
    {
        platform::LockedBlock block(dib);
        const DibLayout layout = *platform::describeDib(block);
        for (std::uint32_t k = 0; k < image.height; ++k) {
            TIFFReadScanline(tiff.get(), line.get(), k, 0);
            // Row k of the file goes to row k from the top of the bitmap through topDownRow,
            // whatever the bitmap's own row order.
            convertRow(image, line.get(), gravon::topDownRow(layout, static_cast<int>(k)));
        }
    }
    return dib;
}
