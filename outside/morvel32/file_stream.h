// DCMTK's parser reading through a BoundedFile, so that it takes the bytes the structure check
// has just read instead of opening the file again. Values left in the file come back through
// DCMTK's own file factory when they are asked for.
#pragma once

#include "bounded_file.h"

#include <dcmtk/dcmdata/dcfilefo.h>

namespace morvel {

// Parses the first `length` bytes of `file` into `format` as DcmFileFormat::loadFile(path,
// EXS_Unknown, EGL_noChange, maxReadLength, ERM_autoDetect) parses a file of that length.
// Bytes cut in front of the Pixel Data end the data set there without a word from DCMTK;
// `stopAtPixelData` stops the parser at the Pixel Data where they cannot be cut (deflated).
OFCondition readFileFormat(DcmFileFormat& format, BoundedFile& file, Uint32 maxReadLength,
                           std::uint64_t length, bool stopAtPixelData);

} // namespace morvel
