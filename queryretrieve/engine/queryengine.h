// The four list operations and the move, as the flat interface exports them: identifiers built
// from the caller's values, one operation each, result records appended in response order.
#pragma once

#include "queryretrieve/fendra32.h"

namespace fendra::engine {

int getPatientList(const char* callingAE, const DicomPeer* peer, PatientRecord** outList,
                   const PatientRecord* filter);
int getStudyList(const char* callingAE, const DicomPeer* peer, const char* patientId,
                 StudyRecord** outList, const StudyRecord* filter);
int getSeriesList(const char* callingAE, const DicomPeer* peer, const char* patientId,
                  const char* studyInstanceUid, SeriesRecord** outList,
                  const SeriesRecord* filter);
int getImageList(const char* callingAE, const DicomPeer* peer, const char* patientId,
                 const char* studyInstanceUid, const char* seriesInstanceUid,
                 ImageRecord** outList);
int move(const char* callingAE, const DicomPeer* peer, const char* destinationAE,
         const char* patientId, const char* studyInstanceUid, const char* seriesInstanceUid,
         const char* sopInstanceUid);

} // namespace fendra::engine
