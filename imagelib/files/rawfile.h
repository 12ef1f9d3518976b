// RAW volume files: frames of height rows × width samples after a header of known length;
// 8-bit samples are bytes, deeper ones 16-bit big-endian words.
#pragma once

#include "imagelib/rawimage.h"

// Frame `frame` as a new raw image (samples in native order), geometry from `desc`; null when
// the frame is not wholly in the file.
void* kvReadRawImg(char* path, CRawImgDesc* desc, int frame, long headerBytes);
