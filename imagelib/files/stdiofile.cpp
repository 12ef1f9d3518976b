/*
 * Small stdio helpers. bytesLeft measures what remains by seeking to the end and back. readFully
 * and writeFully loop over fread or fwrite in bounded pieces until the whole size has moved.
 */
#include "stdiofile.h"

#include <algorithm>
#include <cstdint>

namespace gravon {

std::size_t bytesLeft(std::FILE* file) {
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(file);
    // Restores the position, so callers can measure before they read.
    std::fseek(file, here, SEEK_SET);
    return end > here ? static_cast<std::size_t>(end - here) : 0;
}

bool readFully(std::FILE* file, void* data, std::size_t size, std::size_t piece) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    for (std::size_t done = 0; done < size;) {
        const std::size_t want = std::min(piece, size - done);
        // Any short piece ends the transfer with false; bytes already moved stay moved.
        if (std::fread(bytes + done, 1, want, file) != want)
            return false;
        done += want;
    }
    return true;
}

bool writeFully(std::FILE* file, const void* data, std::size_t size, std::size_t piece) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t done = 0; done < size;) {
        const std::size_t want = std::min(piece, size - done);
        if (std::fwrite(bytes + done, 1, want, file) != want)
            return false;
        done += want;
    }
    return true;
}

} // namespace gravon
