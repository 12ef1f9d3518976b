/*
 * Writes a bitmap as an uncompressed TIFF, one scanline per bitmap row from the top down. Bitmaps
 * of 8 bits or fewer go out as one index byte per pixel with a 256-entry colour map; deeper ones
 * go out as 8-bit RGB through rgbRowTopDown. setTags runs before the first TIFFWriteScanline, as
 * libtiff lays out the file from those tags. A failed row is reported and the rest are still
 * written. 0 comes back only when the bitmap cannot be described, the file cannot be opened or the
 * row buffer cannot be allocated.
 */
#include "tifffile.h"

#include "imagelib/bitmap/diagnostic.h"
#include "imagelib/files/dibrows.h"
#include "imagelib/files/tiffhandle.h"
#include "platform/diblayout.h"
#include "platform/ui.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include <tiffio.h>

using platform::DibLayout;

namespace {

// The strip size that the rows per strip are worked out from.
constexpr std::size_t kStripBytes = 8192;

// The 8-bit colour map: every component × 257, entries past the bitmap's colours 0.
void setColorMap(TIFF* tiff, const DibLayout& dib) {
    // Zero-initialised, so entries past the bitmap's colours stay 0. The × 257 maps 255 to 65535
    // and 0 to 0.
    std::array<std::uint16_t, 256> red{}, green{}, blue{};
    for (unsigned i = 0; i < std::min(dib.colors, 256u); ++i) {
        red[i] = static_cast<std::uint16_t>(dib.table[i].rgbRed * 257);
        green[i] = static_cast<std::uint16_t>(dib.table[i].rgbGreen * 257);
        blue[i] = static_cast<std::uint16_t>(dib.table[i].rgbBlue * 257);
    }
    TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
}

// A 100-pixel palette row gives 8192 / 100 = 81 rows per strip; a 50-pixel RGB row of 150 bytes
// gives 54.
void setTags(TIFF* tiff, const DibLayout& dib, bool palette, std::size_t rowBytes) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(dib.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(dib.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    // Matches writing scanline 0 from the picture's top row.
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tiff, TIFFTAG_DOCUMENTNAME, "DICOM Conversion");
    TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, "DICOM file");
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, palette ? 1 : 3);
    // Rows wider than a strip still need one row per strip: 0 is no valid strip height.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                 static_cast<std::uint32_t>(std::max<std::size_t>(1, kStripBytes / rowBytes)));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (palette)
        setColorMap(tiff, dib);
}

// Picture row `y` as one index byte per pixel.
void indexRow(const DibLayout& dib, int y, std::uint8_t* out) {
    const std::uint8_t* row = gravon::topDownRow(dib, y);
    for (int x = 0; x < dib.width; ++x) {
        switch (dib.bitCount) {
        case 8:
            out[x] = row[x];
            break;
        case 4:
            // Two pixels share a byte, the left one in the high half, so x = 5 is the low half of
            // byte 2.
            out[x] = x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
            break;
        default:
            // One-bit rows put the left pixel in the top bit, so x = 10 is bit 5 of byte 1.
            out[x] = (row[x / 8] >> (7 - x % 8)) & 1;
        }
    }
}

} // namespace

int kvWriteTiff(HWND, void* dib, const char* path) {
    platform::LockedBlock block(dib);
    const std::optional<DibLayout> layout = platform::describeDib(block);
    if (!layout)
        return 0;
    const gravon::TiffFile tiff = gravon::openQuietTiff(path, "w");
    if (!tiff) {
        platform::ui().messageBox(
            QString::asprintf("TiffFile :\nCan't open %s\n", path ? path : ""), "Error",
            platform::Buttons::Ok, platform::Icon::Error);
        return 0;
    }
    const bool palette = layout->bitCount <= 8;
    // A 100-pixel row takes 100 bytes as palette indices or 300 as RGB.
    const std::size_t rowBytes = static_cast<std::size_t>(layout->width) * (palette ? 1 : 3);
    std::unique_ptr<std::uint8_t[]> row(new (std::nothrow) std::uint8_t[rowBytes]);
    if (!row) {
        gravon::diagnostic("TIFF conversion can't allocate memory for row buffer");
        return 0;
    }
    setTags(tiff.get(), *layout, palette, rowBytes);
    for (int y = 0; y < layout->height; ++y) {
        if (palette)
            indexRow(*layout, y, row.get());
        else
            gravon::rgbRowTopDown(*layout, y, row.get());
        // TIFFWriteScanline returns -1 when a row cannot be written.
        if (TIFFWriteScanline(tiff.get(), row.get(), static_cast<std::uint32_t>(y), 0) < 0)
            gravon::diagnostic("failed a scanline write on row " + std::to_string(y));
    }
    // Flushes the file before the handle closes it at the end of the scope.
    TIFFFlush(tiff.get());
    return 1;
}
