// Writes the whole sample study: the native series, their compressed copies and the DICOMDIR.
#pragma once

#include "dicomdir_builder.h"

#include <filesystem>
#include <vector>

namespace korva::samplestudy {

// Writes every file below `root` (created when missing; files of the same names are replaced)
// and returns them in the order written, DICOMDIR excluded. std::runtime_error on failure.
std::vector<MediaFile> writeSampleStudy(const std::filesystem::path& root);

} // namespace korva::samplestudy
