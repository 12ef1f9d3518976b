// Fendra32, the query/retrieve library: C-FIND lists and C-MOVE against a remote DICOM archive,
// its dialogs, and the fixed-width records that cross its flat C interface.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Widths include the terminating zero; a longer value is cut to the width minus one.
typedef struct DicomPeer {
    char name[30];
    char host[30];
    char aeTitle[32];
    int32_t port; // 0: no peer selected
} DicomPeer;

typedef struct PatientRecord {
    char patientId[65];
    char patientName[65];
    char birthDate[19];
    char sex[19];
    struct PatientRecord* next;
} PatientRecord;

typedef struct StudyRecord {
    char studyInstanceUid[65];
    char studyDate[19];
    char referringPhysician[65];
    char readingPhysician[65];
    char studyDescription[65];
    char studyId[65];
    char patientId[65];
    char patientName[65];
    char birthDate[19];
    char sex[19];
    struct StudyRecord* next;
} StudyRecord;

typedef struct SeriesRecord {
    char seriesInstanceUid[65];
    char modality[17];
    char seriesNumber[18];
    struct SeriesRecord* next;
} SeriesRecord;

typedef struct ImageRecord {
    char sopInstanceUid[65];
    char imageNumber[19];
    struct ImageRecord* next;
} ImageRecord;

// The interactive dialog, with its peers given as peer list strings: entries
// "name*host*port*AETITLE", each ended by a backslash (the last one may go without), for
// example "Archive*pacs.example*104*PACS\Backup*127.0.0.1*11112*BACKUP\". Each entry is read
// as by "%[^*]*%[^*]*%d*%s": name and host are non-empty and hold no star, the port is a
// decimal number that fits 32 bits, the AE title is the first word after the third star.
// Entries that do not give all four are skipped; fields longer than their DicomPeer width are
// cut. Only the first 2047 characters and at most 8558 entries are read. A null or empty
// destinationPeers shows the query peers as destinations too.
void kvFendraProcessDialogWithStrings(const char* callingAE, const char* queryPeers,
                                      const char* destinationPeers);
// The same with caller-owned null-terminated peer arrays, neither changed nor freed.
void kvFendraProcessDialog(const char* callingAE, DicomPeer** queryPeers,
                           DicomPeer** destinationPeers);

// One C-FIND each; 1 when the exchange completed and the association was released, else 0.
// Lists returned through outList are freed with the matching clear function.
int kvFendraGetPatientList(const char* callingAE, const DicomPeer* peer, PatientRecord** outList,
                           const PatientRecord* filter);
int kvFendraGetStudyList(const char* callingAE, const DicomPeer* peer, const char* patientId,
                         StudyRecord** outList, const StudyRecord* filter);
int kvFendraGetSeriesList(const char* callingAE, const DicomPeer* peer, const char* patientId,
                          const char* studyInstanceUid, SeriesRecord** outList,
                          const SeriesRecord* filter);
int kvFendraGetImageList(const char* callingAE, const DicomPeer* peer, const char* patientId,
                         const char* studyInstanceUid, const char* seriesInstanceUid,
                         ImageRecord** outList);
// One C-MOVE of an image (or of the whole series when sopInstanceUid is null) to destinationAE.
int kvFendraMove(const char* callingAE, const DicomPeer* peer, const char* destinationAE,
                 const char* patientId, const char* studyInstanceUid, const char* seriesInstanceUid,
                 const char* sopInstanceUid);

// Free every record of the list and return null.
PatientRecord* kvFendraClearPatientList(PatientRecord* head);
StudyRecord* kvFendraClearStudyList(StudyRecord* head);
SeriesRecord* kvFendraClearSeriesList(SeriesRecord* head);
ImageRecord* kvFendraClearImageList(ImageRecord* head);

// Process-wide switches; each returns its argument.
int kvFendraSetPatientRootLevel(int patientRoot);
int kvFendraGetPatientRootLevel(void);
int kvFendraSetVerbose(int verbose);
int kvFendraSetDebug(int debug);

// Loads the translations "Fendra<code>.qm" beside the library for the dialogs.
void kvFendraSetLanguage(const char* code);

#ifdef __cplusplus
}
#endif
