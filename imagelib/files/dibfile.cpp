#include "dibfile.h"

#include "imagelib/bitmap/diagnostic.h"
#include "imagelib/bitmap/packeddib.h"
#include "imagelib/files/bmprle.h"
#include "imagelib/files/dibreader.h"
#include "imagelib/files/pictureclaim.h"
#include "imagelib/files/stdiofile.h"
#include "platform/diblayout.h"
#include "platform/gdi.h"
#include "platform/ui.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using platform::BITMAPCOREHEADER;
using platform::BITMAPFILEHEADER;
using platform::BITMAPINFOHEADER;
using platform::LockedBlock;
using platform::RGBQUAD;

namespace {

constexpr std::uint16_t kBitmapType = 0x4D42; // "BM" read as a little-endian word

// What the file's headers say, widened to the 40-byte form, and where its table starts.
struct FileBitmap {
    BITMAPINFOHEADER header;
    bool core;
    long tableOffset;
    std::uint32_t bitsOffset;
};

std::optional<FileBitmap> readHeaders(std::FILE* file) {
    BITMAPFILEHEADER fileHeader;
    if (!gravon::readFully(file, &fileHeader, sizeof(fileHeader)) ||
        fileHeader.bfType != kBitmapType)
        return std::nullopt;
    std::uint8_t start[sizeof(BITMAPINFOHEADER)];
    if (!gravon::readFully(file, start, sizeof(BITMAPCOREHEADER)))
        return std::nullopt;
    FileBitmap bitmap{};
    bitmap.bitsOffset = fileHeader.bfOffBits;
    std::uint32_t headerSize;
    std::memcpy(&headerSize, start, sizeof(headerSize));
    if (headerSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, start, sizeof(core));
        bitmap.core = true;
        bitmap.header.biWidth = core.bcWidth;
        bitmap.header.biHeight = core.bcHeight;
        bitmap.header.biPlanes = core.bcPlanes;
        bitmap.header.biBitCount = core.bcBitCount;
    } else {
        // Later header versions begin with the 40-byte layout; their extra fields are dropped,
        // and the colour table follows the whole header as the file declares it.
        if (headerSize < sizeof(BITMAPINFOHEADER) ||
            !gravon::readFully(file, start + sizeof(BITMAPCOREHEADER),
                               sizeof(BITMAPINFOHEADER) - sizeof(BITMAPCOREHEADER)))
            return std::nullopt;
        std::memcpy(&bitmap.header, start, sizeof(bitmap.header));
    }
    bitmap.header.biSize = sizeof(BITMAPINFOHEADER);
    bitmap.tableOffset = static_cast<long>(sizeof(BITMAPFILEHEADER) + headerSize);
    return bitmap;
}

bool plausible(const BITMAPINFOHEADER& header) {
    const int bits = header.biBitCount;
    return header.biWidth > 0 && header.biWidth <= platform::kMaxDibSide && header.biHeight != 0 &&
           header.biHeight >= -platform::kMaxDibSide && header.biHeight <= platform::kMaxDibSide &&
           (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) &&
           header.biClrUsed <= 0xFFFF;
}

// The colour count rule, and the image size of uncompressed rows. Colours-used is set to the
// count; only bitmaps up to 8 bits get a full table when it is 0.
void completeHeader(BITMAPINFOHEADER& header) {
    if (header.biClrUsed == 0 && header.biBitCount <= 8)
        header.biClrUsed = 1u << header.biBitCount;
    const std::size_t rows = platform::dibStride(header.biWidth, header.biBitCount) *
                             static_cast<std::size_t>(std::abs(header.biHeight));
    // Uncompressed rows have a known size whatever the field claims; a short claim would
    // leave readers of the block past its end.
    if (header.biSizeImage == 0 || header.biCompression == platform::BI_RGB)
        header.biSizeImage = static_cast<std::uint32_t>(rows);
}

bool readTable(std::FILE* file, const FileBitmap& bitmap, unsigned colors, RGBQUAD* table) {
    if (std::fseek(file, bitmap.tableOffset, SEEK_SET) != 0)
        return false;
    if (!bitmap.core)
        return gravon::readFully(file, table, 4 * std::size_t{colors});
    std::vector<platform::RGBTRIPLE> triples(colors);
    if (!gravon::readFully(file, triples.data(), 3 * std::size_t{colors}))
        return false;
    for (unsigned i = 0; i < colors; ++i)
        table[i] = {triples[i].rgbtBlue, triples[i].rgbtGreen, triples[i].rgbtRed, 0};
    return true;
}

// A PackedDib keeps its rows bottom-up; files may store them top-down (negative height).
void makeBottomUp(BITMAPINFOHEADER* header, std::uint8_t* bits) {
    if (header->biHeight > 0)
        return;
    header->biHeight = -header->biHeight;
    const std::size_t stride = platform::dibStride(header->biWidth, header->biBitCount);
    std::vector<std::uint8_t> swap(stride);
    for (int top = 0, bottom = header->biHeight - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = bits + static_cast<std::size_t>(top) * stride;
        std::uint8_t* b = bits + static_cast<std::size_t>(bottom) * stride;
        std::memcpy(swap.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, swap.data(), stride);
    }
}

bool isRunLengthCoded(const BITMAPINFOHEADER& header) {
    return (header.biCompression == gravon::kBmpRle8 && header.biBitCount == 8) ||
           (header.biCompression == gravon::kBmpRle4 && header.biBitCount == 4);
}

