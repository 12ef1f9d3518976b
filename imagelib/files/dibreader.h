// The BMP reader on an open stream, with a ceiling on the pixel rows it may allocate: run-length
// coded files can announce large pictures in a few bytes (fuzzing grants little).
#pragma once

#include <cstddef>
#include <cstdio>

namespace gravon {

// The bitmap as kvReadDib reads it, from the stream's start; null also when its rows need more
// than `maxRowsBytes` bytes.
void* readDibStream(std::FILE* file, std::size_t maxRowsBytes);

} // namespace gravon
