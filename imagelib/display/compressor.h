// The process-wide compressor used for display bitmaps while bitmap compression is on (movie
// export): chosen once by the user, then applied to every bitmap until it is closed.
#pragma once

#include "platform/videocompressor.h"

#include <cstdint>

constexpr auto kvFourCC = platform::fourCC;
constexpr std::uint32_t kvFullFramesHandler = platform::kFullFramesHandler;
// Each bitmap becomes one JPEG image behind a header with this compression code.
constexpr std::uint32_t kvMotionJpegHandler = platform::kMotionJpegHandler;
using KvCompressorChoice = platform::CompressorChoice;

// Opens the compressor record. With `ask` 0 no compressor is chosen and 1 is returned;
// otherwise platform::ui() asks for one for the sample bitmap's format: 0 on cancel, 1 chosen.
int kvOpenCompressor(void* sampleDib, int ask);
// Releases the record and its choice.
void kvCloseCompressor();
