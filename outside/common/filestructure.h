// The structure check of a DICOM file before DCMTK parses it: Part 10 files with or without
// preamble, bare data sets, and deflated data sets, which are inflated on the way.
#pragma once

#include "structureguard.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

// The bytes of an open file by offset, for a reader that goes on to parse them itself.
class FileBytes {
public:
    virtual ~FileBytes() = default;
    // Up to `count` bytes at `offset`: fewer at the end, 0 past it or on failure.
    virtual std::size_t readAt(std::uint64_t offset, void* dest, std::size_t count) = 0;
};

// Fine when the file can be handed to DCMTK's parser; a file that cannot be read is Fine too
// (the parser reports it). Value bytes are sought over, not read.
StructureVerdict checkFileStructure(const std::string& path, StructureLimits limits = {});
// The same check on a file its caller has open. When it stops at the Pixel Data
// (limits.stopAtPixelData), *pixelDataAt receives the file offset of its tag, so that a parser
// can be given the bytes in front of it alone; a deflated data set has no such offset.
StructureVerdict checkFileStructure(FileBytes& file, StructureLimits limits = {},
                                    std::uint64_t* pixelDataAt = nullptr);

} // namespace korva
