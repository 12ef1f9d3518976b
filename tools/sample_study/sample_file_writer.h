// Writes a data set of the sample study as a DICOM file whose meta information names the suite
// as writer.
#pragma once

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <filesystem>

namespace korva::samplestudy {

// Writes `dataset` (already in the representation of `transferSyntax`) to `path`;
// std::runtime_error when the toolkit cannot.
void writeSampleFile(const DcmDataset& dataset, const std::filesystem::path& path,
                 E_TransferSyntax transferSyntax);

} // namespace korva::samplestudy
