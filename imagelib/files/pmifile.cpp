/*
 * Reads a PMI grey picture. kvReadPmi takes the width and height as big-endian 16-bit values at
 * offset 22 and checks the claim against the bytes past the 1024-byte header. It then creates a
 * grey bitmap, which readRows fills from offset 1024, top row first, one width-byte row at a time.
 */
#include "pmifile.h"

#include "imagelib/files/dibrows.h"
#include "imagelib/files/pictureclaim.h"
#include "imagelib/files/stdiofile.h"

#include <cstdint>
#include <optional>

namespace {

constexpr long kSizeOffset = 22;
constexpr long kPixelOffset = 1024;

bool readRows(std::FILE* file, const platform::DibLayout& dib) {
    if (std::fseek(file, kPixelOffset, SEEK_SET) != 0)
        return false;
    for (int y = 0; y < dib.height; ++y) {
        if (!gravon::readFully(file, gravon::topDownRow(dib, y),
                               static_cast<std::size_t>(dib.width)))
            return false;
    }
    return true;
}

} // namespace

void* kvReadPmi(HWND, const char* path) {
    gravon::StdioFile file = gravon::openStdio(path, "rb");
    std::uint8_t size[4];
    if (!file || std::fseek(file.get(), kSizeOffset, SEEK_SET) != 0 ||
        !gravon::readFully(file.get(), size, sizeof(size)))
        return nullptr;
    const int width = size[0] << 8 | size[1];
    const int height = size[2] << 8 | size[3];
    // The rows must be in the file before their memory is taken.
    std::fseek(file.get(), 0, SEEK_SET);
    const std::size_t fileBytes = gravon::bytesLeft(file.get());
    gravon::PictureClaim claim;
    claim.width = static_cast<std::uint64_t>(width);
    claim.height = static_cast<std::uint64_t>(height);
    claim.bytes = claim.width * claim.height;
    // Plain coding applies: a 512 x 512 picture needs 262144 bytes past the header, so the file
    // must hold at least 263168 bytes.
    claim.fileBytes = fileBytes < kPixelOffset ? 0 : fileBytes - kPixelOffset;
    if (!gravon::acceptPictureClaim("kvReadPmi", claim))
        return nullptr;
    void* dib = gravon::newGreyDib(width, height);
    bool complete = false;
    {
        platform::LockedBlock block(dib);
        if (const std::optional<platform::DibLayout> layout = platform::describeDib(block))
            complete = readRows(file.get(), *layout);
    }
    // A short file frees the bitmap. A null bitmap from newGreyDib falls through instead and is
    // returned as null.
    if (!complete && dib) {
        platform::globalFree(dib);
        return nullptr;
    }
    return dib;
}
