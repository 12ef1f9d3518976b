#include "giffile.h"

#include "imagelib/files/dibrows.h"
#include "imagelib/files/giflzw.h"
#include "imagelib/files/gifreader.h"
#include "imagelib/files/pictureclaim.h"
#include "imagelib/files/stdiofile.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Reads the file's bytes front to back; past the end every read yields 0, so that a truncated
// file is read with what it has.
class ByteCursor {
public:
    explicit ByteCursor(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    bool atEnd() const { return position_ >= bytes_.size(); }
    unsigned u8() { return atEnd() ? 0 : bytes_[position_++]; }
    unsigned u16() {
        const unsigned low = u8();
        return low | u8() << 8;
    }
    void skip(std::size_t count) { position_ += std::min(count, bytes_.size() - position_); }
    // Up to `count` bytes appended to `out`.
    void take(std::size_t count, std::vector<std::uint8_t>& out) {
        const std::size_t available = std::min(count, bytes_.size() - position_);
        out.insert(out.end(), bytes_.begin() + static_cast<long>(position_),
                   bytes_.begin() + static_cast<long>(position_ + available));
        position_ += available;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

using ColorTable = std::vector<platform::RGBQUAD>;

ColorTable readTable(ByteCursor& in, unsigned flags) {
    ColorTable table(2u << (flags & 7));
    for (platform::RGBQUAD& entry : table) {
        entry.rgbRed = static_cast<std::uint8_t>(in.u8());
        entry.rgbGreen = static_cast<std::uint8_t>(in.u8());
        entry.rgbBlue = static_cast<std::uint8_t>(in.u8());
    }
    return table;
}

void skipSubBlocks(ByteCursor& in) {
    for (unsigned length = in.u8(); length != 0 && !in.atEnd(); length = in.u8())
        in.skip(length);
}

std::vector<std::uint8_t> joinSubBlocks(ByteCursor& in) {
    std::vector<std::uint8_t> data;
    for (unsigned length = in.u8(); length != 0 && !in.atEnd(); length = in.u8())
        in.take(length, data);
    return data;
}

struct ImageDescriptor {
    int width = 0;
    int height = 0;
    unsigned flags = 0;
};

// Walks the blocks up to the first image descriptor; extensions and unknown bytes are passed.
std::optional<ImageDescriptor> findImage(ByteCursor& in) {
    while (!in.atEnd()) {
        switch (in.u8()) {
        case ',': {
            ImageDescriptor image;
            in.skip(4); // left and top
            image.width = static_cast<int>(in.u16());
            image.height = static_cast<int>(in.u16());
            image.flags = in.u8();
            return image;
        }
        case '!':
            in.u8(); // label
            skipSubBlocks(in);
            break;
        case ';':
            return std::nullopt;
        default:
            break;
        }
    }
    return std::nullopt;
}

// Picture row of the i-th row in the data of an interlaced image: every 8th row from 0, every
// 8th from 4, every 4th from 2, every 2nd from 1.
int interlacedRow(int i, int height) {
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows =
            height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (i < rows)
            return kStart[pass] + i * kStep[pass];
        i -= rows;
    }
    return i;
}

void fillDib(void* dib, const ImageDescriptor& image, const ColorTable& table,
             const std::vector<std::uint8_t>& pixels) {
    platform::LockedBlock block(dib);
    const std::optional<platform::DibLayout> layout = platform::describeDib(block);
    if (!layout)
        return;
    std::copy(table.begin(), table.end(), layout->table);
    const bool interlaced = image.flags & 0x40;
    const auto width = static_cast<std::size_t>(image.width);
    for (int i = 0; i < image.height; ++i) {
        const int y = interlaced ? interlacedRow(i, image.height) : i;
        std::memcpy(gravon::topDownRow(*layout, y),
                    pixels.data() + static_cast<std::size_t>(i) * width, width);
    }
}

std::vector<std::uint8_t> readAll(std::FILE* file) {
    std::vector<std::uint8_t> bytes(gravon::bytesLeft(file));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    return bytes;
}

} // namespace

namespace gravon {

void* readGifImage(std::vector<std::uint8_t> bytes, std::size_t maxPixels) {
    const std::size_t fileBytes = bytes.size();
    ByteCursor in(std::move(bytes));
    in.skip(6); // "GIF" and the version, not enforced
    in.skip(4); // logical screen width and height
    const unsigned screenFlags = in.u8();
    in.skip(2); // background and aspect
    std::optional<ColorTable> global;
    if (screenFlags & 0x80)
        global = readTable(in, screenFlags);
    const std::optional<ImageDescriptor> image = findImage(in);
    if (!image || image->width == 0 || image->height == 0)
        return nullptr;
    ColorTable table;
    if (image->flags & 0x80)
        table = readTable(in, image->flags);
    else if (global)
        table = *global;
    else
        table.assign(2u << (screenFlags & 7), platform::RGBQUAD{0, 0, 0, 0});
    const int codeSize = static_cast<int>(in.u8());
    const std::size_t pixelCount =
        static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height);
    PictureClaim claim;
    claim.width = static_cast<std::uint64_t>(image->width);
    claim.height = static_cast<std::uint64_t>(image->height);
    // The bitmap and the decoded pixels are held at once.
    claim.bytes = 2 * pixelCount + 4 * table.size();
    claim.fileBytes = fileBytes;
    claim.coding = PixelCoding::Coded;
    if (!acceptPictureClaim("kvReadGif", claim) || codeSize > kMaxLzwCodeSize ||
        pixelCount > maxPixels)
        return nullptr;
    // The bitmap first: its size limits keep a hostile descriptor from a giant pixel buffer.
    void* dib =
        platform::newPackedDib(image->width, image->height, 8, static_cast<unsigned>(table.size()));
    if (!dib)
        return nullptr;
    std::vector<std::uint8_t> pixels(pixelCount, 255);
    decodeGifLzw(codeSize, joinSubBlocks(in), pixels);
    fillDib(dib, *image, table, pixels);
    return dib;
}

} // namespace gravon

void* kvReadGif(HWND, const char* path) {
    gravon::StdioFile file = gravon::openStdio(path, "rb");
    if (!file)
        return nullptr;
    return gravon::readGifImage(readAll(file.get()), platform::kMaxDibBytes);
}
