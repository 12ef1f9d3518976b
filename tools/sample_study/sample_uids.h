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

} // namespace korva::samplestudy
