// The flat C interface of the library: list queries, the move, list release and switches.
#include "queryretrieve/fendra32.h"

#include "queryretrieve/engine/enginesettings.h"
#include "queryretrieve/engine/queryengine.h"
#include "queryretrieve/engine/recordlist.h"

using fendra::engine::clearList;
using fendra::engine::settings;

extern "C" {

// Each list entry point forwards unchanged to the engine. Results arrive through outList and must
// be released with the matching kvFendraClear function, even when 0 is returned.
int kvFendraGetPatientList(const char* callingAE, const DicomPeer* peer, PatientRecord** outList,
                           const PatientRecord* filter) {
    return fendra::engine::getPatientList(callingAE, peer, outList, filter);
}

int kvFendraGetStudyList(const char* callingAE, const DicomPeer* peer, const char* patientId,
                         StudyRecord** outList, const StudyRecord* filter) {
    return fendra::engine::getStudyList(callingAE, peer, patientId, outList, filter);
}

int kvFendraGetSeriesList(const char* callingAE, const DicomPeer* peer, const char* patientId,
                          const char* studyInstanceUid, SeriesRecord** outList,
                          const SeriesRecord* filter) {
    return fendra::engine::getSeriesList(callingAE, peer, patientId, studyInstanceUid, outList,
                                         filter);
}

int kvFendraGetImageList(const char* callingAE, const DicomPeer* peer, const char* patientId,
                         const char* studyInstanceUid, const char* seriesInstanceUid,
                         ImageRecord** outList) {
    return fendra::engine::getImageList(callingAE, peer, patientId, studyInstanceUid,
                                        seriesInstanceUid, outList);
}

// Returns 0 without contacting the archive when peer or destinationAE is null.
int kvFendraMove(const char* callingAE, const DicomPeer* peer, const char* destinationAE,
                 const char* patientId, const char* studyInstanceUid,
                 const char* seriesInstanceUid, const char* sopInstanceUid) {
    return fendra::engine::move(callingAE, peer, destinationAE, patientId, studyInstanceUid,
                                seriesInstanceUid, sopInstanceUid);
}

// Deletes every record along the next links and returns null, so a caller can write head =
// kvFendraClearPatientList(head). A null head does nothing.
PatientRecord* kvFendraClearPatientList(PatientRecord* head) {
    return clearList(head);
}

StudyRecord* kvFendraClearStudyList(StudyRecord* head) {
    return clearList(head);
}

SeriesRecord* kvFendraClearSeriesList(SeriesRecord* head) {
    return clearList(head);
}

ImageRecord* kvFendraClearImageList(ImageRecord* head) {
    return clearList(head);
}

// Any non-zero value switches Patient Root on, but the argument itself is returned: 5 gives back
// 5, while kvFendraGetPatientRootLevel then reports 1. getStudyList reads the switch once at the
// start of each call.
int kvFendraSetPatientRootLevel(int patientRoot) {
    settings().patientRoot = patientRoot != 0;
    return patientRoot;
}

int kvFendraGetPatientRootLevel(void) {
    return settings().patientRoot ? 1 : 0;
}

// Stored as a boolean for later operations; the argument is returned unchanged.
int kvFendraSetVerbose(int verbose) {
    settings().verbose = verbose != 0;
    return verbose;
}

// Stored as a boolean in the same process-wide settings; like the other setters, it returns its
// argument unchanged.
int kvFendraSetDebug(int debug) {
    settings().debug = debug != 0;
    return debug;
}

} // extern "C"
