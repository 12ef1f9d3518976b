// The size a picture file's header claims, checked before anything is allocated for it: a few
// header bytes must not make a reader take gigabytes. Every reader refuses pictures beyond a
// fixed ceiling, and pictures larger than its file can hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace gravon {

inline constexpr std::uint64_t kMaxPictureSide = 32768;
inline constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{1} << 30;

// How a file holds its pixels: byte for byte, so that a picture needs as many file bytes as it
// claims; or coded, where one byte may stand for many (runs, LZW strings, empty JPEG blocks),
// up to kMaxCodedExpansion bitmap bytes per file byte. Coded pictures up to kSmallCodedBytes
// are taken from any file, so that a truncated one still reads with what it has.
enum class PixelCoding { Plain, Coded };
inline constexpr std::uint64_t kMaxCodedExpansion = 2048;
inline constexpr std::uint64_t kSmallCodedBytes = std::uint64_t{16} << 20;

struct PictureClaim {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t bytes = 0;     // what the reader would allocate for the picture
    std::uint64_t fileBytes = 0; // what the file holds for its pixels
    PixelCoding coding = PixelCoding::Plain;
    // Plain files: the pixel bytes the picture needs in the file (`bytes` when 0).
    std::uint64_t neededFileBytes = 0;
};

// Nothing when the claim is within the ceiling and within what the file can hold; otherwise the
// line that says why not, headed by `reader`.
std::optional<std::string> pictureClaimRefusal(const char* reader, const PictureClaim& claim);

// True when the claim is acceptable; otherwise writes the refusal on the diagnostic stream.
bool acceptPictureClaim(const char* reader, const PictureClaim& claim);

} // namespace gravon
