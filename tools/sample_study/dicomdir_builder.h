// The DICOMDIR of the sample set, written with the toolkit's directory interface.
#pragma once

#include <dcmtk/dcmdata/dcxfer.h>

#include <filesystem>
#include <string>
#include <vector>

namespace korva::samplestudy {

struct MediaFile {
    std::string fileId; // relative to the file-set root, "/" between components: "CT/CT000001"
    E_TransferSyntax transferSyntax;
};

// Writes `root`/DICOMDIR referencing every file; std::runtime_error when a file is refused.
void writeDicomDir(const std::filesystem::path& root, const std::vector<MediaFile>& files);

} // namespace korva::samplestudy
