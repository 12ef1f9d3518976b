// Secondary-capture DICOM files: the identification the caller gives, the frames, and the
// writing of the Part 10 file beside its final name followed by a rename.
#pragma once

#include "frames.h"

#include <QString>

#include <string>

namespace calder {

struct CaptureIdentity {
    std::string patientName;
    std::string patientId;
    std::string birthDate;
    std::string sex;
    std::string studyUid;
    std::string studyId;
    std::string studyDate;
    std::string studyTime;
    std::string accessionNumber;
    std::string seriesUid;
    std::string seriesDescription;
    std::string modality;
    int seriesNumber = 0;
    std::string imageUid;
    int imageNumber = 0;
};

// Writes `path`; an empty text when the file is complete, else the reason nothing was written
// (an earlier file at `path` is then left as it was).
QString writeCaptureFile(const CaptureIdentity& identity, const Frames& frames, bool compress,
                         const std::string& path);

} // namespace calder
