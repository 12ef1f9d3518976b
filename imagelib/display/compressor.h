// The process-wide compressor used for display bitmaps while bitmap compression is on (movie
// export): chosen once by the user, then applied to every bitmap until it is closed.
#pragma once

#include "platform/gdi.h"

#include <cstdint>
#include <functional>
#include <optional>

constexpr std::uint32_t kvFourCC(char a, char b, char c, char d) {
    return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
           std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}
// "Full Frames (Uncompressed)": bitmaps stay as they are.
constexpr std::uint32_t kvFullFramesHandler = kvFourCC('D', 'I', 'B', ' ');
// "Motion JPEG": each bitmap becomes one JPEG image behind a header with this compression code.
constexpr std::uint32_t kvMotionJpegHandler = kvFourCC('M', 'J', 'P', 'G');

struct KvCompressorChoice {
    std::uint32_t handler;
    int quality; // 1 to 100
};

// Asks the user for a compressor suited to bitmaps of `format`; nothing means cancel.
using KvCompressorChooser =
    std::function<std::optional<KvCompressorChoice>(const platform::BITMAPINFOHEADER* format)>;

// Replaces the chooser dialog (tests script it); an empty function restores the dialog.
void kvSetCompressorChooser(KvCompressorChooser chooser);

// Opens the compressor record. With `ask` 0 no compressor is chosen and 1 is returned;
// otherwise the chooser is shown for the sample bitmap's format: 0 on cancel, 1 when chosen.
int kvOpenCompressor(void* sampleDib, int ask);
// Releases the record and its choice.
void kvCloseCompressor();

// The chosen compressor's handler code; 0 while none is chosen.
std::uint32_t kvGetCompressorHandler();

// The compressed form of `dib` as a new block owned by the caller, or null when the bitmap is
// to stay uncompressed: no compressor or full frames chosen, or a failure (then reported).
void* kvCompressDib(void* dib);
