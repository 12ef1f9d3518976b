// The string table of the query/retrieve dialogs (numbers 101 to 122), translated through the
// language loaded by kvFendraSetLanguage when one is loaded.
#pragma once

#include <QString>

namespace fendra::dialogs {

enum QnrString : int {
    kSocketsError = 101,
    kAskingPatients = 102,
    kAskingStudies = 103,
    kAskingSeries = 104,
    kAskingImages = 105,
    kPatientsReceived = 106,
    kStudiesReceived = 107,
    kSeriesReceived = 108,
    kImagesReceived = 109,
    kReady = 110,
    kSendingVerification = 111,
    kVerificationError = 112,
    kVerificationSuccessful = 113,
    kRetrievingImage = 114,
    kAbort = 115,
    kClose = 116,
    kBirthdate = 117,
    kRetrieveError = 118,
    // Ours: a list query that failed or was refused, told apart from an empty answer.
    kPatientListError = 119,
    kStudyListError = 120,
    kSeriesListError = 121,
    kImageListError = 122,
};

// The text of string `id` in the current language; empty for an unknown number.
QString qnrString(int id);
// Translates one of the dialogs' own texts (labels, list entries) in the current language.
QString dialogText(const char* text);

} // namespace fendra::dialogs
