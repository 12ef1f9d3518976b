// The structure check of a DICOM file before DCMTK parses it: Part 10 files with or without
// preamble, bare data sets, and deflated data sets, which are inflated on the way.
#pragma once

#include "structureguard.h"

#include <string>

namespace korva {

// Fine when the file can be handed to DCMTK's parser; a file that cannot be read is Fine too
// (the parser reports it). Value bytes are sought over, not read.
StructureVerdict checkFileStructure(const std::string& path, StructureLimits limits = {});

} // namespace korva
