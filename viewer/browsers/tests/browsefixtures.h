// Small DICOM files for the browser tests: the attributes a test names, a 4 x 4 grey frame
// (or none), as a Part 10 file or as a bare data set without preamble.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctagkey.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tavion::test {

// Attributes in the order given; an empty text is an attribute present without value.
using Attributes = std::vector<std::pair<DcmTagKey, std::string>>;

enum class FileForm { Part10, Headerless };

// Patient, study, series and image keys of one ordinary image, for tests that need a valid
// file and care about one attribute or two: `overrides` replace or add values, `removed`
// drops attributes.
Attributes imageAttributes(const std::string& patientId, const std::string& studyUid,
                           const std::string& seriesUid, const std::string& sopUid,
                           const Attributes& overrides = {},
                           const std::vector<DcmTagKey>& removed = {});

// Writes the file; with pixels, a 4 x 4 8-bit MONOCHROME2 frame (or `frames` of them).
void writeDicomFile(const std::filesystem::path& path, const Attributes& attributes,
                    FileForm form = FileForm::Part10, bool pixels = true, int frames = 1);

} // namespace tavion::test
