// DCMTK's parser reading through a BoundedFile, so that it takes the bytes the structure check
// has just read instead of opening the file again. Values left in the file come back through
// DCMTK's own file factory when they are asked for.
#pragma once

#include "bounded_file.h"

#include <dcmtk/dcmdata/dcfilefo.h>

namespace morvel {

// Parses `file` into `format` as DcmFileFormat::loadFileUntilTag(path, EXS_Unknown,
// EGL_noChange, maxReadLength, ERM_autoDetect, stop) would: `stopAtPixelData` stops at the
// data set's Pixel Data, otherwise the whole file is read.
OFCondition readFileFormat(DcmFileFormat& format, BoundedFile& file, Uint32 maxReadLength,
                           bool stopAtPixelData);

} // namespace morvel
