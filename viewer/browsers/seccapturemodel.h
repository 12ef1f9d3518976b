// The secondary capture dialog (147) without its widgets: the patient, study and file values of
// the previous export read from "Settings", the caption with the caller's note, "..." and OK with
// its same-file question.
#pragma once

#include "platform/profile.h"

#include <QString>

namespace tavion {

inline constexpr const char* kSecCaptureCaption = "Set your Secondary Capture Parameters";
inline constexpr const char* kTextUidForm =
    "Image UID will be of the form\n     <StudyUID>.<SeriesNumber>.<ImageNumber>";
inline constexpr const char* kTextSameFileQuestion =
    "You are going to export in the same file than last time !\nIs it an error ?";

class SecCaptureModel {
public:
    // Reads every value from section "Settings" of `profile`, each with its default.
    explicit SecCaptureModel(const platform::Profile& profile);

    // Fields in the dialog's order; the caller may change them before the dialog runs.
    QString captionNote;
    void* previewPicture = nullptr; // a PackedDib the caller keeps; none by default
    bool male;
    QString lastExport;
    QString modality;
    QString birthDate;
    QString patientId;
    int imageNumber;
    int seriesNumber;
    QString patientName;
    QString studyUid;
    bool forceMono;
    QString fileName;
    bool compress;

    // The template caption followed by " [", the note and "]".
    QString caption(const QString& templateCaption) const;

    // "...": the save dialog proposing fileName; true when a file was chosen (fileName is it).
    bool chooseFile();

    // OK: when fileName is the last export's, asks whether that is an error; Yes (true) keeps
    // the dialog open. Otherwise writes every value to `profile` and answers false.
    bool keepOpenAfterOk(platform::Profile& profile);

    // The UIDs the export is written under.
    QString seriesUid() const;
    QString imageUid() const;
};

} // namespace tavion
