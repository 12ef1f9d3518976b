// Test data for the archives: small secondary-capture DICOM files written with the toolkit,
// described by their patient, study, series and image attributes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fendra::test {

struct InstanceAttributes {
    std::string patientId;
    std::string patientName;
    std::string birthDate;
    std::string sex;
    std::string studyInstanceUid;
    std::string studyDate;
    std::string studyDescription;
    std::string studyId;
    std::string referringPhysician;
    std::string seriesInstanceUid;
    std::string modality;
    std::string seriesNumber;
    std::string sopInstanceUid;
    std::string instanceNumber;
};

// Writes one 8x8 image as a Part 10 file in `dir`; returns its path (empty on failure).
std::filesystem::path writeImage(const std::filesystem::path& dir,
                                 const InstanceAttributes& instance);

// Three patients, three studies, four series, seven images; one study is dated today.
std::vector<InstanceAttributes> sampleArchive();

// Today's local date as YYYYMMDD.
std::string todayDate();

} // namespace fendra::test
