/*
 * Writes an 8-bit bitmap as a GIF87a file. kvWriteGif checks the bitmap's depth and opens the
 * path, and gifFileOf builds the whole file in memory from the bitmap's layout. A single
 * writeFully call then stores the bytes, so nothing reaches the file until they are complete.
 */
#include "giffile.h"

#include "imagelib/files/bytebuffer.h"
#include "imagelib/files/dibrows.h"
#include "imagelib/files/giflzw.h"
#include "imagelib/files/stdiofile.h"

#include <algorithm>
#include <optional>

namespace {

// The whole file of an 8-bit bitmap: screen and image of the bitmap's size, its table as the
// global table (2^8 entries, those past its colours black), pixels from the top row down.
std::vector<std::uint8_t> gifFileOf(const platform::DibLayout& dib) {
    constexpr int kBits = 8;
    gravon::ByteBuffer out;
    out.putText("GIF87a");
    out.put16le(static_cast<unsigned>(dib.width));
    out.put16le(static_cast<unsigned>(dib.height));
    // The packed screen byte holds three fields: 0x80 marks a global table, (8 - 1) << 5 gives the
    // colour resolution, and 8 - 1 gives the table size of 2^(7 + 1) = 256 entries. Together they
    // make 0x80 | 0xE0 | 7 = 0xE7.
    out.put8(0x80 | (kBits - 1) << 5 | (kBits - 1));
    out.put8(0); // background
    out.put8(0); // aspect
    for (unsigned i = 0; i < (1u << kBits); ++i) {
        const platform::RGBQUAD colour = i < dib.colors ? dib.table[i] : platform::RGBQUAD{};
        out.put8(colour.rgbRed);
        out.put8(colour.rgbGreen);
        out.put8(colour.rgbBlue);
    }
    out.put8(',');
    out.put16le(0);
    out.put16le(0);
    out.put16le(static_cast<unsigned>(dib.width));
    out.put16le(static_cast<unsigned>(dib.height));
    out.put8(0); // no local table, not interlaced
    // The LZW minimum code size is never below 2; with 8-bit pixels it is 8, and the same value
    // goes to encodeGifLzw.
    const int codeSize = std::max(kBits, 2);
    out.put8(static_cast<unsigned>(codeSize));
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(dib.width) * static_cast<std::size_t>(dib.height));
    for (int y = 0; y < dib.height; ++y) {
        const std::uint8_t* row = gravon::topDownRow(dib, y);
        pixels.insert(pixels.end(), row, row + dib.width);
    }
    gravon::encodeGifLzw(codeSize, pixels, out.bytes);
    // The trailer byte comes after the coded pixels and ends the file.
    out.put8(';');
    return std::move(out.bytes);
}

} // namespace

int kvWriteGif(HWND, void* dib, const char* path) {
    platform::LockedBlock block(dib);
    const std::optional<platform::DibLayout> layout = platform::describeDib(block);
    if (!layout || layout->bitCount != 8)
        return 0;
    gravon::StdioFile file = gravon::openStdio(path, "wb");
    if (!file)
        return 0;
    const std::vector<std::uint8_t> bytes = gifFileOf(*layout);
    const bool written = gravon::writeFully(file.get(), bytes.data(), bytes.size());
    // release hands the stream to fclose so the closer does not close it a second time; a failed
    // close also makes the result 0.
    return written && std::fclose(file.release()) == 0 ? 1 : 0;
}
