// kvAcqDicomizeDibSequence: pictures to one secondary-capture DICOM file.
#include "contracts/calder32.h"

#include "capturefile.h"
#include "failure.h"
#include "frames.h"

namespace {

// A null argument becomes an empty string, so every text argument may be null.
std::string textOf(const char* text) {
    return text ? std::string(text) : std::string();
}

} // namespace

extern "C" CALDER32_API int
kvAcqDicomizeDibSequence(const char* patientName, const char* patientId, const char* birthDate,
                         const char* sex, const char* studyUid, const char* studyId,
                         const char* studyDate, const char* studyTime, const char* accessionNumber,
                         const char* seriesUid, const char* seriesDescription, const char* modality,
                         int seriesNumber, const char* imageUid, int imageNumber, int compress,
                         int monochrome, const char* path, void** pictures, int count) {
    // The pictures are checked and converted before anything else, so a bad picture is reported
    // before any file is touched.
    const calder::FramesOrReason frames =
        calder::framesFromPictures(pictures, count, monochrome != 0);
    if (!frames.frames) {
        calder::reportFailure(frames.reason);
        return 0;
    }
    calder::CaptureIdentity identity;
    identity.patientName = textOf(patientName);
    identity.patientId = textOf(patientId);
    identity.birthDate = textOf(birthDate);
    identity.sex = textOf(sex);
    identity.studyUid = textOf(studyUid);
    identity.studyId = textOf(studyId);
    identity.studyDate = textOf(studyDate);
    identity.studyTime = textOf(studyTime);
    identity.accessionNumber = textOf(accessionNumber);
    identity.seriesUid = textOf(seriesUid);
    identity.seriesDescription = textOf(seriesDescription);
    identity.modality = textOf(modality);
    identity.seriesNumber = seriesNumber;
    identity.imageUid = textOf(imageUid);
    identity.imageNumber = imageNumber;
    // An empty text means the file was written; on failure any earlier file at the path is left as
    // it was. Any nonzero compress or monochrome counts as set.
    const QString problem =
        calder::writeCaptureFile(identity, *frames.frames, compress != 0, textOf(path));
    if (!problem.isEmpty()) {
        calder::reportFailure(problem);
        return 0;
    }
    // 1 on success; every failure path reports its reason once and returns 0.
    return 1;
}
