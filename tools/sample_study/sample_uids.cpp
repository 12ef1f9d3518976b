#include "sample_uids.h"

namespace korva::samplestudy {
namespace {

// The sample study's branch below the suite's root.
const std::string kSampleRoot = "1.2.999.5.71.3.7.";

} // namespace

std::string studyUid(int study) {
    return kSampleRoot + "1." + std::to_string(study);
}

std::string seriesUid(int study, int series) {
    return kSampleRoot + "2." + std::to_string(study) + "." + std::to_string(series);
}

std::string instanceUid(int study, int series, int instance) {
    return kSampleRoot + "3." + std::to_string(study) + "." + std::to_string(series) + "." +
           std::to_string(instance);
}

std::string frameOfReferenceUid(int study) {
    return kSampleRoot + "4." + std::to_string(study);
}

std::string dicomDirUid() {
    return kSampleRoot + "5.1";
}

} // namespace korva::samplestudy
