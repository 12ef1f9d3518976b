// Motion JPEG frames: a bitmap encoded as one baseline JPEG image (libjpeg), held in a block
// that starts with a bitmap header whose compression code is MJPG, as a movie stores a frame.
#pragma once

#include "platform/diblayout.h"

namespace gravon {

// The new block: 40-byte header (the bitmap's size, 24 bits, compression MJPG, image size =
// JPEG byte count, no colour table), then the JPEG bytes, top row first. Null on failure.
void* encodeMotionJpegDib(const platform::DibLayout& dib, int quality);

} // namespace gravon
