// Deterministic UIDs of the sample study, all below the suite's own root, so that every run
// writes the same identities.
#pragma once

#include <string>

namespace korva::samplestudy {

std::string studyUid(int study);
std::string seriesUid(int study, int series);
std::string instanceUid(int study, int series, int instance);
std::string frameOfReferenceUid(int study);
// The SOP Instance UID of the DICOMDIR itself.
std::string dicomDirUid();

// What the files' meta information names as their writer.
inline constexpr const char* kImplementationClassUid = "1.2.999.5.71.3.0.3.3.1";
inline constexpr const char* kImplementationVersionName = "KORVA_DCMTK_331";

} // namespace korva::samplestudy
