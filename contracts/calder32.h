// Calder32, the acquisition library: pictures from a scanner, the clipboard or a frame grabber,
// and secondary-capture DICOM files made from pictures. Pictures are PackedDib handles (movable
// global memory blocks, platform/globalmem.h); the caller owns every handle it receives and frees
// it with platform::globalFree. Failures are reported to the user by the library itself, in a
// message box that names the reason, and to the caller as 0.
#pragma once

#define CALDER32_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Lets the user choose the scanner that Acquire uses among the devices found now; the choice is
// remembered for later sessions.
CALDER32_API void kvAcqSelectScannerSource(void);

// Scans one page at the chosen scanner's own settings: a 24-bit colour or an 8-bit grey
// PackedDib, or 0 when nothing was acquired.
CALDER32_API void* kvAcqAcquireFromScanner(void);

// Non-zero when the clipboard holds a picture.
CALDER32_API int kvAcqCanPasteFromClipboard(void);
// The clipboard's picture as an 8-bit or 24-bit PackedDib, or 0.
CALDER32_API void* kvAcqPasteFromClipboard(void);

// Non-zero when a video capture device is present.
CALDER32_API int kvAcqCanCaptureFromMeteor(void);
// Grabs a short sequence from the first capture device. Returns the number of frames and stores
// in `pictures` an array of that many 24-bit PackedDibs (the caller frees the handles, not the
// array, which stays valid until the next call); 0 with `pictures` null when nothing was grabbed.
CALDER32_API int kvAcqCaptureSequenceFromMeteor(void*** pictures);

// Writes `path` as a secondary-capture DICOM file from `count` pictures of one size (8-bit with a
// colour table or 24-bit): 8-bit MONOCHROME2 when `monochrome` is set or every picture's table is
// grey, RGB otherwise; several pictures make one multi-frame image; `compress` stores the frames
// as baseline JPEG. Texts are UTF-8; empty ones are written as empty values. A birth date that is
// not a calendar date is written empty. The file is written beside `path` and renamed into place.
// Returns 1 when the whole file was written, 0 otherwise (an earlier file at `path` is left as
// it was).
CALDER32_API int
kvAcqDicomizeDibSequence(const char* patientName, const char* patientId, const char* birthDate,
                         const char* sex, const char* studyUid, const char* studyId,
                         const char* studyDate, const char* studyTime, const char* accessionNumber,
                         const char* seriesUid, const char* seriesDescription, const char* modality,
                         int seriesNumber, const char* imageUid, int imageNumber, int compress,
                         int monochrome, const char* path, void** pictures, int count);

#ifdef __cplusplus
}
#endif
