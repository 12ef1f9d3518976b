// Writes a data set as a DICOM Part 10 file whose meta information names the suite as writer.
#pragma once

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <filesystem>

namespace korva::samplestudy {

// Writes `dataset` (already in the representation of `transferSyntax`) to `path`;
// std::runtime_error when the toolkit cannot.
void writePart10(const DcmDataset& dataset, const std::filesystem::path& path,
                 E_TransferSyntax transferSyntax);

} // namespace korva::samplestudy