// The pixel bits at the file's bits offset (or right after the table): uncompressed rows as they
// are, run-length coded ones expanded.
bool readBits(std::FILE* file, const FileBitmap& bitmap, bool runLengthCoded, std::size_t fileBytes,
              BITMAPINFOHEADER* target) {
    if (bitmap.bitsOffset != 0 &&
        std::fseek(file, static_cast<long>(bitmap.bitsOffset), SEEK_SET) != 0)
        return false;
    auto* rows = reinterpret_cast<std::uint8_t*>(target + 1) + 4 * std::size_t{target->biClrUsed};
    if (!runLengthCoded)
        return gravon::readFully(file, rows, target->biSizeImage);
    const std::size_t codedBytes = bitmap.header.biSizeImage != 0
                                       ? std::size_t{bitmap.header.biSizeImage}
                                       : gravon::bytesLeft(file);
    if (codedBytes > fileBytes)
        return false;
    std::vector<std::uint8_t> coded(codedBytes);
    return gravon::readFully(file, coded.data(), coded.size()) &&
           gravon::expandBmpRle(coded, target->biBitCount, target->biWidth, target->biHeight,
                                platform::dibStride(target->biWidth, target->biBitCount), rows);
}

} // namespace

namespace gravon {

void* readDibStream(std::FILE* file, std::size_t maxRowsBytes) {
    std::optional<FileBitmap> bitmap = readHeaders(file);
    if (!bitmap || !plausible(bitmap->header))
        return nullptr;
    const bool runLengthCoded = isRunLengthCoded(bitmap->header);
    if (bitmap->header.biHeight < 0 && bitmap->header.biCompression != platform::BI_RGB)
        return nullptr;
    // The block holds the header as the library knows it: expanded rows are uncompressed.
    BITMAPINFOHEADER header = bitmap->header;
    if (runLengthCoded)
        header.biCompression = platform::BI_RGB;
    completeHeader(header);
    const std::size_t tableBytes = 4 * std::size_t{header.biClrUsed};
    const std::size_t total = sizeof(header) + tableBytes + header.biSizeImage;
    // Whatever the header claims must be in the file before it is allocated; coded rows only
    // as far as their codes can reach, and within the caller's ceiling.
    const std::size_t fileBytes = bytesLeft(file);
    PictureClaim claim;
    claim.width = static_cast<std::uint64_t>(header.biWidth);
    claim.height = static_cast<std::uint64_t>(std::abs(header.biHeight));
    claim.bytes = total;
    claim.fileBytes = fileBytes;
    claim.coding = runLengthCoded ? PixelCoding::Coded : PixelCoding::Plain;
    claim.neededFileBytes = header.biSizeImage;
    if (!acceptPictureClaim("kvReadDib", claim) || header.biSizeImage > maxRowsBytes)
        return nullptr;
    void* dib = platform::globalAlloc(total);
    if (!dib)
        return nullptr;
    bool complete;
    {
        LockedBlock block(dib);
        auto* target = reinterpret_cast<BITMAPINFOHEADER*>(block.bytes());
        *target = header;
        complete =
            readTable(file, *bitmap, header.biClrUsed, reinterpret_cast<RGBQUAD*>(target + 1)) &&
            readBits(file, *bitmap, runLengthCoded, fileBytes, target);
        if (complete && header.biCompression == platform::BI_RGB)
            makeBottomUp(target, reinterpret_cast<std::uint8_t*>(target + 1) + tableBytes);
    }
    if (!complete) {
        platform::globalFree(dib);
        return nullptr;
    }
    return dib;
}

} // namespace gravon

void* kvReadDib(HWND, const char* path) {
    gravon::StdioFile file = gravon::openStdio(path, "rb");
    if (!file) {
        const std::string name = path ? path : "";
        gravon::diagnostic("kvReadDib: Error opening file: " + name);
        platform::ui().messageBox(
            QString("Error opening file %1").arg(QString::fromLocal8Bit(name)), "Error",
            platform::Buttons::Ok, platform::Icon::Warning);
        return nullptr;
    }
    return gravon::readDibStream(file.get(), platform::kMaxDibBytes);
}

int kvWriteDib(HWND, void* dib, const char* path) {
    if (!dib) {
        gravon::diagnostic("kvWriteDib: hDib is NULL");
        return 0;
    }
    LockedBlock block(dib);
    // Compressed display bitmaps (motion-JPEG frames of an AVI export) have no BMP form that
    // a reader would show.
    if (!platform::describeDib(block)) {
        gravon::diagnostic("kvWriteDib: hDib is not an uncompressed bitmap");
        return 0;
    }
    gravon::StdioFile file = gravon::openStdio(path, "wb");
    if (!file)
        return 0;
    const auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.bytes());
    BITMAPFILEHEADER fileHeader{};
    fileHeader.bfType = kBitmapType;
    fileHeader.bfSize = static_cast<std::uint32_t>(block.size() + sizeof(fileHeader));
    fileHeader.bfOffBits = static_cast<std::uint32_t>(sizeof(fileHeader) + header->biSize +
                                                      4 * std::size_t{kvGetDibNumColors(dib)});
    const bool written = gravon::writeFully(file.get(), &fileHeader, sizeof(fileHeader)) &&
                         gravon::writeFully(file.get(), block.bytes(), block.size());
    return written && std::fclose(file.release()) == 0 ? 1 : 0;
}
