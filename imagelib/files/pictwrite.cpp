/*
 * Writes an 8-bit bitmap as a version 2 PICT file built in memory. The file holds, in order, the
 * 512-byte preamble, the picture header and clip region, and one packed-bits pixel map opcode with
 * its colour table and rectangles. The PackBits rows and the end opcode follow. kvWritePict
 * refuses other depths and widths over 0x7FFF, then stores the buffer with one writeFully call;
 * every multi-byte field is big-endian.
 */
#include "pictfile.h"

#include "imagelib/files/bytebuffer.h"
#include "imagelib/files/dibrows.h"
#include "imagelib/files/packbits.h"
#include "imagelib/files/stdiofile.h"

#include <algorithm>
#include <optional>

namespace {

using gravon::ByteBuffer;

constexpr std::size_t kPreambleBytes = 512;
// Rows up to this width carry a one-byte packed length, and wider rows carry two bytes. A 250-byte
// row packs to at most 250 + 2 = 252 bytes, with two literal headers, which still fits in one
// byte.
constexpr int kLongestShortRow = 250;
// PICT readers take rows of fewer bytes as stored unpacked, without a length.
constexpr int kShortestPackedRow = 8;
// The row-bytes field keeps its top bit for the pixel-map flag.
constexpr int kWidestRow = 0x7FFF;

void putPreamble(ByteBuffer& out, unsigned width, unsigned height) {
    std::vector<std::uint8_t> preamble(kPreambleBytes, 0);
    const char* signature = "IPICIMAG";
    std::copy(signature, signature + 8, preamble.begin());
    // Height comes first, then width, each as a big-endian 16-bit value.
    preamble[8] = static_cast<std::uint8_t>(height >> 8);
    preamble[9] = static_cast<std::uint8_t>(height);
    preamble[10] = static_cast<std::uint8_t>(width >> 8);
    preamble[11] = static_cast<std::uint8_t>(width);
    preamble[13] = 0x4E;
    preamble[14] = 0x04;
    preamble[17] = 0x14;
    preamble[115] = 0x1E;
    preamble[117] = 0x08;
    for (int at : {118, 119, 126, 127, 134, 135, 136, 137, 138, 139, 144, 145, 146, 147, 148, 149,
                   152, 153, 159})
        preamble[static_cast<std::size_t>(at)] = 0xFF;
    preamble[170] = 0x6D;
    preamble[171] = 0x6D;
    preamble[173] = 0x07;
    out.bytes.insert(out.bytes.end(), preamble.begin(), preamble.end());
}

void putRect(ByteBuffer& out, unsigned top, unsigned left, unsigned bottom, unsigned right) {
    out.put16be(top);
    out.put16be(left);
    out.put16be(bottom);
    out.put16be(right);
}

void putHeader(ByteBuffer& out, unsigned width, unsigned height) {
    out.put16be(0x4F6E); // picture size
    putRect(out, 0, 0, height, width);
    out.put16be(0x0011); // version
    out.put16be(0x02FF);
    out.put16be(0x0C00); // header
    out.put32be(0xFFFFFFFF);
    out.put32be(0);
    out.put32be(0);
    // Height and width go into the top 16 bits, as whole numbers in 16.16 fixed point.
    out.put32be(height << 16);
    out.put32be(width << 16);
    out.put32be(0);
    out.put16be(0x001E); // default highlight
    out.put16be(0x0001); // clip region
    out.put16be(10);
    // As a signed 16-bit value, near reads -30000, so the clip rectangle runs from -30000 to 30000
    // on both axes.
    const unsigned far = 30000, near = 0x10000 - 30000;
    putRect(out, near, near, far, far);
}

void putPixMap(ByteBuffer& out, const platform::DibLayout& dib, unsigned width, unsigned height) {
    out.put16be(0x0098); // packed bits rectangle
    // Row bytes equal the width at one byte per pixel, with the top bit set as the pixel-map flag.
    out.put16be(0x8000 | width);
    putRect(out, 0, 0, height, width);
    out.put16be(0);          // pixmap version
    out.put16be(0);          // pack type
    out.put32be(0);          // pack size
    out.put32be(0x00480000); // 72 dpi across
    out.put32be(0x00480000); // and down
    out.put16be(0);          // pixel type
    out.put16be(8);          // pixel size
    out.put16be(1);          // components
    out.put16be(8);          // component size
    out.put32be(0);          // plane bytes
    out.put32be(0x00001F10); // colour table field
    out.put32be(0);          // reserved
    // No more than 256 table entries are written; the count goes out as colors - 1.
    const unsigned colors = std::min(dib.colors, 256u);
    out.put32be(0x000004A0); // table seed
    out.put16be(0x8000);     // table flags
    out.put16be(colors - 1);
    for (unsigned i = 0; i < colors; ++i) {
        out.put16be(0x8000);
        out.put16be(unsigned{dib.table[i].rgbRed} << 8);
        out.put16be(unsigned{dib.table[i].rgbGreen} << 8);
        out.put16be(unsigned{dib.table[i].rgbBlue} << 8);
    }
    putRect(out, 0, 0, height, width); // source
    putRect(out, 0, 0, height, width); // destination
    out.put16be(0);                    // copy mode
}

void putRows(ByteBuffer& out, const platform::DibLayout& dib) {
    // start marks where the rows begin, so the padding check counts only row bytes.
    const std::size_t start = out.bytes.size();
    std::vector<std::uint8_t> packed;
    for (int y = 0; y < dib.height; ++y) {
        if (dib.width < kShortestPackedRow) {
            const std::uint8_t* row = gravon::topDownRow(dib, y);
            out.bytes.insert(out.bytes.end(), row, row + dib.width);
            continue;
        }
        packed.clear();
        gravon::packBitsRow({gravon::topDownRow(dib, y), static_cast<std::size_t>(dib.width)},
                            packed);
        if (dib.width > kLongestShortRow)
            out.put16be(static_cast<unsigned>(packed.size()));
        else
            out.put8(static_cast<unsigned>(packed.size()));
        out.bytes.insert(out.bytes.end(), packed.begin(), packed.end());
    }
    // Pads the row data to an even number of bytes before the end opcode.
    if ((out.bytes.size() - start) % 2 != 0)
        out.put8(0);
}

} // namespace

int kvWritePict(HWND, void* dib, const char* path) {
    platform::LockedBlock block(dib);
    const std::optional<platform::DibLayout> layout = platform::describeDib(block);
    if (!layout || layout->bitCount != 8 || layout->width > kWidestRow)
        return 0;
    gravon::StdioFile file = gravon::openStdio(path, "wb");
    if (!file)
        return 0;
    const auto width = static_cast<unsigned>(layout->width);
    const auto height = static_cast<unsigned>(layout->height);
    ByteBuffer out;
    putPreamble(out, width, height);
    putHeader(out, width, height);
    putPixMap(out, *layout, width, height);
    putRows(out, *layout);
    out.put16be(0x00FF);
    const bool written = gravon::writeFully(file.get(), out.bytes.data(), out.bytes.size());
    // The stream is released to fclose so the closer does not close it twice; a failed close
    // returns 0.
    return written && std::fclose(file.release()) == 0 ? 1 : 0;
}
