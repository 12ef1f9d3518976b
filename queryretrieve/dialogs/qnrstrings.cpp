/*
 * Maps the query/retrieve string numbers to their texts and translates them in the "Fendra32"
 * context. QT_TRANSLATE_NOOP only marks each literal for extraction. The lookup at run time goes
 * through dialogText, so qnrString and the dialogs' own labels share one translation context.
 */
#include "queryretrieve/dialogs/qnrstrings.h"

#include <QCoreApplication>

namespace fendra::dialogs {

namespace {

// One table row: a QnrString number and its untranslated text.
struct Entry {
    int id;
    const char* text;
};

// Kept as the archive's users know them, misspellings and double blanks included.
const Entry kStrings[] = {
    {kSocketsError, QT_TRANSLATE_NOOP("Fendra32", "Error initializing Windows sockets")},
    {kAskingPatients, QT_TRANSLATE_NOOP("Fendra32", "Asking for patient list...")},
    {kAskingStudies, QT_TRANSLATE_NOOP("Fendra32", "Asking for study list...")},
    {kAskingSeries, QT_TRANSLATE_NOOP("Fendra32", "Asking for series list...")},
    {kAskingImages, QT_TRANSLATE_NOOP("Fendra32", "Asking for image list...")},
    {kPatientsReceived, QT_TRANSLATE_NOOP("Fendra32", "Patient list received")},
    {kStudiesReceived, QT_TRANSLATE_NOOP("Fendra32", "Study list received")},
    {kSeriesReceived, QT_TRANSLATE_NOOP("Fendra32", "Series  list received")},
    {kImagesReceived, QT_TRANSLATE_NOOP("Fendra32", "Image list received")},
    {kReady, QT_TRANSLATE_NOOP("Fendra32", "Ready")},
    {kSendingVerification, QT_TRANSLATE_NOOP("Fendra32", "Sending a verification command...")},
    {kVerificationError, QT_TRANSLATE_NOOP("Fendra32", "Verification Error")},
    {kVerificationSuccessful, QT_TRANSLATE_NOOP("Fendra32", "Verification successful")},
    {kRetrievingImage, QT_TRANSLATE_NOOP("Fendra32", "Retrieving image %d/%d...")},
    {kAbort, QT_TRANSLATE_NOOP("Fendra32", "Abort")},
    {kClose, QT_TRANSLATE_NOOP("Fendra32", "Close")},
    {kBirthdate, QT_TRANSLATE_NOOP("Fendra32", "Birthdate: %s")},
    {kRetrieveError, QT_TRANSLATE_NOOP("Fendra32", "Retireve Error")},
    {kPatientListError, QT_TRANSLATE_NOOP("Fendra32", "Patient List Error")},
    {kStudyListError, QT_TRANSLATE_NOOP("Fendra32", "Study List Error")},
    {kSeriesListError, QT_TRANSLATE_NOOP("Fendra32", "Series List Error")},
    {kImageListError, QT_TRANSLATE_NOOP("Fendra32", "Image List Error")},
};

} // namespace

// Scans the table in order and returns the first matching row. A number with no row, such as 100
// or 123, gives an empty string rather than a placeholder.
QString qnrString(int id) {
    for (const Entry& entry : kStrings)
        if (entry.id == id)
            return dialogText(entry.text);
    return {};
}

// The text must match a literal marked in the "Fendra32" context exactly, spacing included;
// otherwise translate finds no entry and returns the text unchanged.
QString dialogText(const char* text) {
    return QCoreApplication::translate("Fendra32", text);
}

} // namespace fendra::dialogs
